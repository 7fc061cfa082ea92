// The demonstration and the examples with help: one pass per digit of the smaller number,
// column by column, then the addition of the partial products.
#include "longprod/walkthrough.h"

#include "lesson/board.h"
#include "lesson/lesson.h"
#include "longprod/problem.h"
#include "longprod/teaching.h"
#include "runtime/runtime.h"

namespace longprod {

namespace {

enum class Walk { demonstration, examples };

// Options 1 and 2 keep the board at its first place.
int option() { return lesson::state().option; }
int rowY(BoardRow row) { return boardY(row, option()); }

void askFact(int j) {
    const LongProblem& p = problem();
    Tutoring& t = tutoring();
    int i = t.smallerIndex;
    for (;;) {
        FactAnswer answer = readFactAnswer(p.smallerDigit(i), p.largerDigit(j), p.carryIn[i][j], j);
        if (answer.typed == answer.correct) return;
        rt::print("\a");
        if (++t.tries < 2) continue;
        t.tries = 0;
        lesson::restoreCursor();
        rt::printLine(answer.correct);
        lesson::state().pauseLength = 1;
        lesson::pause();
        return;
    }
}

void workColumn(Walk walk, int j) {
    const LongProblem& p = problem();
    const int i = tutoring().smallerIndex;
    startColumn(j, option());
    if (walk == Walk::demonstration) {
        lesson::pause();
    } else {
        tutoring().tries = 0;
        askFact(j);
    }
    const int carry = p.carryIn[i][j - 1];
    finishColumn(j, p.resultDigit[i][j], carry != 0 ? std::optional(carry) : std::nullopt, option());
}

// Returns false when the student left the problem with Esc.
bool workPass(Walk walk) {
    const LongProblem& p = problem();
    Tutoring& t = tutoring();
    int d = p.smallerDigit(t.smallerIndex);
    rt::setCursor(t.headingRow, 1);
    rt::printLine("Multiply ", p.largerText, " by ", std::to_string(d) + t.zerosText);
    startPass(option());

    for (int j = p.largerCount; j >= 1; --j) workColumn(walk, j);
    writeLeadingDigit(p.resultDigit[t.smallerIndex][0], option());
    if (walk == Walk::examples) {
        rt::setCursor(factLine(), 1);
        rt::print(rt::Spaces{30});
    }
    if (p.smallerCount == 1) {
        if (walk == Walk::demonstration) lesson::pause();
        return true;
    }

    lesson::bottomPrompt();
    lesson::clearFromRow(20);
    if (lesson::isEsc(lesson::state().keyText)) return false;
    if (t.passNumber == 0) {
        rt::setCursor(t.headingRow, 1);
        rt::printLine("Put in a placeholder.");
        writePlaceholder(option());
    }
    endPass(option());
    return true;
}

void showProduct() {
    const std::string& product = problem().productText;
    int digits = int(product.size());
    for (int k = digits; k >= 1; --k) {
        lesson::writeDigit(product[k - 1] - '0', shownProductOnesX - lesson::digitPitch * (digits - k), rowY(productRow));
        lesson::pause();
    }
    drawProductComma(option());
    lesson::pause();
}

// The student types the product from the ones digit leftwards; the board only ever
// receives right digits.
void enterProductWithHelp() {
    const std::string& product = problem().productText;
    Tutoring& t = tutoring();
    const int y = rowY(productRow), digits = int(product.size());
    t.x = productEntryX;
    for (int k = digits; k >= 1;) {
        lesson::EntryKey key = readProductKey(y);
        if (key.isErase()) {
            t.tries = 0;
            k = digits;
            continue;
        }
        if (key.text != product.substr(k - 1, 1)) {
            rt::print("\a");
            if (++t.tries < 2) {
                clearCell(y);
                continue;
            }
        }
        writeProductDigit(product[k - 1] - '0', y);
        t.tries = 0;
        --k;
    }
    drawProductComma(option());
}

void walkThrough(Walk walk) {
    const LongProblem& p = problem();
    resetTutoring(14);
    for (int pass = 0; pass < p.smallerCount; ++pass)
        if (!workPass(walk)) return;
    if (p.smallerCount == 1) return;

    clearCarriesBeforeAddition(option());
    lesson::blankRow20();
    rt::setCursor(20, 1);
    rt::printLine("Add the partial products.");
    drawPartialProductsLine(option());
    if (walk == Walk::demonstration) showProduct();
    else enterProductWithHelp();
}

}  // namespace

void runDemonstration() { walkThrough(Walk::demonstration); }
void runExamples() { walkThrough(Walk::examples); }

}  // namespace longprod
