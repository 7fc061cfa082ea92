// What the headless platform shows and sounds, for the browser tests to hold the page
// against, and a reader for the screens they take from the page's canvas. A screen file is
// 64000 bytes, one colour (0-3) a pixel, row by row.
//
//   web_reference screens <folder> <name> <class>   opening, sign-in and menu screens
//   web_reference text <screen>                     the text grid, one line a row
//   web_reference digits <screen> <x> <y> <count>   big digits 16 pixels apart
//   web_reference prompt <screen> <x> <y>             whether the bottom prompt stands there
//   web_reference tune <tune>                       the notes: start, length, frequency
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "menu/menu.h"
#include "runtime/platform/headless/headless.h"
#include "runtime/runtime.h"
#include "start/start.h"
#include "tests/support/digit_reader.h"
#include "tests/support/package.h"
#include "tests/support/screen_reader.h"

namespace {

using Pixels = std::array<uint8_t, rt::screenWidth * rt::screenHeight>;

bool save(const std::string& path, const Pixels& pixels) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
    return bool(out);
}

bool load(const std::string& path, rt::Screen& screen) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.size() != rt::screenWidth * rt::screenHeight) return false;
    Pixels pixels{};
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(bytes[i] & 3);
    screen.setPixels(pixels);
    return true;
}

// The screen menu leaves when it has read `keys` and waits for more.
Pixels menuScreen(const std::vector<uint8_t>& afterStart, const std::string& keys) {
    rt::HeadlessPlatform p;
    p.typeText(keys);
    p.setBlock(afterStart);
    p.run([&] {
        rt::startMachine(p, "menu");
        menu::runMenu();
    });
    return p.lastFrame().pixels();
}

int screens(const std::string& folder, const std::string& name, const std::string& className) {
    rt::HeadlessPlatform p;
    rt::RunEnd end = p.run([&] {
        rt::startMachine(p, "start");
        start::runStart();
    });
    auto opening = rt::decodeHandOver(end.block);
    if (end.why != rt::RunEnd::Why::handOver || !opening) {
        std::cerr << "start did not hand over\n";
        return 1;
    }
    bool ok = save(folder + "/opening.screen", opening->pixels) &&
              save(folder + "/signin.screen", menuScreen(end.block, "")) &&
              save(folder + "/menu.screen", menuScreen(end.block, name + "\r" + className + "\r"));
    return ok ? 0 : 1;
}

// The pictures a lesson draws are those start built: a lesson's machine holds them.
void startLessonMachine() {
    static rt::HeadlessPlatform p;
    p.setBlock(testkit::packageBlock());
    rt::startMachine(p, "longprod");
}

int digits(const rt::Screen& screen, int x, int y, int count) {
    startLessonMachine();
    std::cout << testkit::bigDigitsAt(screen, x, y, count, 16, {3, 2, 12, 11, true}) << "\n";
    return 0;
}

// Whether the bottom prompt (the key picture) stands at (x, y).
int prompt(const rt::Screen& screen, int x, int y) {
    startLessonMachine();
    std::cout << (testkit::pictureAt(screen, rt::shared().pressKeyPicture, x, y) ? "yes" : "no") << "\n";
    return 0;
}

int tune(const std::string& text) {
    rt::HeadlessPlatform p;
    p.run([&] {
        rt::startMachine(p, "tune");
        rt::playTune(text);
    });
    for (const auto& n : p.notes()) std::printf("%.6f %.6f %.3f\n", n.startSeconds, n.soundSeconds, n.frequencyHz);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    rt::Screen screen;
    if (a.size() == 4 && a[0] == "screens") return screens(a[1], a[2], a[3]);
    if (a.size() == 2 && a[0] == "text" && load(a[1], screen)) {
        std::cout << testkit::screenText(screen);
        return 0;
    }
    if (a.size() == 5 && a[0] == "digits" && load(a[1], screen))
        return digits(screen, std::stoi(a[2]), std::stoi(a[3]), std::stoi(a[4]));
    if (a.size() == 4 && a[0] == "prompt" && load(a[1], screen))
        return prompt(screen, std::stoi(a[2]), std::stoi(a[3]));
    if (a.size() == 2 && a[0] == "tune") return tune(a[1]);
    std::cerr << "usage: web_reference screens <folder> <name> <class> | text <screen> |"
                 " digits <screen> <x> <y> <count> | prompt <screen> <x> <y> | tune <tune>\n";
    return 2;
}
