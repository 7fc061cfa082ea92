// scores.DAT in a folder a class shares: locks other processes and network file systems
// see, a wait with a deadline for a lock held elsewhere, files made for the group, no link
// followed, no stranger's tail written over, and a failed write taken back.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "lesson/record.h"
#include "menu/menu.h"
#include "tests/support/case_names.h"
#include "tests/support/filmed_platform.h"
#include "tests/support/lesson_fixture.h"
#include "tests/support/lock_holder.h"
#include "tests/support/package.h"
#include "tests/support/scores_file.h"
#include "tests/support/screen_reader.h"
#include "tests/support/temp_dir.h"

namespace {

using testkit::PrintTo;

using testkit::LockHolder;
using testkit::LockKind;
using testkit::noResults;
using testkit::scoresRecord;

// The uid under which LockHolder takes its lock, and the owner given to the file in the torn tail
// test, so that both differ from the account running the lesson.
constexpr uid_t otherAccount = 65534;
// A whole 54-byte record with every result digit 1, so that a stray write into Ana's record cannot
// pass for an empty one.
const std::string ana = scoresRecord("Room 2", "Ana", std::string(32, '1'));

// finishLesson goes through the free functions readRecord and writeRecord, so the lock lives in
// the lesson code between the two calls and not in this fixture. Each test gets its own working
// directory and its own film of the screen.
class LessonRecordSharingTest : public ::testing::Test {
protected:
    void SetUp() override {
        const rt::HandOverValues& started = testkit::startValues();
        rt::startMachine(platform, "test");
        testkit::fillWordLists(started);
        lesson::beginProgram({});
        ::chmod(dir.path().c_str(), 0777);  // another account may reach the file
        // Keeps the busy cases short. A test that needs the lesson's full wait sets -1 afterwards.
        platform.setLockPatience(0.5);
    }
    // The umask belongs to the whole process and the mode test ends with it at 0, so without this
    // the files of later tests would be made with other modes.
    void TearDown() override { ::umask(022); }
    // A scored lesson's record step; what row 25 then says, or "saved".
    static std::string finishLesson(const std::string& name = "Kim") {
        lesson::Results r;
        // A failed read returns at once, because there is then no record held for writeRecord to
        // write.
        if (!lesson::readRecord("Room 4", name, r)) return notice();
        // Problems become 3 while right keeps what was read, so a new student's pair is stored as
        // 0300.
        r.at(2, 1, 1) = 3;
        return lesson::writeRecord(r) ? "saved" : notice();
    }
    // Rows 24 and 25, where a notice too long for one row begins on row 24.
    static std::string notice() {
        // A notice that fits on one row leaves row 24 empty, and then row 25 alone is the whole
        // text.
        std::string upper = testkit::rowText(rt::screen(), 24);
        std::string lower = testkit::rowText(rt::screen(), 25);
        return upper.empty() ? lower : upper + " " + lower;
    }
    // Searches every filmed frame, since the waiting line is gone again by the time the lesson
    // returns and the final screen could not prove it was shown.
    bool showedRow25(const std::string& text) const {
        for (const auto& f : platform.frames)
            if (testkit::rowText(f.screen, 25) == text) return true;
        return false;
    }
    // Eight digits for the two modes of program 1, then 03 problems and 00 right for program 2
    // mode 1, then 20 zeros: 8 + 4 + 20 = 32 digits.
    std::string kimSaved() const { return scoresRecord("Room 4", "Kim", "00000000" "0300" + std::string(20, '0')); }

