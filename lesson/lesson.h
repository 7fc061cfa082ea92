// The interaction routines the programs share: keys, digit entry, messages, pauses, the
// score box, big digits, praise and the bottom prompt. Where programs differ, the routines
// read the form the running program passed to beginProgram.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace lesson {

// Refused keys: answered with the beep, or skipped without a sound.
enum class Refusal { beep, silent };

// What an option of a lesson is to the shared routines: a demonstration (1 to 5 problems),
// an unscored practice, or a lesson scored into place 1 or 2 of the program's results in
// the progress record.
class OptionKind {
public:
    static constexpr OptionKind demonstration() { return OptionKind(true, 0); }
    static constexpr OptionKind practice() { return OptionKind(false, 0); }
    static constexpr OptionKind scored(int recordPlace) { return OptionKind(false, recordPlace); }
    constexpr bool isDemonstration() const { return demonstration_; }
    constexpr bool isScored() const { return recordPlace_ > 0; }
    constexpr int recordPlace() const { return recordPlace_; }

private:
    constexpr OptionKind(bool demonstration, int recordPlace) : demonstration_(demonstration), recordPlace_(recordPlace) {}
    bool demonstration_;
    int recordPlace_;
};

// Where the bottom prompt's picture stands and what goes with it.
struct BottomPromptForm {
    int x = 40, y = 177;
    int action = rt::actionXor;
    // Played once the picture stands, in an option that is not scored.
    std::function<void()> unscoredSound = {};
    Refusal refusal = Refusal::silent;  // keys other than Space and Esc
    std::optional<int> clearFromY = {};  // after the key, the screen is cleared from this pixel row
};

// How a program's interaction routines behave: named values and small routines of the
// program's own, passed to beginProgram. A value left alone is the plain behaviour.
struct Form {
    std::vector<OptionKind> options = {};  // option 1 first; empty without an option menu

    // Digit entry. A prompted entry may mark its place with an underscore; Enter comes back
    // after a problem count of one digit from 2 to 9 is typed.
    bool marksPromptedEntry = false;
    bool anyKeyBeforeCount = false;  // prompted, before any count is typed: every key comes back
    bool escapeEndsEntry = false;    // Esc comes back
    std::function<bool()> mayErase = {};  // Backspace, Left and Delete erase while it says so
    Refusal refusedDigitKey = Refusal::silent;
    Refusal refusedChoiceKey = Refusal::beep;

    // Praise: the program's own routine, or the shared sentence shown by showPraise.
    std::function<void()> praise = {};
    std::function<void(const std::string& sentence)> showPraise = {};

    int keptTopY = 0;  // clearing the screen never reaches above this pixel row
    double longPause = 3;

    // The score box stands from this x; the box's place is cleared first, or drawn over.
    int scoreBoxLeft = 0;
    bool scoreBoxClearsFirst = true;

    BottomPromptForm bottomPromptForm = {};
};

// The program-wide state the routines share with their callers.
struct State {
    Form form;

    // Lesson state
    int option = 0;
    int problemCount = 0;
    int problemNumber = 0;
    int score = 0;
    int percent = 0;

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
void beginProgram(const Form& form);
// The kind of the option chosen; without one, an unscored practice.
OptionKind optionKind();
inline bool optionIsScored() { return optionKind().isScored(); }

// What digit entry returns: a digit, an erase (Backspace, Left or Delete, already blanked
// on the screen), or another key the form lets through, such as Enter after a count.
struct EntryKey {
    enum class Kind { digit, erase, other };
    Kind kind = Kind::other;
    rt::KeyText text;  // the key as typed
    bool isDigit() const { return kind == Kind::digit; }
    bool isErase() const { return kind == Kind::erase; }
    int digit() const { return text[0] - '0'; }
};
inline bool isEnter(const rt::KeyText& k) { return k.size() == 1 && k[0] == rt::keyEnter; }
inline bool isEsc(const rt::KeyText& k) { return k.size() == 1 && k[0] == rt::keyEsc; }
inline bool isBackspace(const rt::KeyText& k) { return k.size() == 1 && k[0] == rt::keyBackspace; }

// ---- keys ---------------------------------------------------------------------------------
rt::KeyText waitKey();
// Throws away the keys typed so far, for a question whose answer must come after it is seen.
void discardWaitingKeys();
// Y or N in either case, echoed in lower case: true for yes.
bool askYesNo();
// A digit at the text cursor, marked there with an underscore.
EntryKey readDigitPrompted();
// A digit for a place its caller marks (a picture cell): no underscore, not even after a
// refused key.
EntryKey readDigit();
// A key from low to high in character order; others refused.
rt::KeyText readKeyInRange(char low, char high, Refusal refusal = Refusal::beep);
// A key "1" to `last`, its value in digitValue; refused keys as the form says.
rt::KeyText readChoiceKey(int last);

// ---- praise and tunes ----------------------------------------------------------------------
// The form's own praise, or: a point more, and a praise word with the student's name.
void praise();
// One of the first `words` praise words, at random.
const std::string& praiseWord(int words);
void playPromptTune();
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
