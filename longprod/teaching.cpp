// The board work the teaching routines share.
#include "longprod/teaching.h"

#include "lesson/board.h"
#include "longprod/problem.h"
#include "runtime/runtime.h"

namespace longprod {

namespace {

// The pixel row of the partial product the pass in hand writes.
int partialProductY(int option) { return boardY(firstPartialRow, option) + lesson::digitPitch * tutoring().passNumber; }

// The column messages stand under the work area, or above the lower board.
int columnMessageRow(int option) { return option == Option::stepByStep ? 8 : 20; }

void noPause() {}
// Only the demonstration pauses inside a column.
using Wait = void (*)();
Wait columnPause(int option) { return option == Option::demonstration ? lesson::pause : noPause; }

void blankMessageRow(int option) {
    if (columnMessageRow(option) == 8) lesson::blankRow8();
    else lesson::blankRow20();
}

void tellCarry(int carry, int option) {
    const std::string message = "Carry the " + std::to_string(carry) + ".";
    if (option == Option::stepByStep) {
        lesson::state().messageRow = 8;
        lesson::printCentred(message);
    } else {
        rt::setCursor(columnMessageRow(option), 1);
        rt::printLine(message);
    }
}

// A key for an answer cell: a digit or an erase. Enter, which the digit entry returns
// while the problem count is a single digit, is no answer to a cell and is passed over
// rather than printed off the line or taken for a digit.
lesson::EntryKey readKeyPassingEnter(lesson::EntryKey (*read)()) {
    for (;;) {
        lesson::EntryKey key = read();
        if (!lesson::isEnter(key.text)) return key;
    }
}

// The product cell just left of the tutoring x: a digit's width from one pitch left of
// it, a digit's height from y.
struct Cell {
    int left, right, top, bottom;
};
Cell cellAt(int y) {
    const int x = tutoring().x;
    return {x - lesson::digitPitch, x - 5, y, y + 15};
}

// The marker is the cell's two bottom pixel rows.
void drawCellMarker(int y, int colour) {
    const Cell c = cellAt(y);
    rt::drawLine(c.left, c.bottom, c.right, c.bottom - 1, colour, rt::LineShape::filledBox);
}
void eraseCellMarker(int y) { drawCellMarker(y, rt::black); }

}  // namespace

void resetTutoring(int headingRow) {
    Tutoring& t = tutoring();
    t = Tutoring{};
    t.smallerIndex = problem().smallerCount;
    t.headingRow = headingRow;
}

// ---- a pass -----------------------------------------------------------------------------------

void startPass(int option) {
    Tutoring& t = tutoring();
    t.headingRow += 2;
    t.zerosText += "0";
    lesson::highlightDigit(problem().smallerDigit(t.smallerIndex), t.x, boardY(smallerRow, option));
    clearCarryRow(option);
}

void writeLeadingDigit(int digit, int option) {
    if (digit != 0) lesson::writeDigitAfter(lesson::pauseHalf, digit, tutoring().x, partialProductY(option));
}

void writePlaceholder(int option) {
    lesson::writeDigitAfter(lesson::pause, 0, lesson::onesDigitX, boardY(secondPartialRow, option));
}

void endPass(int option) {
    Tutoring& t = tutoring();
    lesson::unhighlightDigit(problem().smallerDigit(t.smallerIndex), lesson::digitX(t.passNumber),
                             boardY(smallerRow, option), lesson::Unhighlight::byFill);
    ++t.passNumber;
    t.smallerIndex = problem().smallerCount - t.passNumber;
    t.columnShift = lesson::digitPitch;
    t.x = lesson::digitX(t.passNumber);
    t.carryOffset = 0;
    t.columnNameIndex = 1;
    t.studentCarry = 0;
    rt::setCursor(t.headingRow, 1);
    rt::printLine(rt::Spaces{23});
}

// ---- a column ---------------------------------------------------------------------------------

void startColumn(int j, int option) {
    const Tutoring& t = tutoring();
    rt::setCursor(columnMessageRow(option), 1);
    rt::printLine("Multiply the ", program().columnNames[t.columnNameIndex], " column.");
    lesson::highlightDigit(problem().largerDigit(j), t.x + t.columnShift, boardY(largerRow, option));
}

void finishColumn(int j, int digit, std::optional<int> carry, int option) {
    Tutoring& t = tutoring();
    const Wait wait = columnPause(option);
    lesson::writeDigit(digit, t.x, partialProductY(option));
    wait();
    lesson::unhighlightDigit(problem().largerDigit(j), t.x + t.columnShift, boardY(largerRow, option),
                             lesson::Unhighlight::byFill);
    t.x -= lesson::digitPitch;
    blankMessageRow(option);
    if (carry) {
        tellCarry(*carry, option);
        rt::setCursor(carryRow + boardShift(option) / 8, carryColumn + t.carryOffset);
        wait();
        rt::printLine(*carry);
        lesson::pause();
        blankMessageRow(option);
    }
    t.carryOffset -= 2;
    ++t.columnNameIndex;
}

// ---- the fact line ----------------------------------------------------------------------------

int factLine() { return 17 + tutoring().passNumber; }

FactAnswer readFactAnswer(int smallerDigit, int largerDigit, int shownCarry, int column) {
    FactAnswer answer;
    answer.correct = std::to_string(smallerDigit * largerDigit + problem().carryIn[tutoring().smallerIndex][column]);
    std::string fact = std::to_string(smallerDigit) + " X " + std::to_string(largerDigit);
    if (shownCarry != 0) fact += " + " + std::to_string(shownCarry);
    fact += " = ";
    rt::setCursor(factLine(), 1);
    rt::print(rt::Spaces{17});
    rt::setCursor(factLine(), 3);
    rt::print(fact);
    lesson::saveCursor();

    while (answer.typed.size() < answer.correct.size()) {
        lesson::EntryKey key = readKeyPassingEnter(lesson::readDigitPrompted);
        if (key.isErase()) {
            answer.typed.clear();
            lesson::restoreCursor();
            continue;
        }
        rt::print(key.text);
        answer.typed += key.text;
    }
    return answer;
}

// ---- the product cells ------------------------------------------------------------------------

void clearCell(int y) {
    const Cell c = cellAt(y);
    rt::drawLine(c.left, c.top, c.right, c.bottom, rt::black, rt::LineShape::filledBox);
}

void writeProductDigit(int digit, int y) {
    Tutoring& t = tutoring();
    eraseCellMarker(y);
    t.x -= lesson::digitPitch;
    lesson::writeDigit(digit, t.x, y);
}

lesson::EntryKey readProductKey(int y) {
    drawCellMarker(y, rt::cyan);
    // The erase blanks the text cell at the cursor and the one before it, and leaves the
    // cursor one cell further left; the product cells are pictures, so the cursor goes
    // back, or a held Backspace would blank its way up through the board.
    const int row = rt::cursorRow(), column = rt::cursorColumn();
    lesson::EntryKey key = readKeyPassingEnter(lesson::readDigit);
    if (key.isErase()) {
        rt::setCursor(row, column);
        const Cell c = cellAt(y);
        rt::drawLine(c.left, c.top, productEntryX, c.bottom, rt::black, rt::LineShape::filledBox);
        tutoring().x = productEntryX;
    }
    return key;
}

void clearWorkArea() { rt::drawLine(0, workAreaTop, workAreaRight, 199, rt::black, rt::LineShape::filledBox); }

}  // namespace longprod
