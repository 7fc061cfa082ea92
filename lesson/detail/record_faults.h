// Lets tests make the record file's writes fail as a full disk would, without one.
#pragma once

namespace lesson::detail {

// While set, every write to scores.DAT fails with this error number (0: writes work).
void failRecordWrites(int error);

}  // namespace lesson::detail
