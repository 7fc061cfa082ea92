// factsheet run whole on the headless platform, after start and menu: its screens, its
// keys, and the printer stream of both sheets line for line (the golden test compares
// whole streams).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "tests/support/case_names.h"
#include "tests/support/history_file.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/package.h"
#include "tests/support/screen_reader.h"
#include "tests/support/worksheet_fixture.h"
#include "worksheets/factsheet.h"
#include "worksheets/worksheet.h"

namespace {

using testkit::PrintTo;

using rt::RunEnd;
using testkit::printerColumns;
using testkit::printerLines;

// Random values that make shuffleOrder(n) draw the entries n, n-1, n-2, ... in turn.
std::vector<double> reverseDraw(int n) {
    std::vector<double> v;
    for (int k = n; k >= 1; --k) v.push_back((k - 0.5) / n);
    return v;
}

// Every line factsheet prints ends in CR LF, with no CR or LF alone inside it.
class FactsheetTest : public testkit::WorksheetTest {
protected:
    FactsheetTest() : WorksheetTest("factsheet", factsheet::runFactsheet, testkit::LineEnds::pairedOnly) {}
};

// ---- the printed sheets ---------------------------------------------------------------------

TEST_F(FactsheetTest, MultiplicationSheetAndAnswersLineForLine) {
    randoms = reverseDraw(100);  // facts 9x9, 9x8, ... down to 2x8
    play(" 1 ");
    std::vector<std::string> lines = onlyJob();
    ASSERT_EQ(lines.size(), 85u);
    const std::string so = "\x0e";
    EXPECT_EQ(lines[0], so + "MULTIPLICATION FACTS WORKSHEET");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], so + "Name_______________    (03-07-2026)");
    // First row: 9x9 to 9x2; each fact five columns wide, its digits in column 5j+2.
    EXPECT_EQ(lines[6], so + " 9   " + so + " 9   " + so + " 9   " + so + " 9   " + so + " 9   " + so + " 9   " + so +
                            " 9   " + so + " 9   ");
    EXPECT_EQ(lines[7], so + " 9   " + so + " 8   " + so + " 7   " + so + " 6   " + so + " 5   " + so + " 4   " + so +
                            " 3   " + so + " 2   ");
    EXPECT_EQ(lines[8], so + "--   " + so + "--   " + so + "--   " + so + "--   " + so + "--   " + so + "--   " + so +
                            "--   " + so + "--   ");
    // Last row: 3x5 to 3x0, 2x9, 2x8.
    EXPECT_EQ(printerColumns(lines[54]), " 3    3    3    3    3    3    2    2   ");
    EXPECT_EQ(printerColumns(lines[55]), " 5    4    3    2    1    0    9    8   ");
    EXPECT_EQ(lines[60], "\x0c");
    EXPECT_EQ(lines[61], so + "MULTIPLICATION FACTS ANSWERS");
    EXPECT_EQ(lines[62], "03-07-2026");
    // Answers in normal width, in columns 4-5, 11-12, ... 53-54; the product 0 as " 0".
    EXPECT_EQ(lines[66], "   81     72     63     54     45     36     27     18");
    EXPECT_EQ(lines[82], "   15     12      9      6      3      0     18     16");
    EXPECT_EQ(lines[84], "\x0c");
    // Everything else is empty: three lines after every row of facts, one after every
    // answer row, three under each heading.
    for (std::size_t i : {1u, 3u, 4u, 5u, 9u, 10u, 11u, 57u, 58u, 59u, 63u, 64u, 65u, 67u, 83u})
        EXPECT_EQ(lines[i], "") << "line " << i;
}

