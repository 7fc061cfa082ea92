// The kit's picture reading, on screens drawn the way the lessons draw: a digit picture
// put down and painted white from inside its stroke.
#include <gtest/gtest.h>

#include "tests/e2e/pictures.h"

namespace {

using e2e::packageValues;

void drawWhiteDigit(rt::Screen& screen, int digit, int x, int y) {
    screen.drawImage(x, y, packageValues().digitPictures[std::size_t(digit)], rt::actionOverwrite);
    screen.paintRegion(x + 4, y + 3, 3, 0);
}

TEST(EndToEndPictures, ReadsEveryDigitAndNothingElse) {
    rt::Screen screen;
    for (int d = 0; d < 10; ++d) drawWhiteDigit(screen, d, 10 + 16 * d, 20);
    EXPECT_EQ(e2e::readDigits(screen, 10, 20, 10), "0123456789");
    EXPECT_EQ(e2e::readDigits(screen, 10, 60, 10), "") << "empty boxes read as nothing";

    // A digit not yet painted white (still colour 1) is no digit yet.
    screen.drawImage(10, 60, packageValues().digitPictures[7], rt::actionOverwrite);
    EXPECT_EQ(e2e::readDigit(screen, 10, 60), std::nullopt);
    // Half a box off is no digit either.
    EXPECT_EQ(e2e::readDigit(screen, 17, 20), std::nullopt);
}

TEST(EndToEndPictures, ReadsDigitsThatOverlapByTwoColumns) {
    // Answer digits 12 pixels apart: each later one overwrites the last two columns of the
    // one before.
    for (int first = 0; first < 10; ++first) {
        rt::Screen screen;
        drawWhiteDigit(screen, first, 100, 100);
        drawWhiteDigit(screen, 9 - first, 112, 100);
        EXPECT_EQ(e2e::readDigits(screen, 100, 100, 2, 12), std::to_string(first) + std::to_string(9 - first));
    }
}

TEST(EndToEndPictures, FindsAPictureOnlyAtItsPlace) {
    rt::Screen screen;
    const rt::ImageBlock& prompt = packageValues().pressKeyPicture;
    screen.drawImage(41, 171, prompt, rt::actionOverwrite);
    EXPECT_TRUE(e2e::showsPicture(screen, prompt, 41, 171));
    EXPECT_FALSE(e2e::showsPicture(screen, prompt, 46, 171));
    screen.setPixel(41 + prompt.widthPixels() - 1, 171 + prompt.heightRows() - 1, 2);
    EXPECT_FALSE(e2e::showsPicture(screen, prompt, 41, 171)) << "one pixel off";
}

}  // namespace
