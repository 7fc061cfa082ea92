// Drawing a decimal problem at random, working it out, and setting it out on the screen.
#include "pointprod/problem.h"

#include "lesson/board.h"
#include "runtime/picture_catalogue.h"
#include "runtime/runtime.h"

namespace pointprod {

namespace {
ProgramState state;
const rt::FreshEachProgram freshState{[] { state = ProgramState{}; }};
}  // namespace

ProgramState& program() { return state; }

// ---- start-up ----------------------------------------------------------------------------------

void buildLessonPictures(rt::DataReader& data) {
    ProgramState& own = program();
    // The three builds draw on one reader in turn, and readOwnData goes on to read the option
    // names from it, so their order has to follow the order of the data.
    lesson::buildTimesSign(own.timesSignPicture, data);
    rt::buildPicture(own.pointerPicture, catalogue::picture("pointerPicture"), data);
    rt::buildPicture(rt::shared().programTitlePicture, catalogue::picture("decimalsTitlePicture"), data);
}

// ---- the problem ---------------------------------------------------------------------------------

namespace {
// The product and partial products of the drawn digits and places.
void workOutProblem(DecimalProblem& p) {
    // One to four places and one or two give two to six together.
    p.productPlaces = p.topPlaces + p.bottomPlaces;
    p.productDigits = std::to_string(std::stol(p.topDigits) * std::stol(p.bottomDigits));
    // Only a five-digit product with six places needs it: .0 and the five digits.
    if (p.productPlaces > p.productLength()) p.productDigits = "0" + p.productDigits;
    // Long multiplication from the right, one row for each bottom digit: 8 x 7 with 5 carried is
    // 61, so 1 is stored and 6 carried on.
    for (int i = 2; i >= 1; --i) {
        int carry = 0;
        for (int j = 4; j >= 1; --j) {
            int product = p.bottomDigit(i) * p.topDigit(j) + carry;
            p.partialDigits[std::size_t(i)][std::size_t(j)] = product % 10;
            carry = product / 10;
        }
        // What is carried past the leftmost top digit is kept apart from the four digits; it is 0
        // when nothing is left over.
        p.partialCarries[std::size_t(i)] = carry;
    }
}
}  // namespace

std::string DecimalProblem::factorText() const {
    auto withPoint = [](const std::string& digits, int places) {
        // Needs places to be no more than the digits: "1234" with 2 places gives "12.34", with 4
        // an empty whole part and so "0.1234".
        std::string whole = digits.substr(0, digits.size() - std::size_t(places));
        return (whole.empty() ? "0" : whole) + "." + digits.substr(whole.size());
    };
    return withPoint(topDigits, topPlaces) + "x" + withPoint(bottomDigits, bottomPlaces);
}

void newDecimalProblem() {
    DecimalProblem next;
    // Cutting off the fraction gives 0 or 1, so 1 or 2 places; the top factor gets 1 to 4 the same
    // way.
    next.bottomPlaces = int(2 * rt::random()) + 1;
    next.bottomDigits = lesson::randomDigits(2);
    next.topPlaces = int(4 * rt::random()) + 1;
    next.topDigits = lesson::randomDigits(4);
    workOutProblem(next);
    problem() = next;
}

// ---- marks -----------------------------------------------------------------------------------------

void drawDecimalMark(int n, int rowTop, MarkRow row, int colour) {
    // Each place is a 16-pixel column counted from the right end: two places in the product put
    // the mark's right edge at 294 - 32 = 262. Colour 0 serves to take a mark away again.
    int e = (row == MarkRow::product ? 294 : 292) - 16 * n;
    rt::drawLine(e - 2, rowTop + 9, e, rowTop + 11, colour, rt::LineShape::filledBox);
}

void drawProblemFrame(const DecimalProblem& p, int option) {
    const int markColour = option == 3 ? 3 : 2;
    for (int j = 1; j <= 4; ++j) lesson::writeDigit(p.topDigit(j), topDigitX(j), lesson::upperFactorY);
    // With four places the mark comes before all four digits; the 0 that factorText puts there is
    // not drawn.
    drawDecimalMark(p.topPlaces, lesson::upperFactorY, MarkRow::factor, markColour);
    for (int i = 1; i <= 2; ++i) lesson::writeDigit(p.bottomDigit(i), bottomDigitX(i), lesson::lowerFactorY);
    drawDecimalMark(p.bottomPlaces, lesson::lowerFactorY, MarkRow::factor, markColour);
    lesson::drawFactorsLine(4, 0);
    lesson::drawTimesSign(program().timesSignPicture, 0);
}

}  // namespace pointprod
