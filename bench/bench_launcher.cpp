// What the `multiplication` launcher adds to a start: the installed launcher and the
// build's `start`, each from launch to the first frame of start's window, in turn, eight
// times.
// The launcher is installed from the build into a folder of its own first.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/package_flow.h"

namespace {

namespace fs = std::filesystem;
using e2e::PackageRun;

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Milliseconds from the start of `executable` to the first look at start's window that
// finds it drawn.
std::optional<double> launchToFirstFrame(const std::string& executable) {
    PackageRun run(executable);
    const double launched = now();
    while (now() < launched + 30) {
        const double look = now();
        auto window = run.display().findWindow("start", run.pid());
        auto reading = window ? run.display().capture(*window) : std::nullopt;
        if (reading && reading->clean) return (look - launched) * 1000;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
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
    std::vector<double> launcher, bare;
    try {
        for (int round = 0; round < 8; ++round) {
            if (auto ms = launchToFirstFrame((prefix.path() / "bin/multiplication").string())) launcher.push_back(*ms);
            if (auto ms = launchToFirstFrame((build / "bin/start").string())) bare.push_back(*ms);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the benchmark stopped: %s\n", e.what());
        return 1;
    }
    std::printf("\n| Measure | Result | Goal |\n|---|---|---|\n");
    std::printf("| launch to start's first frame: through the launcher / start alone (median of %zu) | %.1f / %.1f ms |"
                " within 10 ms |\n",
                launcher.size(), median(launcher), median(bare));
    return 0;
}
