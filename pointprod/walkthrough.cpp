// The walk through the whole-number multiplication: one partial product for each lower
// digit, right one first, the placeholder zero, and the sum.
#include <string>

#include "lesson/board.h"
#include "lesson/lesson.h"
#include "pointprod/teaching.h"
#include "runtime/runtime.h"

namespace pointprod {

namespace {

// The pause after each "Multiply" message, or in answers only before each partial product.
void pauseBeforePartial(int option) {
    if (option == Option::demonstration) lesson::pause();
    else lesson::pauseHalf();
}

void showPartialProduct(const DecimalProblem& p, int k, int shift, int y) {
    for (int j = 4; j >= 1; --j) lesson::writeDigit(p.partialDigit(k, j), topDigitX(j) - shift, y);
    if (p.partialCarry(k) != 0) lesson::writeDigit(p.partialCarry(k), topDigitX(0) - shift, y);
}

void showProduct(const DecimalProblem& p) {
    const int length = p.productLength();
    for (int k = 1; k <= length; ++k)
        lesson::writeDigit(p.productDigits[std::size_t(length - k)] - '0', productDigitX(k), lesson::productY);
}

}  // namespace

void walkPartialProducts(const DecimalProblem& p, int option) {
    for (int k = 2; k >= 1; --k) {
        // The second partial product stands one column further left, its message lower.
        const bool second = k == 1;
        const int shift = second ? lesson::digitPitch : 0, messageRow = second ? 13 : 11;
        const int y = second ? lesson::secondPartialY : lesson::firstPartialY;
        if (option != Option::answersOnly) {
            rt::setCursor(messageRow, 1);
            rt::printLine("Multiply ", p.topDigits, " by ", std::to_string(p.bottomDigit(k)) + (second ? "0" : ""));
        }
        pauseBeforePartial(option);
        lesson::highlightDigit(p.bottomDigit(k), bottomDigitX(k), lesson::lowerFactorY);
        showPartialProduct(p, k, shift, y);
        if (option == Option::demonstration) lesson::pause();
        if (!second) lesson::writeDigit(0, lesson::onesDigitX, lesson::secondPartialY);
        // The lower factor's point at one place touches the strokes of its left digit, and
        // a fill from inside the digit would run into it.
        lesson::unhighlightDigit(p.bottomDigit(k), bottomDigitX(k), lesson::lowerFactorY, lesson::Unhighlight::byRedraw);
    }

    if (option != Option::answersOnly) {
        rt::setCursor(15, 1);
        rt::printLine(option == Option::demonstration ? "Add partial products." : "Add:");
    }
    lesson::drawPartialProductsLine(p.productLength(), 0);
    showProduct(p);
    if (option == Option::demonstration) lesson::pause();
}

}  // namespace pointprod
