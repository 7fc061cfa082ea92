// The long multiplication tutor: a number of two to four digits times one of one or two
// digits, worked column by column with carries, placeholder and partial products.
#pragma once

#include "lesson/lesson.h"

namespace longprod {

// The whole program, from start-up to the hand-over to the menu.
void runLongprod();
// How the shared routines behave in this program.
const lesson::Form& form();

// Start-up: the two pictures, the option names, column names and check messages of the
// built-in data.
void readOwnData();
// The title screen's two questions, the digit counts of the whole lesson.
void askDigitCounts();

}  // namespace longprod
