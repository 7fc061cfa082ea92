// One program of the package run under a storm of keys, summed up so that two runs can be
// told apart: how it ended, what it showed, sounded, printed, handed on and wrote. The same
// program and seed give the same summary in a new process and, when every program starts
// clean, in a process that has run the whole package before.
#pragma once

#include <string>

namespace testkit {

// Runs `program` (any program of the package, from the block menu hands a lesson) with
// seeded random keys on a fresh headless platform, in the working directory.
std::string programRunSummary(const std::string& program, int seed);

}  // namespace testkit
