// A virtual X server of the caller's own, and what a test or a benchmark does through it:
// find a window by its title, look at what it shows, read that back as the 320 x 200
// screen, and press keys into it as a keyboard would.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/screen.h"

struct _XDisplay;

namespace xkit {

using WindowId = unsigned long;

// The display numbers a server may take: MULTIPLICATION_TEST_DISPLAYS ("200-299") when it
// is set, else numbers well above the ones desktops and CI runners take.
std::pair<int, int> displayNumbers();

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
};

// What a window showed, one 0xRRGGBB a pixel, row by row.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// Square pixels, or the 4:3 shape in which each screen row is 6/5 of a pixel tall.
enum class PixelShape { square, tall };

// The screen a shot shows: the largest whole scale that fits, centred, each screen pixel
// read at the middle of its area. Not clean (with the first reason) when a pixel shows no
// palette colour, or, with square pixels, is not one solid block.
struct Reading {
    rt::Screen screen;
    int scale = 0;
    bool clean = false;
    std::string problem;
};
Reading readScreen(const Shot& shot, PixelShape shape = PixelShape::square);

// Xvfb on a display number no other server holds, stopped (with its process group) when
// the object goes. The constructor returns once the server accepts connections; its log
// goes into `logFolder`, or nowhere when that is empty.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::string& logFolder = "");
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    int number() const { return number_; }
    std::string name() const { return ":" + std::to_string(number_); }
    pid_t serverPid() const { return server_; }
    // What a program needs to open its window here and nowhere else (never a desktop's
    // Wayland), in the form ChildProcess::start takes.
    std::vector<std::string> environment() const;

    // Ends the server at once, as a logout or a display manager's restart does; every look
    // at a window then finds nothing.
    void killServer();

    // A viewable top-level window whose title is `title` (and, when `pid` is given, whose
    // _NET_WM_PID is that process), or nothing.
    std::optional<WindowId> findWindow(const std::string& title, pid_t pid = 0);
    std::optional<WindowId> waitForWindow(const std::string& title, double seconds, pid_t pid = 0);
    // The title of the viewable top-level window of the process, "" when it has none.
    std::string titleOf(pid_t pid);
    std::string title(WindowId window);
    bool waitForTitle(WindowId window, const std::string& title, double seconds);
    // The window's WM_CLASS (instance, class), and the width and height of each icon its
    // _NET_WM_ICON carries.
    std::pair<std::string, std::string> windowClass(WindowId window);
    std::vector<std::pair<int, int>> iconSizes(WindowId window);

    Geometry geometry(WindowId window);
    // Moves and sizes the window, and waits until it has taken that place.
    bool place(WindowId window, const Geometry& where, double seconds);
    // Paints the root window (what shows where no window is, and in a window that has drawn
    // nothing of its own yet) in one colour.
    void paintRoot(uint32_t rgb);

    // Nothing when the window went away (a hand-over) or is not viewable.
    std::optional<Shot> shoot(WindowId window);
    std::optional<Reading> capture(WindowId window, PixelShape shape = PixelShape::square);

    // Runs `act`, waits for the next top-level window to be mapped, and from then on reads
    // the colours of `points` in it as often as it can, handing each reading to `seen` until
    // it returns true. False when no window was mapped or `seen` never held in time.
    using Point = std::pair<int, int>;
    bool watchNextWindow(const std::function<void()>& act, const std::vector<Point>& points,
                         const std::function<bool(const std::vector<uint32_t>&)>& seen, double seconds);

    // Gives the window the keyboard and presses keys through the XTest extension. `keys` are
    // X's key names separated by blanks, modifiers joined with "+" ("a Return ctrl+m F12"),
    // tapped `gapMs` apart as a person types.
    bool pressKeys(WindowId window, const std::string& keys, int gapMs = 30);
    // The keys all at once, as the X server's clock sees it (no chords).
    bool pressBurst(WindowId window, const std::string& keys);
    // Holds a key down (the server repeats it meanwhile) until keyUp.
    bool keyDown(WindowId window, const std::string& key);
    bool keyUp(const std::string& key);
    // Types printable ASCII text, one key a character (Shift where the character needs it).
    bool typeText(WindowId window, const std::string& text);
    // Asks the window to close, as its close button does.
    bool closeWindow(WindowId window);

private:
    bool startServer(int number, const std::string& log);
    bool focus(WindowId window);
    bool tap(unsigned long keysym, const std::vector<unsigned long>& modifiers, unsigned long serverGapMs = 10);

    int number_ = -1;
    pid_t server_ = -1;
    _XDisplay* display_ = nullptr;
};

}  // namespace xkit
