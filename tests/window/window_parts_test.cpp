// The window platform's parts that need no display: the keyboard's translation, the
// screenshots and the window's place kept between runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/platform/sdl/screenshots.h"
#include "runtime/platform/sdl/sdl_keys.h"
#include "runtime/platform/sdl/window_place.h"
#include "runtime/png.h"
#include "runtime/screen.h"
#include "tests/support/case_names.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testkit::PrintTo;
using testkit::ScopedEnv;

// ---- keys ------------------------------------------------------------------------------

SDL_KeyboardEvent press(SDL_Scancode sc, SDL_Keycode sym = SDLK_UNKNOWN, Uint16 mod = KMOD_NONE, bool held = false) {
    // Fields not set below stay zero, so `state` keeps SDL_RELEASED and only `type` marks the
    // event as a key going down.
    SDL_KeyboardEvent k{};
    k.type = SDL_KEYDOWN;
    k.keysym.scancode = sc;
    k.keysym.sym = sym;
    k.keysym.mod = mod;
    k.repeat = held ? 1 : 0;
    return k;
}

// One press on a fresh translator. `own` is what keyDown must return and `keys` what it must
// queue. Both empty means the press counts for nothing by itself, as for a letter, whose key comes
// later from the text event.
struct KeyCase {
    const char* name;
    SDL_KeyboardEvent event;
    rt::WindowKey own;
    // An entry that names no kind is compared with KeyEvent's default kind.
    std::vector<rt::KeyEvent> keys;
};

class WindowKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(WindowKeys, PressGivesTheProgramsKeyOrTheWindowsOwn) {
    rt::SdlKeys translate;
    // One call answers in two ways: the return value names a key the window keeps for itself, and
    // a key meant for the program waits inside the translator until moveInto hands it out.
    EXPECT_EQ(translate.keyDown(GetParam().event), GetParam().own);
    std::vector<rt::KeyEvent> got;
    translate.moveInto(got);
    // Must be an ASSERT: the loop indexes both lists by the size of the first and would read past
    // the end of a shorter expectation.
    ASSERT_EQ(got.size(), GetParam().keys.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].key, GetParam().keys[i].key);
        EXPECT_EQ(got[i].kind, GetParam().keys[i].kind);
    }
}

using rt::KeyKind;
using rt::WindowKey;
// F1 to F10 carry consecutive codes, so 59 for F1 gives 59 + 9 = 68 for F10. A held F11 gives
// neither a key nor an action, or the window would flip in and out of full screen at the repeat
// rate. Mute wants Ctrl without Alt, and an arrow with Ctrl held is dropped altogether.
INSTANTIATE_TEST_SUITE_P(
    Presses, WindowKeys,
    ::testing::Values(
        KeyCase{"LeftArrow", press(SDL_SCANCODE_LEFT), WindowKey::none, {{rt::extendedKey(rt::scanLeft)}}},
        KeyCase{"HeldDelete", press(SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, true), WindowKey::none,
                {{rt::extendedKey(rt::scanDelete), KeyKind::repeat}}},
        KeyCase{"F1", press(SDL_SCANCODE_F1), WindowKey::none, {{rt::extendedKey(59)}}},
        KeyCase{"F10", press(SDL_SCANCODE_F10), WindowKey::none, {{rt::extendedKey(68)}}},
        KeyCase{"KeypadEnter", press(SDL_SCANCODE_KP_ENTER), WindowKey::none, {{"\r"}}},
        KeyCase{"Escape", press(SDL_SCANCODE_ESCAPE), WindowKey::none, {{"\x1b"}}},
        KeyCase{"Keypad7WithoutNumLock", press(SDL_SCANCODE_KP_7, SDLK_KP_7), WindowKey::none, {{"7"}}},
        KeyCase{"LetterComesAsText", press(SDL_SCANCODE_A, SDLK_a), WindowKey::none, {}},
        KeyCase{"F11", press(SDL_SCANCODE_F11), WindowKey::fullScreen, {}},
        KeyCase{"HeldF11", press(SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, true), WindowKey::none, {}},
        KeyCase{"AltEnter", press(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), WindowKey::fullScreen, {}},
        KeyCase{"F9", press(SDL_SCANCODE_F9), WindowKey::pixelShape, {}},
        KeyCase{"F12", press(SDL_SCANCODE_F12), WindowKey::screenshot, {}},
        KeyCase{"CtrlM", press(SDL_SCANCODE_M, SDLK_m, KMOD_LCTRL), WindowKey::mute, {}},
        KeyCase{"CtrlAltM", press(SDL_SCANCODE_M, SDLK_m, KMOD_LCTRL | KMOD_LALT), WindowKey::none, {}},
        KeyCase{"CtrlLeft", press(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL), WindowKey::none, {}}),
    testkit::caseName);

