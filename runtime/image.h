// Image blocks: a picture as 16-bit words (width in bits, height, then packed 2-bit
// pixel rows, bytes in order with the earlier byte in the low half of each word).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/picture_catalogue.h"

namespace rt {

class DataReader;

class ImageBlock {
public:
    explicit ImageBlock(std::size_t capacityWords = 0) : words(capacityWords, 0) {}

    std::size_t capacity() const { return words.size(); }
    uint16_t word(std::size_t i) const { return i < words.size() ? words[i] : 0; }
    void setWord(std::size_t i, uint16_t value) { if (i < words.size()) words[i] = value; }

    int widthPixels() const { return word(0) / 2; }
    int heightRows() const { return word(1); }
    int rowBytes() const { return (word(0) + 7) / 8; }
    // Whether the size words describe a block that fits in its capacity.
    bool wellFormed() const;
    // Colour 0-3 of pixel (px, py); 0 outside the block.
    int pixel(int px, int py) const;
    void setPixel(int px, int py, int colour);

    std::vector<uint16_t> words;
};

struct WordRange {
    int first = 0, last = 0;  // inclusive word indices
};

// Builds a picture as the programs do: capture the rectangle for its size, clear every
// pixel word, set the height word when given, clear the zero runs and fill each table run
// with the next numbers of `data`. A height of -1 means "from the table".
void buildPicture(ImageBlock& block, int x1, int y1, int x2, int y2, int height,
                  const std::vector<WordRange>& zeroRuns, const std::vector<WordRange>& tableRuns,
                  DataReader& data);
// The same from the picture's row of the catalogue.
void buildPicture(ImageBlock& block, const catalogue::Picture& picture, DataReader& data);

}  // namespace rt
