#include "tests/support/screen_reader.h"

#include "runtime/font.h"

namespace testkit {

char cellCharacter(const rt::Screen& screen, int row, int column) {
    int x0 = (column - 1) * 8, y0 = (row - 1) * 8;
    // Characters are colour 3; the paper behind them may have been painted over, but
    // only in one colour.
    uint8_t cell[8];
    int paper = -1;
    for (int gy = 0; gy < 8; ++gy) {
        cell[gy] = 0;
        for (int gx = 0; gx < 8; ++gx) {
            int c = screen.pixel(x0 + gx, y0 + gy);
            if (c == 3) cell[gy] |= uint8_t(0x80 >> gx);
            else if (paper < 0) paper = c;
            else if (c != paper) return '~';
        }
    }
    auto matches = [&](int code) {
        for (int gy = 0; gy < 8; ++gy)
            if (rt::fontGlyphs[code][gy] != cell[gy]) return false;
        return true;
    };
    if (matches(' ')) return ' ';
    for (int code = 33; code < 127; ++code)
        if (matches(code)) return char(code);
    for (int code = 1; code <= 6; ++code)
        if (matches(code)) return char(code);
    return '~';
}

std::string rowText(const rt::Screen& screen, int row) {
    std::string s;
    for (int c = 1; c <= rt::textColumns; ++c) s += cellCharacter(screen, row, c);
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

int findRow(const rt::Screen& screen, const std::string& needle) {
    for (int r = 1; r <= rt::textRows; ++r)
        if (rowText(screen, r).find(needle) != std::string::npos) return r;
    return 0;
}

std::string pixelArt(const rt::Screen& screen, int x1, int y1, int x2, int y2) {
    std::string s;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            int c = screen.pixel(x, y);
            s += c == 0 ? '.' : char('0' + c);
        }
        s += '\n';
    }
    return s;
}

int countColour(const rt::Screen& screen, int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += screen.pixel(x, y) == colour;
    return n;
}

}  // namespace testkit