// SDL reads a press that follows a release at once as the key held down; the X server's
// own events tell a burst of taps from a key held down, and a held digit's text is a repeat.
TEST(WindowKeysHeld, OnlyAKeyTheServerDidNotReleaseIsHeld) {
    // X key codes, as serverKey takes them; keyDown takes SDL scancodes, which number the keys
    // differently.
    constexpr unsigned leftCode = 113, sevenCode = 16;
    rt::SdlKeys keys;
    std::vector<rt::KeyEvent> got;
    // The server's event goes in before the SDL press it belongs to, since it decides how that
    // press is read.
    keys.serverKey(true, leftCode);
    keys.keyDown(press(SDL_SCANCODE_LEFT));
    for (int i = 0; i < 3; ++i) {
        keys.serverKey(false, leftCode);
        keys.serverKey(true, leftCode);
        // SDL marks this press as a repeat, but a release came just before it, so it must be
        // queued as a fresh tap.
        keys.keyDown(press(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, true));
    }
    keys.serverKey(false, leftCode);
    keys.serverKey(true, sevenCode);
    keys.keyDown(press(SDL_SCANCODE_7, SDLK_7));
    // The digit's keyDown queues nothing; the key comes from this text and takes its kind, press
    // or repeat, from the keyDown before it.
    keys.text("7");
    keys.serverKey(true, sevenCode);  // held: no release between
    keys.keyDown(press(SDL_SCANCODE_7, SDLK_7, KMOD_NONE, true));
    keys.text("7");
    keys.moveInto(got);
    // One first tap, three more in the loop and two sevens: 1 + 3 + 2 = 6. A seventh would mean
    // that a digit was queued by its press as well as by its text.
    ASSERT_EQ(got.size(), 6u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got[std::size_t(i)].key, rt::extendedKey(rt::scanLeft));
        EXPECT_EQ(got[std::size_t(i)].kind, KeyKind::press) << "tap " << i + 1;
    }
    EXPECT_EQ(got[4].key, "7");
    EXPECT_EQ(got[4].kind, KeyKind::press);
    EXPECT_EQ(got[5].key, "7");
    EXPECT_EQ(got[5].kind, KeyKind::repeat);
}

// Empties the translator as it reads and drops each key's kind, so a second call returns just what
// was queued since.
std::vector<rt::KeyText> typed(rt::SdlKeys& translate) {
    std::vector<rt::KeyEvent> events;
    translate.moveInto(events);
    std::vector<rt::KeyText> keys;
    for (const rt::KeyEvent& e : events) keys.push_back(e.key);
    return keys;
}

TEST(WindowText, AKeypadDigitsOwnTextIsNotASecondKey) {
    rt::SdlKeys translate;
    // This press queues "4" at once, and the text that follows is swallowed for it. The swallowing
    // works once: three inputs give two keys.
    translate.keyDown(press(SDL_SCANCODE_KP_4, SDLK_KP_4));
    translate.text("4");
    translate.text("4");  // typed again, on the main keys
    EXPECT_EQ(typed(translate), (std::vector<rt::KeyText>{"4", "4"}));
}

