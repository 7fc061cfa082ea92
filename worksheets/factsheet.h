// factsheet: prints a worksheet and an answer sheet of 72 multiplication facts or 63
// division facts in a random order, then hands back to menu.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "lesson/lesson.h"
#include "runtime/print_items.h"
#include "worksheets/worksheet.h"

namespace factsheet {

void runFactsheet();
// How the shared routines behave in this program.
const lesson::Form& form();

// The multiplication sheet of the facts order(1..72) and its answer sheet on `out`; a name
// given stands on the name line and over the answers. A plain routine, for the program and
// for a caller that makes sheets without running one.
using SheetTitles = worksheet::SheetTitles;
void printMultiplicationFacts(rt::PrinterStream& out, const SheetTitles& titles, const std::string& name);
// The fact tables from the built-in data, for a caller that does not run the program;
// multiplication fact 10a + b + 1 is a x b.
void readFactTables();
// Puts `entries` as order(1..), the rest 0.
void setOrder(const std::vector<int>& entries);

// Fills order(1..n) with a random permutation of 1..n.
void shuffleOrder(int n);
// order(i) for i = 1..100, as the last shuffle left it.
const std::array<int, 101>& order();

}  // namespace factsheet
