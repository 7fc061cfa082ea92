/*
 * Runs the long multiplication lesson in a window and returns the window's result.
 */
#include "longprod/longprod.h"
#include "runtime/platform/window_main.h"

int main() { return rt::runProgramInWindow("longprod", longprod::runLongprod); }
