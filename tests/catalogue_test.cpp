// The catalogue of programs: a program joins the package through its folder alone. The
// tests' own lesson (tests/programs/halves) is in no list of the package; with the tests'
// catalogue in force (where it stands in for My Facts) the menu lists it, the hand-over
// takes its name, its lesson keeps its results in its place of the record, and the
// teacher's report has its columns and series.
#include <gtest/gtest.h>

#include <string>

#include "menu/menu.h"
#include "package/catalogue.h"
#include "results/results.h"
#include "runtime/runtime.h"
#include "testpackage/catalogue.h"
#include "tests/programs/halves/halves.h"
#include "tests/support/package.h"
#include "tests/support/scores_file.h"
#include "tests/support/screen_reader.h"
#include "tests/support/temp_dir.h"

namespace {

using Why = rt::RunEnd::Why;

static_assert(menu::choicesFit(testpackage::programs), "the tests' catalogue must fit the menu's screen");

class CatalogueTest : public ::testing::Test {
protected:
    std::string screen() const { return testkit::screenText(platform.lastFrame()); }
    int row(const std::string& text) const { return testkit::findRow(platform.lastFrame(), text); }
    std::string rowAt(int r) const {
        std::string text = testkit::rowText(platform.lastFrame(), r).substr(1, 38);
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    testkit::TemporaryWorkingDirectory dir;
    rt::HeadlessPlatform platform;
};

TEST_F(CatalogueTest, ThePackageListsOnlyItsOwnPrograms) {
    EXPECT_EQ(rt::findProgram("halves"), nullptr);
    ASSERT_NE(rt::findProgram("myfacts"), nullptr);
    {
        rt::CatalogueInForce tests(testpackage::programs);
        EXPECT_EQ(rt::findProgram("myfacts"), nullptr);
    }
    ASSERT_NE(rt::findProgram("Menu"), nullptr);
    EXPECT_STREQ(rt::findProgram("Menu")->name, "menu");
    // The menu's digits follow the menu places, the programs outside the menu last.
    int expected = 1;
    for (const rt::Program& p : rt::programs()) {
        if (p.menuPlace > 0) { EXPECT_EQ(p.menuPlace, expected++) << p.name; }
    }
    EXPECT_EQ(expected - 1 + 2, menu::choiceCount(package::programs));
}

TEST_F(CatalogueTest, AProgramOfItsOwnFolderJoinsTheMenuAndTheHandOver) {
    rt::CatalogueInForce tests(testpackage::programs);
    platform.typeText("6");
    const rt::RunEnd end = testkit::runProgram(platform, "menu", menu::runMenu);
    ASSERT_EQ(end.why, Why::handOver) << screen();
    EXPECT_EQ(end.program, "halves");
    ASSERT_NE(rt::findProgram("HALVES"), nullptr);  // the hand-over's check
    const int first = row("1 Times Tables");
    ASSERT_GT(first, 0) << screen();
    // As long as the package's own list, which needs the blank row before "Someone else
    // plays" and ends a row lower, the prompt below it.
    EXPECT_EQ(first, menu::choiceLayout(package::programs).firstRow);
    EXPECT_EQ(row("Loading Halving..."), 25) << screen();
    const int halving = row("6 Halving");
    ASSERT_GT(halving, first) << screen();
    EXPECT_EQ(rowAt(halving + 1), "Halves         not tried yet");
    EXPECT_EQ(rowAt(halving + 2), "7 Someone else plays");
    EXPECT_EQ(rowAt(halving + 3), "8 Exit");
    EXPECT_EQ(halving + 3, 22);
    EXPECT_EQ(row("Your choice? (1-8)"), 24) << screen();
}

TEST_F(CatalogueTest, ItsLessonKeepsItsPlaceInTheRecordAndTheReport) {
    rt::CatalogueInForce tests(testpackage::programs);
    // Option 1, five problems, four right: half of 2, 4, 6, 8 and 10.
    platform.typeText(
        "1"
        "5\r"
        "1 "
        "2 "
        "3 "
        "9 "
        "5 ");
    const rt::RunEnd end = testkit::runProgram(platform, "halves", halves::runHalves);
    EXPECT_EQ(end.why, Why::outOfKeys) << screen();
    // The fourth program's first pair, the one no package program writes.
    EXPECT_EQ(dir.read("scores.DAT"), testkit::scoresRecord("Room 4", "Kim", std::string(24, '0') + "0504" + "0000"));

    results::DataFolder data;
    std::string error;
    ASSERT_TRUE(results::readDataFolder(dir.path(), data, error)) << error;
    const std::string csv = results::summaryCsv(data);
    const std::string header = csv.substr(0, csv.find("\r\n"));
    EXPECT_NE(header.find(",Halving Halves right,Halving Halves problems,"), std::string::npos) << header;
    const std::string kim = csv.substr(csv.find("\r\n") + 2);
    EXPECT_NE(kim.find(",4,5,80,done well,1,0\r\n"), std::string::npos) << kim;
    ASSERT_FALSE(results::chartPrograms().empty());
    EXPECT_STREQ(results::chartPrograms().back()->name, "halves");
}

}  // namespace
