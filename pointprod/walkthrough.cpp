// The walk through the whole-number multiplication: one partial product for each lower
// digit, right one first, the placeholder zero, and the sum.
#include <string>

#include "lesson/lesson.h"
#include "pointprod/teaching.h"
#include "runtime/runtime.h"

namespace pointprod {

namespace {

// The pause after each "Multiply" message, or in answers only before each partial product.
void pauseBeforePartial(int option) {
    if (option == 1) lesson::pause();
    else lesson::pauseHalf();
}

void showPartialProduct(const DecimalProblem& p, int k, int shift, int y) {
    for (int j = 4; j >= 1; --j) showDigit(p.partialDigit(k, j), 213 + 16 * j - shift, y);
    if (p.partialCarry(k) != 0) showDigit(p.partialCarry(k), 213 - shift, y);
}

void showProduct(const DecimalProblem& p) {
    const int length = p.productLength();
    for (int k = 1; k <= length; ++k)
        showDigit(p.productDigits[std::size_t(length - k)] - '0', productDigitX(k), productRowY);
}

}  // namespace

void walkPartialProducts(const DecimalProblem& p, int option) {
    for (int k = 2; k >= 1; --k) {
        // The second partial product stands one column further left, its message lower.
        const bool second = k == 1;
        const int shift = second ? 16 : 0, messageRow = second ? 13 : 11;
        const int y = second ? secondPartialY : firstPartialY;
        if (option != 3) {
            rt::setCursor(messageRow, 1);
            rt::printLine("Multiply ", p.topDigits, " by ", std::to_string(p.bottomDigit(k)) + (second ? "0" : ""));
        }
        pauseBeforePartial(option);
        highlightDigit(p.bottomDigit(k), bottomDigitX(k), bottomRowY);
        showPartialProduct(p, k, shift, y);
        if (option == 1) lesson::pause();
        if (!second) showDigit(0, 277, secondPartialY);
        unhighlightDigit(p.bottomDigit(k), bottomDigitX(k), bottomRowY);
    }

    if (option != 3) {
        rt::setCursor(15, 1);
        rt::printLine(option == 1 ? "Add partial products." : "Add:");
    }
    rt::drawLine(290 - 16 * p.productLength(), 129, 290, 130, 3, rt::LineShape::box);
    showProduct(p);
    if (option == 1) lesson::pause();
}

}  // namespace pointprod
