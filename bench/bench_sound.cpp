// Sound timing for the benchmarks: how long a note queued for now takes to reach the audio
// stream, and how far the notes of a background tune land from when they are due. Prints
// "note-delay-ms <median> <max>" and "tune-error-ms <median> <max>", or "sound none".
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "runtime/platform/sdl.h"
#include "runtime/runtime.h"

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void report(const char* what, const std::vector<double>& ms) {
    std::printf("%s %.2f %.2f\n", what, median(ms), ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()));
}

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace

int main() {
    static rt::SdlPlatform window;
    rt::startMachine(window, "bench-sound");
    if (!window.hasSound()) {
        std::printf("sound none\n");
        return 0;
    }
    pause(0.3);  // let the stream settle

    std::vector<double> delays;
    for (int i = 0; i < 30; ++i) {
        double queued = window.monotonicSeconds();
        window.playNotes({rt::Note{queued, 0.03, 440}});
        pause(0.1 + 0.007 * (i % 7));  // off the buffer's beat, so every phase is sampled
        for (const auto& t : window.noteTimings())
            if (t.dueSeconds == queued) delays.push_back((t.firstSampleSeconds - queued) * 1000);
    }
    if (delays.size() < 20) {
        std::printf("sound lost %zu of 30 notes\n", 30 - delays.size());
        return 1;
    }
    report("note-delay-ms", delays);

    std::vector<double> errors;
    for (int i = 0; i < 10; ++i) {
        double before = window.monotonicSeconds();
        rt::playTune("mb L30 n35n40n45n40n45");
        pause(0.5);
        for (const auto& t : window.noteTimings())
            if (t.queuedSeconds >= before) errors.push_back(std::abs(t.firstSampleSeconds - t.dueSeconds) * 1000);
    }
    report("tune-error-ms", errors);

    // After a few seconds of silence the device is let go; the next note opens it again.
    std::vector<double> reopened;
    for (int i = 0; i < 3; ++i) {
        pause(3.5);
        rt::pollKey();  // a program's next call to the platform, where the idle device is closed
        double queued = window.monotonicSeconds();
        window.playNotes({rt::Note{queued, 0.03, 440}});
        pause(0.2);
        for (const auto& t : window.noteTimings())
            if (t.dueSeconds == queued) reopened.push_back((t.firstSampleSeconds - queued) * 1000);
    }
    report("reopened-note-delay-ms", reopened);
    return 0;
}
