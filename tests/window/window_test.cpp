// The real window under a virtual X server: two small programs of the package hand over
// from one to the other, and what the second shows, hears and does is read back from its
// window.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/screen_reader.h"
#include "tests/support/xkit/display.h"
#include "tests/support/xkit/process.h"
#include "tests/support/xkit/recording.h"

namespace {

namespace fs = std::filesystem;
using xkit::Geometry;
using xkit::waitUntil;

constexpr double patience = 30;  // seconds; generous, the tests wait for what they expect

// The sound device writes its stream from the first note on; 0 before.
std::uintmax_t sizeOf(const fs::path& stream) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(stream, ec);
    return ec ? 0 : size;
}

// The window's title while `program` runs in it (with what the title adds after it).
std::string titled(const std::string& program) { return "Multiplication - " + program; }

class RealWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        try {
            display = new xkit::VirtualDisplay;
        } catch (const std::exception& e) {
            problem = e.what();
        }
    }
    static void TearDownTestSuite() {
        delete display;
        display = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(display, nullptr) << problem;
        char pattern[] = "/tmp/window-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        program.stop();
        if (HasFailure()) std::cerr << "program output:\n" << log() << "\n";
        fs::remove_all(folder);
    }

    std::string log() const {
        std::ifstream in(folder / "output.log");
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Starts the first demo program in the test's folder, with `environment` over the one
    // that puts its window on the test's display; never the machine's own printers.
    void startProgram(const std::vector<std::string>& environment) {
        std::vector<std::string> all = display->environment();
        all.insert(all.end(), {"XDG_CONFIG_HOME=" + (folder / "config").string(), "MULTIPLICATION_PRINTER=none"});
        all.insert(all.end(), environment.begin(), environment.end());
        program = xkit::ChildProcess::start({DEMO_FOLDER "/start"}, all, folder, (folder / "output.log").string());
    }

    unsigned long startDemo(const std::vector<std::string>& environment = {}) {
        startProgram(environment);
        return waitForWindow(titled("start"));
    }

    // The program's window with exactly this title, or 0 when none appears in time.
    unsigned long waitForWindow(const std::string& title) {
        return display->waitForWindow(title, patience, program.pid()).value_or(0);
    }

    // Waits for the program to end; its exit status, or -1 when it did not end in time.
    int waitForExit() {
        if (!waitUntil([&] { return !program.running(); }, patience)) {
            program.stop();
            return -1;
        }
        int status = program.exitStatus().value_or(-1);
        program = {};
        return status;
    }

    // Waits until the window shows a screen for which `ok` holds; the last screen read.
    bool waitForScreen(unsigned long window, xkit::PixelShape shape, const std::function<bool(const rt::Screen&)>& ok,
                       rt::Screen& screen, std::string& why) {
        return waitUntil(
            [&] {
                auto reading = display->capture(window, shape);
                if (!reading) {
                    why = "no screenshot of the window";
                    return false;
                }
                why = reading->problem;
                if (!reading->clean) return false;
                screen = reading->screen;
                why = "the screen reads:\n" + testkit::screenText(screen);
                return ok(screen);
            },
            patience);
    }

    static xkit::VirtualDisplay* display;
    static std::string problem;
    fs::path folder;
    xkit::ChildProcess program;
};

xkit::VirtualDisplay* RealWindow::display = nullptr;
std::string RealWindow::problem;

// The text of a row inside the frame that the first program draws round the screen.
std::string inside(const rt::Screen& s, int row) {
    // Columns 2 to 39; a blank row (the screen before the program first draws) reads "".
    return testkit::rowText(s, row, 2, 39);
}

auto rowReads(int row, const std::string& text) {
    return [=](const rt::Screen& s) { return inside(s, row) == text; };
}

