// How well a child knows each fact 0-9 x 0-9, from the child's lines of facts.csv: known by
// heart when the latest answers were all right within the fluency time, slow when all right
// but one of them slower, missed when one of them was wrong. The class report and the
// child's practice read it alike.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "lesson/history.h"

namespace lesson {

enum class Fluency { notAsked, missed, slow, known };
constexpr std::size_t fluencyAnswers = 3;  // the latest answers a fact is judged by
constexpr int defaultFluentMs = 3000;

// The fact of a problem "7x8"; false for any other problem (long multiplication, decimals).
bool factOf(const std::string& problem, int& a, int& b);

class FactFluency {
public:
    explicit FactFluency(int fluentMs = defaultFluentMs) : fluentMs_(fluentMs) {}
    // One answer; answers of other problems are left out. The latest by time count, so the
    // lines may come in any order.
    void add(const FactEntry& answer);
    Fluency state(int a, int b) const;
    int knownCount() const { return known_; }

private:
    struct Answer {
        std::string time;
        bool right;
        int ms;
    };
    int fluentMs_;
    int known_ = 0;
    std::array<std::array<std::vector<Answer>, 10>, 10> latest_{};  // the latest, oldest first
};

// The answers of one child (class and name as the lesson keeps them) in the facts.csv at
// `path`; a missing file has none. False when the file is there but cannot be read.
bool readChildFluency(const std::string& path, const std::string& className, const std::string& name,
                      FactFluency& fluency);

}  // namespace lesson
