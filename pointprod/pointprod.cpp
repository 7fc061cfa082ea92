// The decimal multiplication tutor on the lesson skeleton: start-up, title screen, option
// menu and problem count beside the guide, the problem loop, and the skeleton's summary
// and end menu.
#include "pointprod/pointprod.h"
#include "pointprod/pointprod_program.h"

#include "builtin/pointprod.h"
#include "lesson/skeleton.h"
#include "pointprod/problem.h"
#include "pointprod/teaching.h"
#include "runtime/runtime.h"

namespace pointprod {

// ---- start-up ----------------------------------------------------------------------------------

void readOwnData() {
    rt::DataReader data(builtin::pointprod);
    buildLessonPictures(data);
    lesson::readOptionNames(data, 3);
}

namespace {

// ---- title screen ------------------------------------------------------------------------------

void drawTitlePictures() {
    rt::drawImage(10, 6, rt::shared().cornerPicture, rt::actionOverwrite);
    rt::drawImage(70, 20, rt::shared().programTitlePicture, rt::actionOverwrite);
}

void showTitleScreen() {
    rt::clearScreen();
    drawTitlePictures();
}

// Overwrite, so that the guide shows whole again after a refused count cleared through it.
void drawGuide() { rt::drawImage(230, 80, rt::shared().guidePicture, rt::actionOverwrite); }

// ---- the problem loop ------------------------------------------------------------------------------

void setUpProblemScreen(int option) {
    if (option == 3) {
        rt::clearScreen();
        rt::drawImage(70, 20, rt::shared().programTitlePicture, rt::actionOverwrite);
        lesson::drawScoreBox();
    } else {
        drawTitlePictures();
    }
}

void runProblemLoop() {
    lesson::State& s = lesson::state();
    setUpProblemScreen(s.option);
    s.problemNumber = 1;
    newDecimalProblem();
    for (;;) {
        lesson::clearFromRow(9);
        drawProblemFrame(problem(), s.option);
        walkPartialProducts(problem(), s.option);
        decimalPointStep(problem(), s.option);
        lesson::bottomPrompt();
        if (s.problemNumber >= s.problemCount || lesson::isEsc(s.keyText)) return;
        ++s.problemNumber;
        newDecimalProblem();
    }
}

// The praise stands under the board, lower in the answers-only problems.
void showPraise(const std::string& sentence) {
    rt::setCursor(lesson::state().option == 3 ? 18 : 20, 4);
    rt::printLine(sentence);
}

// Erasing is for the problem count, and for the demonstration throughout.
bool mayErase() {
    const lesson::State& s = lesson::state();
    return s.problemCount == 0 || lesson::optionKind().isDemonstration();
}

// ---- the whole program ---------------------------------------------------------------------------

// The program as the skeleton and the shared routines see it.
using lesson::OptionKind;
const lesson::Lesson decimalLesson{
    .form =
        {
            .options = {OptionKind::demonstration(), OptionKind::practice(), OptionKind::scored(1)},
            .marksPromptedEntry = true,
            .escapeEndsEntry = true,
            .mayErase = mayErase,
            .showPraise = showPraise,
            .bottomPromptForm = {.x = 46,
                                 .y = 171,
                                 .action = rt::actionOverwrite,
                                 .unscoredSound = lesson::playPromptTune,
                                 .clearFromY = 177},
        },
    .programIndex = description.recordPlace,
    .rows = {.which = 10, .optionFirst = 12, .choice = 16, .count = 18},
    .startUpOnRestart = false,
    .menuProgram = "menu",
    // Below the corner picture, which reaches pixel row 61; text row 8 above it holds
    // nothing at the end of a problem.
    .summaryClearY = 62,
    .steps = {.readOwnData = readOwnData,
              .showTitleScreen = showTitleScreen,
              .beforeChoiceKey = drawGuide,
              .beforeCountPrompt = drawGuide,
              .runProblemLoop = runProblemLoop},
};

}  // namespace

const lesson::Form& form() { return decimalLesson.form; }

void runPointprod() { lesson::runLesson(decimalLesson); }

}  // namespace pointprod
