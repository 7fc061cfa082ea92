// The package's own 8 x 8 character font, generated from art/font.txt. Bit 7 of each row
// byte is the leftmost pixel. Codes 1-6 are the object symbols; 32-126 printable ASCII.
#pragma once

#include <cstdint>

namespace rt {

extern const uint8_t fontGlyphs[128][8];

}  // namespace rt
