/*
 * Plays keys into the shared lesson routines and checks what they return, draw, sound and leave in
 * the lesson state. A test sets up the state, queues its keys and calls run, which ends when the
 * routine returns or the keys run out; answers come out through captured variables. Several
 * routines act differently by program, so form() chooses whose rules apply before the call. Beeps,
 * notes and clock time add up over a test, so later checks in the same test build on earlier ones.
 */
#include "pointprod/pointprod.h"
#include "tests/support/case_names.h"
#include "tests/support/filmed_platform.h"
#include "tests/support/lesson_fixture.h"
#include "timesdrill/timesdrill.h"
#include "worksheets/factsheet.h"
#include "worksheets/prodsheet.h"

namespace {

using testkit::PrintTo;

using FormOf = const lesson::Form& (*)();
using testkit::LessonTest;

class LessonRoutinesTest : public LessonTest {
protected:
    int beeps() const { return testkit::beeps(platform); }
};

// One way of asking for a digit: whose rules apply, the problem count typed so far (empty before
// there is one), which of the two routines is called, the keys typed and the key that must come
// back.
struct DigitCase {
    const char* name;
    FormOf form;
    const char* countText;
    bool prompted;
    std::vector<rt::KeyText> keys;
    rt::KeyText returned;
};

class LessonDigitEntryTest : public LessonRoutinesTest, public ::testing::WithParamInterface<DigitCase> {};

TEST_P(LessonDigitEntryTest, ReturnsTheKeyItAccepts) {
    const DigitCase& c = GetParam();
    form(c.form());
    lesson::state().countText = c.countText;
    // The number is 5 for "12" as well as for "5", so the cases in which Enter is ignored or
    // returned turn on countText alone.
    lesson::state().problemCount = std::string(c.countText).empty() ? 0 : 5;
    for (const auto& k : c.keys) platform.type(k);
    // Stays in place if the keys run out before one is accepted, so that such a case fails with a
    // plain message.
    rt::KeyText got = "(none)";
    run([&] {
        lesson::EntryKey k = c.prompted ? lesson::readDigitPrompted() : lesson::readDigit();
        EXPECT_EQ(k.isDigit(), k.text.size() == 1 && k.text[0] >= '0' && k.text[0] <= '9');
        // Backspace, left arrow and Delete differ in their text, so all three are brought to one
        // label.
        got = k.isErase() ? "(erase)" : k.text;
    });
    EXPECT_EQ(got, c.returned) << c.name;
}

const rt::KeyText left = rt::extendedKey(rt::scanLeft), del = rt::extendedKey(rt::scanDelete),
                  right = rt::extendedKey(rt::scanRight);

// Refused keys come first and the accepted one last, so getting the last shows that the others
// were passed over: "a", Enter and "9" give "9". Programs differ: longprod still erases with a
// count of 12, while pointprod erases before there is a count and ignores Backspace after.
INSTANTIATE_TEST_SUITE_P(
    Cases, LessonDigitEntryTest,
    ::testing::Values(
        DigitCase{"digit", longprod::form, "12", true, {"7"}, "7"},
        DigitCase{"Enter ignored with count 12", longprod::form, "12", true, {"\r", "4"}, "4"},
        DigitCase{"Enter returned with count 5", longprod::form, "5", true, {"\r"}, "\r"},
        DigitCase{"letter returned before any count", longprod::form, "", true, {"a"}, "a"},
        DigitCase{"letter ignored unprompted before a count", longprod::form, "", false, {"a", "3"}, "3"},
        DigitCase{"Backspace erases", longprod::form, "12", false, {"\b"}, "(erase)"},
        DigitCase{"left arrow erases", longprod::form, "12", false, {left}, "(erase)"},
        DigitCase{"Delete erases", longprod::form, "12", false, {del}, "(erase)"},
        DigitCase{"right arrow ignored", longprod::form, "12", false, {right, "1"}, "1"},
        DigitCase{"pointprod Esc", pointprod::form, "12", true, {"\x1b"}, "\x1b"},
        DigitCase{"pointprod no letter pass", pointprod::form, "", true, {"a", "8"}, "8"},
        DigitCase{"pointprod erase while counting", pointprod::form, "", true, {"\b"}, "(erase)"},
        DigitCase{"pointprod no erase later", pointprod::form, "12", true, {"\b", "2"}, "2"},
        DigitCase{"timesdrill no Backspace before", timesdrill::form, "", true, {"\b", "x", "4"}, "4"},
        DigitCase{"worksheet digit only", prodsheet::form, "", true, {"a", "\r", "9"}, "9"}), testkit::caseName);

TEST_F(LessonRoutinesTest, EraseBlanksTheDigitAndTheUnderscore) {
    lesson::state().countText = "12";
    rt::setCursor(5, 10);
    // The first call returns "3", which the test itself prints in column 10; the second then waits
    // in column 11 and gets the Backspace.
    platform.typeText("3\b");
    lesson::EntryKey k;
    run([&] {
        k = lesson::readDigitPrompted();
        rt::print(k.text);
        k = lesson::readDigitPrompted();
    });
    EXPECT_TRUE(k.isErase());
    EXPECT_EQ(row(5), "");
    // The cursor is back on the erased digit's column, so the next digit takes its place.
    EXPECT_EQ(rt::cursorColumn(), 10);
}

// The unprompted entry belongs to a picture cell that its caller marks: an ignored key
// writes no underscore at the text cursor, wherever that was left.
TEST_F(LessonRoutinesTest, AnIgnoredKeyWritesNoUnderscoreUnprompted) {
    lesson::state().countText = "12";
    rt::setCursor(5, 10);
    // Enter and "x" are both refused before "4" is taken, giving two chances to draw a stray
    // underscore.
    platform.typeText("\rx4");
    lesson::EntryKey k;
    run([&] { k = lesson::readDigit(); });
    EXPECT_EQ(k.text, "4");
    // The accepted "4" is missing too: showing it is left to the caller.
    EXPECT_EQ(row(5), "");
    EXPECT_EQ(rt::cursorColumn(), 10);
}

TEST_F(LessonRoutinesTest, RefusedKeysBeepOrStaySilentByForm) {
    platform.typeText("x5");
    run([&] { lesson::readChoiceKey(4); });
    // "x" beeps, "5" is outside 1-4 and beeps too; then the keys run out.
    EXPECT_EQ(beeps(), 2);
    // From here the timesdrill rules apply, under which refused keys make no sound, so the count
    // of beeps stays at 2.
    form(timesdrill::form());
    platform.typeText("x5\r3");
    rt::KeyText got;
    run([&] { got = lesson::readChoiceKey(4); });
    EXPECT_EQ(got, "3");
    // The choice is also left in the state as a number, beside the key text that is returned.
    EXPECT_EQ(lesson::state().digitValue, 3);
    EXPECT_EQ(beeps(), 2);
    form(factsheet::form());
    platform.typeText("0a2");
    // Here the caller asks for silence itself. "0" lies just below the range and "a" far above it.
    run([&] { got = lesson::readKeyInRange('1', '3', lesson::Refusal::silent); });
    EXPECT_EQ(got, "2");
    EXPECT_EQ(beeps(), 2);
}

TEST_F(LessonRoutinesTest, DiscardingWaitingKeysKeepsThoseTypedAfterwards) {
    // typeNow puts keys in the queue at once, as if struck before the program looked, while type
    // holds its key back until the program waits. Only the first two are there to be discarded.
    platform.typeNow(" ");
    platform.typeNow("\r");
    platform.type("7");  // typed once the program waits
    rt::KeyText k;
    run([&] {
        lesson::discardWaitingKeys();
        k = lesson::waitKey();
    });
    EXPECT_EQ(k, "7");
}

TEST_F(LessonRoutinesTest, AskYesNoTakesEitherCase) {
    // The keys, the answer and the letter shown. "q", "x" and "1" are passed over, and a capital
    // is echoed in lower case.
    for (auto [keys, yes, echo] :
         {std::tuple{"qY", true, "y"}, {"xN", false, "n"}, {"1n", false, "n"}, {"y", true, "y"}}) {
        platform.typeText(keys);
        // Starts as the wrong answer, so a question that never returns fails the check.
        bool got = !yes;
        rt::setCursor(3, 35);
        run([&] { got = lesson::askYesNo(); });
        EXPECT_EQ(got, yes) << keys;
        EXPECT_EQ(row(3), std::string(34, ' ') + echo) << keys;
    }
}

TEST_F(LessonRoutinesTest, CentredTextStartsAtTwentyLessHalfItsLength) {
    // The half is rounded down: 15 letters start at 20 - 7 = 13, and both 10 and 11 letters start
    // at 15.
    for (auto [length, column] : {std::pair{15, 13}, {10, 15}, {11, 15}}) {
        lesson::state().messageRow = 6;
        rt::setCursor(6, 1);
        // Blanks the row, or the ends of the 15 letters from the first round would show beside the
        // shorter texts.
        rt::print(rt::Spaces{40});
        lesson::printCentred(std::string(std::size_t(length), 'w'));
        EXPECT_EQ(row(6), std::string(std::size_t(column - 1), ' ') + std::string(std::size_t(length), 'w'));
        // The column just after the text, 13 + 15 = 28 in the first round, is kept for whatever is
        // printed next.
        EXPECT_EQ(lesson::state().savedColumn, column + length);
    }
}

TEST_F(LessonRoutinesTest, WrappedTextBreaksAtTheLastBlankWithinTheWidth) {
    const std::string text = "The quick brown fox jumps over the lazy dog again.";  // 50 characters
    // A spacing of 1 puts the next line on the next row, while 0 leaves a blank row between.
    for (auto [spacing, secondRow] : {std::pair{1, 11}, {0, 12}}) {
        rt::clearScreen();
        lesson::printWrappedAt(10, 34, 5, spacing, text);
        // "the" would end exactly on the 34th character, but the blank after it is the 35th. The
        // last blank within the width is the 31st, so the line ends with "over".
        EXPECT_EQ(row(10), "    The quick brown fox jumps over");
        EXPECT_EQ(row(secondRow), "    the lazy dog again.");
        EXPECT_EQ(lesson::state().messageRow, secondRow);
        // The spacing holds for one call and is put back to 0 after it.
        EXPECT_EQ(lesson::state().wrapSpacing, 0);
    }
}

// A hyphen within the width breaks the line after it, before a blank further back would.
TEST_F(LessonRoutinesTest, WrappedTextBreaksAfterAHyphen) {
    lesson::printWrappedAt(10, 20, 5, 1, "Mrs Oldcastle-Smith's class did well.");
    EXPECT_EQ(row(10), "    Mrs Oldcastle-");
    EXPECT_EQ(row(11), "    Smith's class did");
    EXPECT_EQ(row(12), "    well.");
}

TEST_F(LessonRoutinesTest, ShortTextWithNoLeftColumnIsCentred) {
    lesson::printWrappedAt(12, 36, 0, 0, "Short one.");
    // Ten letters start at 20 - 5 = 15, after 14 blanks.
    EXPECT_EQ(row(12), std::string(14, ' ') + "Short one.");
}

TEST_F(LessonRoutinesTest, PausesReturnToTwoSeconds) {
    double t0 = platform.now();
    lesson::pauseHalf();
    double t1 = platform.now();
    // A plain pause after a half one must last the full two seconds, so the short length may not
    // stick.
    lesson::pause();
    double t2 = platform.now();
    EXPECT_NEAR(t1 - t0, 0.5, 0.06);
    EXPECT_NEAR(t2 - t1, 2.0, 0.06);
    form(timesdrill::form());
    // Under the timesdrill rules the long pause lasts a tenth of a second, shorter than the half
    // pause above.
    lesson::pauseLong();
    EXPECT_NEAR(platform.now() - t2, 0.1, 0.06);
}

TEST_F(LessonRoutinesTest, ScoreBoxShowsTheScoreInsidePaintedFrame) {
    lesson::state().option = 3;
    lesson::state().score = 12;
    lesson::drawScoreBox();
    EXPECT_EQ(row(2).substr(1, 5), "SCORE");
    // The score is set to the right in four columns, so 12 has two blanks before it.
    EXPECT_EQ(row(4).substr(1, 4), "  12");
    EXPECT_EQ(rt::screen().pixel(0, 6), 3);
    EXPECT_EQ(rt::screen().pixel(57, 38), 3);
    EXPECT_EQ(rt::screen().pixel(3, 12), 2);  // painted around the word
    EXPECT_EQ(rt::screen().pixel(54, 30), 2);
    // An unscored option has no box for the score to stand in.
    lesson::state().option = 2;
    rt::clearScreen();
    lesson::showScore();
    EXPECT_EQ(row(4), "");
}

TEST_F(LessonRoutinesTest, TimesdrillClearingNeverTouchesTheTop) {
    form(timesdrill::form());
    // Fills the whole screen with colour 1, so that each pixel shows whether the clearing reached
    // it.
    rt::drawLine(0, 0, 319, 199, 1, rt::LineShape::filledBox);
    lesson::clearFromRow(7);
    EXPECT_EQ(rt::screen().pixel(0, 59), 1);
    EXPECT_EQ(rt::screen().pixel(0, 60), 0);
    lesson::clearFromRow(19);
    form(longprod::form());
    rt::drawLine(0, 0, 319, 199, 1, rt::LineShape::filledBox);
    lesson::clearFromRow(7);
    EXPECT_EQ(rt::screen().pixel(0, 48), 0);
    EXPECT_EQ(rt::screen().pixel(0, 47), 1);
}

TEST_F(LessonRoutinesTest, BottomPromptWaitsForSpaceOrEscAndClearsItsStrip) {
    rt::drawLine(0, 160, 319, 199, 2, rt::LineShape::filledBox);
    // The letter, Enter and "5" are passed over without a sound, and the blank ends the wait.
    platform.typeText("a\r5 ");
    run([&] { lesson::bottomPrompt(); });
    EXPECT_EQ(lesson::state().keyText, " ");
    EXPECT_EQ(platform.keysLeft(), 0u);
    EXPECT_EQ(testkit::countColour(rt::screen(), 0, 171, 319, 199, 0), 320 * 29);
    EXPECT_EQ(rt::screen().pixel(0, 170), 2);
    EXPECT_EQ(beeps(), 0);
}

TEST_F(LessonRoutinesTest, PraiseNamesTheStudentAndRaisesTheScore) {
    lesson::state().option = 4;
    // Fixes the random choice of praise, so that the words can be checked.
    platform.setRandomValues({0.99});
    lesson::praise();
    EXPECT_EQ(lesson::state().score, 1);
    // The 16 letters start at 20 - 8 = 12, so 11 blanks come before them.
    EXPECT_EQ(row(9), std::string(11, ' ') + "Fantastic!, Kim!");
    EXPECT_EQ(row(4), "    1");
    ASSERT_EQ(platform.notes().size(), 5u);
}

TEST_F(LessonRoutinesTest, TimesdrillDrillPraisesInWordsOnlyEveryThirdScore) {
    form(timesdrill::form());
    lesson::state().option = 4;
    // One value for each of the three calls to praise.
    platform.setRandomValues({0.3, 0.3, 0.3});
    lesson::praise();
    lesson::praise();
    EXPECT_EQ(row(9), "");
    EXPECT_EQ(platform.notes().size(), 4u);  // two short tunes
    // The third call brings the score to 3, and with it the words.
    lesson::praise();
    EXPECT_EQ(row(9), std::string(26, ' ') + "Good job!");
    EXPECT_EQ(lesson::state().score, 3);
}

TEST_F(LessonRoutinesTest, DigitsToggleToColourOneAndFillWhite) {
    // A reference into the shared pictures, so assigning to it below changes the 7 that
    // toggleDigit draws.
    rt::ImageBlock& seven = rt::shared().digitPictures[7];
    rt::Screen s;
    rt::ImageBlock tmp(31);
    // A small stroke picture: a 3-pixel-thick bar through (4,3) and (5,3).
    s.drawLine(3, 2, 10, 4, 1, rt::LineShape::filledBox);
    // The stroke is drawn on a screen of its own and captured from its corner, so the real screen
    // stays blank until the digit is toggled.
    s.captureImage(0, 0, 13, 13, tmp);
    seven = tmp;
    lesson::toggleDigit(7, 100, 50);
    // The picture's corner goes to (100, 50), so the stroke pixel at (4, 3) lands on (104, 53).
    EXPECT_EQ(rt::screen().pixel(104, 53), 1);
    lesson::fillDigit(100, 50);
    EXPECT_EQ(rt::screen().pixel(104, 53), 3);
    lesson::toggleDigit(7, 100, 50);
    // Toggling flips the lowest bit of the colour: 0 became 1 before, and white, 3, now becomes 2.
    // Filling turns either one white.
    EXPECT_EQ(rt::screen().pixel(104, 53), 2);
    lesson::fillDigit(100, 50);
    EXPECT_EQ(rt::screen().pixel(104, 53), 3);
    // The stroke is 8 pixels wide and 3 high, so 24 white pixels in all show that the fill did not
    // spread beyond it.
    EXPECT_EQ(testkit::countColour(rt::screen(), 0, 0, 319, 199, 3), 8 * 3);
}

}  // namespace
