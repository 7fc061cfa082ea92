#include "lesson/fluency.h"

#include <algorithm>
#include <cerrno>

namespace lesson {

bool factOf(const std::string& problem, int& a, int& b) {
    if (problem.size() != 3 || problem[1] != 'x') return false;
    if (problem[0] < '0' || problem[0] > '9' || problem[2] < '0' || problem[2] > '9') return false;
    a = problem[0] - '0';
    b = problem[2] - '0';
    return true;
}

void FactFluency::add(const FactEntry& e) {
    int a = 0, b = 0;
    if (!factOf(e.problem, a, b)) return;
    auto& list = latest_[std::size_t(a)][std::size_t(b)];
    known_ -= state(a, b) == Fluency::known;
    // After those of the same time: the file keeps a lesson's answers in the order asked.
    auto at = std::upper_bound(list.begin(), list.end(), e.time,
                               [](const std::string& t, const Answer& x) { return t < x.time; });
    if (at != list.begin() || list.size() < fluencyAnswers) {
        list.insert(at, {e.time, e.right == 1, e.ms});
        if (list.size() > fluencyAnswers) list.erase(list.begin());
    }
    known_ += state(a, b) == Fluency::known;
}

Fluency FactFluency::state(int a, int b) const {
    const auto& list = latest_[std::size_t(a)][std::size_t(b)];
    if (list.empty()) return Fluency::notAsked;
    Fluency state = Fluency::known;
    for (const Answer& x : list) {
        if (!x.right) return Fluency::missed;
        if (x.ms > fluentMs_) state = Fluency::slow;
    }
    return state;
}

bool readChildFluency(const std::string& path, const std::string& className, const std::string& name,
                      FactFluency& fluency) {
    std::string bytes;
    const int error = readWholeFile(path, bytes);
    if (error) return error == ENOENT;
    for (const FactEntry& e : parseFacts(bytes).entries)
        if (e.className == className && e.name == name) fluency.add(e);
    return true;
}

}  // namespace lesson
