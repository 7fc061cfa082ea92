/*
 * Turns scored lessons into small text files and back, and merges the lessons found in a class
 * folder into a student's results. classLessonText and parseClassLesson are the two halves of one
 * format, so a change to either needs the other. readClassLessons gathers a child's files, drops
 * repeats and sorts them by time; applyNewestLessons relies on the times to let the latest lesson
 * of a mode win. addClassStanding runs the whole chain: class record first, then the lesson files,
 * held back by the later lessons of the local history.
 */
#include "lesson/class_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>

#include "runtime/program.h"
#include "runtime/trim.h"

namespace lesson {

namespace {

// A lesson file is a few hundred bytes; anything much larger is not one.
constexpr std::size_t maxLessonBytes = 1 << 20;

// '%' and '+' are escaped too, so two different keys can't give the same text and a '+' in a key
// can't pass for the separator: "a/b" becomes "a%2Fb", "a+b" becomes "a%2Bb".
std::string escapedKey(const std::string& key) {
    std::string out;
    for (char c : key) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == ' ' ||
                           c == '-' || c == '_';
        if (plain) {
            out += c;
        } else {
            // Room for '%', two hex digits and the closing zero. The unsigned byte matters: a
            // negative char would print as eight digits and be cut off.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            out += hex;
        }
    }
    return out;
}

bool isLessonFileName(const std::string& name) {
    // The prefix takes 7 characters and the ending 4, so more than 11 leaves at least one between
    // them. The size test comes first because size() - 4 would wrap round for a shorter name.
    return name.size() > 11 && name.rfind("lesson-", 0) == 0 && name.compare(name.size() - 4, 4, ".txt") == 0 &&
           name.find('/') == std::string::npos;
}

// A regular file in the folder `dirFd`, never through a link.
std::vector<std::string> namesIn(const std::string& path, bool folders) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // Without following links, a link is neither a folder nor a regular file and so drops out
        // below.
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (folders ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes the choice between repeated lessons the same on
    // every run.
    std::sort(names.begin(), names.end());
    return names;
}

void readChildFolder(const std::string& path, std::vector<ClassLesson>& out, int& unreadable) {
    // A child without a folder, or with a link in its place, simply has no lessons; nothing is
    // added to the unreadable count.
    int dirFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) return;
    for (const std::string& name : namesIn(path, false)) {
        if (!isLessonFileName(name)) continue;
        std::string bytes;
        ClassLesson l;
        // A file that fails is counted and passed over, so one torn lesson doesn't hide the others
        // in the folder.
        if (readRegularFileAt(dirFd, name, O_NOFOLLOW, maxLessonBytes, bytes) != 0 || !parseClassLesson(bytes, l)) {
            ++unreadable;
            continue;
        }
        l.fileName = name;
        out.push_back(std::move(l));
    }
    ::close(dirFd);
}

#ifdef __EMSCRIPTEN__
// The page copies the class's scores.DAT and the child's lesson files (those of the class
// folder and those still waiting in the browser) into class/ before the standing is read.
// clang-format off
EM_ASYNC_JS(void, pageFetchClassFiles, (const char* childFolder), {
    if (Module.page.classFiles) await Module.page.classFiles(UTF8ToString(childFolder), Module);
});
// clang-format on
const char* classFolder = "class";
#else
const char* classFolder = ".";
#endif

}  // namespace

// Blanks are stripped after the cut to the field width, so a key padded as in the record and the
// same key typed without padding lead to one folder. Even two empty keys give "+".
std::string childFolderName(const std::string& key1, const std::string& key2) {
    return escapedKey(rt::withoutTrailingBlanks(key1.substr(0, std::size_t(key1Length)))) + "+" +
           escapedKey(rt::withoutTrailingBlanks(key2.substr(0, std::size_t(key2Length))));
}

std::string classLessonText(const std::string& record, const std::string& historyLine,
                            const std::vector<std::string>& facts) {
    // The three headings are written even when their sections are empty, since parseClassLesson
    // accepts only files that have all of them in this order.
    std::string text = std::string(classLessonHeader) + "\r\nrecord\r\n";
    if (!record.empty()) text += record + "\r\n";
    text += "history\r\n";
    if (!historyLine.empty()) text += historyLine + "\r\n";
    text += "facts\r\n";
    for (const std::string& f : facts) text += f + "\r\n";
    return text + "end\r\n";
}