TEST_F(FactsheetTest, DivisionSheetAndAnswersLineForLine) {
    randoms = reverseDraw(81);  // facts 9)81, 9)72, ... down to 3)3
    play(" 2 ");
    std::vector<std::string> lines = onlyJob();
    ASSERT_EQ(lines.size(), 85u);
    const std::string so = "\x0e";
    EXPECT_EQ(lines[0], so + "DIVISION FACTS WORKSHEET");
    EXPECT_EQ(lines[2], so + "Name_______________    (03-07-2026)");
    // Bars in columns 2-4, 8-10, ... 38-40; problems from columns 1, 7, 13, ...: the ")"
    // stands under the left end of its bar.
    const std::string bars = so + " ---" + so + "   ---" + so + "   ---" + so + "   ---" + so + "   ---" + so + "   ---" +
                             so + "   ---";
    EXPECT_EQ(lines[6], bars);
    EXPECT_EQ(lines[7], so + "9)81" + so + "  9)72" + so + "  9)63" + so + "  9)54" + so + "  9)45" + so + "  9)36" + so +
                            "  9)27");
    EXPECT_EQ(printerColumns(lines[19]), "8)32  8)24  8)16  8)8   7)63  7)56  7)49");
    EXPECT_EQ(lines[54], bars);
    EXPECT_EQ(printerColumns(lines[55]), "3)21  3)18  3)15  3)12  3)9   3)6   3)3");
    for (std::size_t i : {8u, 9u, 10u, 11u, 56u, 57u, 58u, 59u}) EXPECT_EQ(lines[i], "") << "line " << i;
    EXPECT_EQ(lines[60], "\x0c");
    EXPECT_EQ(lines[61], so + "DIVISION FACTS ANSWERS");
    EXPECT_EQ(lines[62], "03-07-2026");
    EXPECT_EQ(lines[66], "    9      8      7      6      5      4      3");
    EXPECT_EQ(lines[82], "    7      6      5      4      3      2      1");
    EXPECT_EQ(lines[84], "\x0c");
}

TEST_F(FactsheetTest, DivisionRowsStartInColumnsOneAndSevenUnderBarsInTwoAndEight) {
    play(" 2 ");
    std::vector<std::string> lines = onlyJob();
    ASSERT_EQ(lines.size(), 85u);
    for (std::size_t bar = 6; bar <= 54; bar += 6) {
        std::string bars = printerColumns(lines[bar]), problems = printerColumns(lines[bar + 1]);
        for (std::size_t j = 0; j < 7; ++j) {
            EXPECT_EQ(bars.substr(6 * j + 1, 3), "---") << "line " << bar;
            EXPECT_EQ(problems[6 * j + 1], ')') << "line " << bar + 1 << ": " << problems;
            EXPECT_NE(problems[6 * j], ' ') << "line " << bar + 1 << ": " << problems;
        }
    }
}

// A sheet's facts read back from its lines: (first, second) for multiplication,
// (divisor, dividend) for division, with the answers of the answer page in order.
struct ReadSheet {
    std::vector<std::pair<int, int>> facts;
    std::vector<int> answers;
};

ReadSheet readMultiplication(const std::vector<std::string>& lines) {
    ReadSheet s;
    for (std::size_t line = 6; line <= 54; line += 6) {
        std::string first = printerColumns(lines[line]), second = printerColumns(lines[line + 1]);
        for (std::size_t j = 0; j < 8; ++j) s.facts.push_back({first.at(5 * j + 1) - '0', second.at(5 * j + 1) - '0'});
    }
    for (std::size_t line = 66; line <= 82; line += 2) {
        std::istringstream in(lines[line]);
        for (int a; in >> a;) s.answers.push_back(a);
    }
    return s;
}

ReadSheet readDivision(const std::vector<std::string>& lines) {
    ReadSheet s;
    for (std::size_t line = 7; line <= 55; line += 6) {
        std::istringstream in(printerColumns(lines[line]));
        for (std::string problem; in >> problem;) {
            std::size_t bracket = problem.find(')');
            s.facts.push_back({std::stoi(problem.substr(0, bracket)), std::stoi(problem.substr(bracket + 1))});
        }
    }
    for (std::size_t line = 66; line <= 82; line += 2) {
        std::istringstream in(lines[line]);
        for (int a; in >> a;) s.answers.push_back(a);
    }
    return s;
}

struct SheetCase {
    const char* name;
    const char* choice;
    std::size_t facts;
    ReadSheet (*read)(const std::vector<std::string>&);
    bool division;
};

