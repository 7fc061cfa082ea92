/*
 * Turns the lessons' data folder into the classes and children that the reports are made from.
 * Fixed-length score records and history entries are merged by class and name, so a child found in
 * either file appears once. The merged children are then filtered by class, their lessons sorted
 * by time, and moved into their classes in key order. The remaining functions supply lesson
 * titles, wording for a standing, and counts of missed facts.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "results/results.h"
#include "runtime/trim.h"

namespace results {

const std::vector<ScoredLesson>& scoredLessons() {
    struct Program {
        int index;
        const char* name;
        const char* title;
    };
    static constexpr Program programs[] = {
        {1, "timesdrill", "Times Tables"}, {2, "longprod", "Long Multiplication"}, {3, "pointprod", "Multiplying Decimals"}};
    // Built once, on the first call. The outer loop keeps the order of the scored modes, so a
    // program appears once for each of its modes, and a mode whose index matches no program here
    // is left out.
    static const std::vector<ScoredLesson> list = [] {
        std::vector<ScoredLesson> all;
        for (const lesson::ScoredMode& m : lesson::scoredModes)
            for (const Program& p : programs)
                if (p.index == m.programIndex) all.push_back({p.name, m.programIndex, m.mode, p.title, m.label});
        return all;
    }();
    return list;
}

// A program that is not in the list is shown under its own name.
std::string programTitle(const std::string& program) {
    for (const ScoredLesson& l : scoredLessons())
        if (program == l.program) return l.title;
    return program;
}

std::string standingWords(int problems, int right) {
    switch (lesson::status(problems, right)) {
        case 1: return "done well";
        case 2: return "practised";
        default: return "not tried yet";
    }
}

namespace {

// A negative count of right answers marks a worksheet, which has no score.
bool isScored(const lesson::HistoryEntry& e) { return e.right >= 0; }

}  // namespace

// Returns false with the reason in error. Earlier contents of data are dropped first, so a failed
// call leaves no old classes behind.
bool readDataFolder(const std::string& folder, const std::string& classFilter, DataFolder& data, std::string& error) {
    data = {};
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(folder.c_str(), R_OK | X_OK) != 0) {
        error = "cannot read the data folder " + folder + ": " + std::strerror(errno ? errno : ENOTDIR);
        return false;
    }
    std::string scores;
    const std::string scoresPath = folder + "/" + lesson::recordFileName;
    // A missing scores file is no error: the text stays empty, no records are read, and the
    // history alone supplies the children.
    if (int e = lesson::readWholeFile(scoresPath, scores); e && e != ENOENT) {
        error = "cannot read " + scoresPath + ": " + std::strerror(e);
        return false;
    }
    lesson::History history;
    if (!lesson::readHistory(folder + "/" + lesson::historyFileName, history)) {
        error = "cannot read " + folder + "/" + lesson::historyFileName;
        return false;
    }
    data.badHistoryLines = history.badLines;

    std::map<std::pair<std::string, std::string>, Child> children;
    // Finds the child or creates it on first mention. References into a std::map stay valid while
    // others are added.
    auto child = [&](const std::string& className, const std::string& name) -> Child& {
        Child& c = children[{className, name}];
        c.className = className;
        c.name = name;
        return c;
    };
    // The division rounds down, so a tail shorter than a whole record is ignored.
    const std::size_t records = scores.size() / lesson::recordLength;
    for (std::size_t n = 0; n < records; ++n) {
        const std::string r = scores.substr(n * lesson::recordLength, lesson::recordLength);
        const std::string key1 = rt::withoutTrailingBlanks(r.substr(0, lesson::key1Length));
        const std::string key2 = rt::withoutTrailingBlanks(r.substr(lesson::key1Length, lesson::key2Length));
        // A record is skipped only when both keys are blank; one with just a name or just a class
        // still counts.
        if (key1.empty() && key2.empty()) continue;
        // The first record of a student is the one the lessons find and write.
        if (children.count({key1, key2})) continue;
        child(key1, key2).results = lesson::decodeResults(r.substr(lesson::key1Length + lesson::key2Length));
    }
    for (const lesson::HistoryEntry& e : history.entries) {
        // The history keeps the keys as typed; the record keeps them cut to their fields.
        Child& c = child(e.className.substr(0, lesson::key1Length), e.name.substr(0, lesson::key2Length));
        if (isScored(e)) c.lessons.push_back(e);
        else ++c.worksheets;
    }

    std::map<std::string, ClassResults> classes;
    // The filter compares the whole class name exactly; an empty filter lets every class through.
    for (auto& [key, c] : children) {
        if (!classFilter.empty() && c.className != classFilter) continue;
        ClassResults& cr = classes[c.className];
        cr.className = c.className;
        // ISO times of one place sort in time order.
        std::stable_sort(c.lessons.begin(), c.lessons.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
        // The child is moved out, so the map's copy must not be used after this.
        cr.children.push_back(std::move(c));
    }
    for (auto& [name, cr] : classes) data.classes.push_back(std::move(cr));
    return true;
}

// Counts are kept by the order of the factors: a missed 7x8 adds to [7][8], not to [8][7].
FactCounts missedFacts(const std::vector<lesson::HistoryEntry>& lessons) {
    FactCounts counts{};
    for (const lesson::HistoryEntry& e : lessons) {
        if (e.program != "timesdrill") continue;
        // Only a digit, an x and a digit are counted, which keeps both indexes within 0 to 9. The
        // casts are needed because isdigit is undefined for negative char values.
        for (const std::string& m : e.missed)
            if (m.size() == 3 && m[1] == 'x' && std::isdigit(static_cast<unsigned char>(m[0])) &&
                std::isdigit(static_cast<unsigned char>(m[2])))
                ++counts[std::size_t(m[0] - '0')][std::size_t(m[2] - '0')];
    }
    return counts;
}

}  // namespace results
