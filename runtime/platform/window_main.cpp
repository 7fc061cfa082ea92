#include "runtime/platform/window_main.h"

#include <csignal>

#include "runtime/platform/sdl.h"
#include "runtime/runtime.h"

namespace rt {

namespace {

void stopOnSignal(int signal) { SdlPlatform::requestStop(128 + signal); }

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = stopOnSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in progress wakes up and sees the request.
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // The previous program blocks them over its hand-over; one that came meanwhile is
    // delivered now.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

}  // namespace

int runProgramInWindow(const char* name, void (*program)()) {
    static SdlPlatform window;
    catchStopSignals();
    startMachine(window, name);
    program();
    endProgram(0);
}

}  // namespace rt
