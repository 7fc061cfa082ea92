// A small PNG writer for pictures and screens of the package: colour indices 0-3 in, a
// palette PNG out (deflate with fixed codes and simple matches), each pixel scaled to a square of `scale` pixels.
// The gallery, the golden screens, the window's screenshots and the icon all go through it,
// so every PNG of the package has the same palette and scaling.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/screen.h"

namespace rt {

// `indices` holds width x height colour indices (0-3), row by row. Indices above 3 are
// drawn as colour 3. `transparentZero` makes colour 0 fully transparent (for icons).
std::vector<uint8_t> encodePng(const uint8_t* indices, int width, int height, int scale,
                               bool transparentZero = false);

// Writes the file; false (and nothing left half written) when it cannot be written.
bool writePng(const std::string& path, const uint8_t* indices, int width, int height, int scale,
              bool transparentZero = false);

}  // namespace rt
