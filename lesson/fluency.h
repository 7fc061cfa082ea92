// How well a child knows each fact 0-9 x 0-9, from the child's lines of facts.csv: known by
// heart when the latest answers were all right within the fluency time, slow when all right
// but one of them slower, missed when one of them was wrong. The class report and the
// child's practice read it alike.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "lesson/history.h"

namespace lesson {

enum class Fluency { notAsked, missed, slow, known };
constexpr std::size_t fluencyAnswers = 3;  // the latest answers a fact is judged by
constexpr int defaultFluentMs = 3000;

// The fact of a problem "7x8"; false for any other problem (long multiplication, decimals).
bool factOf(std::string_view problem, int& a, int& b);

class FactFluency {
public:
    explicit FactFluency(int fluentMs = defaultFluentMs) : fluentMs_(fluentMs) {}
    // One answer; answers of other problems are left out. The latest by time count, so the
    // lines may come in any order.
    void add(const FactEntry& answer);
    // An answer of the fact a x b (0-9).
    void add(int a, int b, std::string_view time, bool right, int ms);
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
    // The latest, oldest first: their times' strings are reused, so that a year of answers
    // does not allocate one each.
    struct Latest {
        std::array<Answer, fluencyAnswers> answers{};
        std::size_t count = 0;
    };
    std::array<std::array<Latest, 10>, 10> latest_{};
};

// The answers of one child (class and name as the lesson keeps them) in the facts.csv at
// `path`; a missing file has none. False when the file is there but cannot be read.
bool readChildFluency(const std::string& path, const std::string& className, const std::string& name,
                      FactFluency& fluency);

}  // namespace lesson
