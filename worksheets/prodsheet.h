// prodsheet: prints a worksheet and an answer sheet of long multiplication problems with
// the digit counts and problem count the user chooses, then hands back to menu.
#pragma once

#include <array>

#include "lesson/lesson.h"

namespace prodsheet {

void runProdsheet();
// How the shared routines behave in this program.
const lesson::Form& form();

struct Problem {
    int multiplier = 0, multiplicand = 0, product = 0;
};

// The answers to the questions and the problems drawn from them.
struct Choices {
    int largeDigits = 2, smallDigits = 1;
    int problemCount = 3;
    bool sameMultiplier = false;
    std::array<Problem, 22> problems{};  // entries 1 to problemCount
};
Choices& choices();

// Draws problems(1..problemCount) for the digit counts and multiplier choice in choices().
void makeProblems();

}  // namespace prodsheet
