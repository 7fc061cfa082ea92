// A whole scored lesson over a damaged scores.DAT: the lesson goes on to its end menu, says
// on the screen what went wrong, and no record that was there is lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <functional>

#include "longprod/longprod.h"
#include "runtime/runtime.h"
#include "tests/support/case_names.h"
#include "tests/support/package.h"
#include "tests/support/screen_reader.h"
#include "tests/support/temp_dir.h"

namespace {

using testkit::PrintTo;

const std::string ana = std::string("Room 2         Ana    ") + std::string(32, '1');

struct Damage {
    const char* name;
    std::function<void(testkit::TemporaryWorkingDirectory&, rt::HeadlessPlatform&)> apply;
    const char* message;        // row 25 after the lesson ("" when the file was usable)
    std::string (*expected)();  // the file afterwards, or nullptr when it is no file
};

std::string kimAfter() { return std::string("Room 4         Kim    ") + "00000000" "0000" "03" "00" + std::string(16, '0'); }

const Damage damages[] = {
    {"torn in the middle of a record", [](auto& d, auto&) { d.write("scores.DAT", ana + "Room 4    Ki"); }, "",
     [] { return ana + kimAfter(); }},
    {"garbage", [](auto& d, auto&) { d.write("scores.DAT", ana + std::string(54, '\x7f') + "\x01\x02"); }, "",
     [] { return ana + std::string(54, '\x7f') + kimAfter(); }},
    {"a folder in its place", [](auto&, auto&) { ::mkdir("scores.DAT", 0755); }, "Scores not saved: a folder has its name.",
     nullptr},
    {"a full disk",
     [](auto& d, auto& p) {
         d.write("scores.DAT", ana);
         p.setRecordFileFaults("scores.DAT", {.writeError = ENOSPC});
     },
     "Scores not saved: the disk is full.", [] { return ana; }},
};

class PackageDamagedFileTest : public ::testing::TestWithParam<Damage> {};

TEST_P(PackageDamagedFileTest, LessonEndsNormallyAndSaysWhatWentWrong) {
    const Damage& d = GetParam();
    testkit::TemporaryWorkingDirectory dir;
    rt::HeadlessPlatform platform;
    d.apply(dir, platform);
    rt::RunEnd end = testkit::runWrongAnswersLesson(platform);
    EXPECT_EQ(end.why, rt::RunEnd::Why::outOfKeys);  // waiting at the end menu
    const rt::Screen& s = rt::screen();
    EXPECT_NE(testkit::findRow(s, "What do you want to do?"), 0) << testkit::screenText(s);
    EXPECT_EQ(testkit::rowText(s, 25), d.message);
    if (d.expected) {
        EXPECT_EQ(dir.read("scores.DAT"), d.expected()) << d.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, PackageDamagedFileTest, ::testing::ValuesIn(damages),
                         [](const auto& info) {
                             std::string n;
                             for (char c : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

}  // namespace
