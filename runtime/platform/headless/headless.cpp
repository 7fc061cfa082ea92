/*
 * Stands in for the window platform: time is virtual, keys are scripted, output is kept in
 * members, while record files are real ones of the file system wrapped so that chosen faults
 * occur. A sleep either moves the clock or releases the next scripted key, which collectKeys then
 * delivers. Ending, handing over, running out of keys or passing the time limit throws a RunEnd,
 * which run returns to its caller. Record files take a separate path: openRecordFile looks up the
 * faults by file name and gives them to the wrapper.
 */
#include "runtime/platform/headless/headless.h"

#include "runtime/platform/posix/posix_record_file.h"
#include "runtime/platform/typed_text.h"
#include "runtime/runtime.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace rt {

namespace {

// A record file of the file system that fails as its faults say.
class FaultyRecordFile : public RecordFile {
public:
    // A negative lockPatience means refusals are reported as EAGAIN for as long as they last; 0
    // turns the first one into EBUSY.
    FaultyRecordFile(std::unique_ptr<RecordFile> file, const RecordFileFaults& faults, double lockPatience)
        : file_(std::move(file)), faults_(faults), lockPatience_(lockPatience) {}

    int tryLock(LockMode mode) override {
        // A lock error set as a fault is reported without asking the real file, so no lock is
        // taken then.
        int error = faults_.lockError ? faults_.lockError : file_->tryLock(mode);
        if (error != EAGAIN) {
            // Any answer but EAGAIN ends the row of refusals, so the next one is timed afresh.
            refusedSince_.reset();
            return error;
        }
        // Real time: the lock is held by other processes, which the virtual clock does not move.
        auto now = std::chrono::steady_clock::now();
        if (!refusedSince_) refusedSince_ = now;
        // With a patience of 2, refusals at 0 and 1 seconds give EAGAIN and one at 2 seconds gives
        // EBUSY. The start time is kept, so further refusals stay EBUSY.
        if (lockPatience_ >= 0 && std::chrono::duration<double>(now - *refusedSince_).count() >= lockPatience_)
            return EBUSY;
        return EAGAIN;
    }
    int size(int64_t& bytes, bool& ours) override { return file_->size(bytes, ours); }
    int readAt(int64_t offset, std::size_t count, std::string& bytes) override {
        return file_->readAt(offset, count, bytes);
    }
    int writeAt(const std::string& bytes, int64_t offset) override {
        int error = writeWithFaults(bytes, offset);
        // Appends at the current end after each write, even a failed one, as if another process
        // had added to the file. It goes straight to file_, past writeError and sizeLimit, and the
        // caller still sees only the result of its own write.
        if (!faults_.addedElsewhere.empty()) {
            int64_t size = 0;
            bool ours = false;
            if (file_->size(size, ours) == 0) (void)file_->writeAt(faults_.addedElsewhere, size);
        }
        return error;
    }
    // writeError comes first and leaves the file untouched; a negative sizeLimit means no limit.
    // With a limit of 100, 20 bytes at offset 90 leave 10 in the file and return EFBIG, while at
    // offset 100 nothing is written.
    int writeWithFaults(const std::string& bytes, int64_t offset) {
        if (faults_.writeError) return faults_.writeError;
        if (faults_.sizeLimit < 0 || offset + int64_t(bytes.size()) <= faults_.sizeLimit)
            return file_->writeAt(bytes, offset);
        // As the file size limit does: what fits is written, the rest refused.
        if (offset < faults_.sizeLimit)
            if (int error = file_->writeAt(bytes.substr(0, std::size_t(faults_.sizeLimit - offset)), offset)) return error;
        return EFBIG;
    }
    int flush() override { return file_->flush(); }
    int truncate(int64_t length) override { return file_->truncate(length); }

private:
    std::unique_ptr<RecordFile> file_;
    // Held by value: openRecordFile may pass a local object that is gone once it returns.
    RecordFileFaults faults_;
    double lockPatience_;
    std::optional<std::chrono::steady_clock::time_point> refusedSince_;
};

}  // namespace

HeadlessPlatform::HeadlessPlatform() = default;

void HeadlessPlatform::type(const KeyText& key, double delaySeconds, KeyKind kind) {
    script_.push_back({{key, kind}, delaySeconds});
}

void HeadlessPlatform::typeText(const std::string& text) {
    for (const KeyText& key : keysFromText(text)) type(key);
}

RunEnd HeadlessPlatform::run(const std::function<void()>& program) {
    try {
        program();
    } catch (RunEnd& end) {
        return end;
    }
    // A program that simply returns counts as exited with status 0.
    return RunEnd{RunEnd::Why::exited, {}, 0, {}};
}

