// The picture catalogue, as data: for every picture the
// capture rectangle that gives its size, the height word (or -1: from the table), the zero
// runs and the table runs of buildPicture, and the capacity of the array it lives in.
// The only place these numbers are written: the programs build their pictures from it
// (rt::buildPicture), the build step (tools/artgen.cpp) checks every art source under
// art/pictures/ against it, and the gallery and the tests read it.
//
// guidePicture and donePicture are the package's own (`menu` fills them):
//   guidePicture  (0,0)-(53,49) -> 54 x 50, 14 bytes a row, height from the table,
//                 table run 1-351 (351 values, the first being 50), zero run 352-900.
//   donePicture   (0,0)-(39,39) -> 40 x 40, 10 bytes a row, height from the table,
//                 table run 1-201 (201 values, the first being 40), zero run 202-900.
// Both stay within 64 x 64 pixels and within the 901 words of their arrays.
#pragma once

#include <array>
#include <string_view>

namespace catalogue {

struct Run {
    int first = 0, last = -1;  // inclusive word indices; last < first means "no run"
    constexpr int count() const { return last - first + 1; }
};

struct Picture {
    std::string_view name;   // as written in a data manifest and as the art file is named
    std::string_view owner;  // the program(s) that build it
    int x1, y1, x2, y2;      // capture rectangle: gives the size
    int height;              // the height word, or -1 when the table's first value gives it
    std::array<Run, 2> zeroRuns;
    std::array<Run, 2> tableRuns;
    int capacity;            // words of the array it lives in

    constexpr int widthPixels() const { return x2 - x1 + 1; }
    constexpr int heightRows() const { return y2 - y1 + 1; }
    constexpr int rowBytes() const { return (2 * widthPixels() + 7) / 8; }
    constexpr int pixelWords() const { return (heightRows() * rowBytes() + 1) / 2; }
    constexpr int tableValues() const { return tableRuns[0].count() + tableRuns[1].count(); }
};

constexpr Run none{0, -1};

// clang-format off
inline constexpr std::array<Picture, 23> pictures{{
    {"bannerPicture",        "start",     78, 15, 296,  45, 31, {{{2, 84}, {812, 1000}}}, {{{85, 811}, none}}, 1001},
    {"cornerPicture",        "start",      0,  0,  50,  55, -1, {{{353, 500}, none}},     {{{1, 352}, none}},  501},
    {"openingHeaderPicture", "start",      0,  0, 319,  50, -1, {{none, none}},           {{{1, 2038}, none}}, 2151},
    {"presentsPicture",      "start",     82, 79, 244, 105, 27, {{{2, 21}, none}},        {{{22, 534}, none}}, 601},
    {"pressKeyPicture",      "start",     46, 171, 281, 192, 22, {{{2, 38}, none}},       {{{39, 621}, none}}, 701},
    {"digitPicture0",        "start",     22, 114, 35, 127, -1, {{none, none}},           {{{1, 30}, none}},   31},
    {"digitPicture1",        "start",     22, 114, 35, 127, -1, {{none, none}},           {{{1, 30}, none}},   31},
    {"digitPicture2",        "start",     22, 114, 35, 127, -1, {{none, none}},           {{{1, 30}, none}},   31},
    {"digitPicture3",        "start",     22, 114, 35, 127, -1, {{none, none}},           {{{1, 30}, none}},   31},
    {"digitPicture4",        "start",     22, 114, 35, 127, -1, {{none, none}},           {{{1, 30}, none}},   31},
    {"digitPicture5",        "start",     22, 114, 35, 127, -1, {{none, none}},           {{{1, 30}, none}},   31},
    {"digitPicture6",        "start",     22, 114, 35, 127, -1, {{none, none}},           {{{1, 30}, none}},   31},
    {"digitPicture7",        "start",     22, 114, 35, 127, -1, {{none, none}},           {{{1, 30}, none}},   31},
    {"digitPicture8",        "start",     22, 114, 35, 127, -1, {{none, none}},           {{{1, 30}, none}},   31},
    {"digitPicture9",        "start",     22, 114, 35, 127, -1, {{none, none}},           {{{1, 30}, none}},   31},
    {"pointerPicture",       "pointprod", 40, 109, 49, 114, -1, {{{10, 30}, none}},       {{{1, 9}, none}},    31},
    {"timesSignPicture",     "pointprod longprod", 0, 72, 7, 79, -1, {{none, none}},      {{{1, 8}, none}},    51},
    {"commaPicture",         "longprod",   1, 77,   5,  81, -1, {{{6, 20}, none}},        {{{1, 5}, none}},    51},
    {"decimalsTitlePicture", "pointprod", 51, 143, 298, 166, 24, {{{2, 63}, {671, 700}}}, {{{64, 670}, none}}, 1201},
    {"timesTablesTitlePicture", "timesdrill", 75, 17, 295, 52, 36, {{{2, 58}, {591, 1199}}}, {{{59, 590}, {781, 952}}}, 1201},
    {"worksheetsTitlePicture", "factsheet prodsheet", 78, 75, 292, 101, 27, {{{2, 55}, {703, 800}}}, {{{56, 702}, none}}, 1201},
    {"guidePicture",         "menu",       0,  0,  53,  49, -1, {{{352, 900}, none}},     {{{1, 351}, none}},  901},
    {"donePicture",          "menu",       0,  0,  39,  39, -1, {{{202, 900}, none}},     {{{1, 201}, none}},  901},
}};
// clang-format on

constexpr const Picture* find(std::string_view name) {
    for (const Picture& p : pictures)
        if (p.name == name) return &p;
    return nullptr;
}

// The row of a picture the code names: a name the catalogue lacks does not compile.
// (No pointer is compared with null here: under the undefined-behaviour sanitizer GCC does
// not take such a comparison as a constant expression.)
consteval const Picture& picture(std::string_view name) {
    for (const Picture& p : pictures)
        if (p.name == name) return p;
    throw "a picture the catalogue does not list";
}

// The table lengths as the catalogue counts them, checked against the runs above.
static_assert(picture("bannerPicture").tableValues() == 727);
static_assert(picture("cornerPicture").tableValues() == 352);
static_assert(picture("openingHeaderPicture").tableValues() == 2038);
static_assert(picture("presentsPicture").tableValues() == 513);
static_assert(picture("pressKeyPicture").tableValues() == 583);
static_assert(picture("digitPicture0").tableValues() == 30);
static_assert(picture("pointerPicture").tableValues() == 9);
static_assert(picture("timesSignPicture").tableValues() == 8);
static_assert(picture("commaPicture").tableValues() == 5);
static_assert(picture("decimalsTitlePicture").tableValues() == 607);
static_assert(picture("timesTablesTitlePicture").tableRuns[0].count() == 532 && picture("timesTablesTitlePicture").tableRuns[1].count() == 172);
static_assert(picture("worksheetsTitlePicture").tableValues() == 647);
static_assert(2 + picture("guidePicture").pixelWords() <= 352 && 2 + picture("donePicture").pixelWords() <= 202);


}  // namespace catalogue
