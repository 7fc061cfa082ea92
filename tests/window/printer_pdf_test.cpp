// Printer jobs on paper and on disk: where each character of a stream lands, and the PDF
// and .prn files a job leaves in printouts/.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "runtime/platform/posix/files.h"
#include "runtime/platform/print/printer_pdf.h"
#include "tests/support/case_names.h"
#include "tests/support/ordinary_user.h"

namespace {

using testkit::PrintTo;

namespace fs = std::filesystem;
using rt::PrintedCharacter;

// One printed character, written as the test reads it.
PrintedCharacter at(int line, int column, char c, bool doubled = false) { return {line, column, c, doubled}; }

// The outer list holds one entry for each sheet and the inner one that sheet's characters in the
// order they are printed. Blanks are not listed, so {{}} means one blank page while an empty outer
// list would mean no page at all.
struct LayoutCase {
    const char* name;
    std::string stream;
    std::vector<std::vector<PrintedCharacter>> pages;
};

// Zero or a negative count gives the empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// `count` characters `c` from `column` on, each `step` columns on from the last.
std::vector<PrintedCharacter> run(int line, int column, int count, char c, bool doubled = false) {
    std::vector<PrintedCharacter> out;
    // A doubled character covers its own column and the next: 40 of them from column 0 start at 0,
    // 2 and so on to 78, and so fill columns 0 to 79.
    for (int i = 0; i < count; ++i) out.push_back(at(line, column + i * (doubled ? 2 : 1), c, doubled));
    return out;
}

// Appends the further lists in the order given, which matters because pages are compared element
// by element. The first list is taken by value, so it can grow here without touching the caller's.
template <typename... More>
std::vector<PrintedCharacter> join(std::vector<PrintedCharacter> first, const More&... more) {
    (first.insert(first.end(), more.begin(), more.end()), ...);
    return first;
}

std::vector<LayoutCase> layoutCases() {
    // A hex escape takes in every hex digit that follows it, so "\x0e" is closed before "AB";
    // written together they would be one number. In "A\x0c\x0c\r\n" the first form feed ends the
    // sheet with A, the second ejects a blank one, and the line end left over opens no third. A
    // form feed moves the paper but not the column: after a doubled A in columns 0 and 1, B lands
    // in column 2 of the next sheet.
    return {
        {"LinesEndAtCrLf", "AB\r\nC", {{at(0, 0, 'A'), at(0, 1, 'B'), at(1, 0, 'C')}}},
        {"BlanksTakeColumns", "  A B", {{at(0, 2, 'A'), at(0, 4, 'B')}}},
        {"ShiftOutDoublesTheRestOfItsLine", "\x0e" "AB\r\nC",
         {{at(0, 0, 'A', true), at(0, 2, 'B', true), at(1, 0, 'C')}}},
        {"ShiftOutTakesNoColumn", "A\x0e" "B C", {{at(0, 0, 'A'), at(0, 1, 'B', true), at(0, 5, 'C', true)}}},
        {"CarriageReturnAloneOverprints", "AB\rC", {{at(0, 0, 'A'), at(0, 1, 'B'), at(0, 0, 'C')}}},
        {"FormFeedStartsANewPage", "A\r\n\x0c\r\nB", {{at(0, 0, 'A')}, {at(1, 0, 'B')}}},
        {"FormFeedEndsDoubleWidth", "\x0e" "A\x0c" "B", {{at(0, 0, 'A', true)}, {at(0, 2, 'B')}}},
        {"FormFeedAtTheEndEjectsNoBlankPage", "A\r\n\x0c\r\n", {{at(0, 0, 'A')}}},
        {"TwoFormFeedsEjectABlankPage", "A\x0c\x0c\r\n", {{at(0, 0, 'A')}, {}}},
        {"AnEmptyJobIsOneBlankPage", "", {{}}},
        {"OtherControlCharactersPrintNothing", "\x07\x1b" "A", {{at(0, 0, 'A')}}},
        {"ALineLongerThan80ColumnsGoesOnBelow", repeat(".", 80) + "X", {join(run(0, 0, 80, '.'), run(1, 0, 1, 'X'))}},
        {"DoubleWidthFillsTheLineAt40Characters", "\x0e" + repeat(".", 40) + "XY",
         {join(run(0, 0, 40, '.', true), run(1, 0, 1, 'X', true), run(1, 2, 1, 'Y', true))}},
        {"ASheetHolds63Lines", repeat("\r\n", 63) + "X", {{}, {at(0, 0, 'X')}}},
    };
}

class PrinterLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PrinterLayout, PutsEachCharacterWhereAPrinterWould) {
    const LayoutCase& c = GetParam();
    std::vector<rt::PrintedPage> pages = rt::layOutPrinterStream(c.stream);
    // A different number of pages must end the test here, because the loop indexes the expected
    // pages with the same p.
    ASSERT_EQ(pages.size(), c.pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(pages[p].characters, c.pages[p]) << "page " << p + 1;
}

INSTANTIATE_TEST_SUITE_P(Streams, PrinterLayout, ::testing::ValuesIn(layoutCases()), testkit::caseName);

// ---- files -----------------------------------------------------------------------------------

std::string readFile(const fs::path& path) {
    // Binary mode keeps the stream's CR and LF bytes as they are. A file that cannot be opened
    // reads as the empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Page objects of a PDF ("/Type /Page", not the "/Type /Pages" tree above them).
int pdfPages(const std::string& pdf) {
    int pages = 0;
    // The eleven characters searched for also begin "/Type /Pages", so each hit is compared over
    // twelve before it counts. This works on the file's bytes as they stand and needs the page
    // objects to be uncompressed.
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    return pages;
}

// The paper settings of the locale, as the test sets them, and as they were before.
class LocaleSettings {
public:
    LocaleSettings(const char* all, const char* paper, const char* lang) {
        const char* values[] = {all, paper, lang};
        for (int i = 0; i < 3; ++i) {
            const char* before = std::getenv(names[i]);
            before_[i] = before ? std::optional<std::string>(before) : std::nullopt;
            if (values[i]) setenv(names[i], values[i], 1);
            else unsetenv(names[i]);
        }
    }
    ~LocaleSettings() {
        for (int i = 0; i < 3; ++i) {
            if (before_[i]) setenv(names[i], before_[i]->c_str(), 1);
            else unsetenv(names[i]);
        }
    }
    LocaleSettings(const LocaleSettings&) = delete;
    LocaleSettings& operator=(const LocaleSettings&) = delete;

private:
    static constexpr const char* names[] = {"LC_ALL", "LC_PAPER", "LANG"};
    std::optional<std::string> before_[3];
};

struct PaperCase {
    const char* name;
    const char *all, *paper, *lang;
    rt::Paper expected;
};

class LocalePaper : public ::testing::TestWithParam<PaperCase> {};

// A locale not installed here is read by its name; one that is, by what it says.
TEST_P(LocalePaper, IsTheLocalesCountrysPaper) {
    const PaperCase& c = GetParam();
    LocaleSettings locale(c.all, c.paper, c.lang);
    EXPECT_EQ(rt::localePaper(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LocalePaper,
    ::testing::Values(PaperCase{"AmericanPaper", nullptr, "en_US.UTF-8", nullptr, rt::usLetter},
                      PaperCase{"GermanPaper", nullptr, "de_DE.UTF-8", "en_US.UTF-8", rt::isoA4},
                      PaperCase{"CanadianFrenchWithAModifier", nullptr, nullptr, "fr_CA.UTF-8@euro", rt::usLetter},
                      PaperCase{"AllOverridesPaper", "en_CA.UTF-8", "de_DE.UTF-8", nullptr, rt::usLetter},
                      PaperCase{"BritishLanguage", nullptr, nullptr, "en_GB.UTF-8", rt::isoA4},
                      PaperCase{"ThePosixLocaleIsA4", nullptr, nullptr, "C", rt::isoA4},
                      PaperCase{"NothingSetIsA4", nullptr, nullptr, nullptr, rt::isoA4}),
    testkit::caseName);

class PrintoutFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/printout-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }
    // Sheets laid out on US Letter, where a column is where 10 characters an inch put it.
    LocaleSettings letter{nullptr, "en_US.UTF-8", nullptr};
    std::vector<std::string> printouts() const {
        std::vector<std::string> names;
        if (fs::exists(folder / "printouts"))
            for (const auto& e : fs::directory_iterator(folder / "printouts")) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
    // Two sheets in one job, as the worksheet programs send them.
    const std::string sheets = "\x0e" "FACTS WORKSHEET\r\n\r\n 7  x 8 =\r\n\x0c\r\n\x0e" "FACTS ANSWERS\r\n56\r\n\x0c\r\n";
    const std::time_t when = 1797577200;  // a fixed moment; names use its local time
};

TEST_F(PrintoutFiles, AJobIsAPdfPageASheetAndTheExactStreamBesideIt) {
    std::string pdfPath;
    // An empty result means the job was saved; otherwise the result is the message for the user.
    ASSERT_EQ(rt::savePrintJob({"factsheet", sheets}, (folder / "printouts").string(), when, &pdfPath), "");
    // The stamp follows the machine's time zone, so it is taken from the returned path: the stem
    // drops folder and extension, and the substring drops the ten characters of "factsheet-".
    std::string stamp = fs::path(pdfPath).stem().string().substr(std::string("factsheet-").size());
    EXPECT_EQ(stamp.size(), 15u) << pdfPath;
    EXPECT_EQ(printouts(), (std::vector<std::string>{"factsheet-" + stamp + ".pdf", "factsheet-" + stamp + ".prn"}));
    EXPECT_EQ(readFile(folder / "printouts" / ("factsheet-" + stamp + ".prn")), sheets);
    std::string pdf = readFile(pdfPath);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    // Two sheets, although the stream holds two form feeds: only a line end follows the last, and
    // that makes no page.
    EXPECT_EQ(pdfPages(pdf), 2);
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos) << "US Letter";
}

// Pages count from 1, so the page 0 of an empty Word belongs to no real word. The y values grow
// down the page.
struct Word {
    int page;
    double xMin, yMin, xMax;
    std::string text;
};

// The words of a PDF with their boxes in points, as pdftotext finds them.
std::vector<Word> pdfWords(const std::string& pdfPath, const fs::path& scratch) {
    std::string html = scratch / "words.html";
    // Any failure of the tool gives an empty list, and each later search for a word then reports
    // it missing.
    if (std::system(("pdftotext -bbox '" + pdfPath + "' '" + html + "'").c_str()) != 0) return {};
    std::vector<Word> words;
    std::istringstream in(readFile(html));
    int page = 0;
    for (std::string line; std::getline(in, line);) {
        // The page's line comes before those of its words, so the count is already right when they
        // are read.
        if (line.find("<page ") != std::string::npos) ++page;
        Word w{page, 0, 0, 0, {}};
        // Only a line that yields all three numbers is a word; the leading blank in the format
        // skips its indentation.
        if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\"", &w.xMin, &w.yMin, &w.xMax) != 3)
            continue;
        std::size_t open = line.find('>'), close = line.rfind("</word>");
        w.text = line.substr(open + 1, close - open - 1);
        words.push_back(w);
    }
    return words;
}

