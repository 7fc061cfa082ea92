// The lesson history history.csv beside scores.DAT: one CSV line (RFC 4180, CRLF, a header
// line first) for every scored lesson and every printed worksheet, for the teacher's
// reports. A line is appended whole or not at all; a line that is not whole when read (a
// kill or a full disk in the middle of an append) is left out without touching the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace lesson {

class RecordSession;

inline const char* historyFileName = "history.csv";
inline const char* historyHeader = "time,class,name,program,option,problems,right,seconds,missed";
// Beside it facts.csv, written under the same rules: a line for every problem a scored
// lesson asked, with the child's answer and how long it took.
inline const char* factsFileName = "facts.csv";
inline const char* factsHeader = "time,class,name,program,option,problem,answer,right,ms";

struct HistoryEntry {
    std::string time;  // ISO 8601 local time with its UTC offset, 2026-12-18T10:15:00+01:00
    std::string className, name;
    std::string program;  // the name of the program that wrote the line
    std::string option;   // the option as the lesson names it, or the kind of worksheet
    int problems = 0;
    int right = -1;  // -1: none (a worksheet); written as an empty field
    int seconds = 0;
    std::vector<std::string> missed;  // "7x8", "573x46", "3.854x6.5", each time it was missed
    bool operator==(const HistoryEntry&) const = default;
};

struct FactEntry {
    std::string time, className, name, program, option;  // those of the lesson's history line
    std::string problem;  // as the history writes missed ones: "7x8", "573x46", "3.854x6.5"
    std::string answer;   // as the child entered it; empty when the answer was made in steps
    int right = 0;        // 1 or 0
    int ms = 0;           // from the moment the problem could be answered to the answer's last key
    bool operator==(const FactEntry&) const = default;
};

// ---- the lesson in hand -----------------------------------------------------------------
// The skeleton starts the clock and the list of misses before the first problem; a lesson
// notes each problem answered wrongly as it judges it.
void beginLessonHistory();
void noteMissed(const std::string& problem);
// Each problem's answer: timed from noteProblemReady() to the last key the lesson read
// (noteKeyTyped(), which waitKey calls), on the platform's monotonic clock.
void noteProblemReady();
void noteKeyTyped();
void noteAnswer(const std::string& problem, const std::string& answer, bool right);
// The finished lesson of the lesson state, timed now.
HistoryEntry finishedLessonEntry();
// The answers of the lesson in hand as lines of `lesson`, taken out of it.
std::vector<FactEntry> finishedLessonFacts(const HistoryEntry& lesson);

// ---- the file -----------------------------------------------------------------------------
std::string isoLocalTime(std::time_t when);
// One line with its CRLF; texts that a spreadsheet would take for a formula get a quote
// mark in front, which parseHistory takes off again.
std::string historyLine(const HistoryEntry& entry);
// One field of such a line, quoted where it needs to be.
std::string csvField(const std::string& text);
std::string factsLine(const FactEntry& entry);

struct History {
    std::vector<HistoryEntry> entries;
    int badLines = 0;  // lines left out: torn, garbage, wrong number of fields
};
History parseHistory(const std::string& bytes);
struct Facts {
    std::vector<FactEntry> entries;
    int badLines = 0;
};
Facts parseFacts(const std::string& bytes);
// A line of facts.csv as views into the line read (or into `buffer`, for a line with quotes):
// for a reader that goes through the file a line at a time without keeping it.
struct FactView {
    std::string_view time, className, name, program, option, problem, answer;
    int right = 0, ms = 0;
    std::string buffer;
};
// One line as read, with its line end: an entry, none (a header where `headerHere`, or an
// empty line), or bad (torn, garbage, wrong number of fields), as the parsers above count it.
enum class LineRead { entry, none, bad };
LineRead readHistoryLine(std::string_view line, bool headerHere, HistoryEntry& entry, std::string& buffer);
LineRead readFactLine(std::string_view line, bool headerHere, FactView& fact);
// A small file read whole (at most 256 MB); 0 or the errno, ENOENT when there is none.
int readWholeFile(const std::string& path, std::string& bytes);
// A regular file of `folderFd` (AT_FDCWD for the working directory) read whole with the
// extra `openFlags` (O_NOFOLLOW); EFBIG past `maxBytes`, ENOTSUP or EISDIR for no plain file.
int readRegularFileAt(int folderFd, const std::string& name, int openFlags, std::size_t maxBytes, std::string& bytes);
// The history of a data folder; a missing file is an empty history. False when the file is
// there but cannot be read.
bool readHistory(const std::string& path, History& history);

// ---- appending -----------------------------------------------------------------------------
// A line that cannot go into history.csv or facts.csv now (the file busy, locked by another
// account, or not writable) is kept in the user's own data, $XDG_DATA_HOME/multiplication, and appended
// in order at the next save that gets the file. A lesson's line goes there before its
// record is written, so that a program killed at any moment leaves neither a line without
// its record nor a record without its line.
enum class HistoryOutcome { written, keptForLater, notKept };
struct HistoryResult {
    HistoryOutcome outcome = HistoryOutcome::written;
    int error = 0;  // why it is not written now
};
// The words of a fault for "History not kept: ...".
std::string historyFault(int error);

// The line of a scored lesson, and its lines of facts.csv. Made while the record session
// holds the scores file, with the record as it will be written; recordWritten() (while the
// lock is still held) lets them go to the files, which append() then does once the lock is
// let go, one file after the other. Lines whose record was not written are taken back.
class LessonHistory {
public:
    LessonHistory(const HistoryEntry& entry, const std::string& record, const RecordSession& session);
    LessonHistory(const HistoryEntry& entry, const std::vector<FactEntry>& facts, const std::string& record,
                  const RecordSession& session);
    ~LessonHistory();
    LessonHistory(const LessonHistory&) = delete;
    LessonHistory& operator=(const LessonHistory&) = delete;
    void recordWritten();
    HistoryResult append();

private:
    std::string line_, id_;
    std::vector<std::string> factLines_;
    bool kept_ = false;  // in the pending file
    bool factsKept_ = false;
    bool written_ = false;  // the record is
};

// A line of its own (the worksheets have no record to go with it), with the lines kept for
// later before it.
HistoryResult appendHistory(const HistoryEntry& entry);

}  // namespace lesson
