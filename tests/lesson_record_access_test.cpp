// A read-only scores.DAT or working directory, as an ordinary user meets them. Root may
// write anywhere, so under root each case runs in a child process that has given up root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "lesson/record.h"
#include "tests/support/lesson_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs `check` as an ordinary user; its result string comes back through a pipe.
std::string asOrdinaryUser(const std::function<std::string()>& check) {
    if (::geteuid() != 0) return check();
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string result = (::setgid(65534) == 0 && ::setuid(65534) == 0) ? check() : "could not give up root";
        (void)!::write(pipeEnds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string result;
    char buf[256];
    for (ssize_t n; (n = ::read(pipeEnds[0], buf, sizeof buf)) > 0;) result.append(buf, std::size_t(n));
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    return result;
}

class LessonRecordAccessTest : public testkit::LessonTest {
protected:
    void SetUp() override {
        LessonTest::SetUp();
        lesson::state().studentName = "Kim";
        lesson::state().studentKey = "Room 4";
        ::chmod(dir.path().c_str(), 0777);  // the ordinary user may enter and read it
    }
    // A scored lesson's record step; what it said on the screen, or "saved".
    static std::string finishLesson() {
        lesson::Results r;
        if (!lesson::readRecord(r)) return testkit::rowText(rt::screen(), 25);
        r.at(2, 1, 1) = 3;
        return lesson::writeRecord(r) ? "saved" : testkit::rowText(rt::screen(), 25);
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
