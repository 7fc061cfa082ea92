/*
 * Queues the program's keys in the order SDL reports them, until moveInto hands them over. One
 * keystroke may arrive as up to three calls: serverKey tells a fresh press from a held key,
 * keyDown queues keys without text or names a window key, and text queues the characters. The
 * later calls rely on what the earlier ones left in pressAfterRelease_, textKind_ and keypadText_.
 */
#include "runtime/platform/sdl/sdl_keys.h"

#include <string>

#include "runtime/platform/typed_text.h"

namespace rt {

namespace {

// The scan code a PC keyboard gives for a key with no character of its own.
int pcScanCode(SDL_Scancode sc) {
    switch (sc) {
        case SDL_SCANCODE_LEFT: return scanLeft;
        case SDL_SCANCODE_RIGHT: return scanRight;
        case SDL_SCANCODE_UP: return scanUp;
        case SDL_SCANCODE_DOWN: return scanDown;
        case SDL_SCANCODE_HOME: return scanHome;
        case SDL_SCANCODE_END: return scanEnd;
        case SDL_SCANCODE_PAGEUP: return scanPageUp;
        case SDL_SCANCODE_PAGEDOWN: return scanPageDown;
        case SDL_SCANCODE_INSERT: return scanInsert;
        case SDL_SCANCODE_DELETE: return scanDelete;
        default: break;
    }
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return scanF1 + (sc - SDL_SCANCODE_F1);
    return 0;
}

// The keypad's digits and point give their character whether or not NumLock is on.
char keypadCharacter(SDL_Scancode sc) {
    // SDL numbers keypad 1 to 9 in a row with 0 after 9, so 0 needs its own test.
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return char('1' + (sc - SDL_SCANCODE_KP_1));
    if (sc == SDL_SCANCODE_KP_0) return '0';
    if (sc == SDL_SCANCODE_KP_PERIOD) return '.';
    return 0;
}

WindowKey windowKey(const SDL_KeyboardEvent& k, bool enter) {
    SDL_Scancode sc = k.keysym.scancode;
    bool alt = k.keysym.mod & KMOD_ALT, ctrl = k.keysym.mod & KMOD_CTRL;
    if (sc == SDL_SCANCODE_F11 || (alt && enter)) return WindowKey::fullScreen;
    if (sc == SDL_SCANCODE_F9) return WindowKey::pixelShape;
    if (sc == SDL_SCANCODE_F12) return WindowKey::screenshot;
    // Goes by the letter, not the key's position, so it follows the keyboard layout.
    if (ctrl && !alt && k.keysym.sym == SDLK_m) return WindowKey::mute;
    return WindowKey::none;
}

}  // namespace

WindowKey SdlKeys::keyDown(const SDL_KeyboardEvent& k) {
    SDL_Scancode sc = k.keysym.scancode;
    // A mark left by an earlier keypad key would swallow this key's text.
    keypadText_ = 0;
    const bool held = k.repeat && !pressAfterRelease_;
    pressAfterRelease_ = false;
    textKind_ = held ? KeyKind::repeat : KeyKind::press;
    bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
    // A held window key yields none, so holding F11 toggles full screen once; it is not queued for
    // the program either.
    if (WindowKey own = windowKey(k, enter); own != WindowKey::none) return held ? WindowKey::none : own;
    // textKind_ is already set, so a character typed with Alt still gets the right kind in text().
    if (k.keysym.mod & (KMOD_CTRL | KMOD_ALT)) return WindowKey::none;
    const KeyKind kind = textKind_;
    if (enter) keys_.push_back({"\r", kind});
    else if (sc == SDL_SCANCODE_ESCAPE) keys_.push_back({"\x1b", kind});
    else if (sc == SDL_SCANCODE_BACKSPACE) keys_.push_back({"\b", kind});
    else if (sc == SDL_SCANCODE_TAB) keys_.push_back({"\t", kind});
    else if (char c = keypadCharacter(sc)) {
        keys_.push_back({std::string(1, c), kind});
        keypadText_ = c;
    } else if (int scan = pcScanCode(sc)) {
        keys_.push_back({extendedKey(scan), kind});
    }
    return WindowKey::none;
}

void SdlKeys::text(const char* utf8) {
    SDL_Keymod mod = SDL_GetModState();
    // Ctrl together with Alt passes, as some layouts type characters with that pair.
    if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT)) return;
    for (const KeyText& key : keysFromText(utf8)) {
        // Enter, Esc and Backspace come as key events; their text is no key of its own.
        if (key.size() == 1 && (static_cast<unsigned char>(key[0]) < 32 || key[0] == 127)) continue;
        // keyDown already queued this character: keypad 5 would otherwise arrive twice.
        if (key.size() == 1 && key[0] == keypadText_) {
            keypadText_ = 0;
            continue;
        }
        keys_.push_back({key, textKind_});
    }
    // Text that comes without a key event of its own counts as a press.
    textKind_ = KeyKind::press;
}

void SdlKeys::serverKey(bool press, unsigned keycode) {
    if (!press) {
        released_.insert(keycode);
        return;
    }
    // Release then press finds the keycode and marks a fresh press; a press with no release before
    // it leaves SDL's repeat flag to decide.
    pressAfterRelease_ = released_.erase(keycode) > 0;
}

void SdlKeys::moveInto(std::vector<KeyEvent>& keys) {
    keys.insert(keys.end(), keys_.begin(), keys_.end());
    keys_.clear();
}

}  // namespace rt
