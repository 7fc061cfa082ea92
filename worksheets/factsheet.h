// factsheet: prints a worksheet and an answer sheet of 72 multiplication facts or 63
// division facts in a random order, then hands back to menu.
#pragma once

#include <array>

#include "lesson/lesson.h"

namespace factsheet {

void runFactsheet();
// How the shared routines behave in this program.
const lesson::Form& form();

// Fills order(1..n) with a random permutation of 1..n.
void shuffleOrder(int n);
// order(i) for i = 1..100, as the last shuffle left it.
const std::array<int, 101>& order();

}  // namespace factsheet
