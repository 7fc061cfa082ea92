// The problem in hand, worked out when it is drawn, the screen layout it is set out in,
// and the program's own pictures.
#pragma once

#include <array>
#include <string>

#include "lesson/board.h"
#include "runtime/data.h"
#include "runtime/image.h"

namespace pointprod {

// The options, numbered as the option menu lists them.
enum Option : int { demonstration = 1, examples = 2, answersOnly = 3 };

struct DecimalProblem {
    std::string topDigits;     // four digits "1"-"9", without the point
    std::string bottomDigits;  // two digits "1"-"9"
    int topPlaces = 1;         // 1-4
    int bottomPlaces = 1;      // 1-2
    int productPlaces = 2;     // topPlaces + bottomPlaces
    std::string productDigits; // five or six digits, with a leading 0 when the point needs it
    // [i][j]: lower digit i (1 = left), upper digit j (1-4, left to right).
    std::array<std::array<int, 5>, 3> partialDigits{};
    std::array<int, 3> partialCarries{};

    int partialDigit(int i, int j) const { return partialDigits[std::size_t(i)][std::size_t(j)]; }
    int partialCarry(int i) const { return partialCarries[std::size_t(i)]; }
    int topDigit(int j) const { return topDigits[std::size_t(j - 1)] - '0'; }
    int bottomDigit(int i) const { return bottomDigits[std::size_t(i - 1)] - '0'; }
    int productLength() const { return int(productDigits.size()); }
    // The factors with their points, as "3.854x6.5".
    std::string factorText() const;
};

struct ProgramState {
    DecimalProblem problem;
    rt::ImageBlock timesSignPicture{51};
    rt::ImageBlock pointerPicture{31};
};

ProgramState& program();
inline DecimalProblem& problem() { return program().problem; }

// ---- the layout ------------------------------------------------------------------------------
constexpr int topDigitX(int j) { return lesson::digitX(4 - j); }     // upper digit j, 1-4
constexpr int bottomDigitX(int i) { return lesson::digitX(2 - i); }  // lower digit i, 1-2
constexpr int productDigitX(int k) { return 295 - 16 * k; }          // k-th product digit from the right

enum class MarkRow { factor, product };

// ---- start-up --------------------------------------------------------------------------------
// The times sign, the pointer and the title, read from the front of the built-in data.
void buildLessonPictures(rt::DataReader& data);

// ---- the problem -----------------------------------------------------------------------------
void newDecimalProblem();
void drawProblemFrame(const DecimalProblem& p, int option);

// ---- marks -------------------------------------------------------------------------------------
// The 3 x 3 point on the base line of a row, n digits from its right end; colour 0 erases.
void drawDecimalMark(int n, int rowTop, MarkRow row, int colour);

}  // namespace pointprod
