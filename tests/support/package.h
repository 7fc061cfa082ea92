// Whole-program runs for the tests, as the package starts them (tools/package_run.h).
#pragma once

#include "longprod/longprod.h"
#include "tests/support/temp_dir.h"
#include "tools/package_run.h"

namespace testkit {

using packagerun::startBlock;
using packagerun::packageBlock;
using packagerun::runProgram;

// A whole long multiplication lesson, answers only, three problems answered 999 each (all
// wrong), to its end menu.
inline rt::RunEnd runWrongAnswersLesson(rt::HeadlessPlatform& platform) {
    platform.typeText("2" "1" "4" "03" "999 " "999 " "999 ");
    return runProgram(platform, "longprod", longprod::runLongprod);
}

}  // namespace testkit
