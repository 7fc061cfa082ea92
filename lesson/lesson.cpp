/*
 * Reads keys, prints messages and draws the score and the bottom prompt, with one State behind it
 * that callers reach through state(). beginProgram has to come first, as it discards what the
 * state held and installs the form whose flags and callbacks the routines consult. Input runs
 * through waitKey, which leaves the key in keyText; the entry routines above it loop until a key
 * fits. Messages take their row and wrap settings from the state and leave the cursor's place
 * there for restoreCursor.
 */
#include "lesson/lesson.h"

#include <algorithm>

namespace lesson {

namespace {
State theState;
const rt::FreshEachProgram freshState{[] { theState = State{}; }};

bool isDigitKey(const rt::KeyText& k) { return k.size() == 1 && k[0] >= '0' && k[0] <= '9'; }
bool isEraseKey(const rt::KeyText& k) {
    return k == "\b" || k == rt::extendedKey(rt::scanLeft) || k == rt::extendedKey(rt::scanDelete);
}
// Parsed afresh at each call, so a digit the caller adds to countText counts at the next key.
int countValue() { return int(rt::textNumber(theState.countText)); }
void ring() { rt::print(rt::bell); }
// The text column of the score box's word and figure, one in from its left edge.
int scoreColumn() { return 2 + theState.form.scoreBoxLeft / 8; }
}  // namespace

State& state() { return theState; }

// The reset wipes the form as well, so the new one goes in after it; a student name or option set
// before this call is lost.
void beginProgram(const Form& form) {
    theState = State{};
    theState.form = form;
}

OptionKind optionKind() {
    const std::vector<OptionKind>& options = theState.form.options;
    const int option = theState.option;
    // Options count from 1: with two of them, 0 and 3 both give practice, and 2 reads index 1.
    if (option < 1 || option > int(options.size())) return OptionKind::practice();
    return options[std::size_t(option - 1)];
}

// ---- keys -------------------------------------------------------------------------------------

rt::KeyText waitKey() {
    State& s = theState;
    // An empty text means no key yet, so the previous key has to go before the loop tests it;
    // otherwise it would be returned again.
    s.keyText.clear();
    while (s.keyText.empty()) s.keyText = rt::pollKey();
    return s.keyText;
}

// Stops at the first empty poll and leaves keyText alone, so the key last read is still there
// afterwards.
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

// A prompted entry may mark its place and lets the form take any key before a count. The
// unprompted entry is that of a picture cell, which its caller marks itself: an underscore
// at the text cursor would stand wherever the last message left it.
enum class Entry { prompted, unprompted };

EntryKey digitEntry(Entry entry) {
    State& s = theState;
    const Form& form = s.form;
    const bool prompted = entry == Entry::prompted;
    for (;;) {
        // The step left keeps the cursor on the underscore, so whatever is printed next covers it,
        // and a refused key redraws it in the same place.
        if (prompted && form.marksPromptedEntry) rt::print(std::string{'_', rt::cursorLeft});
        rt::KeyText k = waitKey();
        if (isDigitKey(k)) {
            s.digitValue = k[0] - '0';
            return {EntryKey::Kind::digit, k};
        }
        // Stands before the erase test: at a count of 0 a Backspace comes back as other and blanks
        // nothing.
        if (prompted && form.anyKeyBeforeCount && countValue() == 0) return {EntryKey::Kind::other, k};
        int count = countValue();
        // With 1 or 12 typed, Enter passes these tests by and is refused.
        if (lesson::isEnter(k) && count > 1 && count < 10) return {EntryKey::Kind::other, k};
        if (form.escapeEndsEntry && lesson::isEsc(k)) return {EntryKey::Kind::other, k};
        // Without a mayErase routine the erase keys are refused like others. Only the screen
        // changes here; countText is left for the caller to shorten.
        if (isEraseKey(k) && form.mayErase && form.mayErase()) {
            // Blanks the underscore and the character before it, and stands where that was.
            rt::print(std::string{' ', rt::cursorLeft, rt::cursorLeft, ' ', rt::cursorLeft});
            return {EntryKey::Kind::erase, k};
        }
        if (form.refusedDigitKey == Refusal::beep) ring();
    }
}

}  // namespace

EntryKey readDigitPrompted() { return digitEntry(Entry::prompted); }
EntryKey readDigit() { return digitEntry(Entry::unprompted); }

// A key whose text is not a single character is refused whatever the range. Unlike readChoiceKey,
// this leaves digitValue as it was.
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
        rt::KeyText k = waitKey();
        // `last` may go up to 9: 4 accepts '1' to '4', while 10 would let in ':', the character
        // after '9'.
        if (k.size() == 1 && k[0] >= '1' && k[0] <= char('0' + last)) {
            s.digitValue = k[0] - '0';
            return k;
        }
        if (s.form.refusedChoiceKey == Refusal::beep) ring();
    }
}

// ---- praise and tunes ---------------------------------------------------------------------------

