// The times tables drill line as timesdrill's speed drill and My Facts draw it, read back
// from a window's screen.
#pragma once

#include <string>

#include "runtime/screen.h"

namespace e2e::drill {

// The factors' big digits at (48, 100) and (88, 100), the answer's from (133, 100).
constexpr int firstX = 48, secondX = 88, answerX = 133, lineY = 100;

// A fact waits for its answer: "Your answer?" on the prompt row, both factors drawn, and
// nothing yet in the answer place but the cursor under its first digit.
bool waitsForAnswer(const rt::Screen& s);

// The score box's "####" at row 4, columns 3 to 6.
std::string scoreShown(const rt::Screen& s);

}  // namespace e2e::drill
