// The problem in hand, worked out in advance, the board it is drawn on, and the program's
// own texts and pictures.
#pragma once

#include <array>
#include <string>

#include "lesson/board.h"
#include "runtime/image.h"

namespace longprod {

// The options, numbered as the option menu lists them.
enum Option : int { demonstration = 1, examples = 2, stepByStep = 3, answersOnly = 4 };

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
    int x = lesson::onesDigitX;  // the current partial-product cell
    int columnNameIndex = 1;
    int carryOffset = 0;   // the next carry prints from carryColumn + carryOffset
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

// ---- the problem ----------------------------------------------------------------------------
void newLongProblem();
void drawLongProblem(int option);

// ---- the board ------------------------------------------------------------------------------
enum BoardRow { largerRow, smallerRow, firstPartialRow, secondPartialRow, productRow };
// The step-by-step problems stand this much lower, to make room for their messages.
constexpr int stepByStepShift = 8;
int boardShift(int option);
int boardY(BoardRow row, int option);
// Digit k (1 = leftmost) of a factor with `count` digits; its ones digit stands in the
// ones column.
int factorDigitX(int count, int k);
// The demonstration writes the product's ones digit here. The product entry starts with
// the tutoring x here, its ones cell one pitch further left.
constexpr int shownProductOnesX = 279, productEntryX = 294;
// The carries stand on text row 8 (9 on the lower board), from this column leftwards.
constexpr int carryRow = 8, carryColumn = 33;
// Below the product, between its thousands and hundreds digits; one pixel further left
// under the product the examples enter.
constexpr int commaX = 244, examplesCommaX = 243, commaY = 148;
// The work area left of the board, where the messages and the guide stand.
constexpr int workAreaTop = 72, workAreaRight = 195;
// The guide beside the work of the step-by-step problems: while the passes are worked,
// while the partial products are added, and at the judgement; the done picture in its
// place after a right answer.
constexpr int passGuideX = 130, additionGuideX = 110, judgementGuideX = 120, stepGuideY = 86;
constexpr int stepDoneX = 110, stepDoneY = 84;
// The guide or the done picture after an answer alone.
constexpr int answerPictureX = 125, answerPictureY = 80;
// The guide on the title screen, right of the questions.
constexpr int titleGuideX = 225, titleGuideY = 80;

// The partial products' line, as wide as the product.
void drawPartialProductsLine(int option);
// The comma of a product of more than three digits.
void drawProductComma(int option);
// The carries over the larger number: at the start of a pass, and before the addition.
void clearCarryRow(int option);
void clearCarriesBeforeAddition(int option);

}  // namespace longprod