void playPraiseTune() { rt::playTune("mb L30 n35n40n45n40n45"); }
void playWrongTune() { rt::playTune("mb L15 n45n15n15"); }
void playShortTune() { rt::playTune("mb l35 n45n40"); }
void playPromptTune() { rt::playTune("mb L30 n35n40n45"); }

// Words are taken from index 1 on: with 6 words and a random 0.5, int(3.0) + 1 picks index 4.
// `words` must be at least 1, or clamp gets its bounds in the wrong order.
const std::string& praiseWord(int words) {
    int k = int(words * rt::random()) + 1;
    return rt::shared().praiseWords[std::size_t(std::clamp(k, 1, words))];
}

void praise() {
    State& s = theState;
    // The form's routine replaces everything below, the point and the tune included, so it has to
    // count the score itself.
    if (s.form.praise) {
        s.form.praise();
        return;
    }
    std::string text = praiseWord(6) + ", " + s.studentName + "!";
    ++s.score;
    showScore();
    if (s.form.showPraise) s.form.showPraise(text);
    else printCentred(text);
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
    // Ten characters start at column 15 and end at 24; from 40 characters on, the formula gives 0
    // or less and column 1 is used.
    int column = std::max(1, 20 - int(text.size() / 2));
    rt::setCursor(std::clamp(s.messageRow, 1, rt::textRows), column);
    rt::print(text);
    // Saved before the line ends, so that restoreCursor goes back to just after the text.
    saveCursor();
    rt::printLine();
}

void printWrapped(const std::string& whole) {
    State& s = theState;
    const int width = std::clamp(s.wrapWidth, 1, rt::textColumns);
    // Only a wrapLeft of 0 centres a text that fits; with another value even a short one starts at
    // that column.
    if (int(whole.size()) <= width && s.wrapLeft == 0) {
        printCentred(whole);
        return;
    }
    const int column = std::clamp(s.wrapLeft, 1, rt::textColumns);
    std::string text = whole;
    for (;;) {
        rt::setCursor(std::clamp(s.messageRow, 1, rt::textRows), column);
        // Strictly shorter, so a rest exactly as long as the width is broken once more: at width
        // 10, "Well done, Ann!" prints as "Well ", "done, " and "Ann!". Past this test the text
        // has at least `width` characters, which the scan below relies on.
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
        // Double spacing from row 5 gives rows 5, 7, 9; messageRow stays on the last one after the
        // return.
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
    // Row 3 arrives from clearFromRow as y 16. A y above the kept strip is moved down to its edge.
    y = std::max(y, theState.form.keptTopY);
    rt::drawLine(0, y, 320, 200, 0, rt::LineShape::filledBox);
}

// Column 40 is not blanked, and the cursor stays on row 20, whereas blankRow8 ends its line.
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
    // A length set by the caller holds for one pause only.
    theState.pauseLength = 2;
}

void pauseHalf() {
    theState.pauseLength = 0.5;
    pause();
}

void pauseLong() {
    theState.pauseLength = theState.form.longPause;
    pause();
}

// ---- score box and big digits ------------------------------------------------------------------------

void drawScoreBox() {
    using rt::LineShape;
    const int left = theState.form.scoreBoxLeft;
    if (theState.form.scoreBoxClearsFirst) rt::drawLine(left, 0, left + 64, 37, 0, LineShape::filledBox);
    // The order matters: the fills start inside a box already drawn, and the field for the figure
    // is cut out after them, before showScore prints in it.
    rt::drawLine(left, 6, left + 57, 38, 3, LineShape::box);
    rt::setCursor(2, scoreColumn());
    rt::print("SCORE");
    for (auto [x, y] : {std::pair{35, 10}, {27, 11}, {44, 20}}) rt::paintRegion(left + x, y, 2, 3);
    rt::drawLine(left + 5, 17, left + 52, 33, 0, LineShape::filledBox);
    showScore();
}

// The score stands only in a scored option: elsewhere no box frames it.
void showScore() {
    const State& s = theState;
    if (!optionIsScored()) return;
    rt::setCursor(4, scoreColumn());
    rt::printLine(rt::Using{"####", double(s.score)});
}

// Drawn with XOR, so a second call with the same digit and place takes the picture off again.
void toggleDigit(int digit, int x, int y) {
    rt::drawImage(x, y, rt::shared().digitPictures[std::size_t(std::clamp(digit, 0, 9))], rt::actionXor);
}

// Takes the same corner as toggleDigit, whose digit should already stand there; the fill starts 5
// right and 3 down from it.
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
    const BottomPromptForm& form = theState.form.bottomPromptForm;
    rt::drawImage(form.x, form.y, rt::shared().pressKeyPicture, form.action);
    if (form.unscoredSound && !optionIsScored()) form.unscoredSound();
    waitForSpaceOrEsc(form.refusal);
    // Tests whether a row is given, so 0 clears the whole screen; keptTopY is not heeded here.
    // Without a row the picture is left standing.
    if (form.clearFromY) rt::drawLine(0, *form.clearFromY, 319, 199, 0, rt::LineShape::filledBox);
}

}  // namespace lesson
