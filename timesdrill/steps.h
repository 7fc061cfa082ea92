// The steps the counting lessons and the speed drill share: text at a cell, black boxes,
// the prompt row and the answer entry.
#pragma once

#include <string>

#include "lesson/lesson.h"
#include "timesdrill/facts.h"

namespace timesdrill {

void printAtCell(int row, int column, const std::string& text);
void fillBlack(int x1, int y1, int x2, int y2);

// Blanks the messages of text row 9, right of the column labels (wider in the drill).
void clearPromptRow();
// The same row as the speed drill uses it, whatever the option.
void clearDrillPromptRow();

enum class Erasing { notAllowed, allowed };

// A digit 0-9 typed into an answer, or an erase for Backspace when erasing is allowed;
// every other key is skipped without a sound.
lesson::EntryKey readEntryKey(Erasing erasing);

// Where the answer cursor goes once a digit is read: wiped with the space around it
// (the in-line layout of Do it yourself), or left for the digit to cover.
enum class CursorRemoval { wipe, coveredByDigit };
// The whole answer typed from `start`, judged only once complete; Backspace starts it
// again. True when a digit was wrong.
bool enterWholeAnswer(Point start, CursorRemoval removal);

}  // namespace timesdrill
