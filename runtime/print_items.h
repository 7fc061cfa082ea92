// The items of a print statement, shared by the screen and the printer stream.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

namespace rt {

struct TabTo { int column; };
struct Spaces { int count; };
// A number written in a "#" format ("##", "####", "#,###").
struct Using {
    std::string format;
    double value;
};

struct PrintItem {
    enum class Kind { text, number, tab, spaces, formatted } kind = Kind::text;
    std::string text;  // text, or the format
    double value = 0;  // number or formatted value; column or count for tab and spaces
};

inline PrintItem toItem(const std::string& s) { return {PrintItem::Kind::text, s, 0}; }
inline PrintItem toItem(const char* s) { return {PrintItem::Kind::text, s, 0}; }
inline PrintItem toItem(char c) { return {PrintItem::Kind::text, std::string(1, c), 0}; }
inline PrintItem toItem(TabTo t) { return {PrintItem::Kind::tab, {}, double(t.column)}; }
inline PrintItem toItem(Spaces s) { return {PrintItem::Kind::spaces, {}, double(s.count)}; }
inline PrintItem toItem(const Using& u) { return {PrintItem::Kind::formatted, u.format, u.value}; }
template <typename N, typename = std::enable_if_t<std::is_arithmetic_v<N> && !std::is_same_v<N, char>>>
PrintItem toItem(N n) { return {PrintItem::Kind::number, {}, double(n)}; }

template <typename... Items>
std::vector<PrintItem> items(const Items&... parts) { return {toItem(parts)...}; }

}  // namespace rt
