#include "runtime/platform/sdl/display_loss.h"

#include <dlfcn.h>
#include <unistd.h>

namespace rt {

namespace {

using IOErrorHandler = int (*)(void*);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);

// Xlib's own handler calls exit(), whose handlers would close the window through SDL on
// the dead connection and spin there for ever. Every file of ours is whole at any moment
// the program waits, so nothing is left to do but go.
[[noreturn]] int endNow(void*) {
    static const char said[] = "multiplication: the display went away\n";
    (void)!::write(2, said, sizeof said - 1);
    ::_exit(1);
}

}  // namespace

void endOnDisplayLoss() {
    // SDL loads Xlib itself when it uses X; only the copy already loaded matters.
    void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    if (auto set = reinterpret_cast<SetIOErrorHandler>(::dlsym(xlib, "XSetIOErrorHandler"))) set(endNow);
    ::dlclose(xlib);
}

}  // namespace rt
