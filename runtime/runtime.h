// The operations every program of the package is written in: screen, text, images,
// keys, tunes, clock, chance, printer and hand-over, all on one program-wide machine.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/data.h"
#include "runtime/format.h"
#include "runtime/handover.h"
#include "runtime/image.h"
#include "runtime/platform/platform.h"
#include "runtime/print_items.h"
#include "runtime/screen.h"

namespace rt {

// ---- the machine -------------------------------------------------------------------
// Installs the platform the program runs on and takes over what the previous program
// handed on (screen, cursor, shared values). Call once, first thing in main().
void startMachine(Platform& platform, const std::string& programName);
Platform& platform();
Screen& screen();
const std::string& programName();

// A program's own state that outlives a routine (a global, a static) is put back as a new
// process would find it each time the machine starts a program, since the next program
// may run in the same process. Declare one beside it:
//     State theState;
//     const rt::FreshEachProgram freshState{[] { theState = State{}; }};
class FreshEachProgram {
public:
    explicit FreshEachProgram(void (*reset)());
};

// ---- screen and text -----------------------------------------------------------------
void clearScreen();
// Rows 1-25, columns 1-40; 0 keeps the current value. Out of range: refused.
void setCursor(int row, int column = 0);
int cursorRow();
int cursorColumn();

// A print statement: items written at the cursor; printLine ends with a new line.
void printItems(const std::vector<PrintItem>& list, bool newLine);
template <typename... Items> void print(const Items&... parts) { printItems(items(parts...), false); }
template <typename... Items> void printLine(const Items&... parts) { printItems(items(parts...), true); }

void drawLine(int x1, int y1, int x2, int y2, int colour, LineShape shape = LineShape::line);
void paintRegion(int x, int y, int paintColour, int borderColour);
void captureImage(int x1, int y1, int x2, int y2, ImageBlock& block);
void drawImage(int x, int y, const ImageBlock& block, int action);

// ---- keys ------------------------------------------------------------------------------
constexpr char keyEnter = 13, keyEsc = 27, keyBackspace = 8;
// Characters that print acts on instead of showing: the beep, the end of the line, and the
// step one column left (to the end of the row above from column 1).
constexpr char bell = 7, carriageReturn = 13, cursorLeft = 29;

// The next key as its one- or two-character text, or "" at once when none is waiting.
KeyText pollKey();
// The first key typed within `seconds` (or already waiting), or "" when none came.
KeyText waitKeyFor(double seconds);
// While on, a key held down counts once: the repeats the window sends for it are dropped.
void countHeldKeysOnce(bool on);
// Puts `key` back at the head of the queue, to be read next, as if it had not been read.
void putKeyBack(const KeyText& key);
enum class ArrowKey { left, right };
void armArrowTrap(ArrowKey key, std::function<void()> handler);
void enableArrowTraps();
void disableArrowTraps();

// ---- tunes, clock, chance ----------------------------------------------------------------
void playTune(const std::string& tune);
void beep();
double secondsClock();  // seconds since midnight, in ticks of 1/18.2 second
void waitSeconds(double seconds);
void seedRandom();
double random();  // 0 <= r < 1
// Where random() takes its values while this program runs: each call gives the next one, or
// nothing to let the runtime's own generator decide. A test platform sets it.
using RandomSource = std::function<std::optional<double>()>;
void drawRandomFrom(RandomSource source);
std::string currentDate();  // "mm-dd-yyyy"

// ---- printer -------------------------------------------------------------------------------
void printerItems(const std::vector<PrintItem>& list, bool newLine);
template <typename... Items> void printerLine(const Items&... parts) { printerItems(items(parts...), true); }
template <typename... Items> void printerText(const Items&... parts) { printerItems(items(parts...), false); }
// The program's printer stream itself, for routines that write to any stream.
PrinterStream& printer();
// Ends the job under way: a worksheet and its answer sheet make one job, named `title` on
// a printer (the program's name when there is none). False when the job could not be kept
// (the reason is then shown on the screen); `receipt` receives what became of it.
bool endPrintJob(const std::string& title = {}, PrintReceipt* receipt = nullptr);
// The lines that tell of a kept job, none wider than `width`: the printer's part, if any
// ("Sent to Classroom-Laser."), then where it was saved, broken after the folder
// ("Saved: printouts/", "       factsheet-20261218-101500.pdf"), or the receipt's own
// `shownAs`; none for a job not kept. The folders break only after a '/'; given `rows`, a
// path that needs more loses folders from its left ("Saved: .../Multiplication/").
std::vector<std::string> printNotice(const PrintReceipt& receipt, int width, int rows = 0);
// `path` in at most `width` characters: as it is, or its end from a '/' on after "...".
std::string shortenedPath(const std::string& path, std::size_t width);

// ---- hand-over ---------------------------------------------------------------------------
// The values that travel with every hand-over.
HandOverValues& shared();
// Ends this program and starts the named one of the package. When it cannot be started,
// says so on the screen and ends with a non-zero status.
[[noreturn]] void handOver(const std::string& name);
// Ends the program (and with it the package).
[[noreturn]] void endProgram(int status = 0);

// Shows a one-line message on row 25 without moving the cursor (for faults the programs
// themselves cannot report, such as a file that cannot be written); a second line of a
// longer message may go on row 24 first.
void showNotice(const std::string& text, int row = textRows);
// Shows lines of text from (row, column) on, without moving the cursor, until the next key
// is read; that key is then read as it would have been, after the cells are as they were.
void showNoticeUntilKey(int row, int column, const std::vector<std::string>& lines);

}  // namespace rt
