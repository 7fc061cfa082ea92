// Which facts a session of My Facts asks, and in what order, from how well the child knows
// each fact.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "lesson/fluency.h"

namespace myfacts {

struct FactPair {
    int first = 0, second = 0;
    bool operator==(const FactPair&) const = default;
};

inline constexpr int sessionLength = 20;
inline constexpr std::size_t learningAtMost = 4;  // facts not yet known by heart, a session
inline constexpr int asksOfEach = 3;              // times each of them is asked

// The facts 0-9 x 0-9, the hardest first.
const std::array<FactPair, 100>& hardestFirst();

struct Session {
    std::vector<FactPair> learning;  // the facts practised, in the order chosen
    std::vector<FactPair> asks;      // the whole session, in the order asked
};

// `draw` gives a value in [0, 1) at random, to shuffle the known facts.
Session planSession(const lesson::FactFluency& fluency, const std::function<double()>& draw);

}  // namespace myfacts
