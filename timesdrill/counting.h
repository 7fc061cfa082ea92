// The counting lessons, one problem each on the current fact: the Demonstration, Examples
// with help and Do it yourself.
#pragma once

namespace timesdrill {

// Clears the work area below the title and sets the fact out, with the guide beside it.
void startProblemScreen();
void runDemonstration();
void runExamplesWithHelp();
void runDoItYourself();

}  // namespace timesdrill
