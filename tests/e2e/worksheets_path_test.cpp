// The worksheet printers in a real window, from the launcher: a teacher prints a
// multiplication facts sheet with factsheet and a long-multiplication sheet with prodsheet,
// going back to menu after each. The printouts are read back from printouts/: the exact
// character stream (.prn) is parsed sheet page and answer page, and the PDF beside it must be
// a PDF of both pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "tests/e2e/cups_server.h"
#include "tests/e2e/package_flow.h"
#include "tests/e2e/pictures.h"
#include "tests/support/menu_choices.h"
#include "tests/support/screen_reader.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

constexpr char shiftOut = 14, formFeed = 12;

// The printed pages of a stream (split at each page eject), each as its lines, with the
// double-width marks taken out so that columns are the printer's own. The stream ends with
// an eject, so the last entry is what follows it (nothing).
std::vector<std::vector<std::string>> pagesOf(const std::string& stream) {
    std::vector<std::vector<std::string>> pages(1);
    std::string line;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        char c = stream[i];
        if (c == shiftOut) continue;
        if (c == formFeed) {
            // The eject ends the page; the line end sent after it belongs to it.
            if (!line.empty()) pages.back().push_back(line);
            line.clear();
            pages.emplace_back();
            if (stream.compare(i + 1, 2, "\r\n") == 0) i += 2;
        } else if (c == '\r' && i + 1 < stream.size() && stream[i + 1] == '\n') {
            pages.back().push_back(line);
            line.clear();
            ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) pages.back().push_back(line);
    return pages;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool allMatch(const std::vector<std::string>& ws, std::size_t count, const std::regex& shape) {
    if (ws.size() != count) return false;
    for (const std::string& w : ws)
        if (!std::regex_match(w, shape)) return false;
    return true;
}

long numberOf(std::string text) {
    std::erase(text, ',');
    return std::stol(text);
}

// The one job of `program` in printouts/: its .prn path ("" when there is none yet).
std::string printout(const PackageRun& run, const std::string& program) {
    fs::path folder = fs::path(run.workFolder()) / "printouts";
    std::error_code ec;
    std::string found;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".prn" && entry.path().filename().string().starts_with(program + "-"))
            found = entry.path().string();
    return found;
}

int pdfPages(const std::string& pdf) {
    ToolResult info = runTool({"pdfinfo", pdf});
    std::smatch m;
    if (info.status != 0 || !std::regex_search(info.output, m, std::regex(R"(Pages:\s+(\d+))"))) return -1;
    return std::stoi(m[1]);
}

// The PDF beside the stream: there, a PDF, with a page for each page of the stream.
void expectPdfBeside(const std::string& prn) {
    std::string pdf = fs::path(prn).replace_extension(".pdf").string();
    ASSERT_TRUE(fs::exists(pdf)) << pdf;
    EXPECT_EQ(readBytes(pdf).substr(0, 5), "%PDF-") << pdf;
    EXPECT_GE(pdfPages(pdf), 2) << pdf;
}

void waitForPrompt(PackageRun& run, const std::string& program, const std::string& needle) {
    run.waitForScreen(program, "\"" + needle + "\" with the bottom prompt", [&](const rt::Screen& s) {
        return testkit::findRow(s, needle) != 0 && showsPicture(s, packageValues().pressKeyPicture, 40, 177);
    });
}

// Waits for a question's "?" in its answer place.
void waitForQuestion(PackageRun& run, int row, int column, const std::string& what) {
    run.waitForScreen("prodsheet", "the \"?\" of " + what, [&](const rt::Screen& s) {
        return testkit::cellCharacter(s, row, column) == '?';
    });
}

using Page = std::vector<std::string>;

// A printout's sheet page, its first line the sheet's heading, and its answer page.
void readPages(const std::string& stream, const std::string& heading, Page& sheet, Page& answers) {
    auto pages = pagesOf(stream);
    ASSERT_GE(pages.size(), 2u);
    sheet = pages[0];
    answers = pages[1];
    ASSERT_FALSE(sheet.empty());
    EXPECT_EQ(sheet[0], heading);
}

