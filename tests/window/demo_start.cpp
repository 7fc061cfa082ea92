// The first of two small programs of the package's shape for the real-window test: it
// draws a pattern that the next program must still show, then hands over on Space, or to a
// program that is not there on "x"; "t" plays the praise tune, "l" the same six times over
// (two seconds, long enough to time against the clock), "w" takes a long step.
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "runtime/runtime.h"

namespace {

// A long step between two calls to the runtime, as a record write is: half a second of
// writing step.dat that nothing may cut short.
void writeSlowly() {
    std::FILE* f = std::fopen("step.dat", "wb");
    if (!f) return;
    std::vector<char> chunk(4096, 'x');
    for (int i = 0; i < 50; ++i) {
        std::fwrite(chunk.data(), 1, chunk.size(), f);
        std::fflush(f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::fclose(f);
}

}  // namespace

void demoStart() {
    using namespace rt;
    clearScreen();
    drawLine(0, 0, 319, 199, 1, LineShape::box);
    drawLine(16, 16, 95, 47, 2, LineShape::filledBox);
    drawLine(104, 16, 183, 47, 3, LineShape::line);
    setCursor(8, 3);
    print("HANDED OVER");
    shared().studentName = "Ada";
    setCursor(23, 3);
    print("Space: menu  x: longprod");
    for (;;) {
        KeyText k = pollKey();
        if (k == " ") handOver("Menu");
        if (k == "x") handOver("longprod");
        if (k == "t") playTune("mb L30 n35n40n45n40n45");
        if (k == "l") playTune("mb L30 n35n40n45n40n45n35n40n45n40n45n35n40n45n40n45n35n40n45n40n45n35n40n45n40n45n35n40n45n40n45");
        if (k == "w") writeSlowly();
    }
}
