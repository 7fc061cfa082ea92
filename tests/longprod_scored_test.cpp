// The scored options: step-by-step problems where the student's own digits and carries
// stand until the judgement, answers only with its comma and erase rules, and the result
// sentence and record that both leave.
#include <gtest/gtest.h>

#include "tests/support/case_names.h"
#include "tests/support/history_file.h"
#include "tests/support/longprod_scenario.h"

namespace {

using testkit::PrintTo;

// The scenario kit of these tests: the run, its draws, and what it reads off the screen.
using namespace longprodtest;
using testkit::cellCharacter;

// Puts tunes end to end in the order they are played, to be compared with the notes of a whole
// run.
std::vector<int> joined(std::initializer_list<std::vector<int>> tunes) {
    std::vector<int> all;
    for (const auto& t : tunes) all.insert(all.end(), t.begin(), t.end());
    return all;
}

// ---- step by step, one pass ---------------------------------------------------------------------

TEST_F(LongprodScenario, StepByStepKeepsTheStudentsDigitsAndCarries) {
    // 47 x 6 answered 42, then 27 for 6 X 4 + 4.
    play("21" "3" "3\r" "42" "27", draws("647"));
    ASSERT_EQ(end.why, rt::RunEnd::Why::outOfKeys);
    EXPECT_GE(frameWithRow(13, "Multiply 6 x 47", 0, 15), 0);
    // Searches the filmed frames, because the message is gone again by the time the keys run out.
    int carry = frameWhere([](const rt::Screen& s) { return textOf(s, 8, 40) == "             Carry the 4."; });
    ASSERT_GE(carry, 0) << "the carry message is centred on row 8";
    EXPECT_EQ(cellCharacter(frame(carry), 9, 34), '4') << "the carry row is row 9 in this option";
    EXPECT_GE(frameWithRow(17, "  6 X 4 + 4 = _", 0, 16), 0) << "the fact shows the student's carry";

    // Read from x = 245 in steps of 16 pixels: the carried 2, the wrong 7 and the right 2.
    EXPECT_EQ(digitsAt(screen(), 245, 107, 3), "272") << "the student's 7 and the carried 2 stand";
    EXPECT_EQ(cellCharacter(screen(), 9, 32), '2');
    EXPECT_EQ(text(9, 26), "Check your multiplication.");
    EXPECT_EQ(text(11, 18), "The correct answer");
    EXPECT_EQ(text(12, 10), "is 282.");
    int check = frameWithRow(9, "Check your multiplication.", 0, 26);
    ASSERT_GE(check, 0);
    EXPECT_TRUE(longprodtest::pictureAt(frame(check), rt::shared().guidePicture, 120, 86))
        << "the guide stands whole beside the message (the correct answer, after the pause, cuts its top row)";
    // Row 4, column 5 holds the ones digit of the score.
    EXPECT_EQ(cellCharacter(screen(), 4, 5), '0') << "no point for a wrong problem";
    EXPECT_EQ(tuneNotes(), praiseTune) << "the end-of-problem tune, and no prompt tune in this option";
}

TEST_F(LongprodScenario, StepByStepOnePassRightScores) {
    play("21" "3" "3\r" "42" "28", draws("647p"));
    EXPECT_EQ(digitsAt(screen(), 245, 107, 3), "282");
    EXPECT_EQ(text(9, 20), "    Good work, Kim!");
    EXPECT_EQ(cellCharacter(screen(), 4, 5), '1');
    EXPECT_TRUE(longprodtest::pictureAt(screen(), rt::shared().donePicture, 110, 84));
    // A right problem adds the short tune to the one that ends every judged problem in this
    // option, as the wrong answer above plays the first tune alone.
    EXPECT_EQ(tuneNotes(), joined({praiseTune, shortTune}));
}

// ---- step by step, two passes and the addition -----------------------------------------------------

struct StepCase {
    const char* name;
    const char* firstPass;   // answers to 6 X 7 and 6 X 4 + carry
    const char* secondPass;  // answers to 3 X 7 and 3 X 4 + carry
    const char* addition;    // the sum, ones digit first
    // What the student's own digits leave on the board, right or wrong. A blank stands where a
    // place has no digit, as in front of 282.
    const char* firstPartial, *secondPartial, *sum;
    const char* judgement;   // row 9; empty when all is right
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class LongprodStepByStepTest : public LongprodScenario, public ::testing::WithParamInterface<StepCase> {};

TEST_P(LongprodStepByStepTest, JudgementNamesTheFirstPartToCheck) {
    const StepCase& c = GetParam();
    // The blanks between the parts answer the prompt after each pass. The sum is typed from the
    // ones digit, so "2961" stands as 1692.
    play(std::string("22" "3" "3\r") + c.firstPass + " " + c.secondPass + " " + c.addition, draws("3647p"));
    ASSERT_EQ(end.why, rt::RunEnd::Why::outOfKeys);
    EXPECT_GE(frameWithRow(8, "Put in a placeholder."), 0);
    EXPECT_GE(frameWithRow(15, "Multiply 30 x 47", 0, 16), 0);
    EXPECT_GE(frameWithRow(8, "    Add the partial products."), 0);

    EXPECT_EQ(digitsAt(screen(), 229, 107, 4), c.firstPartial);
    // The second partial product includes the placeholder: 2114 leaves 141 and, with the 0 behind
    // it, 1410.
    EXPECT_EQ(digitsAt(screen(), 229, 123, 4), c.secondPartial);
    EXPECT_EQ(digitsAt(screen(), 230, 145, 4), c.sum) << "the student's own sum stands";
    EXPECT_TRUE(longprodtest::pictureAt(screen(), longprod::program().commaPicture, 244, 156));
    // From x = 226 to 290 is 65 pixels, in two pixel rows.
    EXPECT_EQ(testkit::countColour(screen(), 226, 137, 290, 138, 3), 2 * 65) << "the line under four product digits";

    // An empty judgement marks the case as right and decides the message, the tunes and the score
    // expected below.
    const bool right = std::string(c.judgement).empty();
    if (right) {
        EXPECT_EQ(text(9, 20), "    Good work, Kim!");
        EXPECT_EQ(tuneNotes(), joined({shortTune, shortTune, praiseTune, shortTune}))
            << "a short tune after each pass, then praise and the short tune";
    } else {
        EXPECT_EQ(text(9, 30), c.judgement);
        EXPECT_EQ(text(12, 10), "is 1,692.");
        EXPECT_EQ(tuneNotes(), joined({shortTune, shortTune, praiseTune}));
    }
    EXPECT_EQ(cellCharacter(screen(), 4, 5), right ? '1' : '0');
}

// The parts are judged in the order first product, second product, addition, and the first wrong
// one is named. "2115" turns 1410 into 1510, and then the typed sum 1692 no longer fits 282 + 1510
// = 1792, yet the second product is named. "4328" leaves 283, so the first product is named
// although the second one and the sum are wrong too. Enter between two digits of the sum is
// skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongprodStepByStepTest,
    ::testing::Values(StepCase{"AllRight", "4228", "2114", "2961", " 282", "1410", "1692", ""},
                      StepCase{"EnterInTheSumIsNoDigit", "4228", "2114", "2\r961", " 282", "1410", "1692", ""},
                      StepCase{"WrongAddition", "4228", "2114", "2962", " 282", "1410", "2692", "Check your addition."},
                      StepCase{"WrongSecondProductAndAddition", "4228", "2115", "2961", " 282", "1510", "1692",
                               "Check your second product."},
                      StepCase{"WrongFirstProductComesFirst", "4328", "2115", "2962", " 283", "1510", "2692",
                               "Check your first product."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LongprodScenario, StepByStepEscAfterAPassEndsWithoutJudgement) {
    // The first pass is right, and Esc comes at the prompt after it. The tune of that pass is the
    // last thing heard.
    play("22" "3" "3\r" "4228" "\x1b", draws("3647"));
    // Looks through all the filmed frames, so a message shown for a moment would be found too.
    EXPECT_FALSE(anyFrameContains("Put in a placeholder."));
    EXPECT_FALSE(anyFrameContains("Check your"));
    EXPECT_EQ(tuneNotes(), shortTune);
}

// ---- answers only ---------------------------------------------------------------------------------

struct EntryCase {
    const char* name;
    const char* counts;
    const char* digitsDrawn;
    const char* keys;
    const char* shown;  // row 14 while the next digit is awaited, left of the pictures
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class LongprodAnswerEntryTest : public LongprodScenario, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(LongprodAnswerEntryTest, ShowsExactlyWhatIsTyped) {
    const EntryCase& c = GetParam();
    // The digit counts, option 4 and three problems come first, then the keys under test. They
    // stop before the answer is complete, so the row is caught while it waits for the next digit.
    play(std::string(c.counts) + "4" "3\r" + c.keys, draws(c.digitsDrawn));
    ASSERT_EQ(end.why, rt::RunEnd::Why::outOfKeys);
    EXPECT_EQ(text(12, 15), " Your answer:");
    EXPECT_EQ(text(14, 15), c.shown);
}

// The comma goes where the finished product needs it: 567 x 8 = 4536 after the first digit, 1234 x
// 9 = 11106 after the second, 9999 x 99 = 989901 after the third. It appears with the digit before
// it. An erase usually takes one digit, and also the comma if that digit was the last one before
// it, but after two digits of a four-digit answer it clears the whole entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongprodAnswerEntryTest,
    ::testing::Values(EntryCase{"CommaAfterTheFirstOfFour", "31", "8567", "4", "    4,_"},
                      EntryCase{"ThreeTyped", "31", "8567", "453", "    4,53_"},
                      EntryCase{"BackspaceAfterThreeRemovesTheLast", "31", "8567", "453\b", "    4,5_"},
                      EntryCase{"BackspaceAfterTwoClearsAll", "31", "8567", "45\b", "    _"},
                      EntryCase{"BackspaceAfterOneClearsAll", "31", "8567", "4\b", "    _"},
                      EntryCase{"FiveDigitsCommaAfterTwo", "41", "91234", "11", "    11,_"},
                      EntryCase{"SixDigitsCommaAfterThree", "42", "999999", "989", "    989,_"},
                      EntryCase{"BackspaceJustAfterTheCommaRemovesItsDigit", "42", "999999", "989\b", "    98_"},
                      EntryCase{"BackspaceAfterTheCommaKeepsIt", "42", "999999", "9899\b", "    989,_"}),
    [](const auto& info) { return std::string(info.param.name); });

struct AnswerCase {
    const char* name;
    const char* counts;
    const char* digitsDrawn;
    const char* keys;
    // Keeps the underscore when Enter ends the answer early, and has none once the last digit is
    // in.
    const char* shown;    // row 14 at the end
    const char* message;  // row 9, left of the larger number
    bool right;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class LongprodAnswersOnlyTest : public LongprodScenario, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(LongprodAnswersOnlyTest, ComparesTheWholeText) {
    const AnswerCase& c = GetParam();
    // The extra draw after the digits is queued for right and wrong cases alike.
    play(std::string(c.counts) + "4" "3\r" + c.keys, draws(std::string(c.digitsDrawn) + "p"));
    ASSERT_EQ(end.why, rt::RunEnd::Why::outOfKeys);
    EXPECT_EQ(text(14, 15), c.shown);
    EXPECT_EQ(text(9, 28), c.message);
    EXPECT_EQ(cellCharacter(screen(), 4, 5), c.right ? '1' : '0');
    // Compares all the notes of the run, so a prompt tune or a second tune would fail here.
    EXPECT_EQ(tuneNotes(), c.right ? praiseTune : wrongTune);
    // Both pictures are expected at the same place, so the picture shown tells right from wrong.
    const rt::ImageBlock& picture = c.right ? rt::shared().donePicture : rt::shared().guidePicture;
    EXPECT_TRUE(longprodtest::pictureAt(screen(), picture, 125, 80));
}

// The answer ends with its last digit, without Enter; Enter before that hands in the short text
// "4,53", which is wrong. Digits typed again after an erase count as if typed at once, and the
// comma comes back: "989", erase, "9901" gives 989,901. The typed answer is shown with its comma,
// the correct one in the message without.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongprodAnswersOnlyTest,
    ::testing::Values(
        AnswerCase{"Right", "31", "8567", "4536", "    4,536", "            Good work, Kim!", true},
        AnswerCase{"RightAfterAnErase", "31", "8567", "453\b36", "    4,536", "            Good work, Kim!", true},
        AnswerCase{"WrongDigit", "31", "8567", "4537", "    4,537", " The answer is 4536.", false},
        AnswerCase{"EnterBeforeTheLastDigit", "31", "8567", "453\r", "    4,53_", " The answer is 4536.", false},
        AnswerCase{"SixDigitsAfterTheCommaErase", "42", "999999", "989\b9901", "    989,901", "            Good work, Kim!",
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- whole scored lessons: the sentence, the record, the menu ------------------------------------------

struct LessonCase {
    const char* name;
    const char* counts;
    char option;
    const char* count;
    // Each problem has its answer digits and then the key for the prompt after it, Space to go on
    // or Esc to stop.
    const char* problemKeys;  // everything up to the end menu
    const char* randoms;
    const char* sentence1, *sentence2;  // rows 10 and 11
    const char* results;                // the 32 digits of the record
    // Written as larger x smaller, and empty when no problem was judged wrong.
    const char* missed;                 // the history line's problems answered wrongly
};
void PrintTo(const LessonCase& c, std::ostream* os) { *os << c.name; }

class LongprodScoredLessonTest : public LongprodScenario, public ::testing::WithParamInterface<LessonCase> {};

TEST_P(LongprodScoredLessonTest, RecordsTheLessonAndGoesBackToTheMenu) {
    const LessonCase& c = GetParam();
    // The final "2" is the end menu's choice to go back to the menu. The draws are used up in
    // order, so the digits of each problem must follow exactly what the problems before it took.
    play(std::string(c.counts) + c.option + c.count + c.problemKeys + "2", draws(c.randoms));
    // A hand-over also shows that the keys matched the questions: with one key too few the run
    // would end by running out of keys.
    ASSERT_EQ(end.why, rt::RunEnd::Why::handOver) << screenText();
    EXPECT_EQ(end.program, "menu");
    EXPECT_EQ(row(10), c.sentence1);
    EXPECT_EQ(row(11), c.sentence2);
    EXPECT_EQ(row(13), "    What do you want to do?");
    EXPECT_EQ(row(22), "    Loading Menu...");
    // The key fills 15 columns and the name 7, and the 32 digits of the results follow.
    EXPECT_EQ(dir.read("scores.DAT"), std::string("Room 4         Kim    ") + c.results);
    auto lines = testkit::historyLines(dir.read("history.csv"));
    // Has to stop the test if it fails, since the first line is read next.
    ASSERT_EQ(lines.size(), 1u);
    // Option 3 has its four digits at position 8 and option 4 at position 12: problems done, then
    // right answers. Going through numbers drops the leading zeros, so "0302" is expected as 3 and
    // 2 in the history.
    const std::string pair = std::string(c.results).substr(c.option == '3' ? 8 : 12, 4);
    testkit::expectLessonLine(lines[0],
                              {"Room 4", "Kim", "longprod", c.option == '3' ? "Step-by-Step Problems" : "Answers Only",
                               std::to_string(std::stoi(pair.substr(0, 2))), std::to_string(std::stoi(pair.substr(2))),
                               c.missed},
                              platform.now());
}

// In the first case 12 x 3 = 36 and 47 x 6 = 282 are right and 101 for 25 x 4 is wrong: 2 of 3, or
// 67%. Stopping early counts the problems begun, so Esc after the first of ten gives 1 in 1. In
// the last case the first Esc leaves the problem after its first pass and the second ends the
// lesson: the problem counts as done and not right, but as it was not judged it is missing from
// the wrong ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongprodScoredLessonTest,
    ::testing::Values(
        LessonCase{"AnswersOnlyTwoOfThree", "21", '4', "3\r", "36 " "282 " "101 ", "312p" "647p" "425",
                   "    You got 2 right in 3 problems,", "    Kim.  That's 67%.",
                   "00000000" "0000" "0302" "0000000000000000", "25x4"},
        LessonCase{"AnswersOnlyEscAtTheFirstPrompt", "21", '4', "10", "36\x1b", "312p",
                   "    You got 1 right in 1 problem,", "    Kim.  That's 100%.",
                   "00000000" "0000" "0101" "0000000000000000", ""},
        LessonCase{"StepByStepThreeRight", "21", '3', "3\r", "63 " "63 " "4228 ", "312p" "312p" "647p",
                   "    You got 3 right in 3 problems,", "    Kim.  That's 100%.",
                   "00000000" "0303" "0000" "0000000000000000", ""},
        LessonCase{"StepByStepSecondWrong", "21", '3', "3\r", "63 " "73 " "4228 ", "312p" "312p" "647p",
                   "    You got 2 right in 3 problems,", "    Kim.  That's 67%.",
                   "00000000" "0302" "0000" "0000000000000000", "12x3"},
        LessonCase{"StepByStepEscAfterThePass", "22", '3', "3\r", "4228\x1b\x1b", "3647",
                   "    You got 0 right in 1 problem,", "    Kim.  That's 0%.",
                   "00000000" "0100" "0000" "0000000000000000", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
