// The lesson history history.csv beside scores.DAT: one CSV line (RFC 4180, CRLF, a header
// line first) for every scored lesson and every printed worksheet, for the teacher's
// reports. A line is appended whole or not at all; a line that is not whole when read (a
// kill or a full disk in the middle of an append) is left out without touching the others.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class RecordFile;
}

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

// Appends a line to history.csv in the working directory, the header first when the file
// is new, and keeps the file locked until the line is kept or taken back (an object going
// out of scope without keep() removes its line again). A fault is said on row 25.
class HistoryAppend {
public:
    explicit HistoryAppend(const HistoryEntry& entry);
    ~HistoryAppend();
    HistoryAppend(const HistoryAppend&) = delete;
    HistoryAppend& operator=(const HistoryAppend&) = delete;
    bool written() const { return file_ != nullptr; }
    void keep();

private:
    std::unique_ptr<rt::RecordFile> file_;
    int64_t sizeBefore_ = 0;
};

// A line of its own, kept at once (the worksheets have no record to go with it).
bool appendHistory(const HistoryEntry& entry);

}  // namespace lesson
