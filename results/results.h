// results: the teacher's side of the package. Reads scores.DAT and history.csv of a data
// folder and writes a class report (PDF, with its summary table as CSV) or practice sheets
// of the facts each child missed.
#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "lesson/history.h"
#include "lesson/record.h"

namespace results {

// A scored mode of the record with the program it belongs to, as history.csv names it.
struct ScoredLesson {
    const char* program;
    int programIndex, mode;
    const char* title;  // the program, for the report
    const char* label;  // the option, for the report
};
const std::vector<ScoredLesson>& scoredLessons();
// The program's name for a teacher ("Times Tables"); the name itself when unknown.
std::string programTitle(const std::string& program);
// "done well", "practised", "not tried yet": the standing the menu shows.
std::string standingWords(int problems, int right);

struct Child {
    std::string className, name;
    lesson::Results results;                  // from scores.DAT, zeros without a record
    std::vector<lesson::HistoryEntry> lessons;  // scored lessons, oldest first
    int worksheets = 0;                       // printed while this child was signed in
};

struct ClassResults {
    std::string className;
    std::vector<Child> children;  // by name
};

struct DataFolder {
    std::vector<ClassResults> classes;  // by class
    int badHistoryLines = 0;
};

// Reads the folder; classFilter "" takes every class. False, with `error` a sentence, when
// the folder or one of its files is there but cannot be read.
bool readDataFolder(const std::string& folder, const std::string& classFilter, DataFolder& data, std::string& error);

// How often each fact a x b (0-9) was missed in `lessons`.
using FactCounts = std::array<std::array<int, 10>, 10>;
FactCounts missedFacts(const std::vector<lesson::HistoryEntry>& lessons);

// ---- the report -------------------------------------------------------------------------------
// The whole report as a PDF; 0 or the errno that stopped it.
int writeReportPdf(int fd, const DataFolder& data, std::time_t made);
// The summary table: a line a child, for a spreadsheet.
std::string summaryCsv(const DataFolder& data);

// ---- practice sheets ---------------------------------------------------------------------------
// The 72 facts of a child's practice sheet as factsheet entries (10a + b + 1), from the facts
// missed in the child's last `recentLessons` times-tables lessons; empty when none was missed.
constexpr int recentLessons = 10;
std::vector<int> practiceFacts(const Child& child);
// The printer stream of the sheets, one child after another, dated `today`.
std::string practiceStream(const std::vector<const Child*>& children, std::time_t today);

// Writes `path` whole or not at all: `write` fills a file of a temporary name beside it
// (returning 0 or an errno), which then takes the name. "" or a sentence saying why not.
std::string writeWhole(const std::string& path, const std::function<int(int)>& write);
std::string writeFileWhole(const std::string& path, const std::string& bytes);

}  // namespace results
