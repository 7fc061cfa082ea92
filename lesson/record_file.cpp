#include "lesson/record_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "runtime/runtime.h"

namespace lesson {

namespace {

double realSeconds() { return rt::platform().realSeconds(); }

// Lets the window answer for about `seconds`, and as long in real time whatever clock the
// platform keeps (the headless one only jumps its own).
void pauseBetweenTries(double seconds) {
    double start = realSeconds();
    rt::waitSeconds(seconds);
    double left = seconds - (realSeconds() - start);
    if (left > 0) rt::platform().pauseReal(left);
}

}  // namespace

int lockRecordFile(rt::RecordFile& file, rt::LockMode mode, double waitSeconds,
                   const std::function<void(bool waiting)>& notice) {
    int error = file.tryLock(mode);
    if (error != EAGAIN) return error;
    if (notice) notice(true);
    // Tries spread out, so that a class finishing at once does not move in lockstep.
    std::minstd_rand chance(uint32_t(::getpid()) * 2654435761u + uint32_t(realSeconds() * 1e6));
    const double deadline = realSeconds() + waitSeconds;
    error = EBUSY;
    for (double pause = 0.01; realSeconds() < deadline; pause = std::min(pause * 1.5, 0.1)) {
        pauseBetweenTries(std::min(pause * (0.5 + double(chance() % 1000) / 1000), std::max(deadline - realSeconds(), 0.0)));
        error = file.tryLock(mode);
        if (error != EAGAIN) break;
        error = EBUSY;
    }
    if (notice) notice(false);
    return error;
}

int readWholeRecordFile(rt::RecordFile& file, std::size_t limit, std::string& bytes) {
    bytes.clear();
    constexpr std::size_t chunk = 65536;
    std::string part;
    do {
        if (int error = file.readAt(int64_t(bytes.size()), chunk, part)) return error;
        bytes += part;
        if (bytes.size() > limit) return EFBIG;
    } while (part.size() == chunk);
    return 0;
}

int writeOrUndo(rt::RecordFile& file, const std::string& bytes, int64_t offset, const std::string& previous,
                int64_t lengthBefore) {
    int error = file.writeAt(bytes, offset);
    if (!error) error = file.flush();
    if (!error) return 0;
    // Whatever part of the bytes reached the file goes again: the file ends where it did
    // and holds what it held. Only our own bytes are cut: past them may stand another
    // writer's, on a share whose locks did not keep it out.
    if (onlyOursPast(file, bytes, offset, lengthBefore)) (void)file.truncate(lengthBefore);
    if (!previous.empty()) (void)file.writeAt(previous, offset);
    (void)file.flush();
    return error;
}

bool onlyOursPast(rt::RecordFile& file, const std::string& bytes, int64_t offset, int64_t length) {
    int64_t now = 0;
    bool ours = false;
    if (file.size(now, ours) != 0) return false;
    if (now <= length) return true;
    if (length < offset || now > offset + int64_t(bytes.size())) return false;
    std::string tail;
    if (file.readAt(length, std::size_t(now - length), tail) != 0) return false;
    return bytes.compare(std::size_t(length - offset), tail.size(), tail) == 0 && int64_t(tail.size()) == now - length;
}

}  // namespace lesson
