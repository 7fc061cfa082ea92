// A lesson in a real window whose scores file another process holds locked: it says it is
// waiting and keeps answering, so a stop signal or the close button ends it at once with
// the file as it was; once the lock goes, it saves.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "tests/e2e/package_flow.h"
#include "tests/support/lock_holder.h"
#include "tests/support/scores_file.h"
#include "tests/support/screen_reader.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

const std::string ana = testkit::scoresRecord("Room 2", "Ana", std::string(32, '1'));

// From the launcher to a decimal lesson's record step: one problem answered wrong, then
// Esc at its bottom prompt; the lesson is then waiting for the file.
void reachTheRecordStepWhileLocked(PackageRun& run) {
    enterLesson(run, "Cy", "Room 12", 3, "pointprod", "Your choice? (1-3)");
    chooseOptionWithProblems(run, "pointprod", 3, 3);
    run.waitForScreen("pointprod", "the point to move", [](const rt::Screen& s) {
        return testkit::rowText(s, 10).starts_with("Move the decimal.");
    });
    // Enter counts once the walk before it is over; until the judgement shows, try again.
    Clock::time_point pressed{};
    run.waitForScreen("pointprod", "the judgement with the bottom prompt", [&](const rt::Screen& s) {
        if (showsBottomPrompt(s, 46)) return true;
        if (Clock::now() - pressed > 500ms) {
            run.press("Return");
            pressed = Clock::now();
        }
        return false;
    });
    run.press("Escape");
    run.waitForRow("pointprod", 25, "Waiting for the scores file...");
}

class PackageScoresLock : public ::testing::TestWithParam<testkit::LockKind> {
protected:
    void SetUp() override {
        std::FILE* f = std::fopen((run.workFolder() + "/scores.DAT").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fwrite(ana.data(), 1, ana.size(), f);
        std::fclose(f);
        holder = std::make_unique<testkit::LockHolder>(run.workFolder() + "/scores.DAT", GetParam(), 0, 120);
        ASSERT_TRUE(holder->held());
    }
    PackageRun run{packageFolder() + "/start"};
    std::unique_ptr<testkit::LockHolder> holder;
};

TEST_P(PackageScoresLock, AStopSignalWhileWaitingEndsTheLessonWithTheFileAsItWas) {
    reachTheRecordStepWhileLocked(run);
    ::kill(run.pid(), SIGTERM);
    const Clock::time_point asked = Clock::now();
    run.waitForExit(30s);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - asked).count(), 1.0);
    EXPECT_EQ(run.readFile("scores.DAT"), ana);
}

TEST_P(PackageScoresLock, TheLessonSavesOnceTheLockGoes) {
    reachTheRecordStepWhileLocked(run);
    holder->release();
    run.waitForText("pointprod", "What do you want to do?");
    EXPECT_EQ(run.readFile("scores.DAT"),
              ana + testkit::scoresRecord("Room 12", "Cy", std::string(16, '0') + "0100" + std::string(12, '0')));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PackageScoresLock,
                         ::testing::Values(testkit::LockKind::fcntlWrite, testkit::LockKind::readerFlockWrite),
                         [](const auto& info) { return std::string(testkit::lockKindName(info.param)); });

TEST(PackageScoresLockClose, TheCloseButtonWhileWaitingEndsTheLesson) {
    PackageRun run(packageFolder() + "/start");
    {
        std::FILE* f = std::fopen((run.workFolder() + "/scores.DAT").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fwrite(ana.data(), 1, ana.size(), f);
        std::fclose(f);
    }
    testkit::LockHolder holder(run.workFolder() + "/scores.DAT", testkit::LockKind::readerFcntlRead, 0, 120);
    ASSERT_TRUE(holder.held());
    reachTheRecordStepWhileLocked(run);
    auto window = run.display().findWindow("Multiplication - pointprod", run.pid());
    ASSERT_TRUE(window);
    ASSERT_TRUE(run.display().closeWindow(*window));
    EXPECT_EQ(run.waitForExit(30s), 0);
    EXPECT_EQ(run.readFile("scores.DAT"), ana);
}

}  // namespace