    testkit::FilmedPlatform platform;
    testkit::TemporaryWorkingDirectory dir;
};

// ---- locks -----------------------------------------------------------------------------------

class LessonRecordLockTest : public LessonRecordSharingTest, public ::testing::WithParamInterface<LockKind> {};

TEST_P(LessonRecordLockTest, ALockHeldElsewhereIsWaitedForThenTheFileIsLeftAlone) {
    dir.write("scores.DAT", ana);
    ::chmod("scores.DAT", 0666);
    // The file has to exist with mode 0666 before this, or the other account could not open it for
    // writing to take a write lock.
    LockHolder holder("scores.DAT", GetParam(), otherAccount);
    ASSERT_TRUE(holder.held());
    EXPECT_EQ(finishLesson(), "Scores not saved: the scores file is busy.");
    EXPECT_TRUE(showedRow25("Waiting for the scores file..."));
    // Kim is not in the file, so a lesson that wrote without the lock would show here as an added
    // record.
    EXPECT_EQ(dir.read("scores.DAT"), ana);
}

TEST_P(LessonRecordLockTest, ALockLetGoDuringTheWaitIsTakenAndTheRecordSaved) {
    // Undoes the half second from SetUp, so that the wait comfortably outlasts the holder's 0.3
    // seconds.
    platform.setLockPatience(-1);  // the lesson's own wait
    dir.write("scores.DAT", ana);
    ::chmod("scores.DAT", 0666);
    LockHolder holder("scores.DAT", GetParam(), otherAccount, 0.3);
    ASSERT_TRUE(holder.held());
    EXPECT_EQ(finishLesson(), "saved");
    EXPECT_TRUE(showedRow25("Waiting for the scores file..."));
    EXPECT_EQ(testkit::rowText(rt::screen(), 25), "") << "the waiting line goes once the file is free";
    // Kim is new, so the record goes in at byte 54, straight after Ana's.
    EXPECT_EQ(dir.read("scores.DAT"), ana + kimSaved());
}

// Read locks are here too: the lesson means to write and needs the file to itself, so even a
// reader keeps it waiting.
INSTANTIATE_TEST_SUITE_P(Kinds, LessonRecordLockTest,
                         ::testing::Values(LockKind::fcntlWrite, LockKind::openFileWrite, LockKind::readerFcntlRead,
                                           LockKind::readerFlockWrite, LockKind::readerFlockRead),
                         [](const auto& info) { return std::string(testkit::lockKindName(info.param)); });

// The lesson's own lock, seen from another process as an fcntl lock and a flock.
TEST_F(LessonRecordSharingTest, OtherProgramsSeeTheLessonsLockOfEitherKind) {
    dir.write("scores.DAT", ana);
    // Answers in bits: 1 when an fcntl lock could be had, 2 when a flock could, so 0 means both
    // are held and 3 means both are free.
    auto othersCanLock = [] {
        pid_t child = ::fork();
        if (child == 0) {
            // The child opens the file anew. A flock belongs to the open file description, so an
            // inherited descriptor would share the parent's lock and find nothing in its way.
            // Classic fcntl locks are not inherited across fork either.
            int fd = ::open("scores.DAT", O_RDWR);
            // Start and length stay 0, which covers the file from its first byte to its end,
            // however far it grows.
            struct flock range {};
            range.l_type = F_WRLCK;
            range.l_whence = SEEK_SET;
            // F_SETLK here and LOCK_NB below return at once when refused, so a held lock cannot
            // hang the test.
            bool fcntlFree = ::fcntl(fd, F_SETLK, &range) == 0;
            bool flockFree = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            ::_exit((fcntlFree ? 1 : 0) | (flockFree ? 2 : 0));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WEXITSTATUS(status);
    };
    lesson::Results r;
    ASSERT_TRUE(lesson::readRecord("Room 4", "Kim", r));
    // Asked between read and write: the lock must span both, or another program could change the
    // record after it was read.
    EXPECT_EQ(othersCanLock(), 0) << "1: an fcntl lock was free, 2: a flock was free";
    ASSERT_TRUE(lesson::writeRecord(r));
    EXPECT_EQ(othersCanLock(), 3);
}

struct MenuLockCase {
    const char* name;
    LockKind kind;
    // True when the menu must give up on the file, false when it may read beside the holder.
    bool busy;
};

class MenuRecordLockTest : public ::testing::TestWithParam<MenuLockCase> {
protected:
    testkit::TemporaryWorkingDirectory dir;
};

TEST_P(MenuRecordLockTest, AWriterHoldingTheFileMakesTheStandingsUnknown) {
    const MenuLockCase& c = GetParam();
    // Kim's digits say 10 problems and 9 right for program 2 mode 1, which the menu words as "done
    // well, 9 of 10" when it can read them.
    dir.write("scores.DAT", ana + scoresRecord("Room 4", "Kim", "00000000" "1009" + std::string(20, '0')));
    LockHolder holder("scores.DAT", c.kind);
    ASSERT_TRUE(holder.held());
    testkit::FilmedPlatform platform;
    platform.setLockPatience(0.5);
    platform.typeText("");
    testkit::runProgram(platform, "menu", menu::runMenu, testkit::packageBlock("Kim", "Room 4"));
    const std::string screen = testkit::screenText(platform.lastFrame());
    if (c.busy) {
        EXPECT_EQ(testkit::rowText(platform.lastFrame(), 25), "The scores file is busy.");
        EXPECT_NE(screen.find("unknown"), std::string::npos) << screen;
        // A busy file must not be taken for one without results, nor may a standing be shown that
        // was not read.
        EXPECT_EQ(screen.find("done well"), std::string::npos) << screen;
        bool waited = false;
        for (const auto& f : platform.frames) waited |= testkit::rowText(f.screen, 25) == "Waiting for the scores file...";
        EXPECT_TRUE(waited);
    } else {
        EXPECT_EQ(testkit::rowText(platform.lastFrame(), 25), "");
        EXPECT_NE(screen.find("done well, 9 of 10"), std::string::npos) << screen;
    }
}

// Unlike the lesson, the menu gets on with a reader's lock of either kind, and only the two write
// locks make it busy.
INSTANTIATE_TEST_SUITE_P(Kinds, MenuRecordLockTest,
                         ::testing::Values(MenuLockCase{"fcntlWrite", LockKind::fcntlWrite, true},
                                           MenuLockCase{"readerFlockWrite", LockKind::readerFlockWrite, true},
                                           MenuLockCase{"readerFcntlRead", LockKind::readerFcntlRead, false},
                                           MenuLockCase{"readerFlockRead", LockKind::readerFlockRead, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- files made for the group, no link followed ------------------------------------------------

TEST_F(LessonRecordSharingTest, ANewFileIsMadeWithTheUmasksMode) {
    // The expected mode is 0666 with the umask's bits taken out: 0666 less 022 gives 0644, and
    // 0666 less 077 gives 0600.
    const struct {
        mode_t umask, mode;
    } cases[] = {{002, 0664}, {022, 0644}, {077, 0600}, {0, 0666}};
    // The file is removed first in each round, because an existing file keeps its mode and the
    // umask would have no effect.
    for (const auto& c : cases) {
        ::unlink("scores.DAT");
        ::umask(c.umask);
        ASSERT_EQ(finishLesson(), "saved");
        struct stat st {};
        ASSERT_EQ(::stat("scores.DAT", &st), 0);
        // The mask drops the file type bits from st_mode, leaving the permissions.
        EXPECT_EQ(st.st_mode & 07777, c.mode) << "umask " << std::oct << c.umask;
    }
}

TEST_F(LessonRecordSharingTest, ALinkInPlaceOfTheFileIsNeitherFollowedNorMade) {
    testkit::TemporaryWorkingDirectory elsewhere;  // another account's folder
    // Making the second temporary directory moved the process into it, so the lesson has to be
    // brought back to the first.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    const std::string victim = elsewhere.path() + "/notes.txt";
    // Twenty bytes, less than one record. A lesson that followed the link could take them for a
    // torn tail and write a new record over them.
    const std::string torn = "not a multiple of 54";
    {
        std::FILE* f = std::fopen(victim.c_str(), "w");
        std::fputs(torn.c_str(), f);
        std::fclose(f);
    }
    const std::string absent = elsewhere.path() + "/absent";
    // The first target exists and would be damaged if followed; the second does not, and an
    // ordinary creating open would make it through the link.
    for (const std::string& target : {victim, absent}) {
        ::unlink((dir.path() + "/scores.DAT").c_str());
        ASSERT_EQ(::symlink(target.c_str(), (dir.path() + "/scores.DAT").c_str()), 0);
        EXPECT_EQ(finishLesson(), "Scores not saved: it is a link.") << target;
    }
    EXPECT_EQ(elsewhere.read("notes.txt"), torn);
    struct stat st {};
    EXPECT_NE(::stat(absent.c_str(), &st), 0) << "no file made through a dangling link";
}

TEST_F(LessonRecordSharingTest, AStrangersTornTailIsNotWrittenOverButItsRecordsStillAre) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another account";
    // Two whole records, then ten bytes of a third, so the tail starts at byte 108.
    const std::string before = ana + scoresRecord("Room 4", "Kim", noResults) + "Room 9  Zo";
    dir.write("scores.DAT", before);
    ASSERT_EQ(::chown("scores.DAT", otherAccount, otherAccount), 0);
    // Lee is new, and the append would land on the tail at byte 108. As the file belongs to
    // another account, it is refused.
    EXPECT_EQ(finishLesson("Lee"), "Scores not saved: the file is damaged.");
    EXPECT_EQ(dir.read("scores.DAT"), before);
    // Kim's record lies whole at bytes 54 to 107, so the update goes in place and does not reach
    // the tail.
    EXPECT_EQ(finishLesson(), "saved") << "a whole record of a shared file is the lesson's to update";
    EXPECT_EQ(dir.read("scores.DAT"), ana + kimSaved() + "Room 9  Zo");
}

// ---- a failed write taken back -------------------------------------------------------------------

// The file may grow to `limit` bytes only, as a full disk or quota allows; a write past it
// is cut short. Runs in a child, whose limits are its own.
std::string finishWithFileLimit(off_t limit) {
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        // By default this signal ends the process. Ignored, it lets the write come back short or
        // with an error that the lesson can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit size{rlim_t(limit), rlim_t(limit)};
        ::setrlimit(RLIMIT_FSIZE, &size);
        lesson::Results r;
        // The read step is enough, because it appends the record of a new student itself. The
        // child's screen is a copy in its own memory, so the text has to travel through the pipe.
        std::string said = lesson::readRecord("Room 4", "Kim", r) ? "read" : testkit::rowText(rt::screen(), 25);
        (void)!::write(ends[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string said;
    char buf[128];
    // Read returns 0 once no write end is open, which is why the parent closed its own copy first;
    // otherwise this loop would never end.
    for (ssize_t n; (n = ::read(ends[0], buf, sizeof buf)) > 0;) said.append(buf, std::size_t(n));
    ::close(ends[0]);
    ::waitpid(child, nullptr, 0);
    return said;
}

TEST_F(LessonRecordSharingTest, AShortWriteLeavesTheFileAsItWas) {
    const std::string before = ana + scoresRecord("Room 4", "Ben", noResults);
    dir.write("scores.DAT", before);
    // The file holds 108 bytes and may reach 128, so 20 of the new record's 54 bytes fit. Those 20
    // must be cut off again.
    EXPECT_EQ(finishWithFileLimit(off_t(before.size() + 20)), "Scores not saved: the file is too large.");
    EXPECT_EQ(dir.read("scores.DAT"), before);
}

}  // namespace
