/*
 * Draws into and reads back from one row-major array of colour numbers, pixel (x, y) lying at y *
 * screenWidth + x. Shapes, fills, pictures and characters all write to that array, and a change
 * count rises with them so that a viewer can tell when to show a new frame. Lines go through the
 * clipping setPixel, while the other drawing code settles its bounds first and then writes
 * directly. characterAt keeps no text buffer: it recovers a character by comparing pixels with the
 * same font that drawCharacter uses.
 */
#include "runtime/screen.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "runtime/font.h"

namespace rt {

namespace {
// Both coordinates need the test: x = 320 on row 0 would otherwise index the first pixel of row 1.
bool onScreen(int x, int y) { return x >= 0 && x < screenWidth && y >= 0 && y < screenHeight; }
}  // namespace

void Screen::clear() {
    pixels_.fill(0);
    ++generation_;
}

int Screen::pixel(int x, int y) const { return onScreen(x, y) ? pixels_[y * screenWidth + x] : 0; }

void Screen::setPixel(int x, int y, int colour) {
    if (!onScreen(x, y)) return;
    // Only the low two bits count, so colour 5 is stored as 1.
    pixels_[y * screenWidth + x] = uint8_t(colour & 3);
    ++generation_;
}

void Screen::drawLine(int x1, int y1, int x2, int y2, int colour, LineShape shape) {
    if (shape == LineShape::filledBox) {
        // The corners may come in either order. A box wholly off the screen leaves an empty range,
        // such as left 330 and right 319, and the loops write nothing.
        int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), screenWidth - 1);
        int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), screenHeight - 1);
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) pixels_[y * screenWidth + x] = uint8_t(colour & 3);
        ++generation_;
        return;
    }
    if (shape == LineShape::box) {
        // The corners are drawn twice, which does no harm because setPixel overwrites.
        drawLine(x1, y1, x2, y1, colour, LineShape::line);
        drawLine(x1, y2, x2, y2, colour, LineShape::line);
        drawLine(x1, y1, x1, y2, colour, LineShape::line);
        drawLine(x2, y1, x2, y2, colour, LineShape::line);
        return;
    }
    // Bresenham, both end points included; points off the screen are clipped one by one.
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    // dy is held negative, so err balances the two axes in one sum. From (0,0) to (3,1) it starts
    // at 3 - 1 = 2, and the loop plots (0,0), (1,0), (2,1) and (3,1).
    int err = dx + dy;
    for (;;) {
        setPixel(x1, y1, colour);
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
    ++generation_;
}

void Screen::paintRegion(int x, int y, int paintColour, int borderColour) {
    paintColour &= 3;
    borderColour &= 3;
    // Paint colour counts as a wall too, so filled pixels are not visited again and the fill ends.
    // There is no bounds test here; callers must pass points on the screen.
    auto fillable = [&](int px, int py) {
        int c = pixels_[py * screenWidth + px];
        return c != borderColour && c != paintColour;
    };
    if (!onScreen(x, y) || !fillable(x, y)) return;
    // Span fill with an explicit stack: no recursion depth to overflow on a full screen.
    std::vector<std::pair<int, int>> stack{{x, y}};
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        // Another span may have filled this seed since it was pushed.
        if (!fillable(sx, sy)) continue;
        int left = sx, right = sx;
        while (left > 0 && fillable(left - 1, sy)) --left;
        while (right < screenWidth - 1 && fillable(right + 1, sy)) ++right;
        for (int px = left; px <= right; ++px) pixels_[sy * screenWidth + px] = uint8_t(paintColour);
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= screenHeight) continue;
            bool inRun = false;
            for (int px = left; px <= right; ++px) {
                bool f = fillable(px, ny);
                // One seed for each unbroken run is enough, since popping it widens the run both
                // ways, even past left and right.
                if (f && !inRun) stack.push_back({px, ny});
                inRun = f;
            }
        }
    }
    ++generation_;
}

bool Screen::captureImage(int x1, int y1, int x2, int y2, ImageBlock& block) const {
    if (!onScreen(x1, y1) || !onScreen(x2, y2) || x2 < x1 || y2 < y1) return false;
    int width = x2 - x1 + 1, height = y2 - y1 + 1;
    int rowBytes = (2 * width + 7) / 8;
    // Two size words, then the rows packed at two bits a pixel, rounded up to whole words. For 14
    // x 14, a row takes 4 bytes and the block 2 + 28 = 30 words.
    std::size_t needed = 2 + (std::size_t(height) * rowBytes + 1) / 2;
    if (needed > block.capacity()) return false;
    for (std::size_t i = 2; i < needed; ++i) block.setWord(i, 0);
    block.setWord(0, uint16_t(2 * width));
    block.setWord(1, uint16_t(height));
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) block.setPixel(px, py, pixel(x1 + px, y1 + py));
    return true;
}

bool Screen::drawImage(int x, int y, const ImageBlock& block, int action) {
    if (!block.wellFormed()) return false;
    int width = block.widthPixels(), height = block.heightRows();
    // An empty picture succeeds before its position or action is looked at, and leaves the
    // generation alone.
    if (width == 0 || height == 0) return true;
    if (x < 0 || y < 0 || x + width > screenWidth || y + height > screenHeight) return false;
    // Tested before the first write, so an unknown action leaves the screen untouched.
    if (action != actionOr && action != actionOverwrite && action != actionXor) return false;
    for (int py = 0; py < height; ++py) {
        uint8_t* row = &pixels_[(y + py) * screenWidth + x];
        for (int px = 0; px < width; ++px) {
            int c = block.pixel(px, py);
            if (action == actionOverwrite) row[px] = uint8_t(c);
            else if (action == actionXor) row[px] = uint8_t(row[px] ^ c);
            else row[px] = uint8_t(row[px] | c);
        }
    }
    ++generation_;
    return true;
}

void Screen::drawCharacter(int row, int column, unsigned char code) {
    if (row < 1 || row > textRows || column < 1 || column > textColumns) return;
    const uint8_t* glyph = code < 128 ? fontGlyphs[code] : fontGlyphs[0];
    // Cell (25, 40) starts at (312, 192) and ends exactly at the last pixel, (319, 199).
    int x0 = (column - 1) * 8, y0 = (row - 1) * 8;
    for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx)
            pixels_[(y0 + gy) * screenWidth + x0 + gx] = (glyph[gy] & (0x80 >> gx)) ? 3 : 0;
    ++generation_;
}

char characterAt(const Screen& screen, int row, int column) {
    const int x0 = (column - 1) * 8, y0 = (row - 1) * 8;
    uint8_t cell[8];
    // -1 means no paper seen yet; the first pixel that is not colour 3 sets it, and a second such
    // colour makes the cell a picture.
    int paper = -1;
    for (int gy = 0; gy < 8; ++gy) {
        cell[gy] = 0;
        for (int gx = 0; gx < 8; ++gx) {
            int c = screen.pixel(x0 + gx, y0 + gy);
            if (c == 3) cell[gy] |= uint8_t(0x80 >> gx);
            else if (paper < 0) paper = c;
            else if (c != paper) return 0;
        }
    }
    auto matches = [&](int code) { return std::equal(cell, cell + 8, fontGlyphs[code]); };
    if (matches(' ')) return ' ';
    for (int code = 33; code < 127; ++code)
        if (matches(code)) return char(code);
    for (int code = 1; code <= 6; ++code)
        if (matches(code)) return char(code);
    return 0;
}

}  // namespace rt
