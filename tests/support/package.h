// Whole-program runs for the tests, as the package starts them (tools/package_run.h).
#pragma once

#include "lesson/detail/record_faults.h"
#include "longprod/longprod.h"
#include "tests/support/temp_dir.h"
#include "tools/package_run.h"

namespace testkit {

using packagerun::startBlock;
using packagerun::packageBlock;
using packagerun::runProgram;

// A whole long multiplication lesson, answers only, three problems answered 999 each (all
// wrong), to its end menu; record faults injected for it are lifted again afterwards.
inline rt::RunEnd runWrongAnswersLesson(rt::HeadlessPlatform& platform) {
    platform.typeText("2" "1" "4" "03" "999 " "999 " "999 ");
    rt::RunEnd end = runProgram(platform, "longprod", longprod::runLongprod);
    lesson::detail::failRecordWrites(0);
    return end;
}

}  // namespace testkit
