/*
 * Runs the times tables tutor in a window, under the name timesdrill.
 */
#include "runtime/platform/window_main.h"
#include "timesdrill/timesdrill.h"

int main() { return rt::runProgramInWindow("timesdrill", timesdrill::runTimesdrill); }
