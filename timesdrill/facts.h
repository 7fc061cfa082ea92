// The current one-digit fact and the pictures a times-tables screen is made of: big
// digits, the times and equals signs, the answer cursor, the two problem layouts, the
// framed grid of objects to count and the title banner.
#pragma once

#include <string>

#include "runtime/data.h"

namespace timesdrill {

// The options, numbered as the option menu lists them.
enum Option : int { demonstration = 1, examples = 2, doItYourself = 3, speedDrill = 4 };

enum class Layout { stacked, inLine };

struct Fact {
    int first = 1;   // also the number of rows of objects
    int second = 0;  // also the number of objects in a row
    int product = 0;
    std::string firstDigits, secondDigits, productDigits;  // "7", "63", "0"
    Layout layout = Layout::inLine;
    int symbol = 1;  // character code 1-6 of the object in the grid
};

struct Point {
    int x = 0, y = 0;
};

// The fact in hand, rewritten for every problem.
Fact& fact();

// A new fact at random: first 1-9 (1-8 in options 2 and 3), second 0-9, either layout.
void chooseFact(int option);
// The fact first x second, in line, for a program that chooses its own facts.
void setFact(int first, int second);

// Digit d as a big white digit with its top-left corner at (x, y), replacing whatever
// stood in its 14 x 14 square.
void drawDigit(int d, int x, int y);
// The "X" in the text cell beside a digit picture at (x, y), by the fact's layout.
void drawTimesSign(int x, int y);
void drawEqualsSign(int x, int y);
// The underline below the place (x, y) where the next answer digit goes.
void drawAnswerCursor(int x, int y);

// Sets the fact out in its layout for options 1 to 3.
void drawFactProblem();
// Where the first answer digit goes in options 1 to 3; later digits follow 12 pixels on.
Point answerPosition(int option);

// The frame and, except in the speed drill, the column labels and the rows of objects;
// chooses a new object symbol each time.
void drawCountingGrid(int option);

// Builds programTitlePicture from the program's two title tables, next in `data`.
void buildTitleBanner(rt::DataReader& data);

}  // namespace timesdrill
