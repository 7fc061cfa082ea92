// The menu run whole, headless, from the block that start leaves: who is playing, the
// standing read from a prepared scores.DAT, and the hand-over with its values and pictures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "runtime/runtime.h"
#include "tests/support/case_names.h"
#include "tests/support/filmed_platform.h"
#include "tests/support/lock_holder.h"
#include "tests/support/menu_choices.h"
#include "tests/support/package.h"
#include "tests/support/scores_file.h"
#include "tests/support/screen_reader.h"

namespace {

using testkit::PrintTo;

using testkit::blockArt;
using testkit::noResults;
using testkit::rowText;
using testkit::scoresRecord;
using Why = rt::RunEnd::Why;

// Every test runs in a temporary working directory of its own, where scores.DAT is prepared if the
// test needs one. runMenu leaves its result in end, which handedOver then reads, so the run has to
// come first.
class MenuTest : public ::testing::Test {
protected:
    // A block as start and a finished lesson leave it, with the given student.
    static std::vector<uint8_t> blockFor(const std::string& name, const std::string& key) {
        // The key is the student's class, such as "Room 4". An empty name makes the menu ask its
        // questions.
        return testkit::packageBlock(name, key);
    }

    // All keys are queued before the program starts. A run that still wants a key when they are
    // used up ends with outOfKeys, which is how a test stops at a waiting screen.
    rt::RunEnd runMenu(const std::string& keys, std::vector<uint8_t> block) {
        platform.typeText(keys);
        end = testkit::runProgram(platform, "menu", menu::runMenu, std::move(block));
        return end;
    }

    // The values the chosen program receives.
    rt::HandOverBlock handedOver() const {
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one.
        EXPECT_EQ(end.why, Why::handOver) << testkit::screenText(platform.lastFrame());
        rt::HandOverBlock block;
        if (auto decoded = rt::decodeHandOver(end.block)) block = std::move(*decoded);
        else ADD_FAILURE() << "the hand-over block does not decode";
        // After a failed decode this is a default block: the failure is already recorded, and the
        // caller can still read its fields.
        return block;
    }

    std::string screen() const { return testkit::screenText(platform.lastFrame()); }
    // Rows count from 1, and 0 means the text is not on the last screen. The tests rely on this
    // both ways.
    int row(const std::string& text) const { return testkit::findRow(platform.lastFrame(), text); }

    int beeps() const { return testkit::beeps(platform); }

