// Where on the desktop's displays a window of the screen may open, and how large.
#pragma once

#include <SDL.h>

#include "runtime/platform/platform.h"

namespace rt {

// Room left for a title bar when choosing a window size.
inline constexpr int titleBarAllowance = 48;

// The usable part of the display the window is on (the first display without a window).
SDL_Rect usableBounds(SDL_Window* window);

// Whether at least a corner of the window's place (64 x 32) lies on some display.
bool liesOnADisplay(const WindowPlace& place);

// Where the last program's window was, or the place remembered from the last run when it
// still lies wholly on a display (displays change, and the notices stand on the bottom
// rows); otherwise the largest whole scale that fits, in the middle. `rows` is the screen's
// height as shown.
SDL_Rect openingPlace(const WindowPlace& place, bool remembered, int rows);

}  // namespace rt
