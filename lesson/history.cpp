#include "lesson/history.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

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

// The answers of the lesson in hand, each timed from the moment its problem could be answered.
struct AnswersInHand {
    double readySeconds = 0, lastKeySeconds = -1;
    std::vector<FactEntry> facts;
};
AnswersInHand answers;

// No class keeps that much history; anything larger is not ours to read whole.
constexpr std::size_t maxHistoryBytes = std::size_t(256) << 20;
constexpr int fieldCount = 9;

// A file of lines appended under the same rules, with the name of its lines kept for later.
struct LogFile {
    const char* name;
    const char* header;
    const char* keptName;
};
const LogFile historyLog{historyFileName, historyHeader, "history"};
const LogFile factsLog{factsFileName, factsHeader, "facts"};
// How long an append waits for someone else's lock before giving up.
constexpr double lockWaitSeconds = 5;

// Names and classes are typed by children; keep the file one printable line a lesson.
std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    return out;
}

bool looksLikeFormula(std::string_view text) {
    return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
}

// The fields of one line without its line end; false when the quotes do not pair up.
bool splitCsvLine(std::string_view line, std::vector<std::string>& fields) {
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

std::string_view unescapedField(std::string_view field) {
    if (field.size() > 1 && field[0] == '\'' && looksLikeFormula(field.substr(1))) field.remove_prefix(1);
    return field;
}

// A whole number of at most six digits, or -1.
int wholeNumber(std::string_view text) {
    if (text.empty() || text.size() > 6) return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool isDated(std::string_view time) { return time.size() >= 10 && time[4] == '-' && time[7] == '-'; }

using Fields = std::array<std::string_view, fieldCount>;

enum class Cut { fields, wrongCount, quoted };

// Cuts a line at its commas, looking at eight bytes at a time: a branch on every byte costs
// more than the few commas of a line do.
Cut cutAtCommas(std::string_view line, Fields& f) {
    std::size_t n = 0, start = 0, i = 0;
    auto cut = [&](std::size_t at) {
        if (n + 1 == fieldCount) return false;
        f[n++] = line.substr(start, at - start);
        start = at + 1;
        return true;
    };
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full, commas = 0x2C2C2C2C2C2C2C2Cull,
                                quotes = 0x2222222222222222ull;
        // The top bit of each byte of `x` that is zero.
        auto zeroBytes = [](std::uint64_t x) { return ~(((x & low7) + low7) | x | low7); };
        for (; i + 8 <= line.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, line.data() + i, 8);
            if (zeroBytes(word ^ quotes)) return Cut::quoted;
            for (std::uint64_t found = zeroBytes(word ^ commas); found; found &= found - 1)
                if (!cut(i + std::size_t(std::countr_zero(found)) / 8)) return Cut::wrongCount;
        }
    }
    for (; i < line.size(); ++i)
        if (line[i] == '"') return Cut::quoted;
        else if (line[i] == ',' && !cut(i)) return Cut::wrongCount;
    if (n + 1 != fieldCount) return Cut::wrongCount;
    f[n] = line.substr(start);
    return Cut::fields;
}

// The fields of a line as views into it; a line with quotes is unquoted into `buffer` first.
bool splitFields(std::string_view line, Fields& f, std::string& buffer) {
    const Cut cut = cutAtCommas(line, f);
    if (cut == Cut::wrongCount) return false;
    if (cut == Cut::quoted) {
        std::vector<std::string> split;
        if (!splitCsvLine(line, split) || split.size() != fieldCount) return false;
        buffer.clear();
        for (const std::string& field : split) buffer += field;
        std::size_t at = 0;
        for (std::size_t k = 0; k < fieldCount; ++k) {
            f[k] = std::string_view(buffer).substr(at, split[k].size());
            at += split[k].size();
        }
    }
    for (auto& field : f) field = unescapedField(field);
    return true;
}

