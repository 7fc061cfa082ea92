// The decimal multiplication tutor: a four-digit decimal times a two-digit decimal, worked
// as a whole-number product and finished by placing the decimal point with the arrow keys.
#pragma once

#include "lesson/lesson.h"

namespace pointprod {

// The whole program, from start-up to the hand-over to the menu.
void runPointprod();
// How the shared routines behave in this program.
const lesson::Form& form();
// Start-up: the pictures, then the option names.
void readOwnData();

}  // namespace pointprod