    // Declared first, so the directory exists before the platform is made and is removed only
    // after it is gone.
    testkit::TemporaryWorkingDirectory dir;
    rt::HeadlessPlatform platform;
    rt::RunEnd end;
};

TEST_F(MenuTest, NewStudentTypesNameAndClassThenStartsALesson) {
    // Name and class must both match. The first record shares only the class and the second only
    // the name, so the student typed below is record 3.
    dir.write("scores.DAT", scoresRecord("Room 4", "Ann", noResults) + scoresRecord("Room 5", "Kim", noResults) +
                                scoresRecord("Room 4", "Kim", "00000000100700000000000000000000"));
    // "Kix" corrected to "Kim"; an empty class and one of blanks are asked again.
    runMenu("Kix\bm\r\r   \r  Room 4  \r2", blockFor("", ""));
    rt::HandOverBlock block = handedOver();
    EXPECT_EQ(end.program, "longprod");
    EXPECT_EQ(block.values.studentName, "Kim");
    EXPECT_EQ(block.values.studentKey, "Room 4");
    EXPECT_EQ(block.values.recordNumber, 3);
    // One beep for the empty class and one for the class of blanks. The Backspace that corrects
    // the name makes none.
    EXPECT_EQ(beeps(), 2);
    EXPECT_GT(row("Loading Long Multiplication..."), 0) << screen();
    EXPECT_GT(row("Hello, Kim!"), 0) << screen();
}

TEST_F(MenuTest, AnswersStopAtTheirFieldsAndLoseTheirOuterBlanks) {
    // Seven letters of the name and fifteen characters of the class are kept; a key past
    // that, an arrow key, Esc and a Backspace on an empty answer each beep.
    platform.type(rt::extendedKey(rt::scanLeft));
    runMenu("\b\x1b" "Kimberley\r" "Room 4 Oak Tre Lane\r" "5", blockFor("", ""));
    rt::HandOverBlock block = handedOver();
    EXPECT_EQ(end.program, "prodsheet");
    EXPECT_EQ(block.values.studentName, "Kimberl");
    EXPECT_EQ(block.values.studentKey, "Room 4 Oak Tre");  // cut at 15, then the blank trimmed
    // Three beeps for the arrow, the Backspace on an empty answer and the Esc; two for the last
    // letters of "Kimberley", which has nine; four for "Lane", which starts after the fifteenth
    // character.
    EXPECT_EQ(beeps(), 3 + 2 + 4);
}

// A name that comes in with the block is matched by its exact spelling, so "Kim" does not take
// over the record of "kim". This differs from a typed name, which may be in another case.
TEST_F(MenuTest, AStudentWithoutARecordHandsOverRecordNumberZeroAndTheFileIsNotWritten) {
    const std::string file = scoresRecord("Room 4", "kim", "10091009100910091009100910091009");
    dir.write("scores.DAT", file);
    runMenu("1", blockFor("Kim", "Room 4"));
    EXPECT_EQ(end.program, "timesdrill");
    EXPECT_EQ(handedOver().values.recordNumber, 0);
    // The whole file is compared, so even a rewritten or added record would be noticed.
    EXPECT_EQ(dir.read("scores.DAT"), file);
    EXPECT_EQ(row("done well"), 0) << screen();  // kim's results are not Kim's
}

TEST_F(MenuTest, WithoutAScoresFileNothingIsTriedAndNoFileIsMade) {
    runMenu("3", blockFor("Kim", "Room 4"));
    EXPECT_EQ(handedOver().values.recordNumber, 0);
    EXPECT_EQ(dir.read("scores.DAT"), "");
    // Reading a missing file gives an empty string, just as an empty file would, so only trying to
    // open it shows that none was made.
    EXPECT_FALSE(std::ifstream(dir.path() + "/scores.DAT").good());
}

// Two situations that must not look alike: scores that exist but cannot be read, which the bottom
// line reports, and no scores at all, which stays silent.
TEST_F(MenuTest, ScoresThatCannotBeReadAreSaidSoNotShownAsNotTried) {
    ::mkdir("scores.DAT", 0755);  // a folder in its place cannot be read as records
    runMenu("", blockFor("Kim", "Room 4"));
    EXPECT_EQ(rowText(platform.lastFrame(), 25), "The scores could not be read.");
    // The second run gets its own platform, so that its last screen cannot be mistaken for the one
    // with the message.
    rt::HeadlessPlatform fresh;
    ::rmdir("scores.DAT");
    fresh.typeText("");
    testkit::runProgram(fresh, "menu", menu::runMenu, blockFor("Kim", "Room 4"));
    EXPECT_EQ(rowText(fresh.lastFrame(), 25), "");  // no file yet is no fault
}

// A block with a name in it skips both questions, and the name and class pass unchanged to the
// next program.
TEST_F(MenuTest, ComingBackWithAStudentKeepsTheStudent) {
    runMenu("4", blockFor("Kim", "Room 4"));
    rt::HandOverBlock block = handedOver();
    EXPECT_EQ(end.program, "factsheet");
    EXPECT_EQ(block.values.studentName, "Kim");
    EXPECT_EQ(block.values.studentKey, "Room 4");
    EXPECT_EQ(row("What is your first name?"), 0) << screen();
}

// The empty name alone brings the questions back. The class still in the block is not kept: the
// typed "Room 5" replaces "Room 4".
TEST_F(MenuTest, ComingBackWithTheNameEmptiedAsksBothQuestionsAgain) {
    // A lesson's "Let someone else play." empties the name and leaves the class.
    runMenu("Ann\rRoom 5\r1", blockFor("", "Room 4"));
    rt::HandOverBlock block = handedOver();
    EXPECT_EQ(block.values.studentName, "Ann");
    EXPECT_EQ(block.values.studentKey, "Room 5");
}

TEST_F(MenuTest, SomeoneElsePlaysAsksForTheNewStudent) {
    dir.write("scores.DAT", scoresRecord("Room 4", "Kim", noResults) + scoresRecord("Room 5", "Ann", noResults));
    runMenu(testkit::someoneElseKey() + "Ann\rRoom 5\r3", blockFor("Kim", "Room 4"));
    rt::HandOverBlock block = handedOver();
    EXPECT_EQ(end.program, "pointprod");
    EXPECT_EQ(block.values.studentName, "Ann");
    EXPECT_EQ(block.values.studentKey, "Room 5");
    EXPECT_EQ(block.values.recordNumber, 2);
    EXPECT_GT(row("Hello, Ann!"), 0) << screen();
}

TEST_F(MenuTest, ExitEndsThePackage) {
    runMenu(testkit::exitKey(), blockFor("Kim", "Room 4"));
    EXPECT_EQ(end.why, Why::exited);
    EXPECT_EQ(end.status, 0);
}

TEST_F(MenuTest, KeysOutsideTheChoicesBeepAndAreWaitedForAgain) {
    runMenu("09x\x1b 2", blockFor("Kim", "Room 4"));
    EXPECT_EQ(end.program, "longprod");
    EXPECT_EQ(beeps(), 5);
}

// ---- the opening screen and the sign-in -------------------------------------------------------

// The menu started by start's hand-over, filmed, with the keys typed at the questions.
struct OpeningRun {
    testkit::TemporaryWorkingDirectory dir;
    testkit::FilmedPlatform platform;
    rt::RunEnd end;

