// prodsheet: prints a worksheet and an answer sheet of long multiplication problems with
// the digit counts and problem count the user chooses, then hands back to menu.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "lesson/lesson.h"
#include "runtime/print_items.h"
#include "worksheets/worksheet.h"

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

// The worksheet of `problems`, three a row, and its answer sheet on `out`, the numbers in
// fields wide enough for multiplicands of `largeDigits` digits (2 to 5); a name given stands
// on the name line and over the answers. A plain routine, for the program and for a caller
// that makes sheets without running one.
void printLongMultiplication(rt::PrinterStream& out, const std::vector<Problem>& problems, int largeDigits,
                             const worksheet::SheetTitles& titles, const std::string& name);

// Draws problems(1..problemCount) for the digit counts and multiplier choice in choices().
void makeProblems();

}  // namespace prodsheet
