// pointprod's teaching of one problem: the walk through the partial products and the sum,
// then the decimal point shown, moved with the arrow keys, judged and corrected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_names.h"
#include "tests/support/pointprod_scenario.h"

namespace {

using testkit::PrintTo;

using namespace pointprodtest;
using testkit::countColour;

// ---- the walk --------------------------------------------------------------------------------------

struct WalkCase {
    const char* name;
    int option;
    std::string row11, row13, row15;
    double seconds;
};

class PointprodWalk : public PointprodStep, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(PointprodWalk, MessagesAndPausesFollowTheOption) {
    const WalkCase& c = GetParam();
    double before = platform.now();
    setOut(draws("4567", 2, "23", 1), c.option);
    EXPECT_NEAR(platform.now() - before, c.seconds, 0.3);
    EXPECT_EQ(row(11), c.row11);
    EXPECT_EQ(row(13), c.row13);
    EXPECT_EQ(row(15), c.row15);
    // Both lower digits are white again; the product stands in full.
    EXPECT_EQ(digitsAt(screen(), 261, 80, 2), "23");
    EXPECT_EQ(digitsAt(screen(), 199, 137, 6), "105041");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointprodWalk,
    ::testing::Values(
        // 2 s after each message and each partial product, and after the sum.
        WalkCase{"Demonstration", 1, "Multiply 4567 by 3", "Multiply 4567 by 20", "Add partial products.", 10},
        WalkCase{"ExamplesWithHelp", 2, "Multiply 4567 by 3", "Multiply 4567 by 20", "Add:", 1},
        WalkCase{"AnswersOnly", 3, "", "", "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct LayoutCase {
    const char* name;
    std::string top, bottom;
    int topPlaces, bottomPlaces;
    std::string firstPartial;   // cells from x = 213, the carry's cell first
    std::string secondPartial;  // cells from x = 197, the placeholder's cell last
    std::string product;        // cells from x = 199
    int barLeft;
};

class PointprodPartialProducts : public PointprodStep, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(PointprodPartialProducts, StandInTheirColumnsUnderABarAsWideAsTheProduct) {
    const LayoutCase& c = GetParam();
    setOut(draws(c.top, c.topPlaces, c.bottom, c.bottomPlaces), 3);
    EXPECT_EQ(digitsAt(screen(), 213, 99, 5), c.firstPartial);
    EXPECT_EQ(digitsAt(screen(), 197, 115, 6), c.secondPartial);
    EXPECT_EQ(digitsAt(screen(), 199, 137, 6), c.product);
    EXPECT_EQ(countColour(screen(), c.barLeft, 129, 290, 130, 3), 2 * (291 - c.barLeft));
    EXPECT_EQ(countColour(screen(), 0, 129, c.barLeft - 1, 130, 3), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointprodPartialProducts,
    ::testing::Values(LayoutCase{"AddedZeroShownLikeAnyDigit", "1111", "11", 4, 2, " 1111", " 11110", "012221", 194},
                      LayoutCase{"CarriesOfEight", "9999", "99", 4, 2, "89991", "899910", "989901", 194},
                      LayoutCase{"NoCarryNoCarryDigit", "1111", "32", 3, 1, " 2222", " 33330", " 35552", 210}),
    [](const auto& info) { return std::string(info.param.name); });

// The demonstration, frame by frame: the lower digit lights up only after its message, the
// placeholder comes after the first partial product and before the second message.
TEST_F(PointprodStep, DemonstrationWalksInOrder) {
    setOut(draws("1111", 4, "32", 1), 1);
    auto first = [&](auto seen) {
        for (const auto& f : platform.frames)
            if (seen(f.screen)) return &f;
        return static_cast<const testkit::FilmedPlatform::Frame*>(nullptr);
    };
    auto firstMessage = first([](const rt::Screen& s) { return textOf(s, 11) == "Multiply 1111 by 2"; });
    ASSERT_NE(firstMessage, nullptr);
    EXPECT_EQ(digitsAt(firstMessage->screen, 261, 80, 2), "32");
    auto firstPartial = first([](const rt::Screen& s) { return digitsAt(s, 229, 99, 4) == "2222"; });
    ASSERT_NE(firstPartial, nullptr);
    EXPECT_EQ(digitsAt(firstPartial->screen, 261, 80, 2), "3h");
    EXPECT_EQ(digitAt(firstPartial->screen, 277, 115), ' ');
    EXPECT_GE(firstPartial->at - firstMessage->at, 1.9);
    auto secondMessage = first([](const rt::Screen& s) { return textOf(s, 13) == "Multiply 1111 by 30"; });
    ASSERT_NE(secondMessage, nullptr);
    EXPECT_EQ(digitAt(secondMessage->screen, 277, 115), '0');
    EXPECT_EQ(digitsAt(secondMessage->screen, 213, 115, 4), "    ");
    EXPECT_EQ(digitsAt(secondMessage->screen, 261, 80, 2), "32");
    EXPECT_GE(secondMessage->at - firstPartial->at, 1.9);
}

// ---- moving the point ---------------------------------------------------------------------------------

struct MoveCase {
    const char* name;
    std::string top, bottom;  // with 4 and 2 places, or 4 and 1 when `fivePlaces`
    bool fivePlaces;
    std::vector<rt::KeyText> keys;  // before Enter
    int position, beeps;
};

class PointprodMovePoint : public PointprodStep, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PointprodMovePoint, StopsAtBothEndsWithABeepAndIgnoresOtherKeys) {
    const MoveCase& c = GetParam();
    setOut(draws(c.top, 4, c.bottom, c.fivePlaces ? 1 : 2), 2);
    for (const auto& k : c.keys) platform.type(k);
    platform.type("\r");
    platform.type(left);
    int n = -1;
    rt::KeyText after;
    rt::RunEnd end = run([&] {
        n = pointprod::movePointWithArrows(pointprod::problem());
        after = lesson::waitKey();
    });
    EXPECT_EQ(end.why, rt::RunEnd::Why::exited);
    EXPECT_EQ(n, c.position);
    EXPECT_EQ(testkit::beeps(platform), c.beeps);
    // One point with its pointer, where Enter found it.
    std::string at(1, char('0' + c.position));
    EXPECT_EQ(productPoints(screen()), at);
    EXPECT_EQ(pointers(screen()), at);
    // The traps are off again: the arrow arrives as a key.
    EXPECT_EQ(after, left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointprodMovePoint,
    ::testing::Values(
        MoveCase{"EnterAtOnce", "1111", "11", false, {}, 0, 0},
        MoveCase{"SixPlacesInFrontOfTheAddedZero", "1111", "11", false, {left, left, left, left, left, left}, 6, 0},
        MoveCase{"LeftPastTheFirstDigitBeeps", "1111", "11", false,
                 {left, left, left, left, left, left, left, left}, 6, 2},
        MoveCase{"FiveDigitsSixthLeftBeeps", "1234", "21", true, {left, left, left, left, left, left}, 5, 1},
        MoveCase{"RightAtOneBeeps", "1111", "11", false, {left, right}, 1, 1},
        MoveCase{"RightStepsBack", "1111", "11", false, {left, left, left, right}, 2, 0},
        MoveCase{"OtherKeysIgnored", "1111", "11", false,
                 {left, "\x1b", "5", " ", rt::extendedKey(rt::scanDelete), "\b", left}, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Arrows and Enter pressed as soon as the child is asked, before the traps are on, wait in
// the queue: each press counts once, as the trapped ones do.
TEST_F(PointprodStep, ArrowsPressedBeforeTheTrapsAreOnCountEveryPress) {
    setOut(draws("1111", 4, "11", 2), 3);
    platform.setRandomValues(goodWork);
    for (const rt::KeyText& k : {left, left, left, right, rt::KeyText("\r")}) platform.typeNow(k);
    int n = -1;
    rt::RunEnd end = run([&] { n = pointprod::movePointWithArrows(pointprod::problem()); });
    EXPECT_EQ(end.why, rt::RunEnd::Why::exited) << testkit::screenText(screen());
    EXPECT_EQ(n, 2);
    EXPECT_EQ(productPoints(screen()), "2");
    EXPECT_EQ(testkit::beeps(platform), 0);
}

// An Enter typed ahead (after a two-digit count, or during the walk) and arrows pressed
// before the point stood there are no answer: only the keys pressed once it stands count.
TEST_F(PointprodStep, KeysTypedBeforeThePointStandsAreNoAnswer) {
    lesson::state().option = 3;
    setOut(draws("1111", 4, "11", 2), 3);
    platform.setRandomValues(goodWork);
    for (const rt::KeyText& k : {rt::KeyText("\r"), left, left, rt::KeyText(" ")}) platform.typeNow(k);
    for (int i = 0; i < 6; ++i) platform.type(left);
    platform.type("\r");
    rt::RunEnd end = run([] { pointprod::decimalPointStep(pointprod::problem(), 3); });
    EXPECT_EQ(end.why, rt::RunEnd::Why::exited) << testkit::screenText(screen());
    EXPECT_EQ(lesson::state().score, 1);
    EXPECT_EQ(productPoints(screen()), "6");
    EXPECT_EQ(testkit::beeps(platform), 0);
    EXPECT_EQ(platform.keysLeft(), 0u);
}

// ---- the decimal-point step per option ---------------------------------------------------------------

struct PointCase {
    const char* name;
    int option;
    int lefts;  // before Enter; 1111 x 11 with 4 and 2 places wants 6
    std::vector<std::pair<int, std::string>> rows;
    std::string points, pointers;  // positions in the product row
    int score, beeps;
    std::string pointerVisits;  // the pointer positions shown one after another
};

class PointprodPointStep : public PointprodStep, public ::testing::WithParamInterface<PointCase> {};

TEST_P(PointprodPointStep, JudgesAndCorrectsAsTheOptionSays) {
    const PointCase& c = GetParam();
    setOut(draws("1111", 4, "11", 2), c.option);
    platform.setRandomValues(goodWork);
    for (int i = 0; i < c.lefts; ++i) platform.type(left);
    if (c.option != 1) platform.type("\r");
    platform.frames.clear();
    rt::RunEnd end = run([&] { pointprod::decimalPointStep(pointprod::problem(), c.option); });
    EXPECT_EQ(end.why, rt::RunEnd::Why::exited) << testkit::screenText(screen());
    for (const auto& [r, text] : c.rows) EXPECT_EQ(row(r), text) << "row " << r;
    EXPECT_EQ(productPoints(screen()), c.points);
    EXPECT_EQ(pointers(screen()), c.pointers);
    EXPECT_EQ(lesson::state().score, c.score);
    EXPECT_EQ(testkit::beeps(platform), c.beeps);
    std::string visits;
    for (const auto& f : platform.frames) {
        std::string p = pointers(f.screen);
        if (!p.empty() && (visits.empty() || visits.back() != p.back())) visits += p;
    }
    EXPECT_EQ(visits, c.pointerVisits);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointprodPointStep,
    ::testing::Values(
        PointCase{"DemonstrationCountsEveryPlace", 1, 0,
                  {{17, "Count decimal places."}, {19, "Place the decimal."}}, "6", "", 0, 6, "123456"},
        PointCase{"HelpRight", 2, 6,
                  {{17, "Count decimal places."}, {19, ""}, {20, "   Good work, Kim!"}, {4, ""}},
                  "6", "6", 1, 0, "0123456"},
        // Enter at once: n = 0 is wrong, and the point is counted again from place 1.
        PointCase{"HelpWrongShowsTheRightPlace", 2, 0,
                  {{17, "Count decimal places."}, {19, "There are 6 decimal"}, {20, "places in the problem."}},
                  "6", "", 0, 7, "0123456"},
        PointCase{"AnswersOnlyRight", 3, 6,
                  {{10, "Move the decimal."}, {12, "(Use the arrow keys)"}, {18, "   Good work, Kim!"}, {19, ""}},
                  "6", "6", 1, 0, "0123456"},
        PointCase{"AnswersOnlyWrongLeavesTheChildsPoint", 3, 3,
                  {{10, "Move the decimal."}, {12, "(Use the arrow keys)"}, {18, "There are 6 decimal"},
                   {19, "places in the problem."}},
                  "3", "3", 0, 1, "0123"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointprodStep, AnswersOnlyShowsTheNewScoreAtOnce) {
    lesson::state().option = 3;
    run([] { lesson::drawScoreBox(); });
    setOut(draws("1111", 4, "11", 2), 3);
    platform.setRandomValues(goodWork);
    for (int i = 0; i < 6; ++i) platform.type(left);
    platform.type("\r");
    run([] { pointprod::decimalPointStep(pointprod::problem(), 3); });
    EXPECT_EQ(testkit::cellCharacter(screen(), 4, 5), '1');
}

}  // namespace
