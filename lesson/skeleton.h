// The lesson skeleton: start-up, title screen, option menu, problem count, problem loop,
// summary with the result sentence and record, and the end menu.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lesson/lesson.h"

namespace lesson {

// What a lesson program supplies to the skeleton.
struct Lesson {
    Program program = Program::longprod;
    int programIndex = 2;  // in the progress record
    int optionCount = 4;
    bool dotAfterLabel = false;  // menu lines read label, ". ", name
    int whichRow = 13, optionFirstRow = 15, choiceRow = 20, countRow = 22;
    bool startUpOnRestart = true;
    // The summary clears the screen from this pixel row down (text row 8), keeping what
    // stands above it through the end menu.
    int summaryClearY = 56;

    std::function<void()> readOwnData = {};       // start-up: own pictures and texts
    std::function<void()> showTitleScreen = {};   // everything up to the option menu
    std::function<void()> beforeChoiceKey = {};   // after the choice prompt, before its key
    std::function<void()> beforeCountPrompt = {}; // every time the count prompt is printed
    std::function<void()> runProblemLoop = {};    // the problem loop with its screen set-up
};

// Runs the lesson from start-up until it hands over or ends; never returns.
[[noreturn]] void runLesson(const Lesson& lesson);

// The steps, for programs that need them on their own.
void startUp(const Lesson& lesson);
void chooseOption(const Lesson& lesson);
void askProblemCount(const Lesson& lesson);
// Leaves the message row where the end menu starts (10 without a sentence).
void showSummary(const Lesson& lesson);
// True when the student chose to play again.
bool showEndMenu(const Lesson& lesson);

// Reads `count` option names from the data into optionNames(1..count).
void readOptionNames(rt::DataReader& data, int count);

}  // namespace lesson
