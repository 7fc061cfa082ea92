// The lesson on the skeleton: one scored option, a problem a line, the digit typed.
#include "tests/programs/halves/halves.h"

#include "builtin/halves.h"
#include "lesson/skeleton.h"
#include "runtime/format.h"
#include "runtime/runtime.h"
#include "tests/programs/halves/halves_program.h"

namespace halves {

namespace {

void readOwnData() {
    rt::DataReader data(builtin::halves);
    lesson::readOptionNames(data, 1);
}

void showTitleScreen() {
    rt::clearScreen();
    lesson::state().messageRow = 5;
    lesson::printCentred(description.title);
}

// Half of 2, 4, ... 18 in turn: the answer is the problem's number, counted round 1 to 9.
void runProblemLoop() {
    lesson::State& s = lesson::state();
    rt::clearScreen();
    lesson::drawScoreBox();
    for (s.problemNumber = 1;; ++s.problemNumber) {
        const int half = (s.problemNumber - 1) % 9 + 1;
        lesson::clearFromRow(8);
        rt::setCursor(10, 5);
        rt::print("Half of", rt::numberText(2 * half), "? ");
        lesson::readDigit();
        if (s.digitValue == half) lesson::praise();
        lesson::bottomPrompt();
        if (lesson::isEsc(s.keyText) || s.problemNumber >= s.problemCount) return;
    }
}

const lesson::Lesson halvesLesson{
    .form = {.options = {lesson::OptionKind::scored(1)}},
    .programIndex = description.recordPlace,
    .rows = {.which = 10, .optionFirst = 12, .choice = 15, .count = 17},
    .menuProgram = "menu",
    .summaryClearY = 56,
    .steps = {.readOwnData = readOwnData, .showTitleScreen = showTitleScreen, .runProblemLoop = runProblemLoop},
};

}  // namespace

void runHalves() { lesson::runLesson(halvesLesson); }

}  // namespace halves
