// The teacher's results: the class report read back from its PDF (pdftotext for the
// figures, pages rendered with pdftoppm for the pictures), its CSV, the program's command
// line, and the class's files it reads and writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <cairo.h>

#include "lesson/history.h"
#include "results/results.h"
#include "runtime/platform/print/printer_pdf.h"
#include "tests/support/case_names.h"
#include "tests/support/results_fixture.h"
#include "tests/support/scores_file.h"
#include "tests/support/temp_dir.h"

namespace {

using testkit::PrintTo;

namespace fs = std::filesystem;

using resultstest::lessonLine;
using resultstest::Ran;
using resultstest::ResultsTest;
using resultstest::runTool;

TEST_F(ResultsTest, ReadsRecordsAndHistoryOfTheClass) {
    results::DataFolder data = read();
    // The fixture's history holds one line that cannot be read; it is counted and the lessons
    // around it are kept.
    EXPECT_EQ(data.badHistoryLines, 1);
    ASSERT_EQ(data.classes.size(), 1u);
    const auto& children = data.classes[0].children;
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].name, "Ana");
    EXPECT_EQ(children[1].name, "Kim");
    EXPECT_EQ(children[1].lessons, 3);
    EXPECT_EQ(children[1].worksheets, 1);
    // The last index picks the figure: 1 is the problems done, 2 those right, so this is the 8/10
    // the report shows for Kim.
    EXPECT_EQ(children[1].results.at(1, 1, 1), 10);
    EXPECT_EQ(children[1].results.at(1, 1, 2), 8);
    // An empty class name keeps all classes, here Room 12 and Room 9.
    EXPECT_EQ(read("").classes.size(), 2u);
}

TEST_F(ResultsTest, TheReportSaysTheFiguresOfTheClassAndEachChild) {
    const std::string pdf = report();
    // The report is checked with outside tools, so what counts is what a PDF reader finds in the
    // file and not what the program meant to draw.
    Ran info = runTool({"pdfinfo", pdf});
    // The table, the class page, a page a child.
    EXPECT_TRUE(std::regex_search(info.output, std::regex("\nPages: +4\n"))) << info.output;

    const std::string table = pageText(pdf, 1);
    EXPECT_NE(table.find("Class results: Room 12"), std::string::npos) << table;
    // A row's figures stand on the line above its name, the standings on the name's line.
    std::istringstream lines(table);
    std::map<std::string, std::string> rowOf;
    std::string above;
    // The step of the loop sets above only after the body has run, so inside the body it still
    // holds the line before. If a name stands on several lines, the last one wins.
    for (std::string line; std::getline(lines, line); above = line)
        for (const char* name : {"Kim", "Ana"})
            if (line.find(name) != std::string::npos) rowOf[name] = above + "|" + line;
    // Kim: 8/10 in Do it yourself, 4 of 5 in the drill, 9/10 answers only; three lessons.
    EXPECT_NE(rowOf["Kim"].find("8/10 80%"), std::string::npos) << rowOf["Kim"];
    EXPECT_NE(rowOf["Kim"].find("4/5 80%"), std::string::npos) << rowOf["Kim"];
    EXPECT_NE(rowOf["Kim"].find("9/10 90%"), std::string::npos) << rowOf["Kim"];
    EXPECT_NE(rowOf["Kim"].find(" 3"), std::string::npos) << rowOf["Kim"];
    EXPECT_NE(rowOf["Ana"].find("10/20 50%"), std::string::npos) << rowOf["Ana"];
    EXPECT_NE(table.find("done well"), std::string::npos);
    EXPECT_NE(table.find("practised"), std::string::npos);
    EXPECT_NE(table.find("not tried yet"), std::string::npos);

    const std::string classPage = pageText(pdf, 2);
    // The class's figures are the children's added up: Kim's three lessons and Ana's one make
    // four, and the one worksheet is Kim's.
    EXPECT_NE(classPage.find("4 scored lessons, 1 worksheet printed, 1 long multiplication or decimal problem"),
              std::string::npos)
        << classPage;
    // The spaces round the x are optional because pdftotext decides from the gaps between letters
    // whether to put any.
    EXPECT_TRUE(std::regex_search(classPage, std::regex("7 ?x ?8 +3 times"))) << classPage;

    // Children follow in order of name after the table and the class page, so Ana has page 3 and
    // Kim page 4.
    const std::string kim = pageText(pdf, 4);
    EXPECT_NE(kim.find("Kim, Room 12"), std::string::npos) << kim;
    EXPECT_NE(kim.find("3 scored lessons, 1 worksheet printed."), std::string::npos) << kim;
    EXPECT_NE(kim.find("573x46"), std::string::npos) << kim;
    EXPECT_NE(kim.find("2026-11-03"), std::string::npos) << kim;
}

