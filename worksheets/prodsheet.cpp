/*
 * Asks for the size and number of long multiplications, draws the numbers at random and prints
 * them with a second page of answers. The questions fill one shared Choices, makeProblems stores
 * its problems in that same object, and printProductSheet copies them out for
 * printLongMultiplication, which works from its arguments alone. The steps depend on each other in
 * that order. runProdsheet repeats the round, and Esc at the introduction is the way out to the
 * menu.
 */
#include "worksheets/prodsheet.h"

#include <algorithm>
#include <string>
#include <vector>

#include "builtin/prodsheet.h"
#include "lesson/lesson.h"
#include "runtime/runtime.h"
#include "worksheets/worksheet.h"

namespace prodsheet {

namespace {

Choices theChoices;
const rt::FreshEachProgram freshChoices{[] { theChoices = Choices{}; }};

constexpr const char* so = worksheet::doubleWidth;

// ---- start-up and introduction -------------------------------------------------------------------

void startUp() {
    worksheet::setUpProgram(form());
    rt::DataReader data(builtin::prodsheet);
    worksheet::buildWorksheetsTitle(data);
}

// After a print the loop comes back here, and showIntroduction then tells where the job was kept.
void showTitleScreen() {
    worksheet::showIntroduction("This program makes Multiplication Worksheets.",
                                "Your printer must be on to print the worksheet.");
    lesson::bottomPrompt();
    if (lesson::isEsc(lesson::state().keyText)) worksheet::loadMenu(21, 1, "menu");
}

// ---- questions ---------------------------------------------------------------------------------------

// Two pixel rows of colour 2 under columns 33 to 37 of text row `row`, where the answer goes.
void answerBar(int row) { rt::drawLine(256, 8 * row, 288, 8 * row + 1, rt::magenta, rt::LineShape::filledBox); }

// A "?" at the answer's place, with the cursor left on it.
void askAt(int row, int column) {
    rt::setCursor(row, column);
    rt::print("?");
    // Back onto the mark, so that the first character of the answer replaces it.
    rt::setCursor(row, column);
}

void showQuestions() {
    // On a second round this wipes the old answers and the confirmation question on row 21.
    lesson::clearFromRow(10);
    rt::setCursor(10, 4);
    rt::print("How many digits:");
    rt::setCursor(11, 7);
    rt::print("In the large number? (2-5)");
    answerBar(11);
    rt::setCursor(13, 7);
    rt::print("In the small number? (1-2)");
    answerBar(13);
    rt::setCursor(15, 4);
    rt::print("How many problems? (3-18) ");
    answerBar(15);
    rt::setCursor(16, 6);
    rt::print("(Multiples of 3 please!)");
    lesson::printWrappedAt(18, 30, 4, 1, "Should all the problems have the same multiplier?  (Y/N) ");
    // The question wraps onto a second row, so its bar and its answer belong on row 19.
    answerBar(19);
}

int askDigitCount(int row, char low, char high) {
    askAt(row, 35);
    rt::KeyText key = lesson::readKeyInRange(low, high);
    rt::printLine(key);
    return key[0] - '0';
}

// 3 to 9 at once; 0 or 1 begins a two-digit count; 2 or a count of 0 or above 18 starts
// again. A count between the multiples of 3 is raised to the next one and shown.
int askProblemCount() {
    // readDigit leaves the value of the digit in this state; the key it returns is used for its
    // text.
    lesson::State& s = lesson::state();
    for (;;) {
        askAt(15, 34);
        lesson::EntryKey first = lesson::readDigit();
        // Turned down before it is echoed, as no count from 3 to 18 begins with 2.
        if (first.text == "2") continue;
        rt::print(first.text);
        int count = s.digitValue;
        if (count < 2) {
            rt::print(lesson::readDigit().text);
            // 1 then 6 gives 16; 0 then 4 gives 4.
            count = 10 * count + s.digitValue;
            if (count == 0 || count > 18) {
                // Both places are blanked, because the new question mark covers just the first and
                // the second digit would stay.
                rt::setCursor(15, 34);
                rt::print("  ");
                continue;
            }
        }
        if (count % 3 != 0) {
            // 16 becomes 18 and 4 becomes 6. No accepted count exceeds 18, itself a multiple of 3,
            // so the result never does either. The pause leaves the typed number on view before
            // the raised one replaces it.
            count += 3 - count % 3;
            rt::beep();
            rt::waitSeconds(1.5);
            rt::setCursor(15, 33);
            rt::print(count);
        }
        return count;
    }
}

bool askYesNoAt(int row) {
    askAt(row, 35);
    return lesson::askYesNo();
}

bool isCorrect() {
    rt::setCursor(21, 4);
    rt::print("Is this correct? (Y/N) ");
    answerBar(21);
    return askYesNoAt(21);
}

void askQuestions() {
    Choices& c = theChoices;
    // A "no" asks all four questions again, and each new answer overwrites the old one.
    do {
        showQuestions();
        c.largeDigits = askDigitCount(11, '2', '5');
        c.smallDigits = askDigitCount(13, '1', '2');
        c.problemCount = askProblemCount();
        c.sameMultiplier = askYesNoAt(19);
    } while (!isCorrect());
}

// ---- problems ---------------------------------------------------------------------------------------

// Uniform over the numbers of exactly `digits` digits (1 to 9 for one digit).
int drawNumber(int digits) {
    // limit ends as 10 to the power of digits. For three digits it is 1000: a random 0.472 gives
    // 472, while 0.045 gives 45, which is below 100 and drawn again. Redrawing, rather than
    // raising small values, keeps the spread even. digits must be at least 1.
    int limit = 1;
    for (int d = 0; d < digits; ++d) limit *= 10;
    int r;
    do r = int(limit * rt::random());
    while (r < limit / 10);
    return r;
}

// A number of `digits` digits that is at least 2.
int drawAtLeastTwo(int digits) {
    int r;
    // Only a one-digit 1 is ever redrawn here; longer numbers start at 10.
    do r = drawNumber(digits);
    while (r < 2);
    return r;
}

// ---- printing --------------------------------------------------------------------------------------

void printProductSheet() {
    const int count = theChoices.problemCount;
    lesson::bottomPrompt();  // Space and Esc both print
    // The stored problems count from 1, the printed list from 0.
    const auto first = theChoices.problems.begin() + 1;
    // The same limit as in makeProblems, so no entry is printed that was not drawn.
    const int drawn = std::min(count, int(theChoices.problems.size()) - 1);
    // The date is passed in full, as printLongMultiplication prints it as given and puts nothing
    // in place of an empty one.
    printLongMultiplication(rt::printer(), std::vector<Problem>(first, first + drawn), theChoices.largeDigits,
                            {"MULTIPLICATION WORKSHEET", "MULTIPLICATION WORKSHEET", rt::currentDate()}, "");
    worksheet::finishPrintJob("Long multiplication worksheet", std::to_string(theChoices.largeDigits) + "x" + std::to_string(theChoices.smallDigits) + " digits",
                              count);
}

void makeAndPrint() {
    lesson::clearFromRow(21);
    rt::setCursor(21, 3);
    rt::print("Working on Multiplication Worksheet");
    // Must come before the print, which takes whatever problems are stored.
    makeProblems();
    printProductSheet();
}

}  // namespace

namespace {

// Three problems a row: the multiplicands, the multipliers under them, the bars.
void printGroup(rt::PrinterStream& out, const std::vector<Problem>& problems, std::size_t first,
                const std::string& format) {
    static constexpr int multiplicandColumns[] = {1, 14, 28}, multiplierColumns[] = {0, 14, 28},
                         barColumns[] = {2, 15, 28};
    // The last group may be short: with 7 problems the third starts at 6 and holds one. first must
    // lie below the problem count, or the unsigned subtraction would wrap.
    const std::size_t inRow = std::min<std::size_t>(3, problems.size() - first);
    for (std::size_t j = 0; j < inRow; ++j)
        out.text(so, rt::TabTo{multiplicandColumns[j]}, rt::Using{format, double(problems[first + j].multiplicand)});
    out.line();
    for (std::size_t j = 0; j < inRow; ++j)
        out.text(so, rt::TabTo{multiplierColumns[j]}, rt::Using{format, double(problems[first + j].multiplier)});
    out.line();
    // As wide as the number field, so the bar grows with the digit count.
    const std::string bar(format.size(), '-');
    for (std::size_t j = 0; j < inRow; ++j) out.text(so, rt::TabTo{barColumns[j]}, bar);
    out.line();
    worksheet::printEmptyLines(out, 5);
}

void printAnswer(rt::PrinterStream& out, std::size_t number, const Problem& p, const std::string& format) {
    out.text(so, rt::Using{"##", double(number)}, " - ", so, rt::Using{format, double(p.product)});
}

}  // namespace

void printLongMultiplication(rt::PrinterStream& out, const std::vector<Problem>& problems, int largeDigits,
                             const worksheet::SheetTitles& titles, const std::string& name) {
    // "#,##" and a further "#" for every large digit after the first; the answers one wider.
    const std::string problemFormat = "#,##" + std::string(std::size_t(std::clamp(largeDigits, 2, 5) - 1), '#');
    // The widest case is 99999 x 99 = 9,899,901, nine characters with its commas, and for five
    // digits this format is nine wide.
    const std::string answerFormat = problemFormat + "#";
    out.line(so, titles.sheet);
    worksheet::printNameHeading(out, name, titles.date);
    for (std::size_t i = 0; i < problems.size(); i += 3) printGroup(out, problems, i, problemFormat);
    worksheet::ejectPage(out);

    out.line(titles.answers);
    if (name.empty()) out.line("(", titles.date, ")");
    else out.line(name, "   (", titles.date, ")");
    worksheet::printEmptyLines(out, 5);
    out.line("ANSWERS:");
    worksheet::printEmptyLines(out, 1);
    // Two answers to a line, numbered from 1 in the order the problems were printed.
    for (std::size_t i = 0; i < problems.size(); i += 2) {
        printAnswer(out, i + 1, problems[i], answerFormat);
        // Leaving here also keeps problems[i + 1] from reading past the end.
        if (i + 1 == problems.size()) break;  // an odd count: the page eject ends this line
        out.text(rt::TabTo{18});
        printAnswer(out, i + 2, problems[i + 1], answerFormat);
        out.line();
    }
    worksheet::ejectPage(out);
}

Choices& choices() { return theChoices; }

// Digits typed into the answers are all that is taken; every other key beeps.
const lesson::Form& form() {
    static const lesson::Form prodsheetForm{
        .refusedDigitKey = lesson::Refusal::beep,
        .bottomPromptForm = {.x = 40, .y = 177, .refusal = lesson::Refusal::beep},
    };
    return prodsheetForm;
}

void makeProblems() {
    Choices& c = theChoices;
    // Drawn once for the whole sheet and never 1, which would make every problem trivial.
    // Multipliers drawn one by one may be 1.
    const int shared = c.sameMultiplier ? drawAtLeastTwo(c.smallDigits) : 0;
    // Entry 0 is unused, so the array of 22 has room for 21 problems.
    const int count = std::min(c.problemCount, int(c.problems.size()) - 1);
    for (int i = 1; i <= count; ++i) {
        Problem& p = c.problems[std::size_t(i)];
        p.multiplier = c.sameMultiplier ? shared : drawNumber(c.smallDigits);
        p.multiplicand = drawAtLeastTwo(c.largeDigits);
        p.product = p.multiplier * p.multiplicand;
    }
}

// The loop has no exit of its own: it ends when the introduction hands over to the menu.
void runProdsheet() {
    startUp();
    for (;;) {
        showTitleScreen();
        askQuestions();
        makeAndPrint();
    }
}

}  // namespace prodsheet
