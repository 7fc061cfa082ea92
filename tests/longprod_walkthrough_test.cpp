// The demonstration and the examples with help, walked through whole problems: the column
// messages, the digits written on the board and when, the carries, the fact line with its
// two tries, the placeholder, the addition with its comma, and the product entry.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/case_names.h"
#include "tests/support/longprod_scenario.h"

namespace {

using testkit::PrintTo;

// The scenario kit of these tests: the run, its draws, and what it reads off the screen.
using namespace longprodtest;
using testkit::cellCharacter;

// Keys up to the first problem: the digit counts, the option and the problem count.
std::string opening(const std::string& counts, char option, const std::string& problemCount) {
    // Starting from the string makes each + append, so the single option character goes in
    // between: opening("21", '1', "1") gives the keys "2111".
    return counts + option + problemCount;
}

// ---- the demonstration, one pass ----------------------------------------------------------------

struct CarryShown {
    const char* message;
    int column;  // text column of the carry's digit on row 8
    char digit;
};

// One problem and what the board must show for it. The smaller factor is drawn first, so "647" is
// 47 by 6.
struct DemonstrationCase {
    const char* name;
    const char* digitsDrawn;
    const char* heading;
    const char* partialProduct;  // the cells at x = 245, 261, 277 of pixel row 99
    std::vector<CarryShown> carries;
    double seconds;  // from the ones column's message to the bottom prompt
};
// Google Test finds this overload by argument-dependent lookup and reports a case by its name
// instead of dumping its bytes.
void PrintTo(const DemonstrationCase& c, std::ostream* os) { *os << c.name; }

class LongprodDemonstrationTest : public LongprodScenario, public ::testing::WithParamInterface<DemonstrationCase> {};

// The film of the run is searched forwards, each search starting from the frame the one before it
// found. That checks the order of events on the board as well as what ends up on it. The final
// screen and the total time are checked last.
TEST_P(LongprodDemonstrationTest, WorksEachColumnThenItsCarry) {
    const DemonstrationCase& c = GetParam();
    play(opening("21", '1', "1"), draws(c.digitsDrawn));
    ASSERT_EQ(end.why, rt::RunEnd::Why::outOfKeys) << "the run waits at the bottom prompt";
    EXPECT_EQ(text(14, 28), c.heading);

    // Ones column: its message and the highlighted digit first, then the result digit.
    int ones = frameWithRow(20, "Multiply the ones column.");
    // The frame number is used as an index below, so a message that was not found has to stop the
    // test here.
    ASSERT_GE(ones, 0);
    EXPECT_EQ(digitAt(frame(ones), 277, 64), 'h');
    EXPECT_EQ(digitAt(frame(ones), 277, 99), ' ');
    // The last character of the partial product is its ones digit. Its frame must be later than
    // the message's, so the message stands for a while over an empty cell.
    int onesDigit = frameWhere([&](const rt::Screen& s) { return digitAt(s, 277, 99) == c.partialProduct[2]; }, ones);
    ASSERT_GT(onesDigit, ones);
    EXPECT_EQ(textOf(frame(onesDigit), 20, 40), "Multiply the ones column.");

    // Searching from the frame of the ones digit means the tens message counts only if it comes
    // after that digit.
    int tens = frameWithRow(20, "Multiply the tens column.", onesDigit);
    ASSERT_GT(tens, onesDigit);
    EXPECT_EQ(digitAt(frame(tens), 261, 64), 'h');
    EXPECT_NE(digitAt(frame(tens), 277, 64), 'h') << "the ones digit is white again";
    EXPECT_GT(frameWhere([&](const rt::Screen& s) { return digitAt(s, 261, 99) == c.partialProduct[1]; }, tens), tens);

    // The search position moves to the frame where each carry was written, so the carries must
    // appear in the order listed. For 47 by 6, 6 x 7 = 42 carries the 4, then 6 x 4 + 4 = 28
    // carries the 2.
    int from = 0, carriesSeen = 0;
    for (const CarryShown& carry : c.carries) {
        int message = frameWithRow(20, carry.message, from);
        ASSERT_GE(message, 0) << carry.message;
        EXPECT_EQ(cellCharacter(frame(message), 8, carry.column), ' ') << "a pause before the carry is written";
        int written = frameWhere([&](const rt::Screen& s) { return cellCharacter(s, 8, carry.column) == carry.digit; },
                                 message);
        ASSERT_GT(written, message) << carry.message;
        EXPECT_EQ(textOf(frame(written), 20, 40), carry.message);
        from = written;
    }
    // This counts the frames that show a carry message, not the messages themselves, since one
    // message can stand for several frames. The number is therefore only compared with zero.
    for (std::size_t i = 0; i < platform.frames.size(); ++i)
        carriesSeen += textOf(platform.frames[i].screen, 20, 9) == "Carry the";
    if (c.carries.empty()) {
        EXPECT_EQ(carriesSeen, 0);
    }

    EXPECT_EQ(digitsAt(screen(), 245, 99, 3), c.partialProduct);
    // Adding 1 to the pointer skips the one-digit smaller factor, so "647" leaves "47" and the
    // three cells must read " 47". A digit still highlighted would read as 'h'.
    EXPECT_EQ(digitsAt(screen(), 245, 64, 3), std::string(" ") + (c.digitsDrawn + 1)) << "the factors are white";
    EXPECT_FALSE(anyFrameContains("Add the partial products.")) << "one pass has no addition";

    // The bottom prompt is recognised by its picture, not by text, and marks the end of the timed
    // stretch.
    int prompt = frameWhere([](const rt::Screen& s) {
        return longprodtest::pictureAt(s, rt::shared().pressKeyPicture, 41, 171);
    });
    ASSERT_GT(prompt, ones);
    // Every wait is polled on the seconds clock, so each may run up to a tick long.
    EXPECT_NEAR(platform.frames[std::size_t(prompt)].at - platform.frames[std::size_t(ones)].at, c.seconds, 0.5)
        << "two seconds a step, half a second for the leading digit";
}

// 12 by 3 has no carry and no hundreds digit, and its 10 seconds are five steps of two. 47 by 6
// takes 18.5: nine steps of two, and the half second for the leading 2 of 282.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongprodDemonstrationTest,
    ::testing::Values(DemonstrationCase{"NoCarries", "312", "Multiply 12 by 3", " 36", {}, 10},
                      DemonstrationCase{"CarryIntoEveryColumn", "647", "Multiply 47 by 6", "282",
                                        {{"Carry the 4.", 34, '4'}, {"Carry the 2.", 32, '2'}}, 18.5}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the demonstration, two passes ----------------------------------------------------------------

struct AdditionCase {
    const char* name;
    const char* digitsDrawn;
    const char* firstPartial;   // x = 229 ... 277, pixel row 99
    const char* secondPartial;  // x = 229 ... 277, pixel row 115
    // Unlike the partial products this is not padded with blanks, because its length gives the
    // first cell's position and the width of the line above it.
    const char* product;
    bool comma;
};
void PrintTo(const AdditionCase& c, std::ostream* os) { *os << c.name; }

class LongprodDemonstratedAdditionTest : public LongprodScenario, public ::testing::WithParamInterface<AdditionCase> {};

// Two digits by two: each pass writes a partial product, and then the two are added. For 47 by 36
// the passes give 282 (by 6) and 1410 (by 30), with the sum 1692.
TEST_P(LongprodDemonstratedAdditionTest, PlaceholderSecondPassAndTheSum) {
    const AdditionCase& c = GetParam();
    // The two spaces answer the prompts after the first and the second pass. The keys then run out
    // at the third prompt, with the finished sum still on the screen.
    play(opening("22", '1', "1") + "  ", draws(c.digitsDrawn));
    ASSERT_EQ(end.why, rt::RunEnd::Why::outOfKeys);

    int placeholder = frameWithRow(16, "Put in a placeholder.", 0, 28);
    ASSERT_GE(placeholder, 0);
    // The zero goes into the ones cell of the second partial product, and only in a frame after
    // the message that announces it.
    int zero = frameWhere([](const rt::Screen& s) { return digitAt(s, 277, 115) == '0'; }, placeholder);
    EXPECT_GT(zero, placeholder);
    // The digits after the first two are the larger factor, and the very first is the tens digit
    // of the smaller one. "3647" therefore gives "Multiply 47 by 30".
    EXPECT_GE(frameWithRow(16, std::string("Multiply ") + (c.digitsDrawn + 2) + " by " + c.digitsDrawn[0] + "0", 0, 28),
              placeholder);

    EXPECT_EQ(digitsAt(screen(), 229, 99, 4), c.firstPartial);
    EXPECT_EQ(digitsAt(screen(), 229, 115, 4), c.secondPartial);
    EXPECT_EQ(row(20), "Add the partial products.");
    const int digits = int(std::string(c.product).size());
    // The ones digit stays at x = 279 and each further digit starts 16 pixels to the left, so four
    // digits begin at 231 and three at 247.
    EXPECT_EQ(digitsAt(screen(), 279 - 16 * (digits - 1), 137, digits), c.product);
    // Both ends of the range are counted. Four digits span 226 to 290, which is 65 pixels on each
    // of two rows, 130 in all; three digits give 2 x 49 = 98.
    EXPECT_EQ(testkit::countColour(screen(), 290 - 16 * digits, 129, 290, 130, 3), 2 * (16 * digits + 1))
        << "the line under the partial products is as wide as the product";
    EXPECT_EQ(longprodtest::pictureAt(screen(), longprod::program().commaPicture, 244, 148), c.comma);
    if (!c.comma) {
        // Where the comma would stand, beside the hundreds digit's blank left columns.
        EXPECT_EQ(testkit::countColour(screen(), 244, 148, 248, 152, 3), 0);
    }
    // The first two characters drawn are the smaller factor, which stands one row of digits below
    // the larger.
    EXPECT_EQ(digitsAt(screen(), 261, 80, 2), std::string(c.digitsDrawn, 2)) << "both smaller digits are white again";

    EXPECT_EQ(tuneNotes(), (std::vector<int>{233, 311, 415, 233, 311, 415, 233, 311, 415}))
        << "the prompt tune after each pass and at the skeleton's own prompt";
}

// 282 + 1410 = 1692 needs the comma, and 12 + 120 = 132 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongprodDemonstratedAdditionTest,
    ::testing::Values(AdditionCase{"FourDigitsGetTheComma", "3647", " 282", "1410", "1692", true},
                      AdditionCase{"ThreeDigitsDoNot", "1112", "  12", " 120", "132", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Esc at the bottom prompt after the first pass --------------------------------------------------

TEST_F(LongprodScenario, EscAfterTheFirstPassEndsTheProblem) {
    // The first Esc answers the prompt after the first pass, so the second pass never begins.
    // Digits are drawn for one problem only, though two were asked for, because the lesson ends
    // before the second.
    play(opening("22", '1', "2") + "\x1b\x1b", draws("3647"));
    EXPECT_FALSE(anyFrameContains("Put in a placeholder."));
    EXPECT_EQ(digitAt(screen(), 277, 115), ' ');
    EXPECT_EQ(row(10), "    What do you want to do?") << "the second Esc ends the lesson; no sentence after a demonstration";
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/scores.DAT")) << "a demonstration keeps no record";
}

TEST_F(LongprodScenario, SpaceAfterAnEscGoesOnToTheNextProblem) {
    // Esc ends only the current problem. The Space that follows answers the next prompt and brings
    // up the second problem, for which the digits "1223" are drawn.
    play(opening("22", '1', "2") + "\x1b ", draws("3647" "1223"));
    // The program's own problem is read after the run, so it holds the last one set: 23 by 12,
    // with the smaller factor drawn first.
    EXPECT_EQ(longprod::problem().largerText, "23");
    EXPECT_EQ(longprod::problem().smallerText, "12");
    EXPECT_EQ(digitsAt(screen(), 261, 64, 2), "23");
    EXPECT_EQ(digitAt(screen(), 277, 115), ' ') << "the board of the first problem is gone";
}

// ---- the examples: the fact line -----------------------------------------------------------------

struct FactCase {
    const char* name;
    const char* onesKeys;  // answers to 6 X 7 =
    const char* tensKeys;  // answers to 6 X 4 + 4 =
    // One beep for each wrong answer. Backspace and Enter add none.
    int beeps;
};
void PrintTo(const FactCase& c, std::ostream* os) { *os << c.name; }

class LongprodFactLineTest : public LongprodScenario, public ::testing::WithParamInterface<FactCase> {};

// The problem is 47 by 6. A first wrong answer is asked again; after a second the right one is
// filled in, so in every case the board ends with 282.
TEST_P(LongprodFactLineTest, TwoTriesThenTheRightAnswer) {
    const FactCase& c = GetParam();
    play(opening("21", '2', "3\r") + c.onesKeys + c.tensKeys, draws("647"));
    ASSERT_EQ(end.why, rt::RunEnd::Why::outOfKeys);
    // The underscore stands where the next digit will go, which lets the film show an empty and a
    // half-typed answer.
    EXPECT_GE(frameWithRow(17, "  6 X 7 = _"), 0);
    EXPECT_GE(frameWithRow(17, "  6 X 7 = 4_"), 0) << "the answer takes two keys";
    EXPECT_GE(frameWithRow(17, "  6 X 4 + 4 = _"), 0) << "the fact shows the carry";
    EXPECT_EQ(beeps(), c.beeps);
    EXPECT_EQ(digitsAt(screen(), 245, 99, 3), "282") << "the board only ever gets the right digits";
    EXPECT_EQ(row(17), "") << "the fact line is blanked after the pass";
    EXPECT_EQ(row(18), "");
}

// In "2728" the 27 is wrong and beeps, then 28 is accepted. In "2727" both tries beep and 28 is
// put in their place. An Enter inside or before an answer neither ends it nor counts as a try.
INSTANTIATE_TEST_SUITE_P(Cases, LongprodFactLineTest,
                         ::testing::Values(FactCase{"RightFirstTime", "42", "28", 0},
                                           FactCase{"WrongThenRight", "42", "2728", 1},
                                           FactCase{"TwiceWrong", "42", "2727", 2},
                                           FactCase{"BackspaceRetypes", "4\b42", "28", 0},
                                           FactCase{"EnterIsNoDigit", "4\r2", "\r28", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LongprodScenario, SecondWrongFactIsReplacedAndTheGameGoesOnAfterASecond) {
    play(opening("21", '2', "3\r") + "42" "2727", draws("647"));
    int replaced = frameWithRow(17, "  6 X 4 + 4 = 28");
    // At least 1, not 0, because the frame before this one is read next.
    ASSERT_GE(replaced, 1);
    EXPECT_EQ(textOf(frame(replaced - 1), 17, 40), "  6 X 4 + 4 = 27");
    ASSERT_LT(replaced + 1, int(platform.frames.size()));
    // The right answer is shown for one second before the next frame. The small tolerance allows
    // for the wait being polled in ticks.
    EXPECT_NEAR(platform.frames[std::size_t(replaced + 1)].at - platform.frames[std::size_t(replaced)].at, 1.0, 0.06);
    // In the frame that shows the corrected 28 the tens cell of the board is still empty.
    EXPECT_EQ(digitAt(frame(replaced), 261, 99), ' ') << "the digit follows the wait";
}

// ---- the examples: the product entry -------------------------------------------------------------

const std::string twoPassFacts = "42" "28" " " "21" "14" " ";

struct ProductEntryCase {
    const char* name;
    const char* keys;  // from the ones digit of 1692 leftwards
    int beeps;
};
void PrintTo(const ProductEntryCase& c, std::ostream* os) { *os << c.name; }

class LongprodProductEntryTest : public LongprodScenario, public ::testing::WithParamInterface<ProductEntryCase> {};

// The fact answers come first: 42 and 28 for the pass by 6, a Space, 21 and 14 for the pass by 3,
// and a Space. The case's own keys then fill in the product from right to left.
TEST_P(LongprodProductEntryTest, BoardReceivesTheRightProduct) {
    play(opening("22", '2', "3\r") + twoPassFacts + GetParam().keys, draws("3647"));
    ASSERT_EQ(end.why, rt::RunEnd::Why::outOfKeys);
    EXPECT_EQ(beeps(), GetParam().beeps);
    // The digits and the comma stand one pixel further left here than in the demonstration, where
    // four digits start at x = 231 and the comma at 244.
    EXPECT_EQ(digitsAt(screen(), 230, 137, 4), "1692");
    EXPECT_TRUE(longprodtest::pictureAt(screen(), longprod::program().commaPicture, 243, 148));
    // The marker lies 14 and 15 rows below the top of the digits, here rows 151 and 152, and the
    // range takes in all four cells.
    EXPECT_EQ(testkit::countColour(screen(), 200, 151, 300, 152, 1), 0) << "no cell marker is left";
}

// 1692 is typed as 2, 9, 6, 1. In "28961" the 8 is wrong for the tens and the 9 after it is right.
// In "28861" the second 8 is wrong too, so the 9 is written by the program and the entry goes on
// with 6 and 1.
INSTANTIATE_TEST_SUITE_P(Cases, LongprodProductEntryTest,
                         ::testing::Values(ProductEntryCase{"RightFirstTime", "2961", 0},
                                           ProductEntryCase{"BackspaceStartsAgain", "29\b2961", 0},
                                           ProductEntryCase{"EnterIsNoDigit", "2\r961", 0},
                                           ProductEntryCase{"WrongDigitThenRight", "28961", 1},
                                           ProductEntryCase{"TwiceWrongIsWrittenRight", "28861", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LongprodScenario, BackspaceInTheProductEntryClearsBothDigits) {
    play(opening("22", '2', "3\r") + twoPassFacts + "29\b", draws("3647"));
    EXPECT_EQ(digitsAt(screen(), 230, 137, 4), "    ");
    // A marker is 12 pixels wide and two high, which makes 24. The next check finds none further
    // left, so only one cell is being asked.
    EXPECT_EQ(testkit::countColour(screen(), 278, 151, 289, 152, 1), 24) << "the marker is back at the ones cell";
    EXPECT_EQ(testkit::countColour(screen(), 200, 151, 277, 152, 1), 0);
}

TEST_F(LongprodScenario, WrongProductDigitIsNeverDrawn) {
    play(opening("22", '2', "3\r") + twoPassFacts + "28", draws("3647"));
    // Only the ones digit 2 is on the board. The wrong 8 leaves the tens cell empty, with the
    // marker still under it.
    EXPECT_EQ(digitsAt(screen(), 262, 137, 2), " 2");
    EXPECT_EQ(testkit::countColour(screen(), 262, 151, 273, 152, 1), 24) << "the tens cell is asked again";
}

// Holding Backspace in the product entry: every erase starts the entry again at the ones
// cell and leaves the rest of the screen (messages, board, title) exactly as it was.
struct HeldEraseCase {
    const char* name;
    const char* keys;  // up to the product entry of 47 x 36
    // Pixel row of the product's digits, which differs between the two options. The marker's rows
    // are counted from it.
    int productY;
};
void PrintTo(const HeldEraseCase& c, std::ostream* os) { *os << c.name; }

class LongprodHeldEraseTest : public LongprodScenario, public ::testing::WithParamInterface<HeldEraseCase> {};

// Two hundred Backspaces arrive with no digit typed. The first frame with the marker at the ones
// cell is the state before any erase, and the last screen must equal it pixel for pixel.
TEST_P(LongprodHeldEraseTest, ScreenStaysAsItWas) {
    const HeldEraseCase& c = GetParam();
    play(c.keys + std::string(200, '\b'), draws("3647"));
    ASSERT_EQ(end.why, rt::RunEnd::Why::outOfKeys);
    const int y = c.productY;
    int waiting = frameWhere([&](const rt::Screen& s) { return testkit::countColour(s, 278, y + 14, 289, y + 15, 1) == 24; });
    ASSERT_GE(waiting, 0) << "the marker stands at the ones cell";
    EXPECT_TRUE(frame(waiting).pixels() == screen().pixels()) << screenText();
}

// Both options take the same fact answers for 47 by 36 and differ in the option key and the height
// of the product. The two suites below share this list.
const HeldEraseCase productEntries[] = {{"Examples", "222" "3\r" "42" "28 " "21" "14 ", 137},
                                       {"StepByStep", "223" "3\r" "4228 " "2114 ", 145}};
INSTANTIATE_TEST_SUITE_P(Options, LongprodHeldEraseTest, ::testing::ValuesIn(productEntries),
                         [](const auto& info) { return std::string(info.param.name); });

// A key the product entry ignores leaves the marker under the cell being asked and writes
// no underscore anywhere in the text grid.
class LongprodIgnoredProductKeyTest : public LongprodScenario, public ::testing::WithParamInterface<HeldEraseCase> {};

// The 2 is the right ones digit and moves the marker to the tens cell. The x and the Esc after it
// must change nothing, although Esc at a bottom prompt ends the problem.
TEST_P(LongprodIgnoredProductKeyTest, ShowsNoUnderscore) {
    const HeldEraseCase& c = GetParam();
    play(c.keys + std::string("2x\x1b"), draws("3647"));
    ASSERT_EQ(end.why, rt::RunEnd::Why::outOfKeys);
    EXPECT_EQ(screenText().find('_'), std::string::npos) << screenText();
    EXPECT_EQ(testkit::countColour(screen(), 262, c.productY + 14, 273, c.productY + 15, 1), 24) << "the tens cell is asked";
}

INSTANTIATE_TEST_SUITE_P(Options, LongprodIgnoredProductKeyTest, ::testing::ValuesIn(productEntries),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- whole lessons ------------------------------------------------------------------------------------

struct LessonCase {
    const char* name;
    char option;
    const char* count;
    // Keys that work through all the problems. The test adds the 2 that answers the closing menu.
    const char* problemKeys;
    const char* digitsDrawn;
};
void PrintTo(const LessonCase& c, std::ostream* os) { *os << c.name; }

class LongprodWalkthroughLessonTest : public LongprodScenario, public ::testing::WithParamInterface<LessonCase> {};

// The lesson is played to its end and its closing menu answered with 2, which hands over to the
// menu program. Neither option may leave a scores file behind.
TEST_P(LongprodWalkthroughLessonTest, PlaysThroughToTheMenuWithoutARecord) {
    const LessonCase& c = GetParam();
    play(opening("21", c.option, c.count) + c.problemKeys + "2", draws(c.digitsDrawn));
    ASSERT_EQ(end.why, rt::RunEnd::Why::handOver) << screenText();
    EXPECT_EQ(end.program, "menu");
    EXPECT_EQ(row(10), "    What do you want to do?");
    EXPECT_EQ(row(12), "       1. Play this game again.");
    EXPECT_EQ(row(17), "    Your choice? (1-4) 2");
    EXPECT_EQ(row(19), "    Loading Menu...");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/scores.DAT"));
    EXPECT_TRUE(longprodtest::pictureAt(screen(), rt::shared().cornerPicture, 5, 0));
}

// The demonstration needs one Space for each of its two problems. The examples solve 12 by 3, 47
// by 6 and 24 by 2, where a one-digit answer such as 3 x 2 = 6 takes a single key.
INSTANTIATE_TEST_SUITE_P(
    Options, LongprodWalkthroughLessonTest,
    ::testing::Values(LessonCase{"Demonstration", '1', "2", "  ", "312" "647"},
                      LessonCase{"Examples", '2', "3\r", "6" "3 " "42" "28" " " "8" "4 ", "312" "647" "224"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
