// Pictures the tests know pixel for pixel, as text art: one character a pixel, its colour
// 0-3 with "." for 0.
#pragma once

namespace testkit {

// pointprod's pointerPicture: the worked example of how a picture table becomes an image.
inline constexpr const char* pointerArt =
    "..........\n"
    "....11....\n"
    "...1111...\n"
    "..11..11..\n"
    ".11....11.\n"
    "..........\n";

// The times sign that longprod and pointprod draw between the factors.
inline constexpr const char* timesSignArt =
    ".33...33\n"
    ".33...33\n"
    "..33.33.\n"
    "...333..\n"
    "..33.33.\n"
    ".33...33\n"
    ".33...33\n"
    "........\n";

}  // namespace testkit