bool parseEntry(std::string_view line, HistoryEntry& entry, std::string& buffer) {
    Fields f;
    if (!splitFields(line, f, buffer)) return false;
    entry.time = f[0];
    entry.className = f[1];
    entry.name = f[2];
    entry.program = f[3];
    entry.option = f[4];
    entry.problems = wholeNumber(f[5]);
    entry.right = f[6].empty() ? -1 : wholeNumber(f[6]);
    entry.seconds = wholeNumber(f[7]);
    entry.missed.clear();
    // The time must at least begin with a date.
    if (!isDated(entry.time) || entry.program.empty() || entry.problems < 0 || entry.seconds < 0) return false;
    if (!f[6].empty() && (entry.right < 0 || entry.right > entry.problems)) return false;
    std::size_t start = 0;
    while (start < f[8].size()) {
        std::size_t end = f[8].find(';', start);
        if (end == std::string_view::npos) end = f[8].size();
        if (end > start) entry.missed.emplace_back(f[8].substr(start, end - start));
        start = end + 1;
    }
    return true;
}

bool parseFact(std::string_view line, FactView& view) {
    Fields f;
    if (!splitFields(line, f, view.buffer)) return false;
    view.time = f[0];
    view.className = f[1];
    view.name = f[2];
    view.program = f[3];
    view.option = f[4];
    view.problem = f[5];
    view.answer = f[6];
    view.right = wholeNumber(f[7]);
    view.ms = wholeNumber(f[8]);
    return isDated(view.time) && !view.program.empty() && !view.problem.empty() &&
           (view.right == 0 || view.right == 1) && view.ms >= 0;
}

bool parseFactEntry(std::string_view line, FactEntry& entry, std::string&) {
    FactView v;
    if (!parseFact(line, v)) return false;
    entry = {std::string(v.time),
             std::string(v.className),
             std::string(v.name),
             std::string(v.program),
             std::string(v.option),
             std::string(v.problem),
             std::string(v.answer),
             v.right,
             v.ms};
    return true;
}

// One line with its line end: torn without one; a header (where one may be) or an empty line
// is none.
template <class Entry, class Parse>
LineRead readLine(std::string_view line, std::string_view header, bool headerHere, Entry& entry, Parse parse) {
    if (line.empty()) return LineRead::none;        // a byte-order mark alone, say
    if (line.back() != '\n') return LineRead::bad;  // torn: the append that wrote it never finished
    line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if ((headerHere && line == header) || line.empty()) return LineRead::none;
    return parse(line, entry) ? LineRead::entry : LineRead::bad;
}

// The lines of a file after its header, each parsed by `parse`; a torn or damaged line is
// counted and left out.
template <class Entry>
int parseLines(const std::string& bytes, const char* header, bool (*parse)(std::string_view, Entry&, std::string&),
               std::vector<Entry>& entries) {
    int bad = 0;
    std::size_t start = 0;
    std::string buffer;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
        Entry entry;
        const LineRead read = readLine(std::string_view(bytes).substr(start, next - start), header, start == 0, entry,
                                       [&](std::string_view l, Entry& e) { return parse(l, e, buffer); });
        if (read == LineRead::entry) entries.push_back(std::move(entry));
        bad += read == LineRead::bad;
        start = next;
    }
    return bad;
}

}  // namespace

LineRead readHistoryLine(std::string_view line, bool headerHere, HistoryEntry& entry, std::string& buffer) {
    static const std::string_view header = historyHeader;
    return readLine(line, header, headerHere, entry,
                    [&](std::string_view l, HistoryEntry& e) { return parseEntry(l, e, buffer); });
}

LineRead readFactLine(std::string_view line, bool headerHere, FactView& fact) {
    static const std::string_view header = factsHeader;
    return readLine(line, header, headerHere, fact, [](std::string_view l, FactView& f) { return parseFact(l, f); });
}

namespace {

std::string joinedLine(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& f : fields) line += (line.empty() ? "" : ",") + csvField(f);
    return line + "\r\n";
}

// The option as its menu line names it, without the ". " some menus put before it.
std::string optionName(int option) {
    const auto& names = rt::shared().optionNames;
    // Options count from 1; one outside the list is written as its number.
    if (option < 1 || option >= int(names.size())) return std::to_string(option);
    std::string name = names[std::size_t(option)];
    std::size_t first = name.find_first_not_of(". ");
    return first == std::string::npos ? std::to_string(option) : name.substr(first);
}

