#include "lesson/record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "lesson/detail/record_faults.h"
#include "lesson/lesson.h"
#include "lesson/record_file.h"
#include "runtime/runtime.h"

namespace lesson {

namespace {

// The file stays open and locked from readRecord to writeRecord.
int lockedFile = -1;
int foundNumber = 0;
std::string foundRecord;  // the record as the file held it, to put back after a failed write
off_t fileLength = 0;
int injectedWriteError = 0;
double lockWaitSeconds = 10;
void (*beforeRecordStep)() = nullptr;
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

std::string withoutTrailingBlanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool readAll(int fd, std::string& bytes) {
    bytes.clear();
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        bytes.append(buf, std::size_t(n));
        if (bytes.size() > maxFileBytes) {
            errno = EFBIG;
            return false;
        }
    }
}

bool writeAt(int fd, const std::string& bytes, off_t offset, const std::string& previous, off_t lengthBefore) {
    if (injectedWriteError != 0) {
        errno = injectedWriteError;
        return false;
    }
    return writeOrUndo(fd, bytes, offset, previous, lengthBefore);
}

std::string reason(int error) {
    switch (error) {
        case ENOSPC: case EDQUOT: return "the disk is full";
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

bool fault(int error) {
    const std::string lead = "Scores not saved:", why = reason(error) + ".";
    // Too long for row 25: the lead goes on the row above.
    if (lead.size() + 1 + why.size() > std::size_t(rt::textColumns)) {
        rt::showNotice(lead, rt::textRows - 1);
        rt::showNotice(why);
    } else {
        rt::showNotice(lead + " " + why);
    }
    if (lockedFile >= 0) {
        ::close(lockedFile);
        lockedFile = -1;
    }
    return false;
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
    const std::string want1 = withoutTrailingBlanks(key1.substr(0, key1Length));
    const std::string want2 = withoutTrailingBlanks(key2.substr(0, key2Length));
    std::size_t records = bytes.size() / recordLength;
    // An exact match first, so that of "Ann" and "ann" each still finds its own record.
    for (bool exact : {true, false}) {
        if (!exact && keyCase == KeyCase::exact) break;
        auto same = [&](const std::string& a, const std::string& b) { return exact ? a == b : sameIgnoringCase(a, b); };
        for (std::size_t n = 0; n < records; ++n) {
            const char* r = bytes.data() + n * recordLength;
            if (same(withoutTrailingBlanks(std::string(r, key1Length)), want1) &&
                same(withoutTrailingBlanks(std::string(r + key1Length, key2Length)), want2))
                return n + 1;
        }
    }
    return std::string::npos;
}

}  // namespace

void detail::failRecordWrites(int error) { injectedWriteError = error; }
void detail::setLockWaitSeconds(double seconds) { lockWaitSeconds = seconds; }
void detail::setBeforeRecordStep(void (*hook)()) { beforeRecordStep = hook; }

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

bool readRecord(Results& results) {
    State& s = state();
    if (beforeRecordStep) beforeRecordStep();
    if (lockedFile >= 0) ::close(lockedFile);
    lockedFile = openRecordFile(recordFileName, true);
    if (lockedFile < 0) return fault(errno);
    // Two programs finishing at once take turns instead of writing over each other.
    if (!lockRecordFile(lockedFile, true, lockWaitSeconds)) return fault(errno);
    struct stat st {};
    if (::fstat(lockedFile, &st) != 0) return fault(errno);
    if (std::size_t(st.st_size) > maxFileBytes) return fault(EFBIG);
    std::string bytes;
    if (!readAll(lockedFile, bytes)) return fault(errno);

    std::size_t n = findMatch(bytes, s.studentKey, s.studentName);
    std::string record;
    if (n == std::string::npos) {
        std::size_t whole = bytes.size() / recordLength * recordLength;
        if (whole != bytes.size() && st.st_uid != ::geteuid()) return fault(damagedFile);
        n = whole / recordLength + 1;
        record = encodeRecord(s.studentKey, s.studentName, Results{});
        if (!writeAt(lockedFile, record, off_t(whole), bytes.substr(whole), off_t(bytes.size()))) return fault(errno);
    } else {
        record = bytes.substr((n - 1) * recordLength, recordLength);
    }
    foundNumber = int(n);
    foundRecord = record;
    fileLength = off_t(std::max(bytes.size(), n * recordLength));
    s.recordNumber = int(n);
    results = decodeResults(record.substr(key1Length + key2Length));
    return true;
}

bool writeRecord(const Results& results) {
    State& s = state();
    if (lockedFile < 0 || foundNumber < 1) return false;
    std::string record = encodeRecord(s.studentKey, s.studentName, results);
    if (!writeAt(lockedFile, record, off_t(foundNumber - 1) * recordLength, foundRecord, fileLength)) return fault(errno);
    ::close(lockedFile);  // releases the lock
    lockedFile = -1;
    return true;
}

FoundRecord lookUpRecord(const std::string& key1, const std::string& key2, KeyCase keyCase) {
    FoundRecord found;
    int fd = openRecordFile(recordFileName, false);
    if (fd < 0) {
        found.readable = errno == ENOENT;  // no file yet is no fault
        return found;
    }
    std::string bytes;
    if (lockRecordFile(fd, false, lockWaitSeconds) && readAll(fd, bytes)) {
        std::size_t n = findMatch(bytes, key1, key2, keyCase);
        if (n != std::string::npos) {
            const std::string record = bytes.substr((n - 1) * recordLength, recordLength);
            found.number = int(n);
            found.key1 = withoutTrailingBlanks(record.substr(0, key1Length));
            found.key2 = withoutTrailingBlanks(record.substr(key1Length, key2Length));
            found.results = decodeResults(record.substr(key1Length + key2Length));
        }
    } else {
        found.readable = false;
        found.busy = errno == EBUSY;
    }
    ::close(fd);
    return found;
}

}  // namespace lesson
