// The first of two small programs of the package's shape for the real-window test: it
// draws a pattern that the next program must still show, then hands over on Space, or to a
// program that is not there on "x"; "t" plays the praise tune.
#include "runtime/platform/window_main.h"
#include "runtime/runtime.h"

namespace {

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
    }
}

}  // namespace

int main() { return rt::runProgramInWindow("start", demoStart); }
