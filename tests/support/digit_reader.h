// Reads the big 14 x 14 digits the lessons draw, against the digit pictures `start` built.
#pragma once

#include <string>

#include "runtime/screen.h"

namespace testkit {

// The part of a digit's cell that is compared (cell pixels, inclusive), so that what a
// lesson draws beside a digit (a comma, a decimal point, the next digit) does not count;
// and whether a highlighted digit (strokes in colour 2) reads as 'h'.
struct DigitWindow {
    int left, top, right, bottom;
    bool readsHighlight;
};

// The digit whose cell starts at (x, y): '0'-'9' in white strokes on black, 'h' highlighted,
// ' ' when the window is all black, '?' for anything else.
char bigDigitAt(const rt::Screen& screen, int x, int y, const DigitWindow& window);
// `count` digit cells `pitch` pixels apart, the leftmost at x.
std::string bigDigitsAt(const rt::Screen& screen, int x, int y, int count, int pitch, const DigitWindow& window);

}  // namespace testkit
