// The teacher's report on a year of a class: 100,000 history lines of 30 children, timed and
// measured (peak resident memory) as the results program itself, run from outside. Prints
// its figures beside their goals; asserts nothing.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lesson/history.h"
#include "lesson/record.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A class folder with `lines` scored lessons spread over a school year, and a line of
// facts.csv for each problem: the children get the facts right more often and faster as the
// year goes on.
void writeClassFolder(const std::string& folder, int lines) {
    const int children = 30;
    std::string scores;
    // Each child gets a record with empty results; the lessons themselves go in the history and
    // facts files. Names run from Pupil0 to Pupil29 and match those the loop below makes with i %
    // children.
    for (int c = 0; c < children; ++c) scores += lesson::encodeRecord("Room 12", "Pupil" + std::to_string(c), {});
    std::ofstream(folder + "/" + lesson::recordFileName, std::ios::binary) << scores;
    // Opening for output empties a file left by an earlier call, so the same folder can be filled
    // again with a different number of lines.
    std::ofstream history(folder + "/" + lesson::historyFileName, std::ios::binary);
    history << lesson::historyHeader << "\r\n";
    std::ofstream facts(folder + "/" + lesson::factsFileName, std::ios::binary);
    facts << lesson::factsHeader << "\r\n";
    const char* programs[] = {"timesdrill", "longprod", "pointprod"};
    const char* options[] = {"Speed Drill", "Answers Only", "Answers only"};
    // A fixed seed gives the same lessons on every run, so figures from different runs can be
    // compared. The unsigned arithmetic wraps without harm, and dividing by 65536 drops the low
    // bits, which vary least in such a generator; next(n) yields 0 to n - 1.
    unsigned seed = 1;
    auto next = [&](unsigned n) { return (seed = seed * 1103515245u + 12345u) / 65536u % n; };
    for (int i = 0; i < lines; ++i) {
        // Spreads the lines evenly over days 0 to 299. The product must fit an int: at 100,000
        // lines it stays just under 30 million.
        const int day = i * 300 / lines, program = int(next(3));
        char time[40];
        // Months of 28 days keep every date valid: day 299 becomes month 1 + 10 and day 1 + 19, so
        // 2026-11-20.
        std::snprintf(time, sizeof time, "2026-%02d-%02dT10:%02d:00+01:00", 1 + day / 28 % 12, 1 + day % 28, i % 60);
        const std::string name = "Pupil" + std::to_string(i % children);
        lesson::HistoryEntry e{time, "Room 12", name, programs[program], options[program], 20, 0, 300, {}};
        const unsigned skill = unsigned(day / 3 + i % children);  // grows over the year, differs by child
        for (int k = 0; k < 20; ++k) {
            const int a = int(next(10)), b = int(next(10));
            const std::string problem = program == 0 ? std::to_string(a) + "x" + std::to_string(b) : "573x46";
            // Skill runs from 0 to 99 + 29 = 128, so the chance of a right answer starts at 30 in
            // 130 and is certain from skill 100 on.
            const bool right = next(130) < 30 + skill;
            if (!right) e.missed.push_back(problem);
            // At skill 0 an answer takes from 0.8 to about 15.8 s, at skill 128 at most about 4.4
            // s; the long multiplications add 40 s.
            const int ms = int(800 + next(6000) * 100 / (40 + skill)) + (program == 0 ? 0 : 40000);
            facts << lesson::factsLine({time, e.className, e.name, e.program, e.option, problem,
                                        right ? std::to_string(a * b) : "1", right ? 1 : 0, ms});
        }
        // Set only now, when the missed list is complete, so that the history line agrees with its
        // 20 lines of facts.
        e.right = 20 - int(e.missed.size());
        history << lesson::historyLine(e);
    }
}

struct Run {
    double ms = 0;
    long peakKb = 0;
    int status = -1;
};

// Runs the results program once in a child process and waits for it; the time covers fork, exec
// and exit as well as the report.
Run runReport(const std::string& folder) {
    // Text still buffered here would be copied into the child and written a second time when its
    // stdout is reopened.
    std::fflush(stdout);
    const auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        // The program finds the class files in, and writes report.pdf to, its current folder. A
        // failed step leaves through _exit with 127, so the child never goes on into the parent's
        // code.
        if (chdir(folder.c_str()) != 0) _exit(127);
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) _exit(127);
        execl(RESULTS_PROGRAM, RESULTS_PROGRAM, "--out", "report.pdf", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // wait4 gives the usage of this child, where getrusage for children would give the largest of
    // all the runs so far.
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Run r;
    r.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    r.peakKb = usage.ru_maxrss;
    // An exit code exists only after a normal exit; a run ended by a signal is reported as -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

int main() {
    const fs::path folder = fs::temp_directory_path() / ("bench-results-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::printf("\n| %-62s | %-18s | %-12s |\n", "Measure", "Result", "Goal");
    std::printf("|%s|%s|%s|\n", std::string(64, '-').c_str(), std::string(20, '-').c_str(),
                std::string(14, '-').c_str());
    // BENCH_RESULTS_KEEP=FOLDER keeps a class's year of 3,000 lessons there, with its report.
    if (const char* keep = std::getenv("BENCH_RESULTS_KEEP")) {
        fs::create_directories(keep);
        // This folder is separate from the timed one and is not removed at the end.
        writeClassFolder(keep, 3000);
        std::printf("report of 3,000 lessons: %s\n", runReport(keep).status == 0 ? "written" : "failed");
    }
    // With 20 problems a lesson, the larger size also means 2,000,000 lines of facts.
    for (int lines : {10000, 100000}) {
        writeClassFolder(folder.string(), lines);
        std::vector<Run> runs;
        for (int i = 0; i < 3; ++i) runs.push_back(runReport(folder.string()));
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
        // The middle of exactly three sorted runs; the memory and status printed belong to that
        // same run.
        const Run& median = runs[1];
        char what[80], result[40];
        std::snprintf(what, sizeof what, "class report, %d history lines of 30 children (median)", lines);
        // Linux gives the peak in kilobytes, hence the division by 1024.
        std::snprintf(result, sizeof result, "%.0f ms, %.1f MB%s", median.ms, double(median.peakKb) / 1024.0,
                      median.status == 0 ? "" : " (failed!)");
        std::printf("| %-62s | %18s | %-12s |\n", what, result, lines == 100000 ? "0.3 s, 30 MB" : "");
    }
    fs::remove_all(folder);
    return 0;
}
