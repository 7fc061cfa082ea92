/*
 * Encodes the screen as a PNG and writes it to a new file. The folder is made first, then held
 * open, so creating and removing act on the same folder.
 */
#include "runtime/platform/sdl/screenshots.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "runtime/platform/posix/files.h"
#include "runtime/png.h"
#include "runtime/screen.h"

namespace rt {

int saveScreenshot(const std::string& folder, const std::string& program, std::time_t when,
                   const uint8_t* screenIndices, int outputWidth, int outputHeight) {
    if (int error = ensureFolder(folder)) return error;
    // Largest whole factor fitting both ways, kept within 1 to 8: for a 320 x 200 screen, 1300 x
    // 700 gives min(4, 3) = 3.
    int scale = std::clamp(std::min(outputWidth / screenWidth, outputHeight / screenHeight), 1, 8);
    std::vector<uint8_t> png = encodePng(screenIndices, screenWidth, screenHeight, scale);
    // Written into the folder itself: a link planted in its place is refused (ELOOP).
    int folderFd = openFolder(folder);
    if (folderFd < 0) return errno;
    std::string base = program + "-" + fileTimeStamp(when);
    int error = EEXIST;
    // Only a taken name tries the next suffix; after -99 the result is EEXIST.
    for (int n = 1; n < 100 && error == EEXIST; ++n) {
        std::string name = (n == 1 ? base : base + "-" + std::to_string(n)) + ".png";
        int fd = createNewFileIn(folderFd, name);
        if (fd < 0) {
            error = errno;
            continue;
        }
        error = writeAll(fd, png.data(), png.size());
        if (int closing = closeFile(fd); !error) error = closing;
        // A partly written file is removed.
        if (error) unlinkat(folderFd, name.c_str(), 0);
    }
    close(folderFd);
    return error;
}

}  // namespace rt
