/*
 * Takes lesson::runLesson through whole lessons: option menu, problem count, problems, result
 * sentence with its record in scores.DAT, and end menu. The Lesson it runs borrows a real form but
 * has a tiny problem loop that takes its answers from the key script, so the tests deal with the
 * shared order and not with arithmetic. play() queues the keys and runs until they run out or the
 * lesson ends itself, and the screen, state and files left at that moment are checked. Changes to
 * the form or steps must be made before play().
 */
#include "lesson/skeleton.h"
#include "longprod/longprod.h"
#include "pointprod/pointprod.h"
#include "tests/support/case_names.h"
#include "tests/support/filmed_platform.h"
#include "tests/support/lesson_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using testkit::PrintTo;

using testkit::LessonTest;

// A lesson of the long-multiplication form whose problems are answered by the script:
// "r" right, "w" wrong, then Space or Esc at the bottom prompt.
class LessonSkeletonTest : public LessonTest {
protected:
    void SetUp() override {
        LessonTest::SetUp();
        rt::shared().studentName = "Kim";
        rt::shared().studentKey = "Room 4";
        // Filled from index 1 to match the digit the student types. The text starts with a full
        // stop because the menu puts the number in front: "1" and ". Option 1".
        for (int i = 1; i <= 4; ++i) rt::shared().optionNames[std::size_t(i)] = ". Option " + std::to_string(i);
        fake.form = longprod::form();
        fake.programIndex = 2;
        fake.rows = {.which = 13, .optionFirst = 15, .choice = 20, .count = 22};
        fake.menuProgram = "menu";
        fake.summaryClearY = 56;
        fake.steps.runProblemLoop = [] {
            lesson::State& s = lesson::state();
            // Has no end condition of its own. The break leaves problemNumber at the last problem
            // shown, so Esc after the first of ten counts as one problem.
            for (s.problemNumber = 1;; ++s.problemNumber) {
                // Any key other than "r" counts as a wrong answer: no praise, no score, straight
                // on to the prompt.
                if (lesson::waitKey() == "r") lesson::praise();
                lesson::bottomPrompt();
                // Must follow bottomPrompt(), which leaves the key that ended it in keyText.
                if (lesson::isEsc(s.keyText) || s.problemNumber >= s.problemCount) break;
            }
        };
    }
    rt::RunEnd play(const std::string& keys) {
        platform.typeText(keys);
        return run([&] { lesson::runLesson(fake); });
    }
    lesson::Lesson fake;
    testkit::TemporaryWorkingDirectory dir;
};

TEST_F(LessonSkeletonTest, MenuAndPromptsStandAtTheirRows) {
    // With the option chosen and no count typed, the run stops at the count prompt, so both
    // questions are still on the screen.
    play("3");
    EXPECT_EQ(row(13), " Which option do you want:");
    EXPECT_EQ(row(15), "    1. Option 1");
    EXPECT_EQ(row(18), "    4. Option 4");
    EXPECT_EQ(row(20), " Your choice? (1-4) 3");
    EXPECT_EQ(row(22), " How many problems (3-20)?  _");
}

struct CountCase {
    const char* option;
    const char* typed;
    bool accepted;
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << "option " << c.option << " typed " << c.typed; }

class LessonProblemCountTest : public LessonSkeletonTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(LessonProblemCountTest, RangeDependsOnTheOption) {
    // Two right answers follow; an accepted count reaches the first problem.
    std::string keys = std::string(GetParam().option) + GetParam().typed;
    play(keys);
    const int beeps = testkit::beeps(platform);
    // A refused count costs one beep in all, even for "ab", where two letters were typed.
    EXPECT_EQ(beeps, GetParam().accepted ? 0 : 1) << keys;
    if (GetParam().accepted) EXPECT_EQ(lesson::state().problemCount, int(rt::textNumber(GetParam().typed)));
    else EXPECT_EQ(row(22), " How many problems " + std::string(*GetParam().option == '1' ? "(1-5)" : "(3-20)") + "?  _");
}

// Option 1 takes 1 to 5 and is done after one digit. The others take 3 to 20 and are done after
// two digits, or after one digit and Enter: "03" and "7" with Enter pass, "2" with Enter is too
// low and "21" too high.
INSTANTIATE_TEST_SUITE_P(Cases, LessonProblemCountTest,
                         ::testing::Values(CountCase{"1", "1", true}, CountCase{"1", "5", true},
                                           CountCase{"1", "0", false}, CountCase{"1", "6", false},
                                           CountCase{"2", "03", true}, CountCase{"4", "20", true},
                                           CountCase{"4", "2\r", false}, CountCase{"4", "21", false},
                                           CountCase{"3", "7\r", true}, CountCase{"3", "ab", false}), testkit::caseName);

TEST_F(LessonSkeletonTest, EraseWithNothingTypedLeavesThePromptWhole) {
    fake.form = pointprod::form();
    // Thirty erases with nothing typed must not eat into the prompt or the row above. Then "1" is
    // typed and erased, with one erase too many, before "07" is accepted as 7.
    play("3" + std::string(30, '\b') + "1\b\b07");
    EXPECT_EQ(row(22), " How many problems (3-20)?  07");
    EXPECT_EQ(row(20), " Your choice? (1-3) 3");
    EXPECT_EQ(lesson::state().problemCount, 7);
}

