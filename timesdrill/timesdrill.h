// The times tables tutor: the one-digit facts shown as rows of objects to count, checked
// with and without help, and a scored speed drill.
#pragma once

#include "lesson/lesson.h"

namespace timesdrill {

// The whole program, from the hand-over by the menu to the hand-over back.
void runTimesdrill();
// How the shared routines behave in this program.
const lesson::Form& form();

}  // namespace timesdrill
