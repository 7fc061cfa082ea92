// scores.DAT under a class: how long a lesson takes to save its record while 30 others
// save at the same moment, and how long menu's look-up takes on a file of 100,000 records.
// Prints its figures beside their goals; asserts nothing.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lesson/lesson.h"
#include "lesson/record.h"
#include "runtime/platform/headless/headless.h"
#include "runtime/runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Builds a fixed-length record with no line end: 15 characters of class, 7 of name and 32 zeros,
// 54 in all. S100000 just fills the name; a longer number would be cut by resize.
std::string record(int n) {
    std::string key = "Room " + std::to_string(n % 97), name = "S" + std::to_string(n);
    key.resize(15, ' ');
    name.resize(7, ' ');
    return key + name + std::string(32, '0');
}

// One round: 31 lessons let go at once; each one's time from the start to its record saved.
std::vector<double> saveRound(int lessons) {
    // Lessons report on `ready` that they have started up, wait on `go`, and send their
    // milliseconds back on `times`.
    int go[2], times[2], ready[2];
    if (::pipe(go) != 0 || ::pipe(times) != 0 || ::pipe(ready) != 0) return {};
    std::vector<pid_t> children;
    for (int i = 0; i < lessons; ++i) {
        pid_t child = ::fork();
        if (child == 0) {
            ::close(go[1]);
            // Starting the machine comes before the ready byte, so it is not part of the measured
            // time.
            rt::HeadlessPlatform platform;
            rt::startMachine(platform, "longprod");
            lesson::beginProgram({});
            // Nothing is ever written to `go`: the read returns when its last write end closes,
            // which is why each child closes its own copy first.
            char c = 'r';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(go[0], &c, 1);
            Clock::time_point start = Clock::now();
            lesson::RecordSession session;
            bool saved = session.open("Room 4", "K" + std::to_string(i)).ok();
            lesson::Results r = session.results();
            r.at(2, 2, 1) = 10;
            saved = saved && session.write(r).ok();
            // A failed save is sent as -1. A double is far smaller than what a pipe writes in one
            // piece, so times from different lessons cannot mix.
            double ms = saved ? msSince(start) : -1;
            (void)!::write(times[1], &ms, sizeof ms);
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(times[1]);
    ::close(ready[1]);
    // One byte from each lesson shows that all are waiting; closing go[1] then releases them
    // together.
    char c;
    for (int waiting = 0; waiting < lessons && ::read(ready[0], &c, 1) == 1;) ++waiting;
    ::close(ready[0]);
    ::close(go[1]);
    std::vector<double> out;
    // Times arrive in the order lessons finish. The loop ends when the last child exits, and only
    // because the parent has closed its own times[1].
    double ms;
    while (::read(times[0], &ms, sizeof ms) == sizeof ms) out.push_back(ms);
    ::close(times[0]);
    for (pid_t c : children) ::waitpid(c, nullptr, 0);
    return out;
}

// For an even count this takes the upper of the two middle values: the 11th of 20 look-ups.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "bench-scores-XXXXXX").string();
    // mkdtemp writes the folder's final name over the X's, so it needs the string's own buffer.
    if (!::mkdtemp(folder.data())) return 1;
    // scores.DAT is named without a folder, and the forked lessons inherit this one.
    fs::current_path(folder);

    std::vector<double> saves;
    for (int round = 0; round < 5; ++round) {
        // Every round starts without the file; five rounds of 31 give up to 155 times.
        fs::remove("scores.DAT");
        std::vector<double> r = saveRound(31);
        saves.insert(saves.end(), r.begin(), r.end());
    }
    const double worstSave = saves.empty() ? 0 : *std::max_element(saves.begin(), saves.end());
    // A -1 would not show in the maximum, so failed saves are looked for separately.
    const bool allSaved = std::none_of(saves.begin(), saves.end(), [](double v) { return v < 0; });

    {
        std::FILE* f = std::fopen("scores.DAT", "wb");
        // Counting from 1 makes n the record's place in the file, which the look-up below checks.
        for (int n = 1; n <= 100000; ++n) std::fputs(record(n).c_str(), f);
        std::fclose(f);
    }
    // Started after the last fork, so no lesson inherits this machine.
    rt::HeadlessPlatform platform;
    rt::startMachine(platform, "menu");
    std::vector<double> lookUps;
    for (int i = 0; i < 20; ++i) {
        Clock::time_point start = Clock::now();
        // 100000 % 97 is 90, so this asks for S100000 in Room 90, the last record written. Any
        // other number found counts as -1.
        lesson::FoundRecord found = lesson::lookUpRecord("Room " + std::to_string(100000 % 97), "S100000");
        lookUps.push_back(found.number == 100000 ? msSince(start) : -1);
    }
    // Steps out of the folder before it is deleted.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);

    std::printf("\n| %-62s | %-18s | %-12s |\n", "Measure", "Result", "Goal");
    std::printf("|%s|%s|%s|\n", std::string(64, '-').c_str(), std::string(20, '-').c_str(), std::string(14, '-').c_str());
    char result[64];
    std::snprintf(result, sizeof result, "%.1f / %.1f ms%s", median(saves), worstSave, allSaved ? "" : " (lost!)");
    std::printf("| %-62s | %18s | %-12s |\n", "a lesson saving with 30 others at once (median / slowest)", result,
                "under 50 ms");
    std::snprintf(result, sizeof result, "%.1f ms", median(lookUps));
    std::printf("| %-62s | %18s | %-12s |\n", "menu's look-up, 100,000 records, the last one (median)", result,
                "under 30 ms");
    return 0;
}