// The size of the file without a torn last line (a line with no line end after it).
int wholeLinesSize(rt::RecordFile& file, int64_t size, int64_t& whole) {
    // Searches backwards in chunks for the last line end: a file of 10000 bytes is read from 5904,
    // then 1808, then 0. With no line end at all, `whole` becomes 0 and the append starts the file
    // afresh. Returns 0 or an error number.
    whole = size;
    constexpr int64_t chunk = 4096;
    std::string part;
    while (whole > 0) {
        int64_t from = std::max<int64_t>(0, whole - chunk);
        if (int error = file.readAt(from, std::size_t(whole - from), part)) return error;
        if (part.empty()) return EIO;
        for (std::size_t i = part.size(); i > 0; --i)
            if (part[i - 1] == '\n') {
                // `i` is one past the line end, so the line end itself is counted in.
                whole = from + int64_t(i);
                return 0;
            }
        whole = from;
    }
    return 0;
}

}  // namespace

// ---- the lesson in hand -----------------------------------------------------------------------

void beginLessonHistory() {
    inHand = {};
    inHand.begun = true;
    inHand.startSeconds = rt::platform().monotonicSeconds();
    answers = {};
}

void noteMissed(const std::string& problem) { inHand.missed.push_back(problem); }

void noteProblemReady() {
    answers.readySeconds = rt::platform().monotonicSeconds();
    answers.lastKeySeconds = -1;
}

void noteKeyTyped() { answers.lastKeySeconds = rt::platform().monotonicSeconds(); }

void noteAnswer(const std::string& problem, const std::string& answer, bool right) {
    const double end = answers.lastKeySeconds >= 0 ? answers.lastKeySeconds : rt::platform().monotonicSeconds();
    const double ms = std::clamp((end - answers.readySeconds) * 1000, 0.0, 999999.0);
    FactEntry fact;
    fact.problem = problem;
    fact.answer = answer;
    fact.right = right ? 1 : 0;
    fact.ms = int(std::lround(ms));
    answers.facts.push_back(std::move(fact));
}

std::vector<FactEntry> finishedLessonFacts(const HistoryEntry& lesson) {
    std::vector<FactEntry> facts = std::move(answers.facts);
    answers = {};
    for (FactEntry& f : facts) {
        f.time = lesson.time;
        f.className = lesson.className;
        f.name = lesson.name;
        f.program = lesson.program;
        f.option = lesson.option;
    }
    return facts;
}

// Empties `inHand`, so call it once for each lesson; a second call would find no missed problems
// and no start time.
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
    // The order matters: the apostrophe goes on before the quotes, so that it ends up inside them.
    // The text =1,2 becomes "'=1,2".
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
    // The offset is in minutes and its sign is taken before abs: -12600 seconds is -210 minutes,
    // written -03:30.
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
    return joinedLine({std::begin(fields), std::end(fields)});
}

std::string factsLine(const FactEntry& e) {
    return joinedLine({e.time, e.className, e.name, e.program, e.option, e.problem, e.answer, std::to_string(e.right),
                       std::to_string(e.ms)});
}

History parseHistory(const std::string& bytes) {
    History history;
    history.badLines = parseLines(bytes, historyHeader, parseEntry, history.entries);
    return history;
}

Facts parseFacts(const std::string& bytes) {
    Facts facts;
    facts.badLines = parseLines(bytes, factsHeader, parseFactEntry, facts.entries);
    return facts;
}

int readWholeFile(const std::string& path, std::string& bytes) {
    return readRegularFileAt(AT_FDCWD, path, 0, maxHistoryBytes, bytes);
}

int readRegularFileAt(int folderFd, const std::string& name, int openFlags, std::size_t maxBytes, std::string& bytes) {
    bytes.clear();
    int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | openFlags);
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
        if (bytes.size() > maxBytes) error = EFBIG;
    }
    ::close(fd);
    return error;
}

bool readHistory(const std::string& path, History& history) {
    history = {};
    std::string bytes;
    int error = readWholeFile(path, bytes);
    if (!error) history = parseHistory(bytes);
    // A file that does not exist yet is an empty history, not a failure.
    return error == 0 || error == ENOENT;
}

