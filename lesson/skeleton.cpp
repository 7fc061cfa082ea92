#include "lesson/skeleton.h"

#include <algorithm>
#include <cmath>

#include "lesson/history.h"
#include "lesson/record.h"

namespace lesson {

void readOptionNames(rt::DataReader& data, int count) {
    auto& names = rt::shared().optionNames;
    for (int i = 1; i <= count && i < int(names.size()); ++i) names[std::size_t(i)] = data.readText();
}

void startUp(const Lesson& lesson) {
    State& s = state();
    const rt::HandOverValues& v = rt::shared();
    s.studentName = v.studentName;
    s.studentKey = v.studentKey;
    s.recordNumber = v.recordNumber;
    rt::seedRandom();
    if (lesson.readOwnData) lesson.readOwnData();
    s.pauseLength = 2;
}

void chooseOption(const Lesson& lesson) {
    State& s = state();
    const auto& v = rt::shared();
    rt::setCursor(lesson.whichRow, 2);
    rt::printLine("Which option do you want:");
    const int optionCount = int(lesson.form.options.size());
    for (int i = 1; i <= optionCount; ++i) {
        rt::setCursor(lesson.optionFirstRow + i - 1, 5);
        if (lesson.dotAfterLabel) rt::printLine(v.choiceLabels[std::size_t(i)], ". ", v.optionNames[std::size_t(i)]);
        else rt::printLine(v.choiceLabels[std::size_t(i)], v.optionNames[std::size_t(i)]);
    }
    rt::setCursor(lesson.choiceRow, 2);
    rt::print("Your choice? (1-", char('0' + optionCount), ") ");
    if (lesson.beforeChoiceKey) lesson.beforeChoiceKey();
    rt::KeyText key = readChoiceKey(optionCount);
    rt::printLine(key);
    s.option = s.digitValue;
}

void askProblemCount(const Lesson& lesson) {
    State& s = state();
    const bool demonstration = optionKind().isDemonstration();
    const int low = demonstration ? 1 : 3, high = demonstration ? 5 : 20;
    const char* rangeText = demonstration ? "(1-5)" : "(3-20)";
    const int keys = demonstration ? 1 : 2;
    for (;;) {
        s.problemCount = 0;
        if (lesson.beforeCountPrompt) lesson.beforeCountPrompt();
        rt::setCursor(lesson.countRow, 2);
        rt::print("How many problems ", rangeText, "?  ");
        const int answerColumn = rt::cursorColumn();
        s.countText.clear();
        for (int typed = 0; typed < keys;) {
            EntryKey k = readDigitPrompted();
            if (k.isErase()) {
                // The erase steps back over what it blanks; with nothing typed yet that
                // would be the prompt itself, one column more at every press.
                rt::setCursor(lesson.countRow, answerColumn);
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
        clearFromRow(lesson.countRow);
    }
}

void showSummary(const Lesson& lesson) {
    State& s = state();
    clearFromY(lesson.summaryClearY);
    s.messageRow = 10;
    if (optionIsScored()) {
        float share = float(s.score) / float(std::max(s.problemNumber, 1)) * 100.0f + 0.5f;
        s.percent = int(std::floor(share));
        std::string word = s.problemNumber > 1 ? " problems" : " problem";
        std::string sentence = "You got" + rt::numberText(s.score) + " right in" + rt::numberText(s.problemNumber) +
                               word + ", " + s.studentName + ".  That's" + rt::numberText(s.percent) + "%.";
        printWrappedAt(s.messageRow, 34, 5, 1, sentence);
        s.messageRow += 2;
        // The sentence stands whatever the record file does.
        Results results;
        if (int number = readRecord(s.studentKey, s.studentName, results)) {
            s.recordNumber = number;
            int mode = optionKind().recordPlace();
            results.at(lesson.programIndex, mode, 1) = int16_t(s.problemNumber);
            results.at(lesson.programIndex, mode, 2) = int16_t(s.score);
            // The history line goes with the record: kept when the record is written.
            HistoryAppend history(finishedLessonEntry());
            if (writeRecord(results)) history.keep();
        }
        s.problemNumber = 0;
        s.option = 0;
    }
    s.score = 0;
}

bool showEndMenu(const Lesson& lesson) {
    State& s = state();
    const auto& v = rt::shared();
    rt::setCursor(s.messageRow, 5);
    rt::printLine("What do you want to do? ");
    s.messageRow += 2;
    for (int i = 1; i <= 4; ++i) {
        rt::setCursor(s.messageRow, 8);
        rt::printLine(v.choiceLabels[std::size_t(i)], ". ", v.endChoices[std::size_t(i)]);
        ++s.messageRow;
    }
    ++s.messageRow;
    s.problemNumber = s.score = s.option = 0;
    s.restarting = false;
    int promptRow = s.messageRow;
    rt::setCursor(promptRow, 5);
    rt::print("Your choice? (1-4) ");
    rt::KeyText key = readChoiceKey(4);
    rt::printLine(key);
    switch (s.digitValue) {
        case 1:
            clearFromRow(8);
            s.restarting = true;
            return true;
        case 3:
            rt::shared().studentName.clear();
            [[fallthrough]];
        case 2:
            rt::setCursor(std::min(promptRow + 2, rt::textRows), 5);
            rt::printLine("Loading Menu...");
            rt::setCursor(1, 1);
            rt::handOver(lesson.menuProgram);
        default:
            rt::endProgram(0);
    }
}

void runLesson(const Lesson& lesson) {
    beginProgram(lesson.form);
    bool firstStart = true;
    for (;;) {
        if (firstStart || lesson.startUpOnRestart) startUp(lesson);
        firstStart = false;
        if (lesson.showTitleScreen) lesson.showTitleScreen();
        chooseOption(lesson);
        askProblemCount(lesson);
        beginLessonHistory();
        if (lesson.runProblemLoop) lesson.runProblemLoop();
        showSummary(lesson);
        showEndMenu(lesson);
    }
}

}  // namespace lesson
