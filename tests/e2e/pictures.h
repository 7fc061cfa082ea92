// Reads the lessons' big 14 x 14 digits back from a screen by matching them against the
// shared digit pictures that `start` builds.
#pragma once

#include <optional>
#include <string>

#include "runtime/screen.h"

namespace e2e {

// The digit whose top-left corner is (x, y): its white (colour 3) pixels in the 14 x 14
// box are compared with each digit picture's strokes. Nothing when no picture is close, or
// when two are equally close.
std::optional<int> readDigit(const rt::Screen& screen, int x, int y);

// A row of digits `pitch` pixels apart, the first at (x, y), as text; '?' for a box that
// holds no readable digit and nothing for an empty (black) box.
std::string readDigits(const rt::Screen& screen, int x, int y, int count, int pitch = 16);

}  // namespace e2e
