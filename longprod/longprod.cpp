// The long multiplication tutor on the lesson skeleton: start-up, title screen with the
// digit counts, the problem loop, and the skeleton's summary and end menu.
#include "longprod/longprod.h"

#include "lesson/skeleton.h"
#include "longprod/problem.h"
#include "longprod/teaching.h"
#include "runtime/builtin.h"
#include "runtime/picture_catalogue.h"
#include "runtime/runtime.h"

namespace longprod {

// ---- start-up ------------------------------------------------------------------------------

void readOwnData() {
    ProgramState& own = program();
    rt::DataReader data(builtin::longprod);
    rt::buildPicture(own.timesSignPicture, catalogue::picture("timesSignPicture"), data);
    rt::buildPicture(own.commaPicture, catalogue::picture("commaPicture"), data);
    lesson::readOptionNames(data, 4);
    for (int k = 1; k <= 5; ++k) own.columnNames[k] = data.readText();
    for (int k = 1; k <= 6; ++k) own.checkMessages[k] = data.readText();
}

// ---- title screen --------------------------------------------------------------------------

void askDigitCounts() {
    LongProblem& p = problem();
    rt::setCursor(13, 2);
    rt::printLine("How many digits in the");
    rt::setCursor(14, 5);
    rt::print("larger number? (2-4)  ");
    rt::KeyText key = lesson::readKeyInRange('2', '4');
    p.largerCount = key[0] - '0';
    rt::printLine(key);

    rt::setCursor(16, 2);
    rt::printLine("How many digits in the");
    rt::setCursor(17, 5);
    rt::print("smaller number? (1-2) ");
    key = lesson::readKeyInRange('1', '2');
    p.smallerCount = key[0] - '0';
    rt::printLine(key);

    // The clearing cuts through the guide; draw it whole again.
    lesson::clearFromRow(13);
    rt::drawImage(225, 80, rt::shared().guidePicture, rt::actionOverwrite);
}

namespace {

void showTitleScreen() {
    rt::clearScreen();
    rt::drawImage(5, 0, rt::shared().cornerPicture, rt::actionXor);
    rt::drawImage(70, 15, rt::shared().bannerPicture, rt::actionXor);
    rt::drawImage(225, 80, rt::shared().guidePicture, rt::actionOverwrite);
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
        rt::drawImage(70, 15, rt::shared().bannerPicture, rt::actionXor);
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

}  // namespace

// ---- the whole program -------------------------------------------------------------------------

const lesson::Form& form() {
    using lesson::OptionKind;
    static const lesson::Form longprodForm{
        .options = {OptionKind::demonstration(), OptionKind::practice(), OptionKind::scored(1), OptionKind::scored(2)},
        .marksPromptedEntry = true,
        .anyKeyBeforeCount = true,
        .mayErase = [] { return true; },
        .showPraise = showPraise,
        .bottomPromptForm = {.x = 41, .y = 171, .action = rt::actionOverwrite,
                         .unscoredSound = lesson::playPromptTune, .clearFromY = 171},
    };
    return longprodForm;
}

void runLongprod() {
    lesson::runLesson({
        .form = form(),
        .programIndex = 2,
        .dotAfterLabel = false,
        .whichRow = 13,
        .optionFirstRow = 15,
        .choiceRow = 20,
        .countRow = 22,
        .startUpOnRestart = true,
        .menuProgram = "menu",
        .summaryClearY = 56,
        .readOwnData = readOwnData,
        .showTitleScreen = showTitleScreen,
        .runProblemLoop = runProblemLoop,
    });
}

}  // namespace longprod
