// The lesson files the web edition leaves in a class folder: the child's folder name, the
// file's sections, each lesson once, and the newest lesson of a mode in the standing and
// in the teacher's results.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "lesson/class_files.h"
#include "results/results.h"
#include "tests/support/case_names.h"
#include "tests/support/scores_file.h"
#include "tests/support/temp_dir.h"

namespace {

using testkit::PrintTo;

// The two keys as a caller would pass them, before any cutting or escaping, and the folder name
// expected from them.
struct FolderCase {
    const char* name;
    std::string key1, key2, folder;
};

class ChildFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ChildFolderTest, IsMadeOfTheEscapedKeys) {
    EXPECT_EQ(lesson::childFolderName(GetParam().key1, GetParam().key2), GetParam().folder);
}

// The plus sign joins the two keys, so a plus inside a key has to become %2B, and the percent sign
// itself %25, or two different children could share a folder: "4+5%" and "Ann" give
// "4%2B5%25+Ann". Slashes and dots are escaped so that a key cannot lead out of the lessons
// folder. The cut keeps 15 characters of the first key and 7 of the second.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChildFolderTest,
    ::testing::Values(FolderCase{"plain", "Room 4", "Ann", "Room 4+Ann"},
                      FolderCase{"dash_and_underscore", "4-B_x", "Jo-Ann", "4-B_x+Jo-Ann"},
                      FolderCase{"separators", "../..", "a/b\\c", "%2E%2E%2F%2E%2E+a%2Fb%5Cc"},
                      FolderCase{"dots_alone", ".", "..", "%2E+%2E%2E"},
                      FolderCase{"plus_and_percent", "4+5%", "Ann", "4%2B5%25+Ann"},
                      FolderCase{"not_ascii", "Klasse \xe4", "Zo\xeb", "Klasse %E4+Zo%EB"},
                      // The keys as the record keeps them: cut to their fields, no trailing blanks.
                      FolderCase{"cut_to_the_fields", "A class name too long", "Maximilian  ",
                                 "A class name to+Maximil"},
                      FolderCase{"trailing_blanks", "Room 4   ", "Ann ", "Room 4+Ann"}),
    testkit::caseName);

// Ann's results: four digits a mode from timesdrill 1 on, as many modes as given, the rest none.
std::string annResults(std::initializer_list<const char*> modes) {
    std::string results;
    for (const char* m : modes) results += m;
    // The padding length is an unsigned subtraction, so the modes given must not hold more digits
    // than testkit::noResults, or it would wrap to a huge count.
    return results + std::string(testkit::noResults.size() - results.size(), '0');
}
std::string annRecordOf(std::initializer_list<const char*> modes) {
    return testkit::scoresRecord("Room 4", "Ann", annResults(modes));
}

// Each group of four digits is two numbers of two digits. The fourth group, read as at(2, 2, ...),
// says 3 problems with 2 right, which agrees with the 3 and 2 the tests pass to lessonLine.
const std::string annRecord = annRecordOf({"0000", "0000", "0000", "0302"});

std::string lessonLine(const std::string& time, const std::string& option, int problems, int right) {
    std::string line =
        lesson::historyLine({time, "Room 4", "Ann", "longprod", option, problems, right, 30, {"573x46"}});
    // Drops the two characters of the line end, so that a line compares equal to a parsed
    // historyLine; tests that write history.csv put "\r\n" back.
    return line.substr(0, line.size() - 2);
}

TEST(ClassLessonFile, ReadsBackWhatIsWritten) {
    const std::string line = lessonLine("2027-01-04T10:00:00+01:00", "Answers Only", 3, 2);
    const std::vector<std::string> facts = {
        "2027-01-04T10:00:00+01:00,Room 4,Ann,longprod,Answers Only,573x46,26358,1,4000"};
    lesson::ClassLesson l;
    ASSERT_TRUE(lesson::parseClassLesson(lesson::classLessonText(annRecord, line, facts), l));
    EXPECT_EQ(l.record, annRecord);
    ASSERT_TRUE(l.hasEntry);
    EXPECT_EQ(l.historyLine, line);
    EXPECT_EQ(l.entry.problems, 3);
    EXPECT_EQ(l.entry.missed, std::vector<std::string>{"573x46"});
    EXPECT_EQ(l.facts, facts);

    // A worksheet's file has no record; a file without facts has an empty section.
    ASSERT_TRUE(lesson::parseClassLesson(lesson::classLessonText("", line, {}), l));
    // The same l still held the first file's record and facts, so these checks also show that a
    // parse replaces what an earlier one left.
    EXPECT_EQ(l.record, "");
    EXPECT_TRUE(l.facts.empty());
}

