// My Facts played through on the headless platform: which facts a session asks for a
// child's facts.csv, and what it leaves in the files, on its end screen and in the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "lesson/fluency.h"
#include "lesson/history.h"
#include "menu/menu.h"
#include "myfacts/myfacts.h"
#include "myfacts/plan.h"
#include "tests/support/package.h"
#include "tests/support/scores_file.h"
#include "tests/support/screen_reader.h"
#include "tests/support/temp_dir.h"

namespace {

using myfacts::FactPair;
using Why = rt::RunEnd::Why;

// Keeps the factors in the order asked, as facts.csv spells them: 7x8 and 8x7 are different texts.
std::string problemOf(const FactPair& f) { return std::to_string(f.first) + "x" + std::to_string(f.second); }

// Tests first gather a child's past answers as lines of text in facts; playRight then writes the
// file, plays one whole session and leaves its end in end and platform. What the program itself
// recorded is read back from the directory afterwards.
class MyFactsTest : public ::testing::Test {
protected:
    // Kim's earlier answers in facts.csv, as a speed drill writes them.
    void answered(const std::string& problem, bool right, int ms) {
        // The day runs from 01 to 05 and starts over, so the sixth line is dated 01 again; the
        // order of the answers is that of the lines in the file.
        lesson::FactEntry e{"2026-03-0" + std::to_string(1 + lines % 5) + "T10:00:00+01:00",
                            "Room 4",
                            "Kim",
                            "timesdrill",
                            "Speed Drill",
                            problem,
                            right ? "1" : "0",
                            right ? 1 : 0,
                            ms};
        ++lines;
        facts += lesson::factsLine(e);
    }
    void knownByHeart(const std::vector<std::string>& problems) {
        // Three right answers of 1200 ms each are what these tests rely on for a fact to count as
        // known.
        for (const std::string& p : problems)
            for (int i = 0; i < 3; ++i) answered(p, true, 1200);
    }

    // The session the program will ask, at the same draws, answered right: every key of it.
    std::vector<FactPair> playRight() {
        // Without earlier answers no file is written at all, so the program meets a child whose
        // facts.csv does not exist yet. The read below must still succeed then.
        if (!facts.empty()) dir.write(lesson::factsFileName, std::string(lesson::factsHeader) + "\r\n" + facts);
        lesson::FactFluency fluency;
        EXPECT_TRUE(lesson::readChildFluency(lesson::factsFileName, "Room 4", "Kim", fluency));
        // Plans the session ahead of the program to learn which answers to type. Both must see the
        // same facts and the same draws, 0.0 here and a list of zeros on the platform; otherwise
        // the keys would answer other problems.
        const myfacts::Session plan = myfacts::planSession(fluency, [] { return 0.0; });
        std::string keys = "1";
        // Answers follow each other with no Enter between them: 7 x 8 then 2 x 3 is typed as 566.
        for (const FactPair& f : plan.asks) keys += std::to_string(f.first * f.second);
        platform.setRandomValues(std::vector<double>(400, 0.0));
        platform.typeText(keys);
        end = testkit::runProgram(platform, "myfacts", myfacts::runMyfacts);
        return plan.asks;
    }

    // The session's lines of facts.csv.
    std::vector<lesson::FactEntry> sessionFacts() const {
        std::vector<lesson::FactEntry> mine;
        // The prepared lines carry the program name timesdrill, so this leaves just what the
        // session added, in the order it was asked.
        for (const lesson::FactEntry& e : lesson::parseFacts(dir.read(lesson::factsFileName)).entries)
            if (e.program == "myfacts") mine.push_back(e);
        return mine;
    }
    std::map<std::string, int> timesAsked() const {
        std::map<std::string, int> asked;
        for (const lesson::FactEntry& e : sessionFacts()) ++asked[e.problem];
        return asked;
    }
    std::string screen() const { return testkit::screenText(platform.lastFrame()); }
    int row(const std::string& text) const { return testkit::findRow(platform.lastFrame(), text); }

