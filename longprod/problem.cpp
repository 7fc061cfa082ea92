// Drawing a problem at random, working it out in advance, and placing it on the board.
#include "longprod/problem.h"

#include "lesson/board.h"
#include "runtime/runtime.h"

namespace longprod {

namespace {
ProgramState state;
const rt::FreshEachProgram freshState{[] { state = ProgramState{}; }};
}  // namespace

ProgramState& program() { return state; }

void newLongProblem() {
    LongProblem& p = problem();
    LongProblem next;
    next.largerCount = p.largerCount;
    next.smallerCount = p.smallerCount;
    // Times 1 teaches nothing; 11 and up are fine.
    do next.smallerText = lesson::randomDigits(next.smallerCount);
    while (next.smallerText == "1");
    next.largerText = lesson::randomDigits(next.largerCount);
    next.productText = std::to_string(std::stol(next.largerText) * std::stol(next.smallerText));

    for (int i = next.smallerCount; i >= 1; --i) {
        for (int j = next.largerCount; j >= 1; --j) {
            next.columnSum[i][j] = next.smallerDigit(i) * next.largerDigit(j) + next.carryIn[i][j];
            next.carryIn[i][j - 1] = next.columnSum[i][j] / 10;
            next.resultDigit[i][j] = next.columnSum[i][j] % 10;
        }
        next.resultDigit[i][0] = next.carryIn[i][0];
    }
    p = next;
}

int boardShift(int option) { return option == 3 ? stepByStepShift : 0; }

int boardY(BoardRow row, int option) {
    static constexpr int rowY[] = {lesson::upperFactorY, lesson::lowerFactorY, lesson::firstPartialY,
                                   lesson::secondPartialY, lesson::productY};
    return rowY[row] + boardShift(option);
}

int factorDigitX(int count, int k) { return lesson::digitX(count - k); }

void drawLongProblem(int option) {
    const LongProblem& p = problem();
    for (int k = 1; k <= p.largerCount; ++k)
        lesson::writeDigit(p.largerDigit(k), factorDigitX(p.largerCount, k), boardY(largerRow, option));
    for (int k = 1; k <= p.smallerCount; ++k)
        lesson::writeDigit(p.smallerDigit(k), factorDigitX(p.smallerCount, k), boardY(smallerRow, option));
    lesson::drawFactorsLine(p.largerCount, boardShift(option));
    lesson::drawTimesSign(program().timesSignPicture, boardShift(option));
}

void drawPartialProductsLine(int option) {
    lesson::drawPartialProductsLine(int(problem().productText.size()), boardShift(option));
}

void drawProductComma(int option) {
    if (problem().productText.size() <= 3) return;
    const int x = option == 2 ? examplesCommaX : commaX;
    rt::drawImage(x, commaY + boardShift(option), program().commaPicture, rt::actionXor);
}

namespace {
// The carry row over the larger number, as a pass clears it: with the pixel row above it.
constexpr int carryRowLeft = 205, carryRowRight = 279, carryRowTop = 55, carryRowBottom = 63;
// As the addition clears it: with the top two pixel rows of the larger number's cells.
constexpr int carriesLeft = 200, carriesRight = 278, carriesTop = 56, carriesBottom = 65;
}  // namespace

void clearCarryRow(int option) {
    const int s = boardShift(option);
    rt::drawLine(carryRowLeft, carryRowTop + s, carryRowRight, carryRowBottom + s, 0, rt::LineShape::filledBox);
}

void clearCarriesBeforeAddition(int option) {
    const int s = boardShift(option);
    rt::drawLine(carriesLeft, carriesTop + s, carriesRight, carriesBottom + s, 0, rt::LineShape::filledBox);
}

}  // namespace longprod
