// The lesson skeleton: start-up, title screen, option menu, problem count, problem loop,
// summary with the result sentence and record, and the end menu.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lesson/history.h"
#include "lesson/lesson.h"
#include "lesson/record.h"

namespace lesson {

// The text rows of the option menu and the problem count.
struct MenuRows {
    int which = 0;        // "Which option do you want:"
    int optionFirst = 0;  // the line of option 1, the others below it
    int choice = 0, count = 0;
};

// The program's own steps, each called at its place in the skeleton's order.
struct LessonSteps {
    std::function<void()> readOwnData = {};       // start-up: own pictures and texts
    std::function<void()> showTitleScreen = {};   // everything up to the option menu
    std::function<void()> beforeChoiceKey = {};   // after the choice prompt, before its key
    std::function<void()> beforeCountPrompt = {}; // every time the count prompt is printed
    std::function<void()> runProblemLoop = {};    // the problem loop with its screen set-up
    std::function<void()> afterSummary = {};      // lines of its own from messageRow down
};

// What a lesson program supplies to the skeleton; its form gives the options.
struct Lesson {
    Form form;
    int programIndex = 0;  // in the progress record
    MenuRows rows;
    bool dotAfterLabel = false;  // menu lines read label, ". ", name
    bool startUpOnRestart = true;
    int problemCount = 0;     // a session of so many problems, not asked; 0 asks the count
    std::string menuProgram;  // where the end menu's "another game" and "someone else" go
    // The summary clears the screen from this pixel row down, keeping what stands above it
    // through the end menu.
    int summaryClearY = 0;
    LessonSteps steps;
};

// Runs the lesson from start-up until it hands over or ends; never returns.
[[noreturn]] void runLesson(const Lesson& lesson);

// The steps, for programs that need them on their own.
void startUp(const Lesson& lesson);
void chooseOption(const Lesson& lesson);
void askProblemCount(const Lesson& lesson);
// Leaves the message row where the end menu starts (10 without a sentence).
void showSummary(const Lesson& lesson);
// What a program says of a history line that was not written: "" when it was.
std::string historyNotice(const HistoryResult& result);
// "Waiting for the scores file..." on row 25 while a lock held elsewhere is waited for; the
// row as it was once the wait is over.
LockWaitNotice scoresWaitNotice();
// "Scores not saved: ..." and why, on row 25 (the lead on row 24 when both do not fit).
void showRecordFault(const RecordResult& result);
// Returns only when the student chose to play again; the other choices hand over or end.
void showEndMenu(const Lesson& lesson);

// Reads `count` option names from the data into optionNames(1..count).
void readOptionNames(rt::DataReader& data, int count);

}  // namespace lesson