// What the first demo program draws; every pixel of it must survive the hand-over.
void expectDemoPattern(const rt::Screen& s) {
    EXPECT_EQ(testkit::countColour(s, 0, 0, 319, 0, 1), 320) << "top edge of the box";
    // (Row 13, where the second program echoes keys from column 1, aside.)
    EXPECT_EQ(testkit::countColour(s, 0, 0, 0, 95, 1) + testkit::countColour(s, 0, 104, 0, 199, 1), 192)
        << "left edge of the box";
    EXPECT_EQ(s.pixel(319, 199), 1) << "far corner of the box";
    EXPECT_EQ(testkit::countColour(s, 1, 1, 318, 198, 1), 0) << "nothing cyan inside the box";
    EXPECT_EQ(testkit::countColour(s, 16, 16, 95, 47, 2), 80 * 32) << "the filled box";
    EXPECT_EQ(testkit::countColour(s, 15, 15, 96, 48, 2), 80 * 32) << "nothing beside the filled box";
    EXPECT_EQ(s.pixel(104, 16), 3);
    EXPECT_EQ(s.pixel(183, 47), 3);
    EXPECT_EQ(inside(s, 8), " HANDED OVER");
}

TEST_F(RealWindow, HandOverKeepsTheScreenTheValuesAndTheWindowsPlace) {
    unsigned long first = startDemo();
    ASSERT_NE(first, 0u) << "no window titled start";
    // Smaller than it opened and elsewhere, but all on the screen, so it can be read back.
    const Geometry placed{40, 30, 960, 600};
    ASSERT_TRUE(display->place(first, placed, patience)) << "the window did not take its new place";
    display->pressKeys(first, "space");

    unsigned long second = waitForWindow(titled("menu"));
    ASSERT_NE(second, 0u) << "no window titled menu after the hand-over";
    Geometry g;
    EXPECT_TRUE(waitUntil([&] { return (g = display->geometry(second)) == placed; }, patience))
        << "menu opened at " << g.x << "," << g.y << " " << g.width << "x" << g.height << ", start was at "
        << placed.x << "," << placed.y << " " << placed.width << "x" << placed.height;

    // Main and keypad digits (NumLock off), the keys with codes of their own, and the
    // window's own keys, none of which may reach the program.
    display->pressKeys(second, "a b 3 KP_Home KP_7 Return Left Delete BackSpace F1 ctrl+m F12 Tab");
    rt::Screen s;
    std::string why;
    const std::string echo = "ab377<CR><0,75><0,83><BS><0,59><TAB>";
    ASSERT_TRUE(waitForScreen(
        second, xkit::PixelShape::square, [&](const rt::Screen& r) { return testkit::rowText(r, 13).starts_with(echo + " "); }, s, why))
        << why;
    expectDemoPattern(s);
    EXPECT_EQ(inside(s, 10), " Hello Ada") << "the hand-over values arrived";

    bool saved = waitUntil(
        [&] {
            if (!fs::exists(folder / "screenshots")) return false;
            for (const auto& e : fs::directory_iterator(folder / "screenshots"))
                if (e.path().filename().string().rfind("menu-", 0) == 0 && e.path().extension() == ".png") return true;
            return false;
        },
        patience);
    EXPECT_TRUE(saved) << "F12 saved no screenshot";

    display->pressKeys(second, "Escape");
    EXPECT_EQ(waitForExit(), 0);
    EXPECT_TRUE(fs::exists(folder / "config/multiplication/window")) << "the window's place is kept for next time";
}

TEST_F(RealWindow, ThePixelShapeKeyTravelsAcrossTheHandOver) {
    unsigned long first = startDemo();
    ASSERT_NE(first, 0u);
    Geometry square = display->geometry(first);
    display->pressKeys(first, "F9");
    Geometry tall;
    ASSERT_TRUE(waitUntil([&] { return (tall = display->geometry(first)).height == square.height * 6 / 5; }, patience))
        << "window is " << tall.width << "x" << tall.height << " after F9, was " << square.width << "x" << square.height;
    display->pressKeys(first, "space");
    unsigned long second = waitForWindow(titled("menu"));
    ASSERT_NE(second, 0u);
    Geometry g;
    EXPECT_TRUE(waitUntil([&] { return (g = display->geometry(second)).height == tall.height; }, patience)) << g.height;
    rt::Screen s;
    std::string why;
    ASSERT_TRUE(waitForScreen(second, xkit::PixelShape::tall, rowReads(10, " Hello Ada"), s, why)) << why;
    expectDemoPattern(s);
}

