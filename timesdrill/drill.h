// The speed drill: one fact after another in the frame, nothing to count. Another
// program that sets the fact (setFact) asks it in the drill's look.
#pragma once

namespace timesdrill {

// One fact of the speed drill; the first one also draws the frame.
void runSpeedDrillProblem(int problemNumber);
// A point in the drill's score box; in words every third point, the short tune between.
void praiseDrillPoint();

}  // namespace timesdrill
