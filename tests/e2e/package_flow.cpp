/*
 * Drives the package through its screens by pairing each input with a wait for the prompt that
 * takes it. The steps build on one another: startLessonOption goes through enterLesson, which
 * signs in at the menu and then picks the program. The waits also steer the keys, since PackageRun
 * types into the window that its last successful wait found. The remaining functions turn screen
 * rows or record fields into strings that a test can compare.
 */
#include "tests/e2e/package_flow.h"

#include <gtest/gtest.h>

#include "tests/e2e/pictures.h"
#include "tests/support/menu_choices.h"
#include "tests/support/screen_reader.h"

namespace e2e {

namespace {

// Strips leading blanks only; a row of nothing but blanks comes back empty, which joinedRows uses
// to skip it.
std::string trimmed(const std::string& text) {
    auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
}

}  // namespace

std::string packageFolder() { return PACKAGE_BIN_DIR; }

void enterMenu(PackageRun& run, const std::string& name, const std::string& className) {
    run.waitForText("menu", "What is your first name?");
    run.type(name);
    run.press("Return");
    run.waitForText("menu", "What is your class?");
    run.type(className);
    run.press("Return");
    run.waitForText("menu", testkit::choicePrompt());
}

void chooseProgram(PackageRun& run, int choice, const std::string& program) {
    run.type(std::to_string(choice));
    // Any clean capture of the program's window will do here; the wait also moves later keys from
    // the menu to that window.
    run.waitForScreen(program, "the window of " + program, [](const rt::Screen&) { return true; });
}

rt::Screen enterLesson(PackageRun& run, const std::string& name, const std::string& className, int choice,
                       const std::string& program, const std::string& optionsPrompt) {
    enterMenu(run, name, className);
    chooseProgram(run, choice, program);
    return run.waitForText(program, optionsPrompt);
}

void chooseOptionWithProblems(PackageRun& run, const std::string& program, int option, int problems) {
    // The option is taken on its digit alone, while the problem count below needs Return.
    run.type(std::to_string(option));
    run.waitForText(program, "How many problems (3-20)?");
    run.type(std::to_string(problems));
    run.press("Return");
}

void startLessonOption(PackageRun& run, const std::string& name, const std::string& className,
                       const LessonOption& lesson, int problems) {
    rt::Screen s = enterLesson(run, name, className, lesson.choice, lesson.program, lesson.optionsPrompt);
    // Compares only the beginning of the row, and a mismatch is recorded without stopping the run.
    EXPECT_EQ(testkit::rowText(s, lesson.row).substr(0, lesson.line.size()), lesson.line) << testkit::screenText(s);
    chooseOptionWithProblems(run, lesson.program, lesson.option, problems);
}

rt::Screen leaveLessonForMenu(PackageRun& run, const std::string& program) {
    run.waitForText(program, "What do you want to do?");
    // The prompt is awaited as well as the heading, so the key is not sent to a half-drawn menu.
    run.waitForText(program, "Your choice? (1-4)");
    run.type("2");
    return run.waitForText("menu", testkit::choicePrompt());
}

bool showsBottomPrompt(const rt::Screen& screen, int x) {
    return showsPicture(screen, packageValues().pressKeyPicture, x, 171);
}

std::string recordBytes(const std::string& className, const std::string& name, const std::string& results) {
    auto field = [](std::string text, std::size_t width) {
        // Pads or cuts to the exact width: "Ben" gets four blanks in the 7-wide name field, and a
        // longer name loses its end.
        text.resize(width, ' ');
        return text;
    };
    return field(className, 15) + field(name, 7) + results;
}

std::string leftText(const rt::Screen& screen, int row, int lastColumn) {
    std::string text = testkit::rowText(screen, row).substr(0, std::size_t(lastColumn));
    // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string joinedRows(const rt::Screen& screen, int first, int last) {
    std::string text;
    for (int row = first; row <= last; ++row) {
        std::string line = trimmed(testkit::rowText(screen, row));
        if (line.empty()) continue;
        if (!text.empty()) text += ' ';
        text += line;
    }
    return text;
}

}  // namespace e2e
