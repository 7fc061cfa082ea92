// The end-to-end kit on two small programs of the package's shape: the first draws a known
// picture and hands over to the second, which echoes every key it gets.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/e2e/package_run.h"
#include "tests/support/screen_reader.h"

namespace {

using e2e::PackageRun;
using testkit::rowText;

TEST(EndToEndKit, ReadsTheScreenFollowsTheHandOverAndTypesKeys) {
    PackageRun run(DEMO_BIN_DIR "/start");
    rt::Screen s = run.waitForText("start", "HANDED OVER");
    EXPECT_EQ(testkit::findRow(s, "HANDED OVER"), 8);
    // The picture comes back pixel for pixel: the cyan frame, the magenta box, the white line.
    EXPECT_EQ(s.pixel(0, 0), 1);
    EXPECT_EQ(s.pixel(319, 199), 1);
    EXPECT_EQ(s.pixel(160, 100), 0);
    EXPECT_EQ(testkit::countColour(s, 16, 16, 95, 47, 2), 80 * 32);
    EXPECT_EQ(s.pixel(104, 16), 3);
    EXPECT_EQ(s.pixel(183, 47), 3);

    run.press("space");
    s = run.waitForText("menu", "Hello Ada");
    EXPECT_EQ(testkit::findRow(s, "Hello Ada"), 10);
    EXPECT_EQ(testkit::findRow(s, "HANDED OVER"), 8) << "the screen survives the hand-over";

    run.type("Ab1 z");
    run.press("Return");
    run.press("BackSpace");
    run.press("Left");
    s = run.waitForText("menu", "Ab1 z<CR><BS><0,75>");
    EXPECT_TRUE(rowText(s, 13).starts_with("Ab1 z<CR><BS><0,75> ")) << rowText(s, 13);
    run.press("Escape");
    EXPECT_EQ(run.waitForExit(), 0);
}

TEST(EndToEndKit, ATimedOutWaitShowsTheLastScreenAndSavesIt) {
    PackageRun run(DEMO_BIN_DIR "/start");
    run.waitForText("start", "HANDED OVER");
    try {
        run.waitForText("start", "NOT ON THE SCREEN", std::chrono::milliseconds(300));
        FAIL() << "the wait should have timed out";
    } catch (const std::runtime_error& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("timed out"), std::string::npos) << message;
        EXPECT_NE(message.find(" 8|~ HANDED OVER "), std::string::npos) << message;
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

}  // namespace
