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

// A printer stream in the making: the bytes of print statements, with the column of the
// printing head that tabs count from. A plain value, so that a sheet can be made without a
// running program; the machine keeps one for the program's printer.
class PrinterStream {
public:
    void put(const std::vector<PrintItem>& list, bool endLine);
    template <typename... Items>
    void line(const Items&... parts) {
        put(items(parts...), true);
    }
    template <typename... Items>
    void text(const Items&... parts) {
        put(items(parts...), false);
    }
    // Bytes made elsewhere, as they are.
    void append(const std::string& bytes);
    const std::string& bytes() const { return bytes_; }
    // The bytes, leaving the stream empty at column 0.
    std::string take();

private:
    std::string bytes_;
    int column_ = 0;  // printable characters since the last line end
};

}  // namespace rt
