// A virtual X server of the test's own, and what a test does through it: find a window by
// its title, read its pixels back as the 320 x 200 screen, and press keys into it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "runtime/screen.h"

struct _XDisplay;

namespace e2e {

using WindowId = unsigned long;

// What one look at a window gave.
struct Capture {
    rt::Screen screen;
    int scale = 0;          // window pixels per screen pixel
    bool clean = false;     // every screen pixel was one flat block of a palette colour
    std::string problem;    // why the capture is not clean
};

// Xvfb on a display number that no other server holds, stopped (with its process group)
// when the object goes. The constructor returns once the server accepts connections.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::string& logFolder);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Ends the server at once, as a logout or a display manager's restart does; the test's
    // own connection is closed first, and every look at a window then finds nothing.
    void killServer();

    int number() const { return number_; }
    std::string name() const { return ":" + std::to_string(number_); }
    pid_t serverPid() const { return server_; }

    // A viewable top-level window whose title is `title` (and, when `pid` is given, whose
    // _NET_WM_PID is that process), or nothing.
    std::optional<WindowId> findWindow(const std::string& title, pid_t pid = 0);
    // The title of the viewable top-level window of the process, "" when it has none.
    std::string titleOf(pid_t pid);

    // Nothing when the window went away (a hand-over) or is not viewable.
    std::optional<Capture> capture(WindowId window);

    // Gives the window the keyboard and presses keys through the XTest extension, as a
    // keyboard would. `keysym` names are X's ("Return", "BackSpace", "Left", "Escape").
    bool pressKey(WindowId window, const std::string& keysym);
    // Asks the window to close, as its close button does.
    bool closeWindow(WindowId window);
    // Types printable ASCII text, one key a character (Shift where the character needs it).
    bool typeText(WindowId window, const std::string& text);

private:
    bool startServer(int number, const std::string& log);
    bool focus(WindowId window);
    bool sendKeysym(unsigned long keysym);

    int number_ = -1;
    pid_t server_ = -1;
    _XDisplay* display_ = nullptr;
};

}  // namespace e2e
