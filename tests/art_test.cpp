// The pictures of the package as the programs build them from their built-in data: sizes
// and first words as the catalogue gives them, the tables read exactly, the
// given tables of the pointer and the times sign, and the digit strokes the lessons'
// flood fill relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtin/factsheet.h"
#include "builtin/longprod.h"
#include "builtin/menu.h"
#include "builtin/pointprod.h"
#include "builtin/prodsheet.h"
#include "builtin/start.h"
#include "builtin/timesdrill.h"
#include "runtime/data.h"
#include "runtime/image.h"
#include "runtime/screen.h"
#include "tests/support/case_names.h"
#include "tests/support/known_pictures.h"
#include "tests/support/screen_reader.h"

namespace {

using testkit::PrintTo;

using testkit::blockArt;

// One picture as its program builds it, from its catalogue row, with the two size words it
// must come out at.
struct PictureCase {
    const catalogue::Picture* row;
    int word0, word1;
};

const PictureCase banner{&catalogue::picture("bannerPicture"), 438, 31};
const PictureCase corner{&catalogue::picture("cornerPicture"), 102, 56};
const PictureCase header{&catalogue::picture("openingHeaderPicture"), 640, 51};
const PictureCase presents{&catalogue::picture("presentsPicture"), 326, 27};
const PictureCase pressKey{&catalogue::picture("pressKeyPicture"), 472, 22};
PictureCase digit(int d) { return {catalogue::find("digitPicture" + std::to_string(d)), 28, 14}; }
const PictureCase pointer{&catalogue::picture("pointerPicture"), 20, 6};
const PictureCase timesSign{&catalogue::picture("timesSignPicture"), 16, 8};
const PictureCase comma{&catalogue::picture("commaPicture"), 10, 5};
const PictureCase decimalsTitle{&catalogue::picture("decimalsTitlePicture"), 496, 24};
const PictureCase timesTablesTitle{&catalogue::picture("timesTablesTitlePicture"), 442, 36};
const PictureCase worksheetsTitle{&catalogue::picture("worksheetsTitlePicture"), 430, 27};
// The package's own (menu): at most 64 x 64 and 901 words.
const PictureCase guide{&catalogue::picture("guidePicture"), 108, 50};
const PictureCase done{&catalogue::picture("donePicture"), 80, 40};

rt::ImageBlock build(const PictureCase& c, rt::DataReader& data) {
    rt::ImageBlock block(std::size_t(c.row->capacity));
    rt::buildPicture(block, *c.row, data);
    return block;
}

// A program's data: the line its pictures start on, the pictures in data order, and how
// many items (texts and numbers) lie after them.
struct ProgramData {
    const char* program;
    std::string_view data;
    std::size_t firstLine;
    std::vector<PictureCase> pictures;
    std::size_t itemsAfter;
};

std::vector<ProgramData> programs() {
    return {
        {"start", builtin::start, 0,
         {corner, banner, header, presents, pressKey, digit(1), digit(2), digit(3), digit(4), digit(5),
          digit(6), digit(7), digit(8), digit(9), digit(0)},
         13 + 6 + 4},
        {"menu", builtin::menu, 0, {guide, done}, 0},
        {"longprod", builtin::longprod, 0, {timesSign, comma}, 4 + 5 + 6},
        {"pointprod", builtin::pointprod, 0, {timesSign, pointer, decimalsTitle}, 3},
        {"timesdrill", builtin::timesdrill, 1, {timesTablesTitle}, 0},
        {"factsheet", builtin::factsheet, 20, {worksheetsTitle}, 0},
        {"prodsheet", builtin::prodsheet, 0, {worksheetsTitle}, 0},
    };
}

void PrintTo(const ProgramData& p, std::ostream* os) { *os << p.program; }

class ArtProgramPicturesTest : public ::testing::TestWithParam<ProgramData> {};

TEST_P(ArtProgramPicturesTest, BuildToTheirCatalogueSizesAndReadExactlyTheirTables) {
    const ProgramData& p = GetParam();
    rt::DataReader data(p.data);
    data.restore(p.firstLine);
    for (const PictureCase& c : p.pictures) {
        SCOPED_TRACE(std::string(c.row->name));
        rt::ImageBlock block = build(c, data);
        EXPECT_EQ(block.word(0), c.word0);
        EXPECT_EQ(block.word(1), c.word1);
        EXPECT_TRUE(block.wellFormed());
        EXPECT_FALSE(data.exhausted());
        // The outer frame of pixels is blank except where a picture fills its whole
        // rectangle by design (the corner panel, the header's frame) and the small signs
        // whose rows are fixed: nothing is cut at an edge.
        std::string n(c.row->name);
        if (n != "cornerPicture" && n != "openingHeaderPicture" && n != "timesSignPicture" && n != "commaPicture") {
            int w = block.widthPixels(), h = block.heightRows();
            for (int x = 0; x < w; ++x) EXPECT_TRUE(block.pixel(x, 0) == 0 && block.pixel(x, h - 1) == 0) << "x " << x;
            for (int y = 0; y < h; ++y) EXPECT_TRUE(block.pixel(0, y) == 0 && block.pixel(w - 1, y) == 0) << "y " << y;
        }
    }
    EXPECT_EQ(data.itemsLeft(), p.itemsAfter);
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, ArtProgramPicturesTest, ::testing::ValuesIn(programs()),
                         [](const auto& info) { return std::string(info.param.program); });

TEST(ArtPointerPictureTest, IsTheWorkedExample) {
    rt::DataReader data(builtin::pointprod);
    data.restore(1);
    rt::ImageBlock b = build(pointer, data);
    EXPECT_EQ(b.word(0), 20);
    EXPECT_EQ(blockArt(b), testkit::pointerArt);
    const std::vector<int> table{6, 0, 0, 80, 21505, 1280, 5, 276, 64};
    data.restore(1);
    for (int v : table) EXPECT_EQ(data.readNumber(), v);
}

TEST(ArtTimesSignPictureTest, IsTheGivenTableInBothPrograms) {
    const std::vector<int> table{8, 3900, 3900, 15375, -4093, 15375, 3900, 3900};
    for (std::string_view program : {builtin::longprod, builtin::pointprod}) {
        rt::DataReader data(program);
        for (int v : table) EXPECT_EQ(data.readNumber(), v);
        data.restore(0);
        EXPECT_EQ(blockArt(build(timesSign, data)), testkit::timesSignArt);
    }
}

TEST(ArtCommaPictureTest, TopThreeRowsInColourThreeRowsThreeAndFourBlank) {
    rt::DataReader data(builtin::longprod);
    data.restore(1);
    rt::ImageBlock b = build(comma, data);
    int inked = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            int c = b.pixel(x, y);
            if (y >= 3) EXPECT_EQ(c, 0) << x << "," << y;
            else EXPECT_TRUE(c == 0 || c == 3) << x << "," << y;
            inked += c != 0;
        }
    EXPECT_GE(inked, 5);
}

