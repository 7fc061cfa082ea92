// What a headless run leaves to look at besides its last screen: every frame it showed,
// with the virtual time it was shown at, and the beeps among the notes it sounded.
#pragma once

#include <vector>

#include "runtime/platform/headless/headless.h"

namespace testkit {

// Keeps every frame shown, so a test can find the moment a message, a digit or a mark
// appeared, in what order, and how long it stood.
class FilmedPlatform : public rt::HeadlessPlatform {
public:
    struct Frame {
        double at;
        rt::Screen screen;
    };
    void present(const rt::Screen& screen) override {
        HeadlessPlatform::present(screen);
        frames.push_back({now(), screen});
    }
    std::vector<Frame> frames;
};

// How often the run beeped (the 800 Hz note no tune uses).
inline int beeps(const rt::HeadlessPlatform& platform) {
    int n = 0;
    for (const auto& note : platform.notes()) n += note.frequencyHz == 800;
    return n;
}

}  // namespace testkit
