// Whole runs of pointprod from menu's hand-over: the title screen, the option menu and the
// problem count beside the guide, the problem screens, the result sentence, the record in
// scores.DAT and the end menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/case_names.h"
#include "tests/support/history_file.h"
#include "tests/support/pointprod_scenario.h"
#include "tests/support/scores_file.h"

namespace {

using testkit::PrintTo;

using namespace pointprodtest;

// The record Kim of Room 4 gets, with the given pointprod results ("ppRR").
std::string recordWith(const std::string& pointprodPair) {
    return testkit::scoresRecord("Room 4", "Kim", std::string(16, '0') + pointprodPair + std::string(12, '0'));
}

TEST_F(PointprodRun, TitleScreenMenuAndPromptsBesideTheGuide) {
    type("2");
    play();
    // Out of keys at the count prompt.
    EXPECT_EQ(end.why, rt::RunEnd::Why::outOfKeys);
    EXPECT_EQ(row(10), " Which option do you want:");
    EXPECT_EQ(text(12), "    1. Demonstration");
    EXPECT_EQ(text(13), "    2. Examples with help");
    EXPECT_EQ(text(14), "    3. Answers only");
    EXPECT_EQ(text(16), " Your choice? (1-3) 2");
    EXPECT_EQ(row(18), " How many problems (3-20)?  _");
    EXPECT_TRUE(pictureAt(rt::screen(), rt::shared().cornerPicture, 10, 6));
    EXPECT_TRUE(pictureAt(rt::screen(), rt::shared().programTitlePicture, 70, 20));
    EXPECT_TRUE(pictureAt(rt::screen(), rt::shared().guidePicture, 230, 80));
    // The guide already stood beside the choice prompt while it waited for its key.
    bool guideAtChoice = false;
    for (const auto& f : platform.frames)
        if (textOf(f.screen, 16, 28) == " Your choice? (1-3)")
            guideAtChoice |= pictureAt(f.screen, rt::shared().guidePicture, 230, 80);
    EXPECT_TRUE(guideAtChoice);
}

TEST_F(PointprodRun, ChoiceKeysOutsideOneToThreeBeep) {
    type("40x");
    play();
    EXPECT_EQ(testkit::beeps(platform), 3);
    EXPECT_EQ(text(16), " Your choice? (1-3)");
}

struct CountCase {
    const char* name;
    std::string keys;  // option, then the count
    bool accepted;
};

class PointprodProblemCount : public PointprodRun, public ::testing::WithParamInterface<CountCase> {};

TEST_P(PointprodProblemCount, RangeDependsOnTheOption) {
    const CountCase& c = GetParam();
    type(c.keys);
    play();
    EXPECT_EQ(end.why, rt::RunEnd::Why::outOfKeys);
    if (c.accepted) {
        // On to the first problem.
        EXPECT_EQ(testkit::findRow(rt::screen(), "How many problems"), 0) << screenText();
        EXPECT_NE(digitAt(rt::screen(), 229, 64), ' ');
    } else {
        // Refused with the beep and asked again, the guide drawn anew.
        EXPECT_EQ(testkit::beeps(platform), 1);
        EXPECT_EQ(row(18), c.keys[0] == '1' ? " How many problems (1-5)?  _" : " How many problems (3-20)?  _");
        EXPECT_TRUE(pictureAt(rt::screen(), rt::shared().guidePicture, 230, 80));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointprodProblemCount,
    ::testing::Values(CountCase{"DemonstrationOne", "11", true}, CountCase{"DemonstrationTwo", "12", true},
                      CountCase{"DemonstrationFive", "15", true}, CountCase{"DemonstrationSix", "16", false},
                      CountCase{"DemonstrationZero", "10", false}, CountCase{"HelpTwo", "22\r", false},
                      CountCase{"HelpThree", "23\r", true}, CountCase{"HelpSix", "26\r", true},
                      // Backspace takes back the 2 (no count yet), so the count is 5, not 25.
                      CountCase{"HelpErasedAndTypedAgain", "22\b5\r", true},
                      CountCase{"HelpTwenty", "220", true}, CountCase{"HelpTwentyOne", "221", false},
                      CountCase{"AnswersOnlyOne", "301", false}, CountCase{"AnswersOnlyFive", "35\r", true},
                      CountCase{"AnswersOnlyTwenty", "320", true}, CountCase{"AnswersOnlyZero", "300", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointprodRun, ProblemScreenOfEachOption) {
    for (int option = 1; option <= 3; ++option) {
        SCOPED_TRACE(option);
        platform.frames.clear();
        type(std::to_string(option) + "3\r");
        play(draws("1111", 4, "11", 2));
        const rt::Screen& s = rt::screen();
        EXPECT_TRUE(pictureAt(s, rt::shared().programTitlePicture, 70, 20));
        // Only answers only shows the score box, and it has no corner picture.
        EXPECT_EQ(pictureAt(s, rt::shared().cornerPicture, 10, 6), option != 3);
        EXPECT_EQ(testkit::cellCharacter(s, 4, 5) == '0', option == 3);
        EXPECT_EQ(digitsAt(s, 229, 64, 4), "1111");
        EXPECT_EQ(testkit::findRow(s, "Which option"), 0);
    }
}

// The prompt after every problem: the picture at (46, 171), its tune in the two options
// that teach, and the strip from y = 177 down cleared once Space is pressed.
TEST_F(PointprodStep, BottomPromptUnderEachProblem) {
    for (int option = 1; option <= 3; ++option) {
        SCOPED_TRACE(option);
        lesson::state().option = option;
        rt::drawLine(0, 0, 319, 199, 1, rt::LineShape::filledBox);
        rt::drawLine(0, 171, 319, 199, 0, rt::LineShape::filledBox);
        platform.frames.clear();
        const std::size_t notesBefore = platform.notes().size();
        platform.typeText("\r ");
        run([] { lesson::bottomPrompt(); });
        ASSERT_FALSE(platform.frames.empty());
        EXPECT_TRUE(pictureAt(platform.frames.back().screen, rt::shared().pressKeyPicture, 46, 171));
        EXPECT_EQ(platform.notes().size() - notesBefore, option < 3 ? 3u : 0u);
        EXPECT_EQ(lesson::state().keyText, " ");
        EXPECT_EQ(testkit::countColour(screen(), 0, 177, 319, 199, 0), 320 * 23);
        EXPECT_EQ(screen().pixel(0, 170), 1);
    }
}

// Three problems in answers only: right, wrong, right.
TEST_F(PointprodRun, AnswersOnlyReportsAndRecordsTheLesson) {
    type("33\r");
    press(left, 6);
    type("\r ");
    press(left, 2);
    type("\r ");
    press(left, 5);
    type("\r ");
    type("2");
    play(draws("1111", 4, "11", 2) + goodWork + draws("9999", 4, "99", 2) + draws("1234", 4, "21", 1) + goodWork);
    ASSERT_EQ(end.why, rt::RunEnd::Why::handOver) << screenText();
    EXPECT_EQ(end.program, "menu");
    EXPECT_EQ(row(10), "    You got 2 right in 3 problems,");
    EXPECT_EQ(row(11), "    Kim.  That's 67%.");
    EXPECT_EQ(text(13), "    What do you want to do?");
    EXPECT_EQ(row(22), "    Loading Menu...");
    EXPECT_EQ(dir.read("scores.DAT"), recordWith("0302"));
    auto lines = testkit::historyLines(dir.read("history.csv"));
    ASSERT_EQ(lines.size(), 1u);
    testkit::expectLessonLine(lines[0], {"Room 4", "Kim", "pointprod", "Answers only", "3", "2", "0.9999x0.99"}, platform.now());
}

struct EscCase {
    const char* name;
    int lefts;
    std::string secondLine, pair;
};

class PointprodEscAtFirstPrompt : public PointprodRun, public ::testing::WithParamInterface<EscCase> {};

TEST_P(PointprodEscAtFirstPrompt, RecordsOneProblem) {
    const EscCase& c = GetParam();
    type("310");
    press(left, c.lefts);
    type("\r\x1b");
    type("4");
    play(draws("1111", 4, "11", 2) + goodWork);
    EXPECT_EQ(end.why, rt::RunEnd::Why::exited) << screenText();
    EXPECT_EQ(row(10), "    You got " + std::string(1, c.pair[3]) + " right in 1 problem,");
    EXPECT_EQ(row(11), c.secondLine);
    EXPECT_EQ(dir.read("scores.DAT"), recordWith(c.pair));
}

INSTANTIATE_TEST_SUITE_P(Cases, PointprodEscAtFirstPrompt,
                         ::testing::Values(EscCase{"Right", 6, "    Kim.  That's 100%.", "0101"},
                                           EscCase{"Wrong", 0, "    Kim.  That's 0%.", "0100"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointprodRun, ExamplesNeitherReportNorRecordAndPlayingAgainShowsTheTitle) {
    type("23\r");
    for (int problem = 0; problem < 3; ++problem) {
        press(left, 6);
        type("\r ");
    }
    type("1");
    play(draws("1111", 4, "11", 2) + goodWork + draws("1111", 4, "11", 2) + goodWork + draws("1111", 4, "11", 2) +
         goodWork);
    EXPECT_EQ(end.why, rt::RunEnd::Why::outOfKeys);
    // The end menu stood at row 10, with no sentence before it.
    bool endMenuAtTen = false;
    for (const auto& f : platform.frames)
        endMenuAtTen |= testkit::rowText(f.screen, 10) == "    What do you want to do?" &&
                        testkit::findRow(f.screen, "You got") == 0;
    EXPECT_TRUE(endMenuAtTen);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/scores.DAT"));
    // Played again: the title screen and the option menu, with the names still there.
    EXPECT_EQ(text(12), "    1. Demonstration");
    EXPECT_EQ(text(16), " Your choice? (1-3)");
    EXPECT_TRUE(pictureAt(rt::screen(), rt::shared().cornerPicture, 10, 6));
    EXPECT_TRUE(pictureAt(rt::screen(), rt::shared().programTitlePicture, 70, 20));
}

TEST_F(PointprodRun, DemonstrationOfOneProblemRunsWithoutKeys) {
    type("11 2");
    play(draws("4567", 3, "23", 2));
    ASSERT_EQ(end.why, rt::RunEnd::Why::handOver) << screenText();
    EXPECT_EQ(row(10), "    What do you want to do?");
    // The summary clears below the corner picture, which reaches pixel row 61.
    EXPECT_TRUE(pictureAt(rt::screen(), rt::shared().cornerPicture, 10, 6));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/scores.DAT"));
    // Five 2 s pauses of the walk, half a second and five places of the point.
    EXPECT_GT(platform.now(), 10 + 0.5 + 5 * 0.75 - 0.5);
}

}  // namespace
