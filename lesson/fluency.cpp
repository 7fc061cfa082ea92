/*
 * Keeps the latest few answers to each one-digit multiplication fact and judges from them how well
 * the fact is known. Answers may arrive in any order, since add sorts each into its place by time.
 * known_ counts the facts in the known state and is right only because add updates it around every
 * change.
 */
#include "lesson/fluency.h"

#include <algorithm>
#include <cerrno>

namespace lesson {

// "7x8" gives 7 and 8; "12x3" is refused for its length. `a` and `b` are left alone on false.
bool factOf(std::string_view problem, int& a, int& b) {
    if (problem.size() != 3 || problem[1] != 'x') return false;
    if (problem[0] < '0' || problem[0] > '9' || problem[2] < '0' || problem[2] > '9') return false;
    a = problem[0] - '0';
    b = problem[2] - '0';
    return true;
}

void FactFluency::add(const FactEntry& e) {
    int a = 0, b = 0;
    if (factOf(e.problem, a, b)) add(a, b, e.time, e.right == 1, e.ms);
}

void FactFluency::add(int a, int b, std::string_view time, bool right, int ms) {
    Latest& list = latest_[std::size_t(a)][std::size_t(b)];
    // The fact's old state is taken off the count before the list changes and its new state added
    // at the end, so both lines must stay on every path.
    known_ -= state(a, b) == Fluency::known;
    // After those of the same time: the file keeps a lesson's answers in the order asked.
    std::size_t at = list.count;
    while (at > 0 && time < list.answers[at - 1].time) --at;
    // An answer older than everything in a full list is dropped.
    if (at > 0 || list.count < fluencyAnswers) {
        if (list.count == fluencyAnswers) {
            // The oldest goes: its place is the one the new answer takes, after shifting down.
            std::rotate(list.answers.begin(), list.answers.begin() + 1, list.answers.begin() + std::ptrdiff_t(at));
            // With `at` 2, answer 1 has moved to place 0 and the new one overwrites the oldest at
            // place 1.
            --at;
        } else {
            // Brings the unused slot after the last answer down to `at`, moving the later answers
            // up by one.
            std::rotate(list.answers.begin() + std::ptrdiff_t(at), list.answers.begin() + std::ptrdiff_t(list.count),
                        list.answers.begin() + std::ptrdiff_t(list.count) + 1);
            ++list.count;
        }
        Answer& x = list.answers[at];
        x.time.assign(time);
        x.right = right;
        x.ms = ms;
    }
    known_ += state(a, b) == Fluency::known;
}

Fluency FactFluency::state(int a, int b) const {
    const Latest& list = latest_[std::size_t(a)][std::size_t(b)];
    if (list.count == 0) return Fluency::notAsked;
    Fluency state = Fluency::known;
    for (std::size_t i = 0; i < list.count; ++i) {
        const Answer& x = list.answers[i];
        // One wrong answer outweighs any slow ones, so the loop goes on after a slow answer in
        // case a miss follows.
        if (!x.right) return Fluency::missed;
        if (x.ms > fluentMs_) state = Fluency::slow;
    }
    return state;
}

bool readChildFluency(const std::string& path, const std::string& className, const std::string& name,
                      FactFluency& fluency) {
    std::string bytes;
    const int error = readWholeFile(path, bytes);
    // A missing file means no answers yet and counts as success; any other error leaves `fluency`
    // unchanged.
    if (error) return error == ENOENT;
    for (const FactEntry& e : parseFacts(bytes).entries)
        if (e.className == className && e.name == name) fluency.add(e);
    return true;
}

}  // namespace lesson
