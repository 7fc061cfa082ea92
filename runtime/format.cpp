/*
 * Turns numbers into text and back. numberText writes up to seven significant digits behind a sign
 * or a space, textNumber reads as much of a text as makes a number, and formatNumber rounds to a
 * whole number, right-aligned in the format's width. Non-finite values are written as 0.
 */
#include "runtime/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rt {

std::string numberText(double value) {
    if (!std::isfinite(value)) value = 0;
    char buf[40];
    // Formats the size alone; the sign is put back at the end, so -0.5 becomes "-.5".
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
        // Spaces within a number are skipped: "1 2" reads as 12.
        if (c == ' ') continue;
        if (c == '.' && !point) { point = true; continue; }
        if (c < '0' || c > '9') break;
        any = true;
        if (!point) value = value * 10 + (c - '0');
        else { value += (c - '0') * scale; scale /= 10; }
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
        // A comma goes where a multiple of three digits remains: 1234567 becomes 1,234,567.
        if (comma && i > 0 && (plain.size() - i) % 3 == 0) digits += ',';
        digits += plain[i];
    }
    if (rounded < 0) digits = "-" + digits;
    // Too wide a number is not cut: 1234 in a width of three gives "%1234".
    if (digits.size() > width) return "%" + digits;
    return std::string(width - digits.size(), ' ') + digits;
}

}  // namespace rt
