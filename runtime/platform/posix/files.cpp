#include "runtime/platform/posix/files.h"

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
    if (error == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
    if (error == EEXIST && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return ELOOP;
    return error;
}

int ensureFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (int error = ensureFolder(path.substr(0, slash)); error && error != EACCES) return error;
    return ensureFolder(path);
}

std::string fileTimeStamp(std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec);
    return buf;
}

int createNewFile(const std::string& path) {
    int fd;
    do fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int openFolder(const std::string& path) {
    int fd;
    do fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == ENOTDIR) {
        // Some kernels say ENOTDIR for a link to a folder opened so.
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) errno = ELOOP;
    }
    return fd;
}

int createNewFileIn(int folderFd, const std::string& name) {
    int fd;
    do fd = openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

namespace {

// The folder and the name of a path: "printouts/a.pdf" is "printouts" and "a.pdf".
std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}
std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Closes a descriptor without changing errno.
void closeKeepingErrno(int fd) {
    int error = errno;
    close(fd);
    errno = error;
}

}  // namespace

int createTemporaryFile(const std::string& folder, std::string& path) {
    // The printer's thread makes temporary files too.
    static std::atomic<unsigned> serial = 0;
    int folderFd = openFolder(folder);
    if (folderFd < 0) return -1;
    int fd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".writing-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
        path = folder + "/" + name;
        fd = createNewFileIn(folderFd, name);
        if (fd >= 0 || errno != EEXIST) break;
    }
    closeKeepingErrno(folderFd);
    return fd;
}

int publishFile(const std::string& temporary, const std::string& path) {
    int from = openFolder(folderOf(temporary));
    if (from < 0) return errno;
    int to = openFolder(folderOf(path));
    if (to < 0) {
        closeKeepingErrno(from);
        return errno;
    }
    const std::string fromName = nameOf(temporary), toName = nameOf(path);
    int error = 0;
    // A link never replaces a file of that name, as a rename would.
    if (linkat(from, fromName.c_str(), to, toName.c_str(), 0) == 0) {
        unlinkat(from, fromName.c_str(), 0);
    } else if ((error = errno) != EEXIST) {
        // File systems without hard links (some network shares) may still rename without replacing.
        if (renameat2(from, fromName.c_str(), to, toName.c_str(), RENAME_NOREPLACE) == 0) error = 0;
        else if (errno != EINVAL && errno != ENOSYS) error = errno;
    }
    close(from);
    close(to);
    return error;
}

int writeAll(int fd, const void* data, std::size_t size) {
    auto p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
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
