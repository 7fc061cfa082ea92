// A program's built-in data: numbers and texts separated by commas, in lines. One read
// position moves front to back and can be put back to the start of a chosen line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class DataReader {
public:
    explicit DataReader(std::string_view text);

    // The next item read as a whole number (its 16-bit pattern is what pictures use).
    // Reading past the end gives 0 and sets exhausted().
    int readNumber();
    std::string readText();
    // Puts the read position at the first item of line `line` (0-based).
    void restore(std::size_t line = 0);

    bool exhausted() const { return exhausted_; }
    std::size_t itemsLeft() const { return items_.size() - next_; }

private:
    std::vector<std::string> items_;
    std::vector<std::size_t> lineStarts_;  // index of each line's first item
    std::size_t next_ = 0;
    bool exhausted_ = false;
};

}  // namespace rt
