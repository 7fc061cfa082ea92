// A lesson of the tests' own: half of an even number, typed as one digit, scored.
#pragma once

namespace halves {

// The whole program, from start-up to the hand-over to the menu.
void runHalves();

}  // namespace halves
