// The progress record file scores.DAT: one 54-byte record per student, key 1 (15 bytes),
// key 2 (7 bytes) and 32 digits of results, without a header.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rt {
class RecordFile;
}

namespace lesson {

constexpr int recordLength = 54;
constexpr int key1Length = 15, key2Length = 7, resultsLength = 32;
inline const char* recordFileName = "scores.DAT";

// results(p, m, e): program index p 1-4, mode m 1-2; e 1 problems, 2 right, 5 status.
struct Results {
    std::array<std::array<std::array<int16_t, 6>, 3>, 5> values{};
    int16_t& at(int p, int m, int e) { return values[p][m][e]; }
    int16_t at(int p, int m, int e) const { return values[p][m][e]; }
};

// How a student stands in one mode; its values are the codes the record stores beside the
// counts: not tried yet, practised (fewer than 5 problems or below 80 %), or done well.
enum class Standing { doneWell = 1, practised = 2, notTriedYet = 3 };
Standing standing(int problems, int right);
// The share right in whole per cent, halves rounded up; 0 for no problems.
int percentRight(int right, int problems);

// The 32 characters of the results field, and back; other characters than digits read as 0.
std::string encodeResults(const Results& results);
Results decodeResults(const std::string& field);

// One record as stored: keys blank-padded and cut to their fields.
std::string encodeRecord(const std::string& key1, const std::string& key2, const Results& results);

// What a step on the scores file came to: done, or the fault that stopped it. The file
// code returns it and draws nothing; the lesson says it where the child looks.
struct RecordResult {
    enum class Fault {
        none,
        diskFull,
        notAllowed,
        folderInPlace,
        notAFile,
        link,
        tooLarge,
        busy,
        noLocks,
        damaged,
        noFile,
        other
    };
    Fault fault = Fault::none;
    int systemError = 0;  // for Fault::other: the system's code, named in its own words
    // The result of the system's code, 0 for none.
    static RecordResult of(int error);
    bool ok() const { return fault == Fault::none; }
    bool operator==(const RecordResult&) const = default;
};
// A fault in the words of the notices on row 25 ("the disk is full").
std::string faultReason(const RecordResult& result);
std::string faultReason(int error);

// Told when a lock held elsewhere makes the file code wait (true) and when the wait is over
// (false), so that the lesson can say so meanwhile.
using LockWaitNotice = std::function<void(bool waiting)>;

// One student's record from reading it to writing it back: the session owns scores.DAT,
// open and locked in between, so that two programs finishing at once take turns instead of
// writing over each other. The lock goes with write() or with the session.
class RecordSession {
public:
    RecordSession();
    ~RecordSession();
    RecordSession(const RecordSession&) = delete;
    RecordSession& operator=(const RecordSession&) = delete;

    // Finds the record of the student of class `key1` named `key2`, appending a new one when
    // there is none. A lock held elsewhere is waited for up to about 10 s. On a fault (a
    // busy file too) the file is left as it was and the session holds nothing.
    RecordResult open(const std::string& key1, const std::string& key2, const LockWaitNotice& notice = {});
    // The record's number (from 1), 0 while none is open; its results as read.
    int number() const { return number_; }
    const Results& results() const { return results_; }
    // Writes the open record, then lets the file go; `whileLocked` runs once the record is
    // written, before the lock goes.
    RecordResult write(const Results& results, const std::function<void()>& whileLocked = {});
    // Whether the open file holds exactly this record (keys and results).
    bool holds(const std::string& record) const;

private:
    void close();
    std::unique_ptr<rt::RecordFile> file_;
    int number_ = 0;
    std::string key1_, key2_;
    std::string record_;  // the record as the file held it, to put back after a failed write
    int64_t fileLength_ = 0;
    std::string bytes_;  // the file as open() left it
    Results results_;
};

// For showing a standing: the student's record number, keys as stored and results, read only;
// number 0 when none.
struct FoundRecord {
    int number = 0;
    std::string key1, key2;
    Results results;
    bool readable = true;  // false: the file is there but could not be read
    bool busy = false;     // ... because a lock held elsewhere did not go in time
};
// KeyCase::ignored finds "Ann" for "ann" when no record is spelled as typed.
enum class KeyCase { exact, ignored };
FoundRecord lookUpRecord(const std::string& key1, const std::string& key2, KeyCase keyCase = KeyCase::exact,
                         const LockWaitNotice& notice = {});

}  // namespace lesson