TEST_F(LessonSkeletonTest, EraseStartsTheCountAgain) {
    // If the erase were ignored, the two ones would make 11 and the "2" would be left over.
    play("31\b12");
    EXPECT_EQ(lesson::state().problemCount, 12);
    EXPECT_EQ(row(22), " How many problems (3-20)?  12");
}

const std::string pad8(8, '0'), pad16(16, '0');

TEST_F(LessonSkeletonTest, PercentagesRoundHalfUpAndRecordTheModeOfTheOption) {
    struct Case {
        const char* keys;
        std::string sentenceEnd, results;
    };
    // The keys are option, count, then answer and prompt key for each problem. 2 of 3 is 66.7 and
    // gives 67; 1 of 8 is 12.5 and gives 13. In the record, option 3 has the four digits after the
    // first eight and option 4 the next four, each as problems done and then right answers: "0302"
    // is 3 problems with 2 right.
    const Case cases[] = {
        {"403r\x1b", "That's 100%.", pad8 + "0000" "0101" + pad16},
        {"303r r w ", "That's 67%.", pad8 + "0302" "0000" + pad16},
        {"308r w w w w w w w ", "That's 13%.", pad8 + "0801" "0000" + pad16},
    };
    for (const Case& c : cases) {
        ::unlink("scores.DAT");
        platform.typeText(c.keys);
        run([&] { lesson::runLesson(fake); });
        // The sentence wraps where its length demands, so its end is looked for in both rows
        // joined.
        std::string sentence = row(10) + " " + row(11);
        EXPECT_NE(sentence.find(c.sentenceEnd), std::string::npos) << sentence;
        // The first 22 characters hold the student's key and name; the results follow.
        EXPECT_EQ(dir.read("scores.DAT").substr(22), c.results) << c.keys;
    }
}

TEST_F(LessonSkeletonTest, SingularProblemWordAndEscAtTheFirstPromptOfTen) {
    play("410r\x1b");
    EXPECT_EQ(row(10), "    You got 1 right in 1 problem,");
    EXPECT_EQ(row(11), "    Kim.  That's 100%.");
    EXPECT_EQ(row(13), "    What do you want to do?");
    EXPECT_EQ(dir.read("scores.DAT").substr(22), pad8 + "0000" "0101" + pad16);
}

TEST_F(LessonSkeletonTest, OptionsOneAndTwoShowNoSentenceAndLeaveTheFileAlone) {
    play("12r w ");
    EXPECT_EQ(row(10), "    What do you want to do?");
    EXPECT_EQ(dir.read("scores.DAT"), "");
    // Removes the first lesson's menu, so the rows checked next must come from the second lesson.
    rt::clearScreen();
    play("203r r r ");
    EXPECT_EQ(row(10), "    What do you want to do?");
    EXPECT_EQ(row(17), "    Your choice? (1-4)");
}

TEST_F(LessonSkeletonTest, EndMenuChoices) {
    struct Case {
        const char* choice;
        rt::RunEnd::Why why;
        const char* studentName;
    };
    const Case cases[] = {{"2", rt::RunEnd::Why::handOver, "Kim"},
                          {"3", rt::RunEnd::Why::handOver, ""},
                          {"4", rt::RunEnd::Why::exited, "Kim"}};
    for (const Case& c : cases) {
        // Set again for each case, because choice 3 empties it before the hand-over.
        rt::shared().studentName = "Kim";
        // Option 1, one problem, a wrong answer, Space, then a "9" that the end menu must ignore
        // before it takes the real choice.
        platform.typeText(std::string("11w 9") + c.choice);
        rt::RunEnd end = run([&] { lesson::runLesson(fake); });
        EXPECT_EQ(end.why, c.why) << c.choice;
        EXPECT_EQ(rt::shared().studentName, c.studentName) << c.choice;
        if (c.why == rt::RunEnd::Why::handOver) {
            EXPECT_EQ(end.program, "menu");
            EXPECT_EQ(testkit::rowText(platform.lastFrame(), 19), "    Loading Menu...");
            ASSERT_TRUE(rt::decodeHandOver(end.block));
            EXPECT_EQ(rt::decodeHandOver(end.block)->cursorRow, 1);
        } else {
            EXPECT_EQ(end.status, 0);
        }
    }
}

TEST_F(LessonSkeletonTest, PlayAgainRunsTheWholeOrderAgainWithTheScoreAtZero) {
    int startUps = 0;
    // Counts start-ups through the step that runs at each of them.
    fake.steps.readOwnData = [&] { ++startUps; };
    // The "1" after the first three problems chooses to play again. The second lesson has one
    // right answer, so a score that was not reset would show 4 right in 3.
    play("303r r r 1303r w w ");
    EXPECT_EQ(startUps, 2);  // this form repeats start-up
    EXPECT_NE((row(10) + row(11)).find("1 right in 3"), std::string::npos);
    fake.startUpOnRestart = false;
    startUps = 0;
    play("303r r r 1");
    EXPECT_EQ(startUps, 1);
}

}  // namespace
