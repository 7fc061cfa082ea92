/*
 * Turns a framebuffer back into text and pixel drawings that a test can compare or print. The text
 * functions build on one another: cellCharacter reads a cell, rowText joins cells, and findRow and
 * screenText go through the rows. The pixel drawings share one template, which gets its pixels
 * from a small function passed in. Text cells count from 1, while the pixels of a picture block
 * count from 0.
 */
#include "tests/support/screen_reader.h"

namespace testkit {

char cellCharacter(const rt::Screen& screen, int row, int column) {
    char c = rt::characterAt(screen, row, column);
    // A cell without a match comes back as 0; replacing it keeps NUL characters out of the row
    // strings.
    return c ? c : '~';
}

std::string rowText(const rt::Screen& screen, int row) { return rowText(screen, row, 1, rt::textColumns); }

std::string rowText(const rt::Screen& screen, int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s += cellCharacter(screen, row, c);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string screenText(const rt::Screen& screen) {
    std::string s;
    for (int r = 1; r <= rt::textRows; ++r) {
        char label[16];
        std::snprintf(label, sizeof label, "%2d|", r);
        s += label + rowText(screen, r) + "\n";
    }
    return s;
}

// Rows are searched without their trailing blanks, so a needle that ends in a blank matches only
// where more text follows.
int findRow(const rt::Screen& screen, const std::string& needle) {
    for (int r = 1; r <= rt::textRows; ++r)
        if (rowText(screen, r).find(needle) != std::string::npos) return r;
    return 0;
}

namespace {

template <class PixelOf>
std::string art(int x1, int y1, int x2, int y2, PixelOf pixel) {
    std::string s;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            int c = pixel(x, y);
            s += c == 0 ? '.' : char('0' + c);
        }
        s += '\n';
    }
    return s;
}

}  // namespace

std::string pixelArt(const rt::Screen& screen, int x1, int y1, int x2, int y2) {
    return art(x1, y1, x2, y2, [&](int x, int y) { return screen.pixel(x, y); });
}

std::string blockArt(const rt::ImageBlock& block) {
    return art(0, 0, block.widthPixels() - 1, block.heightRows() - 1, [&](int x, int y) { return block.pixel(x, y); });
}

// Both corners belong to the rectangle: from (0, 0) to (3, 1) there are 4 x 2 = 8 pixels to
// compare.
int countColour(const rt::Screen& screen, int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += screen.pixel(x, y) == colour;
    return n;
}

bool pictureAt(const rt::Screen& screen, const rt::ImageBlock& picture, int x, int y, EmptyPicture empty) {
    for (int py = 0; py < picture.heightRows(); ++py)
        for (int px = 0; px < picture.widthPixels(); ++px)
            if (screen.pixel(x + px, y + py) != picture.pixel(px, py)) return false;
    // A picture without pixels gets through the loops with nothing compared, so the caller's
    // choice decides the answer.
    return picture.widthPixels() > 0 || empty == EmptyPicture::standsAnywhere;
}

}  // namespace testkit
