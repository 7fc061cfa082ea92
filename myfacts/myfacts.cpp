// My Facts on the lesson skeleton: a title and option screen, a session of twenty facts in
// the speed drill's look, the skeleton's summary and record, and what the child now knows.
#include "myfacts/myfacts.h"
#include "myfacts/myfacts_program.h"

#include "builtin/myfacts.h"
#include "lesson/fluency.h"
#include "lesson/skeleton.h"
#include "myfacts/plan.h"
#include "runtime/runtime.h"
#include "timesdrill/drill.h"
#include "timesdrill/facts.h"
#include "timesdrill/steps.h"

namespace myfacts {

namespace {

Session session;
const rt::FreshEachProgram freshSession{[] { session = Session{}; }};

// ---- start-up ----------------------------------------------------------------------------

void readOwnData() {
    rt::DataReader data(builtin::myfacts);
    lesson::readOptionNames(data, 1);
}

// ---- title and option screen -----------------------------------------------------------------

void showTitle(int row) {
    lesson::state().messageRow = row;
    lesson::printCentred(description.title);
}

void showTitleScreen() {
    const auto& v = rt::shared();
    rt::clearScreen();
    rt::drawImage(0, 0, v.cornerPicture, rt::actionXor);
    showTitle(3);
    lesson::printWrappedAt(5, 26, 10, 1, "Twenty facts: the ones you are learning, among ones you know.");
    rt::drawImage(210, 90, v.guidePicture, rt::actionXor);
}

// ---- the session ---------------------------------------------------------------------------

// The child's facts as facts.csv tells them; a file that cannot be read is said, and the
// session starts as for a child with no history.
lesson::FactFluency childFluency(bool& readable) {
    const lesson::State& s = lesson::state();
    lesson::FactFluency fluency;
    readable = lesson::readChildFluency(lesson::factsFileName, s.studentKey, s.studentName, fluency);
    if (!readable) fluency = lesson::FactFluency{};
    return fluency;
}

void setUpSession() {
    lesson::State& s = lesson::state();
    bool readable = true;
    session = planSession(childFluency(readable), [] { return rt::random(); });
    timesdrill::fillBlack(0, 0, 319, 60);
    showTitle(3);
    s.score = 0;
    lesson::drawScoreBox();
    lesson::clearFromRow(7);
    rt::drawImage(235, 81, rt::shared().guidePicture, rt::actionOverwrite);
    if (!readable) rt::showNotice("Your facts could not be read.");
}

void runSession() {
    lesson::State& s = lesson::state();
    setUpSession();
    s.problemCount = std::min(s.problemCount, int(session.asks.size()));
    for (s.problemNumber = 1;; ++s.problemNumber) {
        const FactPair& f = session.asks[std::size_t(s.problemNumber - 1)];
        timesdrill::setFact(f.first, f.second);
        timesdrill::clearDrillPromptRow();
        timesdrill::runSpeedDrillProblem(s.problemNumber);
        if (s.problemNumber >= s.problemCount) return;
    }
}

// ---- the end ---------------------------------------------------------------------------------

std::string factText(const FactPair& f) { return std::to_string(f.first) + " x " + std::to_string(f.second); }

// "7 x 8, 6 x 8, 6 x 7"
std::string factList(const std::vector<FactPair>& facts) {
    std::string text;
    for (const FactPair& f : facts) text += (text.empty() ? "" : ", ") + factText(f);
    return text;
}

// Read again once the session's answers are in the file, so the count is the one the
// teacher's report gives. A line each, wider than the summary's, to leave the end menu room.
void showWhatYouKnow() {
    lesson::State& s = lesson::state();
    bool readable = true;
    const lesson::FactFluency fluency = childFluency(readable);
    if (readable) {
        lesson::printWrappedAt(s.messageRow, 38, 2, 1,
                               "You know " + std::to_string(fluency.knownCount()) + " of 100 facts by heart.");
        ++s.messageRow;
    }
    if (!session.learning.empty()) {
        lesson::printWrappedAt(s.messageRow, 38, 2, 1, "Practised: " + factList(session.learning));
        ++s.messageRow;
    }
    ++s.messageRow;
}

// ---- the whole program -------------------------------------------------------------------------

using lesson::OptionKind;
const lesson::Lesson myfactsLesson{
    .form =
        {
            .options = {OptionKind::scored(1)},
            .refusedChoiceKey = lesson::Refusal::silent,
            .praise = timesdrill::praiseDrillPoint,
            // The title and score stay in the top 60 pixel rows.
            .keptTopY = 60,
            .longPause = 0.1,
            .scoreBoxLeft = 8,
            .scoreBoxClearsFirst = false,
        },
    .programIndex = description.recordPlace,
    .rows = {.which = 10, .optionFirst = 12, .choice = 14, .count = 16},
    .dotAfterLabel = true,
    .startUpOnRestart = false,
    .problemCount = sessionLength,
    .menuProgram = "menu",
    .summaryClearY = 56,
    .steps = {.readOwnData = readOwnData,
              .showTitleScreen = showTitleScreen,
              .runProblemLoop = runSession,
              .afterSummary = showWhatYouKnow},
};

}  // namespace

const lesson::Form& form() { return myfactsLesson.form; }

void runMyfacts() { lesson::runLesson(myfactsLesson); }

}  // namespace myfacts
