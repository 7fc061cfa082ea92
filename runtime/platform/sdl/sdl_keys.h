// SDL's keyboard events turned into the keys the programs read: key events for the keys
// with no character of their own, text input for the rest.
#pragma once

#include <SDL.h>

#include <deque>
#include <set>
#include <vector>

#include "runtime/platform/platform.h"

namespace rt {

// Keys that belong to the window; the program never sees them.
enum class WindowKey { none, fullScreen, pixelShape, screenshot, mute };

class SdlKeys {
public:
    // Keeps the program's key for it, or says which of the window's own keys was pressed
    // (none when it is held down).
    WindowKey keyDown(const SDL_KeyboardEvent& k);
    void text(const char* utf8);
    // The X server's own key events, seen before SDL's. SDL takes a press that follows a
    // release at once (a quick tap, a burst of taps) for the key held down; only a key the
    // server did not release is held.
    void serverKey(bool press, unsigned keycode);

    bool empty() const { return keys_.empty(); }
    void moveInto(std::vector<KeyEvent>& keys);

private:
    std::deque<KeyEvent> keys_;
    char keypadText_ = 0;  // the text event that follows a keypad digit's key event
    KeyKind textKind_ = KeyKind::press;  // that of the key event the text comes from
    std::set<unsigned> released_;        // keys the server released since SDL last saw them go down
    bool pressAfterRelease_ = false;     // the next key event is a fresh press
};

}  // namespace rt
