// The real window under a virtual X server: two small programs of the package hand over
// from one to the other, and what the second shows, hears and does is read back from its
// window.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/screen_reader.h"
#include "tests/window/x_session.h"

namespace {

namespace fs = std::filesystem;
using namespace xsession;

constexpr double patience = 30;  // seconds; generous, the tests wait for what they expect

class RealWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display = new VirtualDisplay; }
    static void TearDownTestSuite() {
        delete display;
        display = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(display->ready()) << display->problem();
        char pattern[] = "/tmp/window-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        if (pid > 0) waitForExit(pid, 0);
        if (HasFailure()) std::cerr << "program output:\n" << log() << "\n";
        fs::remove_all(folder);
    }

    std::string log() const {
        std::ifstream in(folder / "output.log");
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    unsigned long startDemo(const std::vector<std::string>& environment = {}) {
        pid = startProgram(DEMO_FOLDER "/start", folder, environment);
        return waitForWindow("start", patience);
    }

    // Waits until the window shows a screen for which `ok` holds; the last screen read.
    bool waitForScreen(unsigned long window, bool aspect43, const std::function<bool(const rt::Screen&)>& ok,
                       rt::Screen& screen, std::string& why) {
        return waitUntil(
            [&] {
                Shot shot;
                if (!capture(window, shot)) {
                    why = "no screenshot of the window";
                    return false;
                }
                rt::Screen s;
                if (!readScreen(shot, aspect43, s, why)) return false;
                screen = s;
                why = "the screen reads:\n" + testkit::screenText(s);
                return ok(s);
            },
            patience);
    }

    static VirtualDisplay* display;
    fs::path folder;
    pid_t pid = -1;
};

VirtualDisplay* RealWindow::display = nullptr;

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
    run("xdotool windowsize --sync " + std::to_string(first) + " 960 600 windowmove --sync " +
        std::to_string(first) + " 40 30");
    Geometry placed = windowGeometry(first);
    ASSERT_EQ(placed, (Geometry{40, 30, 960, 600}));
    typeKeys(first, "space");

    unsigned long second = waitForWindow("menu", patience);
    ASSERT_NE(second, 0u) << "no window titled menu after the hand-over";
    Geometry g;
    EXPECT_TRUE(waitUntil([&] { return (g = windowGeometry(second)) == placed; }, patience))
        << "menu opened at " << g.x << "," << g.y << " " << g.width << "x" << g.height << ", start was at "
        << placed.x << "," << placed.y << " " << placed.width << "x" << placed.height;

    // Main and keypad digits (NumLock off), the keys with codes of their own, and the
    // window's own keys, none of which may reach the program.
    typeKeys(second, "a b 3 KP_Home KP_7 Return Left Delete BackSpace F1 ctrl+m F12 Tab");
    rt::Screen s;
    std::string why;
    const std::string echo = "ab377<CR><0,75><0,83><BS><0,59><TAB>";
    ASSERT_TRUE(waitForScreen(
        second, false, [&](const rt::Screen& r) { return testkit::rowText(r, 13).starts_with(echo + " "); }, s, why))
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

    typeKeys(second, "Escape");
    EXPECT_EQ(waitForExit(pid, patience), 0);
    pid = -1;
    EXPECT_TRUE(fs::exists(folder / "config/multiplication/window")) << "the window's place is kept for next time";
}

TEST_F(RealWindow, ThePixelShapeKeyTravelsAcrossTheHandOver) {
    unsigned long first = startDemo();
    ASSERT_NE(first, 0u);
    Geometry square = windowGeometry(first);
    typeKeys(first, "F9");
    Geometry tall;
    ASSERT_TRUE(waitUntil([&] { return (tall = windowGeometry(first)).height == square.height * 6 / 5; }, patience))
        << "window is " << tall.width << "x" << tall.height << " after F9, was " << square.width << "x" << square.height;
    typeKeys(first, "space");
    unsigned long second = waitForWindow("menu", patience);
    ASSERT_NE(second, 0u);
    Geometry g;
    EXPECT_TRUE(waitUntil([&] { return (g = windowGeometry(second)).height == tall.height; }, patience)) << g.height;
    rt::Screen s;
    std::string why;
    ASSERT_TRUE(waitForScreen(second, true, rowReads(10, " Hello Ada"), s, why)) << why;
    expectDemoPattern(s);
}

// Runs of sound in a mono 16-bit stream: where each starts and ends, and where its first
// and last changes of sign are and how many there are (all in samples).
struct Tone {
    std::size_t start, end, firstChange = 0, lastChange = 0;
    int changes = 0;
    double hz(double rate) const { return changes > 1 ? (changes - 1) / 2.0 * rate / double(lastChange - firstChange) : 0; }
};

std::vector<Tone> tones(const std::vector<int16_t>& samples, std::size_t quietGap) {
    std::vector<Tone> found;
    std::size_t quiet = quietGap;
    int lastSign = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0) {
            ++quiet;
            continue;
        }
        int sign = samples[i] > 0 ? 1 : -1;
        if (quiet >= quietGap) {
            found.push_back({i, i + 1});
        } else if (sign != lastSign) {
            Tone& t = found.back();
            if (t.changes++ == 0) t.firstChange = i;
            t.lastChange = i;
        }
        found.back().end = i + 1;
        lastSign = sign;
        quiet = 0;
    }
    return found;
}

