// Another process that holds a lock on a file, of any of the kinds programs take, for as
// long as the test keeps it (or until it lets go by itself after a while).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <ostream>
#include <string>

namespace testkit {

enum class LockKind {
    fcntlWrite,       // a classic fcntl write lock of a process, on a file open for writing
    openFileWrite,    // an open file description's fcntl write lock
    readerFcntlRead,  // a read lock of a reader with the file open read-only
    readerFlockWrite, // an exclusive flock, which a reader may take on a read-only file
    readerFlockRead,  // a shared flock of a reader
};

inline const char* lockKindName(LockKind kind) {
    switch (kind) {
        case LockKind::fcntlWrite: return "fcntlWrite";
        case LockKind::openFileWrite: return "openFileWrite";
        case LockKind::readerFcntlRead: return "readerFcntlRead";
        case LockKind::readerFlockWrite: return "readerFlockWrite";
        case LockKind::readerFlockRead: return "readerFlockRead";
    }
    return "?";
}

// How gtest shows a lock kind in a case's description.
inline void PrintTo(LockKind kind, std::ostream* os) { *os << lockKindName(kind); }

class LockHolder {
public:
    // Returns once the lock is held. Under root with `asUid` set, the holder is that
    // account. It lets go after `holdSeconds` at the latest.
    LockHolder(const std::string& path, LockKind kind, uid_t asUid = 0, double holdSeconds = 60) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            if (asUid != 0 && ::geteuid() == 0 && (::setgid(asUid) != 0 || ::setuid(asUid) != 0)) ::_exit(2);
            bool reader = kind == LockKind::readerFcntlRead || kind == LockKind::readerFlockWrite ||
                          kind == LockKind::readerFlockRead;
            int fd = ::open(path.c_str(), reader ? O_RDONLY : O_RDWR);
            if (fd < 0) ::_exit(3);
            struct flock range {};
            range.l_whence = SEEK_SET;
            int taken = -1;
            switch (kind) {
                case LockKind::fcntlWrite: range.l_type = F_WRLCK; taken = ::fcntl(fd, F_SETLK, &range); break;
                case LockKind::openFileWrite: range.l_type = F_WRLCK; taken = ::fcntl(fd, F_OFD_SETLK, &range); break;
                case LockKind::readerFcntlRead: range.l_type = F_RDLCK; taken = ::fcntl(fd, F_SETLK, &range); break;
                case LockKind::readerFlockWrite: taken = ::flock(fd, LOCK_EX | LOCK_NB); break;
                case LockKind::readerFlockRead: taken = ::flock(fd, LOCK_SH | LOCK_NB); break;
            }
            if (taken != 0) ::_exit(4);
            (void)!::write(ready[1], "L", 1);
            timespec hold{time_t(holdSeconds), long((holdSeconds - double(time_t(holdSeconds))) * 1e9)};
            ::nanosleep(&hold, nullptr);
            ::_exit(0);
        }
        ::close(ready[1]);
        char c = 0;
        held_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool held() const { return held_; }
    // Ends the holder (its locks go with it) and waits for it.
    void release() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Waits until the holder lets go by itself.
    void waitForEnd() {
        if (pid_ <= 0) return;
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

}  // namespace testkit