// The pages as pictures, at 72 dots an inch: one pixel a point.
struct Picture {
    int width = 0, height = 0;
    // Three bytes a pixel, row after row from the top, with no padding between rows.
    std::vector<unsigned char> rgb;
    // Nothing checks the range, so x and y must lie inside the page. On a page 612 wide, pixel (1,
    // 2) starts at byte (2 * 612 + 1) * 3 = 3675.
    std::array<int, 3> at(int x, int y) const {
        const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};
// Turns one page into a binary PPM file and reads it back. With -singlefile the name gets no page
// number, so each call writes over the same page.ppm; that is fine because the pixels are already
// in memory by then.
Picture render(const std::string& pdf, int page, const std::string& folder) {
    const std::string base = folder + "/page";
    Ran r = runTool({"pdftoppm", "-r", "72", "-f", std::to_string(page), "-l", std::to_string(page), "-singlefile", pdf, base});
    EXPECT_EQ(r.status, 0) << r.output;
    std::ifstream in(base + ".ppm", std::ios::binary);
    std::string magic;
    Picture p;
    int maxValue = 0;
    in >> magic >> p.width >> p.height >> maxValue;
    // Exactly one white-space byte parts the heading from the pixels. Left unread, it would shift
    // every colour by one byte; skipping all white space could swallow pixels that happen to have
    // such values.
    in.get();
    p.rgb.resize(std::size_t(p.width) * std::size_t(p.height) * 3);
    in.read(reinterpret_cast<char*>(p.rgb.data()), std::streamsize(p.rgb.size()));
    return p;
}
// The weights add up to 100, so the result stays within 0 to 255: white gives 255 and pure blue
// 28. It stands for how a colour looks on a grey printer.
int lightness(std::array<int, 3> c) { return (30 * c[0] + 59 * c[1] + 11 * c[2]) / 100; }

TEST_F(ResultsTest, TheGridShowsTheHardFactsDarkestAndTheChartEachProgram) {
    const std::string pdf = report();
    // The class grid: 36-point cells from (40, 96), row a, column b for a x b, with a
    // heading row and column first. Sampled inside a cell, clear of its number.
    const Picture grid = render(pdf, 2, dir.path());
    // The + 1 steps over the heading row and column. For 7 x 8 this samples x = 40 + 36 * 9 + 4 =
    // 368 and y = 96 + 36 * 8 + 4 = 388.
    auto cell = [&](int a, int b) { return grid.at(40 + 36 * (b + 1) + 4, 96 + 36 * (a + 1) + 4); };
    const int never = lightness(cell(2, 2)), once = lightness(cell(3, 4)), thrice = lightness(cell(7, 8));
    EXPECT_GT(never, 250);
    EXPECT_LT(once, never);
    // The margin of 25 asks for a step the eye can see, not just any difference.
    EXPECT_LT(thrice, once - 25) << "7 x 8, missed three times, reads darker in grey too";
    EXPECT_LT(lightness(cell(8, 7)), never);
    // 8 x 7 is a fact apart from 7 x 8: it has the shade of one miss, not that of the three next
    // to it.
    EXPECT_EQ(lightness(cell(8, 7)), once);

    // Kim's chart: between its frame lines both programs Kim did are drawn, in their colours.
    const Picture kim = render(pdf, 4, dir.path());
    // Counts pixels in a range of each colour, since the exact places of the lines depend on the
    // scores and their edges blend with the paper. Each condition adds 0 or 1.
    int blue = 0, orange = 0, green = 0;
    for (int y = 100; y < 300; ++y)
        for (int x = 70; x < 570; ++x) {
            auto c = kim.at(x, y);
            blue += c[2] > 150 && c[0] < 80;
            orange += c[0] > 180 && c[1] > 60 && c[1] < 130 && c[2] < 60;
            green += c[1] > 110 && c[0] < 80 && c[2] < 110;
        }
    EXPECT_GT(blue, 40);
    EXPECT_GT(orange, 20);
    EXPECT_GT(green, 0) << "the legend names every program";
}

TEST_F(ResultsTest, TheSummaryTableAsCsv) {
    const std::string csv = results::summaryCsv(read());
    std::istringstream lines(csv);
    std::string header, ana, kim;
    // Rows end in CR LF and getline takes off only the LF, so the expected texts below end in \r.
    std::getline(lines, header);
    std::getline(lines, ana);
    std::getline(lines, kim);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // heading begins with these columns.
    EXPECT_EQ(header.rfind("class,name,Times Tables Do it yourself right,Times Tables Do it yourself problems,", 0), 0u)
        << header;
    // Four columns a scored mode of the catalogue, in its order; the first five are these
    // children's, any later one not tried yet.
    std::string columns = "class,name", untried;
    for (const rt::ProgramMode& m : rt::scoredModes()) {
        for (const char* part : {" right", " problems", " per cent", " standing"})
            columns += "," + std::string(m.program->title) + " " + m.mode.label + part;
        // The address difference is the mode's index in the list. From index 5 on, each mode adds
        // three empty figures and its standing to both children's rows, so a mode added at the end
        // of the catalogue needs no change here.
        if (&m - rt::scoredModes().data() >= 5) untried += ",,,,not tried yet";
    }
    EXPECT_EQ(header, columns + ",lessons,worksheets\r");
    // Kim has results in the first, second and fourth modes. A mode not tried leaves its figures
    // empty instead of showing 0, which would read as a bad result.
    EXPECT_EQ(kim,
              "Room 12,Kim,8,10,80,done well,4,5,80,done well,,,,not tried yet,9,10,90,done well,,,,not tried yet" +
                  untried + ",3,1\r");
    EXPECT_EQ(ana,
              "Room 12,Ana,,,,not tried yet,10,20,50,practised,,,,not tried yet,,,,not tried yet,,,,not tried yet" +
                  untried + ",1,0\r");
}

// The table's per cent is rounded as the lesson's summary rounds it: 2 of 3 is 67.
TEST_F(ResultsTest, TheTablesPerCentIsRounded) {
    // Two digits of problems and then two of right answers: 0302 is 2 right of 3, or 66.7 per
    // cent, which cutting off instead of rounding would show as 66.
    dir.write("scores.DAT", testkit::scoresRecord("Room 12", "Lee", "0302" + std::string(28, '0')));
    const std::string csv = results::summaryCsv(read());
    const std::size_t lee = csv.find("Room 12,Lee,");
    ASSERT_NE(lee, std::string::npos) << csv;
    // 29 is the length of the expected text, so only the beginning of Lee's row is compared and
    // the later modes do not matter.
    EXPECT_EQ(csv.compare(lee, 29, "Room 12,Lee,2,3,67,practised,"), 0) << csv;
}

// ---- the command line -------------------------------------------------------------------------

struct CommandCase {
    const char* name;
    std::vector<std::string> args;
    // In the cases below 0 is success, 1 a command that was understood but could not be carried
    // out, and 2 a mistake in the command line itself.
    int status;
    std::string says;  // part of what it prints; DATA stands for the data folder
};

// Takes the class folder from the fixture and the command from the parameter, so every case starts
// with a fixture object of its own.
class ResultsCommandTest : public ResultsTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(ResultsCommandTest, ExitStatusAndMessage) {
    std::vector<std::string> args{RESULTS_PROGRAM};
    // Needed by the case of a folder without results, and made for all cases to keep the test free
    // of branches.
    fs::create_directory(dir.path() + "/empty");
    for (std::string a : GetParam().args) {
        // Only a leading DATA is replaced, so DATA/empty becomes a path in the test's folder while
        // options and names pass as they are.
        if (a.rfind("DATA", 0) == 0) a.replace(0, 4, dir.path());
        args.push_back(a);
    }
    Ran r = runTool(args);
    std::string says = GetParam().says;
    // The search goes on after the inserted path and not at its start; otherwise a temporary
    // folder with DATA in its own path would be replaced without end.
    for (auto at = says.find("DATA"); at != std::string::npos; at = says.find("DATA", at + dir.path().size()))
        says.replace(at, 4, dir.path());
    EXPECT_EQ(r.status, GetParam().status) << r.output;
    EXPECT_NE(r.output.find(says), std::string::npos) << r.output;
}

// 2026-02-30 has the right form but is no day of the calendar, so form alone does not pass. A span
// without lessons still gives a report and status 0, whereas practice sheets for children with
// nothing to practise give status 1. The name of each case becomes part of the test's name, so it
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultsCommandTest,
    ::testing::Values(
        CommandCase{"Help", {"--help"}, 0, "Usage: results [--class NAME]"},
        CommandCase{"UnknownFlag", {"--colour"}, 2, "results: unknown option '--colour'"},
        CommandCase{"FlagWithoutItsValue", {"--class"}, 2, "option --class needs a value"},
        CommandCase{"NameWithoutPractice", {"--name", "Kim"}, 2, "--name goes with --practice"},
        CommandCase{"NoSuchDataFolder",
                    {"--data", "/nonexistent/folder"},
                    1,
                    "cannot read the data folder /nonexistent/folder"},
        CommandCase{"NoSuchClass",
                    {"--data", "DATA", "--class", "Room 99"},
                    1,
                    "no results for class \"Room 99\" in DATA; the classes there are \"Room 12\", \"Room 9\""},
        CommandCase{"Report",
                    {"--data", "DATA", "--class", "Room 12", "--out", "report.pdf"},
                    0,
                    "Class report written to DATA/report.pdf\nIts table for a spreadsheet: DATA/report.csv"},
        CommandCase{"ClassInOtherLetterCase",
                    {"--data", "DATA", "--class", "room 12", "--out", "report.pdf"},
                    0,
                    "Class report written to DATA/report.pdf"},
        CommandCase{"PracticeForOneChild",
                    {"--practice", "--data", "DATA", "--name", "Kim", "--out", "kim.pdf"},
                    0,
                    "Practice sheets for 1 child written to DATA/kim.pdf"},
        CommandCase{"ChildInOtherLetterCase",
                    {"--practice", "--name", "kim", "--out", "kim.pdf"},
                    0,
                    "Practice sheets for 1 child written to DATA/kim.pdf"},
        CommandCase{"NoResultsNamesTheFolder", {"--data", "DATA/empty"}, 1, "no results in DATA/empty"},
        CommandCase{"SinceNotADate",
                    {"--since", "2026-02-30", "--data", "DATA"},
                    2,
                    "--since needs a date as YYYY-MM-DD, not '2026-02-30'"},
        CommandCase{"SinceAfterUntil",
                    {"--since", "2026-12-01", "--until", "2026-11-01", "--data", "DATA"},
                    2,
                    "--since 2026-12-01 comes after --until 2026-11-01"},
        CommandCase{"FluentNotATime",
                    {"--fluent", "0", "--data", "DATA"},
                    2,
                    "--fluent needs a number of seconds from 0.1 to 60, not '0'"},
        CommandCase{"PrintGoesWithPractice", {"--print", "--data", "DATA"}, 2, "--print goes with --practice"},
        CommandCase{"NothingInTheSpan",
                    {"--since", "2027-01-01", "--data", "DATA", "--class", "Room 12", "--out", "x.pdf"},
                    0,
                    "Class report written to"},
        CommandCase{"PracticeForNoOne",
                    {"--practice", "--data", "DATA", "--class", "Room 9", "--out", "x.pdf"},
                    1,
                    "Nothing to practise: Pat"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultsTest, WithoutOutTheReportGoesWithThePrintouts) {
    Ran r = runTool({RESULTS_PROGRAM, "--class", "Room 12"});
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path() + "/printouts")) names.push_back(e.path().filename());
    // A directory is listed in no promised order. Once sorted, the table comes before the report,
    // as .csv sorts before .pdf when the names are otherwise alike.
    std::sort(names.begin(), names.end());
    // Stops the test here if the count is wrong, since the lines below index both names.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].substr(0, 8), "results-");
    EXPECT_EQ(names[0].substr(names[0].size() - 4), ".csv");
    EXPECT_EQ(names[1].substr(names[1].size() - 4), ".pdf");
    EXPECT_NE(r.output.find(dir.path() + "/printouts/" + names[1]), std::string::npos) << r.output;
}