TEST(ArtCornerPictureTest, PanelHasColourThreeAlongTheTopAndLeftAndColourOneInside) {
    rt::DataReader data(builtin::start);
    rt::ImageBlock b = build(corner, data);
    for (int x = 0; x < 51; ++x)
        for (int y = 0; y < 3; ++y) EXPECT_EQ(b.pixel(x, y), 3) << x << "," << y;
    for (int y = 0; y < 54; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(b.pixel(x, y), 3) << x << "," << y;
    int ones = 0, zeros = 0;
    for (int y = 3; y < 54; ++y)
        for (int x = 3; x < 51; ++x) {
            EXPECT_NE(b.pixel(x, y), 2);
            EXPECT_NE(b.pixel(x, y), 3);
            (b.pixel(x, y) == 1 ? ones : zeros)++;
        }
    EXPECT_GT(ones, zeros);  // a panel of colour 1 with a letter and a word cut into it
    EXPECT_GT(zeros, 200);
}

// ---- the opening header ---------------------------------------------------------------------

rt::ImageBlock openingHeader() {
    rt::DataReader data(builtin::start);
    build(corner, data);
    build(banner, data);
    return build(header, data);
}

// The words' shading is the word itself moved one and two pixels up and left (BRIGHT, in
// colour 2) or down and right (MINDS, in colour 1), under the word: a touched-up letter
// keeps its shading only when both were touched up together.
TEST(ArtOpeningHeaderTest, ShadingIsTheWordMovedOneAndTwoPixels) {
    const rt::ImageBlock b = openingHeader();
    auto white = [&](int x, int y) { return x >= 0 && x < 320 && y >= 0 && y < 51 && b.pixel(x, y) == 3; };
    for (int y = 6; y < 45; ++y)
        for (int x = 25; x < 300; ++x) {
            if (white(x, y)) continue;
            const bool first = x < 170;
            const int d = first ? 1 : -1;
            const bool shaded = white(x + d, y + d) || white(x + 2 * d, y + 2 * d);
            EXPECT_EQ(b.pixel(x, y), shaded ? (first ? 2 : 1) : 0) << "at " << x << "," << y;
        }
}

// Single pixels left over from touching up the letters, each plain to see at 4x.
TEST(ArtOpeningHeaderTest, LettersHaveNoStrayPixels) {
    struct Stray {
        int x, y, colour;
        const char* what;
    };
    const rt::ImageBlock b = openingHeader();
    for (const Stray& s : {Stray{72, 15, 0, "shading beyond the top of the R"},
                           Stray{104, 12, 0, "shading above the G"},
                           Stray{106, 14, 2, "white in the shading above the G"},
                           Stray{106, 18, 3, "a notch in the top of the G"},
                           Stray{195, 21, 3, "a hole in the M"},
                           Stray{263, 23, 1, "a white bump on the D"},
                           Stray{278, 14, 0, "white above the S"}})
        EXPECT_EQ(b.pixel(s.x, s.y), s.colour) << s.what << " at " << s.x << "," << s.y;
}

// ---- digits -----------------------------------------------------------------------------

class ArtDigitPictureTest : public ::testing::TestWithParam<int> {
protected:
    // digitPictures(d) as start builds them: 1 to 9, then 0.
    static rt::ImageBlock digitBlock(int d) {
        rt::DataReader data(builtin::start);
        for (const PictureCase& c : {corner, banner, header, presents, pressKey}) build(c, data);
        rt::ImageBlock b;
        for (int n = 1; n <= 10; ++n) {
            rt::ImageBlock built = build(digit(n % 10), data);
            if (n % 10 == d) b = built;
        }
        return b;
    }
};

// Columns 12 and 13 stay blank: answer digits stand 12 pixels apart, and a decimal point
// stands in column 13 with a black column between it and the digit.
TEST_P(ArtDigitPictureTest, StrokesAreOneShapeInRowsTwoToElevenAndColumnsThreeToEleven) {
    rt::ImageBlock b = digitBlock(GetParam());
    EXPECT_EQ(b.word(0), 28);
    EXPECT_EQ(b.word(1), 14);
    EXPECT_EQ(b.word(30), 0);  // the 30th table value lands outside the picture
    int strokes = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x) {
            int c = b.pixel(x, y);
            EXPECT_TRUE(c == 0 || c == 1) << x << "," << y;
            if (c) {
                ++strokes;
                EXPECT_TRUE(y >= 2 && y <= 11 && x >= 3 && x <= 11) << "stroke outside at " << x << "," << y << "\n"
                                                                  << blockArt(b);
            }
        }
    EXPECT_EQ(b.pixel(4, 3), 1);
    EXPECT_EQ(b.pixel(5, 3), 1);
    // Bold: vertical strokes three pixels thick give far more than a thin outline.
    EXPECT_GE(strokes, 40) << blockArt(b);
}

