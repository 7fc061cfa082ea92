// Practice sheets: factsheet's multiplication sheet made of the facts a child missed, and
// prodsheet's long multiplication sheet of new problems the sizes of those missed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "results/results.h"
#include "runtime/platform/posix/files.h"
#include "runtime/platform/typed_text.h"
#include "runtime/runtime.h"
#include "worksheets/factsheet.h"
#include "worksheets/prodsheet.h"

namespace results {

namespace {

constexpr int sheetFacts = 72, fewestFacts = 8;

// Entries run from 1 for 0 x 0 to 100 for 9 x 9; 7 x 8 gives 79.
int entryOf(int a, int b) { return 10 * a + b + 1; }

}  // namespace

// Facts with a factor 0 or 1 are easy; a sheet short of missed facts is filled with the facts
// nearest them instead, the turned-around fact first.
bool isEasy(int a, int b) { return a < 2 || b < 2; }

// The facts to practise, the most needed first: from facts.csv those missed, then those
// slow; without answers there, those missed in the last lessons of the history.
std::vector<std::pair<int, int>> factsToPractise(const Child& child) {
    std::vector<std::pair<int, int>> facts;
    if (child.factAnswers) {
        const lesson::FactFluency& fluency = child.fluency;
        for (lesson::Fluency state : {lesson::Fluency::missed, lesson::Fluency::slow})
            for (int a = 0; a < 10; ++a)
                for (int b = 0; b < 10; ++b)
                    if (fluency.state(a, b) == state) facts.push_back({a, b});
        return facts;
    }
    FactCounts counts{};
    for (const lesson::HistoryEntry& e : child.drills) countMissedFacts(e, counts);
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b)
            if (counts[std::size_t(a)][std::size_t(b)] > 0) facts.push_back({a, b});
    return facts;
}

std::vector<int> practiceFacts(const Child& child) {
    std::vector<std::pair<int, int>> facts = factsToPractise(child);
    if (facts.empty()) return {};
    const std::vector<std::pair<int, int>> missed = facts;
    auto add = [&](int a, int b) {
        if (int(facts.size()) < fewestFacts && a >= 0 && a <= 9 && b >= 0 && b <= 9 && !isEasy(a, b) &&
            std::find(facts.begin(), facts.end(), std::pair{a, b}) == facts.end())
            facts.push_back({a, b});
    };
    for (const auto& [a, b] : missed) add(b, a);
    // Then a step away in either factor, two steps, and so on, a missed fact at a time.
    for (int d = 1; d <= 16 && int(facts.size()) < fewestFacts; ++d)
        for (const auto& [a, b] : missed)
            for (int da = -d; da <= d; ++da)
                for (int db : {-(d - std::abs(da)), d - std::abs(da)}) add(a + da, b + db);
    std::vector<int> entries;
    for (int i = 0; i < sheetFacts; ++i) {
        const auto& [a, b] = facts[std::size_t(i) % facts.size()];
        entries.push_back(entryOf(a, b));
    }
    return entries;
}

