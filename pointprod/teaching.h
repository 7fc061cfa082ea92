// The teaching of one problem, the same in every option but for its messages and pauses:
// the walk through the partial products and the sum, then the decimal point.
#pragma once

#include "pointprod/problem.h"

namespace pointprod {

// From the first "Multiply" message to the last product digit.
void walkPartialProducts(const DecimalProblem& p, int option);

// Shown in the demonstration; placed by the child in the other options, and corrected in
// the examples with help.
void decimalPointStep(const DecimalProblem& p, int option);

// The child's point at position n (digits to its right) with the pointer under it.
void showPointMark(int n);
void hidePointMark(int n);
// Counts the places from the right with a beep at each; the point stays at the right one.
void stepPointToPlace(const DecimalProblem& p);
// Returns the position at which Enter was pressed; the mark stays.
int movePointWithArrows(const DecimalProblem& p);

}  // namespace pointprod
