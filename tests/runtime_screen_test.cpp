/*
 * Draws on a 320 by 200 screen of four colours held in memory and reads the pixels back, either as
 * rows of digits with a dot for colour 0 or as a count of one colour. The tests go from lines and
 * boxes through region painting to image blocks, which are captured from one screen and drawn on
 * another. Shapes that reach past an edge are clipped, whereas images and captures that do so are
 * refused whole and report false.
 */
#include <gtest/gtest.h>

#include "runtime/screen.h"
#include "tests/support/screen_reader.h"

namespace {

using rt::LineShape;
using rt::Screen;
using testkit::pixelArt;

TEST(RuntimeScreenTest, LineIncludesBothEndsAndClipsOffScreen) {
    Screen s;
    s.drawLine(0, 0, 3, 0, 2, LineShape::line);
    EXPECT_EQ(pixelArt(s, 0, 0, 4, 0), "2222.\n");
    // Of the fifteen pixels from 316 to 330, the four up to 319 are drawn.
    s.drawLine(316, 199, 330, 199, 1, LineShape::line);
    EXPECT_EQ(pixelArt(s, 315, 199, 319, 199), ".1111\n");
    Screen diagonal;
    diagonal.drawLine(0, 0, 3, 3, 3, LineShape::line);
    EXPECT_EQ(pixelArt(diagonal, 0, 0, 3, 3), "3...\n.3..\n..3.\n...3\n");
}

TEST(RuntimeScreenTest, BoxOutlineAndFilledBox) {
    Screen s;
    s.drawLine(1, 1, 4, 3, 3, LineShape::box);
    EXPECT_EQ(pixelArt(s, 0, 0, 5, 4), "......\n.3333.\n.3..3.\n.3333.\n......\n");
    s.drawLine(0, 190, 320, 200, 2, LineShape::filledBox);  // clipped at the edges
    EXPECT_EQ(testkit::countColour(s, 0, 190, 319, 199, 2), 320 * 10);
}

TEST(RuntimeScreenTest, PaintRegionFillsExactlyTheInsideOfABox) {
    Screen s;
    s.drawLine(10, 10, 20, 16, 3, LineShape::box);
    s.setPixel(15, 13, 1);  // a pixel of another colour inside is painted over too
    // The last two arguments are the paint colour and the border colour; painting stops at the
    // border colour alone, which is why the pixel of colour 1 is no obstacle.
    s.paintRegion(12, 12, 2, 3);
    EXPECT_EQ(testkit::countColour(s, 11, 11, 19, 15, 2), 9 * 5);
    // The same count over the whole screen shows that no paint leaked out. The outline keeps its
    // 32 pixels: two rows of 11 and two sides of 5.
    EXPECT_EQ(testkit::countColour(s, 0, 0, 319, 199, 2), 9 * 5);
    EXPECT_EQ(testkit::countColour(s, 0, 0, 319, 199, 3), 2 * 11 + 2 * 5);
}

TEST(RuntimeScreenTest, PaintRegionFromBorderOrPaintColourDoesNothing) {
    Screen s;
    s.drawLine(0, 0, 5, 5, 3, LineShape::box);
    auto before = s.pixels();
    // The first start point lies on the outline, the second off the screen.
    s.paintRegion(0, 0, 2, 3);
    s.paintRegion(-1, 0, 2, 3);
    EXPECT_EQ(s.pixels(), before);
}

TEST(RuntimeScreenTest, PaintRegionFillsAWholeOpenScreen) {
    Screen s;
    // No pixel has the border colour here, so the screen edges have to stop the fill.
    s.paintRegion(160, 100, 1, 3);
    EXPECT_EQ(testkit::countColour(s, 0, 0, 319, 199, 1), 320 * 200);
}

// Captures a block 9 wide and 8 high that holds all four colours. At four pixels a byte a row
// takes 3 bytes, the last mostly fill bits, so drawing it also exercises a width that does not end
// on a byte.
struct XorFixture {
    Screen screen;
    rt::ImageBlock block{40};
    XorFixture() {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 9; ++x) screen.setPixel(100 + x, 50 + y, (x + y) % 4);
        screen.captureImage(100, 50, 108, 57, block);
    }
};

