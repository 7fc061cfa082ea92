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
// 0 or the errno that stopped the write.
int writeAll(int fd, const void* data, std::size_t size);
// Closes the descriptor; 0 or the errno of a failed close.
int closeFile(int fd);

}  // namespace rt
