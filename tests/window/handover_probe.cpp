// Started by the hand-over tests under a package name: reports on stdout the block it
// received (its size and bytes in hex) and every descriptor above 2 that it inherited.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/platform/exec_handover.h"

int main(int, char** argv) {
    std::vector<uint8_t> block = rt::takeHandOverBlock();
    std::printf("name %s\nblock %zu ", argv[0], block.size());
    for (uint8_t b : block) std::printf("%02x", b);
    std::printf("\ninherited");
    if (DIR* dir = opendir("/proc/self/fd")) {
        int own = dirfd(dir);
        while (dirent* e = readdir(dir)) {
            int fd = std::atoi(e->d_name);
            if (e->d_name[0] != '.' && fd > 2 && fd != own) std::printf(" %d", fd);
        }
        closedir(dir);
    }
    std::printf("\n");
    return 0;
}