// ---- lines kept for later ----------------------------------------------------------------------

namespace {

// A line kept in the user's own data: '?' waits for its record (the record's bytes in hex
// in `field`), '+' may go to the file, '@' was being appended at the offset in `field`.
struct KeptLine {
    char state = '+';
    std::string id, field, line;  // the line without its line end
};

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string unhex(const std::string& text) {
    std::string out;
    auto value = [](char c) { return c >= 'a' ? c - 'a' + 10 : c - '0'; };
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) out += char(value(text[i]) * 16 + value(text[i + 1]));
    return out;
}

// Identifies a line among those of every program of the account.
std::string newLineId() {
    static unsigned serial = 0;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return std::to_string(::getpid()) + "." + std::to_string(ts.tv_sec) + "." + std::to_string(ts.tv_nsec) + "." +
           std::to_string(++serial);
}

std::string userDataFolder() {
#ifdef __EMSCRIPTEN__
    // The page's home folder lives in memory and is gone when the page closes, so a line kept
    // there would not be kept at all: the page appends directly and says when it cannot.
    return "";
#else
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/multiplication";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/multiplication";
    return "";
#endif
}

int makeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) return 0;
    }
}

// The account's kept lines for the data folder in the working directory, locked against the
// account's other programs while the object lives. Each program holds it only for moments
// and never waits for a class file while it does.
class KeptLines {
public:
    int open(const LogFile& log) {
        std::string folder = userDataFolder();
        char here[4096];
        if (folder.empty() || !::getcwd(here, sizeof here)) return ENOENT;
        dataFolder_ = here;
        uint64_t h = 1469598103934665603ull;  // FNV-1a of the data folder's path
        for (unsigned char c : dataFolder_) h = (h ^ c) * 1099511628211ull;
        char name[64];
        std::snprintf(name, sizeof name, "%s-%016llx.pending", log.keptName, static_cast<unsigned long long>(h));
        folder_ = folder;
        name_ = name;
        if (int error = makeFolders(folder_)) return error;
        folderFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd_ < 0) return errno;
        while (::flock(folderFd_, LOCK_EX) != 0)
            if (errno != EINTR) return errno;
        int fd = ::openat(folderFd_, name_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return errno == ENOENT ? 0 : errno;
        std::string bytes;
        char buf[65536];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) bytes.append(buf, std::size_t(n));
        int error = n < 0 ? errno : 0;
        ::close(fd);
        if (error) return error;
        parse(bytes);
        return 0;
    }
    ~KeptLines() {
        if (folderFd_ >= 0) ::close(folderFd_);  // lets the lock go
    }

    std::vector<KeptLine> lines;

    // Replaces the file whole, so that a kill leaves it as it was or as it is now.
    int save() {
        if (lines.empty()) {
            if (::unlinkat(folderFd_, name_.c_str(), 0) != 0 && errno != ENOENT) return errno;
            return ::fsync(folderFd_) == 0 || errno == EINVAL ? 0 : errno;
        }
        std::string bytes = "folder " + dataFolder_ + "\n";
        for (const KeptLine& l : lines)
            bytes += std::string(1, l.state) + " " + l.id + " " + l.field + " " + l.line + "\n";
        std::string temporary = folder_ + "/" + name_ + ".XXXXXX";
        int fd = ::mkstemp(temporary.data());
        if (fd < 0) return errno;
        std::size_t done = 0;
        int error = 0;
        while (done < bytes.size() && !error) {
            ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n > 0) done += std::size_t(n);
            else if (n == 0) error = ENOSPC;
            else if (errno != EINTR) error = errno;
        }
        if (!error && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
        if (::close(fd) != 0 && !error && errno != EINTR) error = errno;
        if (!error && ::rename(temporary.c_str(), (folder_ + "/" + name_).c_str()) != 0) error = errno;
        if (error) {
            ::unlink(temporary.c_str());
            return error;
        }
        return ::fsync(folderFd_) == 0 || errno == EINVAL ? 0 : errno;
    }

    // The lines of a lesson share its id.
    KeptLine* find(const std::string& id) {
        for (KeptLine& l : lines)
            if (l.id == id) return &l;
        return nullptr;
    }
    void let(const std::string& id) {
        for (KeptLine& l : lines)
            if (l.id == id) l.state = '+';
    }
    void drop(const std::string& id) {
        std::erase_if(lines, [&](const KeptLine& l) { return l.id == id; });
    }