// ---- names that are not UTF-8, and drawing errors ---------------------------------------------

// A history line with keys our programs never write (they write ASCII), as other programs or
// an editor may.
std::string lineWithKeys(lesson::HistoryEntry e, const std::string& className, const std::string& name) {
    e.className = "CLASS";
    e.name = "NAME";
    std::string line = lesson::historyLine(e);
    // Nothing quotes the new bytes, so they must hold no comma or quote. The class goes in first,
    // so it must not contain NAME either, or the second replacement would land inside it.
    line.replace(line.find("CLASS"), 5, className);
    line.replace(line.find("NAME"), 4, name);
    return line;
}

struct TextCase {
    const char* name;
    // The bytes as they stand in a file, and the UTF-8 text they must read as.
    std::string bytes, readable;
};
class ReadableTextTest : public ::testing::TestWithParam<TextCase> {};
TEST_P(ReadableTextTest, KeysReadAsUtf8OrTheOldCodePage) {
    EXPECT_EQ(results::readableText(GetParam().bytes), GetParam().readable);
}
// Valid UTF-8 stays as it is. A lone 89 or 81 cannot be UTF-8 and is read from code page 437 as ë
// or ü. A final c3 opens a letter whose second byte is lacking, so it is dropped rather than read
// as a sign of the old code page. The text with a control is written in two pieces because \x
// takes every hex digit after it: in one piece, 01 and b would become the single byte 1b.
INSTANTIATE_TEST_SUITE_P(Cases, ReadableTextTest,
                         ::testing::Values(TextCase{"Ascii", "Kim", "Kim"},
                                           TextCase{"Utf8", "Zo\xc3\xab", "Zo\xc3\xab"},
                                           TextCase{"CodePage437", "Zo\x89", "Zo\xc3\xab"},
                                           TextCase{"CodePage437U", "J\x81rgen", "J\xc3\xbcrgen"},
                                           TextCase{"LetterCutByTheField", "Miriam\xc3", "Miriam"},
                                           TextCase{"Controls",
                                                    "A\x01"
                                                    "b",
                                                    "A?b"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultsTest, NamesThatAreNotUtf8AreDrawnAndEveryPageWritten) {
    // Zoë in the old code page, and a history name cut by its field in the middle of a letter.
    dir.write("scores.DAT", testkit::scoresRecord("Room 12", "Zo\x89", "1008" + std::string(28, '0')) +
                                testkit::scoresRecord("Room 12", "Kim", std::string(32, '0')));
    std::string history = std::string(lesson::historyHeader) + "\r\n";
    // The usual lessons are kept, so the new names stand beside children whose names are plain
    // ASCII.
    for (const auto& e : lessons()) history += lesson::historyLine(e);
    history +=
        lineWithKeys(lessonLine("04", "", "timesdrill", "Speed Drill", 20, 18, {"6x7"}), "Room 12", "Miriam\xc3\xa9");
    dir.write("history.csv", history);
    Ran r = run({"--out", "report.pdf"});
    ASSERT_EQ(r.status, 0) << r.output;
    Ran info = runTool({"pdfinfo", dir.path() + "/report.pdf"});
    // The table, the class page, Ana, Kim, Miriam, Zoë.
    EXPECT_TRUE(std::regex_search(info.output, std::regex("\nPages: +6\n"))) << info.output;
    const std::string table = pageText(dir.path() + "/report.pdf", 1);
    EXPECT_NE(table.find("Zo\xc3\xab"), std::string::npos) << table;
    EXPECT_NE(table.find("Miriam"), std::string::npos) << table;
    // Zoë comes last, so finding the heading on page 6 shows that drawing went on to the end and
    // did not stop at the first such name.
    EXPECT_NE(pageText(dir.path() + "/report.pdf", 6).find("Zo\xc3\xab, Room 12"), std::string::npos);
}

TEST(ResultsDrawing, AnErrorWhileDrawingIsNeverAWrittenFile) {
    testkit::TemporaryWorkingDirectory dir;
    const std::string path = dir.path() + "/x.pdf";
    // writeWhole hands the drawing function an open file and returns an empty text on success or
    // else the error. The page is US Letter in points.
    const std::string error = results::writeWhole(
        path,
        [](int fd) {
            return rt::writeCairoPdf(fd, 612, 792, [](cairo_t* cr) {
                // A cairo context keeps its first error and ignores the calls after it, so the
                // drawing function itself runs to its end as if all were well. The failure has to
                // be picked up from cairo's status afterwards.
                cairo_show_text(cr, "Zo\x89");  // not UTF-8: cairo stops drawing here
                cairo_show_page(cr);
            });
        },
        results::looksLikePdf);
    EXPECT_NE(error, "");
    // A message alone is not enough: a PDF left at this path, cut short or blank, could be taken
    // for the report.
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ResultsTest, PracticeSheetsPrintNamesAsSignInTypesThem) {
    // With no records, the child comes from the history line alone, which makes Jürgen the first
    // and only child in the data.
    dir.write("scores.DAT", "");
    std::string history = std::string(lesson::historyHeader) + "\r\n";
    history +=
        lineWithKeys(lessonLine("01", "", "timesdrill", "Speed Drill", 20, 10, {"7x8"}), "Room 12", "J\xc3\xbcrgen");
    dir.write("history.csv", history);
    results::DataFolder data = read();
    // Children are passed as pointers into data, so data has to stay alive through the call. The
    // time is an argument, which keeps the printed date the same on every run.
    const std::string stream = results::practiceStream({&data.classes[0].children[0]}, 1795000000);
    EXPECT_NE(stream.find("Name Jurgen"), std::string::npos) << stream;
    // The ü must become a plain u, not the question mark that often replaces a letter a printer
    // lacks; so none may appear anywhere in the stream.
    EXPECT_EQ(stream.find('?'), std::string::npos);
    // ISO dates: 1795000000 is 2026-11-18.
    EXPECT_NE(stream.find("(2026-11-18)"), std::string::npos) << stream;
    EXPECT_NE(stream.find("Jurgen   2026-11-18"), std::string::npos) << stream;
}

// ---- paths and the class's own files ----------------------------------------------------------

TEST_F(ResultsTest, RelativePathsAreTheCallersAndMessagesNameThemWhole) {
    // As the launcher runs it: in the data folder, with the folder the teacher typed in.
    testkit::TemporaryWorkingDirectory teacher;
    fs::create_directories(teacher.path() + "/copy");
    // The copy holds the records but no history, which is enough for a report on Room 9 below.
    fs::copy_file(dir.path() + "/scores.DAT", teacher.path() + "/copy/scores.DAT");
    // The program runs in the class folder, given second, while the teacher's own folder, given
    // third, is the one that a relative --out must be taken from.
    Ran r = runTool({RESULTS_PROGRAM, "--class", "Room 12", "--out", "report.pdf"}, dir.path(), teacher.path());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(teacher.path() + "/report.pdf"));
    EXPECT_TRUE(fs::exists(teacher.path() + "/report.csv"));
    EXPECT_FALSE(fs::exists(dir.path() + "/report.pdf")) << "never into the class folder";
    EXPECT_NE(r.output.find("written to " + teacher.path() + "/report.pdf"), std::string::npos) << r.output;
    // --data from the teacher's folder too.
    r = runTool({RESULTS_PROGRAM, "--data", "copy", "--class", "Room 9", "--out", "sub/../nine.pdf"}, dir.path(),
                teacher.path());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("written to " + teacher.path() + "/nine.pdf"), std::string::npos) << r.output;
}

