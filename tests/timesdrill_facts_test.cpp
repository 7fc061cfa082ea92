// The facts and the pictures of the times-tables screens, drawn on a machine that has the
// shared pictures of a package start.
#include <algorithm>
#include <set>

#include "builtin/timesdrill.h"
#include "lesson/skeleton.h"
#include "tests/support/case_names.h"
#include "tests/support/timesdrill_scenario.h"
#include "timesdrill/timesdrill.h"

namespace {

using testkit::PrintTo;

using testkit::cellCharacter;
using timesdrill::fact;
using timesdrill::Layout;
using timesdrilltest::digitAt;

// Starts the machine afresh for each test, since the drawing functions and `fact()` are free
// functions that take no machine. The package block is set before the start, and the screen is
// cleared last so that pixel counts see only what the test draws.
class TimesdrillFactsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.setBlock(testkit::packageBlock());
        rt::startMachine(platform, "timesdrill");
        lesson::beginProgram(timesdrill::form());
        rt::clearScreen();
    }
    // Sets a fact without spending random draws. `firstDigits`, `secondDigits` and `symbol` keep
    // what they held, so a test that needs those has to go through `chooseFact` or
    // `drawCountingGrid`.
    void setFact(int first, int second, Layout layout) {
        auto& f = fact();
        f.first = first;
        f.second = second;
        f.product = first * second;
        f.productDigits = std::to_string(f.product);
        f.layout = layout;
    }
    rt::HeadlessPlatform platform;
};

// ---- choosing a fact ---------------------------------------------------------------------

struct ChoiceCase {
    const char* name;
    int option;
    // Handed out in order: first factors until one is acceptable, then the second factor, then the
    // layout.
    std::vector<double> draws;
    int first, second;
    Layout layout;
};

class TimesdrillChooseFactTest : public TimesdrillFactsTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(TimesdrillChooseFactTest, RedrawsUnacceptableFirstFactorsAndUsesEveryDraw) {
    const ChoiceCase& c = GetParam();
    std::vector<double> draws = c.draws;
    // A marker behind the case's own draws: one draw too many would swallow it, one too few would
    // leave another value ahead of it.
    draws.push_back(0.123);  // must be left for the next caller
    platform.setRandomValues(draws);
    timesdrill::chooseFact(c.option);
    const auto& f = fact();
    EXPECT_EQ(f.first, c.first);
    EXPECT_EQ(f.second, c.second);
    EXPECT_EQ(f.layout, c.layout);
    EXPECT_EQ(f.product, c.first * c.second);
    EXPECT_EQ(f.firstDigits, std::to_string(c.first));
    EXPECT_EQ(f.secondDigits, std::to_string(c.second));
    EXPECT_EQ(f.productDigits, std::to_string(c.first * c.second));
    EXPECT_DOUBLE_EQ(rt::random(), 0.123);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, TimesdrillChooseFactTest,
    ::testing::Values(ChoiceCase{"NineAllowedInTheDemonstration", 1, {0.95, 0.45, 0.25}, 9, 4, Layout::stacked},
                      ChoiceCase{"NineAndZeroRedrawnInExamples", 2, {0.95, 0.05, 0.35, 0.75, 0.6}, 3, 7, Layout::inLine},
                      ChoiceCase{"NineRedrawnInDoItYourself", 3, {0.92, 0.81, 0.0, 0.49}, 8, 0, Layout::stacked},
                      ChoiceCase{"ZeroRedrawnNineAllowedInTheDrill", 4, {0.05, 0.95, 0.99, 0.5}, 9, 9, Layout::inLine}),
    [](const auto& info) { return std::string(info.param.name); });

