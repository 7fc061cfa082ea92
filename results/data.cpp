#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>

#include "lesson/class_files.h"
#include "lesson/record.h"
#include "results/results.h"
#include "runtime/platform/posix/posix_record_file.h"
#include "runtime/platform/typed_text.h"
#include "runtime/trim.h"

namespace results {

const std::vector<ScoredLesson>& scoredLessons() {
    // Made afresh whenever another catalogue is in force (a test's).
    static std::vector<ScoredLesson> list;
    static const rt::Program* madeFrom = nullptr;
    if (list.empty() || madeFrom != rt::programs().data()) {
        list.clear();
        for (const rt::ProgramMode& m : rt::scoredModes())
            list.push_back({m.program->name, m.program->recordPlace, m.mode.mode, m.program->title, m.mode.label});
        madeFrom = rt::programs().data();
    }
    return list;
}

namespace {

// Made afresh whenever another catalogue is in force, as scoredLessons() is.
const std::vector<const rt::Program*>& chartedPrograms() {
    static std::vector<const rt::Program*> charted;
    static const rt::Program* madeFrom = nullptr;
    if (madeFrom != rt::programs().data()) {
        charted.clear();
        for (const rt::Program& p : rt::programs())
            if (p.scoredModeCount() > 0) charted.push_back(&p);
        madeFrom = rt::programs().data();
    }
    return charted;
}

}  // namespace

std::vector<const rt::Program*> chartPrograms() { return chartedPrograms(); }

std::string programTitle(const std::string& program) {
    const rt::Program* p = rt::findProgram(program);
    return p && *p->title ? p->title : program;
}

std::string standingWords(int problems, int right) {
    switch (lesson::standing(problems, right)) {
        case lesson::Standing::doneWell: return "done well";
        case lesson::Standing::practised: return "practised";
        case lesson::Standing::notTriedYet: break;
    }
    return "not tried yet";
}

void countMissedFacts(const lesson::HistoryEntry& e, FactCounts& counts) {
    if (e.program != "timesdrill") return;
    for (const std::string& m : e.missed)
        if (m.size() == 3 && m[1] == 'x' && std::isdigit(static_cast<unsigned char>(m[0])) &&
            std::isdigit(static_cast<unsigned char>(m[2])))
            ++counts[std::size_t(m[0] - '0')][std::size_t(m[2] - '0')];
}

namespace {

// A negative count of right answers marks a worksheet, which has no score.
bool isScored(const lesson::HistoryEntry& e) { return e.right >= 0; }

// The scored lesson of a history line: its program, and an option the lesson names with the
// label at its start ("Step-by-Step Problems"); npos for none.
std::size_t scoredLessonOf(const lesson::HistoryEntry& e) {
    const auto& all = scoredLessons();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (e.program == all[i].program && e.option.rfind(all[i].label, 0) == 0) return i;
    return std::string::npos;
}

// Keeps `list` in time order and at most `most` long, dropping the oldest.
void keepLast(std::deque<lesson::HistoryEntry>& list, const lesson::HistoryEntry& e, std::size_t most) {
    if (list.size() >= most && !list.empty() && e.time < list.front().time) return;
    if (list.size() >= most) list.pop_front();
    if (list.empty() || !(e.time < list.back().time)) {  // the history is in time order but for lines kept for later
        list.push_back(e);
        return;
    }
    auto at =
        std::upper_bound(list.begin(), list.end(), e, [](const auto& a, const auto& b) { return a.time < b.time; });
    list.insert(at, e);
}

}  // namespace

std::string weekOf(const std::string& isoTime) {
    int y = 0, m = 0, d = 0;
    if (std::sscanf(isoTime.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 || d > 31) return "";
    // Days since 1970-01-01 of a proleptic Gregorian date.
    auto daysOf = [](int year, int month, int day) {
        year -= month <= 2;
        const int era = (year >= 0 ? year : year - 399) / 400;
        const int yoe = year - era * 400;
        const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
    };
    const int days = daysOf(y, m, d);
    const int monday = days - (days + 3) % 7;  // 1970-01-01 was a Thursday
    const std::time_t t = std::time_t(monday) * 86400;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

namespace {

// weekOf() worked out once for a run of times of the same day. The week stays only until the
// next call.
const std::string& weekOfDay(std::string_view time) {
    static std::string day, week;
    auto digitsAt = [&](std::initializer_list<std::size_t> places) {
        return std::all_of(places.begin(), places.end(),
                           [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(time[i])); });
    };
    // A plain date's week depends on its first ten characters only.
    if (time.size() < 10 || time[4] != '-' || time[7] != '-' || !digitsAt({0, 1, 2, 3, 5, 6, 8, 9})) {
        day.clear();
        return week = weekOf(std::string(time));
    }
    if (time.substr(0, 10) != day) {
        day.assign(time.substr(0, 10));
        week = weekOf(day);
    }
    return week;
}

}  // namespace

bool isIsoDate(const std::string& text) {
    int y = 0, m = 0, d = 0;
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3 || text[4] != '-' ||
        text[7] != '-')
        return false;
    static constexpr int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m >= 1 && m <= 12 && d >= 1 && d <= days[m - 1] && (m != 2 || d <= 28 || leap);
}

bool Span::holds(std::string_view isoTime) const {
    if (!any()) return true;
    const std::string_view date = isoTime.substr(0, 10);
    return (since.empty() || date >= since) && (until.empty() || date <= until);
}

std::string Span::words() const {
    if (!since.empty() && !until.empty()) return "from " + since + " to " + until;
    if (!since.empty()) return "from " + since;
    return until.empty() ? "" : "until " + until;
}

namespace {

std::size_t validUtf8Length(const std::string& s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    const std::size_t length = lead >= 0xC2 && lead < 0xE0   ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if (at + i >= s.size()) return std::string::npos;  // cut at the end
        else if ((byte(at + i) & 0xC0) != 0x80) return 0;
    return length;
}

std::string fromCodePage437(const std::string& bytes) {
    static const iconv_t converter = iconv_open("UTF-8", "IBM437");
    std::string out;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80 || converter == iconv_t(-1)) {
            out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
            continue;
        }
        char in[1] = {c}, to[8];
        char* from = in;
        char* into = to;
        std::size_t inLeft = 1, outLeft = sizeof to;
        if (iconv(converter, &from, &inLeft, &into, &outLeft) == std::size_t(-1)) out += '?';
        else out.append(to, std::size_t(into - to));
    }
    return out;
}

