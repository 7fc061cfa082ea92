#include "runtime/platform/posix/posix_record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#ifndef __EMSCRIPTEN__
#include <sys/vfs.h>
#endif
#include <unistd.h>

#include <cerrno>

namespace rt {

namespace {

class PosixRecordFile : public RecordFile {
public:
    explicit PosixRecordFile(int fd) : fd_(fd) {}
    ~PosixRecordFile() override { ::close(fd_); }
    PosixRecordFile(const PosixRecordFile&) = delete;
    PosixRecordFile& operator=(const PosixRecordFile&) = delete;

    int tryLock(LockMode mode) override {
        const bool exclusive = mode == LockMode::exclusive;
        struct flock range {};
        range.l_type = short(exclusive ? F_WRLCK : F_RDLCK);
        range.l_whence = SEEK_SET;  // start 0, length 0: the whole file, however it grows
        bool fcntlLocks = true;
        while (::fcntl(fd_, F_OFD_SETLK, &range) != 0) {
            if (errno == EINTR) continue;
            // Locks of the open file not supported: a kernel older than they are, or the
            // browser's file system (Emscripten answers EINVAL to every fcntl lock it lacks),
            // where one page is the only writer. The flock below then decides alone.
            if (errno == EINVAL || errno == ENOSYS) {
                fcntlLocks = false;
                break;
            }
            return errno == EACCES ? EAGAIN : errno;
        }
        // A file system that has no flock of its own (or maps it onto the lock just taken)
        // leaves the fcntl lock to decide.
        int taken;
        while ((taken = ::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (taken == 0 || errno != EWOULDBLOCK) return 0;
        range.l_type = F_UNLCK;
        if (fcntlLocks) ::fcntl(fd_, F_OFD_SETLK, &range);
        return EAGAIN;
    }

    int size(int64_t& bytes, bool& ours) override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return errno;
        bytes = int64_t(st.st_size);
        ours = st.st_uid == ::geteuid();
        return 0;
    }

    int readAt(int64_t offset, std::size_t count, std::string& bytes) override {
        bytes.resize(count);
        std::size_t done = 0;
        while (done < count) {
            ssize_t n = ::pread(fd_, bytes.data() + done, count - done, off_t(offset) + off_t(done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                bytes.clear();
                return errno;
            }
            if (n == 0) break;
            done += std::size_t(n);
        }
        bytes.resize(done);
        return 0;
    }

    int writeAt(const std::string& bytes, int64_t offset) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(offset) + off_t(done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            if (n == 0) return ENOSPC;
            done += std::size_t(n);
        }
        return 0;
    }

    // File systems that cannot flush (EINVAL) keep nothing back to flush.
    int flush() override { return ::fsync(fd_) == 0 || errno == EINVAL ? 0 : errno; }

    int truncate(int64_t length) override { return ::ftruncate(fd_, off_t(length)) == 0 ? 0 : errno; }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<RecordFile> openPosixRecordFile(const std::string& path, FileAccess access, int& error) {
    // No blocking on a pipe or device put in its place; regular files ignore the flag.
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (access == FileAccess::readWrite ? O_RDWR | O_CREAT : O_RDONLY);
    int fd;
    do fd = ::open(path.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    struct stat st {};
    error = 0;
    if (::fstat(fd, &st) != 0) error = errno;
    else if (!S_ISREG(st.st_mode)) error = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
    if (error) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PosixRecordFile>(fd);
}

bool posixLocksStayOnThisMachine(const std::string& folder) {
#ifdef __EMSCRIPTEN__
    (void)folder;
    return false;
#else
    // FUSE takes its locks in the kernel of the machine that mounted it, never to the far end.
    constexpr long fuseMagic = 0x65735546;
    struct statfs fs {};
    return ::statfs(folder.c_str(), &fs) == 0 && long(fs.f_type) == fuseMagic;
#endif
}

}  // namespace rt