// No draws are scripted here. With even draws, the chance that a given one-in-ten value stays away
// for 3000 rounds is 0.9 to the power 3000, about 1 in 10^137.
TEST_F(TimesdrillFactsTest, EveryFactorOfItsRangeComesUpAndNoOther) {
    for (int option = 1; option <= 4; ++option) {
        std::set<int> firsts, seconds;
        std::set<Layout> layouts;
        for (int i = 0; i < 3000; ++i) {
            timesdrill::chooseFact(option);
            firsts.insert(fact().first);
            seconds.insert(fact().second);
            layouts.insert(fact().layout);
        }
        // Options 2 and 3 redraw a 9 as first factor. The set is sorted, so lowest 1, highest 8
        // and size 8 together prove that 1 to 8 all came up and nothing else did.
        const int highest = option == 2 || option == 3 ? 8 : 9;
        EXPECT_EQ(*firsts.begin(), 1) << "option " << option;
        EXPECT_EQ(*firsts.rbegin(), highest) << "option " << option;
        EXPECT_EQ(int(firsts.size()), highest) << "option " << option;
        EXPECT_EQ(seconds.size(), 10u);
        EXPECT_EQ(layouts.size(), 2u);
    }
}

// ---- digits and signs ----------------------------------------------------------------------

TEST_F(TimesdrillFactsTest, ADigitDrawnOverAnotherLeavesOnlyTheNewOneInWhite) {
    timesdrill::drawDigit(8, 100, 100);
    timesdrill::drawDigit(1, 100, 100);
    // Despite its name, this copy holds the 1 drawn over the 8. The 1 by itself is what the screen
    // shows after the clearing below.
    rt::Screen alone = rt::screen();
    rt::clearScreen();
    timesdrill::drawDigit(1, 100, 100);
    EXPECT_EQ(testkit::pixelArt(rt::screen(), 100, 100, 113, 113), testkit::pixelArt(alone, 100, 100, 113, 113));
    EXPECT_EQ(digitAt(rt::screen(), 100, 100), '1');
    EXPECT_EQ(testkit::countColour(rt::screen(), 100, 100, 113, 113, 1), 0);
    // Guards against a match between two nearly empty boxes: the digit has to be there, in colour
    // 3.
    EXPECT_GT(testkit::countColour(rt::screen(), 100, 100, 113, 113, 3), 10);
}

// Answer digits stand 12 pixels apart, each drawn over the blank right-hand columns of the
// one before: both digits of every pair stay whole.
TEST_F(TimesdrillFactsTest, EveryPairOfAnswerDigitsKeepsBothWhole) {
    // Returns a copy of the screen, because the next call clears it and `left` must outlive the
    // drawing of `right`.
    auto alone = [](int d, int x) {
        rt::clearScreen();
        timesdrill::drawDigit(d, x, 100);
        return rt::screen();
    };
    for (int a = 0; a <= 9; ++a)
        for (int b = 0; b <= 9; ++b) {
            const rt::Screen left = alone(a, 100), right = alone(b, 112);
            rt::clearScreen();
            timesdrill::drawDigit(a, 100, 100);
            timesdrill::drawDigit(b, 112, 100);
            for (int y = 100; y < 114; ++y)
                for (int x = 100; x < 126; ++x) {
                    // Blank is 0, so the larger value is the lit one wherever only one digit has a
                    // pixel. The boxes run from 100 to 113 and from 112 to 125; in the shared
                    // columns 112 and 113 the second digit must not wipe out anything of the
                    // first.
                    const int want = std::max(left.pixel(x, y), right.pixel(x, y));
                    ASSERT_EQ(rt::screen().pixel(x, y), want)
                        << a << b << " at " << x << "," << y << "\n" << testkit::pixelArt(rt::screen(), 100, 100, 125, 113);
                }
        }
}

struct SignCase {
    Layout layout;
    // `x` and `y` are the pixels given to the drawing call; `row` and `column` are text cells of 8
    // x 8 pixels counted from 1. Row 21, column 7 starts at pixel (48, 160), so the inLine sign
    // lands 4 right of and 4 below its point (44, 156). The stacked one lands 10 right and 5
    // below.
    int x, y, row, column;
};
void PrintTo(const SignCase& c, std::ostream* os) {
    *os << (c.layout == Layout::stacked ? "stacked" : "inLine") << " at " << c.row << " " << c.column;
}

class TimesdrillTimesSignTest : public TimesdrillFactsTest, public ::testing::WithParamInterface<SignCase> {};