namespace {

// The number of the digits `text` is made of, none leading 0; 0 for anything else.
int digitCount(const std::string& text) {
    if (text.empty() || text[0] == '0' || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    return int(text.size());
}

// A number of `digits` digits that is at least 2.
int drawFactor(int digits, std::mt19937& chance) {
    int low = 1;
    for (int d = 1; d < digits; ++d) low *= 10;
    return std::uniform_int_distribution<int>(std::max(low, 2), 10 * low - 1)(chance);
}

ProductProblem problemOf(const std::string& text) {
    const std::size_t x = text.find('x');
    return {std::atoi(text.substr(0, x).c_str()), std::atoi(text.substr(x + 1).c_str())};
}

}  // namespace

bool problemSizes(const std::string& problem, int& largeDigits, int& smallDigits) {
    const std::size_t x = problem.find('x');
    if (x == std::string::npos) return false;
    largeDigits = digitCount(problem.substr(0, x));
    smallDigits = digitCount(problem.substr(x + 1));
    return largeDigits >= 2 && largeDigits <= 5 && smallDigits >= 1 && smallDigits <= 2;
}

std::vector<ProductProblem> practiceProblems(const Child& child, std::mt19937& chance) {
    std::vector<std::pair<int, int>> sizes;
    std::vector<ProductProblem> missed;
    for (const std::string& problem : child.missedProblems)
        if (int large, small; problemSizes(problem, large, small)) {
            sizes.push_back({large, small});
            missed.push_back(problemOf(problem));
        }
    if (sizes.size() > mostPracticeProblems) sizes.erase(sizes.begin(), sizes.end() - mostPracticeProblems);
    const std::size_t count = (sizes.size() + 2) / 3 * 3;
    std::vector<ProductProblem> problems;
    while (problems.size() < count) {
        const auto& [large, small] = sizes[problems.size() % sizes.size()];
        // Each size has at least 8 x 90 problems, and fewer than 40 are to be left out.
        ProductProblem p;
        do p = {drawFactor(large, chance), drawFactor(small, chance)};
        while (std::find(missed.begin(), missed.end(), p) != missed.end() ||
               std::find(problems.begin(), problems.end(), p) != problems.end());
        problems.push_back(p);
    }
    return problems;
}

bool hasPractice(const Child& child) {
    if (!practiceFacts(child).empty()) return true;
    int large, small;
    return std::any_of(child.missedProblems.begin(), child.missedProblems.end(),
                       [&](const std::string& p) { return problemSizes(p, large, small); });
}

std::string practiceStream(const std::vector<const Child*>& children, std::time_t today) {
    std::tm t{};
    localtime_r(&today, &t);
    char isoDate[16];
    std::strftime(isoDate, sizeof isoDate, "%Y-%m-%d", &t);
    // The same day's sheets come out the same.
    std::mt19937 chance(uint32_t(today / 86400));
    factsheet::readFactTables();
    // The printer prints ASCII: names as sign-in would have typed them.
    auto nameOf = [&](const Child* child) {
        for (const Child* other : children)
            if (other != child && sameKey(other->name, child->name))
                return rt::plainText(child->name + ", " + child->className);
        return rt::plainText(child->name);
    };
    // The problems drawn apart from the facts, so that each sheet is the same with or without the other.
    std::mt19937 problemChance(uint32_t(today / 86400) ^ 0x5eed);
    rt::PrinterStream stream;
    for (const Child* child : children) {
        if (std::vector<int> entries = practiceFacts(*child); !entries.empty()) {
            std::shuffle(entries.begin(), entries.end(), chance);
            factsheet::setOrder(entries);
            factsheet::printMultiplicationFacts(
                stream, {"MULTIPLICATION FACTS PRACTICE", "MULTIPLICATION FACTS PRACTICE ANSWERS", isoDate},
                nameOf(child));
        }
        std::vector<prodsheet::Problem> problems;
        int largeDigits = 2;
        for (const ProductProblem& p : practiceProblems(*child, problemChance)) {
            problems.push_back({p.multiplier, p.multiplicand, p.multiplier * p.multiplicand});
            largeDigits = std::max(largeDigits, int(std::to_string(p.multiplicand).size()));
        }
        if (!problems.empty())
            prodsheet::printLongMultiplication(
                stream, problems, largeDigits,
                {"LONG MULTIPLICATION PRACTICE", "LONG MULTIPLICATION PRACTICE", isoDate}, nameOf(child));
    }
    return stream.take();
}

bool looksLikePdf(const std::string& start) { return start.rfind("%PDF-", 0) == 0; }
bool looksLikeSummaryCsv(const std::string& start) { return start.rfind("class,name,", 0) == 0; }

namespace {

// Whether `path` may take the new file: free, or a plain file of ours of the same kind.
// Anything else (a folder, a link, a device, another kind of file) stays as it is.
std::string refusal(const std::string& path, const std::function<bool(const std::string&)>& ours) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? "" : "cannot write " + path + ": " + std::strerror(errno);
    if (S_ISLNK(st.st_mode)) return "will not write over " + path + ": it is a link";
    if (!S_ISREG(st.st_mode)) return "will not write over " + path + ": it is not a file";
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    char start[64] = {};
    const ssize_t n = fd < 0 ? -1 : read(fd, start, sizeof start);
    if (fd >= 0) close(fd);
    if (n < 0 || !ours(std::string(start, std::size_t(n))))
        return "will not write over " + path +
               ": it is not a file this program wrote (choose another name, or remove it first)";
    return "";
}

}  // namespace

std::string writeWhole(const std::string& path, const std::function<int(int)>& write,
                       const std::function<bool(const std::string&)>& ours) {
    if (std::string no = refusal(path, ours); !no.empty()) return no;
    std::string temporary = path + ".part-XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
    const mode_t mask = umask(0);
    umask(mask);
    int error = fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    if (!error) error = write(fd);
    if (!error && fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (close(fd) != 0 && !error) error = errno;
    // Looked at again just before the rename: what took the name meanwhile is not replaced.
    std::string no = error ? "" : refusal(path, ours);
    if (!error && no.empty() && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error || !no.empty()) {
        unlink(temporary.c_str());
        return no.empty() ? "cannot write " + path + ": " + std::strerror(error) : no;
    }
    return "";
}

std::string writeFileWhole(const std::string& path, const std::string& bytes,
                           const std::function<bool(const std::string&)>& ours) {
    return writeWhole(
        path, [&](int fd) { return rt::writeAll(fd, bytes.data(), bytes.size()); }, ours);
}

}  // namespace results
