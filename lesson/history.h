// The lesson history history.csv beside scores.DAT: one CSV line (RFC 4180, CRLF, a header
// line first) for every scored lesson and every printed worksheet, for the teacher's
// reports. A line is appended whole or not at all; a line that is not whole when read (a
// kill or a full disk in the middle of an append) is left out without touching the others.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace lesson {

inline const char* historyFileName = "history.csv";
inline const char* historyHeader = "time,class,name,program,option,problems,right,seconds,missed";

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

// ---- the lesson in hand -----------------------------------------------------------------
// The skeleton starts the clock and the list of misses before the first problem; a lesson
// notes each problem answered wrongly as it judges it.
void beginLessonHistory();
void noteMissed(const std::string& problem);
// The finished lesson of the lesson state, timed now.
HistoryEntry finishedLessonEntry();

// ---- the file -----------------------------------------------------------------------------
std::string isoLocalTime(std::time_t when);
// One line with its CRLF; texts that a spreadsheet would take for a formula get a quote
// mark in front, which parseHistory takes off again.
std::string historyLine(const HistoryEntry& entry);
// One field of such a line, quoted where it needs to be.
std::string csvField(const std::string& text);

struct History {
    std::vector<HistoryEntry> entries;
    int badLines = 0;  // lines left out: torn, garbage, wrong number of fields
};
History parseHistory(const std::string& bytes);
// A small file read whole (at most 256 MB); 0 or the errno, ENOENT when there is none.
int readWholeFile(const std::string& path, std::string& bytes);
// The history of a data folder; a missing file is an empty history. False when the file is
// there but cannot be read.
bool readHistory(const std::string& path, History& history);

// ---- appending -----------------------------------------------------------------------------
// A line that cannot go into history.csv now (the file busy, locked by another account, or
// not writable) is kept in the user's own data, $XDG_DATA_HOME/multiplication, and appended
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

// The line of a scored lesson. Made while readRecord's lock is held, with the record as it
// will be written; recordWritten() (while the lock is still held) lets it go to the file,
// which append() then does once the lock is let go. A line whose record was not written
// is taken back.
class LessonHistory {
public:
    LessonHistory(const HistoryEntry& entry, const std::string& record);
    ~LessonHistory();
    LessonHistory(const LessonHistory&) = delete;
    LessonHistory& operator=(const LessonHistory&) = delete;
    void recordWritten();
    HistoryResult append();

private:
    std::string line_, id_;
    bool kept_ = false;     // in the pending file
    bool written_ = false;  // the record is
};

// A line of its own (the worksheets have no record to go with it), with the lines kept for
// later before it.
HistoryResult appendHistory(const HistoryEntry& entry);

}  // namespace lesson
