// The machine's clocks, as the window platform and its parts read them.
#pragma once

namespace rt {

// Seconds on a clock that never goes back.
double steadySeconds();
// Local wall time: seconds since midnight, and the date.
double localSecondsSinceMidnight();
void localToday(int& year, int& month, int& day);

}  // namespace rt