TEST(ClassLessonFile, AFileNotWholeOrNotOursIsLeftOut) {
    const std::string whole =
        lesson::classLessonText(annRecord, lessonLine("2027-01-04T10:00:00+01:00", "Answers Only", 3, 2), {});
    lesson::ClassLesson l;
    // Each case spoils one thing in a file that otherwise parses. Cutting 5 characters takes away
    // "end" and its line end, and substr(23) skips the 23 characters of "multiplication lesson 1"
    // so that a heading with another number can stand in front.
    for (const std::string& bad : {whole.substr(0, whole.size() - 1),  // still being written
                                   whole.substr(0, whole.size() - 5),  // no "end"
                                   std::string("multiplication lesson 2") + whole.substr(23),
                                   whole.substr(0, whole.find("history")) + "history\r\nnot a line\r\nfacts\r\nend\r\n",
                                   std::string(), std::string("\r\n")})
        EXPECT_FALSE(lesson::parseClassLesson(bad, l)) << bad;
}

class ClassFolderTest : public ::testing::Test {
protected:
    // The member dir is built before SetUp runs, so these relative paths fall inside the temporary
    // folder. mkdir makes one level at a time, hence "lessons" first.
    void SetUp() override {
        ASSERT_EQ(::mkdir("lessons", 0777), 0);
        ASSERT_EQ(::mkdir(("lessons/" + ann).c_str(), 0777), 0);
    }
    // The record and the line are passed separately, and nothing here checks that they agree: a
    // test has to give the record as it stood after that lesson.
    void lessonFile(const std::string& name, const std::string& record, const std::string& line) {
        dir.write("lessons/" + ann + "/" + name, lesson::classLessonText(record, line, {}));
    }
    testkit::TemporaryWorkingDirectory dir;
    const std::string ann = lesson::childFolderName("Room 4", "Ann");
};

TEST_F(ClassFolderTest, EachLessonCountsOnceAndTheNewestOfAModeIsTheStanding) {
    const std::string earlier = lessonLine("2027-01-04T10:00:00+01:00", "Answers Only", 3, 2);
    const std::string later = lessonLine("2027-01-04T11:00:00+01:00", "Answers Only", 10, 9);
    const std::string steps = lessonLine("2027-01-04T09:00:00+01:00", "Step-by-Step Problems", 5, 5);
    lessonFile("lesson-aaaa-20270104T100000000Z-1.txt", annRecord, earlier);
    // The same lesson sent twice, under a second name (a copy the teacher uploaded elsewhere).
    lessonFile("lesson-bbbb-20270104T100000000Z-1.txt", annRecord, earlier);
    lessonFile("lesson-aaaa-20270104T110000000Z-2.txt", annRecordOf({"0000", "0000", "0000", "1009"}), later);
    lessonFile("lesson-aaaa-20270104T090000000Z-3.txt", annRecordOf({"0000", "0000", "0505", "0000"}), steps);
    // The name is not that of a lesson, so this file is passed over without being counted as
    // unreadable; the torn one below has a lesson's name and is counted.
    dir.write("lessons/" + ann + "/notes.txt", "not a lesson");
    dir.write("lessons/" + ann + "/lesson-cccc-torn-1.txt", "multiplication lesson 1\r\nrecord\r\n");
    ASSERT_EQ(::symlink(("lessons/" + ann + "/lesson-aaaa-20270104T110000000Z-2.txt").c_str(),
                        ("lessons/" + ann + "/lesson-link-1.txt").c_str()),
              0);

    int unreadable = 0;
    const std::vector<lesson::ClassLesson> all = lesson::readClassLessons(".", ann, &unreadable);
    // Four files parse, but two of them hold the same line, which leaves three lessons.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].historyLine, steps);  // oldest first
    EXPECT_EQ(all[2].historyLine, later);
    EXPECT_EQ(unreadable, 1);  // the torn file; the link is no file of the folder

    lesson::Results r;
    // A lesson brings only its own mode's digits. The newest record has "0000" in the third group,
    // yet at(2, 1, 1) must be 5, from the "0505" of the older step-by-step lesson; taking the
    // newest record whole would lose it.
    lesson::applyNewestLessons(all, r);
    EXPECT_EQ(r.at(2, 2, 1), 10);
    EXPECT_EQ(r.at(2, 2, 2), 9);
    EXPECT_EQ(r.at(2, 2, 5), 1);
    EXPECT_EQ(r.at(2, 1, 1), 5);
    EXPECT_EQ(r.at(1, 1, 1), 0);

    // The menu's standing: the record of the data folder, the class's lessons over it.
    lesson::Results standing = lesson::decodeResults("1008" + std::string(28, '0'));
    lesson::addClassStanding("Room 4", "Ann", standing);
    EXPECT_EQ(standing.at(1, 1, 1), 10);
    EXPECT_EQ(standing.at(2, 2, 2), 9);
    EXPECT_EQ(lesson::readClassLessons(".", "..").size(), 0u);
}

