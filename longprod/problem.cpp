// Drawing a problem at random, working it out in advance, and placing it on the board.
#include "longprod/problem.h"

#include "lesson/lesson.h"
#include "runtime/runtime.h"

namespace longprod {

ProgramState& program() {
    static ProgramState state;
    return state;
}

namespace {

// A factor never holds the digit 0, so every column has a fact worth doing.
std::string randomDigits(int count) {
    std::string digits;
    for (int k = 0; k < count; ++k) digits += char('0' + int(9 * rt::random()) + 1);
    return digits;
}

}  // namespace

void newLongProblem() {
    LongProblem& p = problem();
    LongProblem next;
    next.largerCount = p.largerCount;
    next.smallerCount = p.smallerCount;
    // Times 1 teaches nothing; 11 and up are fine.
    do next.smallerText = randomDigits(next.smallerCount);
    while (next.smallerText == "1");
    next.largerText = randomDigits(next.largerCount);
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

int boardShift(int option) { return option == 3 ? 8 : 0; }

int boardY(BoardRow row, int option) {
    static constexpr int rowY[] = {64, 80, 99, 115, 137};
    return rowY[row] + boardShift(option);
}

int factorDigitX(int count, int k) { return 293 - 16 * count + 16 * (k - 1); }

void writeDigit(int digit, int x, int y) {
    lesson::toggleDigit(digit, x, y);
    lesson::fillDigit(x, y);
}

void drawLongProblem(int option) {
    const LongProblem& p = problem();
    for (int k = 1; k <= p.largerCount; ++k)
        writeDigit(p.largerDigit(k), factorDigitX(p.largerCount, k), boardY(largerRow, option));
    for (int k = 1; k <= p.smallerCount; ++k)
        writeDigit(p.smallerDigit(k), factorDigitX(p.smallerCount, k), boardY(smallerRow, option));
    int s = boardShift(option);
    rt::drawLine(293 - 16 * p.largerCount, 96 + s, 290, 97 + s, 3, rt::LineShape::filledBox);
    rt::drawImage(246, 85 + s, program().timesSignPicture, rt::actionXor);
}

void drawPartialProductsLine(int option) {
    int s = boardShift(option), digits = int(problem().productText.size());
    rt::drawLine(290 - 16 * digits, 129 + s, 290, 130 + s, 3, rt::LineShape::filledBox);
}

}  // namespace longprod
