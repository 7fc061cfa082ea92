/*
 * Reads the drill line's state from fixed places on the screen, by text, digits and pixel colours.
 */
#include "tests/e2e/drill_line.h"

#include "tests/e2e/pictures.h"
#include "tests/support/screen_reader.h"

namespace e2e::drill {

bool waitsForAnswer(const rt::Screen& s) {
    // 19 spaces and the prompt's 12 characters make 31; the cursor's pixel at lineY + 10 lies
    // below the area that must hold no colour 3.
    return testkit::rowText(s, 9).substr(0, 31) == std::string(19, ' ') + "Your answer?" &&
           readDigit(s, firstX, lineY) && readDigit(s, secondX, lineY) &&
           testkit::countColour(s, answerX, lineY, answerX + 40, lineY + 9, 3) == 0 &&
           s.pixel(answerX + 2, lineY + 10) == 3;
}

std::string scoreShown(const rt::Screen& s) { return testkit::rowText(s, 4, 3, 6); }

}  // namespace e2e::drill
