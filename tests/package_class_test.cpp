// A class on one shared scores folder: many lessons of many accounts ending at the same
// moment lose no result and change nothing else, and writers killed at any moment leave
// whole records only.
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lesson/history.h"
#include "lesson/lesson.h"
#include "lesson/record.h"
#include "longprod/longprod.h"
#include "pointprod/pointprod.h"
#include "runtime/runtime.h"
#include "tests/support/class_folder.h"
#include "tests/support/history_file.h"
#include "tests/support/lock_holder.h"
#include "tests/support/nfs_mount.h"
#include "tests/support/package.h"
#include "tests/support/scores_file.h"
#include "tests/support/screen_reader.h"
#include "tests/support/temp_dir.h"

namespace {

using testkit::scoresRecord;

const std::string others = scoresRecord("Room 2", "Ana", std::string(32, '1')) +
                           scoresRecord("Staff", "Mr. Ode", "12345678901234567890123456789012") +
                           scoresRecord("Room 9", "Zo", std::string(32, '0'));

// A record's results after lessons with none right: the problems of longprod's answers
// only and of pointprod's answers only.
std::string pairs(int longprodProblems, int pointprodProblems) {
    auto two = [](int v) { return std::string(1, char('0' + v / 10)) + char('0' + v % 10); };
    return std::string(8, '0') + "0000" + two(longprodProblems) + "00" + two(pointprodProblems) + "00" + "0000" +
           std::string(8, '0');
}

// One child's lesson: a long multiplication of `problems` answered wrong each time, or a
// decimal problem left after the first; both end back at the menu.
struct Lesson {
    std::string name, className;
    bool longprod;
    int problems;
};

int readyPipe[2], goPipe[2];

// Every lesson waits here, at its record step, until all have come.
void atTheBarrier() {
    (void)!::write(readyPipe[1], "r", 1);
    char c;
    (void)!::read(goPipe[0], &c, 1);
}

// Runs in the child; its exit status says how the lesson ended.
// Exits 0 when the lesson ended with `notice` on rows 24 and 25 (none by default).
[[noreturn]] void runLesson(const Lesson& lesson, const std::vector<uint8_t>& block,
                            const testkit::ClassAccount& account, bool atBarrier = true,
                            const std::string& expectedNotice = "") {
    rt::HeadlessPlatform platform;
    if (atBarrier) {
        ::close(readyPipe[0]);
        ::close(goPipe[1]);
        platform.setBeforeRecordFileOpens([](const std::string& path) {
            if (path == lesson::recordFileName) atTheBarrier();
        });
    }
    if (!account.become()) ::_exit(10);
    // Each account keeps its lines for later in a data folder of its own.
    if (const char* data = std::getenv("XDG_DATA_HOME"))
        ::setenv("XDG_DATA_HOME", (std::string(data) + "/" + std::to_string(::geteuid())).c_str(), 1);
    rt::RunEnd end;
    if (lesson.longprod) {
        std::string keys = "2" "1" "4" + std::string(1, char('0' + lesson.problems / 10)) + char('0' + lesson.problems % 10);
        for (int i = 0; i < lesson.problems; ++i) keys += "999 ";  // no 2 x 1 digit product is 999
        platform.typeText(keys + "2");
        end = testkit::runProgram(platform, "longprod", longprod::runLongprod, block);
    } else {
        platform.typeText("310" "\r\x1b" "2");  // the point left at the right: always wrong
        end = testkit::runProgram(platform, "pointprod", pointprod::runPointprod, block);
    }
    if (end.why != rt::RunEnd::Why::handOver) ::_exit(11);
    std::string notice = testkit::rowText(rt::screen(), 24) + testkit::rowText(rt::screen(), 25);
    ::_exit(notice == expectedNotice ? 0 : 12);
}

// The per-account data folders runLesson uses, each its account's.
void makeAccountDataFolders(const testkit::ClassFolder& folder) {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (!data) return;
    for (int n = 0; n < 2; ++n) {
        uid_t uid = folder.account(n).uid ? folder.account(n).uid : ::geteuid();
        std::string path = std::string(data) + "/" + std::to_string(uid);
        ::mkdir(path.c_str(), 0700);
        if (::chown(path.c_str(), uid, uid) != 0) ADD_FAILURE() << "cannot give " << path << " to " << uid;
    }
}

// How a child process ended: its exit status, or 128 and the signal that ended it.
int endingOf(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// One lesson to its end in a process of its own, with no barrier; how it ended.
int runAlone(const Lesson& lesson, const testkit::ClassAccount& account) {
    pid_t child = ::fork();
    if (child == 0) runLesson(lesson, testkit::packageBlock(lesson.name, lesson.className), account, false);
    return endingOf(child);
}

// The lessons in processes of their own, the accounts taking turns, all let go from the
// barrier at once; how each ended.
std::vector<int> runAtOnce(const std::vector<Lesson>& lessons, const testkit::ClassFolder& folder,
                           const std::string& expectedNotice = "") {
    std::vector<std::vector<uint8_t>> blocks;
    for (const Lesson& l : lessons) blocks.push_back(testkit::packageBlock(l.name, l.className));
    EXPECT_EQ(::pipe(readyPipe), 0);
    EXPECT_EQ(::pipe(goPipe), 0);
    std::vector<pid_t> children;
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        pid_t child = ::fork();
        if (child == 0) runLesson(lessons[i], blocks[i], folder.account(int(i % 2)), true, expectedNotice);
        children.push_back(child);
    }
    ::close(readyPipe[1]);
    ::close(goPipe[0]);
    // Everyone at the barrier, then all let go at once.
    std::size_t ready = 0;
    char c;
    while (ready < lessons.size() && ::read(readyPipe[0], &c, 1) == 1) ++ready;
    ::close(goPipe[1]);
    ::close(readyPipe[0]);
    EXPECT_EQ(ready, lessons.size()) << "lessons that reached their record step";
    std::vector<int> endings;
    for (pid_t child : children) endings.push_back(endingOf(child));
    return endings;
}

std::map<std::string, std::string> recordsByKey(const std::string& file) {
    std::map<std::string, std::string> byKey;
    for (std::size_t at = 0; at + 54 <= file.size(); at += 54) byKey[file.substr(at, 22)] += file.substr(at + 22, 32);
    return byKey;
}

// Fifty lessons of two accounts ending at once on the folder, after a first lesson of the
// term made the file: every result is in the file, and nothing else changed.
void runTheClass(const testkit::ClassFolder& folder) {
    ASSERT_TRUE(folder.ready()) << folder.problem();
    // The first lesson of the term makes the file, under the other account than most.
    ASSERT_EQ(runAlone({"Ada", "Room 1", true, 3}, folder.account(1)), 0) << "how the first lesson ended";
    if (::geteuid() == 0) {
        EXPECT_EQ(folder.mode("scores.DAT") & 07777, 0664u) << "the file is the group's";
    }
    const std::string before = folder.read("scores.DAT") + others;
    folder.append("scores.DAT", others);

    // 30 children with one lesson each, 10 with two lessons of different programs.
    std::vector<Lesson> lessons;
    std::map<std::string, std::string> expected = recordsByKey(before);
    for (int i = 0; i < 30; ++i) {
        Lesson l{"K" + std::to_string(i), i % 2 ? "Room 4" : "Room 5", true, 3 + i % 17};
        lessons.push_back(l);
        expected[scoresRecord(l.className, l.name, "").substr(0, 22)] = pairs(l.problems, 0);
    }
    for (int i = 0; i < 10; ++i) {
        Lesson a{"T" + std::to_string(i), "Room 6", true, 3 + i}, b{a.name, a.className, false, 1};
        lessons.push_back(a);
        lessons.push_back(b);
        expected[scoresRecord(a.className, a.name, "").substr(0, 22)] = pairs(a.problems, 1);
    }

    std::map<int, int> endings;
    for (int ending : runAtOnce(lessons, folder)) ++endings[ending];
    EXPECT_EQ(endings[0], int(lessons.size())) << "0 saved, 10 no account, 11 did not end, 12 a notice shown";

    const std::string file = folder.read("scores.DAT");
    ASSERT_EQ(file.size() % 54, 0u);
    EXPECT_EQ(file.substr(0, before.size()), before) << "the records there before are untouched";
    EXPECT_EQ(file.size() / 54, expected.size()) << "one record a child";
    EXPECT_EQ(recordsByKey(file), expected);
}

TEST(PackageClassTest, FiftyLessonsOfTwoAccountsEndingAtOnceLoseNothing) {
    testkit::ClassFolder folder;
    runTheClass(folder);
}

// A shared lock on history.csv held by any account (a teacher's spreadsheet, a pupil's
// program) while the whole class finishes at once: every score is saved, each lesson says
// its line is kept for later, and once the lock goes each account's next lesson brings
// every kept line in, in order, none twice.
TEST(PackageClassTest, AHeldHistoryLockCostsNoScoreAndNoLine) {
    testkit::ClassFolder folder;
    ASSERT_TRUE(folder.ready()) << folder.problem();
    makeAccountDataFolders(folder);
    ASSERT_EQ(runAlone({"Ada", "Room 1", true, 3}, folder.account(1)), 0) << "how the first lesson ended";
    ASSERT_EQ(testkit::historyLines(folder.read("history.csv")).size(), 1u);

    testkit::LockHolder holder(folder.path() + "/history.csv", testkit::LockKind::readerFlockRead,
                               folder.account(0).uid);
    ASSERT_TRUE(holder.held());
    std::vector<Lesson> lessons;
    std::map<std::string, std::string> expected = recordsByKey(folder.read("scores.DAT"));
    for (int i = 0; i < 30; ++i) {
        lessons.push_back({"K" + std::to_string(i), i % 2 ? "Room 4" : "Room 5", true, 3 + i % 17});
        expected[scoresRecord(lessons.back().className, lessons.back().name, "").substr(0, 22)] =
            pairs(lessons.back().problems, 0);
    }
    const std::vector<int> endings = runAtOnce(lessons, folder, "History kept for later.");
    const int told = int(std::count(endings.begin(), endings.end(), 0));
    EXPECT_EQ(told, 30) << "lessons that saved their scores and said their line was kept for later";
    EXPECT_EQ(recordsByKey(folder.read("scores.DAT")), expected) << "every score saved";
    EXPECT_EQ(testkit::historyLines(folder.read("history.csv")).size(), 1u);

    holder.release();
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(runAlone({"Ada", "Room 1", true, 4}, folder.account(n)), 0) << "how the next lesson ended";
    }
    auto lines = testkit::historyLines(folder.read("history.csv"));
    ASSERT_EQ(lines.size(), 33u);
    std::set<std::string> names;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i)
        if (lines[i][2] != "Ada") { EXPECT_TRUE(names.insert(lines[i][2]).second) << lines[i][2] << " twice"; }
    EXPECT_EQ(names.size(), 30u) << "every kept line in";
    EXPECT_EQ(lines.back()[2], "Ada") << "the kept lines go in before the new one";
}

