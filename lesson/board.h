// The board the multiplication lessons work on: the factors right-aligned over their partial
// products and the product, in big digits 16 pixels apart, white on black, with the times
// sign left of the lower factor.
#pragma once

#include <string>

#include "runtime/data.h"
#include "runtime/image.h"

namespace lesson {

// ---- places --------------------------------------------------------------------------------
// The tops of the rows: the two factors, the two partial products, the product.
constexpr int upperFactorY = 64, lowerFactorY = 80, firstPartialY = 99, secondPartialY = 115, productY = 137;
// The factors' ones digits stand in one column; each digit further left one pitch more.
constexpr int onesDigitX = 277, digitPitch = 16;
// The digit `columnsLeft` columns left of the ones digit.
constexpr int digitX(int columnsLeft) { return onesDigitX - digitPitch * columnsLeft; }

// ---- the factors ---------------------------------------------------------------------------
// `count` digits "1" to "9" at random: a factor never holds a 0, so every column has a
// fact worth doing.
std::string randomDigits(int count);

// ---- digits ----------------------------------------------------------------------------------
// toggleDigit then fillDigit: a white digit.
void writeDigit(int digit, int x, int y);
// The same, showing in colour 1 for `wait` before it turns white.
void writeDigitAfter(void (*wait)(), int digit, int x, int y);
// A white digit drawn once more by exclusive-or: its strokes turn colour 2.
void highlightDigit(int digit, int x, int y);
// How a highlighted digit turns white: by the fill from inside it, or, where a mark of the
// fill's colour may touch its strokes and the fill would run into it, drawn once more.
enum class Unhighlight { byFill, byRedraw };
void unhighlightDigit(int digit, int x, int y, Unhighlight how);

// ---- lines ----------------------------------------------------------------------------------
// The filled line under the factors, from the first digit of an upper factor of `digits`.
void drawFactorsLine(int digits, int shiftY);
// The filled line under the partial products, as wide as a product of `digits`.
void drawPartialProductsLine(int digits, int shiftY);

// ---- the times sign ------------------------------------------------------------------------
// Built from the front of the program's own data.
void buildTimesSign(rt::ImageBlock& picture, rt::DataReader& data);
// Left of the lower factor, by exclusive-or; `shiftY` moves the whole board down.
void drawTimesSign(const rt::ImageBlock& picture, int shiftY);

}  // namespace lesson
