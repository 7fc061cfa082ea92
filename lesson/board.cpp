/*
 * Draws the digits, lines and times sign of the lesson board through the runtime. Digits rest on
 * exclusive-or, so a second toggle at the same place changes what the first one drew, and every
 * fill or redraw must use the coordinates of the drawing before it.
 */
#include "lesson/board.h"

#include "lesson/lesson.h"
#include "runtime/picture_catalogue.h"
#include "runtime/runtime.h"

namespace lesson {

std::string randomDigits(int count) {
    std::string digits;
    // The range 1 to 9 needs rt::random() to stay below 1: 0.5 gives int(4.5) + 1 = 5, while 1.0
    // would give the character after '9'.
    for (int k = 0; k < count; ++k) digits += char('0' + int(9 * rt::random()) + 1);
    return digits;
}

void writeDigit(int digit, int x, int y) { writeDigitAfter([] {}, digit, x, y); }

void writeDigitAfter(void (*wait)(), int digit, int x, int y) {
    toggleDigit(digit, x, y);
    wait();
    fillDigit(x, y);
}

void highlightDigit(int digit, int x, int y) { toggleDigit(digit, x, y); }

void unhighlightDigit(int digit, int x, int y, Unhighlight how) {
    if (how == Unhighlight::byRedraw) toggleDigit(digit, x, y);
    else fillDigit(x, y);
}

namespace {
// The lines end under the right edge of the ones digits.
constexpr int lineRightX = 290, factorsLineY = 96, partialProductsLineY = 129;

void drawLineLeftOf(int leftX, int y) {
    rt::drawLine(leftX, y, lineRightX, y + 1, rt::white, rt::LineShape::filledBox);
}
}  // namespace

void drawFactorsLine(int digits, int shiftY) { drawLineLeftOf(digitX(digits - 1), factorsLineY + shiftY); }

void drawPartialProductsLine(int digits, int shiftY) {
    // Four digits start the line at 290 - 16 * 4 = 226.
    drawLineLeftOf(lineRightX - digitPitch * digits, partialProductsLineY + shiftY);
}

void buildTimesSign(rt::ImageBlock& picture, rt::DataReader& data) {
    rt::buildPicture(picture, catalogue::picture("timesSignPicture"), data);
}

void drawTimesSign(const rt::ImageBlock& picture, int shiftY) {
    rt::drawImage(246, 85 + shiftY, picture, rt::actionXor);
}

}  // namespace lesson
