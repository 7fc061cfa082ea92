// The package's own menu between the launcher and the lessons: it asks who is playing,
// shows how the student stands in each lesson, and starts the chosen program.
#pragma once

#include <span>

#include "runtime/program.h"

namespace menu {

// The list of choices ends on row 21, above the prompt on row 23; it starts higher the more
// programs and scored modes it lists, at most up to row 7, under the heading.
constexpr int lastChoiceRow = 21, topmostChoiceRow = 7, choicePromptRow = 23, loadingRow = 24;

// The choices: a digit each for the programs with a menu place, then "Someone else plays"
// and "Exit".
constexpr int choiceCount(std::span<const rt::Program> programs) {
    int count = 2;
    for (const rt::Program& p : programs) count += p.menuPlace > 0;
    return count;
}
// A row each choice and scored mode, and a blank one before "Someone else plays".
constexpr int firstChoiceRow(std::span<const rt::Program> programs) {
    int rows = choiceCount(programs) + 1;
    for (const rt::Program& p : programs)
        if (p.menuPlace > 0) rows += p.scoredModeCount();
    return lastChoiceRow + 1 - rows;
}
// Whether the list fits its part of the screen, and every choice is one key.
constexpr bool choicesFit(std::span<const rt::Program> programs) {
    return firstChoiceRow(programs) >= topmostChoiceRow && choiceCount(programs) <= 9;
}

// The whole program: the student's name and class when none is known yet, then the
// choices until one hands over to a program or ends the package. Never returns.
void runMenu();

// Fills guidePicture and donePicture of the shared picture set from menu's own art.
void buildMenuPictures();

}  // namespace menu
