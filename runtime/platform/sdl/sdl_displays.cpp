/*
 * Chooses the rectangle a new window opens in, from a given place and the displays SDL reports
 * now. openingPlace first judges the size, then the position; a refused size falls back to a whole
 * scale of the first display, a refused position only to the centre.
 */
#include "runtime/platform/sdl/sdl_displays.h"

#include <algorithm>

#include "runtime/screen.h"

namespace rt {

namespace {

// The largest whole factor at which the screen fits the desktop, at least 2.
int fittingScale(int rows) {
    // No window exists yet, so the first display decides: 1920 x 1080 usable with 200 rows gives
    // min(6, 1032 / 200 = 5), scale 5.
    SDL_Rect r = usableBounds(nullptr);
    int scale = std::min(r.w / screenWidth, (r.h - titleBarAllowance) / rows);
    return std::max(scale, 2);
}

}  // namespace

bool liesOnADisplay(const WindowPlace& p) {
    SDL_Rect want{p.x, p.y, p.width, p.height};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds, overlap;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&want, &bounds, &overlap) &&
            overlap.w >= 64 && overlap.h >= 32)
            return true;
    }
    return false;
}

namespace {

// A window spanning two displays fails here, as one display's usable area must hold all of it.
bool wholeOnSomeDisplay(const WindowPlace& p) {
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && p.x >= r.x && p.y >= r.y && p.x + p.width <= r.x + r.w &&
            p.y + p.height <= r.y + r.h)
            return true;
    }
    return false;
}

}  // namespace

SDL_Rect usableBounds(SDL_Window* window) {
    // These bounds stand in when both display queries fail.
    SDL_Rect r{0, 0, 1024, 768};
    int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &r) != 0) SDL_GetDisplayBounds(0, &r);
    return r;
}

SDL_Rect openingPlace(const WindowPlace& p, bool remembered, int rows) {
    bool sized = p.known() && p.width >= screenWidth && p.height >= rows && p.width <= 16384 && p.height <= 16384;
    if (!sized || (remembered && !wholeOnSomeDisplay(p))) {
        int scale = fittingScale(rows);
        return {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), screenWidth * scale, rows * scale};
    }
    // The size was accepted, so only the position is given up.
    if (!liesOnADisplay(p)) return {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), p.width, p.height};
    return {p.x, p.y, p.width, p.height};
}

}  // namespace rt
