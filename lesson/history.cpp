#include "lesson/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "lesson/lesson.h"
#include "lesson/record.h"
#include "runtime/runtime.h"

namespace lesson {

namespace {

struct LessonInHand {
    bool begun = false;
    double startSeconds = 0;
    std::vector<std::string> missed;
};
LessonInHand inHand;

// No class keeps that much history; anything larger is not ours to read whole.
constexpr std::size_t maxHistoryBytes = std::size_t(256) << 20;
constexpr int fieldCount = 9;
// How long an append waits for someone else's lock before giving up.
constexpr int lockTries = 100;
constexpr useconds_t lockRetryMicros = 50'000;

// Names and classes are typed by children; keep the file one printable line a lesson.
std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    return out;
}

bool looksLikeFormula(const std::string& text) {
    return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
}

// The fields of one line without its line end; false when the quotes do not pair up.
bool splitCsvLine(const std::string& line, std::vector<std::string>& fields) {
    fields.assign(1, "");
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c != '"') fields.back() += c;
            else if (i + 1 < line.size() && line[i + 1] == '"') fields.back() += line[++i];
            else quoted = false;
        } else if (c == '"' && fields.back().empty()) {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return !quoted;
}

std::string unescapedField(const std::string& field) {
    if (field.size() > 1 && field[0] == '\'' && looksLikeFormula(field.substr(1))) return field.substr(1);
    return field;
}

// A whole number of at most six digits, or -1.
int wholeNumber(const std::string& text) {
    if (text.empty() || text.size() > 6) return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool parseEntry(const std::string& line, HistoryEntry& entry) {
    std::vector<std::string> f;
    if (!splitCsvLine(line, f) || f.size() != fieldCount) return false;
    for (auto& field : f) field = unescapedField(field);
    entry = {};
    entry.time = f[0];
    entry.className = f[1];
    entry.name = f[2];
    entry.program = f[3];
    entry.option = f[4];
    entry.problems = wholeNumber(f[5]);
    entry.right = f[6].empty() ? -1 : wholeNumber(f[6]);
    entry.seconds = wholeNumber(f[7]);
    // The time must at least begin with a date.
    const bool dated = entry.time.size() >= 10 && entry.time[4] == '-' && entry.time[7] == '-';
    if (!dated || entry.program.empty() || entry.problems < 0 || entry.seconds < 0) return false;
    if (!f[6].empty() && (entry.right < 0 || entry.right > entry.problems)) return false;
    std::size_t start = 0;
    while (start < f[8].size()) {
        std::size_t end = f[8].find(';', start);
        if (end == std::string::npos) end = f[8].size();
        if (end > start) entry.missed.push_back(f[8].substr(start, end - start));
        start = end + 1;
    }
    return true;
}

// The option as its menu line names it, without the ". " some menus put before it.
std::string optionName(int option) {
    const auto& names = rt::shared().optionNames;
    if (option < 1 || option >= int(names.size())) return std::to_string(option);
    std::string name = names[std::size_t(option)];
    std::size_t first = name.find_first_not_of(". ");
    return first == std::string::npos ? std::to_string(option) : name.substr(first);
}

int lockWhole(int fd) {
#ifdef __EMSCRIPTEN__
    // The web edition's folder has no record locks (fcntl refuses them), and nothing else
    // writes it while a program runs: each program has the folder's copy to itself.
    (void)fd;
    return 0;
#endif
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    for (int tries = 0;; ++tries) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return 0;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) return errno;
        if (tries == lockTries) return EAGAIN;
        ::usleep(lockRetryMicros);
    }
}

// The size of the file without a torn last line (a line with no line end after it).
int wholeLinesSize(int fd, off_t size, off_t& whole) {
    whole = size;
    char buf[4096];
    while (whole > 0) {
        off_t from = std::max<off_t>(0, whole - off_t(sizeof buf));
        ssize_t n = ::pread(fd, buf, std::size_t(whole - from), from);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        for (ssize_t i = n; i > 0; --i)
            if (buf[i - 1] == '\n') {
                whole = from + i;
                return 0;
            }
        whole = from;
    }
    return 0;
}

int writeWholeAt(int fd, const std::string& bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        done += std::size_t(n);
    }
    return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

void sayNotSaved(int error) {
    rt::showNotice("History not kept: " + (error == EAGAIN ? std::string("the file is busy") : faultReason(error)) + ".");
}

}  // namespace

// ---- the lesson in hand -----------------------------------------------------------------------

void beginLessonHistory() {
    inHand = {};
    inHand.begun = true;
    inHand.startSeconds = rt::platform().monotonicSeconds();
}

