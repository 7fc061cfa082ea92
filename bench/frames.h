// When a window shows a frame, from the X server's damage reports: a program started on a
// server of its own with its windows followed from their creation, and the last report before
// a look that finds what is wanted. The window benchmarks share these.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/package_run.h"
#include "tests/support/xkit/damage.h"
#include "tests/support/xkit/display.h"
#include "tests/support/xkit/process.h"

namespace bench {

// Whether a look at the window finds what is wanted: its title and what it shows.
using Wanted = std::function<bool(const std::string& title, const xkit::Shot& shot)>;

// How long a window's damage reports must have stopped before it is looked at. A look holds
// up the single-threaded server's next drawing, so a key's frames are looked at only once the
// program is still; a launch's first frame is looked at at once, since what follows it is
// not timed.
constexpr double keySettle = 0.05, firstDrawing = 0;

// For each of `wanted`, the time (xkit::steadyNow) of the last drawing the watch reports into
// a window before one look at it finds it (or of the window's title change, where that came
// later); nothing for those not found within `seconds`. The window is looked at once its
// reports have stopped for `settle` (or after 1 s of them); a title change alone is no frame
// and brings no look. A change that came in while the window was looked at makes that look
// prove nothing, unless `strict` is false (a program that draws without pause, whose figure
// may then be early by a frame).
std::vector<std::optional<double>> changesShowing(xkit::DamageWatch& watch, xkit::VirtualDisplay& display,
                                                  const std::vector<Wanted>& wanted, double seconds, bool strict = true,
                                                  double settle = keySettle);
std::optional<double> changeShowing(xkit::DamageWatch& watch, xkit::VirtualDisplay& display, const Wanted& wanted,
                                    double seconds, bool strict = true, double settle = keySettle);

// A shot that shows something drawn: more than the one colour of an empty window.
bool drawn(const xkit::Shot& shot);

// A program, of the package or another, started on a server of its own in a scratch home
// with every top-level window followed from its creation; stopped, with the server, when
// it goes.
struct Launch {
    e2e::ScratchFolder home{"multiplication-bench-home"};
    xkit::VirtualDisplay display;
    xkit::DamageWatch watch{display.name()};
    double launched = 0;  // xkit::steadyNow just before the start
    xkit::ChildProcess process;

    explicit Launch(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment = {});
    ~Launch() { process.stop(); }
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;
};

// Milliseconds from the start of `argv` to its first frame drawn, or nothing within 30 s.
std::optional<double> launchToFirstFrame(const std::vector<std::string>& argv);
// The same, within `seconds`, of a program already started by `run`.
std::optional<double> firstFrame(Launch& run, double seconds, bool strict = true);

}  // namespace bench
