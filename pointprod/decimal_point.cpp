// The last step of every problem: the decimal point goes into the product, as many places
// from its right end as the two factors have together.
#include <functional>
#include <string>
#include <utility>

#include "lesson/board.h"
#include "lesson/lesson.h"
#include "lesson/history.h"
#include "pointprod/teaching.h"
#include "runtime/runtime.h"

namespace pointprod {

namespace {

int pointerX(int n) { return 289 - 16 * n; }

// The product with the point where the child put it, n places from the right.
std::string pointedProduct(const DecimalProblem& p, int n) {
    const std::string& digits = p.productDigits;
    if (n <= 0 || n > int(digits.size())) return digits;
    const std::size_t whole = digits.size() - std::size_t(n);
    return digits.substr(0, whole) + "." + digits.substr(whole);
}

void printAt(int row, const std::string& text) {
    rt::setCursor(row, 1);
    rt::printLine(text);
}

// The two-line message that tells the right number of places, from `row` down.
void tellPlaces(const DecimalProblem& p, int row) {
    printAt(row, "There are " + rt::shared().choiceLabels[std::size_t(p.productPlaces)] + " decimal");
    printAt(row + 1, "places in the problem.");
}

void demonstratePoint(const DecimalProblem& p) {
    printAt(17, "Count decimal places.");
    printAt(19, "Place the decimal.");
    rt::waitSeconds(0.5);
    stepPointToPlace(p);
}

// Keys typed before the child was asked to move the point (an Enter after a two-digit count,
// or pressed during the walk) are no answer: an Enter among them would judge position 0.
// Keys typed once the prompt shows are the child's answer, however fast they come.
void placePointWithHelp(const DecimalProblem& p) {
    lesson::discardWaitingKeys();
    printAt(17, "Count decimal places.");
    printAt(19, "Move the decimal.");
    printAt(20, "(Use the arrow keys)");
    rt::waitSeconds(0.5);
    int n = movePointWithArrows(p);
    for (int row : {20, 19}) {
        rt::setCursor(row, 1);
        rt::print(rt::Spaces{20});
    }
    if (n == p.productPlaces) {
        lesson::praise();
        return;
    }
    rt::beep();
    rt::waitSeconds(0.5);
    tellPlaces(p, 19);
    rt::waitSeconds(0.5);
    hidePointMark(n);
    drawDecimalMark(p.productPlaces, lesson::productY, MarkRow::product, 2);
    stepPointToPlace(p);
}

void placePointAlone(const DecimalProblem& p) {
    lesson::discardWaitingKeys();
    printAt(10, "Move the decimal.");
    printAt(12, "(Use the arrow keys)");
    rt::waitSeconds(0.5);
    lesson::noteProblemReady();
    int n = movePointWithArrows(p);
    lesson::noteAnswer(p.factorText(), pointedProduct(p, n), n == p.productPlaces);
    if (n == p.productPlaces) {
        lesson::praise();
        return;
    }
    lesson::noteMissed(p.factorText());
    rt::beep();
    rt::waitSeconds(0.5);
    tellPlaces(p, 18);
    rt::waitSeconds(0.5);
}

}  // namespace

void showPointMark(int n) {
    rt::drawImage(pointerX(n), 150, program().pointerPicture, rt::actionXor);
    drawDecimalMark(n, lesson::productY, MarkRow::product, 2);
}

void hidePointMark(int n) {
    rt::drawImage(pointerX(n), 150, program().pointerPicture, rt::actionXor);
    drawDecimalMark(n, lesson::productY, MarkRow::product, 0);
}

void stepPointToPlace(const DecimalProblem& p) {
    for (int i = 1; i <= p.productPlaces; ++i) {
        showPointMark(i);
        rt::beep();
        rt::waitSeconds(0.5);
        hidePointMark(i);
    }
    drawDecimalMark(p.productPlaces, lesson::productY, MarkRow::product, 2);
}

namespace {
// The handlers hold the position of one call; however the call ends, the traps go off and
// the handlers go with them.
struct ArrowTraps {
    ArrowTraps(std::function<void()> left, std::function<void()> right) {
        rt::armArrowTrap(rt::ArrowKey::left, std::move(left));
        rt::armArrowTrap(rt::ArrowKey::right, std::move(right));
        rt::enableArrowTraps();
    }
    ~ArrowTraps() {
        rt::disableArrowTraps();
        rt::armArrowTrap(rt::ArrowKey::left, {});
        rt::armArrowTrap(rt::ArrowKey::right, {});
    }
    ArrowTraps(const ArrowTraps&) = delete;
    ArrowTraps& operator=(const ArrowTraps&) = delete;
};

}  // namespace

int movePointWithArrows(const DecimalProblem& p) {
    const int last = p.productLength();
    int n = 0;
    showPointMark(n);
    auto moveLeft = [&n, last] {
        if (n < last) {
            hidePointMark(n);
            showPointMark(++n);
        } else {
            rt::beep();
        }
    };
    // Once the point has left position 0 it never comes back there.
    auto moveRight = [&n] {
        if (n > 1) {
            hidePointMark(n);
            showPointMark(--n);
        } else {
            rt::beep();
        }
    };
    ArrowTraps traps(moveLeft, moveRight);
    // Arrows pressed after the prompt but before the traps were on wait in the queue as
    // keys; each counts as a trapped press does.
    for (rt::KeyText key; !lesson::isEnter(key = lesson::waitKey());) {
        if (key == rt::extendedKey(rt::scanLeft)) moveLeft();
        else if (key == rt::extendedKey(rt::scanRight)) moveRight();
    }
    return n;
}

void decimalPointStep(const DecimalProblem& p, int option) {
    switch (option) {
        case Option::demonstration: demonstratePoint(p); break;
        case Option::examples: placePointWithHelp(p); break;
        case Option::answersOnly: placePointAlone(p); break;
    }
}

}  // namespace pointprod
