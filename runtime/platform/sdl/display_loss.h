// What a program does when its X server goes away under it (a logout, a display manager
// restarting): it ends at once, touching the display no more.
#pragma once

namespace rt {

// Installs the ending as Xlib's I/O error handler, when SDL's video runs on X. Call once,
// after SDL's video has started.
void endOnDisplayLoss();

}  // namespace rt