TEST_F(RealWindow, ATuneSoundsItsSquareWavesOnTimeAndCtrlMSilencesIt) {
    // SDL's disk driver plays the stream in real time into a file, as a sound card would.
    fs::path stream = folder / "sound.raw";
    unsigned long window =
        startDemo({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + stream.string()});
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(stream) && fs::file_size(stream) > 0; }, patience))
        << "no sound device opened";
    typeKeys(window, "t");
    constexpr double rate = 48000;
    std::size_t written = 0;
    auto heard = [&] {
        std::ifstream in(stream, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        written = samples.size();
        return tones(samples, std::size_t(rate * 0.004));
    };
    std::vector<Tone> t;
    // The last tone is whole only once the silence after it has been written too.
    ASSERT_TRUE(waitUntil([&] { return (t = heard()).size() == 5 && written > t.back().end + std::size_t(rate * 0.03); },
                          patience))
        << t.size() << " tones in the stream";
    // "L30": a note every 1/15 s, sounding for seven eighths of it. The disk driver takes a
    // buffer every whole millisecond count (10 ms for 10.7 ms of sound), so the stream holds
    // a few per cent more sound than the time that passed.
    const double hz[] = {233.08, 311.13, 415.30, 311.13, 415.30};
    for (std::size_t i = 0; i < t.size(); ++i) {
        double seconds = (t[i].end - t[i].start) / rate;
        EXPECT_NEAR(seconds, 7.0 / 8 / 15, 0.058 * 0.08) << "tone " << i + 1;
        EXPECT_NEAR(t[i].hz(rate), hz[i], hz[i] * 0.01) << "tone " << i + 1;
        if (i > 0) {
            EXPECT_NEAR((t[i].start - t[i - 1].start) / rate, 1.0 / 15, 0.067 * 0.08) << "tone " << i + 1;
        }
    }

    typeKeys(window, "ctrl+m t");
    std::uintmax_t size = fs::file_size(stream);
    // The muted tune's time passes in the stream; nothing sounds in it.
    ASSERT_TRUE(waitUntil([&] { return fs::file_size(stream) > size + std::uintmax_t(rate * 2 * 0.5); }, patience));
    EXPECT_EQ(heard().size(), 5u);
}

TEST_F(RealWindow, TheCloseButtonEndsTheProgramAtOnce) {
    unsigned long window = startDemo();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(closeWindow(display->name(), window));
    EXPECT_EQ(waitForExit(pid, patience), 0);
    pid = -1;
}

TEST_F(RealWindow, SigtermEndsTheProgramCleanly) {
    ASSERT_NE(startDemo(), 0u);
    kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(pid, patience), 128 + SIGTERM);
    pid = -1;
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
        typeKeys(window, "w");
        ASSERT_TRUE(waitUntil([&] { return fs::exists(folder / "step.dat"); }, patience));
        if (stop.status == 0) ASSERT_TRUE(closeWindow(display->name(), window));
        else kill(pid, SIGTERM);
        EXPECT_EQ(waitForExit(pid, patience), stop.status);
        pid = -1;
        EXPECT_EQ(fs::file_size(folder / "step.dat"), 50u * 4096) << "the step was cut short";
    }
}

TEST_F(RealWindow, AProgramThatCannotBeStartedIsNamedOnTheScreen) {
    unsigned long window = startDemo();
    ASSERT_NE(window, 0u);
    typeKeys(window, "x");
    rt::Screen s;
    std::string why;
    ASSERT_TRUE(waitForScreen(window, false, [](const rt::Screen& r) {
        return testkit::rowText(r, 25) == "Cannot start longprod: it is missing.";
    }, s, why)) << why;
    typeKeys(window, "space");
    EXPECT_EQ(waitForExit(pid, patience), 1);
    pid = -1;
}

// Without a display SDL would draw into memory, and the program would run where nobody can
// see it or end it.
TEST_F(RealWindow, AProgramWithNoDisplayToShowItOnSaysSoAndEnds) {
    const std::string runtimeDir = "XDG_RUNTIME_DIR=" + folder.string();  // no Wayland socket here
    pid = startProgram(DEMO_FOLDER "/start", folder, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", runtimeDir});
    EXPECT_EQ(waitForExit(pid, patience), 1);
    pid = -1;
    EXPECT_NE(log().find("Cannot open the window: no display to show it on"), std::string::npos) << log();
}

TEST_F(RealWindow, EveryTapOfATrappedArrowCountsButAHeldOneQueuesNoRepeats) {
    unsigned long first = startDemo();
    ASSERT_NE(first, 0u) << "no window titled start";
    typeKeys(first, "space");
    unsigned long second = waitForWindow("menu", patience);
    ASSERT_NE(second, 0u) << "no window titled menu after the hand-over";
    rt::Screen s;
    std::string why;
    // Three taps 30 ms apart, the later two while the first run still beeps.
    typeKeys(second, "Right Right Right");
    EXPECT_TRUE(waitForScreen(
        second, false, [](const rt::Screen& r) { return testkit::rowText(r, 15, 1, 39) == "RIGHT 3"; }, s, why))
        << why;

    // Held for a second and a half, the key repeats about 25 times a second; each run of
    // the handler takes its quarter-second beep, and the repeats that come meanwhile drop.
    run("xdotool windowfocus --sync " + std::to_string(second) + " keydown Right sleep 1.5 keyup Right");
    typeKeys(second, "z");  // read after every run the held key made
    ASSERT_TRUE(waitForScreen(second, false, [](const rt::Screen& r) { return testkit::rowText(r, 13, 1, 39) == "z"; }, s, why))
        << why;
    const std::string count = testkit::rowText(s, 15, 1, 39);
    ASSERT_TRUE(count.starts_with("RIGHT ")) << count;
    const int runs = std::stoi(count.substr(6));
    EXPECT_GE(runs, 4);
    EXPECT_LE(runs, 3 + 9) << "repeats of the held key were queued";
    typeKeys(second, "Escape");
    EXPECT_EQ(waitForExit(pid, patience), 0);
    pid = -1;
}

}  // namespace
