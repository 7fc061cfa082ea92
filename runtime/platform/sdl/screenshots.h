// The window's screenshots: what it shows, as a PNG at the whole factor it is shown at.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace rt {

// Writes the screen's colour indices into `folder` (made when missing) as
// PROGRAM-yyyymmdd-hhmmss.png, or with -2, -3 ... after it, never over an earlier file.
// The window's output size gives the scale. 0, or the errno that stopped it.
int saveScreenshot(const std::string& folder, const std::string& program, std::time_t when,
                   const uint8_t* screenIndices, int outputWidth, int outputHeight);

}  // namespace rt
