/*
 * Reads an answer one digit at a time, draws each digit as it comes and compares it with the
 * current fact's product digits. readEntryKey waits until a usable key arrives, so the entry loop
 * sees only digits and erases.
 */
#include "timesdrill/steps.h"

#include "lesson/history.h"
#include "runtime/runtime.h"

namespace timesdrill {

void printAtCell(int row, int column, const std::string& text) {
    rt::setCursor(row, column);
    rt::print(text);
}

void fillBlack(int x1, int y1, int x2, int y2) { rt::drawLine(x1, y1, x2, y2, 0, rt::LineShape::filledBox); }

lesson::EntryKey readEntryKey(Erasing erasing) {
    for (;;) {
        const rt::KeyText k = lesson::waitKey();
        if (k.size() == 1 && k[0] >= '0' && k[0] <= '9') return {lesson::EntryKey::Kind::digit, k};
        if (erasing == Erasing::allowed && k == "\b") return {lesson::EntryKey::Kind::erase, k};
    }
}

void clearPromptRow() {
    if (lesson::state().option == Option::speedDrill) return clearDrillPromptRow();
    rt::setCursor(9, 25);
    rt::print(rt::Spaces{15});
}

void clearDrillPromptRow() {
    // Covers columns 15 to 39; the other prompt starts at 25 to spare the column labels, which
    // reach column 22.
    rt::setCursor(9, 15);
    rt::print(rt::Spaces{25});
}

bool enterWholeAnswer(Point start, CursorRemoval removal) {
    const std::string& digits = fact().productDigits;
    std::string typed;
    bool wrong = false;
    lesson::noteProblemReady();
    int x = start.x;
    const int y = start.y;
    for (std::size_t place = 0; place < digits.size();) {
        drawAnswerCursor(x, y);
        const lesson::EntryKey key = readEntryKey(Erasing::allowed);
        if (removal == CursorRemoval::wipe) fillBlack(x, y - 2, x + 20, y + 16);
        if (key.isErase()) {
            // Two digits 12 pixels apart end at start.x + 25, so this wipes everything typed so
            // far.
            fillBlack(start.x, y, start.x + 30, y + 16);
            wrong = false;
            typed.clear();
            x = start.x;
            place = 0;
            continue;
        }
        const int k = key.digit();
        // A mistake stands until an erase. The last digit ends the entry at once, so with 63 only
        // the 6 can be taken back.
        if (k != digits[place] - '0') wrong = true;
        drawDigit(k, x, y);
        typed += key.text;
        x += 12;
        ++place;
    }
    lesson::noteAnswer(fact().firstDigits + "x" + fact().secondDigits, typed, !wrong);
    return wrong;
}

}  // namespace timesdrill
