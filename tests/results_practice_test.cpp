// The teacher's practice sheets: facts and long multiplication problems made from what each
// child missed or answered slowly, read back from their PDF with their answers.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "lesson/history.h"
#include "results/results.h"
#include "tests/support/case_names.h"
#include "tests/support/results_fixture.h"

namespace {

using testkit::PrintTo;

using resultstest::lessonLine;
using resultstest::Ran;
using resultstest::ResultsTest;
using resultstest::runTool;

// ---- practice sheets --------------------------------------------------------------------------

std::set<std::string> factsOf(const std::vector<int>& entries) {
    // An entry k stands for the fact a x b as 10a + b + 1, so 1 is 0x0 and 100 is 9x9. Going back
    // takes one off first: 35 gives 34, which is 3x4. A set drops the repeats, so callers compare
    // which facts are on a sheet, not how often.
    std::set<std::string> facts;
    for (int k : entries) facts.insert(std::to_string((k - 1) / 10) + "x" + std::to_string((k - 1) % 10));
    return facts;
}

// One history and the facts its sheet must hold. Each inner list is one lesson's missed facts, and
// may be empty. Empty facts mean that no sheet at all is expected.
struct PracticeCase {
    const char* name;
    std::vector<std::vector<std::string>> missedByLesson;  // oldest first
    std::set<std::string> facts;
};

class PracticeFactsTest : public ::testing::TestWithParam<PracticeCase> {};

TEST_P(PracticeFactsTest, TheSheetIsMadeOfTheMissedFacts) {
    results::Child child;
    // Counts up so that each lesson gets a later day than the one before: 11, 12 and so on. The
    // cases stay under 90 lessons, so the day's text keeps two digits.
    int day = 1;
    for (const auto& missed : GetParam().missedByLesson)
        results::addLesson(child,
                           lessonLine(std::to_string(10 + day++), "Kim", "timesdrill", "Speed Drill", 20, 10, missed));
    std::vector<int> entries = results::practiceFacts(child);
    if (GetParam().facts.empty()) {
        EXPECT_TRUE(entries.empty());
        return;
    }
    // 72 is a full sheet, 9 rows of 8 facts. The assertion also guards the code below, which
    // dereferences the least and greatest counts and needs a map that is not empty.
    ASSERT_EQ(entries.size(), 72u);
    EXPECT_EQ(factsOf(entries), GetParam().facts);
    // Each fact as often as the others, give or take one.
    std::map<int, int> times;
    // With 8 facts, 72 entries give each one 9 times exactly. The allowance of one is for counts
    // that do not divide 72: ten facts would come 7 or 8 times each.
    for (int k : entries) ++times[k];
    auto [least, most] = std::minmax_element(times.begin(), times.end(), [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_LE(most->second - least->second, 1);
}

// How the filling goes for 9x9: it is its own turned-around fact and 10 is off the table, so one
// step away gives 8x9 and 9x8, two steps 7x9, 8x8 and 9x7, and three steps 6x9 and 7x8, where the
// eight are full. The ban on easy facts is for the filling: 0x5 in the first case was missed
// itself and stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, PracticeFactsTest,
    ::testing::Values(
        PracticeCase{"EightOrMoreAreTheSheet",
                     {{"7x8", "6x9", "3x4"}, {"9x9", "2x7", "8x8"}, {"0x5", "5x6", "7x8"}},
                     {"7x8", "6x9", "3x4", "9x9", "2x7", "8x8", "0x5", "5x6"}},
        // The turned-around facts first, then the facts a step away, two steps, ...
        PracticeCase{"FewerAreFilledWithTheirNeighbours",
                     {{"7x8"}, {"6x9", "7x8"}},
                     {"7x8", "6x9", "8x7", "9x6", "5x9", "6x8", "7x9", "7x7"}},
        PracticeCase{"AtTheEndOfATable", {{"9x9"}}, {"9x9", "8x9", "9x8", "7x9", "8x8", "9x7", "6x9", "7x8"}},
        // Times 0 and 1 are no practice for a child who missed 2 x 2.
        PracticeCase{"NeverTheEasyFacts", {{"2x2"}}, {"2x2", "2x3", "3x2", "2x4", "3x3", "4x2", "2x5", "3x4"}},
        PracticeCase{
            "OnlyTheLastTenLessons",
            {{"1x1"}, {"2x2", "3x3", "4x4", "5x5", "6x6", "7x7", "8x8", "9x9"}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
            {"2x2", "3x3", "4x4", "5x5", "6x6", "7x7", "8x8", "9x9"}},
        PracticeCase{"NothingMissedNoSheet", {{}, {}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The numbers of a printed line, double-width marks left out; empty for a line with other text.
std::vector<int> numbersOf(const std::string& line) {
    // A blank line passes the check for other text but yields no numbers, so it comes back empty
    // too. Callers can skip headings and blank lines with the same test for empty.
    std::string text;
    for (char c : line)
        if (c != '\x0e' && c != '\r') text += c;
    if (text.find_first_not_of(" 0123456789") != std::string::npos) return {};
    std::istringstream in(text);
    std::vector<int> numbers;
    for (int n; in >> n;) numbers.push_back(n);
    return numbers;
}

// The children are handed over as Kim, then Ana, the reverse of their order in the class, and the
// pages must follow the order given: Kim's sheet, Kim's answers, Ana's sheet, Ana's answers.
TEST_F(ResultsTest, PracticeSheetsOfTheMissedFactsWithTheirAnswers) {
    results::DataFolder data = read();
    const auto& children = data.classes[0].children;
    const std::string stream = results::practiceStream({&children[1], &children[0]}, 1795000000);
    // Two sheets and two answer pages, each ended by a page eject.
    std::vector<std::string> pages;
    // Only text closed by an eject becomes a page. What follows the last eject is dropped, so a
    // last page without its eject would show as a count of 3 below.
    for (std::size_t start = 0, end; (end = stream.find('\x0c', start)) != std::string::npos; start = end + 1)
        pages.push_back(stream.substr(start, end - start));
    ASSERT_EQ(pages.size(), 4u);
    const std::set<std::string> kimsFacts = factsOf(results::practiceFacts(children[1]));
    // Counting in a set gives 0 or 1, so the sum is 4 only when all four facts are there.
    EXPECT_EQ(kimsFacts.count("7x8") + kimsFacts.count("6x9") + kimsFacts.count("8x7") + kimsFacts.count("3x4"), 4u);
    for (int sheet = 0; sheet < 2; ++sheet) {
        SCOPED_TRACE(sheet);
        const std::string name = sheet == 0 ? "Kim" : "Ana";
        // A hex escape takes in every hex digit that follows it. N is not one, so this is the
        // double-width mark and then "Name"; a word beginning with A to F would have to be split
        // off into its own literal.
        EXPECT_NE(pages[2 * sheet].find("\x0eName " + name + "___"), std::string::npos) << pages[2 * sheet];
        EXPECT_NE(pages[2 * sheet + 1].find(name + "   "), std::string::npos);
        std::vector<std::vector<int>> rows, answers;
        std::istringstream sheetLines(pages[2 * sheet]), answerLines(pages[2 * sheet + 1]);
        for (std::string line; std::getline(sheetLines, line);)
            if (auto n = numbersOf(line); !n.empty()) rows.push_back(n);
        for (std::string line; std::getline(answerLines, line);)
            if (auto n = numbersOf(line); !n.empty()) answers.push_back(n);
        // A row of facts prints as two lines of numbers, the upper factors and then the lower
        // ones, so 9 rows make 18 lines. The answer page has one line for each row.
        ASSERT_EQ(rows.size(), 18u);
        ASSERT_EQ(answers.size(), 9u);
        std::set<std::string> facts;
        for (std::size_t r = 0; r < 9; ++r) {
            ASSERT_EQ(rows[2 * r].size(), 8u);
            ASSERT_EQ(answers[r].size(), 8u);
            for (std::size_t j = 0; j < 8; ++j) {
                // Column j of a line pairs with column j of the line below it: 7 over 8 is the
                // fact 7x8, and its answer stands in the same column of answer row r.
                facts.insert(std::to_string(rows[2 * r][j]) + "x" + std::to_string(rows[2 * r + 1][j]));
                EXPECT_EQ(answers[r][j], rows[2 * r][j] * rows[2 * r + 1][j]) << "row " << r << ", fact " << j;
            }
        }
        // The sheet may shuffle and repeat its facts, so the sets are compared. Index 1 is Kim and
        // 0 is Ana, matching the order in which the stream was asked for.
        EXPECT_EQ(facts, factsOf(results::practiceFacts(children[sheet == 0 ? 1 : 0])));
    }
}

// ---- fluency, from facts.csv --------------------------------------------------------------------

class ResultsFluencyTest : public ResultsTest {
protected:
    // Builds the whole history in memory and writes it once at the end. The order of the calls is
    // the order of the lines in the file, which the weekly counts depend on.
    void SetUp() override {
        ResultsTest::SetUp();
        std::string facts = std::string(lesson::factsHeader) + "\r\n";
        // Day is month and day, such as "11-01". The flag right serves twice, as the text of the
        // answer given and as its score.
        auto answer = [&](const std::string& day, const std::string& name, const std::string& problem, int right,
                          int ms) {
            facts += lesson::factsLine({"2026-" + day + "T10:00:00+01:00", "Room 12", name, "timesdrill", "Speed Drill",
                                        problem, right ? "1" : "0", right, ms});
        };
        for (int ms : {1000, 2000, 2500}) answer("11-01", "Kim", "7x8", 1, ms);  // known
        // The mean of these times is 2000 and the last is 1000, both under the 3000 limit, yet the
        // fact must come out slow: one answer over the limit is enough. Under a limit of 5000 the
        // same three make it known.
        for (int ms : {1000, 4000, 1000}) answer("11-01", "Kim", "6x9", 1, ms);  // slow
        for (int ms : {800, 900, 700}) answer("11-01", "Kim", "3x4", 1, ms);
        // Three quick right answers do not outweigh a later wrong one. A span that ends on 2
        // November leaves this line out, and 3x4 is known again.
        answer("11-03", "Kim", "3x4", 0, 900);  // the latest wrong: missed
        answer("11-01", "Kim", "2x2", 0, 900);  // then three right: known
        for (int ms : {500, 500, 500}) answer("11-02", "Kim", "2x2", 1, ms);
        for (int ms : {600, 600, 600}) answer("10-01", "Kim", "9x9", 1, ms);  // known, before November
        // A long multiplication line among the facts. It must change no state in the 10 by 10
        // table, though it is a right answer of the same child.
        facts += lesson::factsLine(
            {"2026-11-02T10:00:00+01:00", "Room 12", "Kim", "longprod", "Answers Only", "573x46", "26358", 1, 40000});
        for (int ms : {1000, 1000, 1000}) answer("11-02", "Ana", "7x8", 1, ms);
        // The torn line stops after its fourth field and has no line end. It must be counted as
        // bad while the lines before it still load.
        dir.write("facts.csv", facts + "2026-11-04T10:00:00+01:00,Room 12,Kim,timesdrill");  // and a torn line
    }
    // Span and time limit are set before the folder is read, because the fluency states are worked
    // out from them. The checks are EXPECT and not ASSERT, since an ASSERT returns without a value
    // and cannot stand in a function that returns data.
    results::DataFolder read(const results::Span& span, int fluentMs = lesson::defaultFluentMs) {
        results::DataFolder data;
        data.span = span;
        data.fluentMs = fluentMs;
        std::string error;
        EXPECT_TRUE(results::readDataFolder(dir.path(), data, error)) << error;
        EXPECT_TRUE(results::selectClass(data, "Room 12", error)) << error;
        return data;
    }
};

TEST_F(ResultsFluencyTest, EachFactByItsLatestAnswers) {
    using lesson::Fluency;
    // Known is the number of facts in the known state. An empty string in a span leaves that end
    // open, and both end days count: the answers of 1 November are in "since November", and those
    // of 2 November make 2x2 known in "until 2 November".
    struct Case {
        const char* what;
        results::Span span;
        int fluentMs;
        std::map<std::string, Fluency> states;  // the others not asked
        int known;
    };
    const Case cases[] = {
        {"everything",
         {},
         3000,
         {{"7x8", Fluency::known},
          {"6x9", Fluency::slow},
          {"3x4", Fluency::missed},
          {"2x2", Fluency::known},
          {"9x9", Fluency::known}},
         3},
        {"a longer fluency time",
         {},
         5000,
         {{"7x8", Fluency::known},
          {"6x9", Fluency::known},
          {"3x4", Fluency::missed},
          {"2x2", Fluency::known},
          {"9x9", Fluency::known}},
         4},
        {"since November",
         {"2026-11-01", ""},
         3000,
         {{"7x8", Fluency::known}, {"6x9", Fluency::slow}, {"3x4", Fluency::missed}, {"2x2", Fluency::known}},
         2},
        {"until 2 November",
         {"", "2026-11-02"},
         3000,
         {{"7x8", Fluency::known},
          {"6x9", Fluency::slow},
          {"3x4", Fluency::known},
          {"2x2", Fluency::known},
          {"9x9", Fluency::known}},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const results::DataFolder data = read(c.span, c.fluentMs);
        // The torn line is counted as one bad line in each of the cases, whatever the span.
        EXPECT_EQ(data.badFactsLines, 1);
        const results::Child& kim = data.classes[0].children[1];
        ASSERT_EQ(kim.name, "Kim");
        const lesson::FactFluency& fluency = kim.fluency;
        // Goes through all 100 facts, so that a state appearing on a fact nobody asked is caught
        // as well as a wrong state on one that was.
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 10; ++b) {
                const std::string fact = std::to_string(a) + "x" + std::to_string(b);
                const auto at = c.states.find(fact);
                EXPECT_EQ(fluency.state(a, b), at == c.states.end() ? Fluency::notAsked : at->second) << fact;
            }
        EXPECT_EQ(fluency.knownCount(), c.known);
    }
    // The count at the end of each week as the file goes: 7 x 8 and 3 x 4 (Sunday 1 November);
    // then, from the line of 3 November on, lines of earlier days count in that week, as lines
    // kept for later do: 3 x 4 missed, 2 x 2 and 9 x 9 known.
    const auto weeks = read({}).classes[0].children[1].knownByWeek;
    // Weeks are named by their Monday. The first holds 7x8 and 3x4, with 6x9 left out as slow; the
    // second holds 7x8, 2x2 and 9x9. The October answers to 9x9 stand late in the file, so they
    // open no week of their own.
    EXPECT_EQ(weeks, (std::vector<std::pair<std::string, int>>{{"2026-10-26", 2}, {"2026-11-02", 3}}));
}

TEST_F(ResultsFluencyTest, TheReportSaysTheSpanAndWhatIsKnownByHeart) {
    const std::string pdf = dir.path() + "/span.pdf";
    // From 3 November on, Kim's one fact answer is the wrong 3x4, which is why the page must say 0
    // known, against 3 for the whole history below.
    Ran r = run({"--data", dir.path(), "--class", "Room 12", "--since", "2026-11-03", "--out", pdf});
    ASSERT_EQ(r.status, 0) << r.output;
    // The summary, the class page, Ana, Kim.
    const std::string table = pageText(pdf, 1), classPage = pageText(pdf, 2), kim = pageText(pdf, 4);
    EXPECT_NE(table.find("Lessons from 2026-11-03."), std::string::npos) << table;
    EXPECT_NE(classPage.find("the facts the class knows by heart"), std::string::npos) << classPage;
    EXPECT_NE(kim.find("1 scored lesson, 1 worksheet printed. Lessons from 2026-11-03."), std::string::npos) << kim;
    EXPECT_NE(kim.find("Known by heart: 0 of 100 facts."), std::string::npos) << kim;
    const std::string whole = dir.path() + "/whole.pdf";
    r = run({"--data", dir.path(), "--class", "Room 12", "--out", whole});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(pageText(whole, 4).find("Known by heart: 3 of 100 facts."), std::string::npos) << pageText(whole, 4);
    EXPECT_NE(pageText(whole, 3).find("Known by heart: 1 of 100 facts."), std::string::npos) << pageText(whole, 3);
    // Ana and Kim both know 7 x 8; only Kim was asked 9 x 9.
    const std::string shares = pageText(whole, 2);
    // The share is of the whole class, not of those asked: 7x8 is known by 2 of 2 children, and
    // 9x9 by 1 of 2, although the other was never asked it.
    EXPECT_NE(shares.find("100%"), std::string::npos) << shares;
    EXPECT_NE(shares.find("50%"), std::string::npos) << shares;
}

TEST_F(ResultsFluencyTest, PracticeStartsWithTheMissedAndSlowFacts) {
    const results::DataFolder data = read({});
    const std::vector<int> entries = results::practiceFacts(data.classes[0].children[1]);
    // The list is 9 rounds of the same 8 facts. By 10a + b + 1 the first four entries checked
    // below are 3x4, 6x9, 4x3 and 9x6, and entry 8 begins the second round with 3x4 again.
    ASSERT_EQ(entries.size(), 72u);
    // 3 x 4 missed, 6 x 9 slow, then their turned-around facts and their neighbours.
    EXPECT_EQ(std::vector<int>(entries.begin(), entries.begin() + 4), (std::vector<int>{35, 70, 44, 97}));
    EXPECT_EQ(std::set<int>(entries.begin(), entries.end()).size(), 8u);
    EXPECT_EQ(entries[8], 35);
}

// ---- long multiplication practice ----------------------------------------------------------------

std::pair<std::size_t, std::size_t> sizesOf(const results::ProductProblem& p) {
    // Sizes are counts of decimal digits: 573 x 46 gives {3, 2}.
    return {std::to_string(p.multiplicand).size(), std::to_string(p.multiplier).size()};
}

// Missed holds problem texts as the history has them, readable or not. Empty sizes mean that no
// problems are expected.
struct ProblemsCase {
    const char* name;
    std::vector<std::string> missed;                         // oldest first
    std::vector<std::pair<std::size_t, std::size_t>> sizes;  // of the sheet's problems, in order
};

class PracticeProblemsTest : public ::testing::TestWithParam<ProblemsCase> {};

TEST_P(PracticeProblemsTest, NewProblemsOfTheMissedSizes) {
    results::Child child;
    child.missedProblems = GetParam().missed;
    // The problems are drawn by chance, so the test checks what must hold for any draw, over 20
    // seeds. A new generator for each seed lets a failing seed be run again alone.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 chance(seed);
        const std::vector<results::ProductProblem> problems = results::practiceProblems(child, chance);
        std::vector<std::pair<std::size_t, std::size_t>> sizes;
        for (const auto& p : problems) sizes.push_back(sizesOf(p));
        ASSERT_EQ(sizes, GetParam().sizes) << "seed " << seed;
        for (std::size_t i = 0; i < problems.size(); ++i) {
            const std::string text =
                std::to_string(problems[i].multiplicand) + "x" + std::to_string(problems[i].multiplier);
            // Three rules for each problem: it is not one the child missed, it is on the sheet
            // once (the count of 1 is the problem itself), and its multiplier is at least 2, which
            // rules out 0 and 1 where the multiplier has one digit.
            EXPECT_EQ(std::count(child.missedProblems.begin(), child.missedProblems.end(), text), 0) << text;
            EXPECT_EQ(std::count(problems.begin(), problems.end(), problems[i]), 1) << text;
            EXPECT_GE(problems[i].multiplier, 2) << text;
        }
    }
}

// One missed size fills up to 3 problems. Four sizes fill up to 6, so the first two come round
// again. Of the ten texts in the third case only the last, 64x3, can be used, and it gives all
// three problems.
INSTANTIATE_TEST_SUITE_P(
    Cases, PracticeProblemsTest,
    ::testing::Values(ProblemsCase{"OneIsThreeOfItsSize", {"573x46"}, {{3, 2}, {3, 2}, {3, 2}}},
                      // Filled to the next multiple of 3 with the sizes over again, in their order.
                      ProblemsCase{"EachSizeInTurn",
                                   {"573x46", "25x7", "1234x9", "98765x43"},
                                   {{3, 2}, {2, 1}, {4, 1}, {5, 2}, {3, 2}, {2, 1}}},
                      // Texts the sheet cannot hold are no problems to practise: a leading zero, a larger
                      // multiplier, too many digits, a fact, not numbers.
                      ProblemsCase{
                          "OnlyWhatTheSheetHolds",
                          {"0573x46", "12x345", "123456x7", "7x8", "573x", "x46", "57a3x46", "573x04", "", "64x3"},
                          {{2, 1}, {2, 1}, {2, 1}}},
                      ProblemsCase{"NoneMissedNone", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PracticeProblems, TheLast18AndNeverAProblemMissed) {
    // Twenty missed 2 x 1 problems: about one draw in 36 is one of them, and must be drawn again.
    results::Child child;
    // The first two are 1000x2 and 1001x3; the other eighteen run from 12x4 to 29x5. The remainder
    // by 8 keeps the multipliers between 2 and 9, so each stays one digit and none is 0 or 1.
    for (int i = 0; i < 20; ++i)
        child.missedProblems.push_back(std::to_string(i < 2 ? 1000 + i : 10 + i) + "x" + std::to_string(2 + i % 8));
    // 500 seeds of 18 problems are 9000 draws, enough that a missed problem let through would
    // almost surely turn up.
    for (std::uint32_t seed = 1; seed <= 500; ++seed) {
        std::mt19937 chance(seed);
        const std::vector<results::ProductProblem> problems = results::practiceProblems(child, chance);
        // Twenty were missed and 18 are the most a sheet takes. 18 is a multiple of 3 already, so
        // nothing is filled in.
        ASSERT_EQ(problems.size(), 18u);
        std::set<std::pair<int, int>> seen;
        for (const auto& p : problems) {
            const std::string text = std::to_string(p.multiplicand) + "x" + std::to_string(p.multiplier);
            // The two 4-digit problems are the oldest, left out.
            ASSERT_EQ(sizesOf(p), (std::pair<std::size_t, std::size_t>{2, 1})) << text;
            ASSERT_EQ(std::count(child.missedProblems.begin(), child.missedProblems.end(), text), 0)
                << "seed " << seed << ": " << text;
            // Inserting a pair that is already in the set reports false, which is how a problem
            // given twice on one sheet is found.
            ASSERT_TRUE(seen.insert({p.multiplicand, p.multiplier}).second) << text;
        }
    }
}

// Kim missed a fact and three long multiplication problems, Ana only facts in the history,
// Pat (Room 9) only a long multiplication problem.
class ResultsLongPracticeTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        std::string facts = std::string(lesson::factsHeader) + "\r\n";
        auto answer = [&](const std::string& className, const std::string& name, const std::string& program,
                          const std::string& problem, int right) {
            facts += lesson::factsLine({"2026-11-10T10:00:00+01:00", className, name, program, "Answers Only", problem,
                                        right ? "1" : "0", right, 30000});
        };
        answer("Room 12", "Kim", "timesdrill", "7x8", 0);
        // Their order here is the order of the sizes on Kim's sheet: 3 by 2, 2 by 1, 4 by 2
        // digits.
        for (const char* p : {"573x46", "25x7", "4321x12"}) answer("Room 12", "Kim", "longprod", p, 0);
        answer("Room 12", "Kim", "longprod", "81x3", 1);  // right: no practice
        // Right as well, so Ana has no long multiplication to practise and must get a facts sheet
        // alone.
        answer("Room 12", "Ana", "longprod", "64x8", 1);
        answer("Room 9", "Pat", "longprod", "36x4", 0);
        dir.write("facts.csv", facts);
    }
    // The pages of a printer stream, each ended by a page eject.
    static std::vector<std::string> pagesOf(const std::string& stream) {
        std::vector<std::string> pages;
        for (std::size_t start = 0, end; (end = stream.find('\x0c', start)) != std::string::npos; start = end + 1)
            pages.push_back(stream.substr(start, end - start));
        return pages;
    }
    // The numbers of each line of a page that holds only numbers (commas and double-width
    // marks left out); the answer lines' "n - product" as their two numbers.
    static std::vector<std::vector<int>> numberRows(const std::string& page) {
        std::vector<std::vector<int>> rows;
        std::istringstream lines(page);
        for (std::string line; std::getline(lines, line);) {
            std::string plain;
            // Taking the commas out joins "26,358" into one number. The dash of an answer goes
            // too, but the spaces around it stay, so "1 - 26,358" reads as 1 and 26358.
            for (char c : line)
                if (c != ',' && c != '-' && c != '\x0e' && c != '\r') plain += c;
            // A line of nothing but spaces, or one made blank by the characters taken out above,
            // is skipped here, so each row returned holds at least one number.
            if (plain.find_first_not_of(' ') == std::string::npos ||
                plain.find_first_not_of(" 0123456789") != std::string::npos)
                continue;
            std::istringstream in(plain);
            std::vector<int> numbers;
            for (int n; in >> n;) numbers.push_back(n);
            rows.push_back(numbers);
        }
        return rows;
    }
};

TEST_F(ResultsLongPracticeTest, ASheetOfNewProblemsOfTheMissedSizesWithTheirAnswers) {
    results::DataFolder data;
    std::string error;
    ASSERT_TRUE(results::readDataFolder(dir.path(), data, error)) << error;
    // No class is selected, so both are loaded: Room 12 is at 0 and Room 9 at 1, with Ana before
    // Kim inside Room 12.
    const results::Child& ana = data.classes[0].children[0];
    const results::Child& kim = data.classes[0].children[1];
    const results::Child& pat = data.classes[1].children[0];
    // The right answer to 81x3 must not be here, and the missed ones keep the order of the file.
    ASSERT_EQ(kim.missedProblems, (std::vector<std::string>{"573x46", "25x7", "4321x12"}));
    const std::vector<std::string> pages = pagesOf(results::practiceStream({&kim, &ana, &pat}, 1795000000));
    // Kim: facts and long multiplication; Ana: facts only; Pat: long multiplication only.
    ASSERT_EQ(pages.size(), 8u);
    const std::string titles[] = {"MULTIPLICATION FACTS PRACTICE", "LONG MULTIPLICATION PRACTICE",
                                  "MULTIPLICATION FACTS PRACTICE", "LONG MULTIPLICATION PRACTICE"};
    const std::string names[] = {"Kim", "Kim", "Ana", "Pat"};
    // Each sheet takes two pages, problems at 2 * sheet and answers right after. Kim has two
    // sheets, so her name comes twice in the list.
    for (std::size_t sheet = 0; sheet < 4; ++sheet) {
        SCOPED_TRACE(sheet);
        EXPECT_NE(pages[2 * sheet].find("\x0e" + titles[sheet] + "\r\n"), std::string::npos) << pages[2 * sheet];
        EXPECT_NE(pages[2 * sheet].find("\x0eName " + names[sheet] + "___"), std::string::npos) << pages[2 * sheet];
        EXPECT_NE(pages[2 * sheet + 1].find(names[sheet] + "   "), std::string::npos) << pages[2 * sheet + 1];
    }
    // Sheet counts in the same order as the titles above: 1 is Kim's long multiplication and 3 is
    // Pat's. Pat's one missed size, 2 by 1 digits, must come three times.
    struct Expected {
        std::size_t sheet;
        const results::Child* child;
        std::vector<std::pair<std::size_t, std::size_t>> sizes;
    };
    for (const Expected& e :
         {Expected{1, &kim, {{3, 2}, {2, 1}, {4, 2}}}, Expected{3, &pat, {{2, 1}, {2, 1}, {2, 1}}}}) {
        SCOPED_TRACE(e.child->name);
        const std::vector<std::vector<int>> rows = numberRows(pages[2 * e.sheet]);
        const std::vector<std::vector<int>> answers = numberRows(pages[2 * e.sheet + 1]);
        // Three problems stand side by side: the first line of numbers has the multiplicands, the
        // second the multipliers. Titles and names have letters in them and are not among the
        // rows.
        ASSERT_EQ(rows.size(), 2u);
        ASSERT_EQ(rows[0].size(), 3u);
        ASSERT_EQ(rows[1].size(), 3u);
        EXPECT_NE(pages[2 * e.sheet + 1].find("ANSWERS:"), std::string::npos);
        // Answers two a line: 1 - p1 2 - p2, then 3 - p3 alone.
        ASSERT_EQ(answers, (std::vector<std::vector<int>>{{1, rows[0][0] * rows[1][0], 2, rows[0][1] * rows[1][1]},
                                                          {3, rows[0][2] * rows[1][2]}}));
        for (std::size_t j = 0; j < 3; ++j) {
            const std::string text = std::to_string(rows[0][j]) + "x" + std::to_string(rows[1][j]);
            EXPECT_EQ(sizesOf({rows[0][j], rows[1][j]}), e.sizes[j]) << text;
            EXPECT_EQ(std::count(e.child->missedProblems.begin(), e.child->missedProblems.end(), text), 0) << text;
        }
    }
}

TEST_F(ResultsLongPracticeTest, ThePdfHasEachChildsSheets) {
    const std::string pdf = dir.path() + "/practice.pdf";
    // Without a class named, the sheets are for all classes. The pages are 2 for Ana, 4 for Kim
    // and 2 for Pat, 8 in all.
    Ran r = run({"--practice", "--data", dir.path(), "--out", pdf});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Practice sheets for 3 children"), std::string::npos) << r.output;
    Ran info = runTool({"pdfinfo", pdf});
    EXPECT_NE(info.output.find("Pages:           8"), std::string::npos) << info.output;
    // Ana, then Kim, then Pat of Room 9.
    const std::string wanted[][2] = {{"MULTIPLICATION FACTS PRACTICE", "Ana"}, {"Ana", "ANSWERS"},
                                     {"MULTIPLICATION FACTS PRACTICE", "Kim"}, {"Kim", "ANSWERS"},
                                     {"LONG MULTIPLICATION PRACTICE", "Kim"},  {"Kim", "ANSWERS:"},
                                     {"LONG MULTIPLICATION PRACTICE", "Pat"},  {"Pat", "ANSWERS:"}};
    // Pages are counted from 1 and the table from 0. Each page must hold both of its texts, which
    // ties a title or an answer page to the right child.
    for (int page = 1; page <= 8; ++page) {
        // pdftotext spaces the double-width letters out: words a space apart.
        const std::string text = std::regex_replace(pageText(pdf, page), std::regex("[ \n]+"), " ");
        for (const std::string& w : wanted[page - 1])
            EXPECT_NE(text.find(w), std::string::npos) << "page " << page << ":\n" << text;
    }
    // A child with only a long multiplication problem to practise is no longer one without practice.
    r = run({"--practice", "--data", dir.path(), "--class", "Room 9", "--out", dir.path() + "/pat.pdf"});
    // Both the exit status and the message are checked, since Pat has no facts to practise and the
    // one missed problem must be enough for a sheet.
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("Nothing to practise"), std::string::npos) << r.output;
}

}  // namespace
