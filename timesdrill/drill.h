// The speed drill: one fact after another in the frame, nothing to count.
#pragma once

namespace timesdrill {

// One fact of the speed drill; the first one also draws the frame.
void runSpeedDrillProblem(int problemNumber);

}  // namespace timesdrill
