// My Facts: the child's own practice of the facts 0-9 x 0-9 not yet known by heart, asked
// in the speed drill's look among facts the child knows, scored and recorded.
#pragma once

#include "lesson/lesson.h"

namespace myfacts {

// The whole program, from the hand-over by the menu to the hand-over back.
void runMyfacts();
// How the shared routines behave in this program.
const lesson::Form& form();

}  // namespace myfacts
