// The lesson history: its CSV lines field by field, a damaged file read without losing a
// good line, and whole lessons whose history.csv or scores.DAT is damaged or cannot be
// written (the line goes with the record, whole or not at all).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <regex>

#include "lesson/history.h"
#include "lesson/record.h"
#include "longprod/longprod.h"
#include "runtime/runtime.h"
#include "tests/support/case_names.h"
#include "tests/support/history_file.h"
#include "tests/support/package.h"
#include "tests/support/scoped_env.h"
#include "tests/support/screen_reader.h"
#include "tests/support/temp_dir.h"

namespace {

using testkit::PrintTo;

using lesson::HistoryEntry;

// The entry most tests here start from. The line cases alter a fresh copy, the reading and
// whole-lesson tests write it out as the good line that must survive, and the last tests append it
// or look for it. Its missed list holds 7x8 twice on purpose of the format: repeats are kept, in
// order, through writing and reading back.
HistoryEntry kimsDrill() {
    return {"2026-12-18T10:15:00+01:00", "Room 12", "Kim", "timesdrill", "Speed Drill", 20, 17, 95,
            {"7x8", "6x9", "7x8"}};
}

// One row of the table below: an entry made by changing kimsDrill() and the exact bytes it must be
// written as.
struct LineCase {
    const char* name;
    // Works in place on a new kimsDrill(), so a row either alters one field or assigns a whole new
    // entry, and no row sees another's change.
    std::function<void(HistoryEntry&)> change;
    // The whole line with its closing CRLF, since the comparison is byte for byte.
    const char* line;
};

const LineCase lineCases[] = {
    {"PlainLesson", [](HistoryEntry&) {},
     "2026-12-18T10:15:00+01:00,Room 12,Kim,timesdrill,Speed Drill,20,17,95,7x8;6x9;7x8\r\n"},
    {"NothingMissed", [](HistoryEntry& e) { e.missed.clear(); },
     "2026-12-18T10:15:00+01:00,Room 12,Kim,timesdrill,Speed Drill,20,17,95,\r\n"},
    {"DecimalsMissed", [](HistoryEntry& e) { e = {"2026-12-18T10:15:00-05:30", "4B", "Ana", "pointprod", "Answers only", 3, 1, 40, {"3.854x6.5", "0.9999x0.99"}}; },
     "2026-12-18T10:15:00-05:30,4B,Ana,pointprod,Answers only,3,1,40,3.854x6.5;0.9999x0.99\r\n"},
    {"WorksheetHasNoRightField", [](HistoryEntry& e) { e = {"2026-12-18T10:15:00+00:00", "Room 12", "Kim", "factsheet", "Multiplication Facts", 72, -1, 0, {}}; },
     "2026-12-18T10:15:00+00:00,Room 12,Kim,factsheet,Multiplication Facts,72,,0,\r\n"},
    {"CommaAndQuoteAreQuoted", [](HistoryEntry& e) { e.className = "Room 1, \"blue\""; },
     "2026-12-18T10:15:00+01:00,\"Room 1, \"\"blue\"\"\",Kim,timesdrill,Speed Drill,20,17,95,7x8;6x9;7x8\r\n"},
    {"FormulaIsNotAFormula", [](HistoryEntry& e) { e.name = "=1+2"; e.className = "-4"; },
     "2026-12-18T10:15:00+01:00,'-4,'=1+2,timesdrill,Speed Drill,20,17,95,7x8;6x9;7x8\r\n"},
    {"ControlCharactersCannotBreakTheLine", [](HistoryEntry& e) { e.name = "K\r\nim\x7f"; },
     "2026-12-18T10:15:00+01:00,Room 12,K??im?,timesdrill,Speed Drill,20,17,95,7x8;6x9;7x8\r\n"},
};

class HistoryLineTest : public ::testing::TestWithParam<LineCase> {};

// Checks both directions on the same bytes: the entry must give the expected line, and that line
// under a header must give one entry and no bad line. The quoting and the apostrophe must
// therefore be undone on reading.
TEST_P(HistoryLineTest, WrittenAsOneCsvLineAndReadBack) {
    HistoryEntry entry = kimsDrill();
    GetParam().change(entry);
    const std::string line = lesson::historyLine(entry);
    EXPECT_EQ(line, GetParam().line);
    lesson::History back = lesson::parseHistory(std::string(lesson::historyHeader) + "\r\n" + line);
    EXPECT_EQ(back.badLines, 0);
    ASSERT_EQ(back.entries.size(), 1u);
    // Replaced control characters cannot be recovered from their question marks, so this row alone
    // is not compared with the entry it came from. It must still parse as one good line.
    if (std::string(GetParam().name) != "ControlCharactersCannotBreakTheLine") {
        EXPECT_EQ(back.entries[0], entry);
    }
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Lines, HistoryLineTest, ::testing::ValuesIn(lineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HistoryTime, LocalTimeWithItsOffset) {
    const std::string time = lesson::isoLocalTime(std::time(nullptr));
    ASSERT_TRUE(std::regex_match(time, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)"))) << time;
    // The offset says how far the local time is from UTC.
    const std::time_t noon = 1797163200;
    std::tm local{};
    localtime_r(&noon, &local);
    const std::string at = lesson::isoLocalTime(noon);
    // In a time such as 2026-12-18T10:15:00-05:30 the sign is at index 19, the offset's hours at
    // 20 and its minutes at 23. Here that gives 5 * 60 + 30 = 330 minutes.
    const int minutes = std::stoi(at.substr(20, 2)) * 60 + std::stoi(at.substr(23, 2));
    // tm_gmtoff counts seconds east of UTC, so the minutes take the sign and are multiplied by 60:
    // -05:30 becomes -19800. Comparing with localtime_r lets the test hold in whatever time zone
    // it runs.
    EXPECT_EQ((at[19] == '-' ? -minutes : minutes) * 60, local.tm_gmtoff) << at;
}

// ---- a damaged file ----------------------------------------------------------------------

TEST(HistoryReading, ADamagedFileLosesNoGoodLine) {
    const std::string good1 = lesson::historyLine(kimsDrill());
    HistoryEntry ana = {"2026-12-19T09:00:00+01:00", "Room 12", "Ana", "longprod", "Answers Only", 10, 9, 300, {"573x46"}};
    const std::string good2 = lesson::historyLine(ana);
    // The damaged lines stand between two good ones, so a reader that gave up at the first bad
    // line, or let the unpaired quote run on over the line end, would lose Ana's entry. The last
    // line has no line end at all.
    const std::string bytes = std::string(lesson::historyHeader) + "\r\n" + good1 +
                              "\x01\x7fgarbage\xff\r\n" +                                          // garbage
                              "2026-12-18T11:00:00+01:00,Room 12,Kim,timesdrill,Speed Drill,20,17,95,,extra\r\n" +  // too many fields
                              "2026-12-18T11:00:00+01:00,Room 12,Kim,timesdrill,Speed Drill\r\n" +  // too few
                              "2026-12-18T11:00:00+01:00,\"Room 12,Kim,timesdrill,x,1,1,1,\r\n" +  // unpaired quote
                              "2026-12-18T11:00:00+01:00,Room 12,Kim,timesdrill,x,5,6,1,\r\n" +    // more right than problems
                              "yesterday,Room 12,Kim,timesdrill,x,5,4,1,\r\n" +                     // no date
                              good2 +
                              "2026-12-19T09:10:00+01:00,Room 12,Ana,longprod,Answers Only,1";     // torn
    lesson::History h = lesson::parseHistory(bytes);
    ASSERT_EQ(h.entries.size(), 2u);
    EXPECT_EQ(h.entries[0], kimsDrill());
    EXPECT_EQ(h.entries[1], ana);
    // Six damaged lines between the good ones and the torn one at the end; the header is not
    // counted.
    EXPECT_EQ(h.badLines, 7);
    // Unix line ends and no header read the same.
    std::string unix = good1.substr(0, good1.size() - 2) + "\n";
    EXPECT_EQ(lesson::parseHistory(unix).entries, std::vector<HistoryEntry>{kimsDrill()});
}

// ---- whole lessons ------------------------------------------------------------------------

const std::string earlier = std::string(lesson::historyHeader) + "\r\n" + lesson::historyLine(kimsDrill());

// One way the files can be damaged or refuse writing, and what a whole lesson must then leave
// behind on the screen, in history.csv and in scores.DAT.
struct LessonDamage {
    const char* name;
    // Runs before the lesson, and can prepare files in the directory, set faults on the platform,
    // or both.
    std::function<void(testkit::TemporaryWorkingDirectory&, rt::HeadlessPlatform&)> apply;
    const char* message;  // row 25 after the lesson
    bool earlierKept;     // the line that was there is there still
    bool newLine;         // the lesson's line is there
    // Whether scores.DAT must equal the lesson's record exactly; when false, a missing file or
    // other contents will do.
    bool recordWritten;
};

class HistoryLessonTest : public ::testing::TestWithParam<LessonDamage> {};

// Applies the damage, plays a longprod lesson of three wrong answers, then compares the message,
// the record and the history with the row.
TEST_P(HistoryLessonTest, TheLineGoesWithTheRecord) {
    const LessonDamage& d = GetParam();
    testkit::TemporaryWorkingDirectory dir;
    rt::HeadlessPlatform platform;
    // Must come after the temporary directory is set up, because some rows call mkdir and symlink
    // with relative paths.
    d.apply(dir, platform);
    rt::RunEnd end = testkit::runWrongAnswersLesson(platform);
    EXPECT_EQ(end.why, rt::RunEnd::Why::outOfKeys);
    EXPECT_EQ(testkit::rowText(rt::screen(), 25), d.message);
    // 22 characters of class and name, then 32 digits. The "03" after the first twelve digits is
    // the lesson's three problems.
    const std::string record = std::string("Room 4         Kim    ") + "00000000" "0000" "0300" + std::string(16, '0');
    // The existence check comes first so that a missing file is never read; it simply counts as
    // not written.
    EXPECT_EQ(std::filesystem::exists(dir.path() + "/scores.DAT") && dir.read("scores.DAT") == record, d.recordWritten);
    // Only the link row makes this file. Its contents must stay as they were, which shows that
    // nothing was written through the link.
    if (std::filesystem::exists(dir.path() + "/elsewhere")) {
        EXPECT_EQ(dir.read("elsewhere"), "not ours");
    }
    // symlink_status looks at the link itself and not at its target, so the folder and link rows
    // both end here, with no history file to read.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(dir.path() + "/history.csv"))) return;
    const std::string after = dir.read("history.csv");
    auto lines = testkit::historyLines(after);
    const std::size_t kept = d.earlierKept ? 1 : 0;
    // An exact count, so a torn line left in place or a new line not taken back would show up as
    // one too many.
    ASSERT_EQ(lines.size(), kept + (d.newLine ? 1 : 0)) << after;
    if (kept) {
        EXPECT_EQ(after.substr(0, earlier.size()), earlier);
    }
    if (d.newLine) {
        EXPECT_EQ(lines.back()[3], "longprod");
        EXPECT_EQ(lines.back()[4], "Answers Only");
        EXPECT_EQ(lines.back()[5], "3");
        EXPECT_EQ(lines.back()[6], "0");
        // The three missed problems share one field, separated by semicolons, hence two of them.
        EXPECT_EQ(std::count(lines.back()[8].begin(), lines.back()[8].end(), ';'), 2) << lines.back()[8];
    }
}

const LessonDamage lessonDamages[] = {
    {"NoHistoryYet", [](auto&, auto&) {}, "", false, true, true},
    {"AppendedAfterTheLinesThere", [](auto& d, auto&) { d.write("history.csv", earlier); }, "", true, true, true},
    {"ATornLineIsReplaced", [](auto& d, auto&) { d.write("history.csv", earlier + "2026-12-18T11:00:00+01:00,Room 12,K"); },
     "", true, true, true},
    {"AFullDiskTakesTheLineBack",
     [](auto& d, auto& p) {
         d.write("history.csv", earlier);
         // The fault is on scores.DAT, not on the history, yet the row expects no new history
         // line: without its record the line must not stay.
         p.setRecordFileFaults("scores.DAT", {.writeError = ENOSPC});
     },
     "Scores not saved: the disk is full.", true, false, false},
    {"HistoryIsAFolder", [](auto&, auto&) { ::mkdir("history.csv", 0755); }, "History kept for later.", false,
     false, true},
    {"HistoryIsALink",
     [](auto& d, auto&) {
         d.write("elsewhere", "not ours");
         ASSERT_EQ(::symlink("elsewhere", "history.csv"), 0);
     },
     "History kept for later.", false, false, true},
    {"HistoryBusy",
     [](auto& d, auto& p) {
         d.write("history.csv", earlier);
         // EAGAIN is what a lock attempt reports when another process holds the file. The record
         // is still saved; only the history line has to wait.
         p.setRecordFileFaults("history.csv", {.lockError = EAGAIN});
         p.setLockPatience(0.2);
     },
     "History kept for later.", true, false, true},
    {"AHistoryLineCutShortIsTakenBack",
     [](auto& d, auto& p) {
         d.write("history.csv", earlier);
         // Leaves room for ten bytes of the new line, fewer than its 25-character time, so what
         // gets in is a fragment that must be removed again.
         p.setRecordFileFaults("history.csv", {.sizeLimit = int64_t(earlier.size()) + 10});
     },
     "History kept for later.", true, false, true},
};

INSTANTIATE_TEST_SUITE_P(Damages, HistoryLessonTest, ::testing::ValuesIn(lessonDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// A line that could not go in is appended, before the next one, at the next save that gets
// the file; a line whose record was never written is taken back.
TEST(HistoryAppending, ALineKeptForLaterGoesInFirstAtTheNextSave) {
    testkit::TemporaryWorkingDirectory dir;
    dir.write("history.csv", earlier);
    {
        rt::HeadlessPlatform busy;
        busy.setRecordFileFaults("history.csv", {.lockError = EAGAIN});
        busy.setLockPatience(0.1);
        testkit::runWrongAnswersLesson(busy);
        EXPECT_EQ(testkit::rowText(rt::screen(), 25), "History kept for later.");
    }
    EXPECT_EQ(dir.read("history.csv"), earlier);
    rt::HeadlessPlatform platform;
    // appendHistory is called directly here, not from a lesson, so the test starts the machine
    // itself.
    rt::startMachine(platform, "test");
    const HistoryEntry worksheet{"2026-12-18T11:00:00+01:00", "Room 4", "Kim", "factsheet", "Facts", 72, -1, 0, {}};
    EXPECT_EQ(lesson::appendHistory(worksheet).outcome, lesson::HistoryOutcome::written);
    auto lines = testkit::historyLines(dir.read("history.csv"));
    // The line already there, the one kept from the busy lesson, and the worksheet; the next two
    // checks fix the order of the last two.
    ASSERT_EQ(lines.size(), 3u) << dir.read("history.csv");
    EXPECT_EQ(lines[1][3], "longprod");
    EXPECT_EQ(lines[2][3], "factsheet");
    EXPECT_FALSE(std::filesystem::exists(dir.userData()) && !std::filesystem::is_empty(dir.userData()))
        << "nothing is left kept";
}

TEST(HistoryAppending, ALineWhoseRecordWasNotWrittenIsTakenBack) {
    testkit::TemporaryWorkingDirectory dir;
    rt::HeadlessPlatform platform;
    rt::startMachine(platform, "test");
    dir.write("history.csv", earlier);
    lesson::Results r;
    // A nonzero result is needed before going on, because r is used both for the record tied to
    // the history line and for the write after it.
    ASSERT_NE(lesson::readRecord("Room 4", "Kim", r), 0);
    { lesson::LessonHistory line(kimsDrill(), lesson::encodeRecord("Room 4", "Kim", r)); }
    ASSERT_TRUE(lesson::writeRecord(r));
    // The record now written is the one the abandoned line was tied to. The exact comparison below
    // still allows just one copy of the line, the one appended here.
    EXPECT_EQ(lesson::appendHistory(kimsDrill()).outcome, lesson::HistoryOutcome::written);
    EXPECT_EQ(dir.read("history.csv"), earlier + lesson::historyLine(kimsDrill()));
}

// On a share whose locks do not reach another machine, a line from there arrives while ours
// is cut short: taking ours back never cuts theirs or anything before it.
TEST(HistoryAppending, ALineCutShortIsTakenBackWithoutCuttingAnotherWritersLine) {
    testkit::TemporaryWorkingDirectory dir;
    dir.write("history.csv", earlier);
    const std::string theirs = lesson::historyLine({"2026-12-18T10:01:00+01:00", "Room 4", "Ann", "timesdrill",
                                                    "Speed Drill", 20, 20, 60, {}});
    rt::HeadlessPlatform platform;
    // Both faults act in the same lesson: our line is cut after ten bytes, and the other writer's
    // line is added to the same file.
    platform.setRecordFileFaults("history.csv", {.sizeLimit = int64_t(earlier.size()) + 10, .addedElsewhere = theirs});
    testkit::runWrongAnswersLesson(platform);
    EXPECT_EQ(testkit::rowText(rt::screen(), 25), "History kept for later.");
    const std::string after = dir.read("history.csv");
    // The start of the file and the other line are checked separately, so the test does not fix
    // what may stand between them.
    EXPECT_EQ(after.substr(0, earlier.size()), earlier);
    EXPECT_NE(after.find(theirs), std::string::npos) << after;
}

// With no folder of the user's own to keep it in, a line that cannot go in is lost, and
// the child is told so.
TEST(HistoryAppending, WithNowhereToKeepItALineNotWrittenIsSaidLost) {
    testkit::TemporaryWorkingDirectory dir;
    // Both must be unset, since by the XDG convention a missing XDG_DATA_HOME falls back to a
    // folder under HOME.
    testkit::ScopedEnv xdg("XDG_DATA_HOME", std::nullopt), home("HOME", std::nullopt);
    rt::HeadlessPlatform platform;
    platform.setRecordFileFaults("history.csv", {.lockError = EAGAIN});
    platform.setLockPatience(0.1);
    testkit::runWrongAnswersLesson(platform);
    EXPECT_EQ(testkit::rowText(rt::screen(), 25), "History not kept: the file is busy.");
    // Losing the history line does not hold back the record: scores.DAT must still have been
    // written.
    EXPECT_NE(dir.read("scores.DAT"), "");
}

}  // namespace
