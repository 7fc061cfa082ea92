// Lets tests make the record file's writes fail as a full disk would, without one, wait
// less than a lesson does for a lock, and line many lessons up at the record step.
#pragma once

namespace lesson::detail {

// While set, every write to scores.DAT fails with this error number (0: writes work).
void failRecordWrites(int error);

// How long readRecord and lookUpRecord wait for a lock held elsewhere (about 10 s unless set).
void setLockWaitSeconds(double seconds);

// Called at the start of every readRecord, before the file is opened (nullptr: nothing).
void setBeforeRecordStep(void (*hook)());

}  // namespace lesson::detail
