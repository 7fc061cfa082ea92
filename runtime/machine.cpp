// The program-wide machine behind runtime.h: one screen, cursor, key queue, tune queue,
// printer stream and set of shared values for the running program.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <memory>
#include <random>

#include "runtime/runtime.h"
#include "runtime/tune.h"

namespace rt {

namespace {

constexpr double ticksPerSecond = 18.2;
constexpr double secondsPerDay = 86400.0;
constexpr double noDeadline = std::numeric_limits<double>::infinity();

struct Machine {
    Platform* platform = nullptr;
    std::string program;
    Screen screen;
    int row = 1, column = 1;
    bool justWrapped = false;  // the last character filled column 40
    HandOverValues values;

    std::deque<KeyText> keys;
    std::function<void()> trapHandlers[2];
    bool trapsEnabled = false;
    bool heldKeysOnce = false;
    struct PendingTrap {
        ArrowKey key;
        std::size_t keysBefore;  // keys still in the queue that arrived before it
    };
    std::deque<PendingTrap> pendingTraps;
    bool inTrapHandler = false;
    ArrowKey runningTrap = ArrowKey::left;
    uint64_t presentedGeneration = ~uint64_t(0);
    uint64_t lastEmptyPollGeneration = ~uint64_t(0);
    bool clockRead = false;  // the program read the clock since its last poll for a key

    // A notice that goes with the next key read: the screen before it, and its cells.
    struct PassingNotice {
        std::array<uint8_t, screenWidth * screenHeight> beneath{};
        std::vector<std::pair<int, int>> cells;  // row, column
    };
    std::unique_ptr<PassingNotice> passingNotice;

    double tuneEnd = 0;  // monotonic time at which the queued tunes end
    std::mt19937 generator{12345};
    RandomSource fixedDraws;

