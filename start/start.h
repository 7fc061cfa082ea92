// The launcher `start`: the opening screen, the shared picture set and word lists, then
// the hand-over to `menu`. It never returns and asks nothing.
#pragma once

namespace start {

// Steps 1 to 14 of the launcher, one straight run; ends with handOver("menu").
void runStart();

}  // namespace start