TEST_P(ArtDigitPictureTest, FloodFillFromFiveThreeTurnsExactlyTheDigitWhite) {
    // As the lessons do it (showDigit): exclusive-or on black, then paintRegion(x+5, y+3,
    // 3, 0), with other digits 16 pixels away on every side.
    rt::ImageBlock b = digitBlock(GetParam());
    rt::ImageBlock eight = digitBlock(8);
    rt::Screen s;
    const int x = 100, y = 80;
    for (int dy : {-16, 0, 16})
        for (int dx : {-16, 0, 16})
            if (dx || dy) s.drawImage(x + dx, y + dy, eight, rt::actionXor);
    s.drawImage(x, y, b, rt::actionXor);
    rt::Screen before = s;
    s.paintRegion(x + 5, y + 3, 3, 0);
    for (int py = 0; py < 200; ++py)
        for (int px = 0; px < 320; ++px) {
            bool inDigit = px >= x && px < x + 14 && py >= y && py < y + 14 && b.pixel(px - x, py - y) != 0;
            int want = inDigit ? 3 : before.pixel(px, py);
            ASSERT_EQ(s.pixel(px, py), want) << "pixel " << px << "," << py << "\n" << blockArt(b);
        }
}

TEST_P(ArtDigitPictureTest, HighlightAndUnhighlightGiveColourTwoThenThree) {
    rt::ImageBlock b = digitBlock(GetParam());
    rt::Screen s;
    s.drawImage(40, 40, b, rt::actionXor);
    s.paintRegion(45, 43, 3, 0);
    s.drawImage(40, 40, b, rt::actionXor);
    for (int py = 0; py < 14; ++py)
        for (int px = 0; px < 14; ++px) EXPECT_EQ(s.pixel(40 + px, 40 + py), b.pixel(px, py) ? 2 : 0);
    s.paintRegion(45, 43, 3, 0);
    for (int py = 0; py < 14; ++py)
        for (int px = 0; px < 14; ++px) EXPECT_EQ(s.pixel(40 + px, 40 + py), b.pixel(px, py) ? 3 : 0);
}