// Control characters are no part of a name; a page shows them as nothing readable.
std::string withoutControls(std::string s) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return s;
}

std::string folded(const std::string& text) {
    std::string plain = rt::plainText(readableText(text));
    for (char& c : plain) c = char(std::tolower(static_cast<unsigned char>(c)));
    return plain;
}

// A file of the data folder read a piece at a time, as the programs open it: never through a
// link, never a device or pipe in its place. ENOENT when there is none.
int readPieces(const std::string& path, const std::function<void(const std::string&)>& piece) {
    int error = 0;
    std::unique_ptr<rt::RecordFile> file = rt::openPosixRecordFile(path, rt::FileAccess::read, error);
    if (!file) return error;
    std::string bytes;
    for (int64_t at = 0;; at += int64_t(bytes.size())) {
        if ((error = file->readAt(at, 1 << 16, bytes))) return error;
        if (bytes.empty()) return 0;
        piece(bytes);
    }
}

std::string reason(int error) {
    return error == ELOOP ? "it is a link, not a file" : error == ENOTSUP ? "it is not a file" : std::strerror(error);
}

using ChildKey = std::pair<std::string, std::string>;  // class and name, cut to the record's fields

// The children by their keys. A line's child is found by the class and name as the line keeps
// them, the last line's first: a lesson's facts come one after another.
class Children {
public:
    explicit Children(int fluentMs) : fluentMs_(fluentMs) {}

    Child& of(const ChildKey& key, std::string_view className, std::string_view name) {
        auto [at, made] = all.try_emplace(key);
        if (made) {
            at->second.fluency = lesson::FactFluency(fluentMs_);
            at->second.className = readableText(std::string(className));
            at->second.name = readableText(std::string(name));
        }
        return at->second;
    }

