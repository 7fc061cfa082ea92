// The class folder read a line at a time, as the report reads a year of it, against what the
// lessons wrote: lines of every length, with quotes and commas in their fields, out of time
// order and running across the pieces the files are read in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "lesson/fluency.h"
#include "lesson/history.h"
#include "results/results.h"
#include "tests/support/temp_dir.h"

namespace {

// Class first, then name: the braces in pupils rely on this order. The same name may stand in
// several classes, so a child is matched by both.
struct Pupil {
    std::string className, name;
};
// A name and a class that need quotes in the file; none is longer than the record keeps.
const std::vector<Pupil> pupils = {{"Room 12", "Kim"}, {"Room 12", "Zoe \"Z\""}, {"Room 1, 2", "Ana"}};

// Days stop at 28 so that each date exists in every month. All times have the same width and the
// same offset, so comparing them as text puts them in time order, which the sorts below rely on.
std::string randomTime(std::mt19937& chance) {
    char time[40];
    auto below = [&](unsigned n) { return unsigned(chance() % n); };
    std::snprintf(time, sizeof time, "2026-%02u-%02uT%02u:%02u:00+01:00", 1 + below(12), 1 + below(28), 8 + below(8),
                  below(60));
    return time;
}

// A fact's state worked out from all its answers: the latest three by time, those of the same
// time in the order written.
lesson::Fluency stateOf(std::vector<lesson::FactEntry> answers, int fluentMs) {
    // A fact without answers has a state of its own; without this return it would leave the loop
    // as known.
    if (answers.empty()) return lesson::Fluency::notAsked;
    // The sort has to be stable: with plain std::sort two answers of the same minute could change
    // places, and with them which ones count as the latest.
    std::stable_sort(answers.begin(), answers.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    lesson::Fluency state = lesson::Fluency::known;
    // The start is the third from last: 5 answers start at index 2. With three or fewer it is 0,
    // as the unsigned subtraction would wrap round below zero.
    for (std::size_t i = answers.size() > lesson::fluencyAnswers ? answers.size() - lesson::fluencyAnswers : 0;
         i < answers.size(); ++i) {
        // A wrong answer outranks a slow one wherever it stands among the three, so it returns at
        // once, while slow is only noted and the loop goes on. An answer of exactly fluentMs still
        // counts as known.
        if (answers[i].right == 0) return lesson::Fluency::missed;
        if (answers[i].ms > fluentMs) state = lesson::Fluency::slow;
    }
    return state;
}

// The reference points into data, which must outlive it. A pupil not found fails the test but lets
// it run on with the first child; with no class at all, at(0) throws.
const results::Child& childOf(const results::DataFolder& data, const Pupil& p) {
    for (const results::ClassResults& cr : data.classes)
        for (const results::Child& c : cr.children)
            if (c.className == p.className && c.name == p.name) return c;
    ADD_FAILURE() << p.name << " not read";
    return data.classes.at(0).children.at(0);
}

TEST(ResultsReading, AYearOfLinesReadsAsTheLessonsWroteThem) {
    testkit::TemporaryWorkingDirectory dir;
    // The fixed seed keeps a failing run repeatable.
    std::mt19937 chance(23);
    const char* answers[] = {"", "56", "=1+1", "1,5", "a\"b", "0123456789012"};
    std::vector<lesson::FactEntry> written;
    std::string facts = std::string(lesson::factsHeader) + "\r\n";
    for (int i = 0; i < 5000; ++i) {
        const Pupil& p = pupils[chance() % pupils.size()];
        const bool fact = chance() % 5 != 0;
        // Answers of every length move the commas of a line to every place of a word.
        std::string answer = answers[chance() % std::size(answers)];
        // The answer is cut to a random beginning, from nothing to the whole. The + 1 lets the
        // whole through and keeps the remainder from dividing by zero for the empty answer.
        answer = answer.substr(0, chance() % (answer.size() + 1));
        written.push_back({randomTime(chance), p.className, p.name, fact ? "timesdrill" : "longprod",
                           fact ? "Speed Drill" : "Answers Only",
                           fact ? std::to_string(chance() % 10) + "x" + std::to_string(chance() % 10) : "573x46",
                           answer, int(chance() % 4 != 0), int(500 + chance() % 5000)});
        facts += lesson::factsLine(written.back());
    }
    // The torn line goes into the file alone, not into facts, so the parse of facts below must
    // equal written exactly while the folder must count one bad line.
    dir.write(lesson::factsFileName, facts + "2026-12-01T10:00:00+01:00,Room 12,Kim,time");  // and a torn line

    std::vector<lesson::HistoryEntry> lessons;
    std::string history = std::string(lesson::historyHeader) + "\r\n";
    for (int i = 0; i < 600; ++i) {
        const Pupil& p = pupils[chance() % pupils.size()];
        const bool drill = chance() % 2 == 0;
        // With problems + 1 as divisor, right runs from 0 to problems, so lessons with nothing
        // right and with everything right both occur.
        const int problems = 10 + int(chance() % 11), right = int(chance() % std::uint32_t(problems + 1));
        lessons.push_back({randomTime(chance),
                           p.className,
                           p.name,
                           drill ? "timesdrill" : "longprod",
                           drill ? "Speed Drill" : "Answers Only",
                           problems,
                           right,
                           100,
                           {}});
        // One missed problem for each not right: 14 problems with 11 right give three.
        for (int m = right; m < problems; ++m)
            lessons.back().missed.push_back(drill ? std::to_string(chance() % 10) + "x" + std::to_string(chance() % 10)
                                                  : "573x46");
        history += lesson::historyLine(lessons.back());
    }
    dir.write(lesson::historyFileName, history);

    EXPECT_EQ(lesson::parseFacts(facts).entries, written);
    results::DataFolder data;
    std::string error;
    ASSERT_TRUE(results::readDataFolder(dir.path(), data, error)) << error;
    EXPECT_EQ(data.badFactsLines, 1);
    EXPECT_EQ(data.badHistoryLines, 0);
    const auto charted = results::chartPrograms();
    for (const Pupil& p : pupils) {
        SCOPED_TRACE(p.name);
        const results::Child& c = childOf(data, p);
        std::map<std::pair<int, int>, std::vector<lesson::FactEntry>> byFact;
        std::vector<std::string> missedProblems;
        for (const lesson::FactEntry& e : written) {
            if (e.className != p.className || e.name != p.name) continue;
            int a = 0, b = 0;
            // The numbers a and b are used only when factOf accepts the problem. The others, such
            // as 573x46, count as missed problems if wrong.
            if (lesson::factOf(e.problem, a, b)) byFact[{a, b}].push_back(e);
            else if (e.right == 0) missedProblems.push_back(e.problem);
        }
        int known = 0;
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 10; ++b) {
                // The [] adds an empty list for a fact this pupil was never asked, which then
                // expects notAsked and no wrong answers.
                const std::vector<lesson::FactEntry>& all = byFact[{a, b}];
                const lesson::Fluency state = stateOf(all, data.fluentMs);
                EXPECT_EQ(c.fluency.state(a, b), state) << a << "x" << b;
                known += state == lesson::Fluency::known;
                // Wrong answers are counted over the whole year, not the latest three, so a fact
                // now known can still have some.
                EXPECT_EQ(c.wrongFacts[std::size_t(a)][std::size_t(b)],
                          std::count_if(all.begin(), all.end(), [](const auto& e) { return e.right == 0; }));
            }
        EXPECT_EQ(c.fluency.knownCount(), known);
        // Keeps the last 20 in the order written, not by time: of 25 the first five go, of 12
        // none.
        missedProblems.erase(missedProblems.begin(),
                             missedProblems.end() - std::ptrdiff_t(std::min<std::size_t>(missedProblems.size(), 20)));
        EXPECT_EQ(c.missedProblems, missedProblems);

        // The last lessons by time, those of the same time in the order written, and each
        // week's sums by program.
        std::vector<lesson::HistoryEntry> own;
        std::map<std::string, std::vector<results::WeekSums>> weeks;
        for (const lesson::HistoryEntry& e : lessons) {
            if (e.className != p.className || e.name != p.name) continue;
            own.push_back(e);
            std::vector<results::WeekSums>& sums = weeks[results::weekOf(e.time)];
            // New sums start at zero; for a week already seen the size is the same and nothing
            // changes.
            sums.resize(charted.size());
            for (std::size_t i = 0; i < charted.size(); ++i)
                if (e.program == charted[i]->name) {
                    ++sums[i].lessons;
                    sums[i].problems += e.problems;
                    sums[i].right += e.right;
                }
        }
        std::stable_sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
        const std::vector<lesson::HistoryEntry> recent(
            own.end() - std::ptrdiff_t(std::min(own.size(), results::chartLessons)), own.end());
        EXPECT_EQ(std::vector<lesson::HistoryEntry>(c.recent.begin(), c.recent.end()), recent);
        // Equal sizes, together with each expected week being found below, mean that no extra week
        // was read.
        ASSERT_EQ(c.weeks.size(), weeks.size());
        for (const auto& [week, sums] : weeks) {
            // Stops here when a week is lacking, since at(week) below would throw.
            ASSERT_TRUE(c.weeks.count(week)) << week;
            for (std::size_t i = 0; i < charted.size(); ++i) {
                const results::WeekSums& read = c.weeks.at(week)[i];
                EXPECT_EQ(read.lessons, sums[i].lessons) << week;
                EXPECT_EQ(read.problems, sums[i].problems) << week;
                EXPECT_EQ(read.right, sums[i].right) << week;
            }
        }
    }
}

// The mark is neither a heading nor a record, so a file holding nothing else must read as an empty
// one.
TEST(ResultsReading, FilesOfAByteOrderMarkAloneHaveNoDamagedLine) {
    testkit::TemporaryWorkingDirectory dir;
    dir.write(lesson::historyFileName, "\xEF\xBB\xBF");
    dir.write(lesson::factsFileName, "\xEF\xBB\xBF");
    results::DataFolder data;
    std::string error;
    ASSERT_TRUE(results::readDataFolder(dir.path(), data, error)) << error;
    EXPECT_EQ(data.badHistoryLines, 0);
    EXPECT_EQ(data.badFactsLines, 0);
}

}  // namespace
