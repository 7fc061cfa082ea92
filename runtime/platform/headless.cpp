/*
 * Runs a program without window, speaker or printer, on a virtual clock that moves when the
 * program sleeps. Keys wait in script_, pass to immediate_ when the program sleeps for a key, and
 * leave through collectKeys. Frames, notes and print jobs are kept in members. Whatever ends the
 * program early is a RunEnd thrown through its code and caught in run.
 */
#include "runtime/platform/headless.h"

#include "runtime/platform/typed_text.h"
#include "runtime/runtime.h"

#include <cmath>
#include <cstdio>

namespace rt {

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
    return RunEnd{RunEnd::Why::exited, {}, 0, {}};
}

// Wraps at midnight: a start of 86390 with 20 virtual seconds gone gives 10.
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
    // Counts key collections and sleeps together; with stopAtVisit_ at 3 the third one throws
    // before doing its work.
    if (++visits_ == stopAtVisit_) throw RunEnd{RunEnd::Why::exited, {}, 0, {}};
}

void HeadlessPlatform::collectKeys(std::vector<KeyEvent>& keys) {
    visit();
    keys.insert(keys.end(), immediate_.begin(), immediate_.end());
    immediate_.clear();
}

void HeadlessPlatform::advanceTo(double t) {
    // A deadline already past leaves the clock alone, so time never runs backwards here.
    if (t > virtualNow_) virtualNow_ = t;
    if (virtualNow_ > timeLimit_) throw RunEnd{RunEnd::Why::timeLimit, {}, 0, {}};
}

void HeadlessPlatform::sleepUntil(double deadline, Idle idle) {
    visit();
    // Waiting keys end the sleep at once, with no time passing.
    if (!immediate_.empty()) return;
    if (idle == Idle::forKey) {
        // With no key left the wait could not end, so the run does.
        if (script_.empty()) throw RunEnd{RunEnd::Why::outOfKeys, {}, 0, {}};
        ScriptedKey next = script_.front();
        script_.pop_front();
        // The delay counts from the start of this wait, and the deadline plays no part.
        advanceTo(virtualNow_ + next.delaySeconds);
        immediate_.push_back(next.event);
        return;
    }
    advanceTo(deadline);
}

void HeadlessPlatform::playNotes(const std::vector<Note>& notes) {
    for (const Note& n : notes) notes_.push_back({n.startSeconds, n.soundSeconds, n.frequencyHz});
}

PrintReceipt HeadlessPlatform::printJob(const PrintJob& job) {
    if (!printFailure_.empty()) return {.failure = printFailure_};
    jobs_.push_back(job);
    int second = int(secondsSinceMidnight());
    char stamp[32];
    // 3725 seconds after midnight become 010205.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", year_, month_, day_, second / 3600,
                  second / 60 % 60, second % 60);
    return {.keptAs = "printouts/" + job.program + "-" + stamp + ".pdf", .printer = printerReport_, .printerFault = printerFault_};
}

std::string HeadlessPlatform::startProgram(const std::string& name, const std::vector<uint8_t>& block) {
    if (!startable_) return "the program is not there.";
    throw RunEnd{RunEnd::Why::handOver, name, 0, block};
}

void HeadlessPlatform::exitProgram(int status) { throw RunEnd{RunEnd::Why::exited, {}, status, {}}; }

void HeadlessPlatform::openWindow(const std::string&, const WindowPlace&) {
    drawRandomFrom([this] { return nextRandomValue(); });
}

std::optional<double> HeadlessPlatform::nextRandomValue() {
    if (randoms_.empty()) return std::nullopt;
    double value = randoms_.front();
    randoms_.pop_front();
    return value;
}

}  // namespace rt
