// A program ended at any moment (the window closed, a stop signal) leaves scores.DAT whole,
// and the next start works. The runtime ends a program only between its own steps, so the
// test ends a scored lesson at every one of those moments in turn.
#include <gtest/gtest.h>

#include "longprod/longprod.h"
#include "tests/support/package.h"
#include "tests/support/scores_file.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string others =
    testkit::scoresRecord("Room 2", "Ana", std::string(32, '1')) + testkit::scoresRecord("Room 4", "Kim", testkit::noResults);

// Long multiplication, answers only, three problems, then back to the menu.
rt::RunEnd playLesson(rt::HeadlessPlatform& platform) {
    platform.setRandomValues({});
    platform.typeText("2" "1" "4" "03" "999 " "999 " "999 " "2");
    return testkit::runProgram(platform, "longprod", longprod::runLongprod);
}

void expectWhole(const std::string& file) {
    ASSERT_EQ(file.size(), others.size());
    EXPECT_EQ(file.substr(0, 54), others.substr(0, 54));
    EXPECT_EQ(file.substr(54, 22), others.substr(54, 22));
    const std::string results = file.substr(76);
    // Kim's record is either as it was or holds the whole lesson: three problems.
    EXPECT_TRUE(results == std::string(32, '0') || results.substr(8, 8) == "0000" "03" + results.substr(14, 2))
        << results;
    for (char c : results) EXPECT_TRUE(c >= '0' && c <= '9');
}

TEST(PackageInterruptionTest, EndingAtAnyMomentLeavesTheRecordFileWhole) {
    testkit::TemporaryWorkingDirectory dir;
    long visits = 0;
    {
        dir.write("scores.DAT", others);
        rt::HeadlessPlatform platform;
        ASSERT_EQ(playLesson(platform).why, rt::RunEnd::Why::handOver);
        visits = platform.visits();
        expectWhole(dir.read("scores.DAT"));
        EXPECT_EQ(dir.read("scores.DAT").substr(76, 14), "00000000000003");
    }
    ASSERT_GT(visits, 10);
    for (long stop = 1; stop <= visits; ++stop) {
        dir.write("scores.DAT", others);
        rt::HeadlessPlatform platform;
        platform.stopAtVisit(stop);
        rt::RunEnd end = playLesson(platform);
        ASSERT_EQ(end.why, rt::RunEnd::Why::exited) << stop;
        expectWhole(dir.read("scores.DAT"));
        if (HasFailure()) FAIL() << "ended at visit " << stop;
    }
    // The next start after an interrupted one plays the lesson through.
    rt::HeadlessPlatform again;
    EXPECT_EQ(playLesson(again).why, rt::RunEnd::Why::handOver);
    expectWhole(dir.read("scores.DAT"));
}

}  // namespace
