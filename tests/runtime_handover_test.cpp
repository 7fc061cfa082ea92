/*
 * Checks the block in which one program passes its values, screen, cursor, window place and
 * waiting keys to the next. The first tests encode a block, spoil it before or after encoding, and
 * look at whether decoding still yields a result. The later tests go through whole runs on
 * headless platforms: handOver ends the first run with a block, the test sets that block on a
 * second platform, and startMachine there takes it up. The block therefore has to be set before
 * startMachine is called.
 */
#include "runtime/handover.h"
#include "tests/support/machine_fixture.h"

namespace {

// The refusal tests each spoil a fresh sample, so it has to be acceptable as it stands; otherwise
// they would pass whatever they changed. The round trip test shows that it is.
rt::HandOverBlock sampleBlock() {
    rt::HandOverBlock b;
    b.values.studentName = "Kim";
    b.values.studentKey = "Room 4";
    b.values.recordNumber = 13;
    b.values.praiseWords[6] = "Fantastic!";
    b.values.choiceLabels[9] = "9";
    // Word 0 of a picture is its width in bits at two bits a pixel, so 28 means 14 pixels; word 1
    // is the number of rows.
    b.values.digitPictures[7].setWord(0, 28);
    b.values.digitPictures[7].setWord(1, 14);
    b.values.digitPictures[7].setWord(5, 0x1234);
    // The colours run 0, 3, 2, 1 and over again, all within 0 to 3. Neighbours differ, so pixels
    // moved by one place would show in the comparison.
    for (std::size_t i = 0; i < b.pixels.size(); ++i) b.pixels[i] = uint8_t(i * 7 % 4);
    b.cursorRow = 22;
    b.cursorColumn = 5;
    b.window = {100, 50, 960, 600, 0, 1, 1};
    // One plain character, one key of character 0 plus a scan code, and Enter. The middle one
    // proves that a key's length survives although its first character is NUL.
    b.keys = {"7", rt::extendedKey(rt::scanLeft), "\r"};
    return b;
}

TEST(RuntimeHandOverBlockTest, RoundTripKeepsEveryValue) {
    rt::HandOverBlock b = sampleBlock();
    auto decoded = rt::decodeHandOver(rt::encodeHandOver(b));
    // An ASSERT, because the lines below dereference the result, which must not happen when it is
    // empty.
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->values.studentName, "Kim");
    EXPECT_EQ(decoded->values.studentKey, "Room 4");
    EXPECT_EQ(decoded->values.recordNumber, 13);
    EXPECT_EQ(decoded->values.praiseWords[6], "Fantastic!");
    EXPECT_EQ(decoded->values.choiceLabels[9], "9");
    EXPECT_EQ(decoded->values.digitPictures[7].words, b.values.digitPictures[7].words);
    EXPECT_EQ(decoded->pixels, b.pixels);
    EXPECT_EQ(decoded->cursorRow, 22);
    EXPECT_EQ(decoded->cursorColumn, 5);
    EXPECT_EQ(decoded->window.width, 960);
    EXPECT_EQ(decoded->window.aspect43, 1);
    EXPECT_EQ(decoded->keys, b.keys);
}

