// A headless machine with the word lists `start` fills, for tests of the lesson routines
// that do not need whole programs.
#pragma once

#include <optional>
#include <stdexcept>

#include "lesson/lesson.h"
#include "longprod/longprod.h"
#include "runtime/handover.h"
#include "tests/support/machine_fixture.h"
#include "tools/package_run.h"

namespace testkit {

// What `start` hands over, from its own data. Running start installs a machine of its own,
// so a test takes this before it starts its machine, then fills the lists from it.
inline const rt::HandOverValues& startValues() {
    static const rt::HandOverValues values = [] {
        const std::optional<rt::HandOverBlock> started = rt::decodeHandOver(packagerun::startBlock());
        if (!started) throw std::runtime_error("start's hand-over block does not decode");
        return started->values;
    }();
    return values;
}

// The word lists as start leaves them: the choice labels, praise words and end choices.
inline void fillWordLists(const rt::HandOverValues& started) {
    auto& v = rt::shared();
    v.choiceLabels = started.choiceLabels;
    v.praiseWords = started.praiseWords;
    v.endChoices = started.endChoices;
}

class LessonTest : public MachineTest {
protected:
    void SetUp() override {
        const rt::HandOverValues& started = startValues();
        MachineTest::SetUp();
        fillWordLists(started);
        lesson::beginProgram(longprod::form());
        lesson::state().studentName = "Kim";
    }
    void form(const lesson::Form& f) {
        std::string name = lesson::state().studentName;
        lesson::beginProgram(f);
        lesson::state().studentName = name;
    }
    // Runs a piece of program until it returns or the keys run out.
    rt::RunEnd run(const std::function<void()>& f) { return platform.run(f); }
};

}  // namespace testkit
