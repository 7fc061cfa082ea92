// The four teaching routines of the options and the pieces of the board work they share:
// the fact line, the product cells and the work area.
#pragma once

#include <string>

#include "lesson/lesson.h"

namespace longprod {

void runDemonstration();  // option 1
void runExamples();       // option 2
void runStepByStep();     // option 3
void runAnswersOnly();    // option 4

// Starts the tutoring state of a problem, the first pass heading on `headingRow`.
void resetTutoring(int headingRow);
// Ends a pass whose smaller digit stands highlighted on pixel row `smallerY`: the digit is
// white again, the tutoring moves on under the next smaller digit, the heading row is blanked.
void endPass(int smallerY);

// A digit that shows in colour 1 for `wait` before it turns white (leading digits, the
// placeholder).
void writeDigitAfter(void (*wait)(), int digit, int x, int y);

// The text row where a pass asks its facts.
int factLine();
struct FactAnswer {
    std::string typed, correct;
};
// Asks smallerDigit X largerDigit (+ shownCarry) = on the fact line, for the column in hand;
// the correct answer counts the true carry into that column.
FactAnswer readFactAnswer(int smallerDigit, int largerDigit, int shownCarry, int column);

// A key for an answer cell: a digit or an erase. Enter, which the digit entry returns
// while the problem count is a single digit, is no answer to a cell and is passed over
// rather than printed off the line or taken for a digit.
lesson::EntryKey readKeyPassingEnter(lesson::EntryKey (*read)());
// Marks the product cell in hand and reads its key. On the erase, the entry so far is
// cleared and the tutoring x is back at the ones cell; the caller starts again there.
lesson::EntryKey readProductKey(int y);

// The product cell just left of the tutoring x, at pixel row y.
void drawCellMarker(int y);
void eraseCellMarker(int y);
void clearCell(int y);
void clearWorkArea();

// The product with a comma before its last three digits when it has more than three.
std::string productWithComma(const std::string& product);

}  // namespace longprod