    PrinterStream printer;
};

std::unique_ptr<Machine> theMachine;

std::vector<void (*)()>& programStateResets() {
    static std::vector<void (*)()> resets;
    return resets;
}

// Creates an empty machine on first use, with no platform yet. Functions that go through the
// platform need startMachine first, and startMachine replaces the object, so a reference from
// before it must not be kept.
Machine& m() {
    if (!theMachine) theMachine = std::make_unique<Machine>();
    return *theMachine;
}

void presentIfChanged() {
    Machine& mc = m();
    if (!mc.platform || mc.screen.generation() == mc.presentedGeneration) return;
    mc.presentedGeneration = mc.screen.generation();
    mc.platform->present(mc.screen);
}

// A held arrow's repeats that arrive while its handler runs, or while a press of it still
// waits, are dropped: holding it at the end of its range must not queue beep after beep.
// Every real press counts.
bool heldArrowBusy(ArrowKey arrow) {
    Machine& mc = m();
    if (mc.inTrapHandler && mc.runningTrap == arrow) return true;
    return std::any_of(mc.pendingTraps.begin(), mc.pendingTraps.end(),
                       [arrow](const Machine::PendingTrap& t) { return t.key == arrow; });
}

void routeKey(const KeyEvent& event) {
    Machine& mc = m();
    const KeyText& key = event.key;
    if (event.kind == KeyKind::repeat && mc.heldKeysOnce) return;
    if (mc.trapsEnabled && isExtendedKey(key)) {
        int index = key[1] == char(scanLeft) ? 0 : key[1] == char(scanRight) ? 1 : -1;
        if (index >= 0 && mc.trapHandlers[index]) {
            ArrowKey arrow = index == 0 ? ArrowKey::left : ArrowKey::right;
            if (event.kind == KeyKind::repeat && heldArrowBusy(arrow)) return;
            if (mc.pendingTraps.size() < keyQueueCapacity) mc.pendingTraps.push_back({arrow, mc.keys.size()});
            return;
        }
    }
    if (mc.keys.size() < keyQueueCapacity) mc.keys.push_back(key);
}

void collectKeys() {
    Machine& mc = m();
    std::vector<KeyEvent> arrived;
    mc.platform->collectKeys(arrived);
    for (const KeyEvent& k : arrived) routeKey(k);
}

// Trapped keys are served here, between the program's own steps, never inside a handler.
void runTrapHandlers() {
    Machine& mc = m();
    // A handler may print, beep or wait, which can lead back here through idleUntil; the flag
    // makes that inner call return at once, so handlers do not nest.
    if (mc.inTrapHandler) return;
    mc.inTrapHandler = true;
    // A trapped key waits for the keys that arrived before it to be read first.
    while (!mc.pendingTraps.empty() && mc.pendingTraps.front().keysBefore == 0) {
        ArrowKey k = mc.pendingTraps.front().key;
        // Taken off before the handler runs, since the handler may clear the queue through
        // disableArrowTraps.
        mc.pendingTraps.pop_front();
        mc.runningTrap = k;
        auto& handler = mc.trapHandlers[k == ArrowKey::left ? 0 : 1];
        if (mc.trapsEnabled && handler) handler();
    }
    mc.inTrapHandler = false;
}

// Sleeps in the platform until a key arrives or `deadline` passes.
void idleUntil(double deadline, Idle idle) {
    // The screen goes out first, so what the program drew is visible while it sleeps. The sleep
    // can end early at a key, so callers that need the full time test the clock again.
    presentIfChanged();
    m().platform->sleepUntil(deadline, idle);
    collectKeys();
    runTrapHandlers();
}

// Turns the next tick of the wall clock into monotonic time. At wall time 1.0, 18 ticks have
// passed and tick 19 falls at 1.044, so the deadline is 0.044 seconds ahead. The minimum of a
// millisecond keeps rounding from leaving no time to sleep.
double nextTickDeadline() {
    Platform& p = *m().platform;
    double wall = p.secondsSinceMidnight();
    double nextTick = (std::floor(wall * ticksPerSecond) + 1) / ticksPerSecond;
    return p.monotonicSeconds() + std::max(nextTick - wall, 0.001);
}

void scrollUp() {
    Screen& s = m().screen;
    auto pixels = s.pixels();
    std::move(pixels.begin() + 8 * screenWidth, pixels.end(), pixels.begin());
    std::fill(pixels.end() - 8 * screenWidth, pixels.end(), uint8_t(0));
    s.setPixels(pixels);
}

void newLine() {
    Machine& mc = m();
    mc.column = 1;
    if (mc.row < textRows) ++mc.row;
    else scrollUp();
}

// Acts on bell, carriage return and cursor left, and draws anything else. Filling the last column
// moves the cursor to the next row at once, not when the next character comes.
void putCharacter(unsigned char c) {
    Machine& mc = m();
    if (c == bell) { beep(); mc.justWrapped = false; return; }
    if (c == carriageReturn) {
        // The wrap has already moved down: 40 characters and a carriage return take one row, not
        // two.
        if (!mc.justWrapped) newLine();
        mc.justWrapped = false;
        return;
    }
    if (c == cursorLeft) {
        if (mc.column > 1) --mc.column;
        else if (mc.row > 1) { --mc.row; mc.column = textColumns; }
        mc.justWrapped = false;
        return;
    }
    mc.screen.drawCharacter(mc.row, mc.column, c);
    mc.justWrapped = false;
    if (++mc.column > textColumns) {
        newLine();
        mc.justWrapped = true;
    }
}

void putText(const std::string& s) {
    for (char c : s) putCharacter(static_cast<unsigned char>(c));
}

void screenTab(int n) {
    Machine& mc = m();
    n = clampTab(n, textColumns);
    if (mc.column > n) {
        if (!mc.justWrapped) newLine();
    }
    while (mc.column < n) putCharacter(' ');
    mc.justWrapped = false;
}

}  // namespace

// ---- machine ----------------------------------------------------------------------------

FreshEachProgram::FreshEachProgram(void (*reset)()) { programStateResets().push_back(reset); }

void startMachine(Platform& platform, const std::string& name) {
    theMachine.reset();  // what the last program held (a locked file, a trap) goes first
    for (void (*reset)() : programStateResets()) reset();
    theMachine = std::make_unique<Machine>();
    Machine& mc = m();
    mc.platform = &platform;
    mc.program = name;
    WindowPlace place;
    if (auto block = decodeHandOver(platform.receivedBlock())) {
        mc.values = std::move(block->values);
        mc.screen.setPixels(block->pixels);
        mc.row = block->cursorRow;
        mc.column = block->cursorColumn;
        place = block->window;
        mc.keys.assign(block->keys.begin(), block->keys.end());
    }
    for (auto* list : {&mc.values.optionNames[0], &mc.values.choiceLabels[0], &mc.values.praiseWords[0],
                       &mc.values.endChoices[0]})
        list->clear();
    mc.tuneEnd = platform.monotonicSeconds();
    platform.openWindow(name, place);
    presentIfChanged();
}

Platform& platform() { return *m().platform; }
Screen& screen() { return m().screen; }
const std::string& programName() { return m().program; }
HandOverValues& shared() { return m().values; }

// ---- screen and text ----------------------------------------------------------------------

void clearScreen() {
    m().passingNotice.reset();  // nothing of the screen it stood on is left to put back
    m().screen.clear();
    m().row = m().column = 1;
    m().justWrapped = false;
}

void setCursor(int row, int column) {
    Machine& mc = m();
    // 0 keeps the current row or column, so setCursor(0, 5) moves only along the row. One value
    // out of range makes the whole call do nothing.
    if (row < 0 || row > textRows || column < 0 || column > textColumns) return;
    if (row > 0) mc.row = row;
    if (column > 0) mc.column = column;
    mc.justWrapped = false;
}

int cursorRow() { return m().row; }
int cursorColumn() { return m().column; }

// Everything goes through putCharacter, so wrapping and scrolling apply to numbers and blanks as
// they do to text. The platform gets the result at the next presentIfChanged.
void printItems(const std::vector<PrintItem>& list, bool endLine) {
    for (const PrintItem& item : list) {
        switch (item.kind) {
            case PrintItem::Kind::text: putText(item.text); break;
            case PrintItem::Kind::number: putText(printedNumber(item.value)); break;
            case PrintItem::Kind::formatted: putText(formatNumber(item.text, item.value)); break;
            case PrintItem::Kind::tab: screenTab(int(std::clamp(item.value, -1.0, 1000.0))); break;
            case PrintItem::Kind::spaces:
                for (int i = 0; i < int(std::clamp(item.value, 0.0, 1000.0)); ++i) putCharacter(' ');
                break;
        }
    }
    if (endLine) putCharacter(carriageReturn);
}

void drawLine(int x1, int y1, int x2, int y2, int colour, LineShape shape) {
    m().screen.drawLine(x1, y1, x2, y2, colour, shape);
}
void paintRegion(int x, int y, int paintColour, int borderColour) {
    m().screen.paintRegion(x, y, paintColour, borderColour);
}
void captureImage(int x1, int y1, int x2, int y2, ImageBlock& block) {
    m().screen.captureImage(x1, y1, x2, y2, block);
}
void drawImage(int x, int y, const ImageBlock& block, int action) { m().screen.drawImage(x, y, block, action); }

void showNotice(const std::string& text, int onRow) {
    Machine& mc = m();
    int row = mc.row, column = mc.column;
    bool wrapped = mc.justWrapped;
    std::string line = text.substr(0, textColumns);
    line.resize(textColumns, ' ');
    for (int c = 0; c < textColumns; ++c) {
        unsigned char ch = static_cast<unsigned char>(line[c]);
        // Drawn directly rather than through putCharacter, so a control character shows as a
        // question mark instead of acting.
        mc.screen.drawCharacter(std::clamp(onRow, 1, textRows), c + 1, ch >= 32 && ch < 127 ? ch : '?');
    }
    mc.row = row;
    mc.column = column;
    mc.justWrapped = wrapped;
    presentIfChanged();
}

void showNoticeUntilKey(int row, int column, const std::vector<std::string>& lines) {
    Machine& mc = m();
    int rows = std::min(int(lines.size()), textRows + 1 - row);
    if (row < 1 || column < 1 || column > textColumns || rows < 1) return;
    // A second notice before the key keeps the first copy, so taking the notices away does not
    // bring the first one back.
    if (!mc.passingNotice) {
        mc.passingNotice = std::make_unique<Machine::PassingNotice>();
        mc.passingNotice->beneath = mc.screen.pixels();
    }
    for (int i = 0; i < rows; ++i) {
        const std::string& line = lines[std::size_t(i)];
        for (int c = column; c <= textColumns && std::size_t(c - column) < line.size(); ++c) {
            unsigned char ch = static_cast<unsigned char>(line[std::size_t(c - column)]);
            mc.screen.drawCharacter(row + i, c, ch >= 32 && ch < 127 ? ch : '?');
            mc.passingNotice->cells.emplace_back(row + i, c);
        }
    }
    presentIfChanged();
}

namespace {
void takeAwayPassingNotice() {
    Machine& mc = m();
    if (!mc.passingNotice) return;
    const Machine::PassingNotice& n = *mc.passingNotice;
    auto pixels = mc.screen.pixels();
    // Only the notice's cells are restored, which keeps what was drawn elsewhere meanwhile. The
    // cell at row 3, column 5 covers y 16 to 23 and x 32 to 39.
    for (auto [row, column] : n.cells)
        for (int y = 8 * (row - 1); y < 8 * row; ++y)
            for (int x = 8 * (column - 1); x < 8 * column; ++x)
                pixels[std::size_t(y * screenWidth + x)] = n.beneath[std::size_t(y * screenWidth + x)];
    mc.screen.setPixels(pixels);
    mc.passingNotice.reset();
}
}  // namespace

// ---- keys --------------------------------------------------------------------------------------

KeyText pollKey() {
    Machine& mc = m();
    runTrapHandlers();
    collectKeys();
    runTrapHandlers();
    if (mc.keys.empty() && mc.lastEmptyPollGeneration == mc.screen.generation()) {
        // A second empty poll in a row with nothing drawn in between: the program is
        // waiting, so let the platform sleep until something happens. Only a program that
        // watches the clock meanwhile has a reason to wake at its next tick.
        idleUntil(mc.clockRead ? nextTickDeadline() : noDeadline, Idle::forKey);
    }
    mc.clockRead = false;
    if (mc.keys.empty()) {
        mc.lastEmptyPollGeneration = mc.screen.generation();
        return {};
    }
    mc.lastEmptyPollGeneration = ~uint64_t(0);
    takeAwayPassingNotice();
    KeyText k = mc.keys.front();
    mc.keys.pop_front();
    for (Machine::PendingTrap& t : mc.pendingTraps)
        if (t.keysBefore > 0) --t.keysBefore;
    return k;
}

// Returns at once when a key is waiting, and counts a negative time as 0. A trapped arrow runs its
// handler but does not end the wait.
KeyText waitKeyFor(double seconds) {
    Machine& mc = m();
    Platform& p = *mc.platform;
    const double until = p.monotonicSeconds() + std::max(seconds, 0.0);
    collectKeys();
    while (mc.keys.empty() && p.monotonicSeconds() < until) idleUntil(until, Idle::forTime);
    // pollKey would wait on for a key when none came; here the time is up.
    return mc.keys.empty() ? KeyText{} : pollKey();
}

void countHeldKeysOnce(bool on) { m().heldKeysOnce = on; }

void putKeyBack(const KeyText& key) {
    Machine& mc = m();
    if (mc.keys.size() >= keyQueueCapacity) mc.keys.pop_back();
    mc.keys.push_front(key);
    mc.lastEmptyPollGeneration = ~uint64_t(0);
    for (Machine::PendingTrap& t : mc.pendingTraps) ++t.keysBefore;
}

// Only stores the handler; enableArrowTraps must be called for it to take effect. An empty handler
// turns the arrow back into an ordinary key.
void armArrowTrap(ArrowKey key, std::function<void()> handler) {
    m().trapHandlers[key == ArrowKey::left ? 0 : 1] = std::move(handler);
}
void enableArrowTraps() { m().trapsEnabled = true; }
void disableArrowTraps() {
    m().trapsEnabled = false;
    m().pendingTraps.clear();
}

// ---- tunes, clock, chance ------------------------------------------------------------------

namespace {
void waitMonotonic(double until) {
    Platform& p = *m().platform;
    while (p.monotonicSeconds() < until) idleUntil(until, Idle::forTime);
}
}  // namespace

// Tunes are laid end to end. Called at time 8 while earlier ones last until 10, a tune of 1 second
// starts at 10 and moves tuneEnd to 11; unless it is a background tune, the call waits until then.
void playTune(const std::string& text) {
    Machine& mc = m();
    Tune tune = parseTune(text);
    double now = mc.platform->monotonicSeconds();
    double at = std::max(now, mc.tuneEnd);
    std::vector<Note> notes;
    for (const TuneNote& n : tune.notes) {
        // A rest has no frequency and only moves the time on. A note sounds for soundingShare of
        // its length, while the next begins after the full length.
        if (n.frequencyHz > 0) notes.push_back({at, n.lengthSeconds * soundingShare, n.frequencyHz});
        at += n.lengthSeconds;
    }
    // Set before the wait, since an arrow handler run during it may play a tune, which must queue
    // behind this one.
    mc.tuneEnd = at;
    if (!notes.empty()) mc.platform->playNotes(notes);
    if (!tune.background) waitMonotonic(at);
}

void beep() {
    Platform& p = *m().platform;
    double now = p.monotonicSeconds();
    p.playNotes({Note{now, 0.25, 800.0}});
    waitMonotonic(now + 0.25);
}

double secondsClock() {
    runTrapHandlers();
    m().clockRead = true;
    double wall = m().platform->secondsSinceMidnight();
    return std::floor(wall * ticksPerSecond) / ticksPerSecond;
}

void waitSeconds(double seconds) {
    // Written this way round so that a NaN returns here too.
    if (!(seconds > 0)) return;
    seconds = std::min(seconds, secondsPerDay / 2);
    // Counted in clock ticks, as the program's clock counts, but on the monotonic clock:
    // a wall clock set back or forward meanwhile changes nothing.
    Platform& p = *m().platform;
    auto tick = [&p] { return std::floor(p.monotonicSeconds() * ticksPerSecond); };
    // Part ticks count as whole: 1 second is 18.2 ticks and waits for the 19th tick from now. The
    // small subtraction keeps a rounding error on a whole product, such as 5 seconds for 91 ticks,
    // from adding one more.
    const double end = tick() + std::ceil(seconds * ticksPerSecond - 1e-9);
    while (tick() < end) {
        runTrapHandlers();
        // A hair past the tick, so that the clock surely reads it when the sleep ends.
        idleUntil((tick() + 1) / ticksPerSecond + 1e-6, Idle::forTime);
    }
}

void seedRandom() {
    m().generator.seed(uint32_t(secondsClock() * ticksPerSecond) ^ 0x9E3779B9u);
}

void drawRandomFrom(RandomSource source) { m().fixedDraws = std::move(source); }

// A source set by drawRandomFrom is asked first, and the generator draws when it gives nothing.
// The clamp turns a source's 1.0 into the largest number below 1.
double random() {
    Machine& mc = m();
    if (mc.fixedDraws)
        if (std::optional<double> r = mc.fixedDraws()) return std::clamp(*r, 0.0, std::nextafter(1.0, 0.0));
    return std::uniform_real_distribution<double>(0.0, 1.0)(mc.generator);
}

std::string currentDate() {
    int y = 0, mo = 0, d = 0;
    m().platform->today(y, mo, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", std::clamp(mo, 0, 99), std::clamp(d, 0, 99),
                  std::clamp(y, 0, 9999));
    return buf;
}

// ---- printer ----------------------------------------------------------------------------------

void printerItems(const std::vector<PrintItem>& list, bool endLine) { m().printer.put(list, endLine); }

PrinterStream& printer() { return m().printer; }

namespace {
// `text` in lines of at most `width` characters, broken at spaces where it can be.
void wrapInto(std::vector<std::string>& lines, std::string text, std::size_t width) {
    while (text.size() > width) {
        // A space right after the width counts too, so "hello world" at width 5 breaks into two
        // full lines.
        std::size_t cut = text.rfind(' ', width);
        // A space only at the front would give an empty line, so that case is cut at the width
        // like a long word. The width must be at least 1, or nothing would be removed and the loop
        // would not end.
        if (cut == std::string::npos || cut == 0) {
            lines.push_back(text.substr(0, width));
            text.erase(0, width);
        } else {
            lines.push_back(text.substr(0, cut));
            text.erase(0, cut + 1);
        }
    }
    if (!text.empty()) lines.push_back(text);
}
}  // namespace

std::string shortenedPath(const std::string& path, std::size_t width) {
    if (path.size() <= width) return path;
    // From the left, at a '/', so that what is left is whole folder names and the file.
    const std::string dots = "...";
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (dots.size() + path.size() - slash <= width) return dots + path.substr(slash);
    if (width <= dots.size()) return path.substr(path.size() - width);
    return dots + path.substr(path.size() - (width - dots.size()));
}

namespace {
// The lines of "Saved: " and `path`, none wider than `width`: the folders broken only after
// a '/', the file name on a line of its own, each line after the first under the path's start.
std::vector<std::string> savedLines(const std::string& path, std::size_t width) {
    const std::string label = "Saved: ";
    std::vector<std::string> lines;
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || width <= label.size()) {
        wrapInto(lines, label + path, width);
        return lines;
    }
    const std::string indent(label.size(), ' ');
    std::string line = label;
    auto put = [&](const std::string& part) {
        if (line.size() + part.size() > width && line.size() > indent.size()) {
            lines.push_back(line);
            line = indent;
        }
        std::vector<std::string> pieces;  // a folder name wider than a line is cut
        wrapInto(pieces, part, width - line.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            line += pieces[i];
            if (i + 1 < pieces.size()) {
                lines.push_back(line);
                line = indent;
            }
        }
    };
    for (std::size_t from = 0; from <= slash;) {
        std::size_t next = path.find('/', from);
        put(path.substr(from, next + 1 - from));
        from = next + 1;
    }
    lines.push_back(line);
    std::vector<std::string> file;
    wrapInto(file, path.substr(slash + 1), width - indent.size());
    for (const std::string& part : file) lines.push_back(indent + part);
    return lines;
}
}  // namespace

