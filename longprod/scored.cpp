// The scored options: the step-by-step problems, where the student's own digits and carries
// stand until the judgement, and the answers only.
#include "lesson/lesson.h"
#include "lesson/history.h"
#include "longprod/problem.h"
#include "longprod/teaching.h"
#include "runtime/runtime.h"

namespace longprod {

namespace {

enum Check { firstProduct = 1, secondProduct = 2, addition = 5, multiplication = 6 };

rt::ImageBlock& guide() { return rt::shared().guidePicture; }

// The step-by-step board stands lower, to make room for the messages above it.
constexpr int stepOption = 3;
int rowY(BoardRow row) { return boardY(row, stepOption); }

void stepColumn(int j) {
    const LongProblem& p = problem();
    Tutoring& t = tutoring();
    ProgramState& own = program();
    int y = rowY(firstPartialRow) + 16 * t.passNumber;
    rt::setCursor(8, 1);
    rt::printLine("Multiply the ", own.columnNames[t.columnNameIndex], " column.");
    lesson::toggleDigit(p.largerDigit(j), t.x + t.columnShift, rowY(largerRow));

    FactAnswer answer = readFactAnswer(p.smallerDigit(t.smallerIndex), p.largerDigit(j), t.studentCarry, j);
    if (answer.typed != answer.correct) own.errorFlags[t.passNumber + 1] = true;
    // The student's answer stands: its ones digit goes in the cell, its tens digit is carried.
    int written = answer.typed.back() - '0';
    bool carried = answer.typed.size() == 2;
    t.studentCarry = carried ? answer.typed[0] - '0' : 0;

    writeDigit(written, t.x, y);
    lesson::fillDigit(t.x + t.columnShift, rowY(largerRow));
    t.x -= 16;
    lesson::blankRow8();
    if (carried) {
        lesson::state().messageRow = 8;
        lesson::printCentred("Carry the " + std::to_string(t.studentCarry) + ".");
        rt::setCursor(9, 33 + t.carryOffset);
        rt::printLine(t.studentCarry);
        lesson::pause();
        lesson::blankRow8();
    }
    t.carryOffset -= 2;
    ++t.columnNameIndex;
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
    rt::drawImage(130, 86, guide(), rt::actionOr);
    rt::setCursor(10, 1);
    rt::print(rt::Spaces{9});
    t.headingRow += 2;
    t.zerosText += "0";
    lesson::toggleDigit(d, t.x, rowY(smallerRow));
    rt::drawLine(205, 63, 279, 71, 0, rt::LineShape::filledBox);

    for (int j = p.largerCount; j >= 1; --j) stepColumn(j);
    int leading = t.studentCarry;
    t.studentCarry = 0;
    if (leading != 0) writeDigitAfter(lesson::pauseHalf, leading, t.x, rowY(firstPartialRow) + 16 * t.passNumber);
    rt::setCursor(factLine(), 1);
    rt::print(rt::Spaces{18});
    if (p.smallerCount == 1) {
        // With one partial product there is no addition: it is the multiplication.
        if (own.errorFlags[firstProduct]) {
            own.errorFlags[firstProduct] = false;
            own.errorFlags[multiplication] = true;
        }
        return true;
    }

    lesson::playShortTune();
    lesson::bottomPrompt();
    lesson::clearFromY(171);
    if (lesson::isEsc(lesson::state().keyText)) return false;
    if (t.passNumber == 0) {
        lesson::blankRow8();
        rt::setCursor(8, 1);
        rt::printLine("Put in a placeholder.");
        writeDigitAfter(lesson::pause, 0, 277, rowY(secondPartialRow));
    }
    endPass(rowY(smallerRow));
    rt::drawImage(130, 86, guide(), rt::actionXor);
    return true;
}

void addPartialProducts() {
    const std::string& product = problem().productText;
    Tutoring& t = tutoring();
    rt::drawImage(130, 86, guide(), rt::actionXor);
    clearWorkArea();
    rt::drawImage(110, 86, guide(), rt::actionXor);
    rt::drawLine(200, 64, 278, 73, 0, rt::LineShape::filledBox);
    lesson::blankRow8();
    rt::setCursor(8, 5);
    rt::printLine("Add the partial products.");
    drawPartialProductsLine(stepOption);

    const int y = rowY(productRow), digits = int(product.size());
    std::string typed;
    t.x = 294;
    for (int k = digits; k >= 1;) {
        lesson::EntryKey key = readProductKey(y);
        if (key.isErase()) {
            typed.clear();
            k = digits;
            continue;
        }
        eraseCellMarker(y);
        t.x -= 16;
        writeDigit(lesson::state().digitValue, t.x, y);
        typed = key.text + typed;
        --k;
    }
    if (digits > 3) rt::drawImage(244, 156, program().commaPicture, rt::actionXor);
    if (std::stol(typed) != std::stol(product)) program().errorFlags[addition] = true;
}

void judgeSteps() {
    ProgramState& own = program();
    lesson::blankRow8();
    rt::drawImage(120, 86, guide(), rt::actionXor);
    for (int f = 1; f <= 6; ++f) {
        if (!own.errorFlags[f]) continue;
        lesson::noteMissed(problem().largerText + "x" + problem().smallerText);
        lesson::clearFromRow(21);
        clearWorkArea();
        rt::drawImage(120, 86, guide(), rt::actionOverwrite);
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
    rt::drawImage(110, 84, rt::shared().donePicture, rt::actionOverwrite);
    lesson::praise();
    lesson::playShortTune();
}

}  // namespace

void runStepByStep() {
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

    if (typed == product) {
        lesson::clearFromRow(18);
        rt::drawImage(125, 80, rt::shared().donePicture, rt::actionOverwrite);
        lesson::praise();
    } else {
        rt::drawImage(125, 80, guide(), rt::actionOverwrite);
        lesson::noteMissed(problem().largerText + "x" + problem().smallerText);
        lesson::playWrongTune();
        rt::setCursor(9, 2);
        rt::printLine("The answer is ", product, ".");
    }
}

}  // namespace longprod