private:
    void parse(const std::string& bytes) {
        std::size_t start = 0;
        bool first = true;
        while (start < bytes.size()) {
            std::size_t end = bytes.find('\n', start);
            if (end == std::string::npos) break;  // torn: cannot be, the file is replaced whole
            std::string text = bytes.substr(start, end - start);
            start = end + 1;
            if (first) {
                first = false;
                if (text != "folder " + dataFolder_) return;  // another folder's of the same name
                continue;
            }
            std::size_t a = text.find(' ', 2), b = a == std::string::npos ? a : text.find(' ', a + 1);
            if (text.size() < 2 || text[1] != ' ' || b == std::string::npos) continue;
            lines.push_back({text[0], text.substr(2, a - 2), text.substr(a + 1, b - a - 1), text.substr(b + 1)});
        }
    }

    std::string folder_, name_, dataFolder_;
    int folderFd_ = -1;
};

// Appends the kept lines that may go (up to the first that waits for its record), then
// `extra` when it is given; takes each off the kept ones once it is in the file. 0 or the
// errno of the fault that stopped it.
int appendToFile(const LogFile& log, bool withKept, const std::vector<std::string>* extra) {
    int error = 0;
    std::unique_ptr<rt::RecordFile> file = rt::platform().openRecordFile(log.name, rt::FileAccess::readWrite, error);
    if (!file && error == ELOOP) error = ENOTSUP;
    // No other lock is held while this one is waited for.
    if (file) error = lockRecordFile(*file, rt::LockMode::exclusive, lockWaitSeconds);
    if (error) return error;
    KeptLines kept;
    if (withKept && (error = kept.open(log))) return error;
    // The size under the lock: another program may have appended while we waited.
    int64_t size = 0, whole = 0;
    bool ours = false;
    if ((error = file->size(size, ours)) || (error = wholeLinesSize(*file, size, whole))) return error;
    // Lines a program ended in the middle of appending: those in the file stay there.
    for (KeptLine& l : kept.lines) {
        if (l.state != '@') continue;
        std::string there;
        const int64_t at = std::atoll(l.field.c_str());
        const std::string bytes = l.line + "\r\n";
        bool in = at >= 0 && file->readAt(at, bytes.size(), there) == 0 && there == bytes;
        l.state = in ? 'x' : '+';
    }
    std::erase_if(kept.lines, [](const KeptLine& l) { return l.state == 'x'; });
    std::string block = whole == 0 ? std::string(log.header) + "\r\n" : "";
    std::vector<std::string> going;
    for (KeptLine& l : kept.lines) {
        if (l.state != '+') break;
        l.state = '@';
        l.field = std::to_string(whole + int64_t(block.size()));
        block += l.line + "\r\n";
        going.push_back(l.id);
    }
    if (extra)
        for (const std::string& line : *extra) block += line + "\r\n";
    if (going.empty() && !extra) return withKept ? kept.save() : 0;
    if (withKept && (error = kept.save())) return error;
    error = file->writeAt(block, whole);
    if (!error) error = file->flush();
    if (error) {
        // Only our own bytes go again: past them may stand another writer's.
        if (onlyOursPast(*file, block, whole, whole) && file->truncate(whole) == 0) (void)file->flush();
        for (KeptLine& l : kept.lines)
            if (l.state == '@') l.state = '+';
        if (withKept) (void)kept.save();
        return error;
    }
    // A torn line that was longer than ours goes too, while the file is as this write left it.
    const int64_t end = whole + int64_t(block.size());
    int64_t now = 0;
    if (size > end && file->size(now, ours) == 0 && now == size && file->truncate(end) == 0) (void)file->flush();
    for (const std::string& id : going) kept.drop(id);
    if (withKept) (void)kept.save();  // a line left '@' is found in the file next time
    return 0;
}

