/*
 * Runs the lesson's record code against a scores.DAT in a temporary directory and compares the
 * bytes left there. The fixture's tests name a student, then mostly call finish, which opens the
 * session, changes one pair of results and writes the record back; a fault appears on the screen
 * and leaves the file unchanged. Faults come from real things in the file's place, such as a
 * folder or a pipe, or are set on the platform. Separate tests cover the wait for a lock, the
 * standings, the percentages and the coding of the 32 result digits.
 */
#include <sys/stat.h>

#include <cerrno>
#include <unistd.h>

#include <vector>

#include "lesson/record.h"
#include "lesson/skeleton.h"
#include "tests/support/lesson_fixture.h"
#include "tests/support/scores_file.h"
#include "tests/support/temp_dir.h"

namespace {

using lesson::Results;
using testkit::LessonTest;
using testkit::noResults;
using testkit::scoresRecord;

// The session is a member, so the record opened by read is still held when write is called. A test
// must name its student first, since the class is blank until then.
class LessonRecordTest : public LessonTest {
protected:
    // Notes who the next read is for and touches no file.
    void student(const std::string& name, const std::string& key) {
        name_ = name;
        key_ = key;
    }
    // The student's record read and locked in `session`; its number, or 0 with the fault
    // shown as the lesson shows it.
    int read(Results& r) {
        const lesson::RecordResult result = session.open(key_, name_, lesson::scoresWaitNotice());
        if (!result.ok()) lesson::showRecordFault(result);
        r = session.results();
        // Keeps the record's number for the test to check and returns it as the success flag:
        // numbers start at 1, and a failed open leaves 0.
        return number = session.number();
    }
    // Needs a read that succeeded just before, since the session writes to the record it then
    // found.
    bool write(const Results& r) {
        const lesson::RecordResult result = session.write(r);
        if (!result.ok()) lesson::showRecordFault(result);
        return result.ok();
    }
    // A scored lesson's update: the pair of one program and mode.
    bool finish(int program, int mode, int problems, int right) {
        // Starting from the results just read carries the other seven pairs through the write
        // unchanged.
        Results r;
        if (!read(r)) return false;
        r.at(program, mode, 1) = int16_t(problems);
        r.at(program, mode, 2) = int16_t(right);
        return write(r);
    }
    testkit::TemporaryWorkingDirectory dir;
    lesson::RecordSession session;
    int number = 0;

private:
    std::string name_ = "Kim", key_;
};

TEST_F(LessonRecordTest, NewStudentThenASecondLessonByteForByte) {
    student("Kim", "Room 4");
    ASSERT_TRUE(finish(2, 1, 10, 7));
    // Program 1 takes the first eight digits, so 10 problems and 7 right for program 2 mode 1
    // stand as 1007 in digits 9 to 12.
    EXPECT_EQ(dir.read("scores.DAT"), scoresRecord("Room 4", "Kim", "00000000" "1007" + std::string(20, '0')));
    Results r;
    ASSERT_TRUE(read(r));
    // Written back as read, so this read is paired with a write, as in a lesson, before finish
    // opens the file again.
    write(r);
    // Element 5 is the standing worked out on reading: 7 of 10 is below 80 per cent and gives 2,
    // while a pair with no problems gives 3.
    EXPECT_EQ(r.at(2, 1, 5), 2);
    for (int p = 1; p <= 4; ++p)
        for (int m = 1; m <= 2; ++m)
            if (!(p == 2 && m == 1)) {
                EXPECT_EQ(r.at(p, m, 5), 3) << p << m;
            }
    ASSERT_TRUE(finish(2, 2, 10, 9));
    EXPECT_EQ(dir.read("scores.DAT"), scoresRecord("Room 4", "Kim", "00000000" "1007" "1009" + std::string(16, '0')));
    ASSERT_TRUE(read(r));
    write(r);
    EXPECT_EQ(r.at(2, 2, 5), 1);
    // Still the first record: the second lesson updated it and added none.
    EXPECT_EQ(number, 1);
}

TEST_F(LessonRecordTest, StoredBlanksMatchButOtherLetterCaseDoesNot) {
    dir.write("scores.DAT", scoresRecord("Room 4", "Ann", noResults));
    student("Ann", "Room 4");
    ASSERT_TRUE(finish(1, 1, 5, 5));
    // Still one record, so the name padded with blanks in the file was matched with the plain
    // "Ann".
    EXPECT_EQ(dir.read("scores.DAT").size(), 54u);
    student("ANN", "Room 4");
    ASSERT_TRUE(finish(1, 1, 5, 1));
    // "ANN" counts as another student and gets a second record.
    EXPECT_EQ(dir.read("scores.DAT").size(), 108u);
    EXPECT_EQ(number, 2);
}

TEST_F(LessonRecordTest, ThirteenthRecordIsAppendedAndWrittenThere) {
    std::string file;
    for (int i = 1; i <= 12; ++i) file += scoresRecord("Class " + std::to_string(i), "Pupil", noResults);
    dir.write("scores.DAT", file);
    student("Lee", "Room 9");
    ASSERT_TRUE(finish(3, 1, 20, 15));
    std::string after = dir.read("scores.DAT");
    // Twelve records fill 648 bytes, so the new one starts there and ends at 702.
    ASSERT_EQ(after.size(), 13u * 54);
    EXPECT_EQ(after.substr(0, 12 * 54), file);
    // Program 3 mode 1 is the fifth pair, so four pairs of four digits, 16 in all, come before its
    // 2015.
    EXPECT_EQ(after.substr(12 * 54), scoresRecord("Room 9", "Lee", std::string(16, '0') + "2015" + std::string(12, '0')));
    EXPECT_EQ(number, 13);
}

TEST_F(LessonRecordTest, LongKeysAreCutAndFoundAgain) {
    student("Alexandra", "Mrs Oldcastle-Smith 3B");
    ASSERT_TRUE(finish(2, 2, 4, 4));
    // The second lesson must cut the names the same way before it searches; comparing the full
    // names would miss the record and add another.
    ASSERT_TRUE(finish(2, 2, 6, 6));
    std::string after = dir.read("scores.DAT");
    ASSERT_EQ(after.size(), 54u);
    // The class is cut to 15 characters and the name to 7, with nothing between them. With the 32
    // digits that makes 54.
    EXPECT_EQ(after.substr(0, 22), "Mrs Oldcastle-SAlexand");
}

TEST_F(LessonRecordTest, OnlyTheStudentsOwnRecordChanges) {
    // The neighbours carry digits of their own, so a write that began too early or ran too long
    // would show in them.
    std::string others = scoresRecord("A", "One", std::string(31, '1') + "2") + scoresRecord("B", "Two", noResults);
    dir.write("scores.DAT", others + scoresRecord("C", "Kim", noResults) + scoresRecord("D", "Four", std::string(32, '9')));
    student("Kim", "C");
    ASSERT_TRUE(finish(1, 2, 12, 11));
    std::string after = dir.read("scores.DAT");
    EXPECT_EQ(after.substr(0, 108), others);
    // The third record starts at 2 x 54 = 108. Program 1 mode 2 is the second pair, so 1211
    // follows four zeros.
    EXPECT_EQ(after.substr(108, 54), scoresRecord("C", "Kim", "00001211" + std::string(24, '0')));
    EXPECT_EQ(after.substr(162), scoresRecord("D", "Four", std::string(32, '9')));
}

TEST_F(LessonRecordTest, NonDigitResultsReadAsZeroAndAreWrittenBackClean) {
    // The last literal is split because a hex escape takes in every hex digit after it: "\x0112"
    // would be a single escape. The lengths add up to 6 + 22 + 2 + 2 = 32.
    dir.write("scores.DAT", scoresRecord("C", "Kim", "0a05xx" + std::string(22, '0') + "\xff\x01" "12"));
    student("Kim", "C");
    Results r;
    ASSERT_TRUE(read(r));
    EXPECT_EQ(r.at(1, 1, 1), 0);   // "0a"
    EXPECT_EQ(r.at(1, 1, 2), 5);
    EXPECT_EQ(r.at(1, 2, 1), 0);   // "xx"
    EXPECT_EQ(r.at(4, 2, 1), 0);
    EXPECT_EQ(r.at(4, 2, 2), 12);
    ASSERT_TRUE(write(r));
    // All 32 digits are written, not just a changed pair, so the bad characters are replaced by
    // zeros and the good 05 and 12 stay.
    EXPECT_EQ(dir.read("scores.DAT"), scoresRecord("C", "Kim", "0005" + std::string(26, '0') + "12"));
}

TEST_F(LessonRecordTest, ATornTailIsAllThatANewRecordReplaces) {
    std::string whole = scoresRecord("A", "One", noResults) + scoresRecord("B", "Two", noResults);
    dir.write("scores.DAT", whole + "Room");
    student("Kim", "Room 4");
    ASSERT_TRUE(finish(2, 1, 3, 3));
    std::string after = dir.read("scores.DAT");
    // The new record starts at byte 108, over the four stray bytes, which gives 162. Appending
    // after them would give 166 and put each later record out of step.
    ASSERT_EQ(after.size(), 3u * 54);
    EXPECT_EQ(after.substr(0, 108), whole);
    EXPECT_EQ(number, 3);
}

TEST_F(LessonRecordTest, AFileThatCannotBeUsedIsLeftAloneAndSaysSo) {
    ::mkdir("scores.DAT", 0755);
    student("Kim", "Room 4");
    EXPECT_FALSE(finish(2, 1, 3, 3));
    EXPECT_EQ(row(25), "Scores not saved: a folder has its name.");
    struct stat st {};
    ASSERT_EQ(::stat("scores.DAT", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(LessonRecordTest, AFullDiskLosesNoRecord) {
    const std::string before = scoresRecord("A", "One", noResults) + scoresRecord("Room 4", "Kim", std::string(32, '1'));
    dir.write("scores.DAT", before);
    // Makes writes to this file fail as on a full disk, so neither an update nor an append can get
    // through.
    platform.setRecordFileFaults("scores.DAT", {.writeError = ENOSPC});
    student("Kim", "Room 4");
    EXPECT_FALSE(finish(2, 1, 3, 3));  // the student's own record: the update fails
    student("New", "Room 4");
    EXPECT_FALSE(finish(2, 1, 3, 3));  // a new student: the append fails
    // Faults stay set on the platform until replaced, so they are cleared before the file is
    // examined.
    platform.setRecordFileFaults("scores.DAT", {});
    EXPECT_EQ(row(25), "Scores not saved: the disk is full.");
    EXPECT_EQ(dir.read("scores.DAT"), before);
}

// Faults of the disk and of the class's other programs, injected through the platform: each
// is named on the screen and leaves the file as it was, a write that got partly through too.
TEST_F(LessonRecordTest, AnInjectedFaultIsNamedAndLeavesTheFileAsItWas) {
    // Kim's record fills bytes 54 to 107 with results from 76, so a limit of 94 stops the update
    // 18 digits into them. A limit of 118 lets through 10 of the 54 bytes of an append at 108.
    const struct {
        const char* name;
        rt::RecordFileFaults faults;
        const char* student;  // "Kim" has a record to update, "New" is appended
        const char* notice;
    } cases[] = {
        {"update cut short in its results", {.sizeLimit = 54 + 40}, "Kim", "Scores not saved: the file is too large."},
        {"append cut short", {.sizeLimit = 108 + 10}, "New", "Scores not saved: the file is too large."},
        {"lock held elsewhere", {.lockError = EAGAIN}, "Kim", "Scores not saved: the scores file is busy."},
        {"no locks", {.lockError = ENOLCK}, "New", "Scores not saved: the file cannot be locked."},
        {"link", {.openError = ELOOP}, "Kim", "Scores not saved: it is a link."},
    };
    const std::string before = scoresRecord("A", "One", noResults) + scoresRecord("Room 4", "Kim", std::string(32, '1'));
    dir.write("scores.DAT", before);
    // EAGAIN is returned for as long as the fault is set, so the busy case runs through its whole
    // patience.
    platform.setLockPatience(0.2);
    for (const auto& c : cases) {
        platform.setRecordFileFaults("scores.DAT", c.faults);
        student(c.student, "Room 4");
        EXPECT_FALSE(finish(2, 1, 3, 3)) << c.name;
        EXPECT_EQ(row(24).empty() ? row(25) : row(24) + " " + row(25), c.notice) << c.name;
        EXPECT_EQ(dir.read("scores.DAT"), before) << c.name;
        // Otherwise a two-row notice would leave its first half on row 24 and spoil the next
        // case's comparison.
        rt::clearScreen();
    }
}

TEST_F(LessonRecordTest, AFileFarTooLargeToBeScoresIsLeftAloneAndNamedSo) {
    // Truncate needs a file that exists, so an empty one is made first.
    dir.write("scores.DAT", "");
    // 65 x 1,048,576 = 68,157,440 bytes, all of them a hole.
    ASSERT_EQ(::truncate("scores.DAT", off_t(65) << 20), 0);  // sparse: costs no disk
    student("Kim", "Room 4");
    EXPECT_FALSE(finish(2, 1, 3, 3));
    EXPECT_EQ(row(25), "Scores not saved: the file is too large.");
    struct stat st {};
    ASSERT_EQ(::stat("scores.DAT", &st), 0);
    EXPECT_EQ(st.st_size, off_t(65) << 20);
}

TEST_F(LessonRecordTest, ADeviceInPlaceOfTheFileIsNotWritten) {
    // Opening a pipe for reading alone or writing alone normally waits for the other end, so a
    // careless open would hang here and not merely fail.
    ASSERT_EQ(::mkfifo("scores.DAT", 0666), 0);
    student("Kim", "Room 4");
    EXPECT_FALSE(finish(2, 1, 3, 3));
    EXPECT_EQ(row(25), "Scores not saved: it is not a file.");
}

// The wait for a lock held elsewhere keeps time by the platform's real clock: on one that
// jumps, the whole wait passes without a real pause, said while it lasts and undone after.
TEST(LessonRecordWaitTest, TheLockWaitKeepsThePlatformsRealTime) {
    testkit::TemporaryWorkingDirectory dir;
    // Time moves only when the lesson asks for a pause, and then at once by the amount asked.
    struct JumpingClock : rt::HeadlessPlatform {
        double now = 100;
        double realSeconds() override { return now; }
        void pauseReal(double seconds) override { now += seconds; }
    } platform;
    rt::startMachine(platform, "test");
    platform.setRecordFileFaults("scores.DAT", {.lockError = EAGAIN});
    std::vector<bool> told;
    lesson::RecordSession session;
    EXPECT_EQ(session.open("Room 4", "Kim", [&](bool waiting) { told.push_back(waiting); }),
              lesson::RecordResult{lesson::RecordResult::Fault::busy});
    // The callback comes once when the wait starts and once when it ends, not at each new try for
    // the lock.
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    // From 100 to 110: with no patience set, the lesson waits ten seconds. The margin allows for
    // the length of one last pause.
    EXPECT_NEAR(platform.now, 110, 0.2);
    EXPECT_EQ(session.number(), 0);
    EXPECT_EQ(dir.read("scores.DAT"), "");
}

struct StatusCase {
    int problems, right, status;
};

TEST(LessonRecordStatusTest, DoneWellFromFiveProblemsAtEightyPercent) {
    // Standing 3 means no problems done. 4 of 4 is all right but under five problems, so 2; 4 of 5
    // is exactly 80 per cent, so 1; 15 of 20 is 75 per cent, so 2. More right than problems, 10 of
    // 8, still counts as done well.
    const StatusCase cases[] = {{0, 0, 3}, {4, 4, 2}, {1, 0, 2}, {5, 4, 1}, {5, 3, 2},
                                {8, 10, 1}, {10, 8, 1}, {20, 16, 1}, {20, 15, 2}};
    for (const StatusCase& c : cases)
        EXPECT_EQ(int(lesson::standing(c.problems, c.right)), c.status) << c.problems << "/" << c.right;
}

// The summary's sentence and the teacher's report round alike: halves up, the rest down.
TEST(LessonRecordStatusTest, PerCentRightIsRoundedToTheNearest) {
    // Right comes first here, while standing takes the problems first. 1 of 8 is 12.5 and goes up
    // to 13, 1 of 3 is 33.3 and goes down to 33, and no problems at all give 0 without a division.
    const struct {
        int right, problems, percent;
    } cases[] = {{2, 3, 67},   {1, 3, 33},  {1, 8, 13}, {5, 8, 63}, {3, 8, 38},
                 {19, 20, 95}, {7, 7, 100}, {0, 5, 0},  {0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(lesson::percentRight(c.right, c.problems), c.percent) << c.right << "/" << c.problems;
}

TEST(LessonRecordCodingTest, RoundTripAndFieldPositions) {
    Results r;
    // Sixteen different values, so two fields that changed places would show in the text.
    int v = 1;
    for (int p = 1; p <= 4; ++p)
        for (int m = 1; m <= 2; ++m) {
            r.at(p, m, 1) = int16_t(v++);
            r.at(p, m, 2) = int16_t(v++);
        }
    // Two digits a value, ordered by program, then mode, then problems before right. Program 2
    // mode 1 holds 5 and 6, the digits 0506.
    EXPECT_EQ(lesson::encodeResults(r), "01020304050607080910111213141516");
    Results back = lesson::decodeResults(lesson::encodeResults(r));
    for (int p = 1; p <= 4; ++p)
        for (int m = 1; m <= 2; ++m)
            for (int e : {1, 2}) EXPECT_EQ(back.at(p, m, e), r.at(p, m, e));
}

}  // namespace
