#include "runtime/png.h"

#include <cstdio>

namespace rt {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + typeAt, data.size() + 4));
}

// A zlib stream of deflate "stored" blocks (no compression): the pictures are small.
std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z{0x78, 0x01};
    std::size_t pos = 0;
    do {
        std::size_t n = raw.size() - pos;
        if (n > 65535) n = 65535;
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
        pos += n;
    } while (pos < raw.size());
    put32(z, adler32(raw.data(), raw.size()));
    return z;
}

}  // namespace

uint32_t crc32(const uint8_t* data, std::size_t size, uint32_t crc) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t adler32(const uint8_t* data, std::size_t size) {
    uint32_t a = 1, b = 0;
    for (std::size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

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
    if (transparentZero) chunk(out, "tRNS", {0, 255, 255, 255});

    std::vector<uint8_t> raw;
    raw.reserve(std::size_t(h) * (w + 1));
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> line{0};  // filter type none
        for (int x = 0; x < width; ++x) {
            uint8_t c = indices[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            line.insert(line.end(), std::size_t(scale), c > 3 ? 3 : c);
        }
        for (int k = 0; k < scale; ++k) raw.insert(raw.end(), line.begin(), line.end());
    }
    chunk(out, "IDAT", zlibStored(raw));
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
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(partial.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(partial.c_str());
    return ok;
}

}  // namespace rt
