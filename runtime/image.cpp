/*
 * Reads, changes and builds pictures held as 16-bit words. pixel and setPixel turn a position into
 * a word and a shift by the same arithmetic, and wellFormed tells whether the size words keep that
 * arithmetic inside the block. buildPicture takes the size from a screen capture, then lays zero
 * runs and table numbers over the cleared pixels.
 */
#include "runtime/image.h"

#include "runtime/data.h"
#include "runtime/screen.h"

namespace rt {

bool ImageBlock::wellFormed() const {
    if (words.size() < 2) return words.empty();
    std::size_t rows = heightRows(), bytes = std::size_t(rowBytes()) * rows;
    return 2 + (bytes + 1) / 2 <= words.size();
}

int ImageBlock::pixel(int px, int py) const {
    if (px < 0 || py < 0 || px >= widthPixels() || py >= heightRows()) return 0;
    // With 6 bytes a row, pixel (5, 1) is in byte 6 + 1 = 7, the high half of word 2 + 3 = 5, at
    // shift 4.
    std::size_t byte = std::size_t(py) * rowBytes() + px / 4;
    uint16_t w = word(2 + byte / 2);
    uint8_t b = (byte % 2 == 0) ? uint8_t(w & 0xFF) : uint8_t(w >> 8);
    return (b >> (6 - 2 * (px % 4))) & 3;
}

void ImageBlock::setPixel(int px, int py, int colour) {
    if (px < 0 || py < 0 || px >= widthPixels() || py >= heightRows()) return;
    std::size_t byte = std::size_t(py) * rowBytes() + px / 4;
    std::size_t index = 2 + byte / 2;
    if (index >= words.size()) return;
    int shift = 6 - 2 * (px % 4) + (byte % 2 == 0 ? 0 : 8);
    words[index] = uint16_t((words[index] & ~(3u << shift)) | (unsigned(colour & 3) << shift));
}

void buildPicture(ImageBlock& block, int x1, int y1, int x2, int y2, int height,
                  const std::vector<WordRange>& zeroRuns, const std::vector<WordRange>& tableRuns,
                  DataReader& data) {
    // The capture only gives the block its size: a blank screen stands in for whatever the
    // real one shows, since every pixel word is cleared next anyway.
    static const Screen blank;
    if (!blank.captureImage(x1, y1, x2, y2, block)) return;
    // Counted before the height word can be replaced, so the clearing covers the captured size.
    std::size_t used = 2 + (std::size_t(block.rowBytes()) * block.heightRows() + 1) / 2;
    for (std::size_t i = 2; i < used; ++i) block.setWord(i, 0);
    if (height >= 0) block.setWord(1, uint16_t(height));
    for (const WordRange& run : zeroRuns)
        for (int i = run.first; i <= run.last; ++i) block.setWord(std::size_t(i), 0);
    // Comes last, so table numbers win over a zero run. A number is consumed even where the index
    // lies outside the block.
    for (const WordRange& run : tableRuns)
        for (int i = run.first; i <= run.last; ++i) block.setWord(std::size_t(i), uint16_t(data.readNumber()));
}

void buildPicture(ImageBlock& block, const catalogue::Picture& picture, DataReader& data) {
    auto ranges = [](const std::array<catalogue::Run, 2>& runs) {
        std::vector<WordRange> out;
        for (const catalogue::Run& r : runs)
            if (r.count() > 0) out.push_back({r.first, r.last});
        return out;
    };
    buildPicture(block, picture.x1, picture.y1, picture.x2, picture.y2, picture.height, ranges(picture.zeroRuns),
                 ranges(picture.tableRuns), data);
}

}  // namespace rt
