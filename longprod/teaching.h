// The four teaching routines of the options and the pieces of the board work they share:
// the fact line, the product cells and the work area.
#pragma once

#include <string>

namespace longprod {

void runDemonstration();  // option 1
void runExamples();       // option 2
void runStepByStep();     // option 3
void runAnswersOnly();    // option 4

// Starts the tutoring state of a problem, the first pass heading on `headingRow`.
void resetTutoring(int headingRow);
// Moves the tutoring state on to the second pass, under the smaller number's tens digit.
void advancePass();

// The text row where a pass asks its facts.
int factLine();
struct FactAnswer {
    std::string typed, correct;
};
// Asks smallerDigit X largerDigit (+ shownCarry) = on the fact line, for the column in hand;
// the correct answer counts the true carry into that column.
FactAnswer readFactAnswer(int smallerDigit, int largerDigit, int shownCarry, int column);

// The product cell just left of the tutoring x, at pixel row y.
void drawCellMarker(int y);
void eraseCellMarker(int y);
void clearCell(int y);
// The rows the product entry has filled, from the cell in hand to the ones cell.
void clearProductEntry(int y);
void clearWorkArea();

// The product with a comma before its last three digits when it has more than three.
std::string productWithComma(const std::string& product);

}  // namespace longprod
