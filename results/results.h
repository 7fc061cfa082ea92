// results: the teacher's side of the package. Reads scores.DAT and history.csv of a data
// folder and writes a class report (PDF, with its summary table as CSV) or practice sheets
// of the facts and long multiplication problems each child missed.
#pragma once

#include <array>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "lesson/fluency.h"
#include "lesson/history.h"
#include "lesson/record.h"
#include "runtime/program.h"

namespace results {

// A scored mode of the record with the program it belongs to, as history.csv names it.
struct ScoredLesson {
    const char* program;
    int programIndex, mode;
    const char* title;  // the program, for the report
    const char* label;  // the option, for the report
};
// Every scored mode of the catalogue, in the order of the menu's programs.
const std::vector<ScoredLesson>& scoredLessons();
// The programs the chart draws, in its order: those with scored modes.
std::vector<const rt::Program*> chartPrograms();
// The program's name for a teacher ("Times Tables"); the name itself when unknown.
std::string programTitle(const std::string& program);
// "done well", "practised", "not tried yet": the standing the menu shows.
std::string standingWords(int problems, int right);

// How often each fact a x b (0-9) was missed.
using FactCounts = std::array<std::array<int, 10>, 10>;
void countMissedFacts(const lesson::HistoryEntry& lesson, FactCounts& counts);

// A result of one scored lesson: from the record, or the last lesson of the history.
struct LessonResult {
    int problems = 0, right = 0;
    bool fromHistory = false;
};

// The sums of a week's lessons of one program, for the chart.
struct WeekSums {
    int lessons = 0, problems = 0, right = 0;
};

// A child's lessons added up as the history is read: no line is kept longer than it is
// among the last ones.
struct Child {
    std::string className, name;  // as the report shows them, UTF-8
    lesson::Results results;      // from scores.DAT, zeros without a record
    bool recorded = false;        // scores.DAT has a record of the child
    int lessons = 0;              // scored lessons in the history
    int worksheets = 0;           // printed while this child was signed in
    int problemsMissed = 0;       // long multiplication and decimal problems answered wrongly
    FactCounts missed{};          // times-tables facts, every lesson
    // The last result of each scored lesson (by scoredLessons()) and the time of its lesson.
    std::vector<LessonResult> lastFromHistory = std::vector<LessonResult>(scoredLessons().size());
    std::vector<std::string> lastTimes = std::vector<std::string>(scoredLessons().size());
    // The last `chartLessons` scored lessons and the last `recentLessons` times-tables
    // lessons, oldest first: a newest one comes at the end and the oldest goes from the front.
    std::deque<lesson::HistoryEntry> recent, drills;
    // Monday of the week (yyyy-mm-dd) -> the week's sums by program (chartPrograms).
    std::map<std::string, std::vector<WeekSums>> weeks;
    // From facts.csv, added up as it is read: each fact by its latest answers, the facts known
    // by heart at the end of each week with answers (Monday, count), how often each fact was
    // answered wrongly, and the last long multiplication problems answered wrongly.
    lesson::FactFluency fluency;
    std::vector<std::pair<std::string, int>> knownByWeek;
    FactCounts wrongFacts{};
    bool factAnswers = false;  // of the facts 0-9 x 0-9
    std::vector<std::string> missedProblems;
};
// Adds one line of facts.csv.
void addAnswer(Child& child, const lesson::FactView& answer);
constexpr std::size_t chartLessons = 40;

// Adds one line of the history to the child's sums.
void addLesson(Child& child, const lesson::HistoryEntry& lesson);
// The result a cell of the table shows: the record's, or when it has none, the history's.
LessonResult cellResult(const Child& child, std::size_t scoredLesson);

struct ClassResults {
    std::string className;
    std::vector<Child> children;  // by name
};

// The days a report covers, both ends included; an empty end is open.
struct Span {
    std::string since, until;  // yyyy-mm-dd
    bool any() const { return !since.empty() || !until.empty(); }
    bool holds(std::string_view isoTime) const;
    // "from 2026-09-01 to 2026-12-18", "from 2026-09-01", "until 2026-12-18" or "".
    std::string words() const;
};
// A date yyyy-mm-dd of the calendar; false for anything else.
bool isIsoDate(const std::string& text);
// Monday of the week of an ISO time, as yyyy-mm-dd; "" when the time has no date.
std::string weekOf(const std::string& isoTime);

struct DataFolder {
    std::string folder;                 // as read, absolute
    std::vector<ClassResults> classes;  // by class
    Span span;                          // lessons outside it are left out
    int fluentMs = lesson::defaultFluentMs;
    int badHistoryLines = 0, badFactsLines = 0;
    bool recordFile = false;  // scores.DAT is there
    int badRecords = 0;       // records of scores.DAT left out as damaged, a cut one at the end too
};

// Reads the folder, every class, the lessons of `data.span` only (a span leaves scores.DAT's
// results out: they are not dated). False, with `error` a sentence, when the folder or one of
// its files is there but cannot be read (a link in a file's place cannot).
bool readDataFolder(const std::string& folder, DataFolder& data, std::string& error);
// Keeps the class typed as sign-in finds it: spelled as stored, or else in other letter case
// or with plain letters for accented ones. False, with `error` naming the classes there are.
bool selectClass(DataFolder& data, const std::string& typed, std::string& error);
// True when `stored` is what sign-in would find for `typed` without an exact match.
bool sameKey(const std::string& typed, const std::string& stored);
// A key of the record or the history as UTF-8: bytes that are not UTF-8 are read in the old
// PC code page 437 ("Zo\x89" is "Zoë"); a letter cut at the end of a field is left out.
std::string readableText(const std::string& bytes);

// ---- the report -------------------------------------------------------------------------------
// The whole report as a PDF; 0 or the errno that stopped it.
int writeReportPdf(int fd, const DataFolder& data, std::time_t made);
// The summary table: a line a child, for a spreadsheet.
std::string summaryCsv(const DataFolder& data);

// ---- practice sheets ---------------------------------------------------------------------------
// The 72 facts of a child's practice sheet as factsheet entries (10a + b + 1): from facts.csv
// the facts missed, then those slow, then their neighbours; without answers there, the facts
// missed in the child's last `recentLessons` times-tables lessons. Empty when none is to practise.
constexpr int recentLessons = 10;
std::vector<int> practiceFacts(const Child& child);
// A long multiplication problem of a practice sheet.
struct ProductProblem {
    int multiplicand = 0, multiplier = 0;
    bool operator==(const ProductProblem&) const = default;
};
// The sizes of a missed problem as longprod writes it ("573x46": 3 and 2 digits); false for a
// text that is not one the sheet can hold (2 to 5 digits times 1 or 2, no leading zero).
bool problemSizes(const std::string& problem, int& largeDigits, int& smallDigits);
// New problems for the child's last missed long multiplication problems (at most 18), one for
// each with factors of its sizes, filled to a multiple of 3 with those sizes again. None is one
// the child missed nor on the sheet twice; no factor is below 2. Empty when none was missed.
constexpr std::size_t mostPracticeProblems = 18;
std::vector<ProductProblem> practiceProblems(const Child& child, std::mt19937& chance);
// Whether the child has a facts or a long multiplication sheet to practise.
bool hasPractice(const Child& child);
// The printer stream of the sheets, one child after another, dated `today`: the child's facts
// sheet and then the long multiplication sheet, each with its answers; a name that two of the
// children share is printed with the class.
std::string practiceStream(const std::vector<const Child*>& children, std::time_t today);

// Writes `path` whole or not at all: `write` fills a file of a temporary name beside it
// (returning 0 or an errno), which then takes the name. A file already there is replaced only
// when it is a plain file that `ours` recognises by its first bytes. "" or a sentence saying
// why not.
std::string writeWhole(const std::string& path, const std::function<int(int)>& write,
                       const std::function<bool(const std::string&)>& ours);
std::string writeFileWhole(const std::string& path, const std::string& bytes,
                           const std::function<bool(const std::string&)>& ours);
bool looksLikePdf(const std::string& start);
bool looksLikeSummaryCsv(const std::string& start);

}  // namespace results
