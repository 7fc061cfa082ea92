// The X server's own word on when a window changed: a connection of its own that asks the
// DAMAGE extension to report every drawing into the windows it follows, and hears of windows
// created and mapped and of their titles changing, each change timed as it arrives. Timing
// a key from here leaves out the looks at the window and the kit's gap between keys.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "tests/support/xkit/display.h"

namespace xkit {

class DamageWatch {
public:
    // Throws when the server cannot be reached or has no DAMAGE extension.
    explicit DamageWatch(const std::string& displayName);
    ~DamageWatch();
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;

    // From now on every top-level window is followed from its creation, so that even its
    // first frame is reported.
    void followNewWindows();
    // Reports drawing into `window` and changes of its title.
    void follow(WindowId window);

    struct Change {
        enum Kind { created, mapped, drawn, retitled } kind;
        WindowId window = 0;
        double at = 0;  // steady clock, seconds
    };
    // The next change, or nothing within `seconds`.
    std::optional<Change> next(double seconds);
    // Whether a change has come in that `next` has not yet given (after a round trip, so that
    // everything the server did before now is counted).
    bool changeWaiting();
    // Drops every change reported so far.
    void forget();

    // Gives `window` the keyboard and taps the X key named `key` at once through XTest (no
    // delay on the server's clock); the time the tap left, on the steady clock in seconds.
    double tap(WindowId window, const std::string& key);

private:
    _XDisplay* display_ = nullptr;
    int damageEvent_ = 0;
    std::map<WindowId, unsigned long> damages_;
};

// The steady clock in seconds, the one the changes are timed on.
double steadyNow();

}  // namespace xkit