    // The lines keep the keys as typed; the record keeps them cut to their fields.
    Child& ofLine(std::string_view className, std::string_view name) {
        if (last_ && className == lastClass_ && name == lastName_) return *last_;
        lastClass_.assign(className);
        lastName_.assign(name);
        lookup_ = std::to_string(className.size()) + ":";
        lookup_.append(className).append(name);
        Child*& found = byLine_[lookup_];
        if (!found)
            found = &of({rt::withoutTrailingBlanks(className.substr(0, lesson::key1Length)),
                         rt::withoutTrailingBlanks(name.substr(0, lesson::key2Length))},
                        className, name);
        return *(last_ = found);
    }

    std::map<ChildKey, Child> all;

private:
    int fluentMs_;
    std::unordered_map<std::string, Child*> byLine_;  // by the length of the class, the class and the name
    Child* last_ = nullptr;
    std::string lastClass_, lastName_, lookup_;
};

// Reads a file a line at a time, each with its line end, a torn last one too; a line is only
// copied when it runs across two pieces.
template <class Take>
int readFileLines(const std::string& path, Take take) {
    std::string carried;
    bool first = true;
    auto whole = [&](std::string_view text) {
        // A byte-order mark some editors put before the header.
        if (first && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        first = false;
        take(text);
    };
    int error = readPieces(path, [&](const std::string& bytes) {
        const std::string_view piece(bytes);
        for (std::size_t start = 0; start < piece.size();) {
            const std::size_t end = piece.find('\n', start);
            if (end == std::string_view::npos) {
                carried.append(piece.substr(start));
                break;
            }
            if (carried.empty()) {
                whole(piece.substr(start, end + 1 - start));
            } else {
                carried.append(piece.substr(start, end + 1 - start));
                whole(carried);
                carried.clear();
            }
            start = end + 1;
        }
    });
    if (!error && !carried.empty()) whole(carried);  // torn: the parser counts it
    return error;
}

// Each line is read as a file of its own would be, so that a header anywhere is none.
constexpr bool headerOnEveryLine = true;

// Reads history.csv a line at a time into the children's sums; `seen` gets those of
// `classLines` that are in it, so that a lesson the class folder also holds is counted once.
int readHistoryLines(const std::string& path, DataFolder& data, Children& children,
                     const std::set<std::string>& classLines, std::set<std::string>& seen) {
    lesson::HistoryEntry e;
    std::string buffer;
    return readFileLines(path, [&](std::string_view text) {
        const lesson::LineRead read = lesson::readHistoryLine(text, headerOnEveryLine, e, buffer);
        data.badHistoryLines += read == lesson::LineRead::bad;
        if (read != lesson::LineRead::entry) return;
        if (!classLines.empty())
            if (std::string line = lesson::historyLine(e); classLines.count(line)) seen.insert(std::move(line));
        if (data.span.holds(e.time)) addLesson(children.ofLine(e.className, e.name), e);
    });
}

void addFactLine(std::string_view text, bool headerHere, lesson::FactView& f, DataFolder& data, Children& children) {
    const lesson::LineRead read = lesson::readFactLine(text, headerHere, f);
    data.badFactsLines += read == lesson::LineRead::bad;
    if (read == lesson::LineRead::entry && data.span.holds(f.time)) addAnswer(children.ofLine(f.className, f.name), f);
}

int readFactsLines(const std::string& path, DataFolder& data, Children& children) {
    lesson::FactView f;
    return readFileLines(path, [&](std::string_view text) { addFactLine(text, headerOnEveryLine, f, data, children); });
}

// The lessons the web edition left in the class folder, each once and none that
// history.csv has already (`inHistory`); they are newer than the record they are not yet
// folded into.
void addClassLessons(std::vector<lesson::ClassLesson>& lessons, DataFolder& data, Children& children,
                     const std::set<std::string>& inHistory) {
    std::map<ChildKey, std::vector<lesson::ClassLesson>> waiting;
    // The last lesson of each mode in history.csv, which the record holds.
    std::map<ChildKey, std::vector<std::string>> recorded;
    for (lesson::ClassLesson& l : lessons) {
        if (!l.hasEntry || inHistory.count(lesson::historyLine(l.entry))) continue;
        if (!data.span.holds(l.entry.time)) continue;
        const ChildKey key{rt::withoutTrailingBlanks(l.entry.className.substr(0, lesson::key1Length)),
                           rt::withoutTrailingBlanks(l.entry.name.substr(0, lesson::key2Length))};
        Child& c = children.of(key, l.entry.className, l.entry.name);
        recorded.try_emplace(key, c.lastTimes);
        addLesson(c, l.entry);
        std::string facts;
        for (const std::string& line : l.facts) facts += line + "\n";
        lesson::FactView f;
        for (std::size_t start = 0; start < facts.size();) {
            const std::size_t end = facts.find('\n', start) + 1;
            addFactLine(std::string_view(facts).substr(start, end - start), start == 0, f, data, children);
            start = end;
        }
        waiting[key].push_back(std::move(l));
    }
    for (const auto& [key, lessons] : waiting)
        lesson::applyNewestLessons(lessons, children.of(key, key.first, key.second).results, recorded[key]);
}

bool isDamagedRecord(const std::string& r) {
    for (std::size_t i = lesson::key1Length + lesson::key2Length; i < r.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(r[i]))) return true;
    return false;
}

}  // namespace