struct KeptFileCase {
    const char* name;
    // The arguments after the program's name, each set aiming an output at one of the class's own
    // files.
    std::vector<std::string> args;
};
class KeptFilesTest : public ResultsTest, public ::testing::WithParamInterface<KeptFileCase> {};

TEST_P(KeptFilesTest, AreNeverWrittenOver) {
    // A hard link is a second name for the same file, so comparing paths cannot find it; only the
    // identity of the file on disk can. It is made for every case, though just one uses it.
    fs::create_hard_link(dir.path() + "/history.csv", dir.path() + "/linked.csv");
    const std::string scores = dir.read("scores.DAT"), history = dir.read("history.csv");
    // The permissions are compared as well, since an attempt that is refused halfway could leave
    // the contents alone and still have changed them.
    const auto mode = fs::status(dir.path() + "/history.csv").permissions();
    std::vector<std::string> args{RESULTS_PROGRAM};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    Ran r = runTool(args);
    EXPECT_EQ(r.status, 1) << r.output;
    // The message is checked along with the status, because status 1 is also given for other
    // failures, such as a folder that cannot be read.
    EXPECT_NE(r.output.find("will not write over"), std::string::npos) << r.output;
    EXPECT_EQ(dir.read("scores.DAT"), scores);
    EXPECT_EQ(dir.read("history.csv"), history);
    EXPECT_EQ(fs::status(dir.path() + "/history.csv").permissions(), mode);
}

