// Finished printer jobs as files: the exact character stream (.prn) and a PDF of the pages a
// dot-matrix printer would have printed from it (US Letter, 10 characters an inch, 6 lines
// an inch, character 14 doubling the width of the rest of its line, character 12 ejecting
// the page).
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "runtime/platform/platform.h"

namespace rt {

constexpr int printerColumns = 80;
// Lines that fit on a sheet between the top and bottom margins a real printer needs.
constexpr int printerLinesPerSheet = 63;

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

// Writes the job into `folder`/printouts/ as <program>-<yyyymmdd>-<hhmmss>.pdf and .prn
// (local time `when`); when that name is taken, the first free one of the seconds after
// it, so that an earlier job is never replaced and names sort in the order jobs were made.
// Returns "" when both files were written, otherwise a short sentence for the screen; a
// job that fails leaves no file behind. `pdfPath`, when given, receives the PDF's path.
std::string savePrintJob(const PrintJob& job, const std::string& folder, std::time_t when,
                         std::string* pdfPath = nullptr);

}  // namespace rt