class FactsheetSheets : public FactsheetTest, public ::testing::WithParamInterface<SheetCase> {};

// Whatever the draw: distinct facts from the tables, answers that belong to them in order.
TEST_P(FactsheetSheets, DistinctFactsWithTheirAnswersInOrder) {
    const SheetCase& c = GetParam();
    for (double wallClock : {0.0, 37000.5, 86399.0}) {
        rt::HeadlessPlatform run;
        run.setWallClock(wallClock);
        run.typeText(std::string(" ") + c.choice + " ");
        testkit::runProgram(run, "factsheet", factsheet::runFactsheet);
        ASSERT_EQ(run.printJobs().size(), 1u);
        std::vector<std::string> lines = printerLines(run.printJobs()[0].stream);
        ASSERT_EQ(lines.size(), 85u);
        ReadSheet sheet = c.read(lines);
        ASSERT_EQ(sheet.facts.size(), c.facts);
        ASSERT_EQ(sheet.answers.size(), c.facts);
        EXPECT_EQ(std::set(sheet.facts.begin(), sheet.facts.end()).size(), c.facts) << "a fact printed twice";
        for (std::size_t k = 0; k < c.facts; ++k) {
            auto [x, y] = sheet.facts[k];
            if (c.division) {
                EXPECT_TRUE(x >= 1 && x <= 9 && y % x == 0 && y / x >= 1 && y / x <= 9) << x << ")" << y;
                EXPECT_EQ(sheet.answers[k], y / x) << x << ")" << y;
            } else {
                EXPECT_TRUE(x >= 0 && x <= 9 && y >= 0 && y <= 9) << x << "x" << y;
                EXPECT_EQ(sheet.answers[k], x * y) << x << "x" << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sheets, FactsheetSheets,
                         ::testing::Values(SheetCase{"Multiplication", "1", 72, readMultiplication, false},
                                           SheetCase{"Division", "2", 63, readDivision, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- shuffling --------------------------------------------------------------------------------

class FactsheetShuffleTest : public testkit::MachineTest {};

TEST_F(FactsheetShuffleTest, DrawsAgainUntilAnUnusedEntryComesUp) {
    // 1; 1 again (used), then 2; 2 again, then 4; then 3.
    platform.setRandomValues({0.0, 0.1, 0.3, 0.4, 0.99, 0.5});
    factsheet::shuffleOrder(4);
    const auto& order = factsheet::order();
    EXPECT_EQ(std::vector<int>(order.begin() + 1, order.begin() + 5), (std::vector<int>{1, 2, 4, 3}));
}

TEST_F(FactsheetShuffleTest, EverySizeGivesAPermutation) {
    for (int n : {1, 2, 81, 100}) {
        factsheet::shuffleOrder(n);
        std::vector<int> got(factsheet::order().begin() + 1, factsheet::order().begin() + 1 + n);
        std::sort(got.begin(), got.end());
        std::vector<int> all;
        for (int i = 1; i <= n; ++i) all.push_back(i);
        EXPECT_EQ(got, all) << "n = " << n;
    }
}

// ---- screens and keys ----------------------------------------------------------------------------

TEST_F(FactsheetTest, IntroductionScreen) {
    play("");
    EXPECT_EQ(row(11), "   This program makes Worksheets for");
    EXPECT_EQ(row(13), "   the Basic Multiplication and");
    EXPECT_EQ(row(15), "   Division Facts.");
    EXPECT_EQ(row(18), "   Your printer must be on to use this");
    EXPECT_EQ(row(20), "   program.");
    for (int r : {12, 14, 16, 17, 19, 21, 22}) EXPECT_EQ(row(r), "") << "row " << r;
    const rt::Screen& s = platform->lastFrame();
    const rt::HandOverValues& v = rt::shared();
    EXPECT_TRUE(testkit::pictureAt(s, v.cornerPicture, 20, 10));
    EXPECT_TRUE(testkit::pictureAt(s, v.programTitlePicture, 90, 25));
    EXPECT_TRUE(testkit::pictureAt(s, v.pressKeyPicture, 40, 177));
}

TEST_F(FactsheetTest, ChoiceScreen) {
    play(" ");
    EXPECT_EQ(row(12), "         Which do you want:");
    EXPECT_EQ(row(14), "            1. Multiplication Facts");
    EXPECT_EQ(row(15), "            2. Division Facts");
    EXPECT_EQ(row(16), "            3. Exit Program");
    EXPECT_EQ(row(18), "         Your choice (1-3)");
    for (int r : {11, 13, 17, 19, 20}) EXPECT_EQ(row(r), "") << "row " << r;
    // The key prompt has gone with its key.
    EXPECT_EQ(testkit::countColour(platform->lastFrame(), 0, 177, 319, 199, 0), 320 * 23);
}

struct ConfirmCase {
    const char* choice;
    const char* firstLine;
    const char* secondLine;
};
void PrintTo(const ConfirmCase& c, std::ostream* os) { *os << "choice " << c.choice; }

class FactsheetConfirm : public FactsheetTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(FactsheetConfirm, SaysTheSizeAndOffersEsc) {
    play(std::string(" ") + GetParam().choice);
    EXPECT_EQ(row(12), std::string("   ") + GetParam().firstLine);
    EXPECT_EQ(row(13), std::string("   ") + GetParam().secondLine);
    EXPECT_EQ(row(16), "   If this is not what you want, press");
    EXPECT_EQ(row(17), "   <ESC> to restart the program.");
    for (int r : {11, 14, 15, 18}) EXPECT_EQ(row(r), "") << "row " << r;
    EXPECT_TRUE(platform->printJobs().empty());
}

INSTANTIATE_TEST_SUITE_P(Sheets, FactsheetConfirm,
                         ::testing::Values(ConfirmCase{"1", "The Multiplication Facts Worksheet", "will have 72 problems on it."},
                                           ConfirmCase{"2", "The Division Facts Worksheet will", "have 63 problems on it."}), testkit::caseName);

TEST_F(FactsheetTest, EscAtTheConfirmationPrintsNothingAndStartsOver) {
    play(" 1\x1b");
    EXPECT_TRUE(platform->printJobs().empty());
    EXPECT_EQ(row(11), "   This program makes Worksheets for");
    // Esc and Space both go on from the introduction.
    play("\x1b" "2\x1b");
    EXPECT_TRUE(platform->printJobs().empty());
}

TEST_F(FactsheetTest, ChoiceThreeLoadsMenuWithoutPrinting) {
    play(" 3");
    EXPECT_EQ(end.why, RunEnd::Why::handOver);
    EXPECT_EQ(end.program, "Menu");
    EXPECT_EQ(row(18), "    Loading Menu...e (1-3) 3");
    EXPECT_TRUE(platform->printJobs().empty());
}

TEST_F(FactsheetTest, OtherKeysDoNothingAndSoundNothing) {
    // Stray keys at the introduction, the choice and the confirmation; then both sheets
    // and the way out still work.
    play("ax\r9 0\x1b" "4q\b" "1\r\b" " " "x 2" "y " " 3");
    EXPECT_TRUE(platform->notes().empty());
    EXPECT_EQ(platform->printJobs().size(), 2u);
    EXPECT_EQ(end.why, RunEnd::Why::handOver);
    EXPECT_EQ(row(18), "    Loading Menu...e (1-3) 3");
}

TEST_F(FactsheetTest, EachSheetWithItsAnswersIsOneJob) {
    play(" 1  2  1 ");
    ASSERT_EQ(platform->printJobs().size(), 3u);
    const char* titles[] = {"\x0eMULTIPLICATION FACTS WORKSHEET", "\x0e" "DIVISION FACTS WORKSHEET",
                            "\x0eMULTIPLICATION FACTS WORKSHEET"};
    // A printer queue shows each job by its sheet and the student who made it.
    const char* jobNames[] = {"Multiplication facts worksheet - Kim", "Division facts worksheet - Kim",
                              "Multiplication facts worksheet - Kim"};
    for (std::size_t i = 0; i < 3; ++i) {
        std::vector<std::string> lines = printerLines(platform->printJobs()[i].stream);
        EXPECT_EQ(lines.front(), titles[i]);
        EXPECT_EQ(platform->printJobs()[i].title, jobNames[i]);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "\x0c"), 2) << "job " << i;
        EXPECT_EQ(lines.back(), "\x0c");
    }
    // Each is logged in the history for the teacher, under the student who printed it.
    auto logged = testkit::historyLines(dir.read("history.csv"));
    ASSERT_EQ(logged.size(), 3u);
    const char* kinds[] = {"Multiplication Facts", "Division Facts", "Multiplication Facts"};
    const char* counts[] = {"72", "63", "72"};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::vector<std::string>(logged[i].begin() + 1, logged[i].end()),
                  (std::vector<std::string>{"Room 4", "Kim", "factsheet", kinds[i], counts[i], "", "0", ""}));
}

// A history that cannot be written (a folder in its place): the screen that says "Saved"
// says what became of the sheet's line too.
TEST_F(FactsheetTest, AHistoryThatCannotBeWrittenIsSaidWithTheSavedSheet) {
    std::filesystem::create_directory(dir.path() + "/history.csv");
    play(" 2 ");
    EXPECT_NE(testkit::screenText(platform->lastFrame()).find("History kept for later."), std::string::npos)
        << testkit::screenText(platform->lastFrame());
}

TEST_F(FactsheetTest, TheScreenAfterASavedSheetSaysWhereUntilTheNextKey) {
    play(" 2 ");
    ASSERT_EQ(platform->printJobs().size(), 1u);
    EXPECT_EQ(row(11), "   This program makes Worksheets for");
    // No room under the printer warning with a blank row between: the notice covers it.
    EXPECT_EQ(row(18), "");
    EXPECT_EQ(row(20), "");
    EXPECT_EQ(row(21), "   Saved: printouts/");
    EXPECT_TRUE(std::regex_match(row(22), std::regex("          factsheet-20260307-10[0-5][0-9][0-5][0-9]\\.pdf")))
        << row(22);
    EXPECT_TRUE(testkit::pictureAt(platform->lastFrame(), rt::shared().pressKeyPicture, 40, 177));
    // A key the screen ignores takes the notice away and still does nothing.
    play(" 2 x");
    EXPECT_EQ(row(21), "");
    EXPECT_EQ(row(22), "");
    EXPECT_EQ(row(11), "   This program makes Worksheets for");
    EXPECT_EQ(row(20), "   program.");
    EXPECT_TRUE(testkit::pictureAt(platform->lastFrame(), rt::shared().pressKeyPicture, 40, 177));
    // The key after the notice does what it does there: Space goes on to the choice.
    play(" 2  ");
    EXPECT_EQ(row(12), "         Which do you want:");
    EXPECT_EQ(row(21), "");
    EXPECT_EQ(row(22), "");
    // A sheet left with Esc at its confirmation was not saved: nothing is said.
    play(" 2 " " 1\x1b");
    EXPECT_EQ(platform->printJobs().size(), 1u);
    EXPECT_EQ(row(11), "   This program makes Worksheets for");
    EXPECT_EQ(row(21), "");
    EXPECT_EQ(row(22), "");
}

TEST_F(FactsheetTest, APrinterIsNamedAboveWhereTheSheetWasSavedAndAFaultInPlainWords) {
    const std::regex savedFile("          factsheet-20260307-10[0-5][0-9][0-5][0-9]\\.pdf");
    // The notice takes the printer warning's place while it stands.
    printerReport = "Sent to Classroom-Laser";
    play(" 2 ");
    ASSERT_EQ(platform->printJobs().size(), 1u);
    EXPECT_EQ(row(18), "");
    EXPECT_EQ(row(20), "   Sent to Classroom-Laser.");
    EXPECT_EQ(row(21), "   Saved: printouts/");
    EXPECT_TRUE(std::regex_match(row(22), savedFile)) << row(22);
    EXPECT_TRUE(testkit::pictureAt(platform->lastFrame(), rt::shared().pressKeyPicture, 40, 177));
    // A key takes it away and brings the warning back.
    play(" 2 x");
    EXPECT_EQ(row(18), "   Your printer must be on to use this");
    EXPECT_EQ(row(20), "   program.");
    EXPECT_EQ(row(21), "");

    // A fault is said whole, wrapped at the screen's edge, and the sheet is saved all the same.
    printerReport = "Not printed: Classroom-Laser is paused";
    printerFault = true;
    play(" 1 ");
    ASSERT_EQ(platform->printJobs().size(), 1u);
    EXPECT_EQ(row(18), "");
    EXPECT_EQ(row(19), "   Not printed: Classroom-Laser is");
    EXPECT_EQ(row(20), "   paused.");
    EXPECT_EQ(row(21), "   Saved: printouts/");
    EXPECT_TRUE(std::regex_match(row(22), savedFile)) << row(22);
    play(" 1 x");
    EXPECT_EQ(row(19), "");
    EXPECT_EQ(row(18), "   Your printer must be on to use this");
}

// A long documents folder: a blank row stays above the notice, the folders break only
// after a '/', and those that find no row go from the left.
TEST_F(FactsheetTest, ALongFolderIsBrokenAtSlashesAndShortenedFromTheLeft) {
    const std::regex savedFile("          factsheet-20260307-10[0-5][0-9][0-5][0-9]\\.pdf");
    printerReport = "Printed on Classroom-Laser";
    struct Case {
        const char* folder;
        std::vector<std::string> rows;  // rows 17 to 21; row 22 is the file
    } cases[] = {
        {"~/Documents/Year 4 teachers/Multiplication",
         {"", "", "   Printed on Classroom-Laser.", "   Saved: ~/Documents/Year 4 teachers/",
          "          Multiplication/"}},
        {"~/Documents/Teachers of Year 4 and Year 5/Shared with the class/Multiplication",
         {"", "", "   Printed on Classroom-Laser.", "   Saved: .../Shared with the class/",
          "          Multiplication/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        papersFolder = c.folder;
        play(" 2 ");
        ASSERT_EQ(platform->printJobs().size(), 1u);
        EXPECT_EQ(row(15), "   Division Facts.");
        for (int r = 17; r <= 21; ++r) EXPECT_EQ(row(r), c.rows[std::size_t(r - 17)]) << "row " << r;
        EXPECT_TRUE(std::regex_match(row(22), savedFile)) << row(22);
        EXPECT_TRUE(testkit::pictureAt(platform->lastFrame(), rt::shared().pressKeyPicture, 40, 177));
    }
}

TEST_F(FactsheetTest, AJobThatCannotBeKeptStaysReportedUntilAKey) {
    printFailure = "Could not save the worksheet: disk full.";
    play(" 1 ");
    EXPECT_EQ(end.why, RunEnd::Why::outOfKeys);
    // Where it was to go, and that any key goes on: the key prompt has gone first, the
    // notice waits for any key, not Space or Esc.
    EXPECT_EQ(row(23), "Could not save the worksheet: disk full.");
    EXPECT_EQ(row(24), "Folder: printouts");
    EXPECT_EQ(row(25), "Press a key.");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/history.csv")) << "a sheet not saved is not logged";
    EXPECT_EQ(testkit::countColour(platform->lastFrame(), 0, 168, 319, 175, 0), 320 * 8);
    EXPECT_FALSE(testkit::pictureAt(platform->lastFrame(), rt::shared().pressKeyPicture, 40, 177));
    play(" 1 x");
    EXPECT_EQ(row(11), "   This program makes Worksheets for");
    // A folder too long for its row loses folders from its left.
    papersFolder = "~/Documents/Teachers of Year 4 and Year 5/Shared with the class/Multiplication";
    play(" 1 ");
    EXPECT_EQ(row(24), "Folder: .../Multiplication");
}

}  // namespace