double HeadlessPlatform::secondsSinceMidnight() { return std::fmod(wallStart_ + virtualNow_, 86400.0); }

void HeadlessPlatform::today(int& year, int& month, int& day) {
    year = year_;
    month = month_;
    day = day_;
}

void HeadlessPlatform::present(const Screen& screen) {
    frame_ = screen;
    ++frames_;
}

void HeadlessPlatform::visit() {
    // The test is for equality after counting, so the run stops at exactly that visit, before keys
    // are handed out or time moves.
    if (++visits_ == stopAtVisit_) throw RunEnd{RunEnd::Why::exited, {}, 0, {}};
}

void HeadlessPlatform::collectKeys(std::vector<KeyEvent>& keys) {
    visit();
    keys.insert(keys.end(), immediate_.begin(), immediate_.end());
    immediate_.clear();
}

void HeadlessPlatform::advanceTo(double t) {
    if (t > virtualNow_) virtualNow_ = t;
    // Landing exactly on the limit is still allowed; only going beyond it ends the run.
    if (virtualNow_ > timeLimit_) throw RunEnd{RunEnd::Why::timeLimit, {}, 0, {}};
}

void HeadlessPlatform::sleepUntil(double deadline, Idle idle) {
    visit();
    if (!immediate_.empty()) return;
    if (idle == Idle::forKey) {
        if (script_.empty()) throw RunEnd{RunEnd::Why::outOfKeys, {}, 0, {}};
        ScriptedKey next = script_.front();
        script_.pop_front();
        advanceTo(virtualNow_ + next.delaySeconds);
        // The key is not delivered here but waits for the next collectKeys; until then further
        // sleeps return at once.
        immediate_.push_back(next.event);
        return;
    }
    advanceTo(deadline);
}

void HeadlessPlatform::playNotes(const std::vector<Note>& notes) {
    for (const Note& n : notes) notes_.push_back({n.startSeconds, n.soundSeconds, n.frequencyHz});
}

PrintReceipt HeadlessPlatform::printJob(const PrintJob& job) {
    // A refused job is not added to jobs_, though the receipt still names the folder.
    if (!printFailure_.empty()) return {.failure = printFailure_, .folder = papersFolder_};
    jobs_.push_back(job);
    int second = int(secondsSinceMidnight());
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", year_, month_, day_, second / 3600,
                  second / 60 % 60, second % 60);
    return {.keptAs = papersFolder_ + "/" + job.program + "-" + stamp + ".pdf",
            .folder = papersFolder_,
            .printer = printerReport_,
            .printerFault = printerFault_};
}

std::unique_ptr<RecordFile> HeadlessPlatform::openRecordFile(const std::string& path, FileAccess access, int& error) {
    // Runs before the faults are looked up and the file is opened, so what it changes already
    // counts for this open.
    if (beforeOpen_) beforeOpen_(path);
    // Faults are keyed by the last part of the path: "a/b/x.dat" looks up "x.dat". Without a
    // slash, npos + 1 is 0 and the whole path is the key.
    auto faults = fileFaults_.find(path.substr(path.find_last_of('/') + 1));
    RecordFileFaults none;
    const RecordFileFaults& f = faults == fileFaults_.end() ? none : faults->second;
    if (f.openError) {
        error = f.openError;
        return nullptr;
    }
    auto file = openPosixRecordFile(path, access, error);
    if (!file) return nullptr;
    return std::make_unique<FaultyRecordFile>(std::move(file), f, lockPatience_);
}

bool HeadlessPlatform::locksStayOnThisMachine(const std::string& folder) {
    // A value set in localLocks_ overrides the real check, whichever way it answers.
    return localLocks_ ? *localLocks_ : posixLocksStayOnThisMachine(folder);
}

std::string HeadlessPlatform::startProgram(const std::string& name, const std::vector<uint8_t>& block) {
    // Refusal comes back as text and the program carries on; success never returns, because the
    // throw unwinds to run with the name and block.
    if (!startable_) return "the program is not there.";
    throw RunEnd{RunEnd::Why::handOver, name, 0, block};
}

void HeadlessPlatform::exitProgram(int status) { throw RunEnd{RunEnd::Why::exited, {}, status, {}}; }

void HeadlessPlatform::openWindow(const std::string&, const WindowPlace&) {
    // No window is opened; the call only makes the queued values the source of random numbers,
    // with nullopt once the queue is empty.
    drawRandomFrom([this] { return nextRandomValue(); });
}

std::optional<double> HeadlessPlatform::nextRandomValue() {
    if (randoms_.empty()) return std::nullopt;
    double value = randoms_.front();
    randoms_.pop_front();
    return value;
}

}  // namespace rt
