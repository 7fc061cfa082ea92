#include "lesson/record.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "lesson/record_file.h"
#include "runtime/runtime.h"
#include "runtime/trim.h"

namespace lesson {

namespace {

// The file stays open and locked from readRecord to writeRecord.
std::unique_ptr<rt::RecordFile> lockedFile;
int foundNumber = 0;
std::string foundKey1, foundKey2;
std::string foundRecord;  // the record as the file held it, to put back after a failed write
int64_t fileLength = 0;
std::string lockedBytes;  // the file as readRecord left it
const rt::FreshEachProgram freshRecord{[] {
    lockedFile.reset();
    foundNumber = 0;
    foundKey1.clear();
    foundKey2.clear();
    foundRecord.clear();
    fileLength = 0;
    lockedBytes.clear();
}};
// How long a lock held elsewhere is waited for.
constexpr double lockWaitSeconds = 10;
const std::string waitingNotice = "Waiting for the scores file...";
// A whole record cannot be torn by anything of ours: a tail that is no whole record was
// written by someone else, and only in a file of our own may the new record go over it.
constexpr int damagedFile = EILSEQ;
// No real class has that many students; anything larger is not a scores file.
constexpr std::size_t maxFileBytes = std::size_t(64) << 20;

std::string field(const std::string& key, std::size_t width) {
    std::string f = key.substr(0, width);
    f.resize(width, ' ');
    return f;
}

std::string reason(int error) {
    switch (error) {
#ifdef __EMSCRIPTEN__
        // The page's files are kept by the browser, whose quota for the site is its disk.
        case ENOSPC: case EDQUOT: return "this browser's storage is full";
#else
        case ENOSPC: case EDQUOT: return "the disk is full";
#endif
        case EACCES: case EPERM: case EROFS: return "writing not allowed";
        case EISDIR: return "a folder has its name";
        case ENOTSUP: return "it is not a file";
        case ELOOP: return "it is a link";
        case EFBIG: return "the file is too large";
        case EBUSY: return "the scores file is busy";
        case ENOLCK: return "the file cannot be locked";
        case damagedFile: return "the file is damaged";
        default: return std::strerror(error);
    }
}

int fault(int error) {
    const std::string lead = "Scores not saved:", why = reason(error) + ".";
    // Too long for row 25: the lead goes on the row above.
    if (lead.size() + 1 + why.size() > std::size_t(rt::textColumns)) {
        rt::showNotice(lead, rt::textRows - 1);
        rt::showNotice(why);
    } else {
        rt::showNotice(lead + " " + why);
    }
    lockedFile.reset();
    return 0;
}

// Record n (from 1) of the file, or npos when the file holds no whole record n.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::size_t findMatch(const std::string& bytes, const std::string& key1, const std::string& key2,
                      KeyCase keyCase = KeyCase::exact) {
    // Keys are compared as stored: cut to their fields, so a long key finds its record again.
    const std::string want1 = rt::withoutTrailingBlanks(key1.substr(0, key1Length));
    const std::string want2 = rt::withoutTrailingBlanks(key2.substr(0, key2Length));
    std::size_t records = bytes.size() / recordLength;
    // An exact match first, so that of "Ann" and "ann" each still finds its own record.
    for (bool exact : {true, false}) {
        if (!exact && keyCase == KeyCase::exact) break;
        auto same = [&](const std::string& a, const std::string& b) { return exact ? a == b : sameIgnoringCase(a, b); };
        for (std::size_t n = 0; n < records; ++n) {
            const char* r = bytes.data() + n * recordLength;
            if (same(rt::withoutTrailingBlanks(std::string(r, key1Length)), want1) &&
                same(rt::withoutTrailingBlanks(std::string(r + key1Length, key2Length)), want2))
                return n + 1;
        }
    }
    return std::string::npos;
}

}  // namespace

std::string faultReason(int error) { return reason(error); }

int status(int problems, int right) {
    if (problems == 0) return 3;
    if (problems < 5) return 2;
    return float(right) / float(problems) >= 0.8f ? 1 : 2;
}

std::string encodeResults(const Results& results) {
    std::string text;
    for (int p = 1; p <= 4; ++p)
        for (int m = 1; m <= 2; ++m)
            for (int e = 1; e <= 2; ++e) {
                int v = std::abs(int(results.at(p, m, e)));
                text += char('0' + (v / 10) % 10);
                text += char('0' + v % 10);
            }
    return text;
}

