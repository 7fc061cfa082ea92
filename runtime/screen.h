// The screen model: 320 x 200 pixels in four colours with a 40 x 25 grid of 8 x 8 text
// cells on top. Plain C++; the platform only ever sees finished frames.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/image.h"

namespace rt {

constexpr int screenWidth = 320;
constexpr int screenHeight = 200;
constexpr int textRows = 25;
constexpr int textColumns = 40;

enum class LineShape { line, box, filledBox };

// The drawing actions, with the numbers by which the programs name them.
enum DrawAction : int { actionOr = 0, actionOverwrite = 3, actionXor = 4 };

class Screen {
public:
    Screen() { clear(); }

    void clear();
    int pixel(int x, int y) const;  // 0 off the screen
    void setPixel(int x, int y, int colour);  // ignored off the screen

    void drawLine(int x1, int y1, int x2, int y2, int colour, LineShape shape);
    void paintRegion(int x, int y, int paintColour, int borderColour);
    // Both return false, and change nothing, for arguments off the screen.
    bool captureImage(int x1, int y1, int x2, int y2, ImageBlock& block) const;
    bool drawImage(int x, int y, const ImageBlock& block, int action);
    // Draws one 8 x 8 character in colour 3 on colour 0 in cell (row, column), 1-based.
    void drawCharacter(int row, int column, unsigned char code);

    // Raised by every change, so that a frame is shown only when something changed.
    uint64_t generation() const { return generation_; }

    const std::array<uint8_t, screenWidth * screenHeight>& pixels() const { return pixels_; }
    void setPixels(const std::array<uint8_t, screenWidth * screenHeight>& p) { pixels_ = p; ++generation_; }

private:
    std::array<uint8_t, screenWidth * screenHeight> pixels_{};
    uint64_t generation_ = 0;
};

// The character of the font in cell (row, column), 1-based, read back from the pixels:
// colour 3 on a paper of one colour; 1-6 for the object symbols, 0 for a cell that holds
// none (a picture, or nothing readable).
char characterAt(const Screen& screen, int row, int column);

}  // namespace rt
