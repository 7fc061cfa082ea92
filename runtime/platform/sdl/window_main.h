// The main() of every program of the package: the programs run in one real window.
#pragma once

#include <vector>

namespace rt {

struct WindowProgram {
    const char* name;
    void (*run)();
};

// Opens the machine on the SDL platform and runs the program named `first`, then each
// program that one hands over to, in this process and this window; the package ends with
// status 0 when a program returns. Only `programs` (names of the package) can be handed
// over to. SIGTERM and SIGINT end the package cleanly at its next call to the runtime.
// Never returns.
[[noreturn]] int runProgramsInWindow(const char* first, const std::vector<WindowProgram>& programs);

}  // namespace rt