std::vector<std::string> printNotice(const PrintReceipt& receipt, int width, int rows) {
    std::vector<std::string> lines;
    if (!receipt.failure.empty() || receipt.keptAs.empty() || width < 1) return lines;
    const std::size_t w = std::size_t(width);
    if (!receipt.printer.empty()) wrapInto(lines, receipt.printer + ".", w);
    if (!receipt.shownAs.empty()) {
        wrapInto(lines, receipt.shownAs, w);
        return lines;
    }
    // A path too long for the rows left loses folders from its left, one at a time.
    const std::string& path = receipt.keptAs;
    std::vector<std::string> saved = savedLines(path, w);
    for (std::size_t cut = path.find('/'); rows > 0 && lines.size() + saved.size() > std::size_t(rows) &&
                                           cut != std::string::npos && cut <= path.rfind('/');
         cut = path.find('/', cut + 1))
        saved = savedLines("..." + path.substr(cut), w);
    lines.insert(lines.end(), saved.begin(), saved.end());
    return lines;
}

bool endPrintJob(const std::string& title, PrintReceipt* receipt) {
    Machine& mc = m();
    if (mc.printer.bytes().empty()) return true;
    PrintJob job{mc.program, mc.printer.take(), title.empty() ? mc.program : title};
    PrintReceipt kept = mc.platform->printJob(job);
    if (!kept.failure.empty()) showNotice(kept.failure);
    if (receipt) *receipt = kept;
    return kept.failure.empty();
}

