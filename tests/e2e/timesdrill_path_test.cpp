// timesdrill in a real window, from the launcher: a speed drill of three facts read off the
// drill line, the first answered wrong and the other two right, then back to menu.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/e2e/drill_line.h"
#include "tests/e2e/package_flow.h"
#include "tests/e2e/pictures.h"
#include "tests/support/screen_reader.h"

namespace {

using namespace e2e;
using namespace e2e::drill;
using testkit::findRow;
using testkit::rowText;

int wrongProduct(int product) { return product % 10 == 9 ? product - 1 : product + 1; }

TEST(TimesdrillInAWindow, SpeedDrillOfThreeRecordsTwoRightAndMenuShowsIt) {
    const std::string name = "Ben", className = "Blue Group";
    PackageRun run(packageFolder() + "/start");
    startLessonOption(run, name, className, {1, "timesdrill", "Your choice? (1-4)", 4, 15, "    4. Speed Drill"}, 3);
    rt::Screen s;

    for (int problem = 1; problem <= 3; ++problem) {
        const std::string what = "fact " + std::to_string(problem);
        s = run.waitForScreen("timesdrill", what + " waiting for its answer", waitsForAnswer);
        const int first = *readDigit(s, firstX, lineY), second = *readDigit(s, secondX, lineY);
        EXPECT_GE(first, 1) << what;
        EXPECT_EQ(testkit::cellCharacter(s, 14, 10), 'X') << what << ": the times sign";
        const int product = first * second;
        const bool answerRight = problem != 1;
        const std::string answer = std::to_string(answerRight ? product : wrongProduct(product));
        run.type(answer);

        const std::string score = std::to_string(problem - 1);
        if (answerRight) {
            // The score box counts the right answer; no praise word before the third.
            s = run.waitForScreen("timesdrill", what + " counted in the score box", [&](const rt::Screen& screen) {
                return scoreShown(screen) == "   " + score;
            });
        } else {
            s = run.waitForText("timesdrill", "The answer is " + std::to_string(product) + ".");
            run.saveScreen("wrong-answer");
            EXPECT_EQ(readDigits(s, answerX, lineY, int(answer.size()), 12), answer)
                << what << ": the typed answer stays in the frame while the right one is shown";
            EXPECT_EQ(scoreShown(s), "   0") << what;
        }
    }

    s = run.waitForText("timesdrill", "What do you want to do?");
    EXPECT_EQ(joinedRows(s, 10, 11), "You got 2 right in 3 problems, " + name + ".  That's 67%.")
        << testkit::screenText(s);
    EXPECT_EQ(scoreShown(s), "   2") << "the score box stays through the summary";
    s = leaveLessonForMenu(run, "timesdrill");
    const int row = findRow(s, "Speed Drill");
    ASSERT_NE(row, 0) << testkit::screenText(s);
    EXPECT_NE(rowText(s, row).find("practised, 2 of 3"), std::string::npos) << rowText(s, row);

    EXPECT_EQ(run.readFile("scores.DAT"), recordBytes(className, name, "0000" "0302" "000000000000000000000000"));
}

// A quick child's fingers: a spare digit just after a right answer, and an answer's last
// digit held down for a second and a half. Neither answers the next fact.
TEST(TimesdrillInAWindow, ASpareDigitOrAHeldOneAnswersNoLaterFact) {
    PackageRun run(packageFolder() + "/start");
    startLessonOption(run, "Ben", "Blue Group", {1, "timesdrill", "Your choice? (1-4)", 4, 15, "    4. Speed Drill"},
                      3);
    for (int problem = 1; problem <= 3; ++problem) {
        const std::string what = "fact " + std::to_string(problem);
        rt::Screen s = run.waitForScreen("timesdrill", what + " waiting for its answer", waitsForAnswer);
        const std::string answer = std::to_string(*readDigit(s, firstX, lineY) * *readDigit(s, secondX, lineY));
        if (problem == 1) {
            run.type(answer + "5");  // the kit's taps stand 10 ms apart on the server's clock
        } else if (problem == 2) {
            if (answer.size() > 1) run.type(answer.substr(0, answer.size() - 1));
            run.hold(answer.substr(answer.size() - 1), std::chrono::milliseconds(1500));
        } else {
            run.type(answer);
        }
        run.waitForScreen("timesdrill", what + " counted in the score box", [&](const rt::Screen& screen) {
            return scoreShown(screen) == "   " + std::to_string(problem);
        });
    }
    rt::Screen s = run.waitForText("timesdrill", "What do you want to do?");
    EXPECT_EQ(joinedRows(s, 10, 11), "You got 3 right in 3 problems, Ben.  That's 100%.") << testkit::screenText(s);
}

}  // namespace