    // A key that must arrive during the opening screen has to be put in with typeNow before this
    // call, since the keys given here are answers to the questions.
    void run(std::vector<uint8_t> block, const std::string& keys) {
        platform.typeText(keys);
        end = testkit::runProgram(platform, "menu", menu::runMenu, std::move(block));
    }
    // When the name was first asked, or -1.
    double askedAt() const {
        // The frames are in the order they were shown, so the first one with the question gives
        // the time it was asked.
        for (const auto& f : platform.frames)
            if (testkit::findRow(f.screen, "What is your first name?") > 0) return f.at;
        return -1;
    }
    // A block that does not decode gives a text no student has, so the comparison fails with a
    // readable message instead of reading an empty result.
    std::string handedName() const {
        auto block = rt::decodeHandOver(end.block);
        return block ? block->values.studentName : "(no block)";
    }
};

TEST(MenuOpeningTest, StartsOpeningScreenStandsTwoSecondsBeforeTheQuestions) {
    OpeningRun r;
    // start's block carries its screen. It is decoded here as well, so that its pixels can be
    // compared with the first frame the menu shows.
    const auto opening = rt::decodeHandOver(testkit::startBlock());
    ASSERT_TRUE(opening);
    r.run(testkit::startBlock(), "Ann\rRoom 4\r1");
    ASSERT_EQ(r.end.why, Why::handOver);
    EXPECT_EQ(r.handedName(), "Ann");
    // The answers are queued from the beginning, yet the question must wait for the full two
    // seconds.
    EXPECT_NEAR(r.askedAt(), 2.0, 0.1);
    ASSERT_FALSE(r.platform.frames.empty());
    EXPECT_TRUE(r.platform.frames.front().screen.pixels() == opening->pixels) << "the first frame is start's screen";
}

// "Ann" typed at once on the opening screen is Ann: the A that ends it is the name's first
// letter. Enter, Space and Esc only end it.
struct OpeningKeyCase {
    const char* name;
    const char* first;  // the key that ends the opening screen
    const char* rest;
    const char* handedName;
};

class MenuOpeningKeyTest : public ::testing::TestWithParam<OpeningKeyCase> {};

TEST_P(MenuOpeningKeyTest, TheKeyThatEndsTheOpeningScreen) {
    const OpeningKeyCase& c = GetParam();
    OpeningRun r;
    r.platform.typeNow(c.first);
    r.run(testkit::startBlock(), c.rest);
    ASSERT_EQ(r.end.why, Why::handOver);
    EXPECT_EQ(r.handedName(), c.handedName);
    EXPECT_GE(r.askedAt(), 0.0);
    EXPECT_LT(r.askedAt(), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuOpeningKeyTest,
                         ::testing::Values(OpeningKeyCase{"Letter", "A", "nn\rRoom 4\r1", "Ann"},
                                           OpeningKeyCase{"Digit", "4", "Ann\rRoom 4\r1", "4Ann"},
                                           OpeningKeyCase{"Enter", "\r", "Ann\rRoom 4\r1", "Ann"},
                                           OpeningKeyCase{"Space", " ", "Ann\rRoom 4\r1", "Ann"},
                                           OpeningKeyCase{"Esc", "\x1b", "Ann\rRoom 4\r1", "Ann"}),
                         testkit::caseName);

// The block of a finished lesson, unlike start's, brings no waiting time, even though its empty
// name leads to the same questions.
TEST(MenuOpeningTest, ComingBackFromALessonAsksAtOnce) {
    OpeningRun r;
    r.run(testkit::packageBlock("", "Room 4"), "Ann\rRoom 4\r1");
    ASSERT_EQ(r.end.why, Why::handOver);
    EXPECT_EQ(r.handedName(), "Ann");
    EXPECT_GE(r.askedAt(), 0.0);
    EXPECT_LT(r.askedAt(), 0.5);
}

// The keys run out in the middle of the class, so the film holds frames in which the name is
// finished and the class is still open. A cursor left behind the name would make the text there
// differ from "Ann".
TEST(MenuSignInTest, AFinishedNameShowsNoCursorWhileTheClassIsAsked) {
    OpeningRun r;
    r.run(testkit::packageBlock("", ""), "Ann\rRo");
    int framesAskingClass = 0;
    for (const auto& f : r.platform.frames) {
        if (testkit::findRow(f.screen, "What is your class?") == 0) continue;
        ++framesAskingClass;
        EXPECT_EQ(rowText(f.screen, 14, 6, 13), "Ann") << testkit::screenText(f.screen);
    }
    // Without this count the test would also pass if the class had never been asked.
    EXPECT_GT(framesAskingClass, 0);
}

// The stored spelling replaces the typed one in the hand-over and in the greeting: "aNN" and "room
// 4" become "Ann" and "Room 4", record 2.
TEST_F(MenuTest, ANameAndClassTypedInAnotherCaseFindTheStoredSpelling) {
    dir.write("scores.DAT", scoresRecord("Room 5", "Kim", noResults) +
                                scoresRecord("Room 4", "Ann", "00000000100700000000000000000000"));
    runMenu("aNN\rroom 4\r2", blockFor("", ""));
    rt::HandOverBlock block = handedOver();
    EXPECT_EQ(block.values.studentName, "Ann");
    EXPECT_EQ(block.values.studentKey, "Room 4");
    EXPECT_EQ(block.values.recordNumber, 2);
    EXPECT_GT(row("Hello, Ann!"), 0) << screen();
}

// A choice key, the program it must start, and the line shown while that program loads.
struct ChoiceCase {
    char key;
    const char* program;
    const char* loading;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.key << " " << c.program; }

class MenuChoiceTest : public MenuTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(MenuChoiceTest, HandsOverToTheProgramAfterSayingWhichIsLoading) {
    const ChoiceCase& c = GetParam();
    runMenu(std::string(1, c.key), blockFor("Kim", "Room 4"));
    // Called only for its checks: the run must have ended in a hand-over, and the block must
    // decode.
    handedOver();
    EXPECT_EQ(end.program, c.program);
    EXPECT_GT(row(c.loading), 0) << screen();
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, MenuChoiceTest,
                         ::testing::Values(ChoiceCase{'1', "timesdrill", "Loading Times Tables..."},
                                           ChoiceCase{'2', "longprod", "Loading Long Multiplication..."},
                                           ChoiceCase{'3', "pointprod", "Loading Multiplying Decimals..."},
                                           ChoiceCase{'4', "factsheet", "Loading Facts Worksheets..."},
                                           ChoiceCase{'5', "prodsheet", "Loading Multiplication Worksheets..."},
                                           ChoiceCase{'6', "myfacts", "Loading My Facts..."}),
                         [](const auto& info) { return std::string(info.param.program); });

TEST_F(MenuTest, ShowsTheStandingOfEveryScoredModeInWords) {
    // timesdrill 9 of 10 and none; longprod 4 of 4 (too few to be done well) and exactly
    // 80 % of 5; pointprod 15 of 20 (below 80 %); My Facts 20 of 20, and its second mode,
    // which it does not have, is not shown.
    dir.write("scores.DAT", scoresRecord("Room 4", "Kim", "10090000040405042015000020200000"));
    runMenu("", blockFor("Kim", "Room 4"));
    ASSERT_EQ(end.why, Why::outOfKeys);
    const std::vector<std::string> expected{
        "1 Times Tables",
        "Do it yourself done well, 9 of 10",
        "Speed Drill    not tried yet",
        "2 Long Multiplication",
        "Step-by-Step   practised, 4 of 4",
        "Answers Only   done well, 4 of 5",
        "3 Multiplying Decimals",
        "Answers only   practised, 15 of 20",
        "4 Facts Worksheets",
        "5 Multiplication Worksheets",
        "6 My Facts",
        "Practice       done well, 20 of 20",
        "7 Someone else plays",
        "8 Exit",
    };
    const int first = row("1 Times Tables");
    ASSERT_GT(first, 0) << screen();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Columns 1 and 40 hold the frame around the list.
        std::string text = rowText(platform.lastFrame(), first + int(i)).substr(1, 38);
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        EXPECT_EQ(text, expected[i]) << screen();
    }
    EXPECT_GT(row(testkit::choicePrompt()), first + int(expected.size()) - 1);
}

// The picture as its art file draws it, one line a row ("." for colour 0).
std::string artFile(const std::string& name) {
    // A file that cannot be opened gives an empty string, which the test below rejects before
    // comparing. Comment lines, the size line and empty lines are left out, so only the rows of
    // the drawing remain.
    std::ifstream in(std::string(MULT_SOURCE_ROOT) + "/art/pictures/" + name + ".txt");
    std::string line, art;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#' && line.rfind("size", 0) != 0) art += line + "\n";
    return art;
}

// The block goes in with blank pictures, and the block handed over must hold both drawings exactly
// as their art files have them.
TEST(MenuPicturesTest, TheHandOverCarriesTheGuideAndDonePicturesAsDrawn) {
    const std::string guideArt = artFile("guidePicture"), doneArt = artFile("donePicture");
    ASSERT_FALSE(guideArt.empty());
    ASSERT_FALSE(doneArt.empty());
    testkit::TemporaryWorkingDirectory dir;
    // A block whose two pictures are blank, so only the menu can have filled them.
    auto before = rt::decodeHandOver(testkit::packageBlock("Kim", "Room 4"));
    ASSERT_TRUE(before);
    before->values.guidePicture = rt::ImageBlock(901);
    before->values.donePicture = rt::ImageBlock(901);
    rt::HeadlessPlatform platform;
    platform.typeText("2");
    // The changed values are encoded again, so the menu receives them the way it would from
    // another program.
    rt::RunEnd end = testkit::runProgram(platform, "menu", menu::runMenu, rt::encodeHandOver(*before));
    ASSERT_EQ(end.why, Why::handOver);
    auto after = rt::decodeHandOver(end.block);
    ASSERT_TRUE(after);
    const rt::ImageBlock& guide = after->values.guidePicture;
    const rt::ImageBlock& done = after->values.donePicture;
    // The menu must keep the size of the block's storage while it fills in the picture. The checks
    // at the end hold each picture to 64 by 64 pixels.
    EXPECT_EQ(guide.capacity(), 901u);
    EXPECT_EQ(blockArt(guide), guideArt);
    EXPECT_EQ(blockArt(done), doneArt);
    EXPECT_LE(guide.widthPixels(), 64);
    EXPECT_LE(guide.heightRows(), 64);
    EXPECT_LE(done.widthPixels(), 64);
    EXPECT_LE(done.heightRows(), 64);
}

// Accented letters are stored without the accent and make no sound. The Cyrillic letter has no
// plain form here, so it beeps and is dropped, and the blank before it is trimmed, which leaves
// "Klasse".
TEST_F(MenuTest, LettersOutsideAsciiSignInByTheirPlainFormAndOtherCharactersBeep) {
    runMenu("Zo\u00eb\r" "Kl\u00e4sse \u044f\r" "5", blockFor("", ""));
    rt::HandOverBlock block = handedOver();
    EXPECT_EQ(block.values.studentName, "Zoe");
    EXPECT_EQ(block.values.studentKey, "Klasse");
    EXPECT_EQ(beeps(), 1);
    EXPECT_GT(row("Hello, Zoe!"), 0) << screen();
}

}  // namespace

