// What the `multiplication` launcher adds to a start: the installed launcher, the build's
// `start` and the least SDL window, each from launch to its first frame (as the X server's
// damage reports and a look after them show it), in turn, eight times.
// The launcher is installed from the build into a folder of its own first.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/frames.h"
#include "tests/e2e/package_run.h"

namespace {

namespace fs = std::filesystem;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <build-dir>\n", argv[0]);
        return 2;
    }
    const fs::path build = fs::absolute(argv[1]);
    e2e::ScratchFolder prefix("multiplication-bench-prefix");
    auto install = xkit::runTool({CMAKE_COMMAND, "--install", build.string(), "--prefix", prefix.path().string()}, 120);
    if (install.status != 0) {
        std::fprintf(stderr, "could not install the build: %s\n", install.output.c_str());
        return 1;
    }
    std::vector<double> launcher, start, bare;
    try {
        for (int round = 0; round < 8; ++round) {
            if (auto ms = bench::launchToFirstFrame({(prefix.path() / "bin/multiplication").string()}))
                launcher.push_back(*ms);
            if (auto ms = bench::launchToFirstFrame({(build / "bin/start").string()})) start.push_back(*ms);
            if (auto ms = bench::launchToFirstFrame({BARE_WINDOW})) bare.push_back(*ms);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the benchmark stopped: %s\n", e.what());
        return 1;
    }
    std::printf("\n| Measure | Result | Goal |\n|---|---|---|\n");
    std::printf(
        "| launch to the first frame: the launcher / start alone / a bare SDL window (median of %zu) |"
        " %.1f / %.1f / %.1f ms | - |\n",
        launcher.size(), median(launcher), median(start), median(bare));
    std::printf(
        "| launch to the first frame: the launcher beyond a bare SDL window (median) | %.1f ms |"
        " within 10 ms |\n",
        median(launcher) - median(bare));
    return 0;
}
