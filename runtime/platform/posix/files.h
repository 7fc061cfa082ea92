// Small file helpers for what the window platform saves in the working directory.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

namespace rt {

// Creates the folder unless it is there; 0 or the errno.
int ensureFolder(const std::string& path);
// The same with every folder above it that is missing.
int ensureFolders(const std::string& path);
// Local time as yyyymmdd-hhmmss.
std::string fileTimeStamp(std::time_t when);
// Opens a file that did not exist for writing (O_EXCL); -1 with errno set otherwise.
int createNewFile(const std::string& path);
// Opens the folder itself, never a link in its place (a planted link would take what is
// written to wherever it points): its descriptor, or -1 with errno set, ELOOP for a link.
int openFolder(const std::string& path);
// createNewFile for a file `name` in the folder open as `folderFd`; no link is followed.
int createNewFileIn(int folderFd, const std::string& name);
// Opens a new temporary file for writing in `folder` (a hidden name, mode 0666 less the
// umask) and sets `path` to it; -1 with errno set when it cannot (ELOOP: the folder is a link).
int createTemporaryFile(const std::string& folder, std::string& path);
// Gives a finished temporary file its final name, unless a file has that name already, and
// removes the temporary name: 0, EEXIST (the temporary stays), or the errno (ELOOP: a
// folder of the two is a link).
int publishFile(const std::string& temporary, const std::string& path);
// 0 or the errno that stopped the write.
int writeAll(int fd, const void* data, std::size_t size);
// Closes the descriptor; 0 or the errno of a failed close.
int closeFile(int fd);

}  // namespace rt
