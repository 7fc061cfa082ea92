// Blanks cut from the ends of a text: data items, typed answers, lines of the art files and
// the blank-padded key fields of the record. Header only, so that the build's art generator
// can use it before the runtime library exists.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// Without the spaces, tabs and carriage returns at either end.
inline std::string trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

// Without the spaces at the end: the text of a field padded to its width.
inline std::string withoutTrailingBlanks(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

}  // namespace rt