TEST(WindowText, TextBecomesTheProgramsKeysWithoutControlCharacters) {
    rt::SdlKeys translate;
    // The carriage return and the delete character are dropped here because such keys are queued
    // by keyDown; taking them from the text too would double them.
    translate.text("a\r\x7f");
    translate.text("\xc3\xa9");  // é arrives as its plain letter
    EXPECT_EQ(typed(translate), (std::vector<rt::KeyText>{"a", "e"}));
    EXPECT_TRUE(translate.empty());
}

TEST(WindowText, TextTypedWithCtrlHeldIsNoKey) {
    rt::SdlKeys translate;
    // text() is given no modifiers, so the test sets SDL's own modifier state, which is global to
    // the process.
    SDL_SetModState(KMOD_LCTRL);
    translate.text("m");
    SDL_SetModState(SDL_Keymod(KMOD_LCTRL | KMOD_RALT));  // AltGr: the text is a character
    translate.text("@");
    // Without this reset, later tests in the same process would run with Ctrl and AltGr still
    // held.
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(typed(translate), (std::vector<rt::KeyText>{"@"}));
}

// ---- screenshots -----------------------------------------------------------------------

std::vector<uint8_t> fileBytes(const fs::path& path) {
    // A file that cannot be opened gives an empty list, not an error, so a comparison with it
    // fails on content.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs of seven pixels cycle through colours 0 to 3: pixels 0 to 6 are 0, 7 to 13 are 1, and pixel
// 28 is 0 again. At 320 pixels a row the next row starts inside a run of colour 1 (320 / 7 = 45,
// 45 % 4 = 1), so the stripes shift and swapped rows would show.
std::vector<uint8_t> testScreen() {
    std::vector<uint8_t> indices(rt::screenWidth * rt::screenHeight);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t(i / 7 % 4);
    return indices;
}

// The scale is the smaller of width / 320 and height / 200, rounded down and kept between 1 and 8.
// 1280 x 600 gives min(4, 3) = 3, 200 x 100 gives 0 and is raised to 1, and 6400 x 4000 gives 20
// and is cut to 8.
struct ScaleCase {
    int outputWidth, outputHeight, scale;
};

class ScreenshotScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScreenshotScale, IsTheWholeFactorTheWindowShows) {
    // The relative folder "shots" lands in this directory, so it must exist before the first save.
    testkit::TemporaryWorkingDirectory dir;
    const std::vector<uint8_t> screen = testScreen();
    const ScaleCase c = GetParam();
    ASSERT_EQ(rt::saveScreenshot("shots", "start", 0, screen.data(), c.outputWidth, c.outputHeight), 0);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(dir.path()) / "shots")) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    // The expected bytes come from the project's own encoder, so this checks the chosen scale and
    // the pixels passed on, not the PNG format itself.
    EXPECT_EQ(fileBytes(files[0]), rt::encodePng(screen.data(), rt::screenWidth, rt::screenHeight, c.scale));
}

// GoogleTest finds this through ScaleCase's namespace, so the two must stay together.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.outputWidth << "x" << c.outputHeight; }

INSTANTIATE_TEST_SUITE_P(Outputs, ScreenshotScale,
                         ::testing::Values(ScaleCase{640, 400, 2}, ScaleCase{1280, 1200, 4}, ScaleCase{1280, 600, 3},
                                           ScaleCase{200, 100, 1}, ScaleCase{6400, 4000, 8}),
                         testkit::caseName);

