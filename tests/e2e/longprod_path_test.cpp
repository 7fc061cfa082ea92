// longprod in a real window, from the launcher: a child names herself at menu, picks Long
// Multiplication, answers three problems of "Answers Only" (two right, one wrong) and goes
// back to menu, which then shows her standing from the record the lesson wrote.
#include <gtest/gtest.h>

#include "tests/e2e/package_flow.h"
#include "tests/e2e/pictures.h"
#include "tests/support/screen_reader.h"

namespace {

using namespace e2e;
using testkit::findRow;
using testkit::rowText;

// The larger number's digits stand 16 pixels apart, its ones digit at x = 277.
int leftDigitX(int count) { return 293 - 16 * count; }

// A wrong product with as many digits as the right one.
long wrongProduct(long product) { return product % 10 == 9 ? product - 1 : product + 1; }

// The answer as option 4 echoes it: a comma before the last three digits of a long one.
std::string withComma(const std::string& digits) {
    if (digits.size() <= 3) return digits;
    return digits.substr(0, digits.size() - 3) + "," + digits.substr(digits.size() - 3);
}

TEST(LongprodInAWindow, AnswersOnlyRecordsTwoRightOfThreeAndMenuShowsIt) {
    const std::string name = "Ada", className = "Class 3B";
    const int largerCount = 3, smallerCount = 2;
    PackageRun run(packageFolder() + "/start");
    enterMenu(run, name, className);
    chooseProgram(run, 2, "longprod");

    run.waitForText("longprod", "larger number? (2-4)");
    run.type(std::to_string(largerCount));
    run.waitForText("longprod", "smaller number? (1-2)");
    run.type(std::to_string(smallerCount));
    rt::Screen s = run.waitForText("longprod", "Your choice? (1-4)");
    EXPECT_EQ(rowText(s, 18), "    4. Answers Only");
    chooseOptionWithProblems(run, "longprod", 4, 3);

    for (int problem = 1; problem <= 3; ++problem) {
        const std::string what = "problem " + std::to_string(problem);
        // A new problem: both factors drawn, the answer prompt up, no judgement yet.
        s = run.waitForScreen("longprod", what + " with its factors", [&](const rt::Screen& screen) {
            std::string larger = readDigits(screen, leftDigitX(largerCount), 64, largerCount);
            std::string smaller = readDigits(screen, leftDigitX(smallerCount), 80, smallerCount);
            return leftText(screen, 12, 28) == " Your answer:" && leftText(screen, 9, 28).empty() &&
                   !showsBottomPrompt(screen, 41) && larger.size() == std::size_t(largerCount) &&
                   smaller.size() == std::size_t(smallerCount) && (larger + smaller).find('?') == std::string::npos;
        });
        const long larger = std::stol(readDigits(s, leftDigitX(largerCount), 64, largerCount));
        const long smaller = std::stol(readDigits(s, leftDigitX(smallerCount), 80, smallerCount));
        ASSERT_GE(smaller, 11) << what;
        const bool answerRight = problem != 3;
        const std::string answer = std::to_string(answerRight ? larger * smaller : wrongProduct(larger * smaller));
        run.type(answer);

        s = run.waitForScreen("longprod", what + " judged, with the bottom prompt",
                              [](const rt::Screen& screen) { return showsBottomPrompt(screen, 41); });
        const std::string product = std::to_string(larger * smaller);
        EXPECT_EQ(leftText(s, 14, 15), "    " + withComma(answer)) << what << ": " << larger << " x " << smaller;
        if (answerRight) {
            EXPECT_NE(leftText(s, 9, 28).find(", " + name + "!"), std::string::npos) << what << ": " << rowText(s, 9);
        } else {
            run.saveScreen("wrong-answer");
            EXPECT_EQ(leftText(s, 9, 28), " The answer is " + product + ".") << what;
        }
        EXPECT_EQ(testkit::rowText(s, 4, 2, 5), problem == 1 ? "   1" : "   2") << what << ": the score box";
        run.press("space");
    }

    s = run.waitForText("longprod", "What do you want to do?");
    EXPECT_EQ(joinedRows(s, 10, 11), "You got 2 right in 3 problems, " + name + ".  That's 67%.")
        << testkit::screenText(s);
    s = leaveLessonForMenu(run, "longprod");
    run.saveScreen("menu-after-longprod");
    const int row = findRow(s, "Answers Only");
    ASSERT_NE(row, 0) << testkit::screenText(s);
    EXPECT_NE(rowText(s, row).find("practised, 2 of 3"), std::string::npos) << rowText(s, row);

    EXPECT_EQ(run.readFile("scores.DAT"),
              recordBytes(className, name, "00000000" "0000" "0302" "0000000000000000"));
}

}  // namespace
