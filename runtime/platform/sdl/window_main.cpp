/*
 * Runs the programs one after another on a single platform object, in an endless loop. A program
 * that returns goes on to endProgram; a hand-over arrives as a thrown NextProgram, whose handler
 * passes on the block and names the next program. The signal handler only leaves a stop request
 * with the platform.
 */
#include "runtime/platform/sdl/window_main.h"

#include <csignal>
#include <cstring>
#include <string>

#include "runtime/platform/sdl/sdl.h"
#include "runtime/runtime.h"

namespace rt {

namespace {

// The shell's convention for a death by signal: SIGTERM (15) gives 143, SIGINT (2) gives 130.
void stopOnSignal(int signal) { SdlPlatform::requestStop(128 + signal); }

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = stopOnSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in progress wakes up and sees the request.
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

const WindowProgram& programNamed(const std::vector<WindowProgram>& programs, const std::string& name) {
    for (const WindowProgram& p : programs)
        if (name == p.name) return p;
    // An unknown name falls back to the first program, so the list must not be empty.
    return programs.front();
}

}  // namespace

int runProgramsInWindow(const char* first, const std::vector<WindowProgram>& programs) {
    static SdlPlatform window;
    catchStopSignals();
    std::vector<std::string> names;
    for (const WindowProgram& p : programs) names.push_back(p.name);
    window.offerPrograms(names);
    std::string next = first;
    for (;;) {
        const WindowProgram& program = programNamed(programs, next);
        try {
            startMachine(window, program.name);
            program.run();
            endProgram(0);
        } catch (SdlPlatform::NextProgram& handedOver) {
            window.receive(std::move(handedOver.block));
            next = handedOver.program;
        }
    }
}

}  // namespace rt
