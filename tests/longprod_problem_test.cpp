// longprod's problems, its board and its start-up: the tables worked out for each problem,
// the rules for the factors, where the problem stands, and the texts and pictures of its
// built-in data.
#include <gtest/gtest.h>

#include <set>

#include "lesson/lesson.h"
#include "longprod/longprod.h"
#include "longprod/problem.h"
#include "tests/support/case_names.h"
#include "tests/support/longprod_scenario.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/package.h"

namespace {

using testkit::PrintTo;

using longprod::LongProblem;
using longprodtest::digitAt;
using longprodtest::digitsAt;
using longprodtest::draws;

// Works on the generator directly, without playing the program: a test sets the digit counts in
// longprod's shared problem, hands the platform its draws and reads the tables that come out.
class LongprodProblemTest : public testkit::MachineTest {
protected:
    // The reference returned is to the one shared problem, so the next call changes what an
    // earlier reference shows; check the first problem before drawing the second. With an empty
    // list the draws come from the platform itself.
    const LongProblem& drawProblem(int largerCount, int smallerCount, const std::vector<double>& randoms) {
        longprod::problem().largerCount = largerCount;
        longprod::problem().smallerCount = smallerCount;
        platform.setRandomValues(randoms);
        longprod::newLongProblem();
        return longprod::problem();
    }
};

// One problem worked out by hand. Both tables have a row for each smaller digit and largerCount +
// 1 columns, because column 0 holds what is carried out in front of the larger number.
struct WorkedCase {
    const char* name;
    int largerCount, smallerCount;
    const char* digitsDrawn;  // smaller number first, then the larger one
    const char* larger;
    const char* smaller;
    const char* product;
    // Per smaller digit i (1 = leftmost): carryIn(i, 0..4) and resultDigit(i, 0..4).
    std::vector<std::vector<int>> carries, results;
};
// Lets googletest name a failing case instead of dumping the bytes of the struct.
void PrintTo(const WorkedCase& c, std::ostream* os) { *os << c.name; }

class LongprodWorkedProblemTest : public LongprodProblemTest, public ::testing::WithParamInterface<WorkedCase> {};

TEST_P(LongprodWorkedProblemTest, TablesHoldEveryColumn) {
    const WorkedCase& c = GetParam();
    const LongProblem& p = drawProblem(c.largerCount, c.smallerCount, draws(c.digitsDrawn));
    EXPECT_EQ(p.largerText, c.larger);
    EXPECT_EQ(p.smallerText, c.smaller);
    EXPECT_EQ(p.productText, c.product);
    for (int i = 1; i <= c.smallerCount; ++i)
        for (int j = 0; j <= c.largerCount; ++j) {
            // The problem counts its rows from 1 and the case from 0, hence i - 1; columns start
            // at 0 in both. For 47 x 6, 6 x 7 = 42 writes 2 and carries 4, 6 x 4 + 4 = 28 writes 8
            // and carries 2, and column 0 takes that 2: carries {2, 4, 0}, results {2, 8, 2}.
            EXPECT_EQ(p.carryIn[i][j], c.carries[i - 1][j]) << "carryIn(" << i << ", " << j << ")";
            EXPECT_EQ(p.resultDigit[i][j], c.results[i - 1][j]) << "resultDigit(" << i << ", " << j << ")";
        }
}

// Row 1 belongs to the leftmost smaller digit, although it is multiplied second on paper. In 47 x
// 36 it is the 3: 3 x 47 = 141 with carries {1, 2, 0}, and the product is 1410 + 282 = 1692.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongprodWorkedProblemTest,
    ::testing::Values(
        // 99 x 9999 = 989901, each partial product 9 x 9999 = 89991: a carry of 8 into every
        // column but the ones, and 8 in front.
        WorkedCase{"Nines",
                   4,
                   2,
                   "999999",
                   "9999",
                   "99",
                   "989901",
                   {{8, 8, 8, 8, 0}, {8, 8, 8, 8, 0}},
                   {{8, 9, 9, 9, 1}, {8, 9, 9, 9, 1}}},
        WorkedCase{"NoCarries", 2, 1, "312", "12", "3", "36", {{0, 0, 0}}, {{0, 3, 6}}},
        WorkedCase{"ProductWithZeros", 2, 1, "425", "25", "4", "100", {{1, 2, 0}}, {{1, 0, 0}}},
        WorkedCase{"CarryIntoTheLeadingDigit", 2, 1, "647", "47", "6", "282", {{2, 4, 0}}, {{2, 8, 2}}},
        WorkedCase{
            "TwoPartialProducts", 2, 2, "3647", "47", "36", "1692", {{1, 2, 0}, {2, 4, 0}}, {{1, 4, 1}, {2, 8, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LongprodProblemTest, TimesOneIsDrawnAgainBeforeTheLargerNumber) {
    // The pieces join into the single string "1213": the 1 is refused, the 2 taken in its place,
    // and 13 becomes the larger number. Had the larger number been drawn before the refusal, it
    // would hold other digits.
    const LongProblem& p = drawProblem(2, 1, draws("1" "2" "13"));
    EXPECT_EQ(p.smallerText, "2");
    EXPECT_EQ(p.largerText, "13") << "the larger number comes from the draws after the smaller one";
    // The rule looks at the whole smaller number and not at its digits, so two 1s in a row pass.
    // This draw overwrites p, which is why it comes last.
    EXPECT_EQ(drawProblem(2, 2, draws("11" "23")).smallerText, "11") << "11 is a fine smaller number";
}

// Every problem the generator can give, for every choice of digit counts: factors without a
// 0 digit, a smaller number that is never 1, and tables that multiply out to the product.
TEST_F(LongprodProblemTest, EveryProblemMultipliesOut) {
    for (int largerCount = 2; largerCount <= 4; ++largerCount)
        for (int smallerCount = 1; smallerCount <= 2; ++smallerCount) {
            std::set<int> smallerSeen;
            // A two-digit number without a 0 has 9 x 9 = 81 forms, so 1500 draws give ample chance
            // to meet both ends of the range checked after the loop.
            for (int n = 0; n < 1500; ++n) {
                const LongProblem& p = drawProblem(largerCount, smallerCount, {});
                // Names the factors in any failure below. The checks in this loop are ASSERTs, so
                // the first bad problem ends the test instead of flooding the output.
                SCOPED_TRACE(p.largerText + " x " + p.smallerText);
                ASSERT_EQ(int(p.largerText.size()), largerCount);
                ASSERT_EQ(int(p.smallerText.size()), smallerCount);
                ASSERT_EQ(p.largerText.find('0'), std::string::npos);
                ASSERT_EQ(p.smallerText.find('0'), std::string::npos);
                ASSERT_NE(p.smallerText, "1");
                smallerSeen.insert(std::stoi(p.smallerText));

                long total = 0;
                for (int i = 1; i <= smallerCount; ++i) {
                    long partial = 0;
                    for (int j = 0; j <= largerCount; ++j) {
                        // The range has to be checked digit by digit, because a wrong column can
                        // hide in a right total: {0, 2, 16} also adds up to 36.
                        ASSERT_GE(p.resultDigit[i][j], 0);
                        ASSERT_LE(p.resultDigit[i][j], 9);
                        partial = partial * 10 + p.resultDigit[i][j];
                        // Column 0 stands left of the larger number and has no digit of its own to
                        // multiply, so there is a column sum to check from column 1 on.
                        if (j > 0) {
                            ASSERT_EQ(p.columnSum[i][j], p.smallerDigit(i) * p.largerDigit(j) + p.carryIn[i][j]);
                        }
                    }
                    ASSERT_EQ(partial, long(std::stoi(p.largerText)) * p.smallerDigit(i));
                    // With two smaller digits row 1 is the tens digit, so its partial product
                    // counts ten times: 99 x 9999 is 899910 + 89991 = 989901. A single smaller
                    // digit is the ones digit and counts once.
                    total += partial * (smallerCount == 2 && i == 1 ? 10 : 1);
                }
                ASSERT_EQ(std::to_string(total), p.productText);
            }
            // One digit runs from 2, since 1 is refused, to 9; two digits without a 0 run from 11
            // to 99. The set is sorted, so its first and last elements are the extremes drawn.
            int lowest = smallerCount == 1 ? 2 : 11, highest = smallerCount == 1 ? 9 : 99;
            EXPECT_EQ(*smallerSeen.begin(), lowest);
            EXPECT_EQ(*smallerSeen.rbegin(), highest);
        }
}

// ---- the board -------------------------------------------------------------------------------

class LongprodBoardTest : public LongprodProblemTest, public ::testing::WithParamInterface<int> {
protected:
    // The hand-over block must be in place before the machine starts, and longprod's own data must
    // be read before a board is drawn, since the times sign comes from it. Clearing the screen
    // last leaves only the board for the pixel counts.
    void SetUp() override {
        platform.setBlock(testkit::packageBlock());
        rt::startMachine(platform, "longprod");
        lesson::beginProgram(longprod::form());
        longprod::readOwnData();
        rt::clearScreen();
    }
};

TEST_P(LongprodBoardTest, FactorsStandRightAlignedOnTheirRows) {
    // Option 3 has its whole board 8 rows lower than the others; s carries that shift into each y
    // below.
    const int option = GetParam(), s = option == 3 ? 8 : 0;
    drawProblem(4, 2, draws("999999"));
    longprod::drawLongProblem(option);
    const rt::Screen& screen = rt::screen();
    // Digits stand 16 pixels apart with the ones digit at 277, so four digits start at 277 - 3 x
    // 16 = 229 and two at 261.
    EXPECT_EQ(digitsAt(screen, 229, 64 + s, 4), "9999");
    EXPECT_EQ(digitsAt(screen, 261, 80 + s, 2), "99");
    EXPECT_EQ(digitAt(screen, 229, 80 + s), ' ');
    EXPECT_TRUE(longprodtest::pictureAt(screen, longprod::program().timesSignPicture, 246, 85 + s));
    // The line under the factors: two rows of white from the larger number's first digit.
    EXPECT_EQ(testkit::countColour(screen, 229, 96 + s, 290, 97 + s, 3), 2 * 62);
    // The corners given to countColour are inclusive, so 229 to 290 is 62 columns. These two zero
    // counts fix the line's left end and its upper edge, which the count inside it cannot do.
    EXPECT_EQ(testkit::countColour(screen, 0, 96 + s, 228, 97 + s, 3), 0);
    EXPECT_EQ(testkit::countColour(screen, 229, 95 + s, 290, 95 + s, 3), 0);
}

INSTANTIATE_TEST_SUITE_P(Options, LongprodBoardTest, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Option" + std::to_string(info.param); });

// A plain TEST_F on the parameterised fixture: SetUp runs as usual, but there is no parameter, so
// GetParam must not be called here.
TEST_F(LongprodBoardTest, ShorterFactorsKeepTheirOnesDigitAt277) {
    drawProblem(2, 1, draws("647"));
    longprod::drawLongProblem(1);
    // Reading starts one place too far left on purpose: the leading blank shows that the number
    // was moved right and not padded with a 0.
    EXPECT_EQ(digitsAt(rt::screen(), 245, 64, 3), " 47");
    EXPECT_EQ(digitsAt(rt::screen(), 261, 80, 2), " 6");
    // The line shortens with the larger number: from its first digit at 261 to 290 is 30 columns,
    // in two rows.
    EXPECT_EQ(testkit::countColour(rt::screen(), 261, 96, 290, 97, 3), 2 * 30);
}

// ---- start-up --------------------------------------------------------------------------------

using longprodtest::LongprodScenario;

TEST_F(LongprodScenario, StartUpReadsItsOwnTextsAndPictures) {
    // 2 and 1 answer the two digit counts, and the keys run out at the option question, so that
    // screen is the one read below.
    play("21");
    const longprod::ProgramState& own = longprod::program();
    EXPECT_EQ(text(13, longprodtest::leftOfGuide), " Which option do you want:");
    EXPECT_EQ(text(15, longprodtest::leftOfGuide), "    1. Demonstration");
    EXPECT_EQ(text(16, longprodtest::leftOfGuide), "    2. Examples with Help");
    EXPECT_EQ(text(17, longprodtest::leftOfGuide), "    3. Step-by-Step Problems");
    EXPECT_EQ(text(18, longprodtest::leftOfGuide), "    4. Answers Only");
    EXPECT_EQ(row(20), " Your choice? (1-4)");
    EXPECT_TRUE(longprodtest::pictureAt(screen(), rt::shared().guidePicture, 225, 80))
        << "the guide is drawn whole again after the questions";
    // Both lists are used from index 1, so element 0 is left out of the comparison.
    EXPECT_EQ((std::vector<std::string>(own.columnNames.begin() + 1, own.columnNames.end())),
              (std::vector<std::string>{"ones", "tens", "hundreds", "thousands", "thousands"}));
    EXPECT_EQ((std::vector<std::string>(own.checkMessages.begin() + 1, own.checkMessages.end())),
              (std::vector<std::string>{"Check your first product.", "Check your second product.",
                                        "Check your third product.", "Check your fourth product.",
                                        "Check your addition.", "Check your multiplication."}));

    const rt::ImageBlock& times = own.timesSignPicture;
    EXPECT_EQ(times.widthPixels(), 8);
    EXPECT_EQ(times.heightRows(), 8);
    EXPECT_EQ(times.pixel(3, 3), 3) << "the strokes cross in row 3";
    for (int x = 0; x < 8; ++x) EXPECT_EQ(times.pixel(x, 7), 0) << "row 7 is blank";
    const rt::ImageBlock& comma = own.commaPicture;
    EXPECT_EQ(comma.widthPixels(), 5);
    EXPECT_EQ(comma.heightRows(), 5);
    int top = 0, bottom = 0;
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 3; ++y) top += comma.pixel(x, y) == 3;
        // Counts a pixel of any colour but 0, where the rows above count colour 3 alone; a blank
        // row must hold nothing at all.
        for (int y = 3; y < 5; ++y) bottom += comma.pixel(x, y) != 0;
    }
    EXPECT_GT(top, 0);
    EXPECT_EQ(bottom, 0) << "rows 3 and 4 are blank";
}

TEST_F(LongprodScenario, TitleScreenAsksBothDigitCountsAndRefusesOthers) {
    // The 5 is refused, the 2 taken and shown after its question, and the 3 refused, which leaves
    // the second question open with no digit behind it.
    play("523");
    EXPECT_EQ(text(13, longprodtest::leftOfGuide), " How many digits in the");
    EXPECT_EQ(text(14, longprodtest::leftOfGuide), "    larger number? (2-4)  2");
    EXPECT_EQ(text(16, longprodtest::leftOfGuide), " How many digits in the");
    EXPECT_EQ(text(17, longprodtest::leftOfGuide), "    smaller number? (1-2)");
    EXPECT_EQ(beeps(), 2) << "5 digits in the larger and 3 in the smaller number are refused";
    EXPECT_EQ(longprod::problem().largerCount, 2);
}

TEST_F(LongprodScenario, PlayingAgainAsksTheDigitCountsAgain) {
    // A demonstration of 12 x 3, then "Play this game again." with other digit counts.
    play("2111 1" "32" "11", draws("312" "36647"));
    // The 3 after the question tells the second round from the first, where 2 was typed.
    int again = frameWithRow(14, "    larger number? (2-4)  3", 0, longprodtest::leftOfGuide);
    ASSERT_GE(again, 0) << "the questions come again after the first lesson";
    // The search starts at the frame just found, so the option list of the first round cannot
    // satisfy it.
    EXPECT_GE(frameWithRow(15, "    1. Demonstration", again, longprodtest::leftOfGuide), 0) << "the option names are read again at start-up";
    EXPECT_EQ(longprod::problem().largerText, "647");
    EXPECT_EQ(longprod::problem().smallerText, "36");
}

}  // namespace
