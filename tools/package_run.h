// Whole-program runs on the headless platform, started the way the package starts them:
// after `start` has built the shared pictures and word lists and `menu` has chosen the
// student and filled its two pictures. The gallery and the tests run programs this way.
#pragma once

#include <string>
#include <vector>

#include "runtime/platform/headless/headless.h"

namespace packagerun {

// The hand-over block `menu` finds when `start` hands over to it.
std::vector<uint8_t> startBlock();

// The hand-over block a lesson finds when `menu` starts it for this student.
std::vector<uint8_t> packageBlock(const std::string& studentName = "Kim", const std::string& studentKey = "Room 4");

// Runs `program` as the named program with `block` (by default packageBlock()).
rt::RunEnd runProgram(rt::HeadlessPlatform& platform, const std::string& name, void (*program)(),
                      std::vector<uint8_t> block = packageBlock());

}  // namespace packagerun