std::string readableText(const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t n = validUtf8Length(bytes, at);
        if (n == std::string::npos) return withoutControls(bytes.substr(0, at));  // a letter cut by the field
        if (n == 0) return withoutControls(fromCodePage437(bytes));
        at += n;
    }
    return withoutControls(bytes);
}

bool sameKey(const std::string& typed, const std::string& stored) { return folded(typed) == folded(stored); }

constexpr std::size_t recentMissedProblems = 20;

void addLesson(Child& c, const lesson::HistoryEntry& e) {
    if (!isScored(e)) {
        ++c.worksheets;
        return;
    }
    ++c.lessons;
    if (e.program == "timesdrill") {
        countMissedFacts(e, c.missed);
        keepLast(c.drills, e, recentLessons);
    } else {
        c.problemsMissed += int(e.missed.size());
    }
    if (std::size_t i = scoredLessonOf(e); i != std::string::npos && e.time >= c.lastTimes[i]) {
        c.lastTimes[i] = e.time;
        c.lastFromHistory[i] = {e.problems, e.right, true};
    }
    keepLast(c.recent, e, chartLessons);
    const std::vector<const rt::Program*>& charted = chartedPrograms();
    for (std::size_t p = 0; p < charted.size(); ++p)
        if (e.program == charted[p]->name) {
            // Mostly the latest week: the history is in time order.
            const std::string& week = weekOfDay(e.time);
            const auto latest = c.weeks.empty() ? c.weeks.end() : std::prev(c.weeks.end());
            std::vector<WeekSums>& sums =
                latest != c.weeks.end() && latest->first == week ? latest->second : c.weeks[week];
            sums.resize(charted.size());
            WeekSums& w = sums[p];
            ++w.lessons;
            w.problems += e.problems;
            w.right += e.right;
        }
}

LessonResult cellResult(const Child& c, std::size_t i) {
    const ScoredLesson& l = scoredLessons()[i];
    const int problems = c.results.at(l.programIndex, l.mode, 1), right = c.results.at(l.programIndex, l.mode, 2);
    if (problems > 0 || c.lastFromHistory[i].problems == 0) return {problems, right, false};
    return c.lastFromHistory[i];
}

