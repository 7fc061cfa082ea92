// Whole-program runs for the tests, as the package starts them (tools/package_run.h).
#pragma once

#include "tests/support/temp_dir.h"
#include "tools/package_run.h"

namespace testkit {

using packagerun::startBlock;
using packagerun::packageBlock;
using packagerun::runProgram;

}  // namespace testkit
