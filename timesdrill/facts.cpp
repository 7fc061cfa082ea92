/*
 * Keeps one shared fact and draws it with pictures, text cells and lines. chooseFact or setFact
 * must fill it before a problem is drawn, because the times sign, the problem and the answer
 * position follow its stored layout. Both derive the product and the digit strings from the
 * factors, so changing a factor alone would leave those stale.
 */
#include "timesdrill/facts.h"

#include <algorithm>

#include "runtime/picture_catalogue.h"
#include "runtime/runtime.h"

namespace timesdrill {

namespace {
Fact current;
const rt::FreshEachProgram freshFact{[] { current = Fact{}; }};

int wholePart(double v) { return int(v); }
}  // namespace

Fact& fact() { return current; }

void chooseFact(int option) {
    Fact& f = current;
    // The frame of options 2 and 3 ends at pixel row 147, above where a ninth row of
    // objects (text row 19) would stand.
    const bool upToEight = option == Option::examples || option == Option::doItYourself;
    // A zero is drawn again, and so is a 9 in options 2 and 3: 0.95 gives 9.5, cut to 9, which
    // option 1 keeps.
    do f.first = wholePart(10 * rt::random());
    while (f.first == 0 || (f.first == 9 && upToEight));
    f.second = wholePart(10 * rt::random());
    f.product = f.first * f.second;
    f.firstDigits = std::to_string(f.first);
    f.secondDigits = std::to_string(f.second);
    f.productDigits = std::to_string(f.product);
    // A draw of 0.3 gives 1.6, cut to 1, so stacked; 0.7 gives 2.4, cut to 2, so in line.
    f.layout = wholePart(2 * rt::random() + 1) == 1 ? Layout::stacked : Layout::inLine;
}

// The factors are not checked, yet each is drawn as a single digit, so both must be 0 to 9.
void setFact(int first, int second) {
    current.first = first;
    current.second = second;
    current.product = first * second;
    current.firstDigits = std::to_string(first);
    current.secondDigits = std::to_string(second);
    current.productDigits = std::to_string(current.product);
    current.layout = Layout::inLine;
}

void drawDigit(int d, int x, int y) {
    const auto& pictures = rt::shared().digitPictures;
    rt::drawImage(x, y, pictures[std::size_t(std::clamp(d, 0, 9))], rt::actionOverwrite);
    // (4, 3) of every digit picture lies on its stroke: paint the stroke white.
    rt::paintRegion(x + 4, y + 3, rt::white, rt::black);
}

void drawTimesSign(int x, int y) {
    // Text cells are 8 pixels wide and counted from 1: in line, (44, 156) gives column 5 + 2 = 7
    // and row 20 + 1 = 21.
    const int column = x / 8 + (current.layout == Layout::stacked ? 3 : 2);
    rt::setCursor((y + 8) / 8 + 1, column);
    rt::print("X");
}

void drawEqualsSign(int x, int y) {
    rt::drawLine(x, y + 8, x + 9, y + 9, rt::white, rt::LineShape::filledBox);
    rt::drawLine(x, y + 4, x + 9, y + 5, rt::white, rt::LineShape::filledBox);
}

// Lies inside the 14 x 14 square of a digit at the same place, so drawing that digit covers it.
void drawAnswerCursor(int x, int y) {
    rt::drawLine(x + 2, y + 10, x + 10, y + 11, rt::white, rt::LineShape::filledBox);
}

void drawFactProblem() {
    const Fact& f = current;
    if (f.layout == Layout::inLine) {
        drawDigit(f.first, 30, 156);
        drawTimesSign(44, 156);
        drawDigit(f.second, 60, 156);
        drawEqualsSign(80, 156);
    } else {
        drawDigit(f.first, 210, 102);
        drawDigit(f.second, 210, 115);
        drawTimesSign(190, 115);
        rt::drawLine(190, 130, 225, 131, rt::white, rt::LineShape::filledBox);
    }
}

Point answerPosition(int option) {
    const bool doItYourself = option == Option::doItYourself;
    if (current.layout == Layout::inLine) return {95, doItYourself ? 155 : 156};
    // Stacked answers are right-aligned under the factors at x = 210.
    const int x = current.productDigits.size() > 1 ? 198 : 210;
    // A two-digit product starts at 198 so that its second digit, 12 pixels on, lands at 210.
    return {x, doItYourself ? 136 : 133};
}

void drawCountingGrid(int option) {
    Fact& f = current;
    f.symbol = wholePart(6 * rt::random() + 1);
    // A ninth row of objects in the demonstration fills pixel rows 144 to 151, just above the
    // frame's inner edge at 153.
    const int bottom = option == Option::demonstration ? 155 : 147;
    const int colour = option == Option::speedDrill ? rt::cyan : rt::magenta;
    for (int i = 0; i < 3; ++i) rt::drawLine(32 + i, 74 + i, 183 - i, bottom - i, colour, rt::LineShape::box);
    if (option == Option::speedDrill) return;
    for (int k = 1; k <= f.second; ++k) {
        rt::setCursor(9, 2 * k + 4);
        rt::print(std::to_string(k));
    }
    const std::string object(1, char(f.symbol));
    for (int i = 1; i <= f.first; ++i)
        for (int k = 1; k <= f.second; ++k) {
            rt::setCursor(10 + i, 2 * k + 4);
            rt::print(object);
        }
}

void buildTitleBanner(rt::DataReader& data) {
    // The second table run is the striped bar under the words; the rows between the two
    // runs stay blank.
    rt::buildPicture(rt::shared().programTitlePicture, catalogue::picture("timesTablesTitlePicture"), data);
}

}  // namespace timesdrill