double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// SDL's disk driver plays the stream in real time into a file, as a sound card would, taking
// a buffer of 512 samples every SDL_DISKAUDIODELAY milliseconds: 7 % faster than 48 kHz at
// 10 ms, 3 % slower at 11. A card's pace never matches the clock exactly; the notes keep their
// lengths in samples, and the tune keeps its time on the clock.
TEST_F(RealWindow, ATuneSoundsItsSquareWavesOnTimeAtAnyPaceOfTheSoundDevice) {
    for (const char* delay : {"10", "11"}) {
        SCOPED_TRACE(std::string("a buffer every ") + delay + " ms");
        fs::path stream = folder / (std::string("sound-") + delay + ".raw");
        unsigned long window = startDemo({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + stream.string(),
                                          std::string("SDL_DISKAUDIODELAY=") + delay});
        ASSERT_NE(window, 0u);
        display->pressKeys(window, "l");
        // The device's pace in samples a second of the clock, measured over the whole tune. The
        // tune lasts two seconds, so a buffer the device writes late (a loaded machine) moves
        // its span by half a per cent, well inside what tells the clock from the sample count.
        double since = wallSeconds();
        const std::uintmax_t sizeThen = sizeOf(stream);
        std::size_t written = 0;
        std::vector<xkit::Tone> t;
        // The last tone is whole only once the silence after it is written too.
        ASSERT_TRUE(waitUntil(
            [&] {
                t = xkit::recordedTones(stream.string(), written);
                return t.size() == 30 && written > t.back().end + std::size_t(xkit::recordingRate * 0.03);
            },
            patience))
            << t.size() << " tones in the stream";
        double pace = double(sizeOf(stream) - sizeThen) / 2 / (wallSeconds() - since);
        // "L30": a note every 1/15 s, sounding for seven eighths of it.
        const double hz[] = {233.08, 311.13, 415.30, 311.13, 415.30};
        ASSERT_EQ(t.size(), 30u);
        for (std::size_t i = 0; i < t.size(); ++i) {
            EXPECT_NEAR((t[i].end - t[i].start) / xkit::recordingRate, 7.0 / 8 / 15, 7.0 / 8 / 15 * 0.01) << "tone " << i + 1;
            EXPECT_NEAR(t[i].hz(xkit::recordingRate), hz[i % 5], hz[i % 5] * 0.01) << "tone " << i + 1;
        }
        EXPECT_NEAR((t.back().start - t.front().start) / pace, 29.0 / 15, 29.0 / 15 * 0.03)
            << "the tune's time on the clock, at " << pace << " samples a second";
        ASSERT_TRUE(display->closeWindow(window));
        EXPECT_EQ(waitForExit(), 0);
    }
}

TEST_F(RealWindow, CtrlMSilencesTheTunesAndTheTitleSaysSo) {
    fs::path stream = folder / "sound.raw";
    unsigned long window = startDemo({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + stream.string()});
    ASSERT_NE(window, 0u);
    display->pressKeys(window, "ctrl+m");
    EXPECT_TRUE(display->waitForTitle(window, titled("start (sound off)"), patience)) << display->title(window);
    display->pressKeys(window, "t");
    std::size_t written = 0;
    // The muted tune's time passes in the stream; nothing sounds in it.
    ASSERT_TRUE(waitUntil([&] { return sizeOf(stream) > std::uintmax_t(xkit::recordingRate * 2 * 0.5); }, patience));
    EXPECT_EQ(xkit::recordedTones(stream.string(), written).size(), 0u);
    display->pressKeys(window, "ctrl+m");
    EXPECT_TRUE(display->waitForTitle(window, titled("start"), patience)) << display->title(window);
    display->pressKeys(window, "t");
    EXPECT_TRUE(waitUntil([&] { return xkit::recordedTones(stream.string(), written).size() == 5; }, patience));
}