// A sealed block of this user is still outside input: its texts reach the screen and the
// record file as they are.
TEST(RuntimeHandOverBlockTest, TextsOtherThanPrintableAsciiWithinTheirFieldsAreRefused) {
    struct Text {
        const char* what;
        std::function<void(rt::HandOverValues&)> set;
        bool accepted;
    };
    // The accepted rows stand at or within a limit, and refused ones go one past it: 7 and 8
    // characters for a name, 15 and 16 for a class, 40 and 41 for a row. Likewise '~' is the last
    // printable ASCII character and DEL the next code. The NUL row gives its length, 14, because
    // the string would otherwise end at "Demo" and be an acceptable text.
    const Text texts[] = {
        {"a name of 7", [](auto& v) { v.studentName = "Abcdefg"; }, true},
        {"a class of 15 with blanks", [](auto& v) { v.studentKey = "Room 4 - Mrs. O"; }, true},
        {"the longest option name", [](auto& v) { v.optionNames[3] = ". Step-by-Step Problems"; }, true},
        {"a word of a whole row", [](auto& v) { v.endChoices[2] = std::string(40, '~'); }, true},
        {"bells in a name", [](auto& v) { v.studentName = "Kim\a\a\a"; }, false},
        {"a name of 8", [](auto& v) { v.studentName = "Abcdefgh"; }, false},
        {"a class of 16", [](auto& v) { v.studentKey = "Room 4 - Mrs. Ow"; }, false},
        {"an escape in a praise word", [](auto& v) { v.praiseWords[1] = "Good\x1b[2Jwork"; }, false},
        {"a byte above ASCII", [](auto& v) { v.studentName = "Ren\xc3\xa9"; }, false},
        {"DEL in a label", [](auto& v) { v.choiceLabels[4] = "\x7f"; }, false},
        {"a NUL in an option", [](auto& v) { v.optionNames[1] = std::string("Demo\0nstration", 14); }, false},
        {"a word longer than a row", [](auto& v) { v.endChoices[2] = std::string(41, 'a'); }, false},
    };
    for (const Text& t : texts) {
        rt::HandOverBlock b = sampleBlock();
        t.set(b.values);
        // The refusal has to come from decoding. If encoding shortened or cleaned a text, the
        // block would decode and the refused rows would fail here.
        EXPECT_EQ(rt::decodeHandOver(rt::encodeHandOver(b)).has_value(), t.accepted) << t.what;
    }
}

TEST(RuntimeHandOverBlockTest, DamagedBlocksAreRefused) {
    const std::vector<uint8_t> good = rt::encodeHandOver(sampleBlock());
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    // The changes are made to finished bytes. An XOR with a value other than 0 alters a byte
    // whatever it held, so the version and bit rows do damage even if the layout changes.
    const Damage damages[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"torn", [](auto& b) { b.resize(b.size() / 2); }},
        {"one byte short", [](auto& b) { b.pop_back(); }},
        {"one byte more", [](auto& b) { b.push_back(0); }},
        {"other magic", [](auto& b) { b[0] = 'X'; }},
        {"other version", [](auto& b) { b[8] ^= 0x7F; }},
        {"a flipped bit", [](auto& b) { b[b.size() / 3] ^= 0x10; }},
    };
    for (const Damage& d : damages) {
        // A fresh copy for each row, so that one damage cannot hide whether the next is noticed.
        std::vector<uint8_t> bytes = good;
        d.apply(bytes);
        EXPECT_FALSE(rt::decodeHandOver(bytes)) << d.what;
    }
}

TEST(RuntimeHandOverBlockTest, SizesOutOfRangeAreRefusedEvenWithAValidChecksum) {
    // Here the bad value goes in before encoding, so the checksum fits the bytes and it takes a
    // range check to refuse the block.
    rt::HandOverBlock b = sampleBlock();
    // 600 bits are 300 pixels or 75 bytes a row, so 200 rows would need 15000 bytes.
    b.values.bannerPicture.setWord(0, 600);  // far more pixels than the capacity holds
    b.values.bannerPicture.setWord(1, 200);
    EXPECT_FALSE(rt::decodeHandOver(rt::encodeHandOver(b)));
    b = sampleBlock();
    // Text rows run from 1 to 25.
    b.cursorRow = 30;
    EXPECT_FALSE(rt::decodeHandOver(rt::encodeHandOver(b)));
    for (uint8_t rt::WindowPlace::*flag :
         {&rt::WindowPlace::fullScreen, &rt::WindowPlace::aspect43, &rt::WindowPlace::muted}) {
        // Starting from the sample again leaves one flag wrong at a time. The flags are whole
        // bytes, so a 2 can be stored although just 0 and 1 are valid.
        b = sampleBlock();
        b.window.*flag = 2;
        EXPECT_FALSE(rt::decodeHandOver(rt::encodeHandOver(b)));
    }
    // Keys: no more than a key queue holds, each one character or character 0 and a code.
    for (std::vector<rt::KeyText> keys : {std::vector<rt::KeyText>(16, "x"), {""}, {std::string(1, '\0')},
                                          {"ab"}, {std::string("\0KK", 3)}}) {
        // In turn: one key too many, a key with no character, character 0 without its code, two
        // characters without a leading 0, and character 0 with two codes.
        b = sampleBlock();
        b.keys = keys;
        EXPECT_FALSE(rt::decodeHandOver(rt::encodeHandOver(b))) << keys.size() << " keys, first " << keys[0];
    }
    // The block left by the last turn is wrong in its keys alone, so replacing them makes it valid
    // again. Fifteen keys is the most that passes.
    b.keys = std::vector<rt::KeyText>(15, "x");
    EXPECT_TRUE(rt::decodeHandOver(rt::encodeHandOver(b)));
}

