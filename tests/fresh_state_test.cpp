// Every program starts clean, as in a new process, however many programs ran in this one
// before it: the window runs the whole package in one process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/fresh_state.h"
#include "tests/support/temp_dir.h"

namespace {

const char* const programs[] = {"start", "menu", "longprod", "pointprod", "timesdrill", "factsheet", "prodsheet"};

// The summary from a process that has run nothing else.
std::string inNewProcess(const std::string& program, int seed) {
    testkit::TemporaryWorkingDirectory dir;
    std::string command = std::string(FRESH_PROGRAM) + " " + program + " " + std::to_string(seed);
    std::FILE* out = popen(command.c_str(), "r");
    if (!out) return "could not start " + command;
    std::string text;
    char buf[512];
    while (std::fgets(buf, sizeof buf, out)) text += buf;
    int status = pclose(out);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return status == 0 ? text : "failed: " + command;
}

std::string here(const std::string& program, int seed) {
    testkit::TemporaryWorkingDirectory dir;
    return testkit::programRunSummary(program, seed);
}

class FreshProgramState : public ::testing::TestWithParam<const char*> {};

TEST_P(FreshProgramState, AfterEveryProgramHasRunItRunsAsInANewProcess) {
    const std::string program = GetParam();
    for (int seed : {1, 2}) {
        const std::string fresh = inNewProcess(program, seed);
        // Every program, this one included, leaves what its storm made of its state.
        for (const char* other : programs) here(other, seed + 10);
        EXPECT_EQ(here(program, seed), fresh) << "after every program";
        EXPECT_EQ(here(program, seed), fresh) << "run twice in a row";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, FreshProgramState, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
