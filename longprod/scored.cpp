// The scored options: the step-by-step problems, where the student's own digits and carries
// stand until the judgement, and the answers only.
#include "longprod/scored.h"

#include <algorithm>

#include "lesson/board.h"
#include "lesson/history.h"
#include "lesson/lesson.h"
#include "longprod/problem.h"
#include "longprod/teaching.h"
#include "runtime/runtime.h"

namespace longprod {

namespace {

// The values index errorFlags and checkMessages alike, and judgeSteps shows the lowest one set.
// The first two must equal passNumber + 1, as stepColumn computes them.
enum Check { firstProduct = 1, secondProduct = 2, addition = 5, multiplication = 6 };

rt::ImageBlock& guide() { return rt::shared().guidePicture; }

// The product with a comma before its last three digits when it has more than three.
std::string productWithComma(const std::string& product) {
    // One comma is enough, since the largest product, 9999 x 99 = 989901, has six digits: "2208"
    // becomes "2,208" and "864" stays.
    if (product.size() <= 3) return product;
    return product.substr(0, product.size() - 3) + "," + product.substr(product.size() - 3);
}

// The step-by-step board stands lower, to make room for the messages above it.
constexpr int stepOption = 3;
int rowY(BoardRow row) { return boardY(row, stepOption); }

// The carry passed to readFactAnswer is the student's own, not the problem's carryIn. A wrong
// answer only sets this pass's flag here; judgeSteps reads it once the problem is finished.
void stepColumn(int j) {
    const LongProblem& p = problem();
    Tutoring& t = tutoring();
    startColumn(j, stepOption);
    FactAnswer answer = readFactAnswer(p.smallerDigit(t.smallerIndex), p.largerDigit(j), t.studentCarry, j);
    if (answer.typed != answer.correct) program().errorFlags[t.passNumber + 1] = true;
    // The student's answer stands: its ones digit goes in the cell, its tens digit is carried.
    int written = answer.typed.back() - '0';
    // Two characters mean a carry: for 6 x 7 an answer of "42" writes 2 and carries 4, while a
    // single "8" writes 8 and sets the carry back to 0.
    bool carried = answer.typed.size() == 2;
    t.studentCarry = carried ? answer.typed[0] - '0' : 0;
    finishColumn(j, written, carried ? std::optional(t.studentCarry) : std::nullopt, stepOption);
}

// Returns false when the student left the problem with Esc.
bool stepPass() {
    const LongProblem& p = problem();
    Tutoring& t = tutoring();
    ProgramState& own = program();
    int d = p.smallerDigit(t.smallerIndex);
    lesson::blankRow8();
    rt::setCursor(t.headingRow, 1);
    rt::print("Multiply ", std::to_string(d) + t.zerosText, " x ", p.largerText);
    rt::drawImage(passGuideX, stepGuideY, guide(), rt::actionOr);
    rt::setCursor(10, 1);
    rt::print(rt::Spaces{9});
    startPass(stepOption);

    // Right to left, because each column needs the carry of the one before. In 47 x 6, 42 writes 2
    // and carries 4, then 24 + 4 = 28 writes 8 and carries 2, which is left over as the leading
    // digit of 282.
    for (int j = p.largerCount; j >= 1; --j) stepColumn(j);
    int leading = t.studentCarry;
    t.studentCarry = 0;
    writeLeadingDigit(leading, stepOption);
    rt::setCursor(factLine(), 1);
    rt::print(rt::Spaces{18});
    if (p.smallerCount == 1) {
        // With one partial product there is no addition: it is the multiplication.
        if (own.errorFlags[firstProduct]) {
            // Moving the flag makes judgeSteps show message 6 in place of message 1.
            own.errorFlags[firstProduct] = false;
            own.errorFlags[multiplication] = true;
        }
        return true;
    }

    lesson::playShortTune();
    lesson::bottomPrompt();
    lesson::clearFromY(171);
    // The prompt's key is looked up in keyText; after Esc the false result makes runStepByStep
    // skip the addition and the judgement.
    if (lesson::isEsc(lesson::state().keyText)) return false;
    if (t.passNumber == 0) {
        lesson::blankRow8();
        rt::setCursor(8, 1);
        rt::printLine("Put in a placeholder.");
        writePlaceholder(stepOption);
    }
    endPass(stepOption);
    rt::drawImage(passGuideX, stepGuideY, guide(), rt::actionXor);
    return true;
}

void addPartialProducts() {
    const std::string& product = problem().productText;
    Tutoring& t = tutoring();
    rt::drawImage(passGuideX, stepGuideY, guide(), rt::actionXor);
    clearWorkArea();
    rt::drawImage(additionGuideX, stepGuideY, guide(), rt::actionXor);
    clearCarriesBeforeAddition(stepOption);
    lesson::blankRow8();
    rt::setCursor(8, 5);
    rt::printLine("Add the partial products.");
    drawPartialProductsLine(stepOption);

    const int y = rowY(productRow), digits = int(product.size());
    std::string typed;
    t.x = productEntryX;
    // The sum is entered from the ones digit leftwards, so each key goes in front of typed: 8, 0,
    // 2, 2 gives "2208". The loop ends at the product's length without Enter, and an erase starts
    // again from the ones digit.
    for (int k = digits; k >= 1;) {
        lesson::EntryKey key = readProductKey(y);
        if (key.isErase()) {
            typed.clear();
            k = digits;
            continue;
        }
        writeProductDigit(lesson::state().digitValue, y);
        typed = key.text + typed;
        --k;
    }
    drawProductComma(stepOption);
    // Compared with the true product, so a wrong partial product added up correctly sets this flag
    // too; judgeSteps then shows the earlier mistake, whose flag comes first.
    if (std::stol(typed) != std::stol(product)) program().errorFlags[addition] = true;
}

void judgeSteps() {
    ProgramState& own = program();
    lesson::blankRow8();
    rt::drawImage(judgementGuideX, stepGuideY, guide(), rt::actionXor);
    // The answer was made in steps: the line has its time and whether it came right.
    const bool right = std::none_of(own.errorFlags.begin(), own.errorFlags.end(), [](bool e) { return e; });
    lesson::noteAnswer(problem().largerText + "x" + problem().smallerText, "", right);
    for (int f = 1; f <= 6; ++f) {
        if (!own.errorFlags[f]) continue;
        lesson::noteMissed(problem().largerText + "x" + problem().smallerText);
        lesson::clearFromRow(21);
        clearWorkArea();
        rt::drawImage(judgementGuideX, stepGuideY, guide(), rt::actionOverwrite);
        rt::setCursor(9, 1);
        rt::printLine(own.checkMessages[f]);
        lesson::playPraiseTune();
        lesson::pause();
        rt::printLine("");
        rt::printLine("The correct answer");
        rt::printLine("is ", productWithComma(problem().productText), ".");
        return;
    }
    clearWorkArea();
    rt::drawImage(stepDoneX, stepDoneY, rt::shared().donePicture, rt::actionOverwrite);
    lesson::praise();
    lesson::playShortTune();
}

}  // namespace

void runStepByStep() {
    lesson::noteProblemReady();
    program().errorFlags = {};
    resetTutoring(13);
    for (int pass = 0; pass < problem().smallerCount; ++pass)
        if (!stepPass()) return;
    if (problem().smallerCount == 2) addPartialProducts();
    judgeSteps();
}

void runAnswersOnly() {
    const std::string& product = problem().productText;
    rt::setCursor(12, 2);
    rt::printLine("Your answer: ");
    rt::setCursor(14, 5);
    lesson::saveCursor();
    const int digits = int(product.size());
    std::string typed;
    lesson::noteProblemReady();

    for (int k = 1; k <= digits;) {
        lesson::EntryKey key = lesson::readDigitPrompted();
        if (lesson::isEnter(key.text)) break;
        if (key.isErase()) {
            int n = int(typed.size());
            if (n > 2) {
                // The erase blanked the character before the cursor; when that was the
                // comma, the digit in front of it goes too, so the screen keeps showing
                // exactly what is typed.
                if (n == digits - 3) rt::print(std::string{rt::cursorLeft, ' ', rt::cursorLeft});
                typed.pop_back();
                k = n;
            } else {
                typed.clear();
                lesson::restoreCursor();
                rt::printLine(rt::Spaces{3});
                lesson::restoreCursor();
                k = 1;
            }
            continue;
        }
        rt::print(key.text);
        typed += key.text;
        if (k == digits - 3) rt::print(",");
        ++k;
    }
    rt::setCursor(9, 1);
    rt::printLine(rt::Spaces{11});

    lesson::noteAnswer(problem().largerText + "x" + problem().smallerText, typed, typed == product);
    if (typed == product) {
        lesson::clearFromRow(18);
        rt::drawImage(answerPictureX, answerPictureY, rt::shared().donePicture, rt::actionOverwrite);
        lesson::praise();
    } else {
        rt::drawImage(answerPictureX, answerPictureY, guide(), rt::actionOverwrite);
        lesson::noteMissed(problem().largerText + "x" + problem().smallerText);
        lesson::playWrongTune();
        rt::setCursor(9, 2);
        rt::printLine("The answer is ", product, ".");
    }
}

}  // namespace longprod
