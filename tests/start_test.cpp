// The launcher `start` run whole on the headless platform: it hands over to
// menu with the opening screen, the shared pictures and the word lists in the block.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "builtin/start.h"
#include "runtime/data.h"
#include "runtime/handover.h"
#include "runtime/platform/headless/headless.h"
#include "runtime/runtime.h"
#include "start/start.h"
#include "tests/support/case_names.h"
#include "tests/support/screen_reader.h"

namespace {

using testkit::PrintTo;

class StartTest : public ::testing::Test {
protected:
    // Runs the whole program before each test body, so the tests only look at what it left behind:
    // the way the run ended, the last frame and the decoded block. A fresh platform each time
    // keeps one test's run out of the next.
    void SetUp() override {
        end = platform.run([this] {
            rt::startMachine(platform, "start");
            start::runStart();
        });
        // Stays empty when the bytes do not decode, which is why each test that looks into the
        // block first asserts has_value().
        block = rt::decodeHandOver(end.block);
    }

    rt::HeadlessPlatform platform;
    rt::RunEnd end;
    std::optional<rt::HandOverBlock> block;
};

// No key is ever typed here, so a start that waited for one would end out of keys instead of with
// a hand-over.
TEST_F(StartTest, HandsOverToMenuWithoutReadingAKey) {
    EXPECT_EQ(end.why, rt::RunEnd::Why::handOver);
    EXPECT_EQ(end.program, "menu");
    ASSERT_TRUE(block.has_value());
}

struct ListEntry {
    const char* list;
    int index;
    const char* text;
};

// ListEntry has no `name` member, so testkit's PrintTo template does not accept it; this one
// prints a case as, say, praiseWords[3].
void PrintTo(const ListEntry& e, std::ostream* os) { *os << e.list << "[" << e.index << "]"; }

class StartWordListTest : public StartTest, public ::testing::WithParamInterface<ListEntry> {};

TEST_P(StartWordListTest, EntryIsFilled) {
    ASSERT_TRUE(block.has_value());
    const rt::HandOverValues& v = block->values;
    const ListEntry& e = GetParam();
    std::string list = e.list;
    // Any list name other than the first three reads endChoices, so a case for another list needs
    // its own branch here. The at() calls throw on an index past the end, which fails the test
    // instead of reading stray memory.
    std::string actual = list == "optionNames"    ? v.optionNames.at(std::size_t(e.index))
                         : list == "choiceLabels" ? v.choiceLabels.at(std::size_t(e.index))
                         : list == "praiseWords"  ? v.praiseWords.at(std::size_t(e.index))
                                                  : v.endChoices.at(std::size_t(e.index));
    EXPECT_EQ(actual, e.text);
}

// Slot 0 of each list is expected empty, as the texts count from 1. The lambda builds names like
// praiseWords3, since gtest takes no brackets in a test name; a list and index pair may therefore
// appear only once.
INSTANTIATE_TEST_SUITE_P(
    Part31, StartWordListTest,
    ::testing::Values(ListEntry{"optionNames", 0, ""}, ListEntry{"optionNames", 1, "Demonstration"},
                      ListEntry{"optionNames", 2, "Examples with help"}, ListEntry{"optionNames", 3, "Do it yourself"},
                      ListEntry{"optionNames", 4, "Flash cards"}, ListEntry{"optionNames", 5, ""},
                      ListEntry{"choiceLabels", 0, ""}, ListEntry{"choiceLabels", 1, "1"},
                      ListEntry{"choiceLabels", 5, "5"}, ListEntry{"choiceLabels", 9, "9"},
                      ListEntry{"praiseWords", 0, ""}, ListEntry{"praiseWords", 1, "Good work"},
                      ListEntry{"praiseWords", 2, "Good job"}, ListEntry{"praiseWords", 3, "That's it"},
                      ListEntry{"praiseWords", 4, "Nice work"}, ListEntry{"praiseWords", 5, "Well done"},
                      ListEntry{"praiseWords", 6, "Fantastic!"}, ListEntry{"endChoices", 0, ""},
                      ListEntry{"endChoices", 1, "Play this game again."}, ListEntry{"endChoices", 2, "Play another game."},
                      ListEntry{"endChoices", 3, "Let someone else play."}, ListEntry{"endChoices", 4, "Exit to DOS."}),
    [](const auto& info) { return std::string(info.param.list) + std::to_string(info.param.index); });

TEST_F(StartTest, EveryChoiceLabelIsItsDigit) {
    ASSERT_TRUE(block.has_value());
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(block->values.choiceLabels[std::size_t(i)], std::to_string(i));
}

TEST_F(StartTest, SharedPicturesHaveTheirCatalogueSizes) {
    ASSERT_TRUE(block.has_value());
    const rt::HandOverValues& v = block->values;
    // Word 0 holds the width in bits at two bits a pixel and word 1 the height in rows. The
    // banner's 438 is 219 pixels, which with its 31 rows fills x 43 to 261 and y 120 to 150 on the
    // opening screen.
    EXPECT_EQ(v.pressKeyPicture.word(0), 472);
    EXPECT_EQ(v.pressKeyPicture.word(1), 22);
    EXPECT_EQ(v.bannerPicture.word(0), 438);
    EXPECT_EQ(v.bannerPicture.word(1), 31);
    EXPECT_EQ(v.cornerPicture.word(0), 102);
    EXPECT_EQ(v.cornerPicture.word(1), 56);
    for (int d = 0; d < 10; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(v.digitPictures[std::size_t(d)].word(0), 28);
        EXPECT_EQ(v.digitPictures[std::size_t(d)].word(1), 14);
    }
    // Left to their owners: menu's two pictures, each program's title.
    EXPECT_EQ(v.guidePicture.word(0), 0);
    EXPECT_EQ(v.donePicture.word(0), 0);
    EXPECT_EQ(v.programTitlePicture.word(0), 0);
}

TEST_F(StartTest, OpeningScreenHoldsOnlyTheThreePictures) {
    const rt::Screen& screen = platform.lastFrame();
    struct Rect {
        int x1, y1, x2, y2;
    };
    // Both corners belong to the rectangle, hence the + 1 in the area below: the banner covers 219
    // * 31 = 6789 pixels.
    const Rect header{0, 0, 319, 50}, presents{82, 69, 244, 95}, banner{43, 120, 261, 150};
    auto inside = [](const Rect& r, int x, int y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; };
    int outside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (screen.pixel(x, y) != 0 && !inside(header, x, y) && !inside(presents, x, y) && !inside(banner, x, y))
                ++outside;
    EXPECT_EQ(outside, 0);
    for (const Rect& r : {header, presents, banner}) {
        int area = (r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1);
        // Colour 0 is the background, so what remains is drawn pixels. The floor of 300 only shows
        // that something was drawn in each place; the next test compares the banner pixel by
        // pixel.
        int inked = area - testkit::countColour(screen, r.x1, r.y1, r.x2, r.y2, 0);
        EXPECT_GT(inked, 300) << "picture at " << r.x1 << "," << r.y1;
    }
    EXPECT_EQ(testkit::findRow(screen, "Loading"), 0) << testkit::screenText(screen);
}

TEST_F(StartTest, BannerOnTheScreenIsTheSharedBannerPicture) {
    ASSERT_TRUE(block.has_value());
    const rt::Screen& screen = platform.lastFrame();
    const rt::ImageBlock& banner = block->values.bannerPicture;
    // The picture's own size bounds the loops, and 43, 120 is where its top left corner lies on
    // the screen. ASSERT stops at the first wrong pixel rather than reporting thousands.
    for (int y = 0; y < banner.heightRows(); ++y)
        for (int x = 0; x < banner.widthPixels(); ++x)
            ASSERT_EQ(screen.pixel(43 + x, 120 + y), banner.pixel(x, y)) << x << "," << y;
}

TEST_F(StartTest, SharedPicturesAreTheTablesOfStartsData) {
    // The data lies corner, banner, header, PRESENTS, key prompt, digits 1-9 and 0; start
    // builds the banner first, so each table must still land in its own picture.
    ASSERT_TRUE(block.has_value());
    const rt::HandOverValues& v = block->values;
    rt::DataReader data(builtin::start);
    // Both ends are included, so a call uses up last - first + 1 numbers, 352 for the corner, and
    // the next call goes on from there. The calls must keep the order of the data. ASSERT leaves
    // only the lambda, so after a mismatch the later tables are read out of step and the first
    // failure is the one that counts. The cast lets a negative number match its 16-bit pattern, -1
    // as 65535.
    auto expectTable = [&](const rt::ImageBlock& b, int first, int last, const char* what) {
        for (int w = first; w <= last; ++w) ASSERT_EQ(b.word(std::size_t(w)), uint16_t(data.readNumber())) << what << " word " << w;
    };
    expectTable(v.cornerPicture, 1, 352, "corner");
    expectTable(v.bannerPicture, 85, 811, "banner");
    // These 2551 numbers must be read past exactly, or the key prompt would be compared from the
    // wrong place.
    for (int i = 0; i < 2038 + 513; ++i) data.readNumber();  // header and PRESENTS
    expectTable(v.pressKeyPicture, 39, 621, "press key");
    // The remainder puts the tenth table in slot 0, because the digit 0 comes last in the data.
    for (int n = 1; n <= 10; ++n) expectTable(v.digitPictures[std::size_t(n % 10)], 1, 30, "digit");
}

TEST_F(StartTest, BlockCarriesTheScreenThatMenuWillShow) {
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->pixels, platform.lastFrame().pixels());
}

}  // namespace