// On false, `lesson` may be partly filled and must be thrown away; readChildFolder parses into a
// fresh one for each file.
bool parseClassLesson(const std::string& bytes, ClassLesson& lesson) {
    lesson = {};
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) return false;  // torn
        std::string line = bytes.substr(start, end - start);
        // The '\r' is optional, so a file whose line ends were changed to plain '\n' still parses.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    // The smallest whole file has five lines: the header, the three headings and "end".
    if (lines.size() < 5 || lines.front() != classLessonHeader || lines.back() != "end") return false;
    // Headings are tested before content and move the section one step forward only. A repeated or
    // misplaced heading, a second record or history line, or a record of the wrong length falls
    // through to the last branch and refuses the file, except among the facts, where any line is
    // taken.
    enum { none, record, history, facts } section = none;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (section == none && line == "record") section = record;
        else if (section == record && line == "history") section = history;
        else if (section == history && line == "facts") section = facts;
        else if (section == record && lesson.record.empty() && line.size() == std::size_t(recordLength))
            lesson.record = line;
        else if (section == history && !lesson.hasEntry) {
            // parseHistory gets the line end back that was cut off above. Exactly one entry must
            // come out, so a header line or a damaged line refuses the file.
            History h = parseHistory(line + "\r\n");
            if (h.entries.size() != 1) return false;
            lesson.entry = h.entries.front();
            lesson.historyLine = line;
            lesson.hasEntry = true;
        } else if (section == facts) {
            if (!line.empty()) lesson.facts.push_back(line);
        } else {
            return false;
        }
    }
    return section == facts;
}

std::vector<ClassLesson> readClassLessons(const std::string& folder, const std::string& childFolder, int* unreadable) {
    std::vector<ClassLesson> all;
    int bad = 0;
    const std::string lessons = folder + "/" + classLessonsFolder;
    // A name that could lead out of the lessons folder finds nothing, and an empty one means every
    // child.
    if (!childFolder.empty()) {
        if (childFolder.find('/') == std::string::npos && childFolder != "." && childFolder != "..")
            readChildFolder(lessons + "/" + childFolder, all, bad);
    } else {
        for (const std::string& child : namesIn(lessons, true)) readChildFolder(lessons + "/" + child, all, bad);
    }
    if (unreadable) *unreadable = bad;
    // Each lesson once: by its history line, or by its file name where it has none.
    std::set<std::string> seen;
    std::vector<ClassLesson> once;
    // The "h" and "f" in front keep a history line from ever matching a file name. The key is a
    // copy made before the move, so the lesson can be moved safely; of repeats, the first one read
    // stays.
    for (ClassLesson& l : all)
        if (seen.insert(l.hasEntry ? "h" + l.historyLine : "f" + l.fileName).second) once.push_back(std::move(l));
    // Times are compared as text. Lessons without a history line have an empty time and come
    // first; equal times keep the order they were read in.
    std::stable_sort(once.begin(), once.end(),
                     [](const ClassLesson& a, const ClassLesson& b) { return a.entry.time < b.entry.time; });
    return once;
}

// A negative count of right answers marks a line without a score here. The option need only begin
// with the mode's label, so text after it doesn't matter, and the first mode that fits is taken.
int scoredModeOf(const HistoryEntry& e) {
    if (e.right < 0) return -1;
    const auto modes = rt::scoredModes();
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const rt::ProgramMode& m = modes[i];
        if (e.program == m.program->name && e.option.rfind(m.mode.label, 0) == 0) return int(i);
    }
    return -1;
}

// Both sides are cut and stripped in the same way, so a full name in the history still matches a
// key shortened to its record field. The empty string sorts before every time and so stands for no
// lesson.
std::vector<std::string> lastLessonTimes(const History& history, const std::string& key1, const std::string& key2) {
    const std::string k1 = rt::withoutTrailingBlanks(key1.substr(0, std::size_t(key1Length)));
    const std::string k2 = rt::withoutTrailingBlanks(key2.substr(0, std::size_t(key2Length)));
    std::vector<std::string> last(rt::scoredModes().size());
    for (const HistoryEntry& e : history.entries) {
        const int i = scoredModeOf(e);
        if (i >= 0 && rt::withoutTrailingBlanks(e.className.substr(0, std::size_t(key1Length))) == k1 &&
            rt::withoutTrailingBlanks(e.name.substr(0, std::size_t(key2Length))) == k2)
            last[std::size_t(i)] = std::max(last[std::size_t(i)], e.time);
    }
    return last;
}

