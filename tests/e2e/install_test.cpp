// The package as a teacher installs it: `cmake --install` into a fresh prefix, then the
// installed launcher started under a virtual X server. The programs must run from the
// prefix (not the build tree), in the user's own data folder, and the desktop entry must
// name a launcher and an icon that are there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "tests/e2e/package_flow.h"
#include "tests/support/xkit/process.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

TEST(InstalledPackage, TheLauncherRunsTheInstalledProgramsInTheUsersDataFolder) {
    ScratchFolder prefix("multiplication-prefix");
    ToolResult install = runTool({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", prefix.path().string()}, 120);
    ASSERT_EQ(install.status, 0) << install.output;

    const fs::path launcher = prefix.path() / "bin" / "multiplication";
    ASSERT_TRUE(fs::exists(launcher)) << install.output;
    EXPECT_EQ(access(launcher.c_str(), X_OK), 0) << launcher;
    for (const char* program : {"start", "menu", "longprod", "pointprod", "timesdrill", "factsheet", "prodsheet", "results"})
        EXPECT_EQ(access((prefix.path() / "lib" / "multiplication" / program).c_str(), X_OK), 0) << program;

    // The desktop entry starts the installed launcher and shows the installed icon.
    const std::string entry = readBytes(prefix.path() / "share" / "applications" / "multiplication.desktop");
    std::smatch exec, icon;
    ASSERT_TRUE(std::regex_search(entry, exec, std::regex(R"(\nExec=([^\n]*))"))) << entry;
    EXPECT_EQ(fs::path(exec[1].str()), launcher) << entry;
    ASSERT_TRUE(std::regex_search(entry, icon, std::regex(R"(\nIcon=([^\n]*))"))) << entry;
    const fs::path iconFile = prefix.path() / "share/icons/hicolor/48x48/apps" / (icon[1].str() + ".png");
    EXPECT_EQ(readBytes(iconFile).substr(1, 3), "PNG") << iconFile;
    // Its second action makes the class report and opens it.
    std::smatch action;
    ASSERT_TRUE(std::regex_search(entry, action, std::regex(R"(\[Desktop Action results\]\nName=Class results\nExec=([^\n]*))")))
        << entry;
    EXPECT_EQ(action[1].str(), launcher.string() + " --results --open");
    ToolResult help = runTool({launcher.string(), "--results", "--help"}, 30);
    EXPECT_EQ(help.status, 0) << help.output;
    EXPECT_NE(help.output.find("Usage: results"), std::string::npos) << help.output;

    PackageRun run(launcher.string());
    run.waitForText("menu", "What is your first name?");
    // After the hand-over menu runs in the process the launcher started: the installed
    // start, not the build tree's.
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(run.pid()) + "/exe"),
              prefix.path() / "lib" / "multiplication" / "start");

    // F12 saves what the window shows into the working directory: the user's data folder.
    const fs::path data = fs::path(run.homeFolder()) / ".local/share/multiplication";
    run.press("F12");
    run.waitUntil("a screenshot in " + data.string() + "/screenshots", [&] {
        std::error_code ec;
        for (const auto& shot : fs::directory_iterator(data / "screenshots", ec))
            if (shot.path().extension() == ".png" && fs::file_size(shot.path(), ec) > 0) return true;
        return false;
    });
    EXPECT_TRUE(fs::is_empty(run.workFolder())) << "the launcher keeps nothing where it was started";

    enterMenu(run, "Ada", "4B");
    run.type("7");
    EXPECT_EQ(run.waitForExit(), 0);
}

}  // namespace
