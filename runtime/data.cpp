/*
 * Splits the text into trimmed items once, in the constructor, and notes where each line's items
 * begin; reading then only moves an index. An empty item between commas still counts, while blank
 * lines are not numbered for restore.
 */
#include "runtime/data.h"

#include <cmath>

#include "runtime/format.h"
#include "runtime/trim.h"

namespace rt {

DataReader::DataReader(std::string_view text) {
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!trimmed(line).empty()) {
            lineStarts_.push_back(items_.size());
            std::size_t start = 0;
            for (;;) {
                std::size_t comma = line.find(',', start);
                items_.push_back(trimmed(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
                if (comma == std::string_view::npos) break;
                start = comma + 1;
            }
        }
        pos = end + 1;
    }
}

int DataReader::readNumber() {
    if (next_ >= items_.size()) {
        exhausted_ = true;
        return 0;
    }
    double v = textNumber(items_[next_++]);
    // The range takes in 16-bit values written either signed or unsigned; anything outside reads
    // as 0.
    if (!std::isfinite(v) || v < -32768 || v > 65535) return 0;
    return int(std::lround(v));
}

std::string DataReader::readText() {
    if (next_ >= items_.size()) {
        exhausted_ = true;
        return {};
    }
    return items_[next_++];
}

void DataReader::restore(std::size_t line) {
    // A line past the last puts the position at the end. exhausted_ is not cleared here.
    next_ = line < lineStarts_.size() ? lineStarts_[line] : items_.size();
}

}  // namespace rt
