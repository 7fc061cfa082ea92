#include "lesson/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <random>

#include "runtime/runtime.h"

namespace lesson {

namespace {

double realSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// 0 when taken, EAGAIN when someone else holds a conflicting lock, or the errno.
int tryLock(int fd, bool exclusive) {
    struct flock range {};
    range.l_type = short(exclusive ? F_WRLCK : F_RDLCK);
    range.l_whence = SEEK_SET;  // start 0, length 0: the whole file, however it grows
    bool fcntlLocks = true;
    while (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
        if (errno == EINTR) continue;
        // Locks of the open file not supported: a kernel older than they are, or the
        // browser's file system (Emscripten answers EINVAL to every fcntl lock it lacks), where
        // one page is the only writer. The flock below then decides alone, uncontended there.
        if (errno == EINVAL || errno == ENOSYS) {
            fcntlLocks = false;
            break;
        }
        return errno == EACCES ? EAGAIN : errno;
    }
    // A file system that has no flock of its own (or maps it onto the lock just taken)
    // leaves the fcntl lock to decide.
    int taken;
    while ((taken = ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (taken == 0 || errno != EWOULDBLOCK) return 0;
    range.l_type = F_UNLCK;
    if (fcntlLocks) ::fcntl(fd, F_OFD_SETLK, &range);
    return EAGAIN;
}

// Lets the window answer for about `seconds`, and as long in real time whatever clock the
// platform keeps (the headless one only jumps its own).
void pauseBetweenTries(double seconds) {
    double start = realSeconds();
    rt::waitSeconds(seconds);
    double left = seconds - (realSeconds() - start);
    if (left > 0) {
        timespec ts{time_t(left), long((left - double(time_t(left))) * 1e9)};
        nanosleep(&ts, nullptr);
    }
}

// Row 25 as it was, to put back once the wait is over.
class SavedNoticeRow {
public:
    SavedNoticeRow() {
        const auto& p = rt::screen().pixels();
        std::copy(p.end() - long(row_.size()), p.end(), row_.begin());
    }
    ~SavedNoticeRow() {
        auto p = rt::screen().pixels();
        std::copy(row_.begin(), row_.end(), p.end() - long(row_.size()));
        rt::screen().setPixels(p);
    }

private:
    std::array<uint8_t, rt::screenWidth * 8> row_{};
};

}  // namespace

int openRecordFile(const char* path, bool forWriting) {
    // No blocking on a pipe or device put in its place; regular files ignore the flag.
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (forWriting ? O_RDWR | O_CREAT : O_RDONLY);
    int fd;
    do fd = ::open(path, flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0) error = errno;
    else if (!S_ISREG(st.st_mode)) error = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
    if (error) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool lockRecordFile(int fd, bool exclusive, double waitSeconds) {
    int error = tryLock(fd, exclusive);
    if (error == 0) return true;
    if (error != EAGAIN) {
        errno = error;
        return false;
    }
    SavedNoticeRow saved;
    rt::showNotice("Waiting for the scores file...");
    // Tries spread out, so that a class finishing at once does not move in lockstep.
    std::minstd_rand chance(uint32_t(::getpid()) * 2654435761u + uint32_t(realSeconds() * 1e6));
    const double deadline = realSeconds() + waitSeconds;
    for (double pause = 0.01; realSeconds() < deadline; pause = std::min(pause * 1.5, 0.1)) {
        pauseBetweenTries(std::min(pause * (0.5 + double(chance() % 1000) / 1000), std::max(deadline - realSeconds(), 0.0)));
        error = tryLock(fd, exclusive);
        if (error == 0) return true;
        if (error != EAGAIN) {
            errno = error;
            return false;
        }
    }
    errno = EBUSY;
    return false;
}

bool writeOrUndo(int fd, const std::string& bytes, off_t offset, const std::string& previous, off_t lengthBefore) {
    std::size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += std::size_t(n);
    }
    if (!error && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (!error) return true;
    // Whatever part of the record reached the file goes again: the file ends where it did
    // and holds what it held.
    if (::ftruncate(fd, lengthBefore) == 0 && !previous.empty())
        (void)!::pwrite(fd, previous.data(), previous.size(), offset);
    ::fsync(fd);
    errno = error;
    return false;
}

}  // namespace lesson
