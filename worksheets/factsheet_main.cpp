/*
 * Runs the fact sheet program in a window named factsheet.
 */
#include "runtime/platform/window_main.h"
#include "worksheets/factsheet.h"

int main() { return rt::runProgramInWindow("factsheet", factsheet::runFactsheet); }