// The same files are reached by their plain names, in other letter case, through a detour by ..
// and through a link. The test compares only scores.DAT and history.csv before and after; for
// facts.csv it is the status and the message that count.
INSTANTIATE_TEST_SUITE_P(Cases, KeptFilesTest,
                         ::testing::Values(KeptFileCase{"CsvOverHistory", {"--out", "r.pdf", "--csv", "history.csv"}},
                                           KeptFileCase{"PdfOverScores", {"--out", "scores.DAT"}},
                                           KeptFileCase{"InOtherLetterCase",
                                                        {"--out", "r.pdf", "--csv", "HISTORY.CSV"}},
                                           KeptFileCase{"ByAnotherPath", {"--out", "printouts/../scores.DAT"}},
                                           KeptFileCase{"ByAHardLink", {"--out", "r.pdf", "--csv", "linked.csv"}},
                                           KeptFileCase{"TheFactsFile", {"--out", "facts.csv"}},
                                           KeptFileCase{"PracticeOverScores", {"--practice", "--out", "scores.DAT"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultsTest, AnOutputReplacesOnlyAFileOfItsKind) {
    // Three things that end in .pdf but are no report: a folder, a text file and a link to that
    // text file. The ending alone must not be enough to replace them.
    fs::create_directory(dir.path() + "/folder.pdf");
    dir.write("letter.pdf", "Dear parents,\n");
    fs::create_symlink(dir.path() + "/letter.pdf", dir.path() + "/link.pdf");
    for (const char* name : {"folder.pdf", "letter.pdf", "link.pdf"}) {
        SCOPED_TRACE(name);
        Ran r = run({"--out", name, "--csv", "t.csv"});
        EXPECT_EQ(r.status, 1) << r.output;
        // The path is the one the teacher gave, also for the link, where naming the file it points
        // to would be confusing.
        EXPECT_NE(r.output.find("will not write over " + dir.path() + "/" + name), std::string::npos) << r.output;
        // When the report is refused, nothing at all may be announced as written, the table
        // included.
        EXPECT_EQ(r.output.find("written"), std::string::npos) << r.output;
    }
    EXPECT_EQ(dir.read("letter.pdf"), "Dear parents,\n");
    // Writing to a temporary file and renaming it over the path would leave the letter whole but
    // replace the link, so the link is checked separately.
    EXPECT_TRUE(fs::is_symlink(dir.path() + "/link.pdf"));
    // An earlier report and its table are replaced.
    ASSERT_EQ(run({"--out", "r.pdf"}).status, 0);
    // The file still begins as one of our tables, so it may be replaced. The added line is a
    // marker: if it is gone, the file was written anew and not left or added to.
    dir.write("r.csv", results::summaryCsv(read()) + "older\r\n");
    Ran again = run({"--out", "r.pdf"});
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(dir.read("r.csv").find("older"), std::string::npos);
    // A spreadsheet of the teacher's own is not a table of ours.
    dir.write("marks.csv", "pupil,mark\r\n");
    Ran csv = run({"--out", "r.pdf", "--csv", "marks.csv"});
    EXPECT_EQ(csv.status, 1);
    // The report is finished before its table is tried, so it stays, and the message says which of
    // the two was written. The status is 1 all the same.
    EXPECT_NE(csv.output.find("Class report written to " + dir.path() + "/r.pdf, but not its table"), std::string::npos)
        << csv.output;
    EXPECT_EQ(dir.read("marks.csv"), "pupil,mark\r\n");
}

TEST_F(ResultsTest, ALinkInPlaceOfTheHistoryIsNotFollowed) {
    testkit::TemporaryWorkingDirectory teachers;
    // The file behind the link is a good history, so the refusal can only come from its being a
    // link and not from its contents.
    teachers.write("private.csv", dir.read("history.csv"));
    fs::remove(dir.path() + "/history.csv");
    fs::create_symlink(teachers.path() + "/private.csv", dir.path() + "/history.csv");
    Ran r = runTool({RESULTS_PROGRAM, "--out", "r.pdf"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("cannot read " + dir.path() + "/history.csv: it is a link"), std::string::npos) << r.output;
    // The run ends before any report is made, rather than giving one with the history left out.
    EXPECT_FALSE(fs::exists(dir.path() + "/r.pdf"));
}

// ---- matching as sign-in does -------------------------------------------------------------------

TEST_F(ResultsTest, ClassesAndNamesAsTheTeacherTypesThem) {
    dir.write("scores.DAT", testkit::scoresRecord("R\xc3\xa9union", "Kim", std::string(32, '0')) +
                                testkit::scoresRecord("Room 12", "Kim", std::string(32, '0')));
    std::string history = std::string(lesson::historyHeader) + "\r\n";
    for (const char* room : {"R\xc3\xa9union", "Room 12"})
        history += lineWithKeys(lessonLine("01", "", "timesdrill", "Speed Drill", 20, 10, {"7x8"}), room, "Kim");
    dir.write("history.csv", history);
    // Once without the accent and in small letters, once with the accent and in capitals. The
    // folder is read again for each, because selectClass cuts the data down to the chosen class.
    for (const char* typed : {"reunion", "R\xc3\xa9UNION"}) {
        results::DataFolder data;
        std::string error;
        ASSERT_TRUE(results::readDataFolder(dir.path(), data, error));
        ASSERT_TRUE(results::selectClass(data, typed, error)) << typed << ": " << error;
        ASSERT_EQ(data.classes.size(), 1u);
        // What was typed only finds the class; the spelling kept and shown is the one in the
        // files.
        EXPECT_EQ(data.classes[0].className, "R\xc3\xa9union");
    }
    // One name in two classes: each sheet says which child it is for.
    results::DataFolder data = read("");
    const std::string stream =
        results::practiceStream({&data.classes[0].children[0], &data.classes[1].children[0]}, 1795000000);
    // The accent goes from the class name too, just as it does from a child's name.
    EXPECT_NE(stream.find("Name Kim, Reunion"), std::string::npos) << stream;
    EXPECT_NE(stream.find("Name Kim, Room 12"), std::string::npos) << stream;
}

// ---- the table and the history ------------------------------------------------------------------

TEST_F(ResultsTest, TheTableTakesWhatTheRecordLacksFromTheHistory) {
    // Kim's record was reset for a new term; Ana has none; a record is damaged, one cut short.
    dir.write("scores.DAT", testkit::scoresRecord("Room 12", "Kim", std::string(32, '0')) +
                                testkit::scoresRecord("Room 12", "Bo", "10xx" + std::string(28, '0')) + "Room 12   ");
    Ran r = run({"--class", "Room 12", "--out", "r.pdf"});
    ASSERT_EQ(r.status, 0) << r.output;
    // Two are damaged: Bo's, with letters where digits belong, and the last, which ends before its
    // name. Neither may stop the records before them from being read.
    EXPECT_NE(r.output.find("2 damaged records of " + dir.path() + "/scores.DAT left out"), std::string::npos)
        << r.output;
    // The three are places in the table filled from the history, not lessons: two modes for Kim
    // and one for Ana, although together they have four lessons.
    const std::string shortOf = dir.path() + "/scores.DAT is short of 3 results that history.csv has";
    ASSERT_NE(r.output.find(shortOf), std::string::npos) << r.output;
    // The first and the last place found are the same only if the sentence stands there once.
    EXPECT_EQ(r.output.find(shortOf), r.output.rfind(shortOf)) << "said once";
    // The drill result of 4 of 5 that Kim's record holds in the other tests is gone here: the
    // history has no such lesson, so the reset record leaves that mode not tried.
    std::istringstream csv(dir.read("r.csv"));
    std::string header, ana, kim;
    std::getline(csv, header);
    std::getline(csv, ana);
    std::getline(csv, kim);
    // Kim's last Do it yourself lesson (8 of 10), Answers Only (9 of 10); Ana's drill.
    EXPECT_EQ(kim,
              "Room 12,Kim,8,10,80,done well,,,,not tried yet,,,,not tried yet,9,10,90,done well,,,,not tried "
              "yet,,,,not tried yet,3,1\r");
    EXPECT_EQ(ana,
              "Room 12,Ana,,,,not tried yet,10,20,50,practised,,,,not tried yet,,,,not tried yet,,,,not tried "
              "yet,,,,not tried yet,1,0\r");
    const std::string table = pageText(dir.path() + "/r.pdf", 1);
    EXPECT_NE(table.find("8/10 80%"), std::string::npos) << table;
    // A note under the figures tells the teacher that some do not come from the records.
    EXPECT_NE(table.find("the last lesson in history.csv"), std::string::npos) << table;
    // Without any records file the report is still made, and the message changes from a count of
    // what is short to saying that the file is not there.
    fs::remove(dir.path() + "/scores.DAT");
    r = run({"--class", "Room 12", "--out", "r.pdf"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(
        r.output.find("there is no " + dir.path() + "/scores.DAT; the table shows the last lessons in history.csv"),
        std::string::npos)
        << r.output;
    EXPECT_NE(pageText(dir.path() + "/r.pdf", 1).find("10/20 50%"), std::string::npos);
}

TEST_F(ResultsTest, AByteOrderMarkWithLineFeedsIsNoDamagedLine) {
    std::string history = "\xEF\xBB\xBF" + std::string(lesson::historyHeader) + "\n";
    for (const auto& e : lessons()) {
        std::string line = lesson::historyLine(e);
        // Takes the CR LF off each line and puts a bare LF in its place, as an editor on another
        // system may save it.
        history += line.substr(0, line.size() - 2) + "\n";
    }
    dir.write("history.csv", history);
    results::DataFolder data = read();
    // The fixture's damaged line is not written here, so a count of 1 would mean that the mark had
    // spoilt the heading.
    EXPECT_EQ(data.badHistoryLines, 0);
    EXPECT_EQ(data.classes[0].children[1].lessons, 3);
}

TEST_F(ResultsTest, TheTableHasTheWorksheetsColumnAndGridsShareOneScale) {
    const std::string pdf = report();
    const std::string table = pageText(pdf, 1);
    EXPECT_NE(table.find("Worksheets"), std::string::npos) << table;
    EXPECT_NE(pageText(pdf, 2).find("Times missed:"), std::string::npos);
    // 9 x 9 missed once by Ana: the class grid (36-point cells from 40, 96) and Ana's own
    // (22-point cells from 40, 340) give it the same colour, as 3 x 4 once on the class grid.
    const Picture classGrid = render(pdf, 2, dir.path());
    const Picture ana = render(pdf, 3, dir.path());
    // The cell of 9 x 9 starts ten cells in, counting the heading, and the 3 points keep clear of
    // its border: x = 403, y = 459.
    const auto once = classGrid.at(40 + 36 * 10 + 3, 96 + 36 * 10 + 3);
    // If each grid were scaled to its own highest count, Ana's single miss would take the darkest
    // colour on Ana's page and a light one beside the class's three.
    EXPECT_EQ(ana.at(40 + 22 * 10 + 2, 340 + 22 * 10 + 2), once);
    EXPECT_EQ(classGrid.at(40 + 36 * 5 + 3, 96 + 36 * 4 + 3), once);
}

TEST_F(ResultsTest, LongCountsStayInsideTheirCells) {
    std::string history = std::string(lesson::historyHeader) + "\r\n";
    // The days run from 10 to 27, always two digits, and some come twice. Each lesson has 400
    // misses of 7 x 8, so 28 lessons give 28 * 400 = 11200, a count of five digits.
    for (int day = 1; day <= 28; ++day)
        history += lesson::historyLine(lessonLine(std::to_string(10 + day % 18), "Kim", "timesdrill", "Speed Drill",
                                                  500, 0, std::vector<std::string>(400, "7x8")));
    dir.write("history.csv", history);
    const std::string pdf = report();
    // 11200 times 7 x 8: the words' boxes on the class page, in points.
    Ran r = runTool({"pdftotext", "-bbox", "-f", "2", "-l", "2", pdf, "-"});
    // The match holds positions in r.output and not copies, so r must stay unchanged until both
    // numbers are read. In the pattern, [^>]* keeps the box and the word 11200 in the same tag.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.output, m,
                                  std::regex("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>11200<")))
        << r.output;
    // The column of 8 is the ninth after the heading column, from 364 to 400 points. The word must
    // fit between these edges or it would run into the next cell.
    const double left = 40 + 36 * 9, right = left + 36;
    EXPECT_GE(std::stod(m[1]), left);
    EXPECT_LE(std::stod(m[2]), right);
}

}  // namespace