TEST_F(PrintoutFiles, CharactersStandInTheColumnsAndLinesOfThePage) {
    if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext is not installed";
    std::string pdfPath;
    ASSERT_EQ(rt::savePrintJob({"factsheet", sheets}, (folder / "printouts").string(), when, &pdfPath), "");
    std::vector<Word> words = pdfWords(pdfPath, folder);
    // Returns the first match in the tool's order. A missing word is recorded as a failure, and
    // the empty Word lets the remaining checks run.
    auto find = [&](const std::string& text) {
        for (const Word& w : words)
            if (w.text == text) return w;
        ADD_FAILURE() << "no word " << text;
        return Word{};
    };
    // Column c (from 0) starts a quarter inch in, 7.2 pt a column; double width takes two.
    Word facts = find("FACTS"), worksheet = find("WORKSHEET"), seven = find("7"), times = find("x");
    EXPECT_NEAR(facts.xMin, 18, 1);
    EXPECT_NEAR(facts.xMax - facts.xMin, 5 * 14.4, 1.5) << "doubled";
    // "FACTS " is six doubled columns, so the next word starts at 18 + 6 * 14.4 = 104.4 points.
    // The 7 below stands in single column 1, at 25.2, and the x in column 4, at 46.8.
    EXPECT_NEAR(worksheet.xMin, 18 + 6 * 14.4, 1);
    EXPECT_NEAR(seven.xMin, 18 + 1 * 7.2, 1);
    EXPECT_NEAR(times.xMin, 18 + 4 * 7.2, 1);
    // Two line ends separate the heading from the sum, which makes 24 points.
    EXPECT_NEAR(seven.yMin - facts.yMin, 2 * 12, 1) << "six lines an inch";
    EXPECT_EQ(facts.page, 1);
    Word answer = find("56");
    EXPECT_EQ(answer.page, 2);
    EXPECT_NEAR(answer.xMin, 18, 1);
}

