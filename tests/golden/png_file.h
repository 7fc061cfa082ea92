// Reads the palette PNG files of the golden screens back into colour indices, with zlib
// (not the package's own encoder) doing the inflating.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/png.h"

namespace golden {

struct Picture {
    int width = 0, height = 0;
    std::vector<rt::Rgb> pixels;  // row by row
};

// Nothing when the file is missing or is not an 8-bit palette PNG without interlacing.
std::optional<Picture> readPng(const std::string& path);

}  // namespace golden