// ---- hand-over -----------------------------------------------------------------------------

void handOver(const std::string& name) {
    Machine& mc = m();
    // Comes before the screen is copied, so that a failure notice from the printer is part of the
    // picture passed on.
    endPrintJob();
    presentIfChanged();
    collectKeys();  // what has reached the platform goes on with the rest of the queue
    HandOverBlock block;
    block.values = mc.values;
    block.pixels = mc.screen.pixels();
    block.cursorRow = mc.row;
    block.cursorColumn = mc.column;
    block.window = mc.platform->windowPlace();
    block.keys.assign(mc.keys.begin(), mc.keys.end());
    std::string why = mc.platform->startProgram(name, encodeHandOver(block));
    showNotice("Cannot start " + name + ": " + why);
    mc.keys.clear();  // they were for the program that did not start
    // Leave the message up long enough to be read, or until a key is pressed.
    double until = mc.platform->monotonicSeconds() + 15;
    while (mc.platform->monotonicSeconds() < until && m().keys.empty()) idleUntil(until, Idle::forTime);
    mc.platform->exitProgram(1);
    // Keeps this function from returning to its caller, even if exitProgram should come back.
    std::abort();
}

void endProgram(int status) {
    // Printer text not yet sent would be lost with the process, as would drawing not yet
    // presented.
    endPrintJob();
    presentIfChanged();
    m().platform->exitProgram(status);
    std::abort();
}

}  // namespace rt