void checkFactsSheet(const std::string& stream) {
    Page sheet, answers;
    ASSERT_NO_FATAL_FAILURE(readPages(stream, "MULTIPLICATION FACTS WORKSHEET", sheet, answers));
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers[0], "MULTIPLICATION FACTS ANSWERS");

    const std::regex digit("[0-9]"), bar("--"), number("[0-9]{1,2}");
    std::vector<std::pair<int, int>> facts;
    for (std::size_t i = 0; i + 2 < sheet.size(); ++i) {
        if (!allMatch(words(sheet[i]), 8, digit) || !allMatch(words(sheet[i + 1]), 8, digit) ||
            !allMatch(words(sheet[i + 2]), 8, bar))
            continue;
        for (std::size_t j = 0; j < 8; ++j) {
            // The digit of fact j stands in column 5j + 2.
            ASSERT_GT(sheet[i].size(), 5 * j + 1);
            ASSERT_GT(sheet[i + 1].size(), 5 * j + 1);
            EXPECT_NE(sheet[i][5 * j + 1], ' ') << "line " << i << ": " << sheet[i];
            facts.emplace_back(sheet[i][5 * j + 1] - '0', sheet[i + 1][5 * j + 1] - '0');
        }
        i += 2;
    }
    ASSERT_EQ(facts.size(), 72u) << "facts found on the sheet page";
    const std::set<std::pair<int, int>> distinct(facts.begin(), facts.end());
    EXPECT_EQ(distinct.size(), 72u) << "no fact twice";

    std::vector<int> products;
    for (const std::string& line : answers)
        if (allMatch(words(line), 8, number))
            for (const std::string& w : words(line)) products.push_back(std::stoi(w));
    ASSERT_EQ(products.size(), 72u) << "products found on the answer page";
    for (std::size_t k = 0; k < 72; ++k)
        EXPECT_EQ(products[k], facts[k].first * facts[k].second)
            << "answer " << k + 1 << " for " << facts[k].first << " x " << facts[k].second;
}

void checkProductSheet(const std::string& stream, int problems, int largeDigits, int smallDigits) {
    Page sheet, answers;
    ASSERT_NO_FATAL_FAILURE(readPages(stream, "MULTIPLICATION WORKSHEET", sheet, answers));

    const std::regex number("[0-9][0-9,]*"), bar("-+");
    std::vector<long> multiplicands, multipliers;
    for (std::size_t i = 0; i + 2 < sheet.size(); ++i) {
        auto top = words(sheet[i]), bottom = words(sheet[i + 1]);
        if (!allMatch(top, 3, number) || !allMatch(bottom, 3, number) || !allMatch(words(sheet[i + 2]), 3, bar))
            continue;
        for (std::size_t j = 0; j < 3; ++j) {
            multiplicands.push_back(numberOf(top[j]));
            multipliers.push_back(numberOf(bottom[j]));
        }
        i += 2;
    }
    ASSERT_EQ(multiplicands.size(), std::size_t(problems)) << "problems found on the sheet page";
    const long largeLow = largeDigits == 1 ? 1 : long(std::pow(10, largeDigits - 1));
    for (std::size_t k = 0; k < multiplicands.size(); ++k) {
        EXPECT_GE(multiplicands[k], largeLow) << "problem " << k + 1;
        EXPECT_LT(multiplicands[k], largeLow * 10) << "problem " << k + 1;
        EXPECT_LT(multipliers[k], long(std::pow(10, smallDigits))) << "problem " << k + 1;
    }

    std::vector<std::pair<int, long>> numbered;
    const std::regex answer(R"(([0-9]+) - +([0-9][0-9,]*))");
    bool afterHeading = false;
    for (const std::string& line : answers) {
        if (line == "ANSWERS:") afterHeading = true;
        if (!afterHeading) continue;
        for (std::sregex_iterator m(line.begin(), line.end(), answer), end; m != end; ++m)
            numbered.emplace_back(std::stoi((*m)[1]), numberOf((*m)[2]));
    }
    ASSERT_EQ(numbered.size(), std::size_t(problems)) << "answers found on the answer page";
    for (std::size_t k = 0; k < numbered.size(); ++k) {
        EXPECT_EQ(numbered[k].first, int(k) + 1);
        EXPECT_EQ(numbered[k].second, multiplicands[k] * multipliers[k])
            << "answer " << k + 1 << " for " << multiplicands[k] << " x " << multipliers[k];
    }
}

// From factsheet's introduction: choice 1 and its confirmation, after which the sheet is
// printed.
void askForFactsSheet(PackageRun& run) {
    // The introduction's first lines: a printer's notice may stand over its printer warning.
    waitForPrompt(run, "factsheet", "This program makes Worksheets");
    run.press("space");
    run.waitForText("factsheet", "Your choice (1-3)");
    run.type("1");
    waitForPrompt(run, "factsheet", "will have 72 problems");
    run.press("space");
}

