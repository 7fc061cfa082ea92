/*
 * Turns numbers into text and back, and builds a print job as one run of bytes. PrinterStream::put
 * converts each item with the functions below and hands the result to append, which counts the
 * column that tabs are measured from. Taking the bytes starts again at column 0.
 */
#include "runtime/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "runtime/print_items.h"

namespace rt {

void PrinterStream::append(const std::string& bytes) {
    for (char c : bytes) {
        bytes_ += c;
        // Control characters reach the printer but take no column.
        if (c == '\r' || c == '\n') column_ = 0;
        else if (static_cast<unsigned char>(c) >= 32) ++column_;
    }
}

void PrinterStream::put(const std::vector<PrintItem>& list, bool endLine) {
    for (const PrintItem& item : list) {
        switch (item.kind) {
            case PrintItem::Kind::text: append(item.text); break;
            case PrintItem::Kind::number: append(printedNumber(item.value)); break;
            case PrintItem::Kind::formatted: append(formatNumber(item.text, item.value)); break;
            case PrintItem::Kind::tab: {
                // column_ counts from 0 and tabs from 1, so column_ + 1 is the next cell. After
                // "AB", tab 5 adds two blanks, while tab 2 starts a new line first.
                int n = clampTab(item.value, 255);
                // tabTo(0) and below stay on the line, wherever the head is.
                if (item.value >= 1 && column_ + 1 > n) append("\r\n");
                while (column_ + 1 < n) append(" ");
                break;
            }
            case PrintItem::Kind::spaces:
                append(std::string(std::size_t(std::clamp(item.value, 0.0, 255.0)), ' '));
                break;
        }
    }
    if (endLine) append("\r\n");
}

std::string PrinterStream::take() {
    column_ = 0;
    return std::exchange(bytes_, {});
}

int clampTab(double column, int width) {
    // Clamped before the cast, since a double outside int's range has no defined conversion.
    int n = std::isfinite(column) ? int(std::clamp(column, -1.0, 1000.0)) : 1;
    if (n < 1) n = 1;
    // At width 40, column 41 becomes 1 and column 80 becomes 40.
    if (n > width) n = (n - 1) % width + 1;
    return n;
}

std::string numberText(double value) {
    if (!std::isfinite(value)) value = 0;
    char buf[40];
    // The sign is left out here and added at the end, where a positive number gets a blank
    // instead.
    std::snprintf(buf, sizeof buf, "%.7g", std::fabs(value));
    std::string digits = buf;
    if (digits == "0") return " 0";
    if (digits.rfind("0.", 0) == 0) digits.erase(0, 1);  // ".5", not "0.5"
    if (auto e = digits.find('e'); e != std::string::npos) digits[e] = 'E';  // 1E+07
    return (value < 0 ? "-" : " ") + digits;
}

double textNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    double value = 0, scale = 0.1;
    bool point = false, any = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        // Blanks between digits are skipped, so "1 2" reads as 12.
        if (c == ' ') continue;
        if (c == '.' && !point) { point = true; continue; }
        if (c < '0' || c > '9') break;
        any = true;
        if (!point) value = value * 10 + (c - '0');
        else { value += (c - '0') * scale; scale /= 10; }
        // Ends a long run of digits before the value can grow to infinity.
        if (value > 1e30) break;
    }
    if (!any) return 0;
    return negative ? -value : value;
}

std::string formatNumber(const std::string& format, double value) {
    if (!std::isfinite(value)) value = 0;
    bool comma = format.find(',') != std::string::npos;
    std::size_t width = format.size();
    double rounded = std::round(value);
    if (std::fabs(rounded) > 1e15) rounded = std::copysign(1e15, rounded);
    long long whole = std::llabs((long long)rounded);
    std::string plain = std::to_string(whole), digits;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 becomes
        // 1,234,567.
        if (comma && i > 0 && (plain.size() - i) % 3 == 0) digits += ',';
        digits += plain[i];
    }
    // Tests the rounded value, so -0.4 prints as 0 without a minus sign.
    if (rounded < 0) digits = "-" + digits;
    if (digits.size() > width) return "%" + digits;
    return std::string(width - digits.size(), ' ') + digits;
}

}  // namespace rt
