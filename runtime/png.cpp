/*
 * Turns a picture of palette indices into PNG bytes, in memory or on disk. encodePng scales the
 * picture up into filter-free scanlines, zlibDeflate packs them in one greedy pass through
 * BitWriter, and chunk frames each part with its length and checksum. Chunks are appended in the
 * order PNG demands: header, palette, optional transparency, image data, end. writePng writes the
 * result under a temporary name and renames it only when every byte got out.
 */
#include "runtime/png.h"

#include <cstdio>

#include "runtime/checksum.h"

namespace rt {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// The length counts the data alone, while the checksum covers the four type bytes as well, hence
// the + 4.
void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + typeAt, data.size() + 4));
}

// Deflate with the fixed Huffman codes and matches at two distances only: one byte back
// (runs of one colour) and one scanline back (the rows that scaling repeats). Pictures of
// four flat colours shrink to a few percent of their raw size.
class BitWriter {
public:
    std::vector<uint8_t> out;
    // Fills each byte from its lowest bit up. After bits(1, 1) and bits(1, 2) the byte holds
    // binary 011 and the next bit goes to position 3.
    void bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            if (used_ == 0) out.push_back(0);
            out.back() |= uint8_t(((value >> i) & 1u) << used_);
            used_ = (used_ + 1) % 8;
        }
    }
    void huffman(uint32_t code, int length) {  // Huffman codes go most significant bit first
        for (int i = length - 1; i >= 0; --i) bits((code >> i) & 1u, 1);
    }

private:
    int used_ = 0;
};

// The fixed code's four ranges, with 7 to 9 bits a symbol: 65 becomes 0x71 in 8 bits, and 256, the
// end of the block, seven zero bits.
void literalOrLength(BitWriter& w, int symbol) {
    if (symbol < 144) w.huffman(uint32_t(0x30 + symbol), 8);
    else if (symbol < 256) w.huffman(uint32_t(0x190 + symbol - 144), 9);
    else if (symbol < 280) w.huffman(uint32_t(symbol - 256), 7);
    else w.huffman(uint32_t(0xC0 + symbol - 280), 8);
}

void match(BitWriter& w, int length, int distance) {
    static const int lengthBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int distBase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385,
                                     513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int distExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    // Finds the largest base not above the length and sends the rest as extra bits: length 20
    // takes base 19 at index 12, so symbol 269 and then 1 in two bits. A length below 3 would run
    // off the table's start.
    int l = 28;
    while (lengthBase[l] > length) --l;
    literalOrLength(w, 257 + l);
    w.bits(uint32_t(length - lengthBase[l]), lengthExtra[l]);
    int d = 29;
    while (distBase[d] > distance) --d;
    // Fixed distance codes are plain five-bit numbers. Distance 641 takes base 513 at index 18,
    // then 128 in eight extra bits.
    w.huffman(uint32_t(d), 5);
    w.bits(uint32_t(distance - distBase[d]), distExtra[d]);
}

std::vector<uint8_t> zlibDeflate(const std::vector<uint8_t>& raw, std::size_t stride) {
    BitWriter w;
    w.out = {0x78, 0x01};
    w.bits(1, 1);  // the last block
    w.bits(1, 2);  // fixed Huffman codes
    const std::size_t n = raw.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t bestLength = 0, bestDistance = 0;
        for (std::size_t distance : {std::size_t(1), stride}) {
            // A distance beyond i would read before the start, so the first scanline can only use
            // runs; 32768 is deflate's window, and wider scanlines lose the row matches.
            if (distance == 0 || distance > i || distance > 32768) continue;
            std::size_t length = 0;
            while (length < 258 && i + length < n && raw[i + length] == raw[i + length - distance]) ++length;
            // On a tie the distance of one byte stays, being tried first; it needs no extra bits.
            if (length > bestLength) bestLength = length, bestDistance = distance;
        }
        // Deflate has no match shorter than 3. A match may overlap its own source: ten equal bytes
        // at the start become one literal and a match of length 9 at distance 1.
        if (bestLength >= 3) {
            match(w, int(bestLength), int(bestDistance));
            i += bestLength;
        } else {
            literalOrLength(w, raw[i++]);
        }
    }
    literalOrLength(w, 256);  // end of block
    std::vector<uint8_t> z = std::move(w.out);
    // The checksum is of the uncompressed bytes. It starts on a whole byte, since the unused bits
    // of the last one are already zero.
    put32(z, adler32(raw.data(), raw.size()));
    return z;
}

}  // namespace

std::vector<uint8_t> encodePng(const uint8_t* indices, int width, int height, int scale, bool transparentZero) {
    if (scale < 1) scale = 1;
    const uint32_t w = uint32_t(width) * uint32_t(scale), h = uint32_t(height) * uint32_t(scale);
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<uint8_t> header;
    put32(header, w);
    put32(header, h);
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit palette indices
    chunk(out, "IHDR", header);

    std::vector<uint8_t> palette;
    for (const Rgb& c : graphicsPalette) palette.insert(palette.end(), {c.r, c.g, c.b});
    chunk(out, "PLTE", palette);
    // One alpha value for each palette entry: index 0 is clear, the other three opaque.
    if (transparentZero) chunk(out, "tRNS", {0, 255, 255, 255});

    std::vector<uint8_t> raw;
    raw.reserve(std::size_t(h) * (w + 1));
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> line{0};  // filter type none
        for (int x = 0; x < width; ++x) {
            uint8_t c = indices[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            // An index above 3 has no palette entry and is drawn as 3. Width 2 at scale 3 gives a
            // line of 1 + 6 = 7 bytes.
            line.insert(line.end(), std::size_t(scale), c > 3 ? 3 : c);
        }
        for (int k = 0; k < scale; ++k) raw.insert(raw.end(), line.begin(), line.end());
    }
    // The stride includes the filter byte, so a match at that distance compares each pixel with
    // the one right above it.
    chunk(out, "IDAT", zlibDeflate(raw, std::size_t(w) + 1));
    chunk(out, "IEND", {});
    return out;
}

bool writePng(const std::string& path, const uint8_t* indices, int width, int height, int scale,
              bool transparentZero) {
    std::vector<uint8_t> png = encodePng(indices, width, height, scale, transparentZero);
    std::string partial = path + ".partial";
    std::FILE* f = std::fopen(partial.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Buffered bytes may fail to reach the disk only at fclose, so its result counts before the
    // rename.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(partial.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(partial.c_str());
    return ok;
}

}  // namespace rt
