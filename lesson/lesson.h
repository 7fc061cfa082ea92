// The interaction routines every lesson and worksheet program carries: keys, digit entry,
// messages, pauses, the score box, big digits, praise and the bottom prompt. Where a
// program's form differs from the long-multiplication form, `Program` selects it.
#pragma once

#include <string>

#include "runtime/runtime.h"

namespace lesson {

enum class Program { timesdrill = 1, longprod = 2, pointprod = 3, factsheet, prodsheet };

// Refused keys: answered with the beep, or skipped without a sound.
enum class Refusal { beep, silent };

// The program-wide state the routines share with their callers.
struct State {
    Program program = Program::longprod;

    // Lesson state
    int option = 0;
    int problemCount = 0;
    int problemNumber = 0;
    int score = 0;
    int percent = 0;
    bool restarting = false;

    // Copies of the hand-over values taken at start-up
    std::string studentName, studentKey;
    int recordNumber = 0;

    // Shared state of the routines
    rt::KeyText keyText;  // the key last read
    int digitValue = 0;
    std::string countText;  // the digits typed at the problem-count prompt
    int messageRow = 1;
    int wrapWidth = 34, wrapLeft = 0, wrapSpacing = 0;  // spacing 1: single, else double
    int savedRow = 1, savedColumn = 1;
    double pauseLength = 2;
};

State& state();
// Starts a program's run of the routines with a fresh state in the program's form.
void beginProgram(Program program);

inline const std::string eraseMarker = "b.sp";
inline bool isEnter(const rt::KeyText& k) { return k == "\r"; }
inline bool isEsc(const rt::KeyText& k) { return k == "\x1b"; }

// ---- keys ---------------------------------------------------------------------------------
rt::KeyText waitKey();
// Throws away the keys typed so far, for a question whose answer must come after it is seen.
void discardWaitingKeys();
std::string askYesNo();
// A digit at the text cursor, marked there with an underscore.
rt::KeyText readDigitPrompted();
// A digit for a place its caller marks (a picture cell): no underscore, not even after a
// refused key.
rt::KeyText readDigit();
// A key from low to high in character order; others refused.
rt::KeyText readKeyInRange(char low, char high, Refusal refusal = Refusal::beep);
// A key "1" to `last`, its value in digitValue; refused keys beep, in timesdrill not.
rt::KeyText readChoiceKey(int last);

// ---- praise and tunes ----------------------------------------------------------------------
void praise();
void playPraiseTune();
void playWrongTune();
void playShortTune();

// ---- messages ------------------------------------------------------------------------------
void printWrapped(const std::string& text);
void printCentred(const std::string& text);
// Sets the wrap settings and message row, then prints wrapped.
void printWrappedAt(int row, int width, int leftColumn, int spacing, const std::string& text);
void saveCursor();
void restoreCursor();

// ---- clearing -------------------------------------------------------------------------------
void clearFromRow(int row);
void clearFromY(int y);
void blankRow20();
void blankRow8();

// ---- pauses ----------------------------------------------------------------------------------
void pause();
void pauseHalf();
void pauseLong();

// ---- score box and big digits ----------------------------------------------------------------
void drawScoreBox();
void showScore();
void toggleDigit(int digit, int x, int y);
void fillDigit(int x, int y);

// ---- bottom prompt ----------------------------------------------------------------------------
// Shows pressKeyPicture and waits for Space or Esc; the key stays in keyText.
void bottomPrompt();

}  // namespace lesson
