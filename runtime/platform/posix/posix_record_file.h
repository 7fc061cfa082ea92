// Record files as POSIX files, for the window's platform and, under its faults, the
// headless one (the page keeps its files in the browser's store instead).
#pragma once

#include <memory>
#include <string>

#include "runtime/platform/platform.h"

namespace rt {

// Platform::openRecordFile on the file system. The lock is an fcntl lock of the open file
// (what NFS and SMB pass to the server) with a flock beside it (which some other programs
// take instead).
std::unique_ptr<RecordFile> openPosixRecordFile(const std::string& path, FileAccess access, int& error);

// Platform::locksStayOnThisMachine from the folder's file system type.
bool posixLocksStayOnThisMachine(const std::string& folder);

}  // namespace rt