TEST_P(TimesdrillTimesSignTest, StandsInTheCellBesideItsDigit) {
    const SignCase& c = GetParam();
    // `drawTimesSign` takes no layout argument, so the layout has to be in `fact()` before the
    // call.
    setFact(3, 4, c.layout);
    timesdrill::drawTimesSign(c.x, c.y);
    EXPECT_EQ(cellCharacter(rt::screen(), c.row, c.column), 'X');
    EXPECT_EQ(testkit::findRow(rt::screen(), "X"), c.row);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TimesdrillTimesSignTest,
                         ::testing::Values(SignCase{Layout::inLine, 44, 156, 21, 7},
                                           SignCase{Layout::stacked, 190, 115, 16, 26},
                                           SignCase{Layout::inLine, 68, 100, 14, 10}), testkit::caseName);

TEST_F(TimesdrillFactsTest, EqualsSignAndCursorAreTheirBoxes) {
    // Relative to y = 156, the bars fill rows 4 to 5 and 8 to 9, ten pixels wide from x = 80. The
    // cursor fills rows 10 to 11, nine pixels wide from x = 97, two right of the x it was given.
    timesdrill::drawEqualsSign(80, 156);
    timesdrill::drawAnswerCursor(95, 156);
    EXPECT_EQ(testkit::pixelArt(rt::screen(), 80, 159, 106, 168),
              "...........................\n"
              "3333333333.................\n"
              "3333333333.................\n"
              "...........................\n"
              "...........................\n"
              "3333333333.................\n"
              "3333333333.................\n"
              ".................333333333.\n"
              ".................333333333.\n"
              "...........................\n");
    // The whole screen is counted, so a stray pixel outside the window above fails too: 40 for the
    // two bars and 18 for the cursor.
    EXPECT_EQ(testkit::countColour(rt::screen(), 0, 0, 319, 199, 3), 2 * 20 + 2 * 9);
}

// ---- layouts and answer places ---------------------------------------------------------------

TEST_F(TimesdrillFactsTest, ProblemLayouts) {
    setFact(7, 6, Layout::inLine);
    timesdrill::drawFactProblem();
    EXPECT_EQ(digitAt(rt::screen(), 30, 156), '7');
    EXPECT_EQ(digitAt(rt::screen(), 60, 156), '6');
    EXPECT_EQ(cellCharacter(rt::screen(), 21, 7), 'X');
    // A pixel of the lower bar of the equals sign, which starts at (80, 164) when the sign is
    // drawn at (80, 156).
    EXPECT_EQ(rt::screen().pixel(80, 164), 3);

    rt::clearScreen();
    setFact(7, 6, Layout::stacked);
    timesdrill::drawFactProblem();
    EXPECT_EQ(digitAt(rt::screen(), 210, 102), '7');
    EXPECT_EQ(digitAt(rt::screen(), 210, 115), '6');
    EXPECT_EQ(cellCharacter(rt::screen(), 16, 26), 'X');
    // The rule under the stacked factors: 36 pixels wide, two high, and solid, as the count equals
    // the area.
    EXPECT_EQ(testkit::countColour(rt::screen(), 190, 130, 225, 131, 3), 2 * 36);
}

struct PlaceCase {
    int option;
    Layout layout;
    int second;  // first is 7: 7 x 1 has one digit, 7 x 6 two
    int x, y;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << "option " << c.option << (c.layout == Layout::stacked ? " stacked" : " inLine") << " 7 x " << c.second; }

class TimesdrillAnswerPositionTest : public TimesdrillFactsTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(TimesdrillAnswerPositionTest, ByOptionLayoutAndDigits) {
    const PlaceCase& c = GetParam();
    setFact(7, c.second, c.layout);
    timesdrill::Point p = timesdrill::answerPosition(c.option);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
}