bool readDataFolder(const std::string& folder, DataFolder& data, std::string& error) {
    const Span span = data.span;
    const int fluentMs = data.fluentMs;
    data = {};
    data.folder = folder;
    data.span = span;
    data.fluentMs = fluentMs;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(folder.c_str(), R_OK | X_OK) != 0) {
        error = "cannot read the data folder " + folder + ": " + std::strerror(errno ? errno : ENOTDIR);
        return false;
    }
    Children children(data.fluentMs);

    const std::string scoresPath = folder + "/" + lesson::recordFileName;
    std::string scores;
    const int scoresError = readPieces(scoresPath, [&](const std::string& bytes) { scores += bytes; });
    if (scoresError && scoresError != ENOENT) {
        error = "cannot read " + scoresPath + ": " + reason(scoresError);
        return false;
    }
    data.recordFile = scoresError == 0;
    const std::size_t records = scores.size() / lesson::recordLength;
    data.badRecords = scores.size() % lesson::recordLength != 0;
    for (std::size_t n = 0; n < records; ++n) {
        const std::string r = scores.substr(n * lesson::recordLength, lesson::recordLength);
        const std::string key1 = rt::withoutTrailingBlanks(r.substr(0, lesson::key1Length));
        const std::string key2 = rt::withoutTrailingBlanks(r.substr(lesson::key1Length, lesson::key2Length));
        if (key1.empty() && key2.empty()) continue;
        if (isDamagedRecord(r)) {
            ++data.badRecords;
            continue;
        }
        // The first record of a student is the one the lessons find and write.
        Child& c = children.of({key1, key2}, key1, key2);
        if (c.recorded) continue;
        c.recorded = true;
        if (!span.any()) c.results = lesson::decodeResults(r.substr(lesson::key1Length + lesson::key2Length));
    }
    // The class folder's lessons first: history.csv's lines are looked for among them as it is read.
    std::vector<lesson::ClassLesson> classLessons = lesson::readClassLessons(folder, "");
    std::set<std::string> classLines, inHistory;
    for (const lesson::ClassLesson& l : classLessons)
        if (l.hasEntry) classLines.insert(lesson::historyLine(l.entry));
    const std::string historyPath = folder + "/" + lesson::historyFileName;
    if (int e = readHistoryLines(historyPath, data, children, classLines, inHistory); e && e != ENOENT) {
        error = "cannot read " + historyPath + ": " + reason(e);
        return false;
    }
    const std::string factsPath = folder + "/" + lesson::factsFileName;
    if (int e = readFactsLines(factsPath, data, children); e && e != ENOENT) {
        error = "cannot read " + factsPath + ": " + reason(e);
        return false;
    }
    addClassLessons(classLessons, data, children, inHistory);

    std::map<std::string, ClassResults> classes;
    for (auto& [key, c] : children.all) {
        // Within a span the table's results are the span's own lessons, not marked as taken
        // from the history in place of the record.
        if (span.any())
            for (LessonResult& r : c.lastFromHistory) r.fromHistory = false;
    }
    for (auto& [key, c] : children.all) {
        ClassResults& cr = classes[key.first];
        cr.className = c.className;
        cr.children.push_back(std::move(c));
    }
    for (auto& [name, cr] : classes) data.classes.push_back(std::move(cr));
    return true;
}

void addAnswer(Child& c, const lesson::FactView& e) {
    int a = 0, b = 0;
    if (!lesson::factOf(e.problem, a, b)) {
        if (e.program == "longprod" && e.right == 0) {
            c.missedProblems.emplace_back(e.problem);
            if (c.missedProblems.size() > recentMissedProblems) c.missedProblems.erase(c.missedProblems.begin());
        }
        return;
    }
    c.factAnswers = true;
    c.fluency.add(a, b, e.time, e.right == 1, e.ms);
    if (e.right == 0) ++c.wrongFacts[std::size_t(a)][std::size_t(b)];
    // The file is in time order but for lines kept for later a while: those count in the
    // week they came in.
    const std::string& week = weekOfDay(e.time);
    if (c.knownByWeek.empty() || c.knownByWeek.back().first < week) c.knownByWeek.push_back({week, 0});
    c.knownByWeek.back().second = c.fluency.knownCount();
}

bool selectClass(DataFolder& data, const std::string& typed, std::string& error) {
    if (typed.empty()) return true;
    std::vector<ClassResults> kept;
    for (bool exact : {true, false}) {
        for (ClassResults& cr : data.classes)
            if (exact ? cr.className == typed : sameKey(typed, cr.className)) kept.push_back(std::move(cr));
        if (!kept.empty()) break;
    }
    if (kept.empty()) {
        std::string there;
        for (const ClassResults& cr : data.classes) there += (there.empty() ? "" : ", ") + ("\"" + cr.className + "\"");
        error = "no results for class \"" + typed + "\" in " + data.folder +
                (there.empty() ? "" : "; the classes there are " + there);
        return false;
    }
    data.classes = std::move(kept);
    return true;
}

}  // namespace results