// From prodsheet's introduction: `largeDigits` and `smallDigits`, 7 problems raised to 9,
// separate multipliers, confirmed, after which the sheet is printed.
void askForProductSheet(PackageRun& run, int largeDigits, int smallDigits) {
    waitForPrompt(run, "prodsheet", "Your printer must be on");
    run.press("space");
    waitForQuestion(run, 11, 35, "the large number's digits");
    run.type(std::to_string(largeDigits));
    waitForQuestion(run, 13, 35, "the small number's digits");
    run.type(std::to_string(smallDigits));
    waitForQuestion(run, 15, 34, "the problem count");
    run.type("7");
    // The raised count stands as a number (blank, digits, blank) from row 15, column 33.
    run.waitForScreen("prodsheet", "the count raised to 9", [](const rt::Screen& screen) {
        return testkit::cellCharacter(screen, 15, 33) == ' ' && testkit::cellCharacter(screen, 15, 34) == '9' &&
               testkit::cellCharacter(screen, 15, 35) == ' ';
    });
    waitForQuestion(run, 19, 35, "the same multiplier");
    run.type("n");
    waitForQuestion(run, 21, 35, "\"Is this correct?\"");
    run.type("y");
    waitForPrompt(run, "prodsheet", "Working on Multiplication Worksheet");
    run.press("space");
}

// Back to menu from factsheet's introduction.
void leaveFactsheet(PackageRun& run) {
    waitForPrompt(run, "factsheet", "This program makes Worksheets");
    run.press("space");
    run.waitForText("factsheet", "Your choice (1-3)");
    run.type("3");
    run.waitForText("menu", testkit::choicePrompt());
}

TEST(WorksheetsInAWindow, FactsSheetAndLongMultiplicationSheetPrintWithTheirAnswers) {
    PackageRun run(packageFolder() + "/start");
    enterMenu(run, "Mr Lee", "Teachers");

    // factsheet: introduction, choice 1, confirmation, printing, and choice 3 back to menu.
    chooseProgram(run, 4, "factsheet");
    askForFactsSheet(run);
    // The introduction comes back saying where the sheet was saved.
    run.waitForRow("factsheet", 21, "   Saved: printouts/");
    std::string facts = printout(run, "factsheet");
    ASSERT_FALSE(facts.empty()) << "no factsheet .prn in printouts/ after the sheet was printed";
    run.waitForRow("factsheet", 22, "          " + fs::path(facts).stem().string() + ".pdf");
    // It covers the printer warning, which has no blank row to spare beneath it.
    waitForPrompt(run, "factsheet", "Saved: printouts/");
    EXPECT_EQ(testkit::findRow(run.lastScreen(), "Your printer must be on"), 0);
    run.saveScreen("saved-notice");
    leaveFactsheet(run);

    // prodsheet: 3 and 2 digits, 7 problems raised to 9, separate multipliers.
    const int largeDigits = 3, smallDigits = 2;
    chooseProgram(run, 5, "prodsheet");
    askForProductSheet(run, largeDigits, smallDigits);
    waitForPrompt(run, "prodsheet", "Your printer must be on");
    std::string products = printout(run, "prodsheet");
    ASSERT_FALSE(products.empty()) << "no prodsheet .prn in printouts/ after the sheet was printed";
    run.waitForRow("prodsheet", 22, "          " + fs::path(products).stem().string() + ".pdf");
    run.press("Escape");
    run.waitForText("menu", testkit::choicePrompt());

    // Kept among the diagnostics, to look at as a teacher would.
    for (const std::string& prn : {facts, products})
        for (const char* kind : {".prn", ".pdf"})
            fs::copy_file(fs::path(prn).replace_extension(kind),
                          diagnosticsFolder() + "/" + currentTestName() + "-" + fs::path(prn).stem().string().substr(0, 9) + kind,
                          fs::copy_options::overwrite_existing);
    {
        SCOPED_TRACE(facts);
        checkFactsSheet(readBytes(facts));
        expectPdfBeside(facts);
    }
    {
        SCOPED_TRACE(products);
        checkProductSheet(readBytes(products), 9, largeDigits, smallDigits);
        expectPdfBeside(products);
    }
    EXPECT_FALSE(fs::exists(fs::path(run.workFolder()) / "scores.DAT")) << "the worksheets keep no scores";
}

