/*
 * Replays a printer stream one byte at a time, as a print head would move, and records where each
 * visible character lands. Layout holds the head's position, the current width and the pages so
 * far; layOutPrinterStream turns control characters into moves of it. Line feeds and page ejects
 * leave the column alone: only a carriage return or a wrap resets it.
 */
#include "runtime/platform/printer_layout.h"

namespace rt {

namespace {

constexpr char shiftOut = 14, formFeed = 12;

struct Layout {
    std::vector<PrintedPage> pages{1};
    int line = 0, column = 0;
    bool doubleWidth = false;

    void newPage() {
        pages.emplace_back();
        line = 0;
    }
    void lineFeed() {
        doubleWidth = false;
        if (++line >= printerLinesPerSheet) newPage();
    }
    void put(unsigned char c) {
        int width = doubleWidth ? 2 : 1;
        // A line too long for the carriage goes on at the start of the next one.
        if (column + width > printerColumns) {
            // lineFeed ends double width, but a wrapped line is still the same line. At column 79
            // a doubled character needs 81 columns, so it wraps and stays doubled.
            bool keep = doubleWidth;
            lineFeed();
            doubleWidth = keep;
            column = 0;
        }
        if (c != ' ')
            pages.back().characters.push_back({line, column, c < 127 ? char(c) : '?', doubleWidth});
        column += width;
    }
};

}  // namespace

std::vector<PrintedPage> layOutPrinterStream(const std::string& stream) {
    Layout l;
    for (char ch : stream) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '\r') l.column = 0;
        else if (c == '\n') l.lineFeed();
        else if (c == formFeed) {
            l.doubleWidth = false;
            l.newPage();
        } else if (c == shiftOut) l.doubleWidth = true;
        else if (c >= 32) l.put(c);
        // Other control characters move nothing on paper.
    }
    // Drops only a last page left blank by an eject or a full sheet; blank pages in between stay.
    if (l.pages.size() > 1 && l.pages.back().characters.empty()) l.pages.pop_back();
    return l.pages;
}

}  // namespace rt