void applyNewestLessons(const std::vector<ClassLesson>& lessons, Results& results,
                        const std::vector<std::string>& notBefore) {
    const auto modes = rt::scoredModes();
    std::vector<std::string> newest(modes.size());
    // A list of any other length can't be matched to the modes and is ignored, as if no lesson
    // held anything back.
    if (notBefore.size() == modes.size()) newest = notBefore;
    for (const ClassLesson& l : lessons) {
        const int i = l.hasEntry ? scoredModeOf(l.entry) : -1;
        // Only an earlier time is refused: at equal times the lesson is applied, and the later one
        // in the list wins.
        if (i < 0 || l.entry.time < newest[std::size_t(i)]) continue;
        newest[std::size_t(i)] = l.entry.time;
        const int place = modes[std::size_t(i)].program->recordPlace, mode = modes[std::size_t(i)].mode.mode;
        int problems = l.entry.problems, right = l.entry.right;
        // The lesson's own record, where it has one, takes precedence over the counts in its
        // history line.
        if (l.record.size() == std::size_t(recordLength)) {
            const Results r = decodeResults(l.record.substr(std::size_t(key1Length + key2Length)));
            problems = r.at(place, mode, 1);
            right = r.at(place, mode, 2);
        }
        // The stored counts stop at 99 but the standing is worked out from the uncapped ones: 110
        // right of 120 is stored as 99 and 99, yet judged as 110 of 120.
        results.at(place, mode, 1) = int16_t(std::min(problems, 99));
        results.at(place, mode, 2) = int16_t(std::min(right, 99));
        results.at(place, mode, 5) = int16_t(standing(problems, right));
    }
}

void addClassStanding(const std::string& key1, const std::string& key2, Results& results) {
    const std::string child = childFolderName(key1, key2);
#ifdef __EMSCRIPTEN__
    // This waits until the page has finished copying; the reads below would otherwise miss the
    // files.
    pageFetchClassFiles(child.c_str());
    std::string scores;
    if (readWholeFile(std::string(classFolder) + "/" + recordFileName, scores) == 0) {
        const std::string k1 = rt::withoutTrailingBlanks(key1.substr(0, std::size_t(key1Length)));
        const std::string k2 = rt::withoutTrailingBlanks(key2.substr(0, std::size_t(key2Length)));
        // Only whole records are looked at, so a cut-off tail is ignored, and the first one with
        // both keys ends the search.
        for (std::size_t at = 0; at + std::size_t(recordLength) <= scores.size(); at += std::size_t(recordLength)) {
            const std::string r = scores.substr(at, std::size_t(recordLength));
            if (rt::withoutTrailingBlanks(r.substr(0, std::size_t(key1Length))) != k1 ||
                rt::withoutTrailingBlanks(r.substr(std::size_t(key1Length), std::size_t(key2Length))) != k2)
                continue;
            const Results theirs = decodeResults(r.substr(std::size_t(key1Length + key2Length)));
            for (const rt::ProgramMode& m : rt::scoredModes()) {
                const int place = m.program->recordPlace, mode = m.mode.mode;
                // A mode with problems already counted here keeps its own result; the three fields
                // are copied together so that counts and standing agree.
                if (results.at(place, mode, 1) == 0)
                    for (int e : {1, 2, 5}) results.at(place, mode, e) = theirs.at(place, mode, e);
            }
            break;
        }
    }
#endif
    const std::vector<ClassLesson> lessons = readClassLessons(classFolder, child);
    if (lessons.empty()) return;
    // A lesson played here after the class folder's (its line in history.csv) is the record's.
    History history;
    // A history that can't be read holds nothing back, so every class lesson may apply.
    if (!readHistory(historyFileName, history)) history = {};
    applyNewestLessons(lessons, results, lastLessonTimes(history, key1, key2));
}

}  // namespace lesson
