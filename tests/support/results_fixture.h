// The teacher's results as the tests see them: a class folder of records and history
// lines, the program run without a shell, and the report read back with pdftotext.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lesson/history.h"
#include "results/results.h"
#include "tests/support/scores_file.h"
#include "tests/support/temp_dir.h"

namespace resultstest {

// Runs a program without a shell; its exit status and what it printed on both streams.
struct Ran {
    int status = -1;
    std::string output;
};
// `folder`, when given, is the working directory; `caller` the launcher's MULTIPLICATION_CALLER_DIR.
inline Ran runTool(std::vector<std::string> args, const std::string& folder = "", const std::string& caller = "") {
    // The name is fixed before the fork, so parent and child agree on it, and the process id keeps
    // test processes running side by side apart. A file, unlike a pipe, can't fill up and block
    // the child while the parent waits.
    std::string outPath =
        (std::filesystem::temp_directory_path() / ("results-test-" + std::to_string(getpid()) + ".out")).string();
    pid_t pid = fork();
    if (pid == 0) {
        FILE* out = std::freopen(outPath.c_str(), "w", stdout);
        // Both streams share one open file and one offset, so neither overwrites the other. Status
        // 127 marks a failed setup as well as a program that could not be started.
        if (!out || dup2(fileno(stdout), 2) < 0) _exit(127);
        // This comes before execvp, so a relative program path containing a slash is looked up
        // from `folder`.
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
        // Without a caller the variable is removed, or a value inherited from the test's own
        // environment would reach the program.
        if (caller.empty()) unsetenv("MULTIPLICATION_CALLER_DIR");
        else setenv("MULTIPLICATION_CALLER_DIR", caller.c_str(), 1);
        std::vector<char*> argv;
        // The pointers refer to the strings in args, which stay unchanged until execvp. args needs
        // at least the program's name, since argv[0] is what gets run.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the exit handlers and buffered output the
        // child copied from the test process.
        _exit(127);
    }
    Ran r;
    int status = 0;
    // Waiting first means the output file is complete when it is read.
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status and gives -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(outPath);
    r.output.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(outPath);
    return r;
}

// `day` is spliced into the time as it stands, so it needs two digits, "01" rather than "1". Class
// and duration are the same for each entry made here.
inline lesson::HistoryEntry lessonLine(const std::string& day, const std::string& name, const std::string& program,
                                       const std::string& option, int problems, int right,
                                       std::vector<std::string> missed) {
    return {"2026-11-" + day + "T10:00:00+01:00", "Room 12", name, program, option, problems, right, 120, std::move(missed)};
}

// Room 12: Kim with three lessons and a worksheet, Ana with one; Pat in another class.
class ResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("scores.DAT", testkit::scoresRecord("Room 12", "Kim", "1008" "0504" "0000" "1009" "0000" + std::string(12, '0')) +
                                    testkit::scoresRecord("Room 12", "Ana", "0000" "2010" + std::string(24, '0')) +
                                    testkit::scoresRecord("Room 9", "Pat", "0505" + std::string(28, '0')));
        std::string history = std::string(lesson::historyHeader) + "\r\n";
        for (const auto& e : lessons()) history += lesson::historyLine(e);
        history += lesson::historyLine({"2026-11-04T09:00:00+01:00", "Room 12", "Kim", "factsheet", "Multiplication Facts", 72, -1, 0, {}});
        // The torn line stops inside the name and has no line ending; a reader that accepted it
        // would find an extra student "Ki" in Room 12.
        dir.write("history.csv", history + "2026-11-05T09:00:00+01:00,Room 12,Ki");  // and a torn line
    }
    // Kim's entries add up to 30 problems with 23 right. 7x8 is missed three times over two
    // lessons and 8x7 once, so a count that ignores the order of factors gives 4 instead of 3.
    // Ana's entry follows a later one of Kim's, so the file is not in order of time.
    static std::vector<lesson::HistoryEntry> lessons() {
        return {
            lessonLine("01", "Kim", "timesdrill", "Do it yourself", 10, 6, {"7x8", "6x9", "7x8", "3x4"}),
            lessonLine("02", "Kim", "longprod", "Answers Only", 10, 9, {"573x46"}),
            lessonLine("03", "Kim", "timesdrill", "Do it yourself", 10, 8, {"7x8", "8x7"}),
            lessonLine("02", "Ana", "timesdrill", "Speed Drill", 20, 10, {"9x9"}),
        };
    }
    // ASSERT_ macros need a function returning void, so a failure here is recorded and the test
    // carries on with whatever `data` holds.
    results::DataFolder read(const std::string& className = "Room 12") {
        results::DataFolder data;
        std::string error;
        EXPECT_TRUE(results::readDataFolder(dir.path(), data, error)) << error;
        EXPECT_TRUE(results::selectClass(data, className, error)) << error;
        return data;
    }
    std::string report(const std::string& className = "Room 12") {
        const std::string path = dir.path() + "/report.pdf";
        // An empty string from writeWhole means success; any other text fails the expectation. The
        // folder is read inside the callback, when the writer asks for the report.
        EXPECT_EQ(results::writeWhole(
                      path, [&](int fd) { return results::writeReportPdf(fd, read(className), 1795000000); },
                      results::looksLikePdf),
                  "");
        return path;
    }
    Ran run(std::vector<std::string> args) {
        args.insert(args.begin(), RESULTS_PROGRAM);
        return runTool(args);
    }
    // pdftotext of one page, with its layout.
    std::string pageText(const std::string& pdf, int page) {
        // The final "-" sends the text to standard output, where runTool collects it together with
        // any warnings.
        Ran r = runTool({"pdftotext", "-layout", "-f", std::to_string(page), "-l", std::to_string(page), pdf, "-"});
        EXPECT_EQ(r.status, 0) << r.output;
        return r.output;
    }
    testkit::TemporaryWorkingDirectory dir;
};

}  // namespace resultstest
