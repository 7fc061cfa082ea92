// A program at a key prompt for the window benchmarks: it reports on stdout when each frame
// was shown and when each key arrived (monotonic seconds, comparable across processes), and
// echoes every key until Esc.
#include <cstdio>

#include "runtime/platform/sdl.h"
#include "runtime/runtime.h"

namespace {

class TimedWindow : public rt::SdlPlatform {
public:
    void present(const rt::Screen& screen) override {
        double start = monotonicSeconds();
        SdlPlatform::present(screen);
        double shown = monotonicSeconds();
        std::printf("frame %.6f %.6f\n", shown, shown - start);
        std::fflush(stdout);
    }
    void collectKeys(std::vector<rt::KeyEvent>& keys) override {
        std::size_t before = keys.size();
        SdlPlatform::collectKeys(keys);
        if (keys.size() > before) {
            std::printf("key %.6f\n", monotonicSeconds());
            std::fflush(stdout);
        }
    }
};

}  // namespace

int main() {
    static TimedWindow window;
    rt::startMachine(window, "bench");
    rt::clearScreen();
    rt::setCursor(12, 5);
    rt::print("Type something: ");
    for (;;) {
        rt::KeyText k = rt::pollKey();
        if (k == "\x1b") rt::endProgram(0);
        if (k.size() == 1 && k[0] >= 32) rt::print(k);
    }
}
