#include <gtest/gtest.h>

#include "runtime/data.h"
#include "runtime/image.h"
#include "runtime/screen.h"
#include "tests/support/known_pictures.h"
#include "tests/support/screen_reader.h"

namespace {

using testkit::blockArt;

TEST(RuntimeImageBlockTest, WorkedExampleGivesTheCaret) {
    rt::DataReader data("6, 0, 0, 80, 21505, 1280, 5, 276, 64\n");
    rt::ImageBlock pointer(31);
    for (int i = 0; i < 31; ++i) pointer.setWord(i, 0xFFFF);  // leftovers must not survive
    rt::buildPicture(pointer, 40, 109, 49, 114, -1, {{10, 30}}, {{1, 9}}, data);
    EXPECT_EQ(pointer.word(0), 20);
    EXPECT_EQ(pointer.word(1), 6);
    EXPECT_EQ(blockArt(pointer), testkit::pointerArt);
    EXPECT_EQ(data.itemsLeft(), 0u);
}

TEST(RuntimeImageBlockTest, TableNumbersStandForTheirSixteenBitPatterns) {
    // -193 is FF3F: bytes 3F then FF; -26215 is the stripe 2,1,2,1.
    rt::DataReader data("-193, -26215\n");
    rt::ImageBlock b(4);
    rt::buildPicture(b, 0, 0, 7, 0, 1, {}, {{2, 3}}, data);
    EXPECT_EQ(blockArt(b), ".3333333\n");
    EXPECT_EQ(b.word(3), 0x9999);
}

TEST(RuntimeImageBlockTest, RowsRunOnWithoutWordAlignment) {
    // 51 pixels: 13 bytes a row, so row 1 starts in the high byte of word 8.
    rt::ImageBlock b(40);
    rt::Screen s;
    s.captureImage(0, 0, 50, 2, b);
    b.setWord(8, 0xC000);  // high byte 0xC0: the first pixel of row 1 is colour 3
    EXPECT_EQ(b.pixel(0, 1), 3);
    EXPECT_EQ(b.pixel(0, 0), 0);
    EXPECT_EQ(b.rowBytes(), 13);
}

TEST(RuntimeImageBlockTest, FillBitsAreNeverDrawn) {
    // 14 pixels: 4 bytes a row, the last two pixel positions are fill bits.
    rt::ImageBlock b(31);
    rt::Screen s;
    s.captureImage(0, 0, 13, 13, b);
    for (int i = 2; i < 31; ++i) b.setWord(i, 0xFFFF);
    rt::Screen target;
    target.drawImage(100, 100, b, rt::actionOverwrite);
    EXPECT_EQ(testkit::countColour(target, 0, 0, 319, 199, 3), 14 * 14);
}

TEST(RuntimeDataReaderTest, NumbersAndTextsInOneListWithRestoreToALine) {
    rt::DataReader data("1, 2, 3\n  Good work , That's it\n-1,32767\n");
    EXPECT_EQ(data.readNumber(), 1);
    EXPECT_EQ(data.readNumber(), 2);
    EXPECT_EQ(data.readNumber(), 3);
    EXPECT_EQ(data.readText(), "Good work");
    data.restore(2);
    EXPECT_EQ(data.readNumber(), -1);
    data.restore(1);
    EXPECT_EQ(data.readText(), "Good work");
    EXPECT_EQ(data.readText(), "That's it");
    EXPECT_EQ(data.readNumber(), -1);
    EXPECT_EQ(data.readNumber(), 32767);
    EXPECT_FALSE(data.exhausted());
    EXPECT_EQ(data.readNumber(), 0);  // past the end: 0, never beyond the data
    EXPECT_TRUE(data.exhausted());
    EXPECT_EQ(data.readText(), "");
}

}  // namespace