TEST(RuntimeScreenTest, ExclusiveOrTwiceRestoresTheScreen) {
    XorFixture f;
    Screen s;
    // A background with all four colours makes each kind of pixel pair likely to meet. Applying
    // the same value twice cancels out: 3 xor 1 is 2, and 2 xor 1 is 3 again.
    for (int i = 0; i < 320; ++i) s.setPixel(i, 20 + i % 30, i % 4);
    auto before = s.pixels();
    ASSERT_TRUE(s.drawImage(30, 20, f.block, rt::actionXor));
    EXPECT_NE(s.pixels(), before);
    ASSERT_TRUE(s.drawImage(30, 20, f.block, rt::actionXor));
    EXPECT_EQ(s.pixels(), before);
}

TEST(RuntimeScreenTest, OverwriteReplacesAndOrMerges) {
    XorFixture f;
    Screen s;
    s.drawLine(0, 0, 8, 7, 2, LineShape::filledBox);
    s.drawImage(0, 0, f.block, rt::actionOverwrite);
    EXPECT_EQ(pixelArt(s, 0, 0, 8, 7), pixelArt(f.screen, 100, 50, 108, 57));
    Screen o;
    o.drawLine(0, 0, 8, 7, 2, LineShape::filledBox);
    o.drawImage(0, 0, f.block, rt::actionOr);
    // Over colour 2, a block pixel of 1 gives 3, while 0 and 2 leave 2.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(o.pixel(x, y), 2 | ((x + y) % 4));
}

TEST(RuntimeScreenTest, ImagesReachingPastAnEdgeAreRefusedWithoutDrawing) {
    XorFixture f;
    Screen s;
    // A screen of colour 2, so that any part of the block drawn would show.
    s.drawLine(0, 0, 319, 199, 2, LineShape::filledBox);
    const auto before = s.pixels();
    // The last column is x + 8 and the last row y + 7: 312 reaches column 320 and 193 reaches row
    // 200, each one too far. In the last pair only the row is out of range, since 305 ends at
    // column 313.
    for (auto [x, y] : {std::pair{312, 0}, {0, 193}, {-1, 0}, {0, -1}, {305, 195}})
        EXPECT_FALSE(s.drawImage(x, y, f.block, rt::actionOverwrite)) << x << "," << y;
    // An unknown action number is refused as well, even where the block fits.
    EXPECT_FALSE(s.drawImage(0, 0, f.block, 7));
    EXPECT_EQ(s.pixels(), before);
    EXPECT_TRUE(s.drawImage(311, 192, f.block, rt::actionOverwrite));  // just fits
    EXPECT_NE(s.pixels(), before);
}

TEST(RuntimeScreenTest, CaptureRefusesRectanglesOffScreenOrTooLargeForTheBlock) {
    Screen s;
    rt::ImageBlock small(4);
    EXPECT_FALSE(s.captureImage(0, 0, 50, 50, small));
    EXPECT_FALSE(s.captureImage(0, 0, 320, 10, small));
    // A refused capture leaves the size words as they were.
    EXPECT_EQ(small.word(0), 0);
    EXPECT_TRUE(s.captureImage(0, 0, 7, 1, small));  // 8 x 2: 2 bytes a row, 2 words
    // Word 0 holds the width in bits, 8 pixels of 2 bits, and word 1 the number of rows. With
    // these two and the two words of pixels the block of 4 is exactly full.
    EXPECT_EQ(small.word(0), 16);
    EXPECT_EQ(small.word(1), 2);
}

TEST(RuntimeScreenTest, EmptyBlockDrawsNothing) {
    Screen s;
    rt::ImageBlock empty(31);
    auto before = s.pixels();
    // Size words of zero are a valid, empty picture, so the call succeeds.
    EXPECT_TRUE(s.drawImage(10, 10, empty, rt::actionXor));
    EXPECT_EQ(s.pixels(), before);
}

TEST(RuntimeScreenTest, BlockWhoseSizeWordsExceedItsCapacityIsRefused) {
    Screen s;
    rt::ImageBlock lying(10);
    lying.setWord(0, 200);
    lying.setWord(1, 50);
    // These words claim 100 pixels by 50 rows: 25 bytes a row, 1250 bytes in all, far more than
    // ten words hold. The size must be checked before any pixel is read.
    EXPECT_FALSE(s.drawImage(0, 0, lying, rt::actionOverwrite));
}

}  // namespace