TEST(Screenshots, AreNamedAfterTheProgramAndTimeAndNeverOverwritten) {
    testkit::TemporaryWorkingDirectory dir;
    ScopedEnv tz("TZ", "UTC");
    // Makes the C library take up the new TZ now; a local time conversion may otherwise go on
    // using the zone it read earlier.
    tzset();
    const std::vector<uint8_t> screen = testScreen();
    const std::time_t when = 1797589805;  // 2026-12-18 10:30:05 UTC
    // The same second three times over, so the names collide: the first gets the plain name, the
    // later ones -2 and -3.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(rt::saveScreenshot("shots", "menu", when, screen.data(), 640, 400), 0);
    for (const char* name : {"menu-20261218-103005.png", "menu-20261218-103005-2.png", "menu-20261218-103005-3.png"})
        EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "shots" / name)) << name;
}

TEST(Screenshots, AFolderThatCannotBeMadeIsAnErrorAndWritesNothing) {
    testkit::TemporaryWorkingDirectory dir;
    dir.write("shots", "a file where the folder would be");
    const std::vector<uint8_t> screen = testScreen();
    // Any error code will do here; which one is left open.
    EXPECT_NE(rt::saveScreenshot("shots", "menu", 0, screen.data(), 640, 400), 0);
    EXPECT_EQ(dir.read("shots"), "a file where the folder would be");
}

TEST(Screenshots, AFolderLinkIsRefusedAndNothingWrittenWhereItPoints) {
    testkit::TemporaryWorkingDirectory dir;
    fs::create_directory(fs::path(dir.path()) / "target");
    const std::vector<uint8_t> screen = testScreen();
    // One link leads to a real folder, the other to nothing. The second matters because creating a
    // folder through a dangling link could bring its target into being.
    for (const char* points : {"target", "nowhere"}) {
        // Removes the link and not what it points to; in the first round there is nothing to
        // remove, which is no error.
        fs::remove(fs::path(dir.path()) / "shots");
        fs::create_directory_symlink(points, fs::path(dir.path()) / "shots");
        EXPECT_EQ(rt::saveScreenshot("shots", "menu", 0, screen.data(), 640, 400), ELOOP) << points;
        EXPECT_TRUE(fs::is_empty(fs::path(dir.path()) / "target")) << points;
        EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "nowhere")) << points;
    }
}

// ---- the window's place ----------------------------------------------------------------

class KeptPlace : public ::testing::Test {
protected:
    // Must be declared before `xdg`, whose initial value uses its path. Destruction runs the other
    // way, so the environment is restored before the folder goes.
    testkit::TemporaryWorkingDirectory dir;
    ScopedEnv xdg{"XDG_CONFIG_HOME", dir.path() + "/config"};
    fs::path file() const { return fs::path(dir.path()) / "config/multiplication/window"; }
};

TEST_F(KeptPlace, ComesBackAsItWasLeftButTheMuteLastsOneRun) {
    // The last field, muted, goes in as 1 and is written as 0; the six before it are kept as
    // given.
    rt::writeSavedPlace({10, 20, 640, 480, 1, 1, 1});
    EXPECT_EQ(dir.read("config/multiplication/window"), "10 20 640 480 1 1 0\n");
    rt::WindowPlace back;
    ASSERT_TRUE(rt::readSavedPlace(back));
    EXPECT_EQ(back.x, 10);
    EXPECT_EQ(back.y, 20);
    EXPECT_EQ(back.width, 640);
    EXPECT_EQ(back.height, 480);
    EXPECT_EQ(back.fullScreen, 1);
    EXPECT_EQ(back.aspect43, 1);
    EXPECT_EQ(back.muted, 0);
}

TEST_F(KeptPlace, AnOlderFilesMuteIsNotReadBack) {
    fs::create_directories(file().parent_path());
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // it is read back.
    std::ofstream(file()) << "5 6 960 600 0 0 1\n";
    rt::WindowPlace back;
    ASSERT_TRUE(rt::readSavedPlace(back));
    // Shows that the line was accepted, so the 0 below is a mute dropped from a valid place and
    // not the result of a refused file.
    EXPECT_EQ(back.width, 960);
    EXPECT_EQ(back.muted, 0);
}

