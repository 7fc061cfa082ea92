// pointprod in a real window, from the launcher: three problems of "Answers only", the
// decimal point moved with the arrow keys by the places counted off the factors' marks (the
// right count twice, one short once) and confirmed with Enter, then back to menu.
#include <gtest/gtest.h>

#include "tests/e2e/package_flow.h"
#include "tests/e2e/pictures.h"
#include "tests/support/screen_reader.h"

namespace {

using namespace e2e;
using testkit::findRow;
using testkit::rowText;

constexpr int topY = 64, bottomY = 80, productY = 137;

// Decimal places: the digits of a row right of its one mark, a white (factor) or magenta
// (the child's product point) square of 3 x 3 pixels at `markY`; -1 unless just one.
// Squares inside a digit's own strokes are not marks.
int placesRightOfMark(const rt::Screen& s, int digitsY, int markY, int colour) {
    const std::vector<FoundDigit> digits = findDigits(s, digitsY);
    std::vector<int> marks;
    for (int x : findSquares(s, markY, colour)) {
        bool inStroke = false;
        for (const FoundDigit& d : digits) {
            const rt::ImageBlock& picture = packageValues().digitPictures[std::size_t(d.digit)];
            inStroke = inStroke || picture.pixel(x + 1 - d.x, markY + 1 - digitsY) != 0;
        }
        if (!inStroke) marks.push_back(x);
    }
    if (marks.size() != 1) return -1;
    int places = 0;
    for (const FoundDigit& d : digits) places += d.x > marks[0];
    return places;
}

// The walk is done and the point waits at the right end of the product.
bool waitsForThePoint(const rt::Screen& screen) {
    return rowText(screen, 10).starts_with("Move the decimal.") &&
           rowText(screen, 12).starts_with("(Use the arrow keys)") && leftText(screen, 18, 24).empty() &&
           !showsBottomPrompt(screen, 46) && placesRightOfMark(screen, productY, 146, 2) == 0 &&
           findDigits(screen, topY).size() == 4 && findDigits(screen, bottomY).size() == 2;
}

// The decimal places of both factors together, counted off their marks; -1 (and a failure)
// when a factor has no single mark.
int placesInTheFactors(const rt::Screen& s, const std::string& what) {
    const std::string top = digitText(findDigits(s, topY)), bottom = digitText(findDigits(s, bottomY));
    const int topPlaces = placesRightOfMark(s, topY, topY + 9, 3);
    const int bottomPlaces = placesRightOfMark(s, bottomY, bottomY + 9, 3);
    EXPECT_GE(topPlaces, 1) << what << ": no single mark in the upper factor " << top;
    EXPECT_GE(bottomPlaces, 1) << what << ": no single mark in the lower factor " << bottom;
    return topPlaces >= 1 && bottomPlaces >= 1 ? topPlaces + bottomPlaces : -1;
}

TEST(PointprodInAWindow, AnswersOnlyPointsMovedWithArrowsRecordTwoRightOfThree) {
    const std::string name = "Cy", className = "Room 12";
    PackageRun run(packageFolder() + "/start");
    startLessonOption(run, name, className, {3, "pointprod", "Your choice? (1-3)", 3, 14, "    3. Answers only"}, 3);
    rt::Screen s;

    for (int problem = 1; problem <= 3; ++problem) {
        const std::string what = "problem " + std::to_string(problem);
        s = run.waitForScreen("pointprod", what + " with its point to move", waitsForThePoint);
        const int places = placesInTheFactors(s, what);
        if (places < 0) return;
        const bool answerRight = problem != 2;
        const int presses = answerRight ? places : places - 1;

        for (int i = 0; i < presses; ++i) run.press("Left");
        // Enter only once the point stands where the arrows put it.
        run.waitForScreen("pointprod", what + ": the point " + std::to_string(presses) + " places left",
                          [&](const rt::Screen& screen) {
                              return placesRightOfMark(screen, productY, 146, 2) == presses;
                          });
        run.press("Return");

        s = run.waitForScreen("pointprod", what + " judged, with the bottom prompt",
                              [](const rt::Screen& screen) { return showsBottomPrompt(screen, 46); });
        if (answerRight) {
            EXPECT_TRUE(leftText(s, 18, 24).starts_with("   ")) << what << ": the praise at column 4";
            EXPECT_NE(leftText(s, 18, 24).find(", " + name + "!"), std::string::npos) << what << ": " << rowText(s, 18);
        } else {
            run.saveScreen("wrong-point");
            EXPECT_EQ(leftText(s, 18, 24), "There are " + std::to_string(places) + " decimal") << what;
            EXPECT_EQ(leftText(s, 19, 24), "places in the problem.") << what;
            EXPECT_EQ(placesRightOfMark(s, productY, 146, 2), presses) << what << ": the child's point stays";
        }
        const int rightSoFar = problem == 3 ? 2 : 1;
        EXPECT_EQ(rowText(s, 4, 2, 5), "   " + std::to_string(rightSoFar)) << what << ": the score box";
        run.press("space");
    }

    s = run.waitForText("pointprod", "What do you want to do?");
    EXPECT_EQ(joinedRows(s, 10, 11), "You got 2 right in 3 problems, " + name + ".  That's 67%.")
        << testkit::screenText(s);
    s = leaveLessonForMenu(run, "pointprod");
    const int row = findRow(s, "Answers only");
    ASSERT_NE(row, 0) << testkit::screenText(s);
    EXPECT_NE(rowText(s, row).find("practised, 2 of 3"), std::string::npos) << rowText(s, row);

    EXPECT_EQ(run.readFile("scores.DAT"),
              recordBytes(className, name, "0000000000000000" "0302" "000000000000"));
}

// Arrows typed in one burst with Enter, faster than a person types: every press moves the
// point, and Enter judges it where they put it.
TEST(PointprodInAWindow, AnInstantBurstOfArrowsAndEnterCountsEveryPress) {
    PackageRun run(packageFolder() + "/start");
    startLessonOption(run, "Cy", "Room 12", {3, "pointprod", "Your choice? (1-3)", 3, 14, "    3. Answers only"}, 3);
    rt::Screen s = run.waitForScreen("pointprod", "the point to move", waitsForThePoint);
    const int places = placesInTheFactors(s, "the first problem");
    ASSERT_GE(places, 2);
    std::string burst;
    for (int i = 0; i < places; ++i) burst += "Left ";
    run.pressBurst(burst + "Return");
    s = run.waitForScreen("pointprod", "the point judged, with the bottom prompt",
                          [](const rt::Screen& screen) { return showsBottomPrompt(screen, 46); });
    EXPECT_EQ(placesRightOfMark(s, productY, 146, 2), places);
    EXPECT_NE(leftText(s, 18, 24).find(", Cy!"), std::string::npos) << testkit::screenText(s);
    EXPECT_EQ(rowText(s, 4, 2, 5), "   1") << "the score box";
}

}  // namespace