// On A4, narrower than US Letter, the whole line of 80 columns keeps a quarter inch from
// both edges, and the page is A4.
TEST_F(PrintoutFiles, OnA4TheWholeLineKeepsItsMargins) {
    if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext is not installed";
    LocaleSettings a4(nullptr, "de_DE.UTF-8", nullptr);
    const std::string line = "MULTIPLICATION" + std::string(65, ' ') + "9\r\n";
    std::string pdfPath;
    ASSERT_EQ(rt::savePrintJob({"factsheet", line}, (folder / "printouts").string(), when, &pdfPath), "");
    EXPECT_NE(readFile(pdfPath).find("/MediaBox [ 0 0 595.28 841.89 ]"), std::string::npos) << "A4";
    std::vector<Word> words = pdfWords(pdfPath, folder);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].text, "MULTIPLICATION");
    EXPECT_NEAR(words[0].xMin, 18, 1);
    EXPECT_EQ(words[1].text, "9");
    EXPECT_NEAR(words[1].xMin, 595.28 - 18 - 7.2 * 559.28 / 576, 1);
}

// The stream goes to a folder of its own when asked, under the PDF's name; a name taken
// in either folder moves both to the next second.
TEST_F(PrintoutFiles, TheStreamMayBeKeptInAFolderOfItsOwnUnderTheSameName) {
    const fs::path documents = folder / "Documents" / "Multiplication", streams = folder / "data" / "printouts";
    fs::create_directories(streams);
    std::ofstream(streams / ("factsheet-" + rt::fileTimeStamp(when) + ".prn")) << "an earlier job";
    std::string pdfPath;
    ASSERT_EQ(rt::savePrintJob({"factsheet", sheets}, documents.string(), when, &pdfPath, streams.string()), "");
    const std::string name = "factsheet-" + rt::fileTimeStamp(when + 1);
    EXPECT_EQ(pdfPath, (documents / (name + ".pdf")).string());
    std::vector<std::string> inDocuments;
    for (const auto& e : fs::directory_iterator(documents)) inDocuments.push_back(e.path().filename());
    EXPECT_EQ(inDocuments, (std::vector<std::string>{name + ".pdf"}));
    EXPECT_EQ(readFile(streams / (name + ".prn")), sheets);
    EXPECT_EQ(readFile(streams / ("factsheet-" + rt::fileTimeStamp(when) + ".prn")), "an earlier job");
}

