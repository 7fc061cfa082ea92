// A small PNG writer for pictures and screens of the package: colour indices 0-3 in, a
// palette PNG out (deflate with fixed codes and simple matches), each pixel scaled to a square of `scale` pixels.
// The gallery, the golden screens, the window's screenshots and the icon all go through it,
// so every PNG of the package has the same palette and scaling.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

struct Rgb {
    uint8_t r, g, b;
};

// The colour-graphics palette: 0 black, 1 cyan, 2 magenta, 3 white. The window, the web
// page (given it at start) and every PNG take their colours from here.
inline constexpr std::array<Rgb, 4> graphicsPalette{{{0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}}};

// The palette index a colour shows, or -1 when it is none of the four.
constexpr int graphicsPaletteIndex(uint8_t r, uint8_t g, uint8_t b) {
    for (int i = 0; i < 4; ++i)
        if (graphicsPalette[i].r == r && graphicsPalette[i].g == g && graphicsPalette[i].b == b) return i;
    return -1;
}

// `indices` holds width x height colour indices (0-3), row by row. Indices above 3 are
// drawn as colour 3. `transparentZero` makes colour 0 fully transparent (for icons).
std::vector<uint8_t> encodePng(const uint8_t* indices, int width, int height, int scale,
                               bool transparentZero = false);

// Writes the file; false (and nothing left half written) when it cannot be written.
bool writePng(const std::string& path, const uint8_t* indices, int width, int height, int scale,
              bool transparentZero = false);

}  // namespace rt
