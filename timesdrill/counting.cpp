// The counting lessons: the program counts the rows of objects and writes the answer
// (Demonstration), counts and checks each digit the child types (Examples with help), or
// leaves the counting to the child and judges the whole answer (Do it yourself).
#include "lesson/history.h"
#include "lesson/lesson.h"
#include "runtime/runtime.h"
#include "timesdrill/problems.h"

namespace timesdrill {

// ---- shared steps -------------------------------------------------------------------------

void printAt(int row, int column, const std::string& text) {
    rt::setCursor(row, column);
    rt::print(text);
}

void fillBlack(int x1, int y1, int x2, int y2) { rt::drawLine(x1, y1, x2, y2, 0, rt::LineShape::filledBox); }

lesson::EntryKey readAnswerKey(Erasing erasing) {
    for (;;) {
        const rt::KeyText k = lesson::waitKey();
        if (k.size() == 1 && k[0] >= '0' && k[0] <= '9') return {lesson::EntryKey::Kind::digit, k};
        if (erasing == Erasing::allowed && k == "\b") return {lesson::EntryKey::Kind::erase, k};
    }
}

void clearPromptRow() {
    const bool drill = lesson::state().option == 4;
    rt::setCursor(9, drill ? 15 : 25);
    rt::print(rt::Spaces{drill ? 25 : 15});
}

bool enterWholeAnswer(Point start, CursorRemoval removal) {
    const std::string& digits = fact().productDigits;
    bool wrong = false;
    int x = start.x;
    const int y = start.y;
    for (std::size_t place = 0; place < digits.size();) {
        drawAnswerCursor(x, y);
        const lesson::EntryKey key = readAnswerKey(Erasing::allowed);
        if (removal == CursorRemoval::wipe) fillBlack(x, y - 2, x + 20, y + 16);
        if (key.isErase()) {
            fillBlack(start.x, y, start.x + 30, y + 16);
            wrong = false;
            x = start.x;
            place = 0;
            continue;
        }
        const int k = key.digit();
        if (k != digits[place] - '0') wrong = true;
        drawDigit(k, x, y);
        x += 12;
        ++place;
    }
    return wrong;
}

void startProblemScreen() {
    lesson::clearFromRow(7);
    rt::drawImage(235, 81, rt::shared().guidePicture, rt::actionOverwrite);
    drawFactProblem();
}

bool bottomPrompt() {
    lesson::bottomPrompt();
    return lesson::isEsc(lesson::state().keyText);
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
    printAt(9, 26, "The answer");
    printAt(10, 27, "is " + fact().productDigits + ".");
}

// The grid, then a running total at the left of each row, with the short tune.
void showCountingDisplay() {
    const lesson::State& s = lesson::state();
    const Fact& f = fact();
    drawCountingGrid(s.option);
    printAt(9, 26, f.product == 0 ? "No objects." : "Count:");
    lesson::pause();
    for (int i = 1; i <= f.first; ++i) {
        const std::string total = std::to_string(f.second * i);
        printAt(10 + i, 5 - int(total.size()), total);
        lesson::playShortTune();
        if (s.option == 1) lesson::pause();
        else lesson::pauseHalf();
    }
}

}  // namespace

// ---- the three counting lessons -------------------------------------------------------------

void runDemonstration() {
    showCountingDisplay();
    printAt(9, 26, "Enter answer.");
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
    printAt(9, 26, "Your answer?");
    Point at = answerPosition(2);
    for (std::size_t place = 0; place < f.productDigits.size(); ++place) {
        const int expected = f.productDigits[place] - '0';
        drawAnswerCursor(at.x, at.y);
        const int d = readAnswerKey(Erasing::notAllowed).digit();
        if (f.layout == Layout::inLine) fillBlack(at.x, at.y - 2, at.x + 20, at.y + 16);
        drawDigit(d, at.x, at.y);
        if (d != expected) {
            lesson::pauseLong();
            clearPromptRow();
            printAt(9, 27, "Look again!");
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
    printAt(9, 26, "Your answer?");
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
