// The counting lessons: the program counts the rows of objects and writes the answer
// (Demonstration), counts and checks each digit the child types (Examples with help), or
// leaves the counting to the child and judges the whole answer (Do it yourself).
#include "timesdrill/counting.h"

#include "lesson/history.h"
#include "lesson/lesson.h"
#include "runtime/runtime.h"
#include "timesdrill/steps.h"

namespace timesdrill {

void startProblemScreen() {
    lesson::clearFromRow(7);
    rt::drawImage(235, 81, rt::shared().guidePicture, rt::actionOverwrite);
    drawFactProblem();
}

namespace {

// The guide goes (drawn again with exclusive-or) and the finished-work picture comes.
void showProblemDone() {
    const auto& v = rt::shared();
    rt::drawImage(235, 81, v.guidePicture, rt::actionXor);
    rt::drawImage(235, 91, v.donePicture, rt::actionXor);
}

void showAnswer() {
    clearPromptRow();
    printAtCell(9, 26, "The answer");
    printAtCell(10, 27, "is " + fact().productDigits + ".");
}

// The grid, then a running total at the left of each row, with the short tune.
void showCountingDisplay() {
    const lesson::State& s = lesson::state();
    const Fact& f = fact();
    drawCountingGrid(s.option);
    printAtCell(9, 26, f.product == 0 ? "No objects." : "Count:");
    lesson::pause();
    for (int i = 1; i <= f.first; ++i) {
        const std::string total = std::to_string(f.second * i);
        printAtCell(10 + i, 5 - int(total.size()), total);
        lesson::playShortTune();
        if (s.option == Option::demonstration) lesson::pause();
        else lesson::pauseHalf();
    }
}

}  // namespace

// ---- the three counting lessons -------------------------------------------------------------

void runDemonstration() {
    showCountingDisplay();
    printAtCell(9, 26, "Enter answer.");
    lesson::pause();
    Point at = answerPosition(1);
    for (char digit : fact().productDigits) {
        drawDigit(digit - '0', at.x, at.y);
        at.x += 12;
    }
    lesson::pause();
    showProblemDone();
}

void runExamplesWithHelp() {
    const Fact& f = fact();
    int wrongCount = 0;
    showCountingDisplay();
    printAtCell(9, 26, "Your answer?");
    Point at = answerPosition(2);
    for (std::size_t place = 0; place < f.productDigits.size(); ++place) {
        const int expected = f.productDigits[place] - '0';
        drawAnswerCursor(at.x, at.y);
        const int d = readEntryKey(Erasing::notAllowed).digit();
        if (f.layout == Layout::inLine) fillBlack(at.x, at.y - 2, at.x + 20, at.y + 16);
        drawDigit(d, at.x, at.y);
        if (d != expected) {
            lesson::pauseLong();
            clearPromptRow();
            printAtCell(9, 27, "Look again!");
            lesson::pause();
            ++wrongCount;
            // A wrong last digit stays, and the guide with it, beside the shown answer.
            if (place + 1 == f.productDigits.size()) {
                showAnswer();
                return;
            }
            fillBlack(at.x, at.y, at.x + 16, at.y + 16);
            lesson::pauseLong();
            drawDigit(expected, at.x, at.y);
        }
        at.x += 12;
    }
    showProblemDone();
    clearPromptRow();
    if (wrongCount == 0) lesson::praise();
    else showAnswer();
}

void runDoItYourself() {
    drawCountingGrid(3);
    printAtCell(9, 26, "Your answer?");
    const bool inLine = fact().layout == Layout::inLine;
    const bool wrong = enterWholeAnswer(answerPosition(3), inLine ? CursorRemoval::wipe : CursorRemoval::coveredByDigit);
    showProblemDone();
    clearPromptRow();
    if (wrong) {
        lesson::noteMissed(fact().firstDigits + "x" + fact().secondDigits);
        showAnswer();
    } else {
        lesson::praise();
    }
}

}  // namespace timesdrill
