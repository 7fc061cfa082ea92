// The X server goes away (a child logs out, the display manager restarts) while a program
// of the package waits at a prompt: the program ends at once, whether it was started
// directly, by a hand-over or came back from a lesson, and scores.DAT stays whole.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/e2e/package_flow.h"
#include "tests/support/scores_file.h"
#include "tests/support/screen_reader.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

const std::string records = testkit::scoresRecord("Blue Group", "Ben", "0000" "0302" + std::string(24, '0')) +
                            testkit::scoresRecord("Room 2", "Ana", std::string(32, '1'));

// Kills the server: the program must end within a second of it, scores.DAT whole.
void expectEndsAtOnceAfterTheServer(PackageRun& run) {
    run.display().killServer();
    const Clock::time_point killed = Clock::now();
    run.waitForExit(30s);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - killed).count(), 1.0);
    EXPECT_EQ(run.readFile("scores.DAT"), records);
}

void prepareScores(PackageRun& run) {
    std::FILE* f = std::fopen((run.workFolder() + "/scores.DAT").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fwrite(records.data(), 1, records.size(), f);
    std::fclose(f);
}

TEST(PackageDisplayGone, AProgramStartedDirectlyEndsAtOnce) {
    PackageRun run(packageFolder() + "/menu");
    prepareScores(run);
    run.waitForText("menu", "What is your first name?");
    expectEndsAtOnceAfterTheServer(run);
}

TEST(PackageDisplayGone, AProgramStartedByAHandOverEndsAtOnce) {
    PackageRun run(packageFolder() + "/start");
    prepareScores(run);
    enterMenu(run, "Ben", "Blue Group");
    expectEndsAtOnceAfterTheServer(run);
}

TEST(PackageDisplayGone, TheMenuBackFromALessonEndsAtOnce) {
    PackageRun run(packageFolder() + "/start");
    prepareScores(run);
    enterLesson(run, "Ben", "Blue Group", 1, "timesdrill", "Your choice? (1-4)");
    run.type("1");
    run.waitForText("timesdrill", "How many problems (1-5)?");
    run.type("1");
    // The demonstration goes on at each Space; the end menu takes no Space.
    run.waitForScreen("timesdrill", "the end menu", [&](const rt::Screen& s) {
        if (testkit::findRow(s, "What do you want to do?")) return true;
        run.press("space");
        return false;
    }, 120s);
    leaveLessonForMenu(run, "timesdrill");
    expectEndsAtOnceAfterTheServer(run);
}

}  // namespace