INSTANTIATE_TEST_SUITE_P(AllTen, ArtDigitPictureTest, ::testing::Range(0, 10),
                         [](const auto& info) { return "digit" + std::to_string(info.param); });

TEST(ArtDigitPicturesTest, AreTenDifferentPictures) {
    rt::DataReader data(builtin::start);
    for (const PictureCase& c : {corner, banner, header, presents, pressKey}) build(c, data);
    std::vector<std::string> seen;
    for (int n = 1; n <= 10; ++n) {
        std::string art = blockArt(build(digit(n % 10), data));
        for (const std::string& other : seen) EXPECT_NE(art, other);
        seen.push_back(art);
    }
}

}  // namespace

// ---- the PNG writer of the gallery and the icon ------------------------------------------

#include "runtime/checksum.h"
#include "runtime/png.h"

namespace {

uint32_t bigEndian(const std::vector<uint8_t>& b, std::size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

TEST(RuntimePngWriterTest, ChecksumsMatchTheirStandardCheckValues) {
    const std::string nine = "123456789", wiki = "Wikipedia";
    EXPECT_EQ(rt::crc32(reinterpret_cast<const uint8_t*>(nine.data()), nine.size()), 0xCBF43926u);
    EXPECT_EQ(rt::adler32(reinterpret_cast<const uint8_t*>(wiki.data()), wiki.size()), 0x11E60398u);
}

TEST(RuntimePngWriterTest, WritesAScaledPaletteImageWithSoundChunks) {
    const std::vector<uint8_t> pixels{0, 1, 2, 3, 3, 2};  // 3 x 2
    std::vector<uint8_t> png = rt::encodePng(pixels.data(), 3, 2, 4);
    ASSERT_GT(png.size(), 8u + 25u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    EXPECT_EQ(bigEndian(png, 16), 12u);  // width 3 x 4
    EXPECT_EQ(bigEndian(png, 20), 8u);   // height 2 x 4
    EXPECT_EQ(png[24], 8);               // bit depth
    EXPECT_EQ(png[25], 3);               // palette colour
    std::vector<std::string> chunks;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        uint32_t length = bigEndian(png, at);
        ASSERT_LE(at + 12 + length, png.size());
        chunks.emplace_back(png.begin() + long(at + 4), png.begin() + long(at + 8));
        EXPECT_EQ(rt::crc32(png.data() + at + 4, length + 4), bigEndian(png, at + 8 + length)) << chunks.back();
        at += 12 + length;
    }
    EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
}

}  // namespace
