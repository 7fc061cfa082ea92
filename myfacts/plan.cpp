#include "myfacts/plan.h"

#include <algorithm>

namespace myfacts {

namespace {

// Both factors from 6 to 9: none of the easy tables' rules helps with them (the 0s, the
// 1s, doubling, the 5s, the 9s' fingers), and they are the ones children miss most, 7 x 8,
// 6 x 8 and 6 x 7 above all. The turn-arounds come after the first of each pair, so that a
// first session practises four different facts, not two facts both ways.
// clang-format off
constexpr std::array<FactPair, 16> hardestSixteen{{{7, 8}, {6, 8}, {6, 7}, {8, 9}, {7, 9}, {6, 9}, {8, 7}, {8, 6},
                                                   {7, 6}, {9, 8}, {9, 7}, {9, 6}, {7, 7}, {8, 8}, {6, 6}, {9, 9}}};
// clang-format on

// How hard a factor makes the others' facts: 0 and 1 none, 2 and 5 little (doubling,
// counting in fives), 9 less than 3, 4 and 6 to 8 (a rule of its own, or none).
constexpr std::array<int, 10> factorWeight{0, 0, 1, 3, 3, 1, 4, 5, 5, 2};

std::array<FactPair, 100> makeHardestFirst() {
    std::array<FactPair, 100> order{};
    std::copy(hardestSixteen.begin(), hardestSixteen.end(), order.begin());
    std::vector<FactPair> rest;
    for (int a = 0; a <= 9; ++a)
        for (int b = 0; b <= 9; ++b)
            if (std::find(hardestSixteen.begin(), hardestSixteen.end(), FactPair{a, b}) == hardestSixteen.end())
                rest.push_back({a, b});
    std::stable_sort(rest.begin(), rest.end(), [](const FactPair& x, const FactPair& y) {
        const int wx = factorWeight[std::size_t(x.first)] + factorWeight[std::size_t(x.second)];
        const int wy = factorWeight[std::size_t(y.first)] + factorWeight[std::size_t(y.second)];
        if (wx != wy) return wx > wy;
        return x.first * x.second > y.first * y.second;
    });
    std::copy(rest.begin(), rest.end(), order.begin() + hardestSixteen.size());
    return order;
}

bool contains(const std::vector<FactPair>& list, const FactPair& f) {
    return std::find(list.begin(), list.end(), f) != list.end();
}

// Up to four facts not known by heart: the missed ones first, then the slow ones, then
// the hardest of those never asked, each group hardest first.
std::vector<FactPair> chooseLearning(const lesson::FactFluency& fluency) {
    std::vector<FactPair> chosen;
    for (lesson::Fluency wanted : {lesson::Fluency::missed, lesson::Fluency::slow, lesson::Fluency::notAsked})
        for (const FactPair& f : hardestFirst())
            if (chosen.size() < learningAtMost && fluency.state(f.first, f.second) == wanted) chosen.push_back(f);
    return chosen;
}

// The facts the child knows by heart; for a child who knows none yet, those of the tables
// learnt first (1, 2 and 5 times 1 to 9), so that the facts practised still stand among
// facts the child can answer.
std::vector<FactPair> knownFacts(const lesson::FactFluency& fluency, const std::vector<FactPair>& learning) {
    std::vector<FactPair> known;
    for (const FactPair& f : hardestFirst())
        if (fluency.state(f.first, f.second) == lesson::Fluency::known) known.push_back(f);
    if (!known.empty()) return known;
    for (int table : {2, 5, 1})
        for (int k = 1; k <= 9; ++k)
            for (const FactPair f : {FactPair{table, k}, FactPair{k, table}})
                if (!contains(known, f) && !contains(learning, f)) known.push_back(f);
    return known;
}

}  // namespace

const std::array<FactPair, 100>& hardestFirst() {
    static const std::array<FactPair, 100> order = makeHardestFirst();
    return order;
}

Session planSession(const lesson::FactFluency& fluency, const std::function<double()>& draw) {
    Session session;
    session.learning = chooseLearning(fluency);
    std::vector<FactPair> known = knownFacts(fluency, session.learning);
    for (std::size_t i = known.size(); i > 1; --i) {
        const auto j = std::min(std::size_t(draw() * double(i)), i - 1);
        std::swap(known[i - 1], known[j]);
    }
    // The asks of the facts practised spread evenly over the session, one fact after the
    // other in turn, so that the same one never comes twice running and a known fact opens.
    const int learningAsks = asksOfEach * int(session.learning.size());
    std::size_t nextLearning = 0, nextKnown = 0;
    for (int slot = 0; slot < sessionLength; ++slot) {
        const bool learningSlot = (slot + 1) * learningAsks / sessionLength > slot * learningAsks / sessionLength;
        if (learningSlot || known.empty()) {
            session.asks.push_back(session.learning[nextLearning++ % session.learning.size()]);
        } else {
            session.asks.push_back(known[nextKnown++ % known.size()]);
        }
    }
    return session;
}

}  // namespace myfacts
