#include "lesson/lesson.h"

#include <algorithm>

namespace lesson {

namespace {
State theState;

bool isDigitKey(const rt::KeyText& k) { return k.size() == 1 && k[0] >= '0' && k[0] <= '9'; }
bool isEraseKey(const rt::KeyText& k) {
    return k == "\b" || k == rt::extendedKey(rt::scanLeft) || k == rt::extendedKey(rt::scanDelete);
}
int countValue() { return int(rt::textNumber(theState.countText)); }
void ring() { rt::print("\a"); }
}  // namespace

State& state() { return theState; }

void beginProgram(Program program) {
    theState = State{};
    theState.program = program;
}

// ---- keys -------------------------------------------------------------------------------------

rt::KeyText waitKey() {
    State& s = theState;
    s.keyText.clear();
    while (s.keyText.empty()) s.keyText = rt::pollKey();
    return s.keyText;
}

void discardWaitingKeys() {
    while (!rt::pollKey().empty()) {
    }
}

std::string askYesNo() {
    for (;;) {
        std::string k = waitKey();
        if (k == "Y") k = "y";
        if (k == "N") k = "n";
        if (k == "y" || k == "n") {
            rt::printLine(k);
            return k;
        }
    }
}

namespace {

// Digit entry; `prompted` shows the underscore first and lets an empty count pass any key.
rt::KeyText digitEntry(bool prompted) {
    State& s = theState;
    const Program p = s.program;
    if (p == Program::timesdrill) {
        for (;;) {
            rt::KeyText k = waitKey();
            if (isDigitKey(k)) { s.digitValue = k[0] - '0'; return k; }
            int count = countValue();
            if (lesson::isEnter(k) && count > 1 && count < 10) return k;
            if (k == "\b" && s.problemCount > 0) return "15";
        }
    }
    if (p == Program::factsheet || p == Program::prodsheet) {
        rt::KeyText k = readKeyInRange('0', '9');
        s.digitValue = k[0] - '0';
        return k;
    }
    // The unprompted entry is that of a picture cell, which its caller marks itself: an
    // underscore at the text cursor would stand wherever the last message left it.
    const bool enteredPrompted = prompted;
    for (;;) {
        if (enteredPrompted) rt::print("_\x1d");
        rt::KeyText k = waitKey();
        if (isDigitKey(k)) { s.digitValue = k[0] - '0'; return k; }
        if (p == Program::longprod && enteredPrompted && countValue() == 0) return k;
        int count = countValue();
        if (lesson::isEnter(k) && count > 1 && count < 10) return k;
        if (p == Program::pointprod && lesson::isEsc(k)) return k;
        bool eraseAllowed = p != Program::pointprod || s.option == 1 || s.problemCount == 0;
        if (isEraseKey(k) && eraseAllowed) {
            rt::print(" \x1d\x1d \x1d");
            return eraseMarker;
        }
    }
}

}  // namespace

rt::KeyText readDigitPrompted() { return digitEntry(true); }
rt::KeyText readDigit() { return digitEntry(false); }

rt::KeyText readKeyInRange(char low, char high, Refusal refusal) {
    for (;;) {
        rt::KeyText k = waitKey();
        if (k.size() == 1 && k[0] >= low && k[0] <= high) return k;
        if (refusal == Refusal::beep) ring();
    }
}

rt::KeyText readChoiceKey(int last) {
    State& s = theState;
    for (;;) {
        rt::KeyText k = s.program == Program::timesdrill ? digitEntry(false) : waitKey();
        if (k.size() == 1 && k[0] >= '1' && k[0] <= char('0' + last)) {
            s.digitValue = k[0] - '0';
            return k;
        }
        if (s.program != Program::timesdrill) ring();
    }
}

// ---- praise and tunes ---------------------------------------------------------------------------

void playPraiseTune() { rt::playTune("mb L30 n35n40n45n40n45"); }
void playWrongTune() { rt::playTune("mb L15 n45n15n15"); }
void playShortTune() { rt::playTune("mb l35 n45n40"); }

namespace {
const std::string& praiseWord(int words) {
    int k = int(words * rt::random()) + 1;
    return rt::shared().praiseWords[std::size_t(std::clamp(k, 1, words))];
}

void praiseTimesdrill() {
    State& s = theState;
    if (s.option == 3 || s.option == 4) {
        ++s.score;
        showScore();
    }
    if (s.option == 4 && s.score % 3 != 0) {
        playShortTune();
        return;
    }
    std::string text = praiseWord(4) + "!";
    rt::setCursor(9, s.option == 4 ? 15 : 25);
    rt::print(rt::Spaces{s.option == 4 ? 25 : 15});
    rt::setCursor(9, 27);
    rt::printLine(text);
    if (s.option == 3 || s.option == 4) {
        playPraiseTune();
        pauseLong();
    }
}
}  // namespace

void praise() {
    State& s = theState;
    if (s.program == Program::timesdrill) {
        praiseTimesdrill();
        return;
    }
    std::string text = praiseWord(6) + ", " + s.studentName + "!";
    ++s.score;
    showScore();
    if (s.program == Program::pointprod) {
        rt::setCursor(s.option == 3 ? 18 : 20, 4);
        rt::printLine(text);
    } else {
        s.messageRow = 9;
        if (s.option == 3) {
            rt::setCursor(9, 5);
            rt::printLine(text);
        } else {
            printCentred(text);
        }
    }
    playPraiseTune();
}

// ---- messages -------------------------------------------------------------------------------------

void saveCursor() {
    theState.savedRow = rt::cursorRow();
    theState.savedColumn = rt::cursorColumn();
}

void restoreCursor() { rt::setCursor(theState.savedRow, theState.savedColumn); }

void printCentred(const std::string& text) {
    State& s = theState;
    int column = std::max(1, 20 - int(text.size() / 2));
    rt::setCursor(std::clamp(s.messageRow, 1, rt::textRows), column);
    rt::print(text);
    saveCursor();
    rt::printLine();
}

void printWrapped(const std::string& whole) {
    State& s = theState;
    const int width = std::clamp(s.wrapWidth, 1, rt::textColumns);
    if (int(whole.size()) <= width && s.wrapLeft == 0) {
        printCentred(whole);
        return;
    }
    const int column = std::clamp(s.wrapLeft, 1, rt::textColumns);
    std::string text = whole;
    for (;;) {
        rt::setCursor(std::clamp(s.messageRow, 1, rt::textRows), column);
        if (int(text.size()) < width) {
            rt::print(text);
            saveCursor();
            s.wrapSpacing = 0;
            return;
        }
        int breakAt = 0;
        for (int p = width; p >= 1; --p)
            if (text[std::size_t(p - 1)] == ' ' || text[std::size_t(p - 1)] == '-') { breakAt = p; break; }
        if (breakAt == 0) {
            rt::printLine();
            rt::print("\aWORD TOO LONG");
            rt::endProgram(1);
        }
        // A hyphen stays at the end of its line; a blank ends the line unseen.
        rt::printLine(text.substr(0, std::size_t(breakAt)));
        text.erase(0, std::size_t(breakAt));
        s.messageRow += s.wrapSpacing == 1 ? 1 : 2;
    }
}

void printWrappedAt(int row, int width, int leftColumn, int spacing, const std::string& text) {
    State& s = theState;
    s.messageRow = row;
    s.wrapWidth = width;
    s.wrapLeft = leftColumn;
    s.wrapSpacing = spacing;
    printWrapped(text);
}

// ---- clearing ---------------------------------------------------------------------------------------

void clearFromRow(int row) { clearFromY(8 * row - 8); }

void clearFromY(int y) {
    // The times-tables screens keep their title and score in the top 60 pixel rows.
    if (theState.program == Program::timesdrill && y < 60) y = 60;
    rt::drawLine(0, y, 320, 200, 0, rt::LineShape::filledBox);
}

void blankRow20() {
    rt::setCursor(20, 1);
    rt::print(rt::Spaces{39});
}

void blankRow8() {
    rt::setCursor(8, 1);
    rt::printLine(rt::Spaces{39});
}

// ---- pauses -----------------------------------------------------------------------------------------

void pause() {
    rt::waitSeconds(theState.pauseLength);
    theState.pauseLength = 2;
}

void pauseHalf() {
    theState.pauseLength = 0.5;
    pause();
}

void pauseLong() {
    theState.pauseLength = theState.program == Program::timesdrill ? 0.1 : 3;
    pause();
}

// ---- score box and big digits ------------------------------------------------------------------------

void drawScoreBox() {
    using rt::LineShape;
    if (theState.program == Program::timesdrill) {
        rt::drawLine(8, 6, 65, 38, 3, LineShape::box);
        rt::setCursor(2, 3);
        rt::print("SCORE");
        for (auto [x, y] : {std::pair{43, 10}, {35, 11}, {52, 20}}) rt::paintRegion(x, y, 2, 3);
        rt::drawLine(13, 17, 60, 33, 0, LineShape::filledBox);
    } else {
        rt::drawLine(0, 0, 64, 37, 0, LineShape::filledBox);
        rt::drawLine(0, 6, 57, 38, 3, LineShape::box);
        rt::setCursor(2, 2);
        rt::print("SCORE");
        for (auto [x, y] : {std::pair{35, 10}, {27, 11}, {44, 20}}) rt::paintRegion(x, y, 2, 3);
        rt::drawLine(5, 17, 52, 33, 0, LineShape::filledBox);
    }
    showScore();
}

void showScore() {
    const State& s = theState;
    if (s.program == Program::pointprod && s.option != 3) return;
    rt::setCursor(4, s.program == Program::timesdrill ? 3 : 2);
    rt::printLine(rt::Using{"####", double(s.score)});
}

void toggleDigit(int digit, int x, int y) {
    rt::drawImage(x, y, rt::shared().digitPictures[std::size_t(std::clamp(digit, 0, 9))], rt::actionXor);
}

void fillDigit(int x, int y) { rt::paintRegion(x + 5, y + 3, 3, 0); }

// ---- bottom prompt -----------------------------------------------------------------------------------

namespace {
void waitForSpaceOrEsc(Refusal refusal) {
    for (;;) {
        rt::KeyText k = waitKey();
        if (k == " " || isEsc(k)) return;
        if (refusal == Refusal::beep) ring();
    }
}
}  // namespace

void bottomPrompt() {
    State& s = theState;
    const auto& picture = rt::shared().pressKeyPicture;
    switch (s.program) {
        case Program::longprod:
        case Program::pointprod: {
            bool longprod = s.program == Program::longprod;
            rt::drawImage(longprod ? 41 : 46, 171, picture, rt::actionOverwrite);
            if (s.option < 3 || s.option > 4) rt::playTune("mb L30 n35n40n45");
            waitForSpaceOrEsc(Refusal::silent);
            rt::drawLine(0, longprod ? 171 : 177, 319, 199, 0, rt::LineShape::filledBox);
            break;
        }
        case Program::timesdrill:
            rt::drawImage(46, 171, picture, rt::actionXor);
            if (s.option == 1 || s.option == 2) {
                playPraiseTune();
                pauseLong();
            }
            waitForSpaceOrEsc(Refusal::silent);
            break;
        case Program::factsheet:
            rt::drawLine(0, 180, 319, 195, 0, rt::LineShape::filledBox);
            rt::drawImage(40, 177, picture, rt::actionXor);
            waitForSpaceOrEsc(Refusal::silent);
            rt::drawLine(0, 177, 319, 199, 0, rt::LineShape::filledBox);
            break;
        case Program::prodsheet:
            rt::drawImage(40, 177, picture, rt::actionXor);
            waitForSpaceOrEsc(Refusal::beep);
            break;
    }
}

}  // namespace lesson
