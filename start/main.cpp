// start: the launcher of the package, in a real window.
#include "runtime/platform/window_main.h"
#include "start/start.h"

int main() { return rt::runProgramInWindow("start", start::runStart); }
