// The speed drill: one fact after another in a fixed line inside the frame, nothing to
// count and no key press between facts.
#include "timesdrill/drill.h"

#include "lesson/history.h"
#include "lesson/lesson.h"
#include "runtime/runtime.h"
#include "timesdrill/steps.h"

namespace timesdrill {

namespace {
constexpr Point drillAnswer{133, 100};
// No child reads a new fact and types its answer within this time: a digit that comes
// sooner (a spare one, a double tap) was typed for the fact before.
constexpr double glanceSeconds = 0.25;

// A digit held down answers once, not fact after fact while it stays down.
struct HeldKeysCountOnce {
    HeldKeysCountOnce() { rt::countHeldKeysOnce(true); }
    ~HeldKeysCountOnce() { rt::countHeldKeysOnce(false); }
    HeldKeysCountOnce(const HeldKeysCountOnce&) = delete;
    HeldKeysCountOnce& operator=(const HeldKeysCountOnce&) = delete;
};
}  // namespace

void runSpeedDrillProblem(int problemNumber) {
    const HeldKeysCountOnce heldKeys;
    Fact& f = fact();
    f.layout = Layout::inLine;
    if (problemNumber == 1) drawCountingGrid(4);
    fillBlack(35, 77, 180, 141);
    drawDigit(f.first, 48, 100);
    drawTimesSign(68, 100);
    drawDigit(f.second, 88, 100);
    drawEqualsSign(108, 100);
    printAtCell(9, 20, "Your answer?");
    // A spare digit typed for the last fact is no answer to this one.
    rt::waitSeconds(glanceSeconds);
    lesson::discardWaitingKeys();
    const bool wrong = enterWholeAnswer(drillAnswer, CursorRemoval::coveredByDigit);
    clearDrillPromptRow();
    if (!wrong) {
        lesson::praise();
        return;
    }
    lesson::noteMissed(f.firstDigits + "x" + f.secondDigits);
    printAtCell(9, 20, "The answer is " + f.productDigits + ".");
    lesson::state().pauseLength = 1;
    lesson::pause();
}

void praiseDrillPoint() {
    lesson::State& s = lesson::state();
    ++s.score;
    lesson::showScore();
    if (s.score % 3 != 0) {
        lesson::playShortTune();
        return;
    }
    clearDrillPromptRow();
    rt::setCursor(9, 27);
    rt::printLine(lesson::praiseWord(4) + "!");
    lesson::playPraiseTune();
    lesson::pauseLong();
}

}  // namespace timesdrill