TEST(RuntimeHandOverTest, NextProgramStartsWithTheSameScreenCursorAndValues) {
    rt::HeadlessPlatform first;
    // handOver ends the run from inside the program, and run returns the reason, the next
    // program's name and the encoded block.
    auto end = first.run([&] {
        rt::startMachine(first, "start");
        rt::clearScreen();
        rt::setCursor(10, 15);
        rt::printLine("Loading. . .");
        rt::shared().studentName = "Ana";
        rt::handOver("Menu");
    });
    ASSERT_EQ(end.why, rt::RunEnd::Why::handOver);
    EXPECT_EQ(end.program, "Menu");
    rt::HeadlessPlatform second;
    second.setBlock(end.block);
    rt::startMachine(second, "menu");
    EXPECT_EQ(rt::shared().studentName, "Ana");
    // Column 15 leaves 14 blanks before the text. printLine then moved the cursor down from row
    // 10, hence row 11 below.
    EXPECT_EQ(testkit::rowText(rt::screen(), 10), "              Loading. . .");
    EXPECT_EQ(rt::cursorRow(), 11);
    EXPECT_EQ(second.framesPresented(), 1);  // the old screen shows before anything is drawn
}

TEST(RuntimeHandOverTest, KeysTypedBeforeTheHandOverReachTheNextProgramInOrder) {
    rt::HeadlessPlatform first;
    auto end = first.run([&] {
        rt::startMachine(first, "longprod");
        first.typeNow("2");
        first.typeNow(rt::extendedKey(rt::scanDelete));
        rt::waitSeconds(0.2);  // these two wait in the program's queue
        first.typeNow("\r");   // this one has only reached the platform
        rt::handOver("menu");
    });
    ASSERT_EQ(end.why, rt::RunEnd::Why::handOver);
    rt::HeadlessPlatform second;
    second.setBlock(end.block);
    // Put on the platform before startMachine, so the test also shows that handed over keys come
    // ahead of keys already waiting there.
    second.typeNow("y");  // typed once the next program runs
    rt::startMachine(second, "menu");
    std::vector<rt::KeyText> got;
    // pollKey returns an empty key at once when nothing waits, which ends the loop.
    for (rt::KeyText k; !(k = rt::pollKey()).empty();) got.push_back(k);
    EXPECT_EQ(got, (std::vector<rt::KeyText>{"2", rt::extendedKey(rt::scanDelete), "\r", "y"}));
}

TEST(RuntimeHandOverTest, WithoutABlockTheProgramStartsCleanWithEmptyValues) {
    rt::HeadlessPlatform p;
    // Three bytes cannot be a whole block. It is refused, and the program starts as if it had been
    // given none.
    p.setBlock({1, 2, 3});
    rt::startMachine(p, "longprod");
    EXPECT_EQ(rt::shared().studentName, "");
    EXPECT_EQ(rt::shared().bannerPicture.word(0), 0);
    EXPECT_EQ(rt::shared().bannerPicture.word(1), 0);
    EXPECT_EQ(testkit::countColour(rt::screen(), 0, 0, 319, 199, 0), 320 * 200);
    EXPECT_EQ(rt::cursorRow(), 1);
}

TEST(RuntimeHandOverTest, AProgramThatCannotBeStartedIsNamedAndTheRunEndsNonZero) {
    rt::HeadlessPlatform p;
    // Makes the hand-over fail, so the run must end as exited and not as handOver.
    p.setProgramsStartable(false);
    auto end = p.run([&] {
        rt::startMachine(p, "start");
        rt::handOver("menu");
    });
    EXPECT_EQ(end.why, rt::RunEnd::Why::exited);
    EXPECT_NE(end.status, 0);
    // Looks in the platform's last frame and not in the program's screen, so the message must
    // really have been presented before the run ended.
    EXPECT_NE(testkit::rowText(p.lastFrame(), 25).find("Cannot start menu"), std::string::npos);
}

}  // namespace
