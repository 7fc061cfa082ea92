/*
 * Encodes the screen's indices as a PNG in memory, then claims an unused name and writes the file,
 * handing back the errno of the first step that fails.
 */
#include "runtime/platform/screenshots.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "runtime/platform/files.h"
#include "runtime/png.h"
#include "runtime/screen.h"

namespace rt {

int saveScreenshot(const std::string& folder, const std::string& program, std::time_t when,
                   const uint8_t* screenIndices, int outputWidth, int outputHeight) {
    if (int error = ensureFolder(folder)) return error;
    // Whole division: an output of 1280 x 720 gives min(4, 3) = 3, and one smaller than the screen
    // still gives 1.
    int scale = std::clamp(std::min(outputWidth / screenWidth, outputHeight / screenHeight), 1, 8);
    std::vector<uint8_t> png = encodePng(screenIndices, screenWidth, screenHeight, scale);
    std::string base = folder + "/" + program + "-" + fileTimeStamp(when);
    for (int n = 1; n < 100; ++n) {
        std::string path = (n == 1 ? base : base + "-" + std::to_string(n)) + ".png";
        int fd = createNewFile(path);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return errno;
        int error = writeAll(fd, png.data(), png.size());
        // Closed even after a failed write, whose error is the one kept.
        if (int closing = closeFile(fd); !error) error = closing;
        if (error) unlink(path.c_str());
        return error;
    }
    return EEXIST;
}

}  // namespace rt
