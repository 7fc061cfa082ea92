/*
 * Prints on the 25 by 40 text screen and checks the cursor and the characters read back from a
 * row. Cursor moves, numbers, tabs and control characters share one cursor, so the tests set it
 * first and then follow where each item leaves it. Two tests at the end need no machine: they
 * check the functions that cut blanks from a piece of text.
 */
#include <utility>

#include "runtime/trim.h"
#include "tests/support/machine_fixture.h"

namespace {

using testkit::MachineTest;

class RuntimeTextTest : public MachineTest {};

TEST_F(RuntimeTextTest, FortyCharactersLeaveTheCursorAtTheStartOfTheNextRow) {
    rt::setCursor(3, 1);
    // The fortieth character already moves the cursor to the next row, so ending the line must not
    // move it again; otherwise a blank row would follow each full one.
    rt::printLine(std::string(40, 'x'));
    EXPECT_EQ(rt::cursorRow(), 4);
    EXPECT_EQ(rt::cursorColumn(), 1);
    rt::setCursor(3, 1);
    rt::print(std::string(40, 'y'));
    EXPECT_EQ(rt::cursorRow(), 4);
    EXPECT_EQ(rt::cursorColumn(), 1);
}

TEST_F(RuntimeTextTest, NumbersTakeASignPositionAndATrailingBlank) {
    rt::setCursor(5, 1);
    rt::print(5);
    // The number takes three columns, a blank for the sign, the digit and a trailing blank, which
    // leaves the cursor at 4. A negative number puts its minus in the sign position.
    EXPECT_EQ(rt::cursorColumn(), 4);
    rt::print(-5, "|");
    EXPECT_EQ(row(5), " 5 -5 |");
}

TEST_F(RuntimeTextTest, ControlCharactersBeepNewLineAndStepBack) {
    rt::setCursor(2, 5);
    // The underscore moves the cursor to column 6 and \x1d brings it back to 5 without erasing, so
    // the 7 printed next replaces the underscore.
    rt::print("_\x1d");
    EXPECT_EQ(rt::cursorColumn(), 5);
    rt::print("7\r");
    EXPECT_EQ(rt::cursorRow(), 3);
    EXPECT_EQ(rt::cursorColumn(), 1);
    EXPECT_EQ(row(2), "    7");
    rt::print("\a");
    ASSERT_EQ(platform.notes().size(), 1u);
    EXPECT_DOUBLE_EQ(platform.notes()[0].frequencyHz, 800);
    // Printing \a waits for the beep to end, so the clock has moved by its quarter second.
    EXPECT_GE(platform.now(), 0.25);
}

TEST_F(RuntimeTextTest, TabToGoesToTheNextLineWhenAlreadyPast) {
    rt::setCursor(4, 12);
    // Column 12 is past 10, so the text goes to column 10 of the next row, after nine blanks.
    rt::print(rt::TabTo{10}, "a");
    EXPECT_EQ(rt::cursorRow(), 5);
    EXPECT_EQ(row(5), "         a");
    rt::setCursor(7, 3);
    rt::print(rt::TabTo{10}, "b", rt::Spaces{3}, "c");
    EXPECT_EQ(row(7), "         b   c");
}

TEST_F(RuntimeTextTest, FormattedNumbersOnTheScreen) {
    rt::setCursor(4, 2);
    rt::printLine(rt::Using{"####", 7}, rt::Using{"##", 123});
    // The first field starts in column 2 and is four wide, which puts the 7 in column 5. 123 does
    // not fit two places: it is printed in full behind a percent sign instead of being cut.
    EXPECT_EQ(row(4), "    7%123");
}

TEST_F(RuntimeTextTest, TextRewritesTheGraphicsBeneathIt) {
    rt::drawLine(0, 0, 319, 199, 2, rt::LineShape::filledBox);
    rt::setCursor(1, 1);
    rt::print(" ");
    // A character owns its whole cell of 8 by 8 pixels, so even a blank sets 64 pixels to colour
    // 0. The neighbouring cell stays untouched.
    EXPECT_EQ(testkit::countColour(rt::screen(), 0, 0, 7, 7, 0), 64);
    EXPECT_EQ(testkit::countColour(rt::screen(), 8, 0, 15, 7, 2), 64);
}

TEST_F(RuntimeTextTest, OutOfRangeCursorIsRefused) {
    rt::setCursor(10, 15);
    for (auto [r, c] : {std::pair{26, 1}, {1, 41}, {-1, 1}}) {
        // One bad coordinate refuses the whole call: with {1, 41} the row is valid, yet it does
        // not change either.
        rt::setCursor(r, c);
        EXPECT_EQ(rt::cursorRow(), 10);
        EXPECT_EQ(rt::cursorColumn(), 15);
    }
    rt::setCursor(0, 3);  // omitted row keeps it
    EXPECT_EQ(rt::cursorRow(), 10);
    EXPECT_EQ(rt::cursorColumn(), 3);
}

TEST_F(RuntimeTextTest, PrintingPastTheLastRowScrollsInsteadOfLosingText) {
    rt::setCursor(25, 1);
    rt::printLine("bottom");
    rt::print("next");
    // Moving below row 25 shifts the screen up one row, so the earlier line is found on 24.
    EXPECT_EQ(row(24), "bottom");
    EXPECT_EQ(row(25), "next");
}

TEST(RuntimeTrimTest, TrimmedCutsSpacesTabsAndReturnsAtBothEndsOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {" \t\r ", ""}, {"  Room 4 ", "Room 4"}, {"\tGood work\r", "Good work"}, {"a , b", "a , b"},
        {"x\n", "x\n"},  // a line's end is no blank: the reader splits lines before it trims
    };
    for (auto [text, expected] : cases) EXPECT_EQ(rt::trimmed(text), expected) << '"' << text << '"';
}

TEST(RuntimeTrimTest, APaddedFieldKeepsItsLeadingBlanksAndOtherCharacters) {
    // Record keys are compared as typed: " Ann" and "Ann" are two students.
    const std::pair<const char*, const char*> cases[] = {
        {"Ann    ", "Ann"}, {" Ann   ", " Ann"}, {"       ", ""}, {"Ann\t  ", "Ann\t"}, {"Room 4", "Room 4"},
    };
    // Only spaces at the end are cut, so the tab in "Ann\t  " stops the cutting and stays.
    for (auto [field, expected] : cases) EXPECT_EQ(rt::withoutTrailingBlanks(field), expected) << '"' << field << '"';
}

}  // namespace
