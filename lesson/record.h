// The progress record file scores.DAT: one 54-byte record per student, key 1 (15 bytes),
// key 2 (7 bytes) and 32 digits of results, without a header.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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

// 3: none yet; 2: practised (fewer than 5 problems or below 80 %); 1: done well.
int status(int problems, int right);
// The same standing by name; its values are the codes the record stores.
enum class Standing { doneWell = 1, practised = 2, notTriedYet = 3 };
inline Standing standing(int problems, int right) { return Standing(status(problems, right)); }

// The 32 characters of the results field, and back; other characters than digits read as 0.
std::string encodeResults(const Results& results);
Results decodeResults(const std::string& field);

// One record as stored: keys blank-padded and cut to their fields.
std::string encodeRecord(const std::string& key1, const std::string& key2, const Results& results);

// Finds the record of the student of class `key1` named `key2`, appending a new one when
// there is none; keeps the file locked until writeRecord. A lock held elsewhere is waited
// for up to about 10 s. The record's number (from 1); on a file fault (a busy file too) it
// says so on the screen, leaves the file as it was and returns 0.
int readRecord(const std::string& key1, const std::string& key2, Results& results);
// Writes the record found by the last readRecord, then releases the file; `whileLocked`
// runs once the record is written, before the lock goes.
bool writeRecord(const Results& results, const std::function<void()>& whileLocked = {});
// Whether the file locked by readRecord holds exactly this record (keys and results).
bool lockedFileHolds(const std::string& record);

// A file fault in the words of the notices on row 25 ("the disk is full").
std::string faultReason(int error);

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
FoundRecord lookUpRecord(const std::string& key1, const std::string& key2, KeyCase keyCase = KeyCase::exact);

}  // namespace lesson
