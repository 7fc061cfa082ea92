// The built-in data of every program of the package: one ordered list of numbers and
// texts, generated at build time by tools/artgen from the program's data
// manifest (<program>/builtin.data, worksheets/<program>.data) and the pixel art under
// art/. Read it with rt::DataReader. Each manifest item starts a new line; a picture's
// table runs lie in lines of ten values, each run starting a new line; the generated
// source lists the line where each item begins.
#pragma once

#include <string_view>

namespace builtin {

extern const std::string_view start;       // corner, banner, header, PRESENTS, key prompt, digits 1-9 and 0, word lists
extern const std::string_view menu;        // guidePicture, donePicture
extern const std::string_view longprod;    // times sign, comma, option names, column names, check messages
extern const std::string_view pointprod;   // times sign, pointer, title, option names
extern const std::string_view timesdrill;  // option names, title (532 then 172 values)
extern const std::string_view factsheet;   // option names, 100 factor pairs, 81 division pairs, title
extern const std::string_view prodsheet;   // title

}  // namespace builtin
