// Runs of the worksheet programs as menu starts them, with the printer stream of each job
// cut into its lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "runtime/platform/headless/headless.h"
#include "tests/support/package.h"
#include "tests/support/screen_reader.h"
#include "tests/support/temp_dir.h"

namespace testkit {

// How closely a stream's line ends are checked: it must always end with CR LF; with
// `pairedOnly` no CR or LF may stand alone inside a line either.
enum class LineEnds { atTheEnd, pairedOnly };

// A printer stream cut into its lines at CR LF.
inline std::vector<std::string> printerLines(const std::string& stream, LineEnds check = LineEnds::pairedOnly) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = stream.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(stream.substr(at, end - at));
    EXPECT_EQ(at, stream.size()) << "the stream does not end with a line end";
    if (check == LineEnds::pairedOnly) {
        for (const std::string& line : lines)
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a lone CR or LF in: " << line;
    }
    return lines;
}

// The line as it lies in printer columns: the double-width character takes none.
inline std::string printerColumns(const std::string& line) {
    std::string s = line;
    s.erase(std::remove(s.begin(), s.end(), '\x0e'), s.end());
    return s;
}

// A worksheet program run afresh for every play(), on 7 March 2026, with the random values,
// the print failure and the printer's report the test has set.
class WorksheetTest : public ::testing::Test {
protected:
    WorksheetTest(std::string program, void (*run)(), LineEnds lineCheck)
        : program_(std::move(program)), run_(run), lineCheck_(lineCheck) {}

    // Puts the program's own state back as a fresh start would find it.
    virtual void resetProgram() {}

    rt::RunEnd play(const std::string& keys) {
        resetProgram();
        platform = std::make_unique<rt::HeadlessPlatform>();
        platform->setDate(2026, 3, 7);
        platform->setRandomValues(randoms);
        if (!printFailure.empty()) platform->setPrintFailure(printFailure);
        if (!papersFolder.empty()) platform->setPapersFolder(papersFolder);
        platform->setPrinterReport(printerReport, printerFault);
        platform->typeText(keys);
        end = runProgram(*platform, program_, run_);
        return end;
    }
    std::string row(int r) const { return rowText(platform->lastFrame(), r); }
    // The lines of the one job the run printed.
    std::vector<std::string> onlyJob() {
        EXPECT_EQ(platform->printJobs().size(), 1u);
        if (platform->printJobs().empty()) return {};
        EXPECT_EQ(platform->printJobs()[0].program, program_);
        return printerLines(platform->printJobs()[0].stream, lineCheck_);
    }

    TemporaryWorkingDirectory dir;  // where the printed sheets are logged
    std::vector<double> randoms;
    std::string printFailure;
    std::string papersFolder;   // where jobs are kept ("printouts" when empty)
    std::string printerReport;  // what the printer makes of each job (none by default)
    bool printerFault = false;
    std::unique_ptr<rt::HeadlessPlatform> platform;
    rt::RunEnd end;

private:
    std::string program_;
    void (*run_)();
    LineEnds lineCheck_;
};

}  // namespace testkit