TEST_F(PrintoutFiles, ALaterJobNeverReplacesAnEarlierOneAndListsAfterIt) {
    // Eleven jobs within one second: a file list, sorted by name in any collation, shows
    // them in the order they were made, and the first keeps the second it was made in.
    std::vector<std::string> made;
    for (int i = 1; i <= 11; ++i) {
        std::string pdf;
        std::string text = "job " + std::to_string(i) + "\r\n";
        ASSERT_EQ(rt::savePrintJob({"prodsheet", text}, (folder / "printouts").string(), when, &pdf), "");
        made.push_back(fs::path(pdf).filename());
        // The stream is found by changing the extension alone, so both files of a job must share
        // one stem, also when the stamp was already taken.
        EXPECT_EQ(readFile(fs::path(pdf).replace_extension(".prn")), text);
    }
    EXPECT_EQ(made[0], "prodsheet-" + rt::fileTimeStamp(when) + ".pdf");
    std::vector<std::string> sorted = made;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, made);
    // Equal lengths rule out a counter of growing width, with which a tenth job would sort before
    // the second.
    for (const std::string& name : made) EXPECT_EQ(name.size(), made[0].size()) << name;
    EXPECT_EQ(printouts().size(), 22u);
}

TEST_F(PrintoutFiles, APrintoutsFileInTheWayIsReportedAndLeftAlone) {
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // job is saved.
    std::ofstream(folder / "printouts") << "not a folder";
    EXPECT_EQ(rt::savePrintJob({"factsheet", sheets}, (folder / "printouts").string(), when), "Could not save the worksheet: no folder.");
    EXPECT_EQ(readFile(folder / "printouts"), "not a folder");
}

