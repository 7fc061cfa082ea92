#include "runtime/platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace rt {

int ensureFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0) return 0;
    int error = errno;
    struct stat st {};
    // A plain file of that name still gives EEXIST. A link to a folder passes, as stat follows it.
    if (error == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
    return error;
}

int ensureFolders(const std::string& path) {
    // For /a/b/c the loop makes /a and /a/b, and the last line makes the whole path. EACCES on a
    // parent is passed over, since the folders below it may exist all the same.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (int error = ensureFolder(path.substr(0, slash)); error && error != EACCES) return error;
    return ensureFolder(path);
}

std::string fileTimeStamp(std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

int createNewFile(const std::string& path) {
    int fd;
    do fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int createTemporaryFile(const std::string& folder, std::string& path) {
    // The printer's thread makes temporary files too.
    static std::atomic<unsigned> serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + "/.writing-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
        int fd = createNewFile(path);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

int publishFile(const std::string& temporary, const std::string& path) {
    // A link never replaces a file of that name, as a rename would.
    if (link(temporary.c_str(), path.c_str()) == 0) {
        unlink(temporary.c_str());
        return 0;
    }
    int error = errno;
    if (error == EEXIST) return EEXIST;
    // File systems without hard links (some network shares) may still rename without replacing.
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL and ENOSYS mean that this kind of rename is unsupported, so the link's error is
    // reported instead.
    return errno == EINVAL || errno == ENOSYS ? error : errno;
}

int writeAll(int fd, const void* data, std::size_t size) {
    auto p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // A write that takes nothing could repeat for ever, so it counts as a full disk.
        if (n == 0) return ENOSPC;
        p += n;
        size -= std::size_t(n);
    }
    return 0;
}

int closeFile(int fd) {
    // After EINTR the descriptor is gone on Linux and the data was handed on.
    return close(fd) == 0 || errno == EINTR ? 0 : errno;
}

}  // namespace rt