// Stacked answers line up on their last digit: one digit stands at x = 210, two start 12 pixels
// further left at 198, so the second falls on 210. In line, x stays 95 whatever the number of
// digits. Option 3 has its own heights, 155 and 136 instead of 156 and 133.
INSTANTIATE_TEST_SUITE_P(
    Table, TimesdrillAnswerPositionTest,
    ::testing::Values(PlaceCase{1, Layout::inLine, 6, 95, 156}, PlaceCase{1, Layout::stacked, 1, 210, 133},
                      PlaceCase{1, Layout::stacked, 6, 198, 133}, PlaceCase{2, Layout::inLine, 1, 95, 156},
                      PlaceCase{2, Layout::stacked, 1, 210, 133}, PlaceCase{2, Layout::stacked, 6, 198, 133},
                      PlaceCase{3, Layout::inLine, 6, 95, 155}, PlaceCase{3, Layout::stacked, 1, 210, 136},
                      PlaceCase{3, Layout::stacked, 6, 198, 136}), testkit::caseName);

// ---- the counting grid -------------------------------------------------------------------------

struct GridCase {
    const char* name;
    int option, first, second;
    // `bottom` is the lowest pixel row of the frame, itself part of the border.
    int bottom, colour;
};

class TimesdrillCountingGridTest : public TimesdrillFactsTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(TimesdrillCountingGridTest, FrameLabelsAndObjects) {
    const GridCase& c = GetParam();
    setFact(c.first, c.second, Layout::inLine);
    // The symbol is six times the draw, cut to a whole number, plus 1: 0.99 gives 5 + 1 = 6.
    platform.setRandomValues({0.99});  // the spade
    timesdrill::drawCountingGrid(c.option);
    const rt::Screen& s = rt::screen();
    EXPECT_EQ(fact().symbol, 6);

    // A frame three pixels thick on every side.
    for (int i = 0; i < 3; ++i) {
        // Probes one point on each side, at x = 100 and y = 110: the top border is rows 74 to 76,
        // the left one columns 32 to 34, the right one 181 to 183.
        EXPECT_EQ(s.pixel(100, 74 + i), c.colour);
        EXPECT_EQ(s.pixel(100, c.bottom - i), c.colour);
        EXPECT_EQ(s.pixel(32 + i, 110), c.colour);
        EXPECT_EQ(s.pixel(183 - i, 110), c.colour);
    }
    // The pixels next to the border must be blank, or a thicker frame would pass.
    EXPECT_EQ(s.pixel(100, 77), 0);
    EXPECT_EQ(s.pixel(100, c.bottom - 3), 0);
    EXPECT_EQ(s.pixel(100, c.bottom + 1), 0);

    const bool objects = c.option != 4;
    for (int k = 1; k <= 9; ++k) {
        // Labels stand over the object columns, in text columns 6, 8, up to 22. Beyond the second
        // factor, and in the drill, the cell must be blank.
        const char label = objects && k <= c.second ? char('0' + k) : ' ';
        EXPECT_EQ(cellCharacter(s, 9, 2 * k + 4), label) << "label " << k;
    }
    int shown = 0;
    for (int r = 10; r <= 21; ++r)
        for (int column = 1; column <= 40; ++column) {
            char ch = cellCharacter(s, r, column);
            if (ch == '\x06') {
                ++shown;
                // For 8 x 3 the allowed cells are rows 11 to 18 in columns 6, 8 and 10. With a
                // second factor of 0 the column range is empty, so any object fails.
                EXPECT_TRUE(r >= 11 && r <= 10 + c.first && column % 2 == 0 && column >= 6 && column <= 2 * c.second + 4)
                    << "object at row " << r << ", column " << column;
            }
        }
    // There are exactly first x second allowed cells, so a matching count with no misplaced object
    // means that each of them is filled.
    EXPECT_EQ(shown, objects ? c.first * c.second : 0);
    // Every object stands inside the frame.
    EXPECT_LT(8 * (10 + c.first), c.bottom - 2);
}

