// Reads the text grid back from a framebuffer by matching the package's font, so a test
// can say "row 17 reads Your choice? (1-4)"; and pictures, as art or where they stand.
#pragma once

#include <string>

#include "runtime/image.h"
#include "runtime/screen.h"

namespace testkit {

// The character in cell (row, column), 1-based; '\x01'-'\x06' for the object symbols,
// '~' when the cell holds no character of the font (a picture, or nothing readable).
char cellCharacter(const rt::Screen& screen, int row, int column);
// The 40 characters of a row, trailing blanks removed.
std::string rowText(const rt::Screen& screen, int row);
// Cells `from` to `to` of a row, trailing blanks removed: a message beside a picture.
std::string rowText(const rt::Screen& screen, int row, int from, int to);
// The whole grid, one line a row, for failure messages.
std::string screenText(const rt::Screen& screen);
// The row whose text contains `needle`, or 0.
int findRow(const rt::Screen& screen, const std::string& needle);

// The pixels of a rectangle as a picture ("." for 0, else the colour digit), one line a row.
std::string pixelArt(const rt::Screen& screen, int x1, int y1, int x2, int y2);
// The pixels of a picture block in the same form.
std::string blockArt(const rt::ImageBlock& block);
// How many pixels in the rectangle have the colour.
int countColour(const rt::Screen& screen, int x1, int y1, int x2, int y2, int colour);

// Whether an empty picture (a block never built) counts as standing anywhere.
enum class EmptyPicture { standsNowhere, standsAnywhere };
// Whether the picture stands at (x, y) exactly as drawn on black.
bool pictureAt(const rt::Screen& screen, const rt::ImageBlock& picture, int x, int y,
               EmptyPicture empty = EmptyPicture::standsNowhere);

}  // namespace testkit