Results decodeResults(const std::string& fieldText) {
    Results results;
    std::string f = fieldText;
    f.resize(resultsLength, '0');
    auto value = [&](std::size_t at) {
        char a = f[at], b = f[at + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return 0;
        return (a - '0') * 10 + (b - '0');
    };
    for (int p = 1; p <= 4; ++p)
        for (int m = 1; m <= 2; ++m) {
            std::size_t at = std::size_t(8 * p + 4 * m - 11 - 1);
            results.at(p, m, 1) = int16_t(value(at));
            results.at(p, m, 2) = int16_t(value(at + 2));
            results.at(p, m, 5) = int16_t(status(results.at(p, m, 1), results.at(p, m, 2)));
        }
    return results;
}

std::string encodeRecord(const std::string& key1, const std::string& key2, const Results& results) {
    return field(key1, key1Length) + field(key2, key2Length) + encodeResults(results);
}

int readRecord(const std::string& key1, const std::string& key2, Results& results) {
    lockedFile.reset();
    int error = 0;
    lockedFile = rt::platform().openRecordFile(recordFileName, rt::FileAccess::readWrite, error);
    if (!lockedFile) return fault(error);
    rt::RecordFile& file = *lockedFile;
    // Two programs finishing at once take turns instead of writing over each other.
    if ((error = lockRecordFile(file, rt::LockMode::exclusive, lockWaitSeconds, waitingNotice))) return fault(error);
    int64_t size = 0;
    bool ours = false;
    if ((error = file.size(size, ours))) return fault(error);
    if (uint64_t(size) > maxFileBytes) return fault(EFBIG);
    std::string bytes;
    if ((error = readWholeRecordFile(file, maxFileBytes, bytes))) return fault(error);

    std::size_t n = findMatch(bytes, key1, key2);
    std::string record;
    if (n == std::string::npos) {
        std::size_t whole = bytes.size() / recordLength * recordLength;
        if (whole != bytes.size() && !ours) return fault(damagedFile);
        n = whole / recordLength + 1;
        record = encodeRecord(key1, key2, Results{});
        if ((error = writeOrUndo(file, record, int64_t(whole), bytes.substr(whole), int64_t(bytes.size()))))
            return fault(error);
    } else {
        record = bytes.substr((n - 1) * recordLength, recordLength);
    }
    foundNumber = int(n);
    foundKey1 = key1;
    foundKey2 = key2;
    foundRecord = record;
    fileLength = int64_t(std::max(bytes.size(), n * recordLength));
    lockedBytes = bytes.substr(0, std::min(bytes.size(), (n - 1) * recordLength)) + record;
    if (bytes.size() > n * recordLength) lockedBytes += bytes.substr(n * recordLength);
    results = decodeResults(record.substr(key1Length + key2Length));
    return foundNumber;
}

bool writeRecord(const Results& results, const std::function<void()>& whileLocked) {
    if (!lockedFile || foundNumber < 1) return false;
    std::string record = encodeRecord(foundKey1, foundKey2, results);
    if (int error = writeOrUndo(*lockedFile, record, int64_t(foundNumber - 1) * recordLength, foundRecord, fileLength))
        return fault(error);
    if (whileLocked) whileLocked();
    lockedFile.reset();  // releases the lock
    lockedBytes.clear();
    return true;
}

bool lockedFileHolds(const std::string& record) {
    if (!lockedFile || record.size() != std::size_t(recordLength)) return false;
    for (std::size_t at = 0; at + recordLength <= lockedBytes.size(); at += recordLength)
        if (lockedBytes.compare(at, recordLength, record) == 0) return true;
    return false;
}

FoundRecord lookUpRecord(const std::string& key1, const std::string& key2, KeyCase keyCase) {
    FoundRecord found;
    int error = 0;
    std::unique_ptr<rt::RecordFile> file = rt::platform().openRecordFile(recordFileName, rt::FileAccess::read, error);
    if (!file) {
        found.readable = error == ENOENT;  // no file yet is no fault
        return found;
    }
    std::string bytes;
    error = lockRecordFile(*file, rt::LockMode::shared, lockWaitSeconds, waitingNotice);
    if (!error) error = readWholeRecordFile(*file, maxFileBytes, bytes);
    if (error) {
        found.readable = false;
        found.busy = error == EBUSY;
        return found;
    }
    std::size_t n = findMatch(bytes, key1, key2, keyCase);
    if (n != std::string::npos) {
        const std::string record = bytes.substr((n - 1) * recordLength, recordLength);
        found.number = int(n);
        found.key1 = rt::withoutTrailingBlanks(record.substr(0, key1Length));
        found.key2 = rt::withoutTrailingBlanks(record.substr(key1Length, key2Length));
        found.results = decodeResults(record.substr(key1Length + key2Length));
    }
    return found;
}

}  // namespace lesson
