// The second program of the real-window test: greets the student that the first one
// named, and echoes every key on row 13 until Esc. The right arrow is trapped by a handler
// that beeps, as one at the end of its range does, and counts its runs on row 15.
#include "runtime/runtime.h"

namespace {

std::string echoOf(const rt::KeyText& k) {
    if (k.size() == 2 && k[0] == '\0') return "<0," + std::to_string(int(static_cast<unsigned char>(k[1]))) + ">";
    if (k == "\r") return "<CR>";
    if (k == "\b") return "<BS>";
    if (k == "\t") return "<TAB>";
    if (k.size() == 1 && k[0] >= 32 && k[0] < 127) return k;
    return "<?>";
}

}  // namespace

void demoMenu() {
    using namespace rt;
    setCursor(10, 3);
    print("Hello ", shared().studentName);
    int rights = 0;
    armArrowTrap(ArrowKey::right, [&] {
        int row = cursorRow(), column = cursorColumn();
        setCursor(15, 1);
        print("RIGHT ", std::to_string(++rights));
        setCursor(row, column);
        beep();
    });
    enableArrowTraps();
    setCursor(13, 1);
    for (;;) {
        KeyText k = pollKey();
        if (k.empty()) continue;
        if (k == "\x1b") endProgram(0);
        print(echoOf(k));
    }
}
