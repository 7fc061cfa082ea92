// Records of scores.DAT as the lessons store them, for tests that prepare or compare one.
#pragma once

#include <string>

namespace testkit {

// A record: the class (15 characters) and the name (7), blank-padded, then the 32 result
// digits, pairs in the order timesdrill 1 and 2, longprod 1 and 2, pointprod 1 and 2,
// index 4 (My Facts) two.
inline std::string scoresRecord(const std::string& key1, const std::string& key2, const std::string& results) {
    std::string r = key1;
    r.resize(15, ' ');
    std::string name = key2;
    name.resize(7, ' ');
    return r + name + results;
}

// The results of a record that has none yet.
inline const std::string noResults(32, '0');

}  // namespace testkit
