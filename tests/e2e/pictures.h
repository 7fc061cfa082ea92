// Reads the shared pictures back from a screen: the lessons' big 14 x 14 digits, matched
// against the digit pictures that `start` builds, and whole pictures at their places.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/handover.h"
#include "runtime/screen.h"

namespace e2e {

// The digit whose top-left corner is (x, y): its white (colour 3) pixels in the 14 x 14
// box are compared with each digit picture's strokes. Nothing when no picture is close, or
// when two are equally close.
std::optional<int> readDigit(const rt::Screen& screen, int x, int y);

// A row of digits `pitch` pixels apart, the first at (x, y), as text; '?' for a box that
// holds no readable digit and nothing for an empty (black) box.
std::string readDigits(const rt::Screen& screen, int x, int y, int count, int pitch = 16);

// A digit found in a row of the screen, and the x of its box's left edge.
struct FoundDigit {
    int x, digit;
};

// Every digit picture standing exactly, with its top at y, anywhere in the row, left to
// right: found by its pixels alone, whatever places the program gives its digits.
std::vector<FoundDigit> findDigits(const rt::Screen& screen, int y);

// The digits findDigits finds, as text.
std::string digitText(const std::vector<FoundDigit>& digits);

// The x of every square of 3 x 3 pixels of `colour` whose top is at y, left to right (a
// wider patch once, at its left edge).
std::vector<int> findSquares(const rt::Screen& screen, int y, int colour);

// The shared values as a lesson finds them after `start` and `menu` (test kit's block).
const rt::HandOverValues& packageValues();

// Whether the picture stands with its top-left corner at (x, y), pixel for pixel.
bool showsPicture(const rt::Screen& screen, const rt::ImageBlock& picture, int x, int y);

}  // namespace e2e
