// The end-to-end kit on the package's first two programs: what the window shows is read
// back exactly, keys typed through the X server arrive as typed, a wait that times out says
// what it saw, and every test's X server is its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "menu/menu.h"
#include "tests/e2e/package_flow.h"
#include "tests/support/menu_choices.h"
#include "tests/support/package.h"
#include "tests/support/screen_reader.h"

namespace {

using e2e::PackageRun;
using testkit::rowText;

// The first pixel where two screens differ, for a failure message.
std::string firstDifference(const rt::Screen& shown, const rt::Screen& expected) {
    for (int y = 0; y < rt::screenHeight; ++y)
        for (int x = 0; x < rt::screenWidth; ++x)
            if (shown.pixel(x, y) != expected.pixel(x, y))
                return "first difference at (" + std::to_string(x) + "," + std::to_string(y) + "): window " +
                       std::to_string(shown.pixel(x, y)) + ", program " + std::to_string(expected.pixel(x, y));
    return "none";
}

TEST(EndToEndKit, TheWindowShowsExactlyTheScreenTheProgramDrew) {
    // menu's first question, drawn on the headless platform from the block start leaves.
    rt::HeadlessPlatform headless;
    rt::RunEnd end = testkit::runProgram(headless, "menu", menu::runMenu, testkit::packageBlock("", ""));
    ASSERT_EQ(end.why, rt::RunEnd::Why::outOfKeys);
    const rt::Screen& expected = headless.lastFrame();
    ASSERT_NE(testkit::findRow(expected, "What is your first name?"), 0);

    PackageRun run(e2e::packageFolder() + "/start");
    run.waitForText("menu", "What is your first name?");
    try {
        run.waitForScreen("menu", "the program's own screen, pixel for pixel",
                          [&](const rt::Screen& s) { return s.pixels() == expected.pixels(); });
    } catch (const std::runtime_error& e) {
        FAIL() << firstDifference(run.lastScreen(), expected) << "\n" << e.what();
    }
}

TEST(EndToEndKit, TypedKeysArriveAsTypedAndTheProgramsExitIsSeen) {
    PackageRun run(e2e::packageFolder() + "/start");
    run.waitForText("menu", "What is your first name?");
    // Capitals and "!" need Shift; Backspace takes back the "b".
    run.type("Ab");
    run.press("BackSpace");
    run.type("c1 !");
    rt::Screen s = run.waitForText("menu", "Ac1 !_");
    run.press("Return");
    run.waitForText("menu", "What is your class?");
    run.type("Z");
    run.press("Return");
    s = run.waitForText("menu", testkit::choicePrompt());
    EXPECT_NE(testkit::findRow(s, "Hello, Ac1 !!"), 0) << testkit::screenText(s);
    run.type(testkit::exitKey());
    EXPECT_EQ(run.waitForExit(), 0);
}

TEST(EndToEndKit, ATimedOutWaitShowsTheLastScreenAndSavesIt) {
    PackageRun run(e2e::packageFolder() + "/start");
    run.waitForText("menu", "What is your first name?");
    try {
        run.waitForText("menu", "NOT ON THE SCREEN", std::chrono::milliseconds(300));
        FAIL() << "the wait should have timed out";
    } catch (const std::runtime_error& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("timed out"), std::string::npos) << message;
        EXPECT_NE(message.find("What is your first name?"), std::string::npos) << message;
        auto at = message.find("saved as "), end = message.find("):", at);
        ASSERT_NE(at, std::string::npos) << message;
        std::string png = message.substr(at + 9, end - at - 9);
        EXPECT_TRUE(std::filesystem::exists(png)) << png;
    }
}

TEST(EndToEndKit, EachServerHasANumberOfItsOwnAndGoesAway) {
    std::string folder = e2e::diagnosticsFolder();
    auto first = std::make_unique<e2e::VirtualDisplay>(folder);
    auto second = std::make_unique<e2e::VirtualDisplay>(folder);
    ASSERT_NE(first->number(), second->number());
    int number = first->number();
    pid_t server = first->serverPid();
    first.reset();
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    struct stat st;
    EXPECT_NE(lstat(socket.c_str(), &st), 0) << socket << " is still there";
    EXPECT_NE(kill(server, 0), 0) << "Xvfb " << server << " still runs";
}

// The numbers a server may take can be confined, as a machine that runs other X servers needs.
TEST(EndToEndKit, TheDisplayNumbersCanBeConfinedToARange) {
    const char* before = std::getenv("MULTIPLICATION_TEST_DISPLAYS");
    const std::string kept = before ? before : "";
    setenv("MULTIPLICATION_TEST_DISPLAYS", "940-959", 1);
    {
        e2e::VirtualDisplay display(e2e::diagnosticsFolder());
        EXPECT_GE(display.number(), 940);
        EXPECT_LE(display.number(), 959);
    }
    for (const char* wrong : {"940", "959-940", "x-y", "940-959 "}) {
        setenv("MULTIPLICATION_TEST_DISPLAYS", wrong, 1);
        EXPECT_THROW(e2e::VirtualDisplay{e2e::diagnosticsFolder()}, std::invalid_argument) << wrong;
    }
    if (before) setenv("MULTIPLICATION_TEST_DISPLAYS", kept.c_str(), 1);
    else unsetenv("MULTIPLICATION_TEST_DISPLAYS");
}

}  // namespace
