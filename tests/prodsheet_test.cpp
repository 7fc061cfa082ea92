// prodsheet run whole on the headless platform, after start and menu: the questions and
// their keys, the problems it draws, and the printer stream byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <regex>

#include "tests/support/case_names.h"
#include "tests/support/filmed_platform.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/package.h"
#include "tests/support/screen_reader.h"
#include "tests/support/history_file.h"
#include "tests/support/worksheet_fixture.h"
#include "worksheets/prodsheet.h"

namespace {

using testkit::PrintTo;

using rt::RunEnd;
using testkit::beeps;
using testkit::printerColumns;

// The random value that draws `n` as a number of `digits` digits.
double drawing(int n, int digits) {
    // The half puts the value in the middle of the range that gives n, so rounding cannot tip it
    // to a neighbour: drawing(45, 2) is 45.5 / 100 = 0.455, and drawing(7, 1) is 0.75. n must be
    // below the limit, or the result is no longer a fraction below 1.
    double limit = 1;
    for (int d = 0; d < digits; ++d) limit *= 10;
    return (n + 0.5) / limit;
}

class ProdsheetTest : public testkit::WorksheetTest {
protected:
    ProdsheetTest() : WorksheetTest("prodsheet", prodsheet::runProdsheet, testkit::LineEnds::atTheEnd) {}
    // The choices are kept outside the fixture, so without this the answers of one run would still
    // stand in the next.
    void resetProgram() override { prodsheet::choices() = {}; }
};

// ---- the printed sheet ----------------------------------------------------------------------

TEST_F(ProdsheetTest, ThreeProblemSheetByteForByte) {
    // 7 x 45; 1 x 99; 0 is drawn again, 9; 5 is drawn again, 12.
    randoms = {0.75, 0.455, 0.15, 0.995, 0.05, 0.95, 0.055, 0.125};
    // Space leaves the introduction; 2 and 1 are the digit counts, 3 the problem count, n asks for
    // separate multipliers and y confirms. The second Space prints, and Esc at the introduction
    // that follows goes to menu. For a problem the multiplier is drawn before the multiplicand, so
    // 0.75 and 0.455 make 7 x 45.
    play(" 213ny \x1b");
    // This has to stop the test on failure, since the checks below read job 0.
    ASSERT_EQ(platform->printJobs().size(), 1u);
    // The problems come first, then a form feed, then the answers under a heading of their own.
    // The answers follow from the draws: 7 x 45 = 315, 1 x 99 = 99, 9 x 12 = 108.
    const std::string expected =
        "\x0eMULTIPLICATION WORKSHEET\r\n"
        "\r\n"
        "\x0eName_______________    (03-07-2026)\r\n"
        "\r\n\r\n\r\n"
        // Fields of five columns from columns 1, 14 and 28; tabTo(0) stays in column 1.
        "\x0e   45\x0e           99\x0e            12\r\n"
        "\x0e    7\x0e            1\x0e             9\r\n"
        // Bars from columns 2, 15 and 28.
        "\x0e -----\x0e        -----\x0e        -----\r\n"
        "\r\n\r\n\r\n\r\n\r\n"
        "\x0c\r\n"
        "MULTIPLICATION WORKSHEET\r\n"
        "(03-07-2026)\r\n"
        "\r\n\r\n\r\n\r\n\r\n"
        "ANSWERS:\r\n"
        "\r\n"
        // Answers in six columns, the second of a line from column 18; the third alone,
        // with the page eject on its line.
        "\x0e 1 - \x0e   315      \x0e 2 - \x0e    99\r\n"
        "\x0e 3 - \x0e   108\x0c\r\n";
    EXPECT_EQ(platform->printJobs()[0].stream, expected);
    EXPECT_EQ(platform->printJobs()[0].title, "Long multiplication worksheet - Kim");
    EXPECT_EQ(end.why, RunEnd::Why::handOver);
    EXPECT_EQ(end.program, "menu");
    auto logged = testkit::historyLines(dir.read("history.csv"));
    ASSERT_EQ(logged.size(), 1u);
    // The first field of the history line is left out of the comparison. "2x1 digits" names the
    // large count before the small one, and the 3 after it is the number of problems.
    EXPECT_EQ(std::vector<std::string>(logged[0].begin() + 1, logged[0].end()),
              (std::vector<std::string>{"Room 4", "Kim", "prodsheet", "2x1 digits", "3", "", "0", ""}));
}

// large and small hold one character each, as they are typed and also turned into numbers. The
// three fields are given at full width with their leading blanks, so a wrong width fails as well
// as a wrong number.
struct FormatCase {
    const char* large;
    const char* small;
    int multiplicand, multiplier;
    const char *multiplicandField, *multiplierField, *answerField;
};
// gtest finds this overload through the type's namespace and shows a failing case as its sum
// instead of raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.multiplicand << " x " << c.multiplier; }

class ProdsheetFormats : public ProdsheetTest, public ::testing::WithParamInterface<FormatCase> {};

// The problem fields are three columns wider than the large number, the answers four,
// with commas between the groups of three digits.
TEST_P(ProdsheetFormats, FieldsWithCommas) {
    const FormatCase& c = GetParam();
    // The typed digit gives the number too: '5' - '0' is 5.
    const int large = c.large[0] - '0', small = c.small[0] - '0';
    std::vector<double> draws;
    // The same pair is queued for all three problems, so one expected field serves each column.
    // The values already have the right number of digits, so none is drawn again and six draws are
    // enough.
    for (int i = 0; i < 3; ++i) {
        draws.push_back(drawing(c.multiplier, small));
        draws.push_back(drawing(c.multiplicand, large));
    }
    randoms = draws;
    // No key follows the Space that prints, so the run stops for want of keys after the job is
    // made.
    play(std::string(" ") + c.large + c.small + "3ny ");
    std::vector<std::string> lines = onlyJob();
    // 6 heading lines, 8 for the one group, 1 for the page eject, 9 above the answers and 2 answer
    // lines make 26. The fixed indexes below rest on this count.
    ASSERT_EQ(lines.size(), 26u);
    const std::size_t width = std::size_t(large + 3);
    const std::string numbers = printerColumns(lines[6]), multipliers = printerColumns(lines[7]), bars = printerColumns(lines[8]);
    // Offsets count from 0, so these are printer columns 1, 14 and 28.
    for (std::size_t start : {0u, 13u, 27u}) {
        EXPECT_EQ(numbers.substr(start, width), c.multiplicandField);
        EXPECT_EQ(multipliers.substr(start, width), c.multiplierField);
    }
    // The first two bars start one column to the right of their number fields, the third at the
    // same column as its field, hence the separate list of offsets.
    for (std::size_t start : {1u, 14u, 27u}) EXPECT_EQ(bars.substr(start, width), std::string(width, '-'));
    // The label " 1 - " takes five columns and the answer large + 4. With two-digit numbers that
    // is six, "   315".
    EXPECT_EQ(printerColumns(lines[24]).substr(0, 5 + width + 1), std::string(" 1 - ") + c.answerField);
    // Without a length the comparison runs to the end of the line, so anything printed after the
    // second answer fails.
    EXPECT_EQ(printerColumns(lines[24]).substr(17), std::string(" 2 - ") + c.answerField);
}

// The last case fills its answer field completely: 99999 x 99 = 9,899,901 is nine characters, and
// five digits give a field of 5 + 4 = 9.
INSTANTIATE_TEST_SUITE_P(DigitCounts, ProdsheetFormats,
                         ::testing::Values(FormatCase{"2", "1", 45, 7, "   45", "    7", "   315"},
                                           FormatCase{"2", "2", 99, 99, "   99", "   99", " 9,801"},
                                           FormatCase{"3", "1", 999, 9, "   999", "     9", "  8,991"},
                                           FormatCase{"4", "1", 1234, 5, "  1,234", "      5", "   6,170"},
                                           FormatCase{"5", "2", 12345, 10, "  12,345", "      10", "  123,450"},
                                           FormatCase{"5", "2", 99999, 99, "  99,999", "      99", "9,899,901"}), testkit::caseName);

// answerLines is half the problem count rounded up: 9 problems in 3 groups need 5 lines.
struct LayoutCase {
    const char* typedCount;
    int groups, answerLines;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.typedCount << " problems"; }

class ProdsheetLayout : public ProdsheetTest, public ::testing::WithParamInterface<LayoutCase> {};

// Groups of three problems; two numbered answers a line; an odd count ends with its last
// answer alone, the page eject on the same line.
TEST_P(ProdsheetLayout, GroupsAndAnswerLines) {
    const LayoutCase& c = GetParam();
    // No numbers are chosen here, so the checks below look at labels, bars and page ejects and
    // leave the problems and answers themselves alone.
    play(std::string(" 32") + c.typedCount + "ny ");
    std::vector<std::string> lines = onlyJob();
    const int count = 3 * c.groups;
    const bool odd = count % 2 == 1;
    // The index of the first answer line: 6 heading lines, 8 a group, 1 page eject, then 9 lines
    // of answer heading. One group gives 24, six groups give 64.
    const std::size_t firstAnswer = std::size_t(6 + 8 * c.groups + 1 + 9);
    // An even count needs one more line, because its page eject stands alone after the last full
    // pair. 18 problems give 64 + 9 + 1 = 74 lines.
    ASSERT_EQ(lines.size(), firstAnswer + std::size_t(c.answerLines) + (odd ? 0 : 1));
    // The bar is the third line of its group and six columns wide, three more than the three-digit
    // numbers.
    for (int g = 0; g < c.groups; ++g) EXPECT_EQ(printerColumns(lines[std::size_t(6 + 8 * g + 2)]).substr(1, 6), "------");
    EXPECT_EQ(lines[std::size_t(6 + 8 * c.groups)], "\x0c");
    // A blank line stands between this heading and the first answer.
    EXPECT_EQ(lines[firstAnswer - 2], "ANSWERS:");
    for (int k = 0; k < c.answerLines; ++k) {
        std::string line = printerColumns(lines[firstAnswer + std::size_t(k)]);
        char first[16], second[16];
        std::snprintf(first, sizeof first, "%2d - ", 2 * k + 1);
        std::snprintf(second, sizeof second, "%2d - ", 2 * k + 2);
        EXPECT_EQ(line.substr(0, 5), first);
        if (odd && k == c.answerLines - 1) {
            EXPECT_EQ(line.back(), '\x0c') << line;
            // The search starts behind the line's own label, whose dash would otherwise be found,
            // so a hit could only be a second answer.
            EXPECT_EQ(line.find(" - ", 5), std::string::npos) << line;
        } else {
            EXPECT_EQ(line.substr(17, 5), second) << line;
        }
    }
    if (!odd) {
        EXPECT_EQ(lines.back(), "\x0c");
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, ProdsheetLayout,
                         ::testing::Values(LayoutCase{"3", 1, 2}, LayoutCase{"6", 2, 3}, LayoutCase{"9", 3, 5},
                                           LayoutCase{"18", 6, 9}), testkit::caseName);

TEST_F(ProdsheetTest, EscAtThePrintPromptPrintsToo) {
    play(" 213ny\x1b");
    // As many lines as a three-problem sheet printed with Space.
    EXPECT_EQ(onlyJob().size(), 26u);
}

// ---- the problem count --------------------------------------------------------------------------

struct CountCase {
    // The keys follow the two digit counts, so the first one already belongs to the problem count.
    // They may hold entries that are refused before the one that counts.
    const char* typed;
    int count;
    bool raised;        // with the beep, the wait and the new count shown
    const char* shown;  // what row 15 then shows from column 34
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << "typed " << c.typed; }

class ProdsheetCount : public ProdsheetTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ProdsheetCount, EntryRaisesToAMultipleOfThree) {
    const CountCase& c = GetParam();
    play(std::string(" 21") + c.typed);  // runs out of keys at the next question
    EXPECT_EQ(prodsheet::choices().problemCount, c.count) << c.typed;
    // The text up to here is 33 columns wide, so the shown count starts in column 34. A raised
    // entry must show the new number, not the typed one.
    EXPECT_EQ(row(15), std::string("   How many problems? (3-18)     ") + c.shown) << c.typed;
    EXPECT_EQ(beeps(*platform), c.raised ? 1 : 0) << c.typed;
    // The question mark here shows that the count was accepted and the program has gone on.
    EXPECT_EQ(row(19), "   the same multiplier?  (Y/N)    ?");
    if (c.raised) {
        auto beep = std::find_if(platform->notes().begin(), platform->notes().end(),
                                 [](const auto& n) { return n.frequencyHz == 800; });
        ASSERT_NE(beep, platform->notes().end());
        // The run ends as soon as the next question wants a key, so the time from the end of the
        // beep until now is the wait itself.
        double waited = platform->now() - (beep->startSeconds + beep->soundSeconds);
        EXPECT_NEAR(waited, 1.5, 1 / 18.2);  // the seconds clock ticks 18.2 times a second
    }
}

// In these cases a single digit from 3 up ends the entry, while 0 or 1 waits for a second digit.
// So "2196" drops the 2, drops 19, and takes 6, and "10" becomes 12 with a beep.
INSTANTIATE_TEST_SUITE_P(
    Typed, ProdsheetCount,
    ::testing::Values(CountCase{"7", 9, true, "9"}, CountCase{"3", 3, false, "3"}, CountCase{"4", 6, true, "6"},
                      CountCase{"10", 12, true, "12"}, CountCase{"18", 18, false, "18"},
                      CountCase{"16", 18, true, "18"}, CountCase{"01", 3, true, "3"}, CountCase{"06", 6, false, "06"},
                      // 2 starts again at once; so do 19 and 00, once their blanks are shown
                      CountCase{"29", 9, false, "9"}, CountCase{"1912", 12, false, "12"},
                      CountCase{"006", 6, false, "6"}, CountCase{"2196", 6, false, "6"}), testkit::caseName);

TEST_F(ProdsheetTest, RestartedEntryShowsTheQuestionMarkAgain) {
    // The count gets 1 and 9, which is out of range, and the entry starts over. The second run
    // adds a 2, which starts it over once more.
    play(" 2119");
    EXPECT_EQ(row(15), "   How many problems? (3-18)     ?");
    play(" 21192");
    EXPECT_EQ(row(15), "   How many problems? (3-18)     ?");
    // A restart is silent, unlike a key that is no digit or a count that is raised.
    EXPECT_EQ(beeps(*platform), 0);
}

struct RefusalCase {
    const char* name;
    const char* keys;
    int beeps;
};

class ProdsheetRefusals : public ProdsheetTest, public ::testing::WithParamInterface<RefusalCase> {};

// Wrong keys at the digit counts, the problem count and the print prompt beep; at the
// yes/no questions they are passed over in silence.
TEST_P(ProdsheetRefusals, BeepOrSilence) {
    // The keys go on to a complete sheet after the refused ones, so the checks below also show
    // that a wrong key neither answers a question nor ends the run.
    play(GetParam().keys);
    EXPECT_EQ(beeps(*platform), GetParam().beeps);
    EXPECT_EQ(platform->printJobs().size(), 1u);
    EXPECT_EQ(end.why, RunEnd::Why::handOver);
}

// The beeps equal the refused keys: 1, 6, a and Enter at the large number make 4. The literals are
// split after \x1b where a digit follows, because a hex escape would take that digit in as well.
INSTANTIATE_TEST_SUITE_P(Keys, ProdsheetRefusals,
                         ::testing::Values(RefusalCase{"LargeDigits", " 16a\r2" "13ny \x1b", 4},
                                           RefusalCase{"SmallDigits", " 203\x1b" "1" "3ny \x1b", 3},
                                           RefusalCase{"ProblemCount", " 21x\r\b" "3ny \x1b", 3},
                                           RefusalCase{"YesNo", " 213x1\rnq0y \x1b", 0},
                                           RefusalCase{"PrintPrompt", " 213nyx\r \x1b", 2},
                                           RefusalCase{"Introduction", "y\r 213ny \x1b", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the problems ---------------------------------------------------------------------------------

class ProdsheetMakeProblemsTest : public testkit::MachineTest {
protected:
    prodsheet::Choices& use(int large, int small, bool same, int count) {
        prodsheet::Choices& c = prodsheet::choices();
        // Cleared first, so that problems made by an earlier call cannot pass for new ones.
        c = {};
        c.largeDigits = large;
        c.smallDigits = small;
        c.sameMultiplier = same;
        c.problemCount = count;
        return c;
    }
    std::vector<int> multipliers() const {
        std::vector<int> m;
        // Problems are numbered from 1; entry 0 is not read.
        for (int i = 1; i <= prodsheet::choices().problemCount; ++i) m.push_back(prodsheet::choices().problems[std::size_t(i)].multiplier);
        return m;
    }
};

TEST_F(ProdsheetMakeProblemsTest, SharedOneDigitMultiplierIsNeverOne) {
    use(2, 1, true, 3);
    // 1 and 0 are drawn again; 3 serves every problem.
    platform.setRandomValues({0.15, 0.05, 0.35, 0.455, 0.555, 0.655});
    prodsheet::makeProblems();
    EXPECT_EQ(multipliers(), (std::vector<int>{3, 3, 3}));
    const auto& p = prodsheet::choices().problems;
    EXPECT_EQ(p[1].multiplicand, 45);
    // 0.655 gives 65, and 3 x 65 = 195. The multiplicands follow straight after the shared
    // multiplier, with no further multiplier drawn between them.
    EXPECT_EQ(p[3].product, 195);
}

TEST_F(ProdsheetMakeProblemsTest, SeparateOneDigitMultipliersMayBeOne) {
    use(2, 1, false, 3);
    // Multiplier and multiplicand take turns: 1 and 45, then 0 refused and 9 with 55, then 1 and
    // 65.
    platform.setRandomValues({0.15, 0.455, 0.05, 0.95, 0.555, 0.15, 0.655});
    prodsheet::makeProblems();
    EXPECT_EQ(multipliers(), (std::vector<int>{1, 9, 1}));
}

// All 16 combinations of digit counts and multiplier choice are made with the full 18 problems, on
// draws the test does not choose.
TEST_F(ProdsheetMakeProblemsTest, EveryProblemHasItsDigitCountsAndItsProduct) {
    auto digits = [](int n) { return int(std::to_string(n).size()); };
    for (int large = 2; large <= 5; ++large)
        for (int small = 1; small <= 2; ++small)
            for (bool same : {false, true}) {
                use(large, small, same, 18);
                prodsheet::makeProblems();
                const auto& p = prodsheet::choices().problems;
                for (int i = 1; i <= 18; ++i) {
                    const auto& q = p[std::size_t(i)];
                    EXPECT_EQ(digits(q.multiplicand), large) << q.multiplicand;
                    EXPECT_EQ(digits(q.multiplier), small) << q.multiplier;
                    // A shared multiplier of 1 is refused, a separate one is allowed. With two
                    // digits the check above already asks for at least 10.
                    EXPECT_GE(q.multiplier, same ? 2 : 1);
                    EXPECT_EQ(q.product, q.multiplier * q.multiplicand);
                    if (same) {
                        EXPECT_EQ(q.multiplier, p[1].multiplier);
                    }
                }
            }
}

// ---- screens ---------------------------------------------------------------------------------------

TEST_F(ProdsheetTest, IntroductionScreenAndEscToMenu) {
    // With no keys at all the run stops at the introduction, which leaves that screen to be read.
    play("");
    EXPECT_EQ(row(11), "   This program makes Multiplication");
    EXPECT_EQ(row(13), "   Worksheets.");
    EXPECT_EQ(row(16), "   Your printer must be on to print");
    EXPECT_EQ(row(18), "   the worksheet.");
    for (int r : {12, 14, 15, 17, 19, 20, 21}) EXPECT_EQ(row(r), "") << "row " << r;
    const rt::Screen& s = platform->lastFrame();
    const rt::HandOverValues& v = rt::shared();
    EXPECT_TRUE(testkit::pictureAt(s, v.cornerPicture, 20, 10));
    EXPECT_TRUE(testkit::pictureAt(s, v.programTitlePicture, 90, 25));
    EXPECT_TRUE(testkit::pictureAt(s, v.pressKeyPicture, 40, 177));
    play("\x1b");
    EXPECT_EQ(end.why, RunEnd::Why::handOver);
    EXPECT_EQ(end.program, "menu");
    EXPECT_EQ(row(21), "Loading Menu...");
    EXPECT_TRUE(platform->printJobs().empty());
}

TEST_F(ProdsheetTest, QuestionsStandAtTheirRowsOverTheirAnswerBars) {
    play(" ");
    EXPECT_EQ(row(10), "   How many digits:");
    EXPECT_EQ(row(11), "      In the large number? (2-5)  ?");
    EXPECT_EQ(row(13), "      In the small number? (1-2)");
    EXPECT_EQ(row(15), "   How many problems? (3-18)");
    // The answer bar of row 15 lies in the top two pixel rows of row 16, so only the 29 columns of
    // text to its left are compared.
    EXPECT_EQ(row(16).substr(0, 29), "     (Multiples of 3 please!)");
    EXPECT_EQ(row(18), "   Should all the problems have");
    EXPECT_EQ(row(19), "   the same multiplier?  (Y/N)");
    // Each answer bar: two pixel rows of colour 2 just under its text row, x 256 to 288.
    const rt::Screen& s = platform->lastFrame();
    for (int r : {11, 13, 15, 19}) {
        // 33 pixels across and 2 down. The same total over the full width, checked next, rules out
        // any other pixel of this colour in those rows.
        EXPECT_EQ(testkit::countColour(s, 256, 8 * r, 288, 8 * r + 1, 2), 2 * 33) << "row " << r;
        EXPECT_EQ(testkit::countColour(s, 0, 8 * r, 319, 8 * r + 1, 2), 2 * 33) << "row " << r;
        EXPECT_EQ(testkit::countColour(s, 0, 8 * r + 2, 319, 8 * r + 7, 2), 0) << "row " << r;
    }
    // Each run starts again from the introduction, one or more answers further on, to see the
    // answers stay and the question mark move along.
    play(" 52");
    EXPECT_EQ(row(11), "      In the large number? (2-5)  5");
    EXPECT_EQ(row(13), "      In the small number? (1-2)  2");
    EXPECT_EQ(row(15), "   How many problems? (3-18)     ?");
    play(" 529n");
    EXPECT_EQ(row(19), "   the same multiplier?  (Y/N)    n");
    EXPECT_EQ(row(21), "   Is this correct? (Y/N)         ?");
    // This bar comes with its question; 168 is 8 x 21, just under row 21.
    EXPECT_EQ(testkit::countColour(platform->lastFrame(), 256, 168, 288, 169, 2), 2 * 33);
    play(" 529ny");
    EXPECT_EQ(row(21), "  Working on Multiplication Worksheet");
    EXPECT_TRUE(platform->printJobs().empty());  // waiting at the key prompt
}

TEST_F(ProdsheetTest, NoAtTheLastQuestionAsksEverythingAgain) {
    // The first n answers the multiplier question, the second refuses the whole set. The old
    // answers must be gone from the screen, and only the first question shows its mark.
    play(" 213nn");
    EXPECT_EQ(row(11), "      In the large number? (2-5)  ?");
    EXPECT_EQ(row(13), "      In the small number? (1-2)");
    EXPECT_EQ(row(15), "   How many problems? (3-18)");
    EXPECT_EQ(row(19), "   the same multiplier?  (Y/N)");
    EXPECT_EQ(row(21), "");
    // The second answers are the ones that count.
    play(" 213nn526yy \x1b");
    std::vector<std::string> lines = onlyJob();
    // Heading, two groups of 8, page eject, answer heading, three answer lines and the eject that
    // an even count puts on a line of its own: 36.
    ASSERT_EQ(lines.size(), 6u + 16u + 1u + 9u + 3u + 1u);
    std::string multipliers = printerColumns(lines[7]);
    EXPECT_EQ(multipliers.substr(0, 6), "      ");
    // Fields of eight columns start at offsets 0, 13 and 27, so their two-digit multipliers end up
    // at 6, 19 and 33. They agree because the second set asked for the same multiplier.
    EXPECT_EQ(multipliers.substr(6, 2), multipliers.substr(19, 2));
    EXPECT_EQ(multipliers.substr(6, 2), multipliers.substr(33, 2));
    // Five-digit numbers in eight columns: "  12,345".
    const std::string numbers = printerColumns(lines[6]);
    EXPECT_EQ(numbers.substr(0, 2), "  ");
    EXPECT_EQ(numbers[4], ',') << numbers;
    // The cast is needed because isdigit is undefined for a negative char.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(numbers[2]))) << numbers;
}

TEST_F(ProdsheetTest, TheScreenAfterASavedSheetSaysWhereUntilTheNextKey) {
    play(" 213ny ");
    ASSERT_EQ(platform->printJobs().size(), 1u);
    EXPECT_EQ(row(11), "   This program makes Multiplication");
    EXPECT_EQ(row(21), "   Saved: printouts/");
    // The ten blanks put the file name right under the folder name of the row above. Minutes and
    // seconds are left open as a pattern; the rest of the name is fixed.
    EXPECT_TRUE(std::regex_match(row(22), std::regex("          prodsheet-20260307-10[0-5][0-9][0-5][0-9]\\.pdf")))
        << row(22);
    EXPECT_TRUE(testkit::pictureAt(platform->lastFrame(), rt::shared().pressKeyPicture, 40, 177));
    // Esc there goes to menu as ever, over a cleared notice.
    play(" 213ny \x1b");
    EXPECT_EQ(end.why, RunEnd::Why::handOver);
    EXPECT_EQ(row(21), "Loading Menu...");
    EXPECT_EQ(row(22), "");
    // Esc at the introduction prints nothing more, so the job count stays at one.
    EXPECT_EQ(platform->printJobs().size(), 1u);
}

TEST_F(ProdsheetTest, AJobThatCannotBeKeptStaysReportedUntilAKey) {
    printFailure = "Could not save the worksheet: disk full.";
    play(" 213ny ");
    // The keys ran out while the notice was waiting, so the run has not gone back to the
    // introduction by itself.
    EXPECT_EQ(end.why, RunEnd::Why::outOfKeys);
    EXPECT_EQ(row(23), "Could not save the worksheet: disk full.");
    EXPECT_EQ(row(24), "Folder: printouts");
    EXPECT_EQ(row(25), "Press a key.");
    // The key prompt has gone first: the notice waits for any key, not Space or Esc.
    EXPECT_FALSE(testkit::pictureAt(platform->lastFrame(), rt::shared().pressKeyPicture, 40, 177));
    // x is refused with a beep at the print prompt, so its clearing the notice shows that this
    // wait takes other keys than that prompt does.
    play(" 213ny x");
    EXPECT_EQ(row(11), "   This program makes Multiplication");
}

}  // namespace