namespace {

// Another account holding the scores file at sign-in: one wait for the whole sign-in, then
// the list with every standing "unknown".
TEST(MenuSignIn, ABusyFileIsWaitedForOnceThenTheListShowsUnknown) {
    testkit::TemporaryWorkingDirectory dir;
    dir.write("scores.DAT", testkit::scoresRecord("Room 4", "Kim", testkit::noResults));
    testkit::LockHolder holder("scores.DAT", testkit::LockKind::openFileWrite);
    ASSERT_TRUE(holder.held());
    testkit::FilmedPlatform platform;
    platform.setLockPatience(1);  // each wait gives up after a second
    platform.typeText("Kim\rRoom 4\r");
    testkit::runProgram(platform, "menu", menu::runMenu, testkit::packageBlock("", ""));
    double first = -1, last = -1;
    for (const auto& f : platform.frames)
        if (testkit::rowText(f.screen, 25) == "Waiting for the scores file...") {
            if (first < 0) first = f.at;
            last = f.at;
        }
    ASSERT_GE(first, 0) << "the wait is shown";
    EXPECT_LT(last - first, 1.5) << "one wait of a second, not two";
    const std::string screen = testkit::screenText(platform.lastFrame());
    EXPECT_NE(screen.find("Choose a program:"), std::string::npos) << screen;
    EXPECT_NE(screen.find("unknown"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("not tried yet"), std::string::npos) << screen;
}

}  // namespace

namespace {

// A data folder whose locks stay on this machine (a FUSE mount): said once, and the menu
// goes on working for the child.
TEST(MenuSignIn, AFolderWhoseLocksStayHereIsSaidOnce) {
    testkit::TemporaryWorkingDirectory dir;
    testkit::FilmedPlatform platform;
    platform.setLocksStayOnThisMachine(true);
    platform.typeText("Kim\rRoom 4\r" + testkit::someoneElseKey() + "Ann\rRoom 4\r1");
    rt::RunEnd end = testkit::runProgram(platform, "menu", menu::runMenu, testkit::packageBlock("", ""));
    EXPECT_EQ(end.why, rt::RunEnd::Why::handOver);
    int shown = 0;
    bool standing = false;
    for (const auto& f : platform.frames) {
        bool now = testkit::rowText(f.screen, 24) == "This folder is not safe for a class:" &&
                   testkit::rowText(f.screen, 25) == "its locks do not reach other machines.";
        shown += now && !standing;
        standing = now;
    }
    EXPECT_EQ(shown, 1);
}

}  // namespace
