#include "runtime/platform/sdl/window_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace rt {

namespace {

std::string configFile() {
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') base = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/') base = std::string(home) + "/.config";
    else return {};
    return base + "/multiplication/window";
}

}  // namespace

bool readSavedPlace(WindowPlace& place) {
    std::string path = configFile();
    if (path.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    int v[7];
    bool ok = std::fscanf(f, "%d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) == 7;
    std::fclose(f);
    if (!ok) return false;
    // The last field is the mute of older copies, which lasts one run of the package now.
    place = {v[0], v[1], v[2], v[3], uint8_t(v[4] != 0), uint8_t(v[5] != 0), 0};
    return true;
}

void writeSavedPlace(const WindowPlace& place) {
    std::string path = configFile();
    if (path.empty() || !place.known()) return;
    std::string folder = path.substr(0, path.rfind('/'));
    mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    // A name of this writer's own: programs of one account may write at the same moment,
    // and none may read another's half-written file.
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return;
    std::FILE* f = fdopen(fd, "w");
    if (!f) {
        close(fd);
        std::remove(temporary.c_str());
        return;
    }
    std::fprintf(f, "%d %d %d %d %d %d 0\n", place.x, place.y, place.width, place.height, place.fullScreen,
                 place.aspect43);
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) std::remove(temporary.c_str());
}

}  // namespace rt
