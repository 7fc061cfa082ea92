/*
 * Runs the long multiplication program in a window named prodsheet.
 */
#include "runtime/platform/window_main.h"
#include "worksheets/prodsheet.h"

int main() { return rt::runProgramInWindow("prodsheet", prodsheet::runProdsheet); }
