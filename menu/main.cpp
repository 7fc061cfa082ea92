/*
 * Runs the menu in a window and returns the resulting exit code.
 */
#include "menu/menu.h"
#include "runtime/platform/window_main.h"

int main() { return rt::runProgramInWindow("menu", menu::runMenu); }
