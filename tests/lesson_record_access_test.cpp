// A read-only scores.DAT or working directory, as an ordinary user meets them. Root may
// write anywhere, so under root each case runs in a child process that has given up root.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "lesson/record.h"
#include "lesson/skeleton.h"
#include "tests/support/lesson_fixture.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/temp_dir.h"

namespace {

using testkit::asOrdinaryUser;

class LessonRecordAccessTest : public testkit::LessonTest {
protected:
    void SetUp() override {
        LessonTest::SetUp();
        ::chmod(dir.path().c_str(), 0777);  // the ordinary user may enter and read it
    }
    // A scored lesson's record step; what it said on the screen, or "saved".
    static std::string finishLesson() {
        lesson::RecordSession session;
        lesson::RecordResult result = session.open("Room 4", "Kim");
        if (result.ok()) {
            lesson::Results r = session.results();
            r.at(2, 1, 1) = 3;
            if ((result = session.write(r)).ok()) return "saved";
        }
        lesson::showRecordFault(result);
        return testkit::rowText(rt::screen(), 25);
    }
    testkit::TemporaryWorkingDirectory dir;
};

TEST_F(LessonRecordAccessTest, ReadOnlyFileIsLeftAsItWas) {
    const std::string before(54 * 2, '0');
    dir.write("scores.DAT", before);
    ::chmod("scores.DAT", 0444);
    EXPECT_EQ(asOrdinaryUser(finishLesson), "Scores not saved: writing not allowed.");
    EXPECT_EQ(dir.read("scores.DAT"), before);
}

TEST_F(LessonRecordAccessTest, ReadOnlyWorkingDirectorySaysSo) {
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_EQ(asOrdinaryUser(finishLesson), "Scores not saved: writing not allowed.");
    ::chmod(dir.path().c_str(), 0777);
    struct stat st {};
    EXPECT_NE(::stat("scores.DAT", &st), 0);
}

}  // namespace
