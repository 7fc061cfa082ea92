/*
 * Prints number facts in random order on one page and their answers, place for place, on a second.
 * The fact tables come from the built-in data and keep their order; a shuffle only rearranges a
 * list of fact numbers, and both pages look their facts up through that list. So the list must be
 * filled before a sheet is printed and left alone until its answers are out. runFactsheet goes
 * from the introduction through the choice to one print job and back, until the menu is chosen.
 */
#include "worksheets/factsheet.h"

#include <algorithm>
#include <string>

#include "builtin/factsheet.h"
#include "lesson/lesson.h"
#include "lesson/skeleton.h"
#include "runtime/runtime.h"
#include "worksheets/worksheet.h"

namespace factsheet {

namespace {

struct MultiplicationFact {
    int first = 0, second = 0, product = 0;
};

struct DivisionFact {
    int divisor = 0, quotient = 0, dividend = 0;
    // Bare digits, so that a problem closes up around its bracket, as in 7)56.
    std::string divisorText, dividendText;
};

// The program-wide state; entry 0 of every list is unused, as the facts count from 1.
struct Sheets {
    std::array<MultiplicationFact, 101> multiplication{};
    std::array<DivisionFact, 82> division{};
    // Sheet position to fact number: order[1] = 37 puts fact 37 first. A 0 leads to the blank
    // entry 0.
    std::array<int, 101> order{};
    // 1 at r once the current shuffle has dealt out fact r.
    std::array<int, 101> used{};
};
Sheets sheets;
const rt::FreshEachProgram freshSheets{[] { sheets = Sheets{}; }};

constexpr const char* so = worksheet::doubleWidth;

// ---- start-up -----------------------------------------------------------------------------------

void readFacts(rt::DataReader& data) {
    // The pairs are read in sequence, so a change to either count here would shift everything read
    // after it, the title picture included.
    for (int k = 1; k <= 100; ++k) {
        MultiplicationFact& f = sheets.multiplication[std::size_t(k)];
        f.first = data.readNumber();
        f.second = data.readNumber();
        f.product = f.first * f.second;
    }
    for (int k = 1; k <= 81; ++k) {
        DivisionFact& f = sheets.division[std::size_t(k)];
        f.divisor = data.readNumber();
        f.quotient = data.readNumber();
        // Multiplying back makes the division come out even: divisor 7 and quotient 8 give
        // dividend 56.
        f.dividend = f.divisor * f.quotient;
        f.divisorText = std::to_string(f.divisor);
        f.dividendText = std::to_string(f.dividend);
    }
}

void startUp() {
    worksheet::setUpProgram(form());
    rt::DataReader data(builtin::factsheet);
    lesson::readOptionNames(data, 3);
    readFacts(data);
    worksheet::buildWorksheetsTitle(data);
}

// ---- screens --------------------------------------------------------------------------------------

// The key prompt stands on a band cleared first: the messages above may reach into it.
void keyPrompt() {
    rt::drawLine(0, 180, 319, 195, 0, rt::LineShape::filledBox);
    lesson::bottomPrompt();
}

// showIntroduction also tells where the job just finished was kept, so the way back from a print
// has to lead through here.
void showTitleScreen() {
    worksheet::showIntroduction("This program makes Worksheets for the Basic Multiplication and Division Facts.",
                                "Your printer must be on to use this program.");
    keyPrompt();  // Space and Esc both go on
}

int chooseSheet() {
    const rt::HandOverValues& v = rt::shared();
    lesson::clearFromRow(11);
    rt::setCursor(12, 10);
    rt::print("Which do you want:");
    for (std::size_t i = 1; i <= 3; ++i) {
        rt::setCursor(13 + int(i), 13);
        rt::print(v.choiceLabels[i], ". ", v.optionNames[i]);
    }
    rt::setCursor(18, 10);
    rt::print("Your choice (1-3) ");
    rt::KeyText key = lesson::readKeyInRange('1', '3', lesson::Refusal::silent);
    rt::printLine(key);
    return key[0] - '0';
}

// The sheet's size and a way back: true to print it, false after Esc.
bool confirmSheet(const std::string& size) {
    lesson::clearFromRow(12);
    lesson::printWrappedAt(12, 36, 4, 1, size);
    lesson::printWrappedAt(16, 36, 4, 1, "If this is not what you want, press <ESC> to restart the program.");
    keyPrompt();
    // The prompt leaves the key it took in the lesson state. After Esc the caller returns without
    // printing and the main loop starts over.
    return !lesson::isEsc(lesson::state().keyText);
}

// ---- printing -------------------------------------------------------------------------------------

const MultiplicationFact& multiplicationFact(int i) {
    return sheets.multiplication[std::size_t(sheets.order[std::size_t(i)])];
}
const DivisionFact& divisionFact(int i) { return sheets.division[std::size_t(sheets.order[std::size_t(i)])]; }

// Answers in normal width, seven columns apart from column 4.
template <typename Answer> void printAnswerRows(int perRow, Answer answer) {
    // Nine rows at either width: 8 a row takes i through 1, 9 ... 65 for 72 answers, 7 a row
    // through 1, 8 ... 57 for 63. The problem pages step the same way, which puts an answer at the
    // place of its problem.
    for (int i = 1; i <= 9 * perRow; i += perRow) {
        for (int j = 0; j < perRow; ++j) rt::printerText(rt::TabTo{4 + 7 * j}, rt::Using{"##", double(answer(i + j))});
        rt::printerLine();
        worksheet::printEmptyLines(1);
    }
}

// The date alone, or after the name when the sheet is someone's own.
void printAnswerHeading(const std::string& title, const std::string& name = "", const std::string& date = "") {
    const std::string day = date.empty() ? rt::currentDate() : date;
    rt::printerLine(so, title);
    if (name.empty()) rt::printerLine(day);
    else rt::printerLine(name, "   ", day);
    worksheet::printEmptyLines(3);
}

void printMultiplicationSheet() {
    if (!confirmSheet("The Multiplication Facts Worksheet will have 72 problems on it.")) return;
    // All 100 facts are shuffled though 72 are printed, so a random 28 stay out of each sheet.
    shuffleOrder(100);
    // The empty date becomes the current date in both headings.
    printMultiplicationFacts({"MULTIPLICATION FACTS WORKSHEET", "MULTIPLICATION FACTS ANSWERS", ""}, "");
    worksheet::finishPrintJob("Multiplication facts worksheet", "Multiplication Facts", 72);
}

}  // namespace

// A problem spans three printer lines, so each block of eight is walked three times: first
// numbers, second numbers, bars. The caller must have set positions 1 to 72 with shuffleOrder or
// setOrder; a position holding 0 prints as 0 times 0.
void printMultiplicationFacts(const SheetTitles& titles, const std::string& name) {
    rt::printerLine(so, titles.sheet);
    worksheet::printNameHeading(name, titles.date);
    for (int i = 1; i <= 65; i += 8) {
        for (int j = 0; j < 8; ++j) rt::printerText(so, multiplicationFact(i + j).first, rt::Spaces{2});
        rt::printerLine();
        for (int j = 0; j < 8; ++j) rt::printerText(so, multiplicationFact(i + j).second, rt::Spaces{2});
        rt::printerLine();
        for (int j = 0; j < 8; ++j) rt::printerText(so, "--", rt::Spaces{3});
        rt::printerLine();
        worksheet::printEmptyLines(3);
    }
    worksheet::ejectPage();
    printAnswerHeading(titles.answers, name, titles.date);
    printAnswerRows(8, [](int i) { return multiplicationFact(i).product; });
    worksheet::ejectPage();
}

void readFactTables() {
    rt::DataReader data(builtin::factsheet);
    for (int i = 1; i <= 3; ++i) data.readText();  // the option names come first
    readFacts(data);
}

// Values are forced into 1 to 100 and entries past the hundredth are ignored: {5, 140} gives 5,
// 100, then zeros. Repeats are kept.
void setOrder(const std::vector<int>& entries) {
    for (std::size_t i = 1; i < sheets.order.size(); ++i)
        sheets.order[i] = i <= entries.size() ? std::clamp(entries[i - 1], 1, 100) : 0;
}

namespace {

void printDivisionSheet() {
    if (!confirmSheet("The Division Facts Worksheet will have 63 problems on it.")) return;
    rt::printerLine(so, "DIVISION FACTS WORKSHEET");
    // Drawn from 81, as the division table has no higher entry; an order left by the
    // multiplication sheet could point past its end.
    shuffleOrder(81);
    worksheet::printNameHeading();
    for (int i = 1; i <= 57; i += 7) {
        // The bars lie above the dividends, so they are printed first. The second problem's bar
        // starts at column 8 and its text at column 7, so in 7)56 the bar covers the bracket and
        // the 56.
        for (int j = 0; j < 7; ++j) rt::printerText(so, rt::TabTo{2 + 6 * j}, "---");
        rt::printerLine();
        for (int j = 0; j < 7; ++j) {
            const DivisionFact& f = divisionFact(i + j);
            // tabTo(0) keeps the first problem in column 1, under its bar's left end.
            rt::printerText(so, rt::TabTo{j == 0 ? 0 : 6 * j + 1}, f.divisorText, ")", f.dividendText);
        }
        rt::printerLine();
        worksheet::printEmptyLines(4);
    }
    worksheet::ejectPage();
    printAnswerHeading("DIVISION FACTS ANSWERS");
    printAnswerRows(7, [](int i) { return divisionFact(i).quotient; });
    worksheet::ejectPage();
    worksheet::finishPrintJob("Division facts worksheet", "Division Facts", 63);
}

}  // namespace

void shuffleOrder(int n) {
    n = std::clamp(n, 0, 100);
    // Entries above n keep their old values.
    for (std::size_t i = 1; i <= std::size_t(n); ++i) sheets.used[i] = sheets.order[i] = 0;
    for (std::size_t i = 1; i <= std::size_t(n); ++i) {
        std::size_t r;
        // With n = 81 a random 0.5 gives int(40.5) + 1 = 41. A number already dealt is drawn
        // again, so the last positions can take many draws. The clamp keeps r within 1 to n even
        // for a random value of 1.
        do r = std::size_t(std::clamp(int(n * rt::random()) + 1, 1, n));
        while (sheets.used[r] == 1);
        sheets.used[r] = 1;
        sheets.order[i] = int(r);
    }
}

const std::array<int, 101>& order() { return sheets.order; }

const lesson::Form& form() {
    static const lesson::Form factsheetForm{.bottomPromptForm = {.x = 40, .y = 177, .clearFromY = 177}};
    return factsheetForm;
}

void runFactsheet() {
    startUp();
    for (;;) {
        showTitleScreen();
        int choice = chooseSheet();
        // This counts on loadMenu not returning; otherwise choice 3 would run on into the division
        // sheet.
        if (choice == 3) worksheet::loadMenu(18, 5, "Menu");
        lesson::clearFromRow(11);
        if (choice == 1) printMultiplicationSheet();
        else printDivisionSheet();
    }
}

}  // namespace factsheet