// Ctrl+M is for the child who pressed it: it holds across the hand-overs of one run of the
// package, and the next start is heard again.
TEST_F(RealWindow, MuteLastsTheRunOfThePackageAndNoLonger) {
    unsigned long first = startDemo();
    ASSERT_NE(first, 0u);
    display->pressKeys(first, "ctrl+m");
    ASSERT_TRUE(display->waitForTitle(first, titled("start (sound off)"), patience)) << display->title(first);
    display->pressKeys(first, "space");
    unsigned long second = waitForWindow(titled("menu (sound off)"));
    ASSERT_NE(second, 0u) << "no window titled menu (sound off) after the hand-over";
    display->pressKeys(second, "Escape");
    EXPECT_EQ(waitForExit(), 0);
    ASSERT_TRUE(fs::exists(folder / "config/multiplication/window"));

    fs::path stream = folder / "sound.raw";
    unsigned long again = startDemo({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + stream.string()});
    ASSERT_NE(again, 0u);
    EXPECT_EQ(display->title(again), titled("start"));
    display->pressKeys(again, "t");
    std::size_t written = 0;
    EXPECT_TRUE(waitUntil([&] { return xkit::recordedTones(stream.string(), written).size() == 5; }, patience))
        << "the tune is not heard at the next start";
}

TEST_F(RealWindow, TheCloseButtonEndsTheProgramAtOnce) {
    unsigned long window = startDemo();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(display->closeWindow(window));
    EXPECT_EQ(waitForExit(), 0);
}

TEST_F(RealWindow, SigtermEndsTheProgramCleanly) {
    ASSERT_NE(startDemo(), 0u);
    kill(program.pid(), SIGTERM);
    EXPECT_EQ(waitForExit(), 128 + SIGTERM);
}

// Ending the program in the middle of one of its steps waits for the step to finish.
TEST_F(RealWindow, AStopDuringAStepEndsTheProgramOnlyAfterIt) {
    struct Stop {
        const char* how;
        int status;
    };
    for (Stop stop : {Stop{"SIGTERM", 128 + SIGTERM}, Stop{"close button", 0}}) {
        SCOPED_TRACE(stop.how);
        fs::remove(folder / "step.dat");
        unsigned long window = startDemo();
        ASSERT_NE(window, 0u);
        display->pressKeys(window, "w");
        ASSERT_TRUE(waitUntil([&] { return fs::exists(folder / "step.dat"); }, patience));
        if (stop.status == 0) ASSERT_TRUE(display->closeWindow(window));
        else kill(program.pid(), SIGTERM);
        EXPECT_EQ(waitForExit(), stop.status);
        EXPECT_EQ(fs::file_size(folder / "step.dat"), 50u * 4096) << "the step was cut short";
    }
}

TEST_F(RealWindow, AProgramThatCannotBeStartedIsNamedOnTheScreen) {
    unsigned long window = startDemo();
    ASSERT_NE(window, 0u);
    display->pressKeys(window, "x");
    rt::Screen s;
    std::string why;
    ASSERT_TRUE(waitForScreen(
        window, xkit::PixelShape::square,
        [](const rt::Screen& r) { return testkit::rowText(r, 25) == "Cannot start longprod: no such program."; }, s,
        why))
        << why;
    display->pressKeys(window, "space");
    EXPECT_EQ(waitForExit(), 1);
}

