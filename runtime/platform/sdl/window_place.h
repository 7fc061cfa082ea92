// The window's place and shape kept from one run of the package to the next, in
// $XDG_CONFIG_HOME/multiplication/window (or ~/.config/multiplication/window).
#pragma once

#include "runtime/platform/platform.h"

namespace rt {

// False when nothing usable is kept. The mute is never read back: it lasts one run.
bool readSavedPlace(WindowPlace& place);
// Best effort: a place that cannot be kept costs nothing but the place.
void writeSavedPlace(const WindowPlace& place);

}  // namespace rt