void noteMissed(const std::string& problem) { inHand.missed.push_back(problem); }

HistoryEntry finishedLessonEntry() {
    const State& s = state();
    HistoryEntry e;
    e.time = isoLocalTime(std::time(nullptr));
    e.className = s.studentKey;
    e.name = s.studentName;
    e.program = rt::programName();
    e.option = optionName(s.option);
    e.problems = s.problemNumber;
    e.right = s.score;
    if (inHand.begun) e.seconds = int(std::lround(std::max(0.0, rt::platform().monotonicSeconds() - inHand.startSeconds)));
    e.missed = inHand.missed;
    inHand = {};
    return e;
}

// ---- the file ------------------------------------------------------------------------------------

std::string csvField(const std::string& raw) {
    std::string text = printable(raw);
    if (looksLikeFormula(text)) text = "'" + text;
    if (text.find_first_of(",\"") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}


std::string isoLocalTime(std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    int offset = int(t.tm_gmtoff / 60);
    char sign = offset < 0 ? '-' : '+';
    offset = std::abs(offset) % (24 * 60);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, sign, offset / 60, offset % 60);
    return buf;
}

std::string historyLine(const HistoryEntry& e) {
    std::string missed;
    for (const std::string& m : e.missed) missed += (missed.empty() ? "" : ";") + m;
    const std::string fields[fieldCount] = {e.time,
                                            e.className,
                                            e.name,
                                            e.program,
                                            e.option,
                                            std::to_string(e.problems),
                                            e.right < 0 ? "" : std::to_string(e.right),
                                            std::to_string(e.seconds),
                                            missed};
    std::string line;
    for (const std::string& f : fields) line += (line.empty() ? "" : ",") + csvField(f);
    return line + "\r\n";
}

History parseHistory(const std::string& bytes) {
    History history;
    std::size_t start = 0;
    bool first = true;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            ++history.badLines;  // torn: the append that wrote it never finished
            break;
        }
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        const bool header = first && line == historyHeader;
        first = false;
        if (header || line.empty()) continue;
        HistoryEntry entry;
        if (parseEntry(line, entry)) history.entries.push_back(std::move(entry));
        else ++history.badLines;
    }
    return history;
}

int readWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat st {};
    int error = ::fstat(fd, &st) != 0 ? errno : !S_ISREG(st.st_mode) ? (S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP) : 0;
    char buf[65536];
    while (!error) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        bytes.append(buf, std::size_t(n));
        if (bytes.size() > maxHistoryBytes) error = EFBIG;
    }
    ::close(fd);
    return error;
}

bool readHistory(const std::string& path, History& history) {
    history = {};
    std::string bytes;
    int error = readWholeFile(path, bytes);
    if (!error) history = parseHistory(bytes);
    return error == 0 || error == ENOENT;
}

HistoryAppend::HistoryAppend(const HistoryEntry& entry) {
    int fd = ::open(historyFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    int error = fd < 0 ? (errno == ELOOP ? ENOTSUP : errno) : 0;
    struct stat st {};
    if (!error && ::fstat(fd, &st) != 0) error = errno;
    if (!error && !S_ISREG(st.st_mode)) error = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
    if (!error) error = lockWhole(fd);
    // The size under the lock: another program may have appended while we waited.
    if (!error && ::fstat(fd, &st) != 0) error = errno;
    off_t whole = 0;
    if (!error) error = wholeLinesSize(fd, st.st_size, whole);
    if (!error) {
        std::string bytes = (whole == 0 ? std::string(historyHeader) + "\r\n" : "") + historyLine(entry);
        sizeBefore_ = whole;
        error = writeWholeAt(fd, bytes, whole);
        if (error || ::ftruncate(fd, whole + off_t(bytes.size())) != 0) {
            if (!error) error = errno;
            if (::ftruncate(fd, whole) == 0) ::fsync(fd);
        }
    }
    if (error) {
        if (fd >= 0) ::close(fd);
        sayNotSaved(error);
        return;
    }
    fd_ = fd;
}

HistoryAppend::~HistoryAppend() {
    if (fd_ < 0) return;
    if (::ftruncate(fd_, off_t(sizeBefore_)) == 0) ::fsync(fd_);
    ::close(fd_);
}

void HistoryAppend::keep() {
    if (fd_ < 0) return;
    ::close(fd_);  // releases the lock
    fd_ = -1;
}

bool appendHistory(const HistoryEntry& entry) {
    HistoryAppend append(entry);
    bool written = append.written();
    append.keep();
    return written;
}

}  // namespace lesson
