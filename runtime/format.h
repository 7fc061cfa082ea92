// Number and text conversions shared by the screen and the printer.
#pragma once

#include <string>

namespace rt {

// A number as text: a blank or "-", then the shortest digits showing the value to seven
// significant digits (no leading zero before a fraction's point). No trailing blank.
std::string numberText(double value);
// A number as a print statement writes it: numberText plus one blank.
inline std::string printedNumber(double value) { return numberText(value) + " "; }
// The leading run of blanks, sign, digits and point read as a number; 0 when there is none.
double textNumber(const std::string& text);
// A number in a format of "#" signs, optionally with one comma ("##", "####", "#,###"):
// rounded, right-aligned in the format's width, "%" and the full number on overflow.
std::string formatNumber(const std::string& format, double value);
// A tab's column: 1 below 1, and past `width` taken round to the start of the line again.
int clampTab(double column, int width);

}  // namespace rt