// Three files and one history line describe two lessons: one is in both places, the other in two
// files. Counting any of them twice would raise lessons above 2 and problemsMissed above 2, since
// each lesson misses one problem.
TEST_F(ClassFolderTest, ResultsTakeTheLessonsWithTheHistoryEachOnce) {
    const std::string inHistory = lessonLine("2027-01-04T10:00:00+01:00", "Answers Only", 3, 2);
    const std::string onlyHere = lessonLine("2027-01-04T11:00:00+01:00", "Answers Only", 10, 9);
    dir.write("scores.DAT", annRecord);
    dir.write("history.csv", std::string(lesson::historyHeader) + "\r\n" + inHistory + "\r\n");
    lessonFile("lesson-aaaa-1.txt", annRecord, inHistory);  // folded already, not yet moved aside
    const std::string after = annRecordOf({"0000", "0000", "0000", "1009"});
    lessonFile("lesson-aaaa-2.txt", after, onlyHere);
    lessonFile("lesson-bbbb-2.txt", after, onlyHere);

    results::DataFolder data;
    std::string error;
    ASSERT_TRUE(results::readDataFolder(dir.path(), data, error)) << error;
    ASSERT_EQ(data.classes.size(), 1u);
    ASSERT_EQ(data.classes[0].children.size(), 1u);
    const results::Child& c = data.classes[0].children[0];
    EXPECT_EQ(c.lessons, 2);
    EXPECT_EQ(c.problemsMissed, 2);
    // scores.DAT still says "0302" here; the 10 and 9 come from the 11:00 lesson, which is newer
    // than the one in the history.
    EXPECT_EQ(c.results.at(2, 2, 1), 10);
    EXPECT_EQ(c.results.at(2, 2, 2), 9);
}

// The lesson in history.csv is from 12:00 and the class folder's of the same mode from 11:00, so
// the record's "0501" has to win over "1009". Without a history line, as in the first test of this
// fixture, the class folder's digits win instead.
TEST_F(ClassFolderTest, ALessonPlayedHereAfterTheClassFoldersKeepsTheRecord) {
    const std::string web = lessonLine("2027-01-04T11:00:00+01:00", "Answers Only", 10, 9);
    const std::string here = lessonLine("2027-01-04T12:00:00+01:00", "Answers Only", 5, 1);
    const std::string steps = lessonLine("2027-01-04T10:00:00+01:00", "Step-by-Step Problems", 5, 5);
    lessonFile("lesson-aaaa-1.txt", annRecordOf({"0000", "0000", "0000", "1009"}), web);
    // This record also carries "1009" for the other mode, which must not be taken, as the lesson
    // itself is step-by-step.
    lessonFile("lesson-aaaa-2.txt", annRecordOf({"0000", "0000", "0505", "1009"}), steps);
    const std::string record = annResults({"0000", "0000", "0000", "0501"});
    dir.write("scores.DAT", testkit::scoresRecord("Room 4", "Ann", record));
    dir.write("history.csv", std::string(lesson::historyHeader) + "\r\n" + here + "\r\n");

    // The menu's standing: the record's Answers Only, the class folder's Step-by-Step.
    lesson::Results standing = lesson::decodeResults(record);
    lesson::addClassStanding("Room 4", "Ann", standing);
    EXPECT_EQ(standing.at(2, 2, 1), 5);
    EXPECT_EQ(standing.at(2, 2, 2), 1);
    EXPECT_EQ(standing.at(2, 1, 1), 5);

    results::DataFolder data;
    std::string error;
    ASSERT_TRUE(results::readDataFolder(dir.path(), data, error)) << error;
    const results::Child& c = data.classes.at(0).children.at(0);
    // One lesson from the history and two from the class folder, with none in both.
    EXPECT_EQ(c.lessons, 3);
    EXPECT_EQ(c.results.at(2, 2, 2), 1);
    EXPECT_EQ(c.results.at(2, 1, 2), 5);
}

}  // namespace
