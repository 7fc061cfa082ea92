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
#include "lesson/record_file.h"
#include "runtime/runtime.h"

namespace lesson {

namespace {

struct LessonInHand {
    bool begun = false;
    double startSeconds = 0;
    std::vector<std::string> missed;
};
LessonInHand inHand;
const rt::FreshEachProgram freshLesson{[] { inHand = LessonInHand{}; }};

// No class keeps that much history; anything larger is not ours to read whole.
constexpr std::size_t maxHistoryBytes = std::size_t(256) << 20;
constexpr int fieldCount = 9;
// How long an append waits for someone else's lock before giving up.
constexpr double lockWaitSeconds = 5;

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

// The size of the file without a torn last line (a line with no line end after it).
int wholeLinesSize(rt::RecordFile& file, int64_t size, int64_t& whole) {
    whole = size;
    constexpr int64_t chunk = 4096;
    std::string part;
    while (whole > 0) {
        int64_t from = std::max<int64_t>(0, whole - chunk);
        if (int error = file.readAt(from, std::size_t(whole - from), part)) return error;
        if (part.empty()) return EIO;
        for (std::size_t i = part.size(); i > 0; --i)
            if (part[i - 1] == '\n') {
                whole = from + int64_t(i);
                return 0;
            }
        whole = from;
    }
    return 0;
}

void sayNotSaved(int error) {
    rt::showNotice("History not kept: " + (error == EBUSY ? std::string("the file is busy") : faultReason(error)) + ".");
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
    int error = 0;
    std::unique_ptr<rt::RecordFile> file = rt::platform().openRecordFile(historyFileName, rt::FileAccess::readWrite, error);
    if (!file && error == ELOOP) error = ENOTSUP;
    if (file) error = lockRecordFile(*file, rt::LockMode::exclusive, lockWaitSeconds, "");
    // The size under the lock: another program may have appended while we waited.
    int64_t size = 0, whole = 0;
    bool ours = false;
    if (!error) error = file->size(size, ours);
    if (!error) error = wholeLinesSize(*file, size, whole);
    if (!error) {
        std::string bytes = (whole == 0 ? std::string(historyHeader) + "\r\n" : "") + historyLine(entry);
        sizeBefore_ = whole;
        error = writeOrUndo(*file, bytes, whole, "", whole);
        // A torn line that was longer than ours goes too.
        if (!error && (error = file->truncate(whole + int64_t(bytes.size()))))
            if (file->truncate(whole) == 0) (void)file->flush();
    }
    if (error) {
        sayNotSaved(error);
        return;
    }
    file_ = std::move(file);
}

HistoryAppend::~HistoryAppend() {
    if (!file_) return;
    if (file_->truncate(sizeBefore_) == 0) (void)file_->flush();
}

void HistoryAppend::keep() {
    file_.reset();  // releases the lock
}

bool appendHistory(const HistoryEntry& entry) {
    HistoryAppend append(entry);
    bool written = append.written();
    append.keep();
    return written;
}

}  // namespace lesson