    // Declared first, so it is made before the platform and removed after it.
    testkit::TemporaryWorkingDirectory dir;
    rt::HeadlessPlatform platform;
    rt::RunEnd end;
    std::string facts;
    int lines = 0;
};

// Eight facts, as many as the session has places for known ones. The test compares texts, so 6x2
// asked the other way round, as 2x6, would fail.
const std::vector<std::string> kimKnows{"2x3", "3x4", "4x5", "5x6", "2x7", "3x5", "4x4", "6x2"};

TEST_F(MyFactsTest, AsksTheMissedAndSlowFactsThreeTimesAmongKnownOnes) {
    knownByHeart(kimKnows);
    answered("7x8", false, 2000);  // missed
    answered("6x9", false, 2000);  // missed once, then right: still missed
    answered("6x9", true, 1000);
    answered("6x9", true, 1000);
    // Both answers are right; the 5000 ms of the later one is what makes this fact one to
    // practise.
    answered("4x7", true, 1000);  // slow
    answered("4x7", true, 5000);
    const std::vector<FactPair> asks = playRight();
    ASSERT_EQ(end.why, Why::outOfKeys) << screen();

    const std::vector<lesson::FactEntry> mine = sessionFacts();
    // 4 facts to learn x 3 + 8 known ones = 20. The size is asserted first because the loop
    // indexes asks by the same i.
    ASSERT_EQ(mine.size(), 20u);
    for (std::size_t i = 0; i < mine.size(); ++i) {
        EXPECT_EQ(mine[i].problem, problemOf(asks[i]));
        EXPECT_EQ(mine[i].right, 1) << mine[i].problem;
        EXPECT_EQ(mine[i].option, "Practice");
    }
    // The missed ones, the slow one, then the hardest never asked; the rest known ones.
    std::map<std::string, int> asked = timesAsked();
    for (const char* learning : {"7x8", "6x9", "4x7", "6x8"}) {
        EXPECT_EQ(asked[learning], 3) << learning;
        // Taking the learning facts out of this copy leaves the known ones for the loop below.
        asked.erase(learning);
    }
    int known = 0;
    for (const auto& [problem, times] : asked) {
        EXPECT_NE(std::find(kimKnows.begin(), kimKnows.end(), problem), kimKnows.end()) << problem;
        known += times;
    }
    EXPECT_EQ(known, 8);
    for (std::size_t i = 1; i < asks.size(); ++i) EXPECT_FALSE(asks[i] == asks[i - 1]) << "twice running at " << i;
    EXPECT_TRUE(std::find(kimKnows.begin(), kimKnows.end(), problemOf(asks[0])) != kimKnows.end())
        << "a known one opens";

    EXPECT_GT(row("You got 20 right in 20 problems,"), 0) << screen();
    // The 8 facts known before plus the 4 just answered right three times.
    EXPECT_GT(row("You know 12 of 100 facts by heart."), 0) << screen();
    EXPECT_GT(row("Practised: 7 x 8, 6 x 9, 4 x 7, 6 x 8"), 0) << screen();
    EXPECT_GT(row("What do you want to do?"), row("Practised:")) << screen();

    // Each mode takes four digits, problems then right answers, and each program has two modes.
    // The 24 zeros are the three programs before this one, 2020 is 20 right of 20, and the last
    // 0000 is the second mode, which stays empty.
    EXPECT_EQ(dir.read("scores.DAT"), testkit::scoresRecord("Room 4", "Kim", std::string(24, '0') + "2020" + "0000"));
    const lesson::History history = lesson::parseHistory(dir.read(lesson::historyFileName));
    ASSERT_EQ(history.entries.size(), 1u);
    EXPECT_EQ(history.entries[0].program, "myfacts");
    EXPECT_EQ(history.entries[0].problems, 20);
    EXPECT_EQ(history.entries[0].right, 20);

    // The menu shows the standing from the record's fourth place.
    rt::HeadlessPlatform menuPlatform;
    // Runs in the same directory, so the menu reads the record that the session has just written.
    testkit::runProgram(menuPlatform, "menu", menu::runMenu);
    const int title = testkit::findRow(menuPlatform.lastFrame(), "6 My Facts");
    ASSERT_GT(title, 0) << testkit::screenText(menuPlatform.lastFrame());
    EXPECT_EQ(testkit::findRow(menuPlatform.lastFrame(), "Practice       done well, 20 of 20"), title + 1)
        << testkit::screenText(menuPlatform.lastFrame());
}

TEST_F(MyFactsTest, AChildWithNoHistoryStartsFromTheHardestFacts) {
    const std::vector<FactPair> asks = playRight();
    ASSERT_EQ(end.why, Why::outOfKeys) << screen();
    std::map<std::string, int> asked = timesAsked();
    for (const char* hardest : {"7x8", "6x8", "6x7", "8x9"}) {
        EXPECT_EQ(asked[hardest], 3) << hardest;
        asked.erase(hardest);
    }
    // The others come from the tables learnt first, so the new facts stand among easy ones.
    for (const auto& [problem, times] : asked) {
        int a = 0, b = 0;
        ASSERT_TRUE(lesson::factOf(problem, a, b)) << problem;
        // One factor from the 1, 2 or 5 times table is enough: 5x8 passes, 3x4 does not.
        const auto firstTables = [](int k) { return k == 1 || k == 2 || k == 5; };
        EXPECT_TRUE(firstTables(a) || firstTables(b)) << problem;
    }
    // Every fact asked was answered right at once: each is known by heart now.
    const int distinct = int(timesAsked().size());
    EXPECT_GT(row("You know " + std::to_string(distinct) + " of 100 facts by heart."), 0) << screen();
    EXPECT_GT(row("Practised: 7 x 8, 6 x 8, 6 x 7, 8 x 9"), 0) << screen();
}

TEST_F(MyFactsTest, FactsThatCannotBeReadAreSaid) {
    // A directory under the file's name cannot be read as a file, whatever rights the test runs
    // with.
    std::filesystem::create_directory(dir.path() + "/" + lesson::factsFileName);
    platform.setRandomValues(std::vector<double>(400, 0.0));
    platform.typeText("1");
    end = testkit::runProgram(platform, "myfacts", myfacts::runMyfacts);
    EXPECT_NE(testkit::rowText(platform.lastFrame(), 25).find("Your facts could not be read."), std::string::npos)
        << screen();
}

TEST(MyFactsPlan, AChildWhoKnowsEveryFactPractisesKnownOnesOnly) {
    lesson::FactFluency fluency;
    // One quick right answer for each of the 100 facts from 0x0 to 9x9 leaves nothing to learn,
    // and the plan must still fill its 20 places.
    for (int a = 0; a <= 9; ++a)
        for (int b = 0; b <= 9; ++b)
            fluency.add({"2026-03-01T10:00:00+01:00", "Room 4", "Kim", "timesdrill", "Speed Drill",
                         std::to_string(a) + "x" + std::to_string(b), "", 1, 900});
    const myfacts::Session s = myfacts::planSession(fluency, [] { return 0.5; });
    EXPECT_TRUE(s.learning.empty());
    EXPECT_EQ(s.asks.size(), 20u);
}

}  // namespace