// Without a display SDL would draw into memory, and the program would run where nobody can
// see it or end it.
TEST_F(RealWindow, AProgramWithNoDisplayToShowItOnSaysSoAndEnds) {
    const std::string runtimeDir = "XDG_RUNTIME_DIR=" + folder.string();  // no Wayland socket here
    startProgram({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", runtimeDir});
    EXPECT_EQ(waitForExit(), 1);
    EXPECT_NE(log().find("Cannot open the window: no display to show it on"), std::string::npos) << log();
}

void writeRememberedPlace(const fs::path& folder, const std::string& place) {
    fs::create_directories(folder / "config/multiplication");
    std::ofstream(folder / "config/multiplication/window") << place << "\n";
}

// The display is 1280 x 1024. A remembered place that does not lie wholly on it gives way to
// the largest whole scale that does (room left for a title bar), in the middle.
TEST_F(RealWindow, ARememberedPlaceThatDoesNotFitTheDisplayGivesWayToOneThatDoes) {
    struct Case {
        const char* what;
        const char* remembered;  // x y width height fullScreen aspect43 muted
        Geometry opened;
    };
    const Case cases[] = {
        {"kept where it fits", "100 50 640 400 0 0 0", {100, 50, 640, 400}},
        {"larger than the display", "0 0 1600 1000 0 0 0", {0, 112, 1280, 800}},
        {"partly off the right and the bottom", "1000 700 960 600 0 0 0", {0, 112, 1280, 800}},
        {"tall pixels, too tall", "0 0 1600 1200 0 1 0", {0, 32, 1280, 960}},
        {"tall pixels, kept where they fit", "20 10 960 720 0 1 0", {20, 10, 960, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeRememberedPlace(folder, c.remembered);
        unsigned long window = startDemo();
        ASSERT_NE(window, 0u);
        Geometry g;
        EXPECT_TRUE(waitUntil([&] { return (g = display->geometry(window)) == c.opened; }, patience))
            << "opened at " << g.x << "," << g.y << " " << g.width << "x" << g.height;
        ASSERT_TRUE(display->closeWindow(window));
        EXPECT_EQ(waitForExit(), 0);
    }
}

// The next program runs in the same window, which shows the handed-over screen in every
// frame across the hand-over: never black, never what lies beneath.
TEST_F(RealWindow, TheWindowShowsTheHandedOverScreenInEveryFrameAcrossTheHandOver) {
    constexpr uint32_t beneath = 0x204060, black = 0, cyan = 0x55FFFF, magenta = 0xFF55FF;
    display->paintRoot(beneath);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("hand-over " + std::to_string(round));
        unsigned long window = startDemo();
        ASSERT_NE(window, 0u);
        Geometry g = display->geometry(window);
        int scale = std::min(g.width / 320, g.height / 200);
        ASSERT_GE(scale, 1);
        int left = (g.width - 320 * scale) / 2, top = (g.height - 200 * scale) / 2;
        auto at = [&](int x, int y) { return std::pair{left + x * scale + scale / 2, top + y * scale + scale / 2}; };
        // The frame's corner, the middle of the filled box, and an empty place inside the frame.
        const std::vector<std::pair<int, int>> points{at(0, 0), at(56, 32), at(200, 120)};
        const std::vector<uint32_t> handedOver{cyan, magenta, black};
        rt::Screen s;
        std::string why;
        ASSERT_TRUE(waitForScreen(window, xkit::PixelShape::square, rowReads(8, " HANDED OVER"), s, why)) << why;
        display->pressKeys(window, "space");
        std::vector<std::vector<uint32_t>> readings;
        bool handed = waitUntil(
            [&] {
                std::string title = display->title(window);
                auto shot = display->shoot(window);
                if (!shot) return false;
                std::vector<uint32_t> c;
                for (auto [x, y] : points) c.push_back(shot->at(x, y));
                if (readings.empty() || readings.back() != c) readings.push_back(c);
                return title == titled("menu");
            },
            patience);
        std::ostringstream seen;
        for (const auto& r : readings) seen << std::hex << r[0] << " " << r[1] << " " << r[2] << "\n";
        ASSERT_TRUE(handed) << "the window never took the next program's title: " << display->title(window);
        for (const auto& r : readings) EXPECT_EQ(r, handedOver) << "the window showed:\n" << seen.str();
        EXPECT_EQ(display->findWindow(titled("start")), std::nullopt) << "a second window";
        display->pressKeys(window, "Escape");
        EXPECT_EQ(waitForExit(), 0);
    }
    display->paintRoot(black);
}

// One window for the whole package: the taskbar shows one application, with its icon,
// whichever program runs, and the title says which one.
TEST_F(RealWindow, OneWindowOfThePackageRunsEveryProgram) {
    unsigned long first = startDemo();
    ASSERT_NE(first, 0u);
    using Class = std::pair<std::string, std::string>;
    EXPECT_EQ(display->windowClass(first), (Class{"multiplication", "multiplication"}));
    EXPECT_EQ(display->iconSizes(first), (std::vector<std::pair<int, int>>{{48, 48}}));
    display->pressKeys(first, "space");
    unsigned long second = waitForWindow(titled("menu"));
    ASSERT_NE(second, 0u);
    EXPECT_EQ(second, first) << "the next program opened a window of its own";
    EXPECT_EQ(display->windowClass(second), (Class{"multiplication", "multiplication"}));
    EXPECT_EQ(display->iconSizes(second).size(), 1u);
    display->pressKeys(second, "Escape");
    EXPECT_EQ(waitForExit(), 0);
}

// Keys typed at once with the key that hands over reach the next program, every one, in
// the order typed.
TEST_F(RealWindow, KeysTypedDuringTheHandOverReachTheNextProgramInOrder) {
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("burst " + std::to_string(round));
        unsigned long window = startDemo();
        ASSERT_NE(window, 0u);
        display->pressKeys(window, "space 1 2 3 a b c Return 4 5 6", 0);
        rt::Screen s;
        std::string why;
        EXPECT_TRUE(waitForScreen(
            window, xkit::PixelShape::square,
            [](const rt::Screen& r) { return testkit::rowText(r, 13, 1, 39) == "123abc<CR>456"; }, s, why))
            << why;
        EXPECT_EQ(display->title(window), titled("menu"));
        display->pressKeys(window, "Escape");
        EXPECT_EQ(waitForExit(), 0);
    }
}

// The test's X server runs no window manager, as a kiosk session does: full screen is the
// window made as large as the display and drawn at that scale, and leaving it puts the
// window back where it was, which is what is kept, also across a hand-over.
TEST_F(RealWindow, FullScreenWithoutAWindowManagerCoversTheDisplayAndComesBack) {
    unsigned long window = startDemo();
    ASSERT_NE(window, 0u);
    const Geometry placed{100, 80, 640, 400};
    ASSERT_TRUE(display->place(window, placed, patience));
    display->pressKeys(window, "F11");
    Geometry g;
    EXPECT_TRUE(waitUntil(
        [&] {
            return (g = display->geometry(window)) == Geometry{0, 0, 1280, 1024};
        },
        patience))
        << "full screen at " << g.x << "," << g.y << " " << g.width << "x" << g.height;
    rt::Screen s;
    std::string why;
    EXPECT_TRUE(waitForScreen(window, xkit::PixelShape::square, rowReads(8, " HANDED OVER"), s, why)) << why;
    auto shot = display->shoot(window);
    ASSERT_TRUE(shot);
    EXPECT_EQ(xkit::readScreen(*shot).scale, 4) << "the screen drawn at the display's scale";
    display->pressKeys(window, "F11");
    EXPECT_TRUE(waitUntil([&] { return (g = display->geometry(window)) == placed; }, patience))
        << "back at " << g.x << "," << g.y << " " << g.width << "x" << g.height;

    display->pressKeys(window, "F9 F9 F11 F11");
    display->pressKeys(window, "space");
    ASSERT_TRUE(display->waitForTitle(window, titled("menu"), patience)) << display->title(window);
    EXPECT_TRUE(waitUntil([&] { return (g = display->geometry(window)) == placed; }, patience))
        << "after the hand-over at " << g.x << "," << g.y << " " << g.width << "x" << g.height;
    display->pressKeys(window, "Escape");
    EXPECT_EQ(waitForExit(), 0);
    std::ifstream kept(folder / "config/multiplication/window");
    int x = -1, y = -1, width = -1, height = -1;
    kept >> x >> y >> width >> height;
    EXPECT_EQ((Geometry{x, y, width, height}), placed) << "the place kept for the next start";
}

// A place that lies on no display (the window dragged off, a display gone) is not kept:
// the next start opens where it fits.
TEST_F(RealWindow, APlaceOffEveryDisplayIsNotKept) {
    writeRememberedPlace(folder, "100 50 640 400 0 0 0");
    unsigned long window = startDemo();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(display->place(window, Geometry{1400, 1100, 640, 400}, patience));
    display->pressKeys(window, "Escape space");
    ASSERT_TRUE(display->waitForTitle(window, titled("menu"), patience));
    display->pressKeys(window, "Escape");
    EXPECT_EQ(waitForExit(), 0);
    std::ifstream kept(folder / "config/multiplication/window");
    std::string place;
    std::getline(kept, place);
    EXPECT_EQ(place, "100 50 640 400 0 0 0");
}

TEST_F(RealWindow, AScreenshotThatCannotBeSavedIsSaidSoInTheTitleForAWhile) {
    std::ofstream(folder / "screenshots") << "not a folder\n";
    unsigned long window = startDemo();
    ASSERT_NE(window, 0u);
    display->pressKeys(window, "F12");
    EXPECT_TRUE(
        display->waitForTitle(window, titled("start - screenshot not saved: screenshots/ cannot be written"), patience))
        << display->title(window);
    EXPECT_TRUE(display->waitForTitle(window, titled("start"), patience)) << display->title(window);
    display->pressKeys(window, "ctrl+m F12");
    EXPECT_TRUE(display->waitForTitle(
        window, titled("start (sound off) - screenshot not saved: screenshots/ cannot be written"), patience))
        << display->title(window);
    EXPECT_TRUE(display->waitForTitle(window, titled("start (sound off)"), patience)) << display->title(window);
}

TEST_F(RealWindow, EveryTapOfATrappedArrowCountsButAHeldOneQueuesNoRepeats) {
    unsigned long first = startDemo();
    ASSERT_NE(first, 0u) << "no window titled start";
    display->pressKeys(first, "space");
    unsigned long second = waitForWindow(titled("menu"));
    ASSERT_NE(second, 0u) << "no window titled menu after the hand-over";
    rt::Screen s;
    std::string why;
    // Three taps 30 ms apart, the later two while the first run still beeps.
    display->pressKeys(second, "Right Right Right");
    EXPECT_TRUE(waitForScreen(
        second, xkit::PixelShape::square, [](const rt::Screen& r) { return testkit::rowText(r, 15, 1, 39) == "RIGHT 3"; }, s, why))
        << why;

    // Held for a second and a half, the key repeats about 25 times a second; each run of
    // the handler takes its quarter-second beep, and the repeats that come meanwhile drop.
    ASSERT_TRUE(display->keyDown(second, "Right"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    display->keyUp("Right");
    display->pressKeys(second, "z");  // read after every run the held key made
    ASSERT_TRUE(waitForScreen(second, xkit::PixelShape::square, [](const rt::Screen& r) { return testkit::rowText(r, 13, 1, 39) == "z"; }, s, why))
        << why;
    const std::string count = testkit::rowText(s, 15, 1, 39);
    ASSERT_TRUE(count.starts_with("RIGHT ")) << count;
    const int runs = std::stoi(count.substr(6));
    EXPECT_GE(runs, 4);
    EXPECT_LE(runs, 3 + 9) << "repeats of the held key were queued";
    display->pressKeys(second, "Escape");
    EXPECT_EQ(waitForExit(), 0);
}

}  // namespace
