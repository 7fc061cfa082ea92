// How scores.DAT is opened, locked and written, for a class whose accounts share one
// folder, possibly on a network file system.
#pragma once

#include <sys/types.h>

#include <string>

namespace lesson {

// Opens the record file without following a link, creating it (mode 0666 less the umask)
// when `forWriting`. Anything but a regular file is refused. The descriptor, or -1 with
// errno set (ELOOP for a link, EISDIR for a folder, ENOTSUP for anything else).
int openRecordFile(const char* path, bool forWriting);

// Locks the whole file, exclusively or shared, with an fcntl lock of the open file (what
// NFS and SMB pass to the server) and a flock beside it (which some other programs take
// instead). Both are tried without blocking, again and again until `waitSeconds` have
// passed; meanwhile row 25 says so and the window keeps answering, so closing it or a
// stop signal ends the program. False with errno EBUSY when the wait ran out, or another
// errno when the file cannot be locked at all.
bool lockRecordFile(int fd, bool exclusive, double waitSeconds);

// Writes `bytes` at `offset` and flushes them to the disk. After a failed or short write the
// file is cut back to `lengthBefore`, with the bytes it held there put back, and false
// returned with errno set to the fault.
bool writeOrUndo(int fd, const std::string& bytes, off_t offset, const std::string& previous, off_t lengthBefore);

}  // namespace lesson
