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

// A wrong product with as many digits as the right one.
long wrongProduct(long product) { return product % 10 == 9 ? product - 1 : product + 1; }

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
            return leftText(screen, 12, 28) == " Your answer:" && leftText(screen, 9, 28).empty() &&
                   !showsBottomPrompt(screen, 41) && findDigits(screen, 64).size() == std::size_t(largerCount) &&
                   findDigits(screen, 80).size() == std::size_t(smallerCount);
        });
        const auto largerDigits = findDigits(s, 64), smallerDigits = findDigits(s, 80);
        const long larger = std::stol(digitText(largerDigits)), smaller = std::stol(digitText(smallerDigits));
        // Both numbers stand right-aligned, their ones digits in one column.
        EXPECT_EQ(largerDigits.back().x, smallerDigits.back().x) << what;
        ASSERT_GE(smaller, 11) << what;
        const bool answerRight = problem != 3;
        const std::string answer = std::to_string(answerRight ? larger * smaller : wrongProduct(larger * smaller));
        run.type(answer);

        s = run.waitForScreen("longprod", what + " judged, with the bottom prompt",
                              [](const rt::Screen& screen) { return showsBottomPrompt(screen, 41); });
        const std::string product = std::to_string(larger * smaller);
        // The echo: the answer's digits, a comma before the last three once there are more.
        std::string echo = leftText(s, 14, 15);
        const std::size_t comma = echo.find(',');
        ASSERT_NE(comma, std::string::npos) << what << ": " << echo;  // 3 by 2 digits make 4 or 5
        EXPECT_EQ(echo.size() - comma, 4u) << what << ": " << echo;
        echo.erase(comma, 1);
        EXPECT_EQ(echo, "    " + answer) << what << ": " << larger << " x " << smaller;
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

// Keys typed at once at menu's list, faster than any child, all reach longprod across the
// hand-over, in order: the program, both digit counts, the option and the problem count.
TEST(LongprodInAWindow, AnInstantBurstAtTheMenuLandsInAProblem) {
    PackageRun run(packageFolder() + "/start");
    enterMenu(run, "Ada", "Class 3B");
    run.press("2 3 2 4 5 Return", 0);
    rt::Screen s = run.waitForScreen("longprod", "the first problem, 3 digits by 2", [](const rt::Screen& screen) {
        return leftText(screen, 12, 28) == " Your answer:" && findDigits(screen, 64).size() == 3 &&
               findDigits(screen, 80).size() == 2;
    });
    EXPECT_EQ(testkit::rowText(s, 4, 2, 5), "   0") << "the score box of the first problem";
    for (int problem = 1; problem <= 5; ++problem) {
        if (problem > 1) {
            s = run.waitForScreen("longprod", "problem " + std::to_string(problem), [](const rt::Screen& screen) {
                return leftText(screen, 12, 28) == " Your answer:" && !showsBottomPrompt(screen, 41) &&
                       findDigits(screen, 64).size() == 3 && findDigits(screen, 80).size() == 2;
            });
        }
        const long larger = std::stol(digitText(findDigits(s, 64))), smaller = std::stol(digitText(findDigits(s, 80)));
        run.type(std::to_string(larger * smaller));
        run.waitForScreen("longprod", "the judgement",
                          [](const rt::Screen& screen) { return showsBottomPrompt(screen, 41); });
        run.press("space");
    }
    // Five problems were asked for: the fifth is the last.
    s = run.waitForText("longprod", "What do you want to do?");
    EXPECT_NE(joinedRows(s, 10, 11).find("in 5 problems"), std::string::npos) << testkit::screenText(s);
}

}  // namespace
