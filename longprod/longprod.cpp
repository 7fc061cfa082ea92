// The long multiplication tutor on the lesson skeleton: start-up, title screen with the
// digit counts, the problem loop, and the skeleton's summary and end menu.
#include "longprod/longprod.h"
#include "longprod/longprod_program.h"

#include "builtin/longprod.h"
#include "lesson/board.h"
#include "lesson/skeleton.h"
#include "longprod/problem.h"
#include "longprod/scored.h"
#include "longprod/walkthrough.h"
#include "runtime/picture_catalogue.h"
#include "runtime/runtime.h"

namespace longprod {

// ---- start-up ------------------------------------------------------------------------------

void readOwnData() {
    ProgramState& own = program();
    rt::DataReader data(builtin::longprod);
    lesson::buildTimesSign(own.timesSignPicture, data);
    rt::buildPicture(own.commaPicture, catalogue::picture("commaPicture"), data);
    lesson::readOptionNames(data, 4);
    for (int k = 1; k <= 5; ++k) own.columnNames[k] = data.readText();
    for (int k = 1; k <= 6; ++k) own.checkMessages[k] = data.readText();
}

// ---- title screen --------------------------------------------------------------------------

namespace {
void drawBanner() { rt::drawImage(70, 15, rt::shared().bannerPicture, rt::actionXor); }
// Overwrite, so that it shows whole again after a clearing cut through it.
void drawTitleGuide() { rt::drawImage(titleGuideX, titleGuideY, rt::shared().guidePicture, rt::actionOverwrite); }

// One question from `row` down: the count typed, from low to high, echoed.
int askDigitCount(int row, const char* number, char low, char high) {
    rt::setCursor(row, 2);
    rt::printLine("How many digits in the");
    rt::setCursor(row + 1, 5);
    rt::print(number);
    rt::KeyText key = lesson::readKeyInRange(low, high);
    rt::printLine(key);
    return key[0] - '0';
}
}  // namespace

void askDigitCounts() {
    LongProblem& p = problem();
    p.largerCount = askDigitCount(13, "larger number? (2-4)  ", '2', '4');
    p.smallerCount = askDigitCount(16, "smaller number? (1-2) ", '1', '2');
    lesson::clearFromRow(13);
    drawTitleGuide();
}

namespace {

void showTitleScreen() {
    rt::clearScreen();
    rt::drawImage(5, 0, rt::shared().cornerPicture, rt::actionXor);
    drawBanner();
    drawTitleGuide();
    askDigitCounts();
}

// ---- the problem loop ------------------------------------------------------------------------

void teach(int option) {
    switch (option) {
        case 1: runDemonstration(); break;
        case 2: runExamples(); break;
        case 3: runStepByStep(); break;
        case 4: runAnswersOnly(); break;
    }
}

void runProblemLoop() {
    lesson::State& s = lesson::state();
    if (s.option == 3 || s.option == 4) {
        rt::clearScreen();
        drawBanner();
        lesson::drawScoreBox();
    }
    for (s.problemNumber = 1;; ++s.problemNumber) {
        lesson::clearFromRow(8);
        newLongProblem();
        drawLongProblem(s.option);
        teach(s.option);
        lesson::bottomPrompt();
        if (lesson::isEsc(s.keyText) || s.problemNumber >= s.problemCount) return;
    }
}

// The praise of the step-by-step problems stands beside the board, the others' centred.
void showPraise(const std::string& sentence) {
    lesson::state().messageRow = 9;
    if (lesson::state().option == 3) {
        rt::setCursor(9, 5);
        rt::printLine(sentence);
    } else {
        lesson::printCentred(sentence);
    }
}

// ---- the whole program -------------------------------------------------------------------------

// The program as the skeleton and the shared routines see it.
using lesson::OptionKind;
const lesson::Lesson longprodLesson{
    .form =
        {
            .options = {OptionKind::demonstration(), OptionKind::practice(), OptionKind::scored(1),
                        OptionKind::scored(2)},
            .marksPromptedEntry = true,
            .anyKeyBeforeCount = true,
            .mayErase = [] { return true; },
            .showPraise = showPraise,
            .bottomPromptForm = {.x = 41,
                                 .y = 171,
                                 .action = rt::actionOverwrite,
                                 .unscoredSound = lesson::playPromptTune,
                                 .clearFromY = 171},
        },
    .programIndex = description.recordPlace,
    .rows = {.which = 13, .optionFirst = 15, .choice = 20, .count = 22},
    .menuProgram = "menu",
    .summaryClearY = 56,
    .steps = {.readOwnData = readOwnData, .showTitleScreen = showTitleScreen, .runProblemLoop = runProblemLoop},
};

}  // namespace

const lesson::Form& form() { return longprodLesson.form; }

void runLongprod() { lesson::runLesson(longprodLesson); }

}  // namespace longprod
