// The problem in hand, worked out in advance, the board it is drawn on, and the program's
// own texts and pictures.
#pragma once

#include <array>
#include <string>

#include "runtime/image.h"

namespace longprod {

struct LongProblem {
    int largerCount = 2;   // 2-4, chosen for the whole lesson
    int smallerCount = 1;  // 1-2
    std::string largerText, smallerText, productText;
    // [i][j]: digit i of the smaller number, digit j of the larger one, 1 = leftmost.
    // carryIn[i][0] and resultDigit[i][0] are the leading digit of partial product i.
    std::array<std::array<int, 6>, 6> carryIn{}, columnSum{};
    std::array<std::array<int, 7>, 6> resultDigit{};

    int smallerDigit(int i) const { return smallerText[i - 1] - '0'; }
    int largerDigit(int j) const { return largerText[j - 1] - '0'; }
};

// The work of one problem on the board, reset for every problem.
struct Tutoring {
    int passNumber = 0;    // 0 for the smaller number's ones digit, 1 for its tens digit
    int smallerIndex = 1;  // digit i of the smaller number worked in this pass
    int columnShift = 0;   // pixels the partial product stands left of the larger number
    int x = 277;           // the current partial-product cell
    int columnNameIndex = 1;
    int carryOffset = 0;   // the next carry prints from text column 33 + carryOffset
    int headingRow = 14;   // where the pass heading goes
    std::string zerosText;
    int tries = 0;         // wrong answers to the question in hand
    int studentCarry = 0;  // step by step: the tens digit of the student's last answer
};

struct ProgramState {
    LongProblem problem;
    Tutoring tutoring;
    std::array<std::string, 6> columnNames;    // 1-5
    std::array<std::string, 7> checkMessages;  // 1-6
    std::array<bool, 7> errorFlags{};          // 1-6, one per check message
    rt::ImageBlock timesSignPicture{51};
    rt::ImageBlock commaPicture{51};
};

ProgramState& program();
inline LongProblem& problem() { return program().problem; }
inline Tutoring& tutoring() { return program().tutoring; }

// ---- start-up ------------------------------------------------------------------------------
// The two pictures, the option names, column names and check messages of the built-in data.
void readOwnData();
void askDigitCounts();

// ---- the problem ----------------------------------------------------------------------------
void newLongProblem();
void drawLongProblem(int option);

// ---- the board ------------------------------------------------------------------------------
enum BoardRow { largerRow, smallerRow, firstPartialRow, secondPartialRow, productRow };
// The step-by-step problems stand 8 pixels lower, to make room for their messages.
int boardShift(int option);
int boardY(BoardRow row, int option);
// Digit k (1 = leftmost) of a factor with `count` digits; the ones digit stands at 277.
int factorDigitX(int count, int k);
// The filled line under the partial products, as wide as the product.
void drawPartialProductsLine(int option);
// toggleDigit then fillDigit: a white digit on the board.
void writeDigit(int digit, int x, int y);

}  // namespace longprod
