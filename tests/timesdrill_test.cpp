// Whole runs of the times tables tutor, as the menu starts it, with the facts fixed by the
// random draws and the child's keys scripted.
#include <filesystem>

#include "tests/support/case_names.h"
#include "tests/support/history_file.h"
#include "tests/support/timesdrill_scenario.h"

namespace {

using testkit::PrintTo;

using testkit::pictureAt;
using testkit::rowText;
using timesdrill::Layout;
using timesdrilltest::answerAt;
using timesdrilltest::digitAt;
using timesdrilltest::Draws;
using timesdrilltest::TimesdrillTest;
using Why = rt::RunEnd::Why;
using Texts = std::vector<std::string>;

// ---- title and option screen, the problem count ----------------------------------------------

TEST_F(TimesdrillTest, TitleAndOptionScreen) {
    EXPECT_EQ(play({}, "").why, Why::outOfKeys);
    const auto& v = rt::shared();
    EXPECT_TRUE(pictureAt(screen(), v.cornerPicture, 0, 0));
    EXPECT_TRUE(pictureAt(screen(), v.programTitlePicture, 60, 3));
    EXPECT_TRUE(pictureAt(screen(), v.guidePicture, 210, 90));
    EXPECT_EQ(row(10), " Which option do you want:");
    // Columns 27 on of these rows hold the guide.
    EXPECT_EQ(rowText(screen(), 12, 1, 26), "    1. Demonstration");
    EXPECT_EQ(rowText(screen(), 13, 1, 26), "    2. Examples with help");
    EXPECT_EQ(rowText(screen(), 14, 1, 26), "    3. Do it yourself");
    EXPECT_EQ(rowText(screen(), 15, 1, 26), "    4. Speed Drill");
    EXPECT_EQ(rowText(screen(), 17, 1, 26), " Your choice? (1-4)");
}

struct CountCase {
    const char* name;
    const char* keys;  // the option, then the count
    int accepted;      // 0: not (yet) accepted
    int beeps;
    const char* prompt;  // row 19 when the keys ran out, for a count not accepted
};

class TimesdrillProblemCountTest : public TimesdrillTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(TimesdrillProblemCountTest, EntryRules) {
    const CountCase& c = GetParam();
    play({}, c.keys);
    EXPECT_EQ(lesson::state().problemCount, c.accepted);
    EXPECT_EQ(testkit::beeps(platform), c.beeps);
    if (!c.accepted) {
        EXPECT_EQ(row(19), c.prompt);
        // Whatever a refusal clears starts at the prompt's row: the choice above stays.
        EXPECT_EQ(rowText(screen(), 17, 1, 26), std::string(" Your choice? (1-4) ") + c.keys[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimesdrillProblemCountTest,
    ::testing::Values(CountCase{"SixRefusedInTheDemonstration", "16", 0, 1, " How many problems (1-5)?"},
                      CountCase{"ZeroRefusedInTheDemonstration", "10", 0, 1, " How many problems (1-5)?"},
                      CountCase{"FiveWithoutEnter", "15", 5, 0, ""},
                      CountCase{"SevenThenEnter", "27\r", 7, 0, ""},
                      CountCase{"OneThenEnterWaitsForASecondDigit", "31\r", 0, 0, " How many problems (3-20)?  1"},
                      CountCase{"OneThenEnterThenTwoIsTwelve", "31\r2", 12, 0, ""},
                      CountCase{"TwoThenEnterRefused", "42\r", 0, 1, " How many problems (3-20)?"},
                      CountCase{"TwentyOneRefused", "421", 0, 1, " How many problems (3-20)?"},
                      CountCase{"LeadingZero", "407", 7, 0, ""},
                      CountCase{"OtherKeysIgnoredAndNothingErased", "2\bx\x1b" "20", 20, 0, ""},
                      CountCase{"BackspaceAfterADigitErasesNothing", "31\b5", 15, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimesdrillTest, ARefusedCountLeavesTheGuideWhole) {
    // A guide of the largest size the menu may give, reaching below the count prompt.
    auto block = rt::decodeHandOver(testkit::packageBlock());
    ASSERT_TRUE(block);
    rt::ImageBlock tall(901);
    tall.setWord(0, 2 * 64);
    tall.setWord(1, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) tall.setPixel(x, y, 1);
    block->values.guidePicture = tall;
    platform.typeText("16");
    testkit::runProgram(platform, "timesdrill", timesdrill::runTimesdrill, rt::encodeHandOver(*block));
    EXPECT_EQ(testkit::beeps(platform), 1);
    // Rows 152 and 153, under the prompt's text row, were cleared and drawn again.
    EXPECT_EQ(testkit::countColour(screen(), 210, 152, 273, 153, 1), 2 * 64);
}

struct SilentCase {
    const char* name;
    const char* keys;
    int promptRow;
    const char* prompt;
};

class TimesdrillSilentChoiceTest : public TimesdrillTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(TimesdrillSilentChoiceTest, KeysNotOfferedDoNothing) {
    play(Draws().fact(2, 3, Layout::inLine).symbol(1), GetParam().keys);
    EXPECT_EQ(rowText(screen(), GetParam().promptRow, 1, 26), GetParam().prompt);
    EXPECT_EQ(testkit::beeps(platform), 0);
}

INSTANTIATE_TEST_SUITE_P(Prompts, TimesdrillSilentChoiceTest,
                         ::testing::Values(SilentCase{"OptionScreen", "05\r\bx\x1b", 17, " Your choice? (1-4)"},
                                           SilentCase{"EndMenu", "11 05\r\b\x1b", 17, "    Your choice? (1-4)"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TopCase {
    const char* name;
    const char* keys;
    bool scored;
};

class TimesdrillSeriesTopTest : public TimesdrillTest, public ::testing::WithParamInterface<TopCase> {};

TEST_P(TimesdrillSeriesTopTest, ScoredOptionsTradeTheEmblemForTheScoreBox) {
    const TopCase& c = GetParam();
    play(Draws().fact(2, 3, Layout::inLine).symbol(1), c.keys);
    const auto& v = rt::shared();
    const rt::Screen& s = screen();
    EXPECT_EQ(pictureAt(s, v.cornerPicture, 0, 0), !c.scored);
    EXPECT_EQ(pictureAt(s, v.programTitlePicture, 60, 3), !c.scored);
    EXPECT_EQ(pictureAt(s, v.programTitlePicture, 90, 3), c.scored);
    if (!c.scored) {
        EXPECT_NE(rowText(s, 2, 3, 7), "SCORE");
        return;
    }
    // Nothing of the emblem is left left of the box.
    EXPECT_EQ(testkit::countColour(s, 0, 0, 7, 59, 0), 8 * 60);
    // The outline from (8, 6) to (65, 38), painted inside around the word, black outside.
    for (auto [x, y] : {std::pair{8, 6}, {65, 6}, {8, 38}, {65, 38}, {8, 20}, {65, 20}, {30, 6}, {30, 38}})
        EXPECT_EQ(s.pixel(x, y), 3) << x << "," << y;
    for (auto [x, y] : {std::pair{9, 7}, {64, 37}, {10, 20}, {63, 20}, {30, 36}, {30, 7}})
        EXPECT_EQ(s.pixel(x, y), 2) << x << "," << y;
    for (auto [x, y] : {std::pair{7, 20}, {66, 20}, {30, 5}, {30, 39}}) EXPECT_EQ(s.pixel(x, y), 0) << x << "," << y;
    // The black inner box holds the score alone.
    EXPECT_EQ(testkit::countColour(s, 13, 17, 60, 33, 2), 0);
    EXPECT_EQ(s.pixel(13, 17), 0);
    EXPECT_EQ(s.pixel(60, 33), 0);
    EXPECT_EQ(rowText(s, 2, 3, 7), "SCORE");
    EXPECT_EQ(rowText(s, 4, 3, 6), "   0");
}

INSTANTIATE_TEST_SUITE_P(Options, TimesdrillSeriesTopTest,
                         ::testing::Values(TopCase{"Demonstration", "11", false}, TopCase{"ExamplesWithHelp", "23\r", false},
                                           TopCase{"DoItYourself", "33\r", true}, TopCase{"SpeedDrill", "43\r", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the counting lessons --------------------------------------------------------------------

struct ZeroCase {
    const char* name;
    const char* keys;
    Draws draws;
    int x, y;       // the answer place; x 0 when the next fact has wiped it
    bool counted;   // running totals beside the rows
    Texts shown;    // the messages of the prompt row
    int score;
};

class TimesdrillProductZeroTest : public TimesdrillTest, public ::testing::WithParamInterface<ZeroCase> {};

TEST_P(TimesdrillProductZeroTest, AsksForTheOneDigitZero) {
    const ZeroCase& c = GetParam();
    play(c.draws, c.keys);
    const bool drill = c.keys[0] == '4';
    EXPECT_EQ(messageTexts(drill ? 15 : 25), c.shown);
    if (c.x) {
        EXPECT_EQ(digitAt(screen(), c.x, c.y), '0');
        EXPECT_EQ(testkit::countColour(screen(), c.x + 14, c.y - 2, c.x + 40, c.y + 14, 3), 0);
    }
    // Totals of 0 beside rows without objects.
    if (!drill)
        for (int r = 11; r <= 15; ++r) {
            EXPECT_EQ(rowText(screen(), r, 1, 4), c.counted ? "   0" : "") << "row " << r;
            EXPECT_EQ(rowText(screen(), r, 6, 22), "") << "row " << r;
        }
    EXPECT_EQ(lesson::state().score, c.score);
}

INSTANTIATE_TEST_SUITE_P(
    Options, TimesdrillProductZeroTest,
    ::testing::Values(
        ZeroCase{"Demonstration", "11", Draws().fact(5, 0, Layout::inLine).symbol(1), 95, 156, true,
                 {"No objects.", "Enter answer."}, 0},
        ZeroCase{"ExamplesWithHelp", "23\r0", Draws().fact(5, 0, Layout::inLine).symbol(1).word(2), 95, 156, true,
                 {"No objects.", "Your answer?", "Good job!"}, 0},
        ZeroCase{"DoItYourself", "33\r0", Draws().fact(5, 0, Layout::inLine).symbol(1).word(3), 95, 155, false,
                 {"Your answer?", "That's it!"}, 1},
        ZeroCase{"SpeedDrill", "43\r0", Draws().fact(5, 0, Layout::inLine).symbol(1), 0, 0, false,
                 {"Your answer?"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct TotalsCase {
    const char* name;
    const char* keys;
    double secondsBetween;
};

class TimesdrillRunningTotalsTest : public TimesdrillTest, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(TimesdrillRunningTotalsTest, SevenTimesThreeCountsInThrees) {
    play(Draws().fact(7, 3, Layout::inLine).symbol(3), GetParam().keys);
    const Texts totals = {"3", "6", "9", "12", "15", "18", "21"};
    for (int i = 1; i <= 7; ++i) {
        const std::string& t = totals[std::size_t(i - 1)];
        EXPECT_EQ(rowText(screen(), 10 + i, 1, 4), std::string(4 - t.size(), ' ') + t) << "row " << 10 + i;
        EXPECT_EQ(rowText(screen(), 10 + i, 6, 11), "\x03 \x03 \x03") << "row " << 10 + i;
    }
    EXPECT_EQ(rowText(screen(), 18, 1, 22), "    ~");  // the frame's left edge alone
    // One short tune a row, a pause apart.
    std::vector<double> starts;
    for (const auto& n : platform.notes())
        if (std::lround(n.frequencyHz) == 415 && std::abs(n.soundSeconds - 0.05) < 1e-3) starts.push_back(n.startSeconds);
    ASSERT_EQ(starts.size(), 7u);
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i] - starts[i - 1], GetParam().secondsBetween, 0.06);
}

INSTANTIATE_TEST_SUITE_P(Options, TimesdrillRunningTotalsTest,
                         ::testing::Values(TotalsCase{"Demonstration", "11", 2.0},
                                           TotalsCase{"ExamplesWithHelp", "23\r", 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimesdrillTest, DemonstrationOfNineTimesNine) {
    EXPECT_EQ(play(Draws().fact(9, 9, Layout::stacked).symbol(2), "11").why, Why::outOfKeys);
    const auto& v = rt::shared();
    // The ninth row of objects, text row 19, inside the frame that ends at pixel row 155.
    EXPECT_EQ(rowText(screen(), 19, 1, 4), "  81");
    EXPECT_EQ(rowText(screen(), 19, 6, 22), "\x02 \x02 \x02 \x02 \x02 \x02 \x02 \x02 \x02");
    EXPECT_EQ(screen().pixel(100, 155), 2);
    EXPECT_EQ(row(9), "     1 2 3 4 5 6 7 8 9   Enter answer.");
    // The stacked answer: two digits from x = 198, the last under the factors at 210.
    EXPECT_EQ(digitAt(screen(), 210, 102), '9');
    EXPECT_EQ(digitAt(screen(), 210, 115), '9');
    EXPECT_EQ(answerAt(screen(), 198, 133, 2), "81");
    EXPECT_EQ(testkit::cellCharacter(screen(), 16, 26), 'X');
    // The guide has made way for the finished-work picture; the key prompt waits.
    EXPECT_TRUE(pictureAt(screen(), v.donePicture, 235, 91));
    EXPECT_TRUE(pictureAt(screen(), v.pressKeyPicture, 46, 171));
    EXPECT_EQ(timesdrilltest::shortTunes(platform), 9);
    EXPECT_EQ(timesdrilltest::praiseTunes(platform), 1);
    EXPECT_EQ(messageTexts(25), (Texts{"Count:", "Enter answer."}));
}

struct HelpCase {
    const char* name;
    Layout layout;
    const char* typed;
    const char* answerShown;
    Texts shown;
    bool exchanged;  // guidePicture replaced by donePicture
};

class TimesdrillExamplesWithHelpTest : public TimesdrillTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(TimesdrillExamplesWithHelpTest, FortyTwo) {
    const HelpCase& c = GetParam();
    play(Draws().fact(6, 7, c.layout).symbol(4).word(2), std::string("23\r") + c.typed);
    const auto& v = rt::shared();
    const timesdrill::Point at = c.layout == Layout::inLine ? timesdrill::Point{95, 156} : timesdrill::Point{198, 133};
    EXPECT_EQ(answerAt(screen(), at.x, at.y, 2), c.answerShown);
    EXPECT_EQ(messageTexts(25), c.shown);
    // Clearing the prompt row leaves the column labels of the grid.
    EXPECT_EQ(rowText(screen(), 9, 1, 24), "     1 2 3 4 5 6 7");
    EXPECT_EQ(pictureAt(screen(), v.donePicture, 235, 91), c.exchanged);
    EXPECT_EQ(pictureAt(screen(), v.guidePicture, 235, 81), !c.exchanged);
    // Examples are not scored, and their one praise tune comes with the key prompt.
    EXPECT_EQ(lesson::state().score, 0);
    EXPECT_EQ(timesdrilltest::praiseTunes(platform), 1);
    EXPECT_TRUE(pictureAt(screen(), v.pressKeyPicture, 46, 171));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TimesdrillExamplesWithHelpTest,
    ::testing::Values(
        HelpCase{"Right", Layout::inLine, "42", "42", {"Count:", "Your answer?", "Good job!"}, true},
        HelpCase{"BackspaceAndEnterIgnored", Layout::stacked, "\b\r4\b\r2", "42", {"Count:", "Your answer?", "Good job!"}, true},
        HelpCase{"WrongFirstDigitIsCorrected", Layout::inLine, "52", "42",
                 {"Count:", "Your answer?", "Look again!", "The answer | is 42."}, true},
        HelpCase{"WrongLastDigitStays", Layout::stacked, "43", "43",
                 {"Count:", "Your answer?", "Look again!", "The answer | is 42."}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimesdrillTest, ExamplesWithHelpReplacesAWrongDigitAfterLookAgain) {
    play(Draws().fact(6, 7, Layout::inLine).symbol(4), "23\r5");
    // Waiting for the second digit: the 5 has become the 4, under the message.
    EXPECT_EQ(rowText(screen(), 9, 25, 40), "  Look again!");
    EXPECT_EQ(answerAt(screen(), 95, 156, 1), "4");
    EXPECT_EQ(testkit::countColour(screen(), 109, 166, 117, 167, 3), 18);  // the cursor at the second place
    // The wrong 5 stands a tenth of a second before the message, which stands two seconds
    // before the place is wiped and the 4 comes a tenth later.
    auto firstShownAfter = [&](double t, auto shows) {
        for (const auto& f : platform.frames)
            if (f.at >= t && shows(f.screen)) return f.at;
        return -1.0;
    };
    const double five = firstShownAfter(0, [](const rt::Screen& s) { return digitAt(s, 95, 156) == '5'; });
    const double look = firstShownAfter(five, [](const rt::Screen& s) { return rowText(s, 9, 27, 40) == "Look again!"; });
    const double wiped = firstShownAfter(look, [](const rt::Screen& s) { return digitAt(s, 95, 156) == ' '; });
    const double four = firstShownAfter(wiped, [](const rt::Screen& s) { return digitAt(s, 95, 156) == '4'; });
    ASSERT_GE(five, 0);
    EXPECT_NEAR(look - five, 0.1, 0.06);
    EXPECT_NEAR(wiped - look, 2.0, 0.06);
    EXPECT_NEAR(four - wiped, 0.1, 0.06);
}

struct OwnCase {
    const char* name;
    int first, second;
    Layout layout;
    const char* typed;
    const char* answerShown;
    Texts shown;
    int score;
};

class TimesdrillDoItYourselfTest : public TimesdrillTest, public ::testing::WithParamInterface<OwnCase> {};

TEST_P(TimesdrillDoItYourselfTest, JudgesTheWholeAnswer) {
    const OwnCase& c = GetParam();
    play(Draws().fact(c.first, c.second, c.layout).symbol(5).word(4), std::string("33\r") + c.typed);
    const auto& v = rt::shared();
    const bool inLine = c.layout == Layout::inLine;
    const int digits = int(std::string(c.answerShown).size());
    const int x = inLine ? 95 : (digits == 2 ? 198 : 210), y = inLine ? 155 : 136;
    EXPECT_EQ(answerAt(screen(), x, y, digits), c.answerShown);
    EXPECT_EQ(messageTexts(25), c.shown);
    EXPECT_EQ(lesson::state().score, c.score);
    EXPECT_EQ(rowText(screen(), 4, 3, 6), "   " + std::to_string(c.score));
    EXPECT_EQ(timesdrilltest::praiseTunes(platform), c.score);
    // No counting for the child here, and the pictures are exchanged either way.
    EXPECT_EQ(rowText(screen(), 11, 1, 4), "");
    EXPECT_TRUE(pictureAt(screen(), v.donePicture, 235, 91));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TimesdrillDoItYourselfTest,
    ::testing::Values(
        OwnCase{"BackspaceStartsAgainAndForgetsTheWrongDigit", 7, 8, Layout::stacked, "6\b56", "56",
                {"Your answer?", "Nice work!"}, 1},
        OwnCase{"SevenAnsweredEight", 7, 1, Layout::inLine, "8", "8", {"Your answer?", "The answer | is 7."}, 0},
        OwnCase{"NothingSaidBeforeTheAnswerIsComplete", 7, 8, Layout::inLine, "4\r6", "46",
                {"Your answer?", "The answer | is 56."}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimesdrillTest, BackspaceInDoItYourselfClearsTheAnswerPlaces) {
    play(Draws().fact(7, 8, Layout::inLine).symbol(5), "33\r5\b");
    // Only the cursor stands at the first place again.
    EXPECT_EQ(testkit::countColour(screen(), 95, 153, 127, 171, 3), 18);
    EXPECT_EQ(testkit::countColour(screen(), 97, 165, 105, 166, 3), 18);
}

// ---- the speed drill ---------------------------------------------------------------------------

TEST_F(TimesdrillTest, SpeedDrillPraisesEveryThirdRightAnswer) {
    Draws draws;
    draws.fact(2, 3, Layout::stacked).symbol(1);  // the frame's draw, at the first fact only
    draws.fact(3, 4, Layout::stacked).fact(2, 3, Layout::inLine).word(1);
    draws.fact(2, 3, Layout::inLine).fact(2, 3, Layout::inLine).fact(2, 3, Layout::inLine);
    draws.fact(2, 3, Layout::inLine).word(4).fact(9, 9, Layout::inLine);
    // Right, right (after a Backspace), right, wrong, right (Esc ignored), right, right.
    play(draws, "48\r" "6" "1\b12" "6" "5" "\x1b" "6" "6" "6");
    const auto shown = messages(15);
    Texts texts;
    for (const auto& m : shown) texts.push_back(m.text);
    EXPECT_EQ(texts, (Texts{"Your answer?", "Good work!", "Your answer?", "The answer is 6.", "Your answer?",
                            "Nice work!", "Your answer?"}));
    // The shown answer stands for one second; the praise word a tenth.
    EXPECT_NEAR(shown[4].at - shown[3].at, 1.0, 0.06);
    EXPECT_NEAR(shown[2].at - shown[1].at, 0.1, 0.06);
    EXPECT_EQ(timesdrilltest::praiseTunes(platform), 2);
    EXPECT_EQ(timesdrilltest::shortTunes(platform), 4);
    EXPECT_EQ(lesson::state().problemNumber, 8);
    EXPECT_EQ(rowText(screen(), 4, 3, 6), "   6");
    // The eighth fact in the fixed line, in the frame of the drill, with the guide beside it.
    EXPECT_EQ(digitAt(screen(), 48, 100), '9');
    EXPECT_EQ(testkit::cellCharacter(screen(), 14, 10), 'X');
    EXPECT_EQ(digitAt(screen(), 88, 100), '9');
    EXPECT_EQ(screen().pixel(32, 100), 1);
    EXPECT_TRUE(pictureAt(screen(), rt::shared().guidePicture, 235, 81));
}

TEST_F(TimesdrillTest, SpeedDrillLeavesAWrongAnswerInTheFrame) {
    play(Draws().fact(3, 4, Layout::stacked).symbol(1).fact(2, 2, Layout::inLine), "43\r" "13");
    bool stood = false;
    for (const auto& f : platform.frames)
        if (rowText(f.screen, 9, 15, 40) == "     The answer is 12.") stood = answerAt(f.screen, 133, 100, 2) == "13";
    EXPECT_TRUE(stood);
}

// Keys typed while the drill pauses, as a child's fingers run ahead of the screen.
class TypeAheadPlatform : public testkit::FilmedPlatform {
public:
    // Typed at the first pause once the script is down to `afterKeysLeft` keys.
    std::vector<rt::KeyText> duringPause;
    std::size_t afterKeysLeft = 0;
    void sleepUntil(double deadline, rt::Idle idle) override {
        if (idle == rt::Idle::forTime && !duringPause.empty() && keysLeft() <= afterKeysLeft) {
            for (const auto& k : duringPause) typeNow(k);
            duringPause.clear();
        }
        FilmedPlatform::sleepUntil(deadline, idle);
    }
};

TEST(TimesdrillTypeAheadTest, ASpareDigitSpoilsOnlyTheFactItWasTypedFor) {
    testkit::TemporaryWorkingDirectory dir;
    TypeAheadPlatform platform;
    // 3 x 3 answered "10": the 1 is wrong, the 0 comes while "The answer is 9." stands.
    // The next two facts, 2 x 3 and 2 x 2, are answered right.
    platform.setRandomValues(
        Draws().fact(3, 3, Layout::inLine).symbol(1).fact(2, 3, Layout::inLine).fact(2, 2, Layout::inLine).values);
    platform.typeText("43\r" "1" "6" "4");
    platform.duringPause = {"0"};
    platform.afterKeysLeft = 2;
    testkit::runProgram(platform, "timesdrill", timesdrill::runTimesdrill);
    // Two right of three: the score box after the drill.
    EXPECT_EQ(testkit::rowText(rt::screen(), 4, 3, 6), "   2") << testkit::screenText(rt::screen());
}

TEST(TimesdrillTypeAheadTest, AHeldDigitAnswersOneFactAndAKeyTypedAtOnceNone) {
    testkit::TemporaryWorkingDirectory dir;
    TypeAheadPlatform platform;
    // 7 x 1 answered with a 7 held down for two seconds: its repeats answer nothing. A 6
    // typed just as 2 x 2 appears (a spare digit of the last answer) does not answer it.
    platform.setRandomValues(
        Draws().fact(7, 1, Layout::inLine).symbol(1).fact(2, 2, Layout::inLine).fact(3, 3, Layout::inLine).values);
    platform.typeText(
        "43\r"
        "7");
    for (int i = 0; i < 50; ++i) platform.type("7", 0.033, rt::KeyKind::repeat);
    platform.typeText(
        "4"
        "9");
    platform.duringPause = {"6"};
    platform.afterKeysLeft = 2;
    testkit::runProgram(platform, "timesdrill", timesdrill::runTimesdrill);
    EXPECT_EQ(testkit::rowText(rt::screen(), 4, 3, 6), "   3") << testkit::screenText(rt::screen());
}

// ---- summary, record and end menu -------------------------------------------------------------

struct RecordCase {
    const char* name;
    const char* keys;
    Draws draws;
    Texts sentence;  // rows 10 and 11
    const char* finalScore;  // the score box, for the scored options
    int menuRow;
    std::string results;  // "" when no record may be written
    // class, name, program, option, problems, right, missed of the history line
    std::vector<std::string> history = {};
};

class TimesdrillRecordTest : public TimesdrillTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(TimesdrillRecordTest, SummaryRecordAndBackToTheMenu) {
    const RecordCase& c = GetParam();
    const rt::RunEnd end = play(c.draws, std::string(c.keys) + "2");
    ASSERT_EQ(end.why, Why::handOver);
    EXPECT_EQ(end.program, "menu");
    if (!c.sentence.empty()) {
        EXPECT_EQ(row(10), c.sentence[0]);
        EXPECT_EQ(row(11), c.sentence[1]);
        // The score box stays above the cleared work area.
        EXPECT_EQ(rowText(screen(), 2, 3, 7), "SCORE");
        EXPECT_EQ(rowText(screen(), 4, 3, 6), c.finalScore);
    }
    EXPECT_EQ(row(c.menuRow), "    What do you want to do?");
    EXPECT_EQ(row(c.menuRow + 2), "       1. Play this game again.");
    EXPECT_EQ(row(c.menuRow + 5), "       4. Exit to DOS.");
    EXPECT_EQ(row(c.menuRow + 7), "    Your choice? (1-4) 2");
    EXPECT_EQ(row(c.menuRow + 9), "    Loading Menu...");
    const bool written = std::filesystem::exists(dir.path() + "/scores.DAT");
    ASSERT_EQ(written, !c.results.empty());
    if (written) {
        EXPECT_EQ(dir.read("scores.DAT"), "Room 4         Kim    " + c.results);
    }
    ASSERT_EQ(std::filesystem::exists(dir.path() + "/history.csv"), written);
    if (written) {
        auto lines = testkit::historyLines(dir.read("history.csv"));
        ASSERT_EQ(lines.size(), 1u);
        testkit::expectLessonLine(lines[0], c.history, platform.now());
    }
}

const Draws sixRight = Draws().fact(2, 3, Layout::inLine).symbol(1).word(1);
const Draws sixWrong = Draws().fact(2, 3, Layout::inLine).symbol(1);
Draws operator+(Draws a, const Draws& b) {
    a.values.insert(a.values.end(), b.values.begin(), b.values.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Options, TimesdrillRecordTest,
    ::testing::Values(
        RecordCase{"DoItYourselfLeftWithEscAfterTheFourth", "310" "6 " "5 " "6 " "6\x1b",
                   sixRight + sixWrong + sixRight + sixRight,
                   {"    You got 3 right in 4 problems,", "    Kim.  That's 75%."}, "   3", 13,
                   "0403" + std::string(28, '0'),
                   {"Room 4", "Kim", "timesdrill", "Do it yourself", "4", "3", "2x3"}},
        RecordCase{"SpeedDrillInModeTwo", "43\r" "55" "6" "53",
                   Draws().fact(7, 8, Layout::inLine).symbol(1).fact(2, 3, Layout::inLine).fact(6, 9, Layout::inLine),
                   {"    You got 1 right in 3 problems,", "    Kim.  That's 33%."}, "   1", 13,
                   "0000" "0301" + std::string(24, '0'),
                   {"Room 4", "Kim", "timesdrill", "Speed Drill", "3", "1", "7x8;6x9"}},
        RecordCase{"ExamplesAreNotRecorded", "23\r" "6 " "6 " "6 ", sixRight + sixRight + sixRight, {}, "", 10, ""},
        RecordCase{"DemonstrationIsNotRecorded", "11 ", sixWrong, {}, "", 10, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every fact of a scored lesson goes into facts.csv with the child's answer and the time from
// the moment the fact could be answered to the answer's last key, in virtual time here.
TEST_F(TimesdrillTest, SpeedDrillKeepsEveryFactWithItsAnswerAndTime) {
    platform.setRandomValues(
        Draws().fact(2, 3, Layout::inLine).symbol(1).fact(2, 2, Layout::inLine).fact(1, 4, Layout::inLine).values);
    platform.typeText("43\r");
    for (double delay : {1.25, 4.0, 0.5}) platform.type("0", delay);
    platform.typeText("2");
    ASSERT_EQ(testkit::runProgram(platform, "timesdrill", timesdrill::runTimesdrill).why, Why::handOver);
    const auto lines = testkit::historyLines(dir.read("facts.csv"), testkit::factsHeaderLine);
    ASSERT_EQ(lines.size(), 3u) << dir.read("facts.csv");
    const auto lesson = testkit::historyLines(dir.read("history.csv"));
    ASSERT_EQ(lesson.size(), 1u);
    const std::vector<std::vector<std::string>> expected = {
        {"2x3", "0", "0", "1250"}, {"2x2", "0", "0", "4000"}, {"1x4", "0", "0", "500"}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].size(), 9u);
        // The lesson's own fields, as its history line has them.
        EXPECT_EQ(std::vector<std::string>(lines[i].begin(), lines[i].begin() + 5),
                  std::vector<std::string>(lesson[0].begin(), lesson[0].begin() + 5));
        EXPECT_EQ(std::vector<std::string>(lines[i].begin() + 5, lines[i].end()), expected[i]);
    }
}

TEST_F(TimesdrillTest, PlayingAgainShowsTheTitleScreenAndStartsAtScoreZero) {
    // Backspace at the option screen does nothing, though a count has been given.
    play(sixRight + sixRight + sixRight + sixWrong, "33\r" "6 6 6 " "1" "\b" "3" "3\r");
    const auto& v = rt::shared();
    // The option screen came back whole, with the same names and title picture.
    const rt::Screen* again = nullptr;
    for (const auto& f : platform.frames)
        if (rowText(f.screen, 17, 1, 26) == " Your choice? (1-4)") again = &f.screen;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(rowText(*again, 15, 1, 26), "    4. Speed Drill");
    EXPECT_TRUE(pictureAt(*again, v.programTitlePicture, 60, 3));
    EXPECT_TRUE(pictureAt(*again, v.cornerPicture, 0, 0));
    // The second series: title moved right of the score box, which starts again at 0.
    EXPECT_TRUE(pictureAt(screen(), v.programTitlePicture, 90, 3));
    EXPECT_EQ(rowText(screen(), 4, 3, 6), "   0");
    EXPECT_EQ(lesson::state().score, 0);
    EXPECT_EQ(lesson::state().studentName, "Kim");
    EXPECT_EQ(row(9).substr(24), " Your answer?");
}

}  // namespace