// ---- through a print service of the test's own ---------------------------------------------

// The PDFs in printouts/, in name order.
std::vector<std::string> savedPdfs(const PackageRun& run) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(run.workFolder()) / "printouts", ec))
        if (entry.path().extension() == ".pdf") found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    return found;
}

std::string pdfText(const std::string& pdf) {
    ToolResult text = runTool({"pdftotext", "-layout", pdf, "-"});
    EXPECT_EQ(text.status, 0) << pdf << ": " << text.output;
    return text.output;
}

// Whether the text has these words in a row (double-width letters come out spaced apart).
bool hasWords(const std::string& text, const std::string& words) {
    return std::regex_search(text, std::regex(std::regex_replace(words, std::regex(" "), R"(\s+)")));
}

// What came out of the printer is the sheet that was saved: the same pages with the same text.
void expectPrintedAsSaved(const std::string& printed, const std::string& saved, const std::string& heading) {
    SCOPED_TRACE(printed + " against " + saved);
    EXPECT_EQ(readBytes(printed).substr(0, 5), "%PDF-");
    EXPECT_EQ(pdfPages(printed), pdfPages(saved));
    EXPECT_GE(pdfPages(printed), 2);
    std::string text = pdfText(printed);
    EXPECT_TRUE(hasWords(text, heading)) << text;
    EXPECT_EQ(text, pdfText(saved));
    fs::copy_file(printed, diagnosticsFolder() + "/" + currentTestName() + "-printed-" + fs::path(saved).filename().string(),
                  fs::copy_options::overwrite_existing);
}

// The run's programs print on `server` and no other.
std::vector<std::string> printingOn(const CupsServer& server, const std::string& printer) {
    std::vector<std::string> environment = server.clientEnvironment();
    environment.push_back(printer.empty() ? "MULTIPLICATION_PRINTER" : "MULTIPLICATION_PRINTER=" + printer);
    return environment;
}

// The introduction's notice after a sheet (rows 18 to 22, where a long one wraps) says these words.
void waitForNotice(PackageRun& run, const std::string& program, const std::string& words) {
    run.waitForScreen(program, "the notice \"" + words + "\"", [&](const rt::Screen& screen) {
        std::string notice;
        for (int row = 18; row <= 22; ++row) notice += " " + testkit::rowText(screen, row);
        return hasWords(notice, words);
    });
}

TEST(WorksheetsInAWindow, SheetsFromBothProgramsComeOutOfTheDefaultPrinterAsSaved) {
    if (std::string why = CupsServer::missing(); !why.empty()) GTEST_SKIP() << "no CUPS server to print on: " << why;
    CupsServer server;
    server.addQueue("Classroom-Laser");
    ASSERT_EQ(server.admin({"lpadmin", "-d", "Classroom-Laser"}).status, 0);
    PackageRun run(packageFolder() + "/start", printingOn(server, ""));
    enterMenu(run, "Kim", "Room 4");

    chooseProgram(run, 4, "factsheet");
    askForFactsSheet(run);
    waitForNotice(run, "factsheet", "Sent to Classroom-Laser. Saved: printouts/");
    waitForPrompt(run, "factsheet", "This program makes Worksheets");
    run.saveScreen("printed");
    ASSERT_EQ(savedPdfs(run).size(), 1u);
    expectPrintedAsSaved(server.waitForPrintedJob("Classroom-Laser"), savedPdfs(run)[0], "MULTIPLICATION FACTS WORKSHEET");
    leaveFactsheet(run);

    chooseProgram(run, 5, "prodsheet");
    askForProductSheet(run, 4, 1);
    waitForNotice(run, "prodsheet", "Sent to Classroom-Laser. Saved: printouts/");
    waitForPrompt(run, "prodsheet", "This program makes Multiplication");
    std::vector<std::string> pdfs = savedPdfs(run);
    ASSERT_EQ(pdfs.size(), 2u);
    const std::string products = fs::path(pdfs[0]).filename().string().starts_with("prodsheet") ? pdfs[0] : pdfs[1];
    expectPrintedAsSaved(server.waitForPrintedJob("Classroom-Laser"), products, "MULTIPLICATION WORKSHEET");

    EXPECT_EQ(server.finishedJobTitles("Classroom-Laser"),
              (std::vector<std::string>{"Multiplication facts worksheet - Kim", "Long multiplication worksheet - Kim"}));
    run.press("Escape");
    run.waitForText("menu", testkit::choicePrompt());
}

