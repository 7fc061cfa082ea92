// A headless machine with the word lists `start` fills, for tests of the lesson routines
// that do not need whole programs.
#pragma once

#include "lesson/lesson.h"
#include "longprod/longprod.h"
#include "tests/support/machine_fixture.h"

namespace testkit {

inline void fillWordLists() {
    auto& v = rt::shared();
    for (int i = 1; i <= 9; ++i) v.choiceLabels[std::size_t(i)] = std::to_string(i);
    const char* praise[] = {"Good work", "Good job", "That's it", "Nice work", "Well done", "Fantastic!"};
    for (int i = 0; i < 6; ++i) v.praiseWords[std::size_t(i + 1)] = praise[i];
    const char* ends[] = {"Play this game again.", "Play another game.", "Let someone else play.", "Exit to DOS."};
    for (int i = 0; i < 4; ++i) v.endChoices[std::size_t(i + 1)] = ends[i];
}

class LessonTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        fillWordLists();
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
