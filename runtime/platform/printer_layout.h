// What a dot-matrix printer puts on paper from a character stream: 80 columns, 63 lines a
// sheet, character 14 doubling the width of the rest of its line, character 12 ejecting the
// page. Every platform's printout is drawn from this one layout.
#pragma once

#include <string>
#include <vector>

namespace rt {

constexpr int printerColumns = 80;
// Lines that fit on a sheet between the top and bottom margins a real printer needs.
constexpr int printerLinesPerSheet = 63;

// The sheet in points (72 an inch): 10 characters and 6 lines an inch, and a quarter inch
// all round that keeps column 1 of line 1 inside what a real printer can reach. The
// printouts and the teacher's report share it.
constexpr int pointsPerInch = 72, printerColumnsPerInch = 10, printerLinesPerInch = 6;
constexpr int sheetMarginPoints = pointsPerInch / 4;
constexpr int sheetWidthPoints = 2 * sheetMarginPoints + printerColumns * pointsPerInch / printerColumnsPerInch;
constexpr int sheetHeightPoints = 2 * sheetMarginPoints + printerLinesPerSheet * pointsPerInch / printerLinesPerInch;
static_assert(sheetWidthPoints == 612 && sheetHeightPoints == 792, "US Letter");

// One character on a page; line and column count from 0, a doubled character takes two
// columns.
struct PrintedCharacter {
    int line = 0, column = 0;
    char character = ' ';
    bool doubleWidth = false;
    bool operator==(const PrintedCharacter&) const = default;
};

struct PrintedPage {
    std::vector<PrintedCharacter> characters;  // blanks left out
};

// What the stream puts on paper. A job always has at least one page; a page eject at the
// end of the stream ejects the last page and starts no new one.
std::vector<PrintedPage> layOutPrinterStream(const std::string& stream);

}  // namespace rt
