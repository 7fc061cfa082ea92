/*
 * Passes the tutor's entry function and program name to the window runner.
 */
#include "pointprod/pointprod.h"
#include "runtime/platform/window_main.h"

int main() { return rt::runProgramInWindow("pointprod", pointprod::runPointprod); }
