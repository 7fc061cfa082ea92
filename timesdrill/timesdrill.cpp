// The times tables tutor on the lesson skeleton: start-up with the title banner, the
// title and option screen, the series of problems, and the skeleton's summary and end menu.
#include "timesdrill/timesdrill.h"
#include "timesdrill/timesdrill_program.h"

#include "builtin/timesdrill.h"
#include "lesson/skeleton.h"
#include "runtime/runtime.h"
#include "timesdrill/counting.h"
#include "timesdrill/drill.h"
#include "timesdrill/facts.h"
#include "timesdrill/steps.h"

namespace timesdrill {

namespace {

// ---- start-up (skipped when playing again) --------------------------------------------------

void readOwnData() {
    rt::DataReader data(builtin::timesdrill);
    lesson::readOptionNames(data, 4);
    buildTitleBanner(data);
}

// ---- title and option screen ------------------------------------------------------------------

void showTitleScreen() {
    const auto& v = rt::shared();
    rt::clearScreen();
    rt::drawImage(0, 0, v.cornerPicture, rt::actionXor);
    rt::drawImage(60, 3, v.programTitlePicture, rt::actionXor);
    rt::drawImage(210, 90, v.guidePicture, rt::actionXor);
}

// A refused count clears from row 19 through the guide's foot: draw it whole again.
void beforeCountPrompt() { rt::drawImage(210, 90, rt::shared().guidePicture, rt::actionOverwrite); }

// ---- the series ---------------------------------------------------------------------------------

void setUpSeries() {
    lesson::State& s = lesson::state();
    if (s.option == Option::doItYourself || s.option == Option::speedDrill) {
        // The scored options trade the emblem for the score box.
        fillBlack(0, 0, 319, 60);
        rt::drawImage(90, 3, rt::shared().programTitlePicture, rt::actionXor);
        s.score = 0;
        lesson::drawScoreBox();
    }
    s.problemNumber = 1;
    chooseFact(s.option);
}

// One problem of the chosen option; true when the student left with Esc.
bool runOneProblem() {
    const lesson::State& s = lesson::state();
    if (s.option == Option::speedDrill) {
        if (s.problemNumber == 1) {
            lesson::clearFromRow(7);
            rt::drawImage(235, 81, rt::shared().guidePicture, rt::actionOverwrite);
        }
        clearPromptRow();
        runSpeedDrillProblem(s.problemNumber);
        return false;
    }
    startProblemScreen();
    switch (s.option) {
        case Option::demonstration: runDemonstration(); break;
        case Option::examples: runExamplesWithHelp(); break;
        default: runDoItYourself(); break;
    }
    lesson::bottomPrompt();
    return lesson::isEsc(lesson::state().keyText);
}

void runSeries() {
    lesson::State& s = lesson::state();
    setUpSeries();
    for (;;) {
        const bool leaving = runOneProblem();
        if (leaving || s.problemNumber >= s.problemCount) return;
        ++s.problemNumber;
        chooseFact(s.option);
    }
}

// ---- praise ------------------------------------------------------------------------------------

// A point in the scored options, the drill's in its own way; a praise word in the others.
void praise() {
    lesson::State& s = lesson::state();
    if (s.option == Option::speedDrill) return praiseDrillPoint();
    const bool scored = lesson::optionIsScored();
    if (scored) {
        ++s.score;
        lesson::showScore();
    }
    std::string text = lesson::praiseWord(4) + "!";
    clearPromptRow();
    rt::setCursor(9, 27);
    rt::printLine(text);
    if (scored) {
        lesson::playPraiseTune();
        lesson::pauseLong();
    }
}

void praiseAndWait() {
    lesson::playPraiseTune();
    lesson::pauseLong();
}

// ---- the whole program ----------------------------------------------------------------------------

// The program as the skeleton and the shared routines see it.
using lesson::OptionKind;
const lesson::Lesson timesdrillLesson{
    .form =
        {
            .options = {OptionKind::demonstration(), OptionKind::practice(), OptionKind::scored(1),
                        OptionKind::scored(2)},
            .refusedChoiceKey = lesson::Refusal::silent,
            .praise = praise,
            // The title and score stay in the top 60 pixel rows.
            .keptTopY = 60,
            .longPause = 0.1,
            .scoreBoxLeft = 8,
            .scoreBoxClearsFirst = false,
            .bottomPromptForm = {.x = 46, .y = 171, .action = rt::actionXor, .unscoredSound = praiseAndWait},
        },
    .programIndex = description.recordPlace,
    .rows = {.which = 10, .optionFirst = 12, .choice = 17, .count = 19},
    .dotAfterLabel = true,
    .startUpOnRestart = false,
    .menuProgram = "menu",
    .summaryClearY = 56,
    .steps = {.readOwnData = readOwnData,
              .showTitleScreen = showTitleScreen,
              .beforeCountPrompt = beforeCountPrompt,
              .runProblemLoop = runSeries},
};

}  // namespace

const lesson::Form& form() { return timesdrillLesson.form; }

void runTimesdrill() { lesson::runLesson(timesdrillLesson); }

}  // namespace timesdrill
