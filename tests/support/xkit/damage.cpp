/*
 * Watches windows through an X connection of its own and reports what happens to them one change
 * at a time. Following a window selects its property events and creates a damage object for it;
 * next() then turns the raw events into changes stamped with the steady clock. A damage object
 * speaks up only when it goes from empty to non-empty, so next() and forget() empty it to hear of
 * later drawing. tap() uses the same clock, so the time from key to drawing is a plain
 * subtraction.
 */
#include "tests/support/xkit/damage.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace xkit {

double steadyNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

DamageWatch::DamageWatch(const std::string& displayName) {
    display_ = XOpenDisplay(displayName.c_str());
    if (!display_) throw std::runtime_error("cannot open the display " + displayName);
    int error = 0, major = 0, minor = 0;
    // The event base stored here is what next() adds to XDamageNotify to recognise the extension's
    // events. The destructor does not run when a constructor throws, so the connection is closed
    // by hand.
    if (!XDamageQueryExtension(display_, &damageEvent_, &error) || !XDamageQueryVersion(display_, &major, &minor)) {
        XCloseDisplay(display_);
        throw std::runtime_error("the X server " + displayName + " has no DAMAGE extension");
    }
}

DamageWatch::~DamageWatch() {
    // Closing the connection frees its damage objects with it.
    if (display_) XCloseDisplay(display_);
}

void DamageWatch::followNewWindows() {
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    // The round trip makes sure the server has the selection before the caller goes on to open a
    // window.
    XSync(display_, False);
}

void DamageWatch::follow(WindowId window) {
    // A second damage object on the same window would report each drawing twice.
    if (damages_.count(window)) return;
    XSelectInput(display_, window, PropertyChangeMask);
    damages_[window] = XDamageCreate(display_, window, XDamageReportNonEmpty);
    XSync(display_, False);
}

std::optional<DamageWatch::Change> DamageWatch::next(double seconds) {
    const Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
    const double end = steadyNow() + seconds;
    for (;;) {
        // Queued events are handled before the time is checked, so a change already waiting is
        // returned even when `seconds` is 0.
        while (XPending(display_)) {
            XEvent e;
            XNextEvent(display_, &e);
            const double at = steadyNow();
            if (e.type == damageEvent_ + XDamageNotify) {
                const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
                // Emptied again, so that the next drawing is reported anew.
                XDamageSubtract(display_, d.damage, None, None);
                XFlush(display_);
                return Change{Change::drawn, d.drawable, at};
            }
            if (e.type == CreateNotify && e.xcreatewindow.parent == DefaultRootWindow(display_)) {
                follow(e.xcreatewindow.window);
                return Change{Change::created, e.xcreatewindow.window, at};
            }
            if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(display_))
                return Change{Change::mapped, e.xmap.window, at};
            if (e.type == PropertyNotify && (e.xproperty.atom == netName || e.xproperty.atom == XA_WM_NAME))
                return Change{Change::retitled, e.xproperty.window, at};
        }
        const double left = end - steadyNow();
        if (left <= 0) return std::nullopt;
        pollfd p{ConnectionNumber(display_), POLLIN, 0};
        // Waits in slices of at most 100 ms. Rounding up matters at the end: 0.4 ms left becomes 1
        // ms, where 0 would make the loop spin.
        poll(&p, 1, int(std::ceil(std::min(left, 0.1) * 1000)));
    }
}

bool DamageWatch::changeWaiting() {
    XSync(display_, False);
    return XPending(display_) > 0;
}

void DamageWatch::forget() {
    // An object left non-empty would stay silent at the next drawing, so each is emptied before
    // the queue is thrown away.
    for (const auto& [window, damage] : damages_) XDamageSubtract(display_, damage, None, None);
    XSync(display_, True);
}

double DamageWatch::tap(WindowId window, const std::string& key) {
    const KeySym sym = XStringToKeysym(key.c_str());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
    if (code == 0) throw std::invalid_argument("no X key named " + key);
    // Shift is needed when the symbol is only in the key's second column, as with "A" on the key
    // that gives "a".
    const bool shift =
        XkbKeycodeToKeysym(display_, code, 0, 0) != sym && XkbKeycodeToKeysym(display_, code, 0, 1) == sym;
    const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
    if (shift) XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
    // Taken before the flush, so the trip to the server counts towards the measured time.
    const double sent = steadyNow();
    XFlush(display_);
    return sent;
}

}  // namespace xkit