TEST(WorksheetsInAWindow, APausedOrMissingPrinterIsSaidAndEverySheetIsStillSaved) {
    if (std::string why = CupsServer::missing(); !why.empty()) GTEST_SKIP() << "no CUPS server to print on: " << why;
    CupsServer server;
    const std::string printed = server.addQueue("Classroom-Laser");
    ASSERT_EQ(server.admin({"cupsdisable", "Classroom-Laser"}).status, 0);
    PackageRun run(packageFolder() + "/start", printingOn(server, "Classroom-Laser"));
    enterMenu(run, "Kim", "Room 4");

    chooseProgram(run, 4, "factsheet");
    askForFactsSheet(run);
    waitForNotice(run, "factsheet", "Not printed: Classroom-Laser is paused. Saved: printouts/");
    run.saveScreen("paused");
    EXPECT_EQ(savedPdfs(run).size(), 1u);

    ASSERT_EQ(server.admin({"lpadmin", "-x", "Classroom-Laser"}).status, 0);
    askForFactsSheet(run);
    waitForNotice(run, "factsheet", "Not printed: Classroom-Laser not found. Saved: printouts/");
    leaveFactsheet(run);

    std::vector<std::string> pdfs = savedPdfs(run);
    ASSERT_EQ(pdfs.size(), 2u);
    for (const std::string& pdf : pdfs) EXPECT_TRUE(hasWords(pdfText(pdf), "MULTIPLICATION FACTS WORKSHEET")) << pdf;
    EXPECT_FALSE(fs::exists(printed)) << "a job reached the paused printer";
}

// Installed, a teacher's Documents folder holds the sheets and nothing else; the streams
// stay in the data folder. A sheet made on US Letter in an American locale comes out of an
// A4 copier laid out on A4, and the sheet kept is the sheet printed.
TEST(WorksheetsInAWindow, InstalledTheSheetGoesToDocumentsOnThePrintersPaperAndTheStreamStaysBehind) {
    if (std::string why = CupsServer::missing(); !why.empty()) GTEST_SKIP() << "no CUPS server to print on: " << why;
    CupsServer server;
    server.addQueue("Copier", "A4");
    std::vector<std::string> environment = printingOn(server, "Copier");
    environment.insert(environment.end(), {"MULTIPLICATION_INSTALLED=1", "LC_ALL", "LC_PAPER=en_US.UTF-8"});
    PackageRun run(packageFolder() + "/start", environment);
    enterMenu(run, "Kim", "Room 4");

    chooseProgram(run, 4, "factsheet");
    askForFactsSheet(run);
    waitForNotice(run, "factsheet", "Sent to Copier. Saved: ~/Documents/Multiplication/");
    waitForPrompt(run, "factsheet", "This program makes Worksheets");
    run.saveScreen("sent");
    const fs::path documents = fs::path(run.homeFolder()) / "Documents" / "Multiplication";
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(documents)) kept.push_back(entry.path().string());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(fs::path(kept[0]).extension(), ".pdf");
    const std::string stream = printout(run, "factsheet");
    EXPECT_EQ(fs::path(stream).stem(), fs::path(kept[0]).stem()) << "the stream in the data folder's printouts/";

    const std::string printed = server.waitForPrintedJob("Copier");
    expectPrintedAsSaved(printed, kept[0], "MULTIPLICATION FACTS WORKSHEET");
    EXPECT_EQ(readBytes(printed), readBytes(kept[0]));
    ToolResult info = runTool({"pdfinfo", printed});
    EXPECT_NE(info.output.find("(A4)"), std::string::npos) << info.output;
    // The sheet's first column, on the page: the heading starts whole at the left.
    std::string text = pdfText(printed);
    EXPECT_TRUE(
        std::regex_search(text, std::regex(R"((^|\n)\s*M\s*U\s*L\s*T\s*I\s*P\s*L\s*I\s*C\s*A\s*T\s*I\s*O\s*N)")))
        << text;
    leaveFactsheet(run);
}

TEST(WorksheetsInAWindow, KeysTypedWhileMenuHandsOverGoOnToTheWorksheet) {
    PackageRun run(packageFolder() + "/start");
    enterMenu(run, "Mr Lee", "Teachers");
    // "x" is refused with a beep, and the rest arrive while it sounds: menu reads "4" and
    // hands over with Space and "1" still waiting, which factsheet then reads.
    run.type("x4 1");
    run.waitForText("factsheet", "will have 72 problems");
}

}  // namespace