// A file's line without its CRLF, as the kept lines hold it.
std::string withoutLineEnd(const std::string& line) { return line.substr(0, line.size() - 2); }

HistoryResult appendWithKept(const LogFile& log, bool kept, const std::string& id,
                             const std::vector<std::string>& lines) {
    int error = appendToFile(log, kept, kept ? nullptr : &lines);
    if (!kept) return {error ? HistoryOutcome::notKept : HistoryOutcome::written, error};
    KeptLines check;
    if (check.open(log) == 0 && !check.find(id)) return {};
    return {HistoryOutcome::keptForLater, error ? error : EBUSY};
}

// Keeps a lesson's lines, waiting for its record; true when they are kept.
bool keepUntilRecorded(const LogFile& log, const std::string& id, const std::string& record,
                       const std::vector<std::string>& lines, const RecordSession& session) {
    KeptLines kept;
    if (kept.open(log)) return false;
    // Lines of programs that ended before they could say whether their record was written:
    // the record in the file says.
    std::erase_if(kept.lines, [&](KeptLine& l) {
        if (l.state != '?') return false;
        if (!session.holds(unhex(l.field))) return true;
        l.state = '+';
        return false;
    });
    for (const std::string& line : lines) kept.lines.push_back({'?', id, hex(record), line});
    return kept.save() == 0;
}

// The worse of two outcomes, with its fault.
HistoryResult worse(const HistoryResult& a, const HistoryResult& b) { return int(b.outcome) > int(a.outcome) ? b : a; }

// The lesson's kept lines in both logs let go or dropped by `change`, and saved. A log
// that cannot be opened now is left: the next save sees whether the record was written.
void changeKept(const std::string& id, bool historyKept, bool factsKept,
                void (KeptLines::*change)(const std::string&)) {
    for (const auto& [log, kept] : {std::pair{&historyLog, historyKept}, std::pair{&factsLog, factsKept}}) {
        KeptLines lines;
        if (!kept || lines.open(*log)) continue;
        (lines.*change)(id);
        (void)lines.save();
    }
}

}  // namespace

LessonHistory::LessonHistory(const HistoryEntry& entry, const std::string& record, const RecordSession& session)
    : LessonHistory(entry, {}, record, session) {}

LessonHistory::LessonHistory(const HistoryEntry& entry, const std::vector<FactEntry>& facts, const std::string& record,
                             const RecordSession& session)
    : line_(withoutLineEnd(historyLine(entry))), id_(newLineId()) {
    for (const FactEntry& f : facts) factLines_.push_back(withoutLineEnd(factsLine(f)));
    kept_ = keepUntilRecorded(historyLog, id_, record, {line_}, session);
    factsKept_ = !factLines_.empty() && keepUntilRecorded(factsLog, id_, record, factLines_, session);
}

LessonHistory::~LessonHistory() {
    if (!written_) changeKept(id_, kept_, factsKept_, &KeptLines::drop);
}

void LessonHistory::recordWritten() {
    written_ = true;
    changeKept(id_, kept_, factsKept_, &KeptLines::let);
}

HistoryResult LessonHistory::append() {
    if (!written_) return {HistoryOutcome::notKept, 0};
    // One file after the other: no lock is held while the other's is waited for. The facts
    // go first, so that whoever takes a lesson by its history line (the page's class folder
    // outbox) finds its facts already written.
    HistoryResult result{HistoryOutcome::written, 0};
    if (!factLines_.empty()) result = appendWithKept(factsLog, factsKept_, id_, factLines_);
    return worse(result, appendWithKept(historyLog, kept_, id_, {line_}));
}

HistoryResult appendHistory(const HistoryEntry& entry) {
    const std::string line = withoutLineEnd(historyLine(entry)), id = newLineId();
    bool keptFirst = false;
    {
        KeptLines kept;
        if (kept.open(historyLog) == 0) {
            kept.lines.push_back({'+', id, "-", line});
            keptFirst = kept.save() == 0;
        }
    }
    return appendWithKept(historyLog, keptFirst, id, {line});
}

}  // namespace lesson
