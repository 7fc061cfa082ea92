// The two demo programs in one window, starting with DEMO_FIRST, as the package's
// executables run the package's programs.
#include "runtime/platform/sdl/window_main.h"

void demoStart();
void demoMenu();

int main() { rt::runProgramsInWindow(DEMO_FIRST, {{"start", demoStart}, {"menu", demoMenu}}); }
