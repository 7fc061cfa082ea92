// The demonstration and the examples with help: one pass per digit of the smaller number,
// column by column, then the addition of the partial products.
#include "lesson/lesson.h"
#include "longprod/problem.h"
#include "longprod/teaching.h"
#include "runtime/runtime.h"

namespace longprod {

namespace {

enum class Walk { demonstration, examples };

// Options 1 and 2 keep the board at its first place.
int rowY(BoardRow row) { return boardY(row, lesson::state().option); }

// Asks until the fact is right or missed twice; each wrong answer beeps, and the second has the
// right answer printed over it.
void askFact(int j) {
    const LongProblem& p = problem();
    Tutoring& t = tutoring();
    int i = t.smallerIndex;
    for (;;) {
        // The true carry is also the shown one: for 47 X 6 the tens column asks 6 X 4 + 4 and
        // expects 28.
        FactAnswer answer = readFactAnswer(p.smallerDigit(i), p.largerDigit(j), p.carryIn[i][j], j);
        if (answer.typed == answer.correct) return;
        rt::print("\a");
        if (++t.tries < 2) continue;
        t.tries = 0;
        // Back to the cursor saved just after the equals sign, so the right answer covers the
        // typed one, which has as many digits.
        lesson::restoreCursor();
        rt::printLine(answer.correct);
        lesson::state().pauseLength = 1;
        lesson::pause();
        return;
    }
}

void workColumn(Walk walk, int j) {
    const LongProblem& p = problem();
    Tutoring& t = tutoring();
    int i = t.smallerIndex, y = rowY(firstPartialRow) + 16 * t.passNumber;
    rt::setCursor(20, 1);
    rt::printLine("Multiply the ", program().columnNames[t.columnNameIndex], " column.");
    // From the second pass on, the larger digit stands one cell right of the cell being written: x
    // is 261 there, and 261 + 16 gives the ones column at 277.
    lesson::toggleDigit(p.largerDigit(j), t.x + t.columnShift, rowY(largerRow));
    if (walk == Walk::demonstration) {
        lesson::pause();
    } else {
        // A column answered right at the second try leaves tries at 1, so each column starts its
        // own count.
        t.tries = 0;
        askFact(j);
    }
    // The digit comes from the worked problem, not from the typed answer, so a wrong answer never
    // reaches the board.
    writeDigit(p.resultDigit[i][j], t.x, y);
    if (walk == Walk::demonstration) lesson::pause();
    // Must come before x moves, since x still locates the larger digit of this column.
    lesson::fillDigit(t.x + t.columnShift, rowY(largerRow));
    t.x -= 16;
    lesson::blankRow20();

    // The carry out of column j is stored as the carry into j - 1: in 47 X 6 the ones give 42, so
    // 2 is written and 4 carried.
    int carry = p.carryIn[i][j - 1];
    if (carry != 0) {
        rt::setCursor(20, 1);
        rt::printLine("Carry the ", std::to_string(carry), ".");
        rt::setCursor(8, 33 + t.carryOffset);
        if (walk == Walk::demonstration) lesson::pause();
        rt::printLine(carry);
        lesson::pause();
        lesson::blankRow20();
    }
    // Two text columns are the 16 pixels x has just moved; the step is taken without a carry too,
    // to keep both in line.
    t.carryOffset -= 2;
    ++t.columnNameIndex;
}

// Runs after the last column, when x already stands one cell further left; 47 X 6 gets its leading
// 2 here, while a leading 0 stays blank.
void writeLeadingDigit() {
    const Tutoring& t = tutoring();
    int leading = problem().resultDigit[t.smallerIndex][0];
    if (leading != 0) writeDigitAfter(lesson::pauseHalf, leading, t.x, rowY(firstPartialRow) + 16 * t.passNumber);
}

// Returns false when the student left the problem with Esc.
bool workPass(Walk walk) {
    const LongProblem& p = problem();
    Tutoring& t = tutoring();
    int d = p.smallerDigit(t.smallerIndex);
    rt::setCursor(t.headingRow, 1);
    rt::printLine("Multiply ", p.largerText, " by ", std::to_string(d) + t.zerosText);
    t.headingRow += 2;
    t.zerosText += "0";
    lesson::toggleDigit(d, t.x, rowY(smallerRow));
    // Wipes the carries of the previous pass, which would otherwise stand among the new ones.
    rt::drawLine(205, 55, 279, 63, 0, rt::LineShape::filledBox);

    for (int j = p.largerCount; j >= 1; --j) workColumn(walk, j);
    writeLeadingDigit();
    if (walk == Walk::examples) {
        // Must precede endPass, because factLine follows passNumber and would then name the next
        // row.
        rt::setCursor(factLine(), 1);
        rt::print(rt::Spaces{30});
    }
    // With a single smaller digit the partial product is already the product, so there is no
    // prompt and nothing to add.
    if (p.smallerCount == 1) {
        if (walk == Walk::demonstration) lesson::pause();
        return true;
    }

    lesson::bottomPrompt();
    lesson::clearFromRow(20);
    if (lesson::isEsc(lesson::state().keyText)) return false;
    // passNumber still counts the pass just worked, so 0 means the second partial product comes
    // next and needs its ones cell filled.
    if (t.passNumber == 0) {
        rt::setCursor(t.headingRow, 1);
        rt::printLine("Put in a placeholder.");
        writeDigitAfter(lesson::pause, 0, 277, rowY(secondPartialRow));
    }
    endPass(rowY(smallerRow));
    return true;
}

void showProduct() {
    const std::string& product = problem().productText;
    int digits = int(product.size());
    for (int k = digits; k >= 1; --k) {
        // The ones digit lands at 279 and each earlier digit 16 pixels further left.
        writeDigit(product[k - 1] - '0', 279 - 16 * (digits - k), rowY(productRow));
        lesson::pause();
    }
    if (digits > 3) rt::drawImage(244, 148, program().commaPicture, rt::actionXor);
    lesson::pause();
}

// The student types the product from the ones digit leftwards; the board only ever
// receives right digits.
void enterProductWithHelp() {
    const std::string& product = problem().productText;
    Tutoring& t = tutoring();
    const int y = rowY(productRow), digits = int(product.size());
    t.x = 294;
    // The loop has no step of its own: a first miss keeps k, an erase sends it back to the ones
    // digit, and only a written digit lowers it.
    for (int k = digits; k >= 1;) {
        lesson::EntryKey key = readProductKey(y);
        if (key.isErase()) {
            t.tries = 0;
            // readProductKey has already cleared the row and put x back at 294, so k must return
            // with it.
            k = digits;
            continue;
        }
        if (key.text != product.substr(k - 1, 1)) {
            rt::print("\a");
            // The first miss clears the cell and asks again; the second falls through, and the
            // right digit is written for the student.
            if (++t.tries < 2) {
                clearCell(y);
                continue;
            }
        }
        // The marker is located from x, so it has to go before x moves left.
        eraseCellMarker(y);
        t.x -= 16;
        writeDigit(product[k - 1] - '0', t.x, y);
        t.tries = 0;
        --k;
    }
    if (digits > 3) rt::drawImage(243, 148, program().commaPicture, rt::actionXor);
}

void walkThrough(Walk walk) {
    const LongProblem& p = problem();
    resetTutoring(14);
    for (int pass = 0; pass < p.smallerCount; ++pass)
        if (!workPass(walk)) return;
    if (p.smallerCount == 1) return;

    rt::drawLine(200, 56, 278, 65, 0, rt::LineShape::filledBox);
    lesson::blankRow20();
    rt::setCursor(20, 1);
    rt::printLine("Add the partial products.");
    drawPartialProductsLine(lesson::state().option);
    if (walk == Walk::demonstration) showProduct();
    else enterProductWithHelp();
}

}  // namespace

// Replaces the whole state, so nothing carries over from an earlier problem, and starts at the
// last digit of the smaller number, its ones.
void resetTutoring(int headingRow) {
    Tutoring& t = tutoring();
    t = Tutoring{};
    t.smallerIndex = problem().smallerCount;
    t.headingRow = headingRow;
}

void endPass(int smallerY) {
    Tutoring& t = tutoring();
    // Uses the old passNumber to find the digit just worked, so it must run before the increment.
    lesson::fillDigit(277 - 16 * t.passNumber, smallerY);
    ++t.passNumber;
    // For a two-digit number this gives 1 after the first pass and 0 after the last, when no
    // further pass reads it.
    t.smallerIndex = problem().smallerCount - t.passNumber;
    t.columnShift = 16;
    t.x = 277 - 16 * t.passNumber;
    t.carryOffset = 0;
    t.columnNameIndex = 1;
    t.studentCarry = 0;
    // headingRow was already moved on, so this clears the placeholder message from the row the
    // next heading takes.
    rt::setCursor(t.headingRow, 1);
    rt::printLine(rt::Spaces{23});
}

void writeDigitAfter(void (*wait)(), int digit, int x, int y) {
    lesson::toggleDigit(digit, x, y);
    wait();
    lesson::fillDigit(x, y);
}

int factLine() { return 17 + tutoring().passNumber; }

FactAnswer readFactAnswer(int smallerDigit, int largerDigit, int shownCarry, int column) {
    FactAnswer answer;
    // Counts the stored carry, whatever shownCarry says; the two agree when called from askFact.
    answer.correct = std::to_string(smallerDigit * largerDigit + problem().carryIn[tutoring().smallerIndex][column]);
    std::string fact = std::to_string(smallerDigit) + " X " + std::to_string(largerDigit);
    if (shownCarry != 0) fact += " + " + std::to_string(shownCarry);
    fact += " = ";
    rt::setCursor(factLine(), 1);
    rt::print(rt::Spaces{17});
    rt::setCursor(factLine(), 3);
    rt::print(fact);
    lesson::saveCursor();

    // The answer ends by itself once it has as many digits as the right one, and an erase drops
    // all of it, not just the last digit.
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

void drawCellMarker(int y) {
    int x = tutoring().x;
    rt::drawLine(x - 16, y + 15, x - 5, y + 14, 1, rt::LineShape::filledBox);
}

void eraseCellMarker(int y) {
    int x = tutoring().x;
    rt::drawLine(x - 16, y + 15, x - 5, y + 14, 0, rt::LineShape::filledBox);
}

void clearCell(int y) {
    int x = tutoring().x;
    rt::drawLine(x - 16, y, x - 5, y + 15, 0, rt::LineShape::filledBox);
}

lesson::EntryKey readKeyPassingEnter(lesson::EntryKey (*read)()) {
    for (;;) {
        lesson::EntryKey key = read();
        if (!lesson::isEnter(key.text)) return key;
    }
}

lesson::EntryKey readProductKey(int y) {
    drawCellMarker(y);
    // The erase blanks the text cell at the cursor and the one before it, and leaves the
    // cursor one cell further left; the product cells are pictures, so the cursor goes
    // back, or a held Backspace would blank its way up through the board.
    const int row = rt::cursorRow(), column = rt::cursorColumn();
    lesson::EntryKey key = readKeyPassingEnter(lesson::readDigit);
    if (key.isErase()) {
        rt::setCursor(row, column);
        // Clears from the cell in hand to the right end of the ones cell, taking every digit
        // entered so far.
        rt::drawLine(tutoring().x - 16, y, 294, y + 15, 0, rt::LineShape::filledBox);
        tutoring().x = 294;
    }
    return key;
}

void clearWorkArea() { rt::drawLine(0, 72, 195, 199, 0, rt::LineShape::filledBox); }

// Up to three digits stay as they are; 1692 becomes 1,692.
std::string productWithComma(const std::string& product) {
    if (product.size() <= 3) return product;
    return product.substr(0, product.size() - 3) + "," + product.substr(product.size() - 3);
}

void runDemonstration() { walkThrough(Walk::demonstration); }
void runExamples() { walkThrough(Walk::examples); }

}  // namespace longprod