// The same class on an NFS mount of this machine's own export, where the machine has an
// NFS client and server (Debian's nfs-kernel-server) and allows mounting.
TEST(PackageClassTest, FiftyLessonsOnAnNfsMountLoseNothing) {
    testkit::NfsLoopbackMount mount;
    if (!mount.mounted()) GTEST_SKIP() << "no NFS mount here: " << mount.problem();
    testkit::ClassFolder folder(mount.path());
    const std::string previous = std::filesystem::current_path().string();
    std::filesystem::current_path(mount.path());
    runTheClass(folder);
    std::filesystem::current_path(previous);
}

// Writers that update and append records, killed at random moments: after every kill the
// file holds whole good records only, every one there before still in its place.
TEST(PackageClassTest, WritersKilledAtAnyMomentLeaveWholeRecords) {
    testkit::TemporaryWorkingDirectory dir;
    dir.write("scores.DAT", others);
    std::mt19937 chance(20261218);
    std::string before = others;
    int kills = 0;
    for (; kills < 300; ++kills) {
        const int seed = int(chance() % 1000);
        pid_t child = ::fork();
        if (child == 0) {
            rt::HeadlessPlatform platform;
            rt::startMachine(platform, "longprod");
            lesson::beginProgram({});
            for (int j = 0;; ++j) {
                lesson::RecordSession session;
                if (!session.open("Kill test", "W" + std::to_string((seed + j) % 40)).ok()) ::_exit(1);
                lesson::Results r = session.results();
                r.at(2, 1, 1) = int16_t(j % 21);
                r.at(2, 1, 2) = int16_t(j % 21);
                if (!session.write(r).ok()) ::_exit(1);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(chance() % 4000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed by itself at kill " << kills;

        const std::string file = dir.read("scores.DAT");
        ASSERT_EQ(file.size() % 54, 0u) << "kill " << kills;
        ASSERT_EQ(file.substr(0, others.size()), others) << "kill " << kills;
        std::set<std::string> keys;
        for (std::size_t at = 0; at < file.size(); at += 54) {
            const std::string key = file.substr(at, 22), results = file.substr(at + 22, 32);
            ASSERT_TRUE(keys.insert(key).second) << "a second record for " << key << " at kill " << kills;
            ASSERT_EQ(results.find_first_not_of("0123456789"), std::string::npos) << key << " at kill " << kills;
            if (at < before.size()) {
                ASSERT_EQ(key, before.substr(at, 22)) << "kill " << kills;
            } else {
                ASSERT_EQ(key.substr(0, 15), scoresRecord("Kill test", "", "").substr(0, 15)) << "kill " << kills;
            }
        }
        before = file;
    }
    EXPECT_EQ(kills, 300);
    RecordProperty("records", int(before.size() / 54));
}

// Lessons killed at random moments of their saves: after each kill, the next save brings in
// exactly the lines of the lessons whose record was written, in order, none twice.
TEST(PackageClassTest, LessonsKilledAtAnyMomentLeaveEachLineWithItsRecord) {
    testkit::TemporaryWorkingDirectory dir;
    rt::HeadlessPlatform platform;
    rt::startMachine(platform, "longprod");
    lesson::beginProgram({});
    auto save = [](int problems, const char* program) {
        lesson::RecordSession session;
        if (!session.open("Kill test", "H").ok()) return false;
        lesson::Results r = session.results();
        r.at(2, 1, 1) = r.at(2, 1, 2) = int16_t(problems);
        lesson::LessonHistory line(
            {"2026-12-18T10:00:00+01:00", "Kill test", "H", program, "Answers Only", problems, problems, 0, {}},
            lesson::encodeRecord("Kill test", "H", r), session);
        if (!session.write(r, [&] { line.recordWritten(); }).ok()) return false;
        return line.append().outcome == lesson::HistoryOutcome::written;
    };
    std::mt19937 chance(20270104);
    std::size_t seen = 0;  // history lines checked so far
    for (int kill = 0; kill < 200; ++kill) {
        pid_t child = ::fork();
        if (child == 0) {
            for (int j = 1; j < 100; ++j)
                if (!save(j, "longprod")) ::_exit(1);
            ::pause();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(chance() % 6000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the lesson failed by itself at kill " << kill;
        const std::string record = dir.read("scores.DAT");
        ASSERT_EQ(record.size(), 54u) << "kill " << kill;
        const int written = lesson::decodeResults(record.substr(22)).at(2, 1, 1);
        ASSERT_TRUE(save(0, "recovery")) << "kill " << kill;
        auto lines = testkit::historyLines(dir.read("history.csv"));
        ASSERT_EQ(lines.size(), seen + std::size_t(written) + 1) << "kill " << kill << ", record " << written;
        for (int j = 1; j <= written; ++j) {
            ASSERT_EQ(lines[seen + std::size_t(j) - 1][3], "longprod") << "kill " << kill;
            ASSERT_EQ(lines[seen + std::size_t(j) - 1][5], std::to_string(j)) << "kill " << kill;
        }
        ASSERT_EQ(lines.back()[3], "recovery") << "kill " << kill;
        seen = lines.size();
    }
}

}  // namespace
