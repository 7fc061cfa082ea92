// The package's own menu between the launcher and the lessons: it asks who is playing,
// shows how the student stands in each lesson, and starts the chosen program.
#pragma once

#include <span>

#include "runtime/program.h"

namespace menu {

// The choices: a digit each for the programs with a menu place, then "Someone else plays"
// and "Exit".
constexpr int choiceCount(std::span<const rt::Program> programs) {
    int count = 2;
    for (const rt::Program& p : programs) count += p.menuPlace > 0;
    return count;
}

// Where the list of choices stands: a row each choice and scored mode, below the corner
// picture (row 9 at the highest). It ends on row 21 with a blank row before "Someone else
// plays", the prompt on row 23 and the loading line below it; a longer list gives up the
// blank row first, then ends a row lower with the prompt and the loading line below it.
struct ChoiceLayout {
    int firstRow, gapRows, lastRow, promptRow, loadingRow;
};
constexpr int topmostChoiceRow = 9;
constexpr ChoiceLayout choiceLayout(std::span<const rt::Program> programs) {
    int rows = choiceCount(programs);
    for (const rt::Program& p : programs)
        if (p.menuPlace > 0) rows += p.scoredModeCount();
    if (21 - rows >= topmostChoiceRow) return {21 - rows, 1, 21, 23, 24};
    if (22 - rows >= topmostChoiceRow) return {22 - rows, 0, 21, 23, 24};
    return {23 - rows, 0, 22, 24, 25};
}
// Whether the list fits its part of the screen, and every choice is one key.
constexpr bool choicesFit(std::span<const rt::Program> programs) {
    return choiceLayout(programs).firstRow >= topmostChoiceRow && choiceCount(programs) <= 9;
}

// The whole program: the student's name and class when none is known yet, then the
// choices until one hands over to a program or ends the package. Never returns.
void runMenu();

// Fills guidePicture and donePicture of the shared picture set from menu's own art.
void buildMenuPictures();

}  // namespace menu
