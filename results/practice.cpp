// Practice sheets: factsheet's multiplication sheet made of the facts a child missed.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "results/results.h"
#include "runtime/platform/files.h"
#include "runtime/platform/headless.h"
#include "runtime/runtime.h"
#include "worksheets/factsheet.h"

namespace results {

namespace {

constexpr int sheetFacts = 72, fewestFacts = 8;

// Entries run from 1 for 0 x 0 to 100 for 9 x 9; 7 x 8 gives 79.
int entryOf(int a, int b) { return 10 * a + b + 1; }

}  // namespace

std::vector<int> practiceFacts(const Child& child) {
    std::vector<lesson::HistoryEntry> recent;
    // Walks back from the newest lesson; lessons of other programs are passed over and don't use
    // up the ten.
    for (auto e = child.lessons.rbegin(); e != child.lessons.rend() && int(recent.size()) < recentLessons; ++e)
        if (e->program == "timesdrill") recent.push_back(*e);
    const FactCounts counts = missedFacts(recent);
    std::vector<std::pair<int, int>> facts;
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b)
            if (counts[std::size_t(a)][std::size_t(b)] > 0) facts.push_back({a, b});
    // Must come before the sheet is filled, where the number of facts is a divisor.
    if (facts.empty()) return {};
    // Too few to fill a sheet with variety: the facts next to them in the same tables.
    const std::vector<std::pair<int, int>> missed = facts;
    // Widens step by step around each missed fact, keeping a. With only 7 x 8 missed, b = 7, 9, 6,
    // 5, 4, 3 and 2 are added, which makes eight. The loop walks the copy because push_back may
    // move the elements of facts.
    for (int d = 1; d <= 9 && int(facts.size()) < fewestFacts; ++d)
        for (const auto& [a, b] : missed)
            for (int nb : {b - d, b + d})
                if (nb >= 0 && nb <= 9 && int(facts.size()) < fewestFacts &&
                    std::find(facts.begin(), facts.end(), std::pair{a, nb}) == facts.end())
                    facts.push_back({a, nb});
    std::vector<int> entries;
    for (int i = 0; i < sheetFacts; ++i) {
        // The facts take turns: eight facts appear nine times each; of ten, the first two appear
        // eight times and the others seven.
        const auto& [a, b] = facts[std::size_t(i) % facts.size()];
        entries.push_back(entryOf(a, b));
    }
    return entries;
}

std::string practiceStream(const std::vector<const Child*>& children, std::time_t today) {
    rt::HeadlessPlatform platform;
    std::tm t{};
    localtime_r(&today, &t);
    // tm counts years from 1900 and months from 0.
    platform.setDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    rt::startMachine(platform, "results");
    rt::seedRandom();
    factsheet::readFactTables();
    for (const Child* child : children) {
        std::vector<int> entries = practiceFacts(*child);
        // A child who missed nothing gets no sheet; on an empty list the size() - 1 below would
        // also wrap around.
        if (entries.empty()) continue;
        // Shuffles from the back, swapping each entry with one at or before it; min keeps the
        // index in range should the product reach i + 1.
        for (std::size_t i = entries.size() - 1; i > 0; --i)
            std::swap(entries[i], entries[std::min(i, std::size_t(rt::random() * double(i + 1)))]);
        factsheet::setOrder(entries);
        factsheet::printMultiplicationFacts({"MULTIPLICATION FACTS PRACTICE", "MULTIPLICATION FACTS PRACTICE ANSWERS"},
                                            child->name);
        rt::endPrintJob();
    }
    std::string stream;
    for (const rt::PrintJob& job : platform.printJobs()) stream += job.stream;
    return stream;
}

std::string writeWhole(const std::string& path, const std::function<int(int)>& write) {
    // Kept in the same folder as the target, since rename cannot cross file systems.
    std::string temporary = path + ".part-XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
    // The umask can only be read by setting it, so it is put back at once. mkstemp makes the file
    // private to its owner; fchmod then gives it the mode of an ordinary new file, 0644 under a
    // umask of 022.
    const mode_t mask = umask(0);
    umask(mask);
    int error = fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    if (!error) error = write(fd);
    // EINVAL means the descriptor's kind has no sync, which is not a failed write. The first error
    // is the one kept, and close runs in either case.
    if (!error && fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (close(fd) != 0 && !error) error = errno;
    // Replaces an existing file in one step, so a reader finds the old contents or the new, not a
    // mixture.
    if (!error && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error) {
        unlink(temporary.c_str());
        return "cannot write " + path + ": " + std::strerror(error);
    }
    return "";
}

std::string writeFileWhole(const std::string& path, const std::string& bytes) {
    return writeWhole(path, [&](int fd) { return rt::writeAll(fd, bytes.data(), bytes.size()); });
}

}  // namespace results
