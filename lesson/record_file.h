// How the class's record files (scores.DAT, history.csv) are locked, read and written, for
// a class whose accounts share one folder, possibly on a network file system. The platform
// opens them; these routines are the lesson's ways with an open one. Each answers 0 or the
// errno of its fault.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/platform/platform.h"

namespace lesson {

// Locks the whole file, exclusively or shared, trying again and again without blocking
// until `waitSeconds` have passed; meanwhile `notice` (unless empty) stands on row 25 and the
// window keeps answering, so closing it or a stop signal ends the program. EBUSY when the
// wait ran out.
int lockRecordFile(rt::RecordFile& file, rt::LockMode mode, double waitSeconds, const std::string& notice);

// The whole file into `bytes`; EFBIG when it holds more than `limit` bytes.
int readWholeRecordFile(rt::RecordFile& file, std::size_t limit, std::string& bytes);

// Writes `bytes` at `offset` and flushes them to the disk. After a failed or short write the
// file is cut back to `lengthBefore`, with the bytes `previous` it held at `offset` put back.
// Whether the file past `length` holds nothing but what writing `bytes` at `offset` put
// there, so that cutting it back to `length` takes away no one else's bytes.
bool onlyOursPast(rt::RecordFile& file, const std::string& bytes, int64_t offset, int64_t length);

int writeOrUndo(rt::RecordFile& file, const std::string& bytes, int64_t offset, const std::string& previous,
                int64_t lengthBefore);

}  // namespace lesson