TEST_F(KeptPlace, ADamagedFileIsNoPlace) {
    fs::create_directories(file().parent_path());
    // An empty file, one cut off after three numbers, and one with words for numbers.
    for (const char* text : {"", "10 20 640", "ten twenty 640 480 0 0 0"}) {
        std::ofstream(file()) << text;
        rt::WindowPlace back;
        EXPECT_FALSE(rt::readSavedPlace(back)) << '"' << text << '"';
        EXPECT_FALSE(back.known());
    }
}

TEST_F(KeptPlace, AnUnknownPlaceIsNotKept) {
    rt::writeSavedPlace({});
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(KeptPlace, AFolderThatCannotBeWrittenLosesOnlyThePlace) {
    // With a plain file called "config", the folders below it cannot be made. The write must then
    // fail quietly and leave that file alone.
    dir.write("config", "a file where the folder would be");
    rt::writeSavedPlace({10, 20, 640, 480, 0, 0, 0});
    rt::WindowPlace back;
    EXPECT_FALSE(rt::readSavedPlace(back));
    EXPECT_EQ(dir.read("config"), "a file where the folder would be");
}

// Programs of one account writing at the same moment: a reader always finds a whole place,
// and no temporary file is left behind.
TEST_F(KeptPlace, WritersAtTheSameMomentNeverLeaveAHalfFile) {
    rt::writeSavedPlace({1, 1, 640, 400, 0, 0, 0});
    std::vector<pid_t> writers;
    for (int w = 0; w < 10; ++w) {
        pid_t child = ::fork();
        if (child == 0) {
            // Each writer ties its numbers together: writer 3 stores x 3 with width 643, so a
            // place mixed from two writers gives itself away. _exit then skips the destructors and
            // test reporting inherited from the parent, which would otherwise remove the shared
            // folder.
            for (int i = 0; i < 200; ++i) rt::writeSavedPlace({w, i, 640 + w, 400 + i, 0, 0, 0});
            ::_exit(0);
        }
        writers.push_back(child);
    }
    int missed = 0, reads = 0;
    // Reads once before each look at the writers and goes on while one of them still runs. waitpid
    // with WNOHANG returns 0 for a running child; a finished one, or a fork that failed with -1,
    // is set to 0 so it is not waited for again.
    for (bool running = true; running; ++reads) {
        rt::WindowPlace back;
        if (!rt::readSavedPlace(back) || back.width != 640 + back.x) ++missed;
        running = false;
        for (pid_t& child : writers)
            if (child > 0 && ::waitpid(child, nullptr, WNOHANG) == 0) running = true;
            else child = 0;
    }
    EXPECT_EQ(missed, 0) << "of " << reads << " reads";
    // All writers have ended by now, so any other name here is a real leftover and not a file
    // still in use.
    for (const auto& entry : fs::directory_iterator(file().parent_path()))
        EXPECT_EQ(entry.path().filename(), "window") << "left behind";
}

TEST(KeptPlaceFolder, IsUnderHomeWhenTheConfigFolderIsNotAbsolute) {
    testkit::TemporaryWorkingDirectory dir;
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask, and .config
    // under HOME is used. Had it been followed, "relative" would have appeared in the working
    // directory, which is this same folder.
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/config"), home("HOME", dir.path());
    rt::writeSavedPlace({1, 2, 640, 400, 0, 0, 0});
    EXPECT_TRUE(fs::exists(fs::path(dir.path()) / ".config/multiplication/window"));
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "relative"));
}

TEST(KeptPlaceFolder, IsNowhereWithoutAHome) {
    testkit::TemporaryWorkingDirectory dir;
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt), home("HOME", std::nullopt);
    rt::writeSavedPlace({1, 2, 640, 400, 0, 0, 0});
    rt::WindowPlace back;
    EXPECT_FALSE(rt::readSavedPlace(back));
    // The working directory is this folder, so a path built without a base would have left
    // something here.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
