// What the real-window tests need of an X display: a private Xvfb, programs started in it,
// their windows found by title, keys typed at them, and what a window shows read back as
// the program's 320 x 200 screen.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/screen.h"

namespace xsession {

// Polls `done` until it holds or `seconds` pass; true when it held.
bool waitUntil(const std::function<bool()>& done, double seconds);

// Runs a shell command line in the test's display; its standard output.
std::string run(const std::string& command, int* status = nullptr);

// An Xvfb of its own on a free display, for the lifetime of the object. It must not reset
// when its last client leaves, which happens at every hand-over.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    bool ready() const { return !name_.empty(); }
    const std::string& name() const { return name_; }
    const std::string& problem() const { return problem_; }

private:
    pid_t pid_ = -1;
    std::string name_, problem_;
};

// Starts `path` with no arguments in `folder`, its output going to folder/output.log, with
// `environment` ("NAME=value") added to the test's.
pid_t startProgram(const std::string& path, const std::string& folder,
                   const std::vector<std::string>& environment = {});
// Waits for the program to end; its exit status, or -1 when it did not end in time (or was
// killed by a signal).
int waitForExit(pid_t pid, double seconds);

// The window with exactly this title, or 0 when none appears in time.
unsigned long waitForWindow(const std::string& title, double seconds);

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
};
Geometry windowGeometry(unsigned long window);

// The window's title, and a wait until it reads `title` exactly.
std::string windowTitle(unsigned long window);
bool waitForTitle(unsigned long window, const std::string& title, double seconds);

// Paints the root window (what an undrawn window shows where it has no background of its
// own) in one colour, 0xRRGGBB.
void paintRoot(uint32_t rgb);

// Runs `act`, waits for the next top-level window to be mapped, and from then on reads the
// colours (0xRRGGBB) of `points` in that window as often as it can, handing each reading to
// `seen` until it returns true. False when no window was mapped or `seen` never held in time.
using Point = std::pair<int, int>;
bool watchNextWindow(const std::function<void()>& act, const std::vector<Point>& points,
                     const std::function<bool(const std::vector<uint32_t>&)>& seen, double seconds);

// Focuses the window and types the keys (xdotool key names).
void typeKeys(unsigned long window, const std::string& keys);
// Asks the window to close, as its close button does.
bool closeWindow(const std::string& display, unsigned long window);

struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
bool capture(unsigned long window, Shot& shot);

// The screen the window shows, each screen pixel read at the middle of the area it is shown
// in. False (with the first pixel that shows no palette colour) when it does not show one;
// also when square pixels are not each drawn as one solid square.
bool readScreen(const Shot& shot, bool aspect43, rt::Screen& screen, std::string& why);

}  // namespace xsession
