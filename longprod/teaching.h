// The board work the teaching routines share: the passes and their columns, the fact line,
// the product cells and the work area.
#pragma once

#include <optional>
#include <string>

#include "lesson/lesson.h"

namespace longprod {

// Starts the tutoring state of a problem, the first pass heading on `headingRow`.
void resetTutoring(int headingRow);
// ---- a pass ---------------------------------------------------------------------------------
// After its heading: the next heading row and zeros, the smaller digit highlighted, the carry
// row cleared.
void startPass(int option);
// The leading digit of the partial product, when it is not 0, one column left of the rest.
void writeLeadingDigit(int digit, int option);
// The placeholder 0 in the ones column of the second partial product.
void writePlaceholder(int option);
// Ends a pass: the smaller digit white again, the tutoring moved on under the next smaller
// digit, the heading row blanked.
void endPass(int option);

// ---- a column -------------------------------------------------------------------------------
// Names the column of larger digit j and highlights that digit.
void startColumn(int j, int option);
// `digit` into the column's cell, the larger digit white again, the message row blanked; a
// carry, when there is one, is told, printed over the next column to the left and left to
// stand; then the tutoring moves on to that column. The demonstration pauses after the
// cell and before the carry.
void finishColumn(int j, int digit, std::optional<int> carry, int option);

// ---- the fact line --------------------------------------------------------------------------
// The text row where a pass asks its facts.
int factLine();
struct FactAnswer {
    std::string typed, correct;
};
// Asks smallerDigit X largerDigit (+ shownCarry) = on the fact line, for the column in hand;
// the correct answer counts the true carry into that column.
FactAnswer readFactAnswer(int smallerDigit, int largerDigit, int shownCarry, int column);

// ---- the product cells ----------------------------------------------------------------------
// Marks the product cell in hand and reads its key. On the erase, the entry so far is
// cleared and the tutoring x is back at the ones cell; the caller starts again there.
lesson::EntryKey readProductKey(int y);
// The product cell just left of the tutoring x, at pixel row y, blank again.
void clearCell(int y);
// `digit` into the marked cell, the marker gone, the tutoring x on the next cell left.
void writeProductDigit(int digit, int y);

// ---- the work area ----------------------------------------------------------------------------
void clearWorkArea();

}  // namespace longprod