// Option 1 can have nine rows, down to text row 19, whose last pixel row is 151, so its frame
// reaches 155. Eight rows end 8 pixels higher, hence 147. The drill allows a 9 too but draws no
// objects, so the shorter frame does.
INSTANTIATE_TEST_SUITE_P(
    Options, TimesdrillCountingGridTest,
    ::testing::Values(GridCase{"NineByNineInTheDemonstration", 1, 9, 9, 155, 2},
                      GridCase{"SecondZeroShowsTheFrameOnly", 2, 5, 0, 147, 2},
                      GridCase{"EightRowsInDoItYourself", 3, 8, 3, 147, 2},
                      GridCase{"DrillFrameOnly", 4, 6, 7, 147, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Each object stands alone: in the nine-by-nine grid no lit pixel of one row's objects
// touches, even at a corner, a lit pixel of the row below.
TEST_F(TimesdrillFactsTest, ObjectsInNeighbouringRowsDoNotTouch) {
    for (int code = 1; code <= 6; ++code) {
        SCOPED_TRACE(code);
        rt::clearScreen();
        setFact(9, 9, Layout::inLine);
        // Aims at the middle of the code's sixth of the range, away from rounding at its edges:
        // code 1 gets about 0.083, code 6 about 0.917.
        platform.setRandomValues({(code - 0.5) / 6});
        timesdrill::drawCountingGrid(1);
        ASSERT_EQ(fact().symbol, code);
        const rt::Screen& s = rt::screen();
        // Stops at 18 because each row is compared with the one below it, and row 19 is the last
        // of the nine.
        for (int row = 11; row < 19; ++row) {
            const int y = 8 * row - 1;  // the last pixel row of the cells of `row`
            // Pixels 40 to 175 are text columns 6 to 22, the full width of nine objects.
            for (int x = 40; x < 176; ++x)
                if (s.pixel(x, y)) {
                    for (int dx = -1; dx <= 1; ++dx)
                        EXPECT_EQ(s.pixel(x + dx, y + 1), 0) << "row " << row << ", x " << x;
                }
        }
    }
}

TEST_F(TimesdrillFactsTest, EverySymbolComesUp) {
    setFact(1, 1, Layout::inLine);
    std::set<int> symbols;
    for (int i = 0; i < 600; ++i) {
        // The screen is not cleared between rounds, so the new object must also fully replace the
        // one before it in the same cell.
        timesdrill::drawCountingGrid(1);
        symbols.insert(fact().symbol);
        EXPECT_EQ(cellCharacter(rt::screen(), 11, 6), char(fact().symbol));
    }
    EXPECT_EQ(symbols, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

// ---- the title banner ----------------------------------------------------------------------------

TEST_F(TimesdrillFactsTest, TitleBannerTakesBothTablesAndNothingOfTheScreen) {
    // Whatever the screen shows under the capture rectangle must not reach the picture.
    rt::drawLine(0, 0, 319, 199, 3, rt::LineShape::filledBox);
    rt::DataReader data(builtin::timesdrill);
    // The reader moves forward through one list, so the four names have to be taken before the
    // banner can find its own data.
    lesson::readOptionNames(data, 4);
    EXPECT_EQ(rt::shared().optionNames[4], "Speed Drill");
    auto& banner = rt::shared().programTitlePicture;
    timesdrill::buildTitleBanner(data);
    // Nothing may be left over and nothing may be read past the end.
    EXPECT_EQ(data.itemsLeft(), 0u);
    EXPECT_FALSE(data.exhausted());
    // The first word is the width in bits, 221 pixels at two bits each; the second is the height.
    EXPECT_EQ(banner.word(0), 442);
    EXPECT_EQ(banner.word(1), 36);
    EXPECT_EQ(banner.widthPixels(), 221);
    auto anyBetween = [&](int first, int last) {
        for (int i = first; i <= last; ++i)
            if (banner.word(std::size_t(i)) != 0) return true;
        return false;
    };
    // The box drawn above fills the screen with colour 3, so any of it caught in the picture would
    // make these blank stretches non-zero. The two stretches that must hold something are where
    // the two tables land.
    EXPECT_FALSE(anyBetween(2, 58));
    EXPECT_TRUE(anyBetween(59, 590));
    EXPECT_FALSE(anyBetween(591, 780));
    EXPECT_TRUE(anyBetween(781, 952));
    EXPECT_FALSE(anyBetween(953, 1200));
    // Stripes of all three colours.
    std::set<int> colours;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 221; ++x) colours.insert(banner.pixel(x, y));
    EXPECT_EQ(colours, (std::set<int>{0, 1, 2, 3}));
}

}  // namespace
