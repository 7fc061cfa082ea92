#include "lesson/record_file.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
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

int lockRecordFile(rt::RecordFile& file, rt::LockMode mode, double waitSeconds, const std::string& notice) {
    int error = file.tryLock(mode);
    if (error != EAGAIN) return error;
    std::optional<SavedNoticeRow> saved;
    if (!notice.empty()) {
        saved.emplace();
        rt::showNotice(notice);
    }
    // Tries spread out, so that a class finishing at once does not move in lockstep.
    std::minstd_rand chance(uint32_t(::getpid()) * 2654435761u + uint32_t(realSeconds() * 1e6));
    const double deadline = realSeconds() + waitSeconds;
    for (double pause = 0.01; realSeconds() < deadline; pause = std::min(pause * 1.5, 0.1)) {
        pauseBetweenTries(std::min(pause * (0.5 + double(chance() % 1000) / 1000), std::max(deadline - realSeconds(), 0.0)));
        error = file.tryLock(mode);
        if (error != EAGAIN) return error;
    }
    return EBUSY;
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
