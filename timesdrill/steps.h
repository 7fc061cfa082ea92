// One problem of each option on the current fact: the counting lessons (Demonstration,
// Examples with help, Do it yourself) and one fact of the speed drill, with the answer
// entry, the prompt row and the close of a problem that they share.
#pragma once

#include <string>

#include "lesson/lesson.h"
#include "timesdrill/facts.h"

namespace timesdrill {

enum class Erasing { notAllowed, allowed };

// A digit 0-9 typed into an answer, or an erase for Backspace when erasing is allowed;
// every other key is skipped without a sound.
lesson::EntryKey readAnswerKey(Erasing erasing);

// Where the answer cursor goes once a digit is read: wiped with the space around it
// (the in-line layout of Do it yourself), or left for the digit to cover.
enum class CursorRemoval { wipe, coveredByDigit };
// The whole answer typed from `start`, judged only once complete; Backspace starts it
// again. True when a digit was wrong.
bool enterWholeAnswer(Point start, CursorRemoval removal);

void printAt(int row, int column, const std::string& text);
void fillBlack(int x1, int y1, int x2, int y2);

// Blanks the messages of text row 9, right of the column labels (wider in the drill).
void clearPromptRow();

// Clears the work area below the title and sets the fact out, with the guide beside it.
void startProblemScreen();
void runDemonstration();
void runExamplesWithHelp();
void runDoItYourself();
// Shows the press-key picture and waits for Space or Esc; true for Esc.
bool bottomPrompt();

// One fact of the speed drill; the first one also draws the frame.
void runSpeedDrillProblem(int problemNumber);

}  // namespace timesdrill