// A link planted in the folder's place (a pupil's, to another account's folder) is refused,
// whether it points at a folder or nowhere yet, and nothing is written where it points.
TEST_F(PrintoutFiles, APrintoutsLinkIsRefusedAndNothingWrittenWhereItPoints) {
    fs::create_directory(folder / "target");
    for (const char* points : {"target", "nowhere"}) {
        fs::remove(folder / "printouts");
        fs::create_directory_symlink(points, folder / "printouts");
        EXPECT_EQ(rt::savePrintJob({"factsheet", sheets}, (folder / "printouts").string(), when),
                  "Could not save the worksheet: its folder is a link.")
            << points;
        EXPECT_TRUE(fs::is_empty(folder / "target")) << points;
        EXPECT_FALSE(fs::exists(folder / "nowhere")) << points;
    }
}

TEST_F(PrintoutFiles, AJobThatCannotBeWrittenWhollyLeavesNoFile) {
    // A file size limit makes the PDF's writes fail as a full disk would.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, which lets the process raise it again afterwards. The 57
    // bytes of the stream would fit in 200 and the PDF does not, so a .prn left without its PDF
    // would be caught too.
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string result = rt::savePrintJob({"factsheet", sheets}, (folder / "printouts").string(), when);
    // The limit holds for the whole process, so it is lifted before anything else writes a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(result, "Could not save the worksheet: disk full.");
    // The message is evaluated only when the check fails, and then the list has a first element.
    EXPECT_TRUE(printouts().empty()) << printouts()[0];
}

// A program killed while it saves (the window closed, the machine switched off) leaves no
// half file: every printout under its final name is whole.
TEST_F(PrintoutFiles, AKillWhileSavingLeavesOnlyWholeFiles) {
    std::string stream;
    // At 63 lines a sheet, 200 lines make four pages.
    for (int line = 0; line < 200; ++line) stream += " 7  x 8 = 56    9  x 9 = 81    6  x 4 = 24\r\n";
    std::string reference;
    // The reference goes to a folder of its own, so it is not counted among the files that the
    // killed programs leave.
    fs::create_directory(folder / "reference");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(rt::savePrintJob({"factsheet", stream}, folder / "reference", when, &reference), "") << "a whole job";
    // Kills spread over about two and a half jobs, however fast this machine saves one.
    const auto job = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    // A save of 4 ms gives a span of 10 ms, with kills anywhere from 0 to just under that. The
    // floor of 1000 microseconds also keeps the remainder below from dividing by zero.
    const auto span = std::max<long>(long(job.count()) * 5 / 2, 1000);
    const std::string whole = readFile(reference);
    std::mt19937 chance(7);
    for (int kill = 0; kill < 30; ++kill) {
        pid_t child = fork();
        if (child == 0) {
            // The child must never leave this loop, or it would run the rest of the test a second
            // time.
            for (;;) rt::savePrintJob({"factsheet", stream}, (folder / "printouts").string(), when);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(long(chance()) % span));
        ::kill(child, SIGKILL);
        // Waiting makes sure the child is gone before the next one starts or the files are read.
        waitpid(child, nullptr, 0);
    }
    int checked = 0;
    for (const std::string& name : printouts()) {
        if (name[0] == '.') continue;  // a temporary file, under no final name
        const std::string bytes = readFile(folder / "printouts" / name);
        if (name.ends_with(".prn")) {
            EXPECT_EQ(bytes.size(), stream.size()) << name;
        } else {
            EXPECT_EQ(bytes.size(), whole.size()) << name;
        }
        ++checked;
    }
    // Without one finished file the loop above would pass having compared nothing.
    EXPECT_GT(checked, 0);
}

TEST_F(PrintoutFiles, AFolderThatMayNotBeWrittenIsReported) {
    fs::create_directory(folder / "printouts");
    chmod(folder.c_str(), 0755);  // the ordinary user may enter it
    // The folder can still be listed and entered, but no file can be made in it.
    chmod((folder / "printouts").c_str(), 0555);
    // Permission bits do not hold back root, so the job is saved as an ordinary user whoever runs
    // the tests.
    EXPECT_EQ(testkit::asOrdinaryUser([&] { return rt::savePrintJob({"factsheet", sheets}, (folder / "printouts").string(), when); }),
              "Could not save the worksheet: no access.");
    chmod((folder / "printouts").c_str(), 0755);
    EXPECT_TRUE(printouts().empty());
}

}  // namespace
