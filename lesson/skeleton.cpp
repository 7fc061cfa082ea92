/*
 * Takes a student through rounds of a lesson, with a Lesson supplying the texts, screen rows and
 * hooks that differ between programs. The routines pass values to each other through the shared
 * state(): a menu key becomes the option, the option's kind sets the range for the problem count,
 * and the problem loop's tallies feed the summary. The summary leaves its next free row in
 * messageRow, where the end menu begins, so it has to run first. Saving a score ties the record
 * file and the history together: the record is written under its lock, and the history line is
 * appended after that succeeds.
 */
#include "lesson/skeleton.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <memory>
#include <optional>

#include "lesson/history.h"
#include "lesson/record.h"

namespace lesson {

void readOptionNames(rt::DataReader& data, int count) {
    auto& names = rt::shared().optionNames;
    // Slot 0 stays unused, so a name's index equals the key that picks it. Names are taken in the
    // order they stand in the data, so a caller reading further texts from the same reader has to
    // pass the exact count.
    for (int i = 1; i <= count && i < int(names.size()); ++i) names[std::size_t(i)] = data.readText();
}

void startUp(const Lesson& lesson) {
    State& s = state();
    const rt::HandOverValues& v = rt::shared();
    s.studentName = v.studentName;
    s.studentKey = v.studentKey;
    s.recordNumber = v.recordNumber;
    rt::seedRandom();
    if (lesson.steps.readOwnData) lesson.steps.readOwnData();
    // Set after the program's own hook, so a pause length chosen in readOwnData does not last.
    s.pauseLength = 2;
}

namespace {

// Lines 1 to `count` from `row` down at `column`: each choice's label, then its name, with
// ". " between where `separator` says so.
template <std::size_t N>
void printChoices(int row, int column, const std::array<std::string, N>& names, int count, const char* separator) {
    const auto& labels = rt::shared().choiceLabels;
    for (int i = 1; i <= count; ++i) {
        // Choice 1 lands on `row` itself: four choices from row 15 fill rows 15 to 18.
        rt::setCursor(row + i - 1, column);
        rt::printLine(labels[std::size_t(i)], separator, names[std::size_t(i)]);
    }
}

// "Your choice? (1-n) " at the row and column, then the key, echoed; its value in digitValue.
void askChoice(int row, int column, int count, const std::function<void()>& beforeKey) {
    rt::setCursor(row, column);
    // The upper bound is printed as one character, 4 giving '4', so this holds for at most 9
    // choices.
    rt::print("Your choice? (1-", char('0' + count), ") ");
    if (beforeKey) beforeKey();
    rt::printLine(readChoiceKey(count));
}

}  // namespace

void chooseOption(const Lesson& lesson) {
    State& s = state();
    rt::setCursor(lesson.rows.which, 2);
    rt::printLine("Which option do you want:");
    const int optionCount = int(lesson.form.options.size());
    printChoices(lesson.rows.optionFirst, 5, rt::shared().optionNames, optionCount, lesson.dotAfterLabel ? ". " : "");
    askChoice(lesson.rows.choice, 2, optionCount, lesson.steps.beforeChoiceKey);
    // Copied at once, because the end menu's question puts its own answer into the same
    // digitValue.
    s.option = s.digitValue;
}

// Asks until the count is in range. A demonstration takes one key; other options take up to two,
// so "1" then "2" is accepted as 12 without Enter, while Enter after one digit ends the entry
// early. "25" is above 20: it beeps, clears the rows and asks again.
void askProblemCount(const Lesson& lesson) {
    State& s = state();
    const bool demonstration = optionKind().isDemonstration();
    const int low = demonstration ? 1 : 3, high = demonstration ? 5 : 20;
    const char* rangeText = demonstration ? "(1-5)" : "(3-20)";
    const int keys = demonstration ? 1 : 2;
    for (;;) {
        s.problemCount = 0;
        if (lesson.steps.beforeCountPrompt) lesson.steps.beforeCountPrompt();
        rt::setCursor(lesson.rows.count, 2);
        rt::print("How many problems ", rangeText, "?  ");
        // Taken from the cursor because the two range texts differ in length.
        const int answerColumn = rt::cursorColumn();
        s.countText.clear();
        for (int typed = 0; typed < keys;) {
            EntryKey k = readDigitPrompted();
            if (k.isErase()) {
                // The erase steps back over what it blanks; with nothing typed yet that
                // would be the prompt itself, one column more at every press.
                rt::setCursor(lesson.rows.count, answerColumn);
                // An erase drops the whole entry, not just its last digit, so the text and the key
                // count start over together.
                s.countText.clear();
                typed = 0;
                continue;
            }
            rt::print(k.text);
            s.countText += k.text;
            ++typed;
            if (isEnter(k.text)) break;
        }
        int count = int(rt::textNumber(s.countText));
        if (count >= low && count <= high) {
            s.problemCount = count;
            return;
        }
        rt::beep();
        clearFromRow(lesson.rows.count);
    }
}

std::string historyNotice(const HistoryResult& result) {
    switch (result.outcome) {
        case HistoryOutcome::written: return "";
        case HistoryOutcome::keptForLater: return "History kept for later.";
        case HistoryOutcome::notKept: break;
    }
    return "History not kept: " +
           (result.error == EBUSY ? std::string("the file is busy") : faultReason(result.error)) + ".";
}

namespace {

// Row 25 as it was, to put back once a wait is over.
class SavedNoticeRow {
public:
    // The pixel buffer ends with the bottom text row, 8 pixel rows high at one byte a pixel, so
    // the last screenWidth * 8 bytes are that row.
    SavedNoticeRow() {
        const auto& p = rt::screen().pixels();
        std::copy(p.end() - long(row_.size()), p.end(), row_.begin());
    }
    ~SavedNoticeRow() {
        // A copy of the whole screen as it is now: just the bottom row is replaced, and anything
        // drawn above it during the wait stays.
        auto p = rt::screen().pixels();
        std::copy(row_.begin(), row_.end(), p.end() - long(row_.size()));
        rt::screen().setPixels(p);
    }
    // A second copy would put the old row back again later, over whatever had been shown there
    // since.
    SavedNoticeRow(const SavedNoticeRow&) = delete;
    SavedNoticeRow& operator=(const SavedNoticeRow&) = delete;

private:
    std::array<uint8_t, rt::screenWidth * 8> row_{};
};

}  // namespace

LockWaitNotice scoresWaitNotice() {
    // The saved row cannot be copied, so the callback holds it by shared pointer, and copies of
    // the callback work on the same one.
    auto saved = std::make_shared<std::optional<SavedNoticeRow>>();
    return [saved](bool waiting) {
        if (!waiting) {
            saved->reset();
            return;
        }
        // Must come before the notice is drawn, or the notice itself would be saved. If a row is
        // already held, emplace first destroys it, which restores the screen, so a repeated call
        // still saves the original row.
        saved->emplace();
        rt::showNotice("Waiting for the scores file...");
    };
}

void showRecordFault(const RecordResult& result) {
    // The lead is 17 characters, 18 with the joining space, so one row holds both when the reason
    // and its full stop take at most textColumns - 18.
    const std::string lead = "Scores not saved:", why = faultReason(result) + ".";
    // Too long for row 25: the lead goes on the row above.
    if (lead.size() + 1 + why.size() > std::size_t(rt::textColumns)) {
        rt::showNotice(lead, rt::textRows - 1);
        rt::showNotice(why);
    } else {
        rt::showNotice(lead + " " + why);
    }
}

void showSummary(const Lesson& lesson) {
    State& s = state();
    clearFromY(lesson.summaryClearY);
    s.messageRow = 10;
    if (optionIsScored()) {
        // The problem number is the count reached, not the count asked for: a loop left at problem
        // 4 of 10 gives a percentage of 4.
        s.percent = percentRight(s.score, s.problemNumber);
        std::string word = s.problemNumber > 1 ? " problems" : " problem";
        std::string sentence = "You got" + rt::numberText(s.score) + " right in" + rt::numberText(s.problemNumber) +
                               word + ", " + s.studentName + ".  That's" + rt::numberText(s.percent) + "%.";
        printWrappedAt(s.messageRow, 34, 5, 1, sentence);
        s.messageRow += 2;
        // The sentence stands whatever the record file does.
        RecordSession record;
        RecordResult result = record.open(s.studentKey, s.studentName, scoresWaitNotice());
        if (result.ok()) {
            s.recordNumber = record.number();
            // Starts from the stored results, so writing them back changes just this program's two
            // values for this mode; they replace the earlier ones rather than add to them.
            Results results = record.results();
            int mode = optionKind().recordPlace();
            results.at(lesson.programIndex, mode, 1) = int16_t(s.problemNumber);
            results.at(lesson.programIndex, mode, 2) = int16_t(s.score);
            // The history line goes with the record: kept when the record is written, and
            // appended once the record's lock is let go.
            const HistoryEntry entry = finishedLessonEntry();
            // Built after the new values are in `results`, so the encoded record it receives
            // matches what is about to be written.
            LessonHistory history(entry, finishedLessonFacts(entry), encodeRecord(s.studentKey, s.studentName, results),
                                  record);
            result = record.write(results, [&] { history.recordWritten(); });
            if (result.ok()) {
                if (std::string notice = historyNotice(history.append()); !notice.empty()) rt::showNotice(notice);
            }
        }
        // One check serves both steps, since `result` holds the fault of the opening or, if that
        // went well, of the writing.
        if (!result.ok()) showRecordFault(result);
        s.problemNumber = 0;
        s.option = 0;
    }
    s.score = 0;
}

namespace {

// The end menu's choices, numbered as the end choices list them; any other ends the program.
enum EndChoice : int { playAgain = 1, anotherGame = 2, someoneElse = 3 };

}  // namespace

// With messageRow at 10, the question stands on row 10, the choices on 12 to 15 and the prompt on
// 17.
void showEndMenu(const Lesson& lesson) {
    State& s = state();
    rt::setCursor(s.messageRow, 5);
    rt::printLine("What do you want to do? ");
    s.messageRow += 2;
    printChoices(s.messageRow, 8, rt::shared().endChoices, 4, ". ");
    s.messageRow += 4 + 1;
    s.problemNumber = s.score = s.option = 0;
    int promptRow = s.messageRow;
    askChoice(promptRow, 5, 4, {});
    switch (s.digitValue) {
        case EndChoice::playAgain: clearFromRow(8); return;
        // The name is emptied in the shared values, not in state(), because those are what startUp
        // reads the student from; then it goes on to the menu like choice 2.
        case EndChoice::someoneElse: rt::shared().studentName.clear(); [[fallthrough]];
        case EndChoice::anotherGame:
            // Held to the last text row, as a long summary can push the prompt close to the
            // bottom.
            rt::setCursor(std::min(promptRow + 2, rt::textRows), 5);
            rt::printLine("Loading Menu...");
            rt::setCursor(1, 1);
            rt::handOver(lesson.menuProgram);
        default:
            // Choice 4 has no case of its own and ends the program here.
            rt::endProgram(0);
    }
}

void runLesson(const Lesson& lesson) {
    beginProgram(lesson.form);
    bool firstStart = true;
    for (;;) {
        // The first round always starts up; later ones do so if the lesson asks for it, which
        // reads the student and the program's own data afresh.
        if (firstStart || lesson.startUpOnRestart) startUp(lesson);
        firstStart = false;
        if (lesson.steps.showTitleScreen) lesson.steps.showTitleScreen();
        chooseOption(lesson);
        if (lesson.problemCount > 0) state().problemCount = lesson.problemCount;
        else askProblemCount(lesson);
        // Comes after the option and count are settled and before the first problem is shown.
        beginLessonHistory();
        if (lesson.steps.runProblemLoop) lesson.steps.runProblemLoop();
        showSummary(lesson);
        if (lesson.steps.afterSummary) lesson.steps.afterSummary();
        showEndMenu(lesson);
    }
}

}  // namespace lesson
