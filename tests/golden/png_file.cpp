/*
 * Turns a palette PNG with eight bits a pixel into a list of colours, which the golden tests
 * compare with the screen. It walks the chunks to gather the size, palette and compressed data,
 * then inflates the rows, undoes their filters and looks each index up. A file it cannot take
 * gives an empty result.
 */
#include "tests/golden/png_file.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace golden {

namespace {

uint32_t bigEndian(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

int paeth(int a, int b, int c) {
    // Picks the neighbour nearest to a + b - c, ties going to a, then b. With 10, 20 and 12 the
    // estimate is 18, so b wins.
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

std::optional<Picture> readPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0) return std::nullopt;

    Picture picture;
    std::vector<rt::Rgb> palette;
    std::vector<uint8_t> compressed;
    // The 12 bytes are a chunk's length, type and checksum, four each, around its data.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = bigEndian(&file[at]);
        if (at + 12 + length > file.size()) return std::nullopt;
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const uint8_t* data = &file[at + 8];
        if (type == "IHDR") {
            // Eight bits, palette colour and no interlacing; the decoding below handles nothing
            // else.
            if (length != 13 || data[8] != 8 || data[9] != 3 || data[12] != 0) return std::nullopt;
            picture.width = int(bigEndian(data));
            picture.height = int(bigEndian(data + 4));
        } else if (type == "PLTE") {
            for (uint32_t i = 0; i + 2 < length; i += 3) palette.push_back({data[i], data[i + 1], data[i + 2]});
        } else if (type == "IDAT") {
            // The data may be split over several chunks that form one zlib stream, so they are
            // joined before inflating.
            compressed.insert(compressed.end(), data, data + length);
        }
        at += 12 + length;
    }
    if (picture.width <= 0 || picture.height <= 0 || picture.width > 4096 || picture.height > 4096) return std::nullopt;

    // Each row begins with one extra byte that names its filter.
    const std::size_t stride = std::size_t(picture.width) + 1;
    std::vector<uint8_t> raw(stride * std::size_t(picture.height));
    uLongf rawSize = uLongf(raw.size());
    if (uncompress(raw.data(), &rawSize, compressed.data(), uLong(compressed.size())) != Z_OK || rawSize != raw.size())
        return std::nullopt;

    std::vector<uint8_t> indices(std::size_t(picture.width) * std::size_t(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t filter = raw[std::size_t(y) * stride];
        const uint8_t* line = &raw[std::size_t(y) * stride + 1];
        uint8_t* out = &indices[std::size_t(y) * std::size_t(picture.width)];
        const uint8_t* above = y > 0 ? out - picture.width : nullptr;
        for (int x = 0; x < picture.width; ++x) {
            // Neighbours outside the picture count as 0.
            const int a = x > 0 ? out[x - 1] : 0, b = above ? above[x] : 0, c = above && x > 0 ? above[x - 1] : 0;
            const int predicted = filter == 0 ? 0 : filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : paeth(a, b, c);
            if (filter > 4) return std::nullopt;
            // The sum wraps at 256, as the filters require: 250 + 10 gives 4.
            out[x] = uint8_t(line[x] + predicted);
        }
    }
    for (uint8_t i : indices) {
        if (i >= palette.size()) return std::nullopt;
        picture.pixels.push_back(palette[i]);
    }
    return picture;
}

}  // namespace golden
