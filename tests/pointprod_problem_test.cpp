// pointprod's problems and their layout: the draws, the product with its partial products,
// the pictures it builds, the big digits and the decimal-point marks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/case_names.h"
#include "tests/support/known_pictures.h"
#include "tests/support/pointprod_scenario.h"

namespace {

using testkit::PrintTo;

using namespace pointprodtest;
using pointprod::DecimalProblem;
using testkit::countColour;
using testkit::pixelArt;

// ---- drawing a problem ----------------------------------------------------------------------------

struct DrawCase {
    const char* name;
    std::string top, bottom;
    int topPlaces, bottomPlaces;
    std::string productDigits;
    // Partial products as written, carry first ("" when the carry is 0): right digit, left.
    std::string firstPartial, secondPartial;
};

class PointprodDraw : public PointprodStep, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(PointprodDraw, GivesTheDigitsPlacesProductAndPartialProducts) {
    const DrawCase& c = GetParam();
    const DecimalProblem& p = drawProblem(draws(c.top, c.topPlaces, c.bottom, c.bottomPlaces));
    EXPECT_EQ(p.topDigits, c.top);
    EXPECT_EQ(p.bottomDigits, c.bottom);
    EXPECT_EQ(p.topPlaces, c.topPlaces);
    EXPECT_EQ(p.bottomPlaces, c.bottomPlaces);
    EXPECT_EQ(p.productPlaces, c.topPlaces + c.bottomPlaces);
    EXPECT_EQ(p.productDigits, c.productDigits);
    auto written = [&](int i) {
        std::string s = p.partialCarry(i) ? std::to_string(p.partialCarry(i)) : "";
        for (int j = 1; j <= 4; ++j) s += char('0' + p.partialDigit(i, j));
        return s;
    };
    EXPECT_EQ(written(2), c.firstPartial);
    EXPECT_EQ(written(1), c.secondPartial);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointprodDraw,
    ::testing::Values(
        // The one case of the added 0: five digits, six places.
        DrawCase{"SmallestWithSixPlaces", "1111", "11", 4, 2, "012221", "1111", "1111"},
        DrawCase{"LargestCarriesEight", "9999", "99", 4, 2, "989901", "89991", "89991"},
        DrawCase{"FiveDigitsFewerPlaces", "1111", "32", 3, 1, "35552", "2222", "3333"},
        DrawCase{"FiveDigitsFivePlaces", "1234", "21", 4, 1, "25914", "1234", "2468"},
        // Every draw a different value, so a draw taken out of order shows.
        DrawCase{"DrawOrder", "4567", "23", 3, 2, "105041", "13701", "9134"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointprodStep, EveryDrawnProblemMultipliesOut) {
    rt::seedRandom();
    for (int trial = 0; trial < 2000; ++trial) {
        pointprod::newDecimalProblem();
        const DecimalProblem& p = pointprod::problem();
        SCOPED_TRACE(p.topDigits + " x " + p.bottomDigits);
        ASSERT_EQ(p.topDigits.find_first_not_of("123456789"), std::string::npos);
        ASSERT_EQ(p.bottomDigits.find_first_not_of("123456789"), std::string::npos);
        ASSERT_EQ(p.topDigits.size(), 4u);
        ASSERT_EQ(p.bottomDigits.size(), 2u);
        ASSERT_GE(p.topPlaces, 1);
        ASSERT_LE(p.topPlaces, 4);
        ASSERT_GE(p.bottomPlaces, 1);
        ASSERT_LE(p.bottomPlaces, 2);
        const long top = std::stol(p.topDigits);
        long partials[3] = {};
        for (int i = 1; i <= 2; ++i) {
            partials[i] = p.partialCarry(i);
            for (int j = 1; j <= 4; ++j) partials[i] = 10 * partials[i] + p.partialDigit(i, j);
            ASSERT_EQ(partials[i], p.bottomDigit(i) * top);
            ASSERT_LE(p.partialCarry(i), 8);
        }
        const long product = top * std::stol(p.bottomDigits);
        ASSERT_EQ(partials[2] + 10 * partials[1], product);
        ASSERT_EQ(std::stol(p.productDigits), product);
        // The digits leave room for the point in front of them all, and no more.
        ASSERT_EQ(p.productLength(), std::max(int(std::to_string(product).size()), p.productPlaces));
    }
}

// ---- the pictures --------------------------------------------------------------------------------

TEST_F(PointprodStep, BuildsItsPicturesToTheirSizes) {
    const auto& own = pointprod::program();
    EXPECT_EQ(own.timesSignPicture.widthPixels(), 8);
    EXPECT_EQ(own.timesSignPicture.heightRows(), 8);
    const int timesSignTable[] = {3900, 3900, 15375, -4093, 15375, 3900, 3900, 0};
    for (int w = 0; w < 8; ++w) EXPECT_EQ(own.timesSignPicture.word(std::size_t(w + 2)), uint16_t(timesSignTable[w]));
    EXPECT_EQ(own.pointerPicture.word(0), 20);
    EXPECT_EQ(own.pointerPicture.heightRows(), 6);
    const int pointerTable[] = {0, 0, 80, 21505, 1280, 5, 276, 64, 0};
    for (int w = 0; w < 9; ++w) EXPECT_EQ(own.pointerPicture.word(std::size_t(w + 2)), uint16_t(pointerTable[w]));
    const rt::ImageBlock& title = rt::shared().programTitlePicture;
    EXPECT_EQ(title.widthPixels(), 248);
    EXPECT_EQ(title.heightRows(), 24);
    // The option names follow the three pictures in the data.
    pointprod::readOwnData();
    EXPECT_EQ(rt::shared().optionNames[1], ". Demonstration");
    EXPECT_EQ(rt::shared().optionNames[2], ". Examples with help");
    EXPECT_EQ(rt::shared().optionNames[3], ". Answers only");
}

// ---- big digits ----------------------------------------------------------------------------------

TEST_F(PointprodStep, DigitsShowWhiteHighlightAndTurnWhiteAgain) {
    for (auto how : {lesson::Unhighlight::byFill, lesson::Unhighlight::byRedraw})
        for (int d = 0; d <= 9; ++d) {
            SCOPED_TRACE(d);
            const int x = 100, y = 100;
            rt::clearScreen();
            lesson::writeDigit(d, x, y);
            EXPECT_EQ(digitAt(screen(), x, y), char('0' + d));
            lesson::highlightDigit(d, x, y);
            EXPECT_EQ(digitAt(screen(), x, y), 'h');
            lesson::unhighlightDigit(d, x, y, how);
            EXPECT_EQ(digitAt(screen(), x, y), char('0' + d));
        }
}

// The white point of Answers only stands in the gap after a digit's picture: one black
// column at least keeps it apart from the digit, so the places can be counted.
TEST_F(PointprodStep, AWhitePointStandsApartFromTheDigitBeforeIt) {
    for (int d = 0; d <= 9; ++d) {
        SCOPED_TRACE(d);
        rt::clearScreen();
        lesson::writeDigit(d, 261, 64);  // the third digit of the upper factor
        pointprod::drawDecimalMark(1, 64, pointprod::MarkRow::factor, 3);
        EXPECT_EQ(countColour(screen(), 274, 73, 276, 75, 3), 9);
        EXPECT_EQ(countColour(screen(), 273, 64, 273, 77, 0), 14) << pixelArt(screen(), 261, 64, 277, 77);
        EXPECT_EQ(digitAt(screen(), 261, 64), char('0' + d));
    }
}

// ---- the frame of a problem ----------------------------------------------------------------------

struct MarkCase {
    const char* name;
    int topPlaces, bottomPlaces, option;
    int topMarkRight, bottomMarkRight;  // x of each mark's right edge
    int colour;
};

class PointprodFrame : public PointprodStep, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(PointprodFrame, SetsOutTheFactorsWithTheirMarks) {
    const MarkCase& c = GetParam();
    setOut(draws("1357", c.topPlaces, "24", c.bottomPlaces), c.option);
    // The walk is over by now; the factors stand as the frame left them.
    EXPECT_EQ(digitsAt(screen(), 229, 64, 4), "1357");
    EXPECT_EQ(digitsAt(screen(), 261, 80, 2), "24");
    for (auto [right, top] : {std::pair{c.topMarkRight, 64}, {c.bottomMarkRight, 80}}) {
        SCOPED_TRACE(right);
        EXPECT_EQ(countColour(screen(), right - 2, top + 9, right, top + 11, c.colour), 9);
        // Nothing else of the mark's colour in the gaps between the digits of the row.
        int others = 0;
        for (int gapRight = 228; gapRight <= 276; gapRight += 16)
            if (gapRight != right) others += countColour(screen(), gapRight - 2, top + 9, gapRight, top + 11, c.colour);
        EXPECT_EQ(others, 0);
    }
    EXPECT_EQ(countColour(screen(), 229, 96, 290, 97, 3), 62 * 2);
    // Its art is checked with the pictures; here, its place.
    EXPECT_TRUE(testkit::pictureAt(screen(), pointprod::program().timesSignPicture, 246, 85));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointprodFrame,
    ::testing::Values(MarkCase{"FourAndTwoPlacesInFront", 4, 2, 2, 228, 260, 2},
                      MarkCase{"OneAndOnePlace", 1, 1, 1, 276, 276, 2},
                      MarkCase{"AnswersOnlyInWhite", 4, 2, 3, 228, 260, 3},
                      MarkCase{"TwoAndOnePlacesAnswersOnly", 2, 1, 3, 260, 276, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The lower factor's point at one place touches the strokes of its left digit; turning that
// digit white again after its partial product leaves the point as it was.
TEST_F(PointprodStep, UnhighlightingTheLeftLowerDigitLeavesItsPointAlone) {
    for (char d = '1'; d <= '9'; ++d) {
        SCOPED_TRACE(d);
        setOut(draws("2222", 2, std::string(1, d) + "1", 1), 2);
        EXPECT_EQ(digitAt(screen(), 261, 80), d);
        EXPECT_EQ(countColour(screen(), 274, 89, 276, 91, 2), 9);
    }
}

}  // namespace
