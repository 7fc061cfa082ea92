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

// How long a lock held elsewhere is waited for.
constexpr double lockWaitSeconds = 10;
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

// Where the counts of program p, mode m stand in the results field: four digits a mode,
// problems then right, two modes a program, in the order encodeResults writes them.
std::size_t resultsOffset(int p, int m) { return std::size_t(8 * (p - 1) + 4 * (m - 1)); }

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The number (from 1) of the record of these keys, npos when the file holds none.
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

RecordResult RecordResult::of(int error) {
    using F = Fault;
    switch (error) {
        case 0: return {};
        case ENOSPC:
        case EDQUOT: return {F::diskFull};
        case EACCES:
        case EPERM:
        case EROFS: return {F::notAllowed};
        case EISDIR: return {F::folderInPlace};
        case ENOTSUP: return {F::notAFile};
        case ELOOP: return {F::link};
        case EFBIG: return {F::tooLarge};
        case EBUSY: return {F::busy};
        case ENOLCK: return {F::noLocks};
        case damagedFile: return {F::damaged};
        case ENOENT: return {F::noFile};
        default: return {F::other, error};
    }
}

std::string faultReason(const RecordResult& result) {
    using F = RecordResult::Fault;
    switch (result.fault) {
        case F::none: return "";
#ifdef __EMSCRIPTEN__
        // The page's files are kept by the browser, whose quota for the site is its disk.
        case F::diskFull: return "this browser's storage is full";
#else
        case F::diskFull: return "the disk is full";
#endif
        case F::notAllowed: return "writing not allowed";
        case F::folderInPlace: return "a folder has its name";
        case F::notAFile: return "it is not a file";
        case F::link: return "it is a link";
        case F::tooLarge: return "the file is too large";
        case F::busy: return "the scores file is busy";
        case F::noLocks: return "the file cannot be locked";
        case F::damaged: return "the file is damaged";
        case F::noFile: return std::strerror(ENOENT);
        case F::other: break;
    }
    return std::strerror(result.systemError);
}

std::string faultReason(int error) { return faultReason(RecordResult::of(error)); }

Standing standing(int problems, int right) {
    if (problems == 0) return Standing::notTriedYet;
    if (problems < 5) return Standing::practised;
    return float(right) / float(problems) >= 0.8f ? Standing::doneWell : Standing::practised;
}

int percentRight(int right, int problems) {
    return problems > 0 ? int(std::floor(float(right) / float(problems) * 100.0f + 0.5f)) : 0;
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
            std::size_t at = resultsOffset(p, m);
            results.at(p, m, 1) = int16_t(value(at));
            results.at(p, m, 2) = int16_t(value(at + 2));
            results.at(p, m, 5) = int16_t(standing(results.at(p, m, 1), results.at(p, m, 2)));
        }
    return results;
}

std::string encodeRecord(const std::string& key1, const std::string& key2, const Results& results) {
    return field(key1, key1Length) + field(key2, key2Length) + encodeResults(results);
}

RecordSession::RecordSession() = default;
RecordSession::~RecordSession() = default;

void RecordSession::close() {
    file_.reset();  // releases the lock
    number_ = 0;
    bytes_.clear();
}

RecordResult RecordSession::open(const std::string& key1, const std::string& key2, const LockWaitNotice& notice) {
    close();
    int error = 0;
    std::unique_ptr<rt::RecordFile> file =
        rt::platform().openRecordFile(recordFileName, rt::FileAccess::readWrite, error);
    if (!file) return RecordResult::of(error);
    // Two programs finishing at once take turns instead of writing over each other.
    if ((error = lockRecordFile(*file, rt::LockMode::exclusive, lockWaitSeconds, notice)))
        return RecordResult::of(error);
    int64_t size = 0;
    bool ours = false;
    if ((error = file->size(size, ours))) return RecordResult::of(error);
    if (uint64_t(size) > maxFileBytes) return RecordResult::of(EFBIG);
    std::string bytes;
    if ((error = readWholeRecordFile(*file, maxFileBytes, bytes))) return RecordResult::of(error);

    std::size_t n = findMatch(bytes, key1, key2);
    std::string record;
    if (n == std::string::npos) {
        std::size_t whole = bytes.size() / recordLength * recordLength;
        if (whole != bytes.size() && !ours) return RecordResult::of(damagedFile);
        n = whole / recordLength + 1;
        record = encodeRecord(key1, key2, Results{});
        if ((error = writeOrUndo(*file, record, int64_t(whole), bytes.substr(whole), int64_t(bytes.size()))))
            return RecordResult::of(error);
    } else {
        record = bytes.substr((n - 1) * recordLength, recordLength);
    }
    file_ = std::move(file);
    number_ = int(n);
    key1_ = key1;
    key2_ = key2;
    record_ = record;
    fileLength_ = int64_t(std::max(bytes.size(), n * recordLength));
    bytes_ = bytes.substr(0, std::min(bytes.size(), (n - 1) * recordLength)) + record;
    if (bytes.size() > n * recordLength) bytes_ += bytes.substr(n * recordLength);
    results_ = decodeResults(record.substr(key1Length + key2Length));
    return {};
}

RecordResult RecordSession::write(const Results& results, const std::function<void()>& whileLocked) {
    if (!file_ || number_ < 1) return RecordResult::of(EBADF);
    std::string record = encodeRecord(key1_, key2_, results);
    int error = writeOrUndo(*file_, record, int64_t(number_ - 1) * recordLength, record_, fileLength_);
    if (!error && whileLocked) whileLocked();
    close();
    return RecordResult::of(error);
}

bool RecordSession::holds(const std::string& record) const {
    if (!file_ || record.size() != std::size_t(recordLength)) return false;
    for (std::size_t at = 0; at + recordLength <= bytes_.size(); at += recordLength)
        if (bytes_.compare(at, recordLength, record) == 0) return true;
    return false;
}

FoundRecord lookUpRecord(const std::string& key1, const std::string& key2, KeyCase keyCase,
                         const LockWaitNotice& notice) {
    FoundRecord found;
    int error = 0;
    std::unique_ptr<rt::RecordFile> file = rt::platform().openRecordFile(recordFileName, rt::FileAccess::read, error);
    if (!file) {
        found.readable = error == ENOENT;  // no file yet is no fault
        return found;
    }
    std::string bytes;
    error = lockRecordFile(*file, rt::LockMode::shared, lockWaitSeconds, notice);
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
