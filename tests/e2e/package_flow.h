// The steps every end-to-end path of the package shares: start the launcher, tell `menu`
// who is playing, pick a program, and come back to `menu` from a lesson's end menu.
#pragma once

#include <string>

#include "tests/e2e/package_run.h"

namespace e2e {

// The folder the package's programs are built into.
std::string packageFolder();

// Starts `start` and answers menu's two questions; returns at menu's list of programs.
void enterMenu(PackageRun& run, const std::string& name, const std::string& className);
// Picks menu choice `choice` and waits for the program's window.
void chooseProgram(PackageRun& run, int choice, const std::string& program);
// Signs in, picks the lesson and waits for its option menu, ending in `optionsPrompt`.
rt::Screen enterLesson(PackageRun& run, const std::string& name, const std::string& className, int choice,
                       const std::string& program, const std::string& optionsPrompt);
// One option of a lesson, as menu's list and the lesson's option menu show it.
struct LessonOption {
    int choice;                 // at menu's list
    std::string program, optionsPrompt;
    int option, row;            // the option's number and the row of its line
    std::string line;           // how that line begins
};
// Signs in, picks the lesson, checks its option menu shows the option, and picks it with
// `problems` problems.
void startLessonOption(PackageRun& run, const std::string& name, const std::string& className,
                       const LessonOption& lesson, int problems);
// At a lesson's option menu: picks `option` and answers the problem count with `problems`.
void chooseOptionWithProblems(PackageRun& run, const std::string& program, int option, int problems);
// At a lesson's end menu: "Play another game." and back at menu's list of programs.
rt::Screen leaveLessonForMenu(PackageRun& run, const std::string& program);

// Whether the lesson's bottom prompt (the key picture) stands at (x, 171).
bool showsBottomPrompt(const rt::Screen& screen, int x);

// A record of scores.DAT: the class and name blank-padded to their fields, then the results.
std::string recordBytes(const std::string& className, const std::string& name, const std::string& results);

// The text of columns 1 to `lastColumn` of a row, trailing blanks removed: the part of a
// row left of a picture that reaches into it.
std::string leftText(const rt::Screen& screen, int row, int lastColumn);

// Text rows first to last joined by one blank each, with their own blanks trimmed.
std::string joinedRows(const rt::Screen& screen, int first, int last);

}  // namespace e2e
