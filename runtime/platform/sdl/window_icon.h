// The package's icon for the window (the taskbar shows it), drawn from art/icon.txt.
#pragma once

#include <cstdint>

namespace rt {

struct IconArt {
    int width, height;
    const uint8_t* indices;  // colour indices row by row; 0 is transparent
};

extern const IconArt iconArt;

}  // namespace rt
