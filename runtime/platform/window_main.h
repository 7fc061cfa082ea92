// The main() of every program of the package: the program runs in a real window.
#pragma once

namespace rt {

// Opens the machine on the SDL platform under the program's name, runs `program` and ends
// with status 0 when it returns. SIGTERM and SIGINT end the program cleanly at its next
// call to the runtime. Never returns.
int runProgramInWindow(const char* name, void (*program)());

}  // namespace rt
