// The Debian package a school's technician installs: built from this build tree with CPack,
// read back with dpkg-deb and lintian, unpacked into a throwaway root and its launcher
// started there under a virtual X server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "tests/e2e/package_flow.h"
#include "tests/support/menu_choices.h"
#include "tests/support/xkit/process.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

// Cuts white space from the end only. The cast is needed because isspace is undefined for negative
// char values.
std::string trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failure
// the test goes on with whatever text the tool gave.
std::string field(const fs::path& deb, const std::string& name) {
    ToolResult result = runTool({"dpkg-deb", "--field", deb.string(), name});
    EXPECT_EQ(result.status, 0) << result.output;
    return trimmed(result.output);
}

TEST(DebianPackage, BuildsInstallsAndStartsToTheMenu) {
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "lintian"})
        if (runTool({"sh", "-c", std::string("command -v ") + tool}).status != 0)
            GTEST_SKIP() << tool << " is not installed (tools/install-deps installs it)";
    ScratchFolder scratch("multiplication-deb");
    ToolResult built = runTool({CPACK_COMMAND, "--config", CPACK_CONFIG, "-B", (scratch.path() / "out").string()}, 600);
    ASSERT_EQ(built.status, 0) << built.output;
    const std::string arch = trimmed(runTool({"dpkg", "--print-architecture"}).output);
    const fs::path deb = scratch.path() / "out" / ("multiplication_" PACKAGE_VERSION "_" + arch + ".deb");
    ASSERT_TRUE(fs::exists(deb)) << built.output;

    EXPECT_EQ(field(deb, "Package"), "multiplication");
    EXPECT_EQ(field(deb, "Version"), PACKAGE_VERSION);
    EXPECT_EQ(field(deb, "Architecture"), arch);
    // Computed from the programs' shared libraries, with the PDF's typeface beside them.
    const std::string depends = field(deb, "Depends");
    for (const char* package : {"libc6", "libsdl2-2.0-0", "libcairo2", "libcups2", "fonts-dejavu-core"})
        EXPECT_TRUE(std::regex_search(depends, std::regex(std::string("(^|, )") + package + "( |,|$)")))
            << package << " in " << depends;
    // Class results opens its report with xdg-open.
    EXPECT_EQ(field(deb, "Recommends"), "xdg-utils");

    // Every file under /usr, owned by root, programs executable and the rest not.
    ToolResult contents = runTool({"dpkg-deb", "--contents", deb.string()});
    ASSERT_EQ(contents.status, 0) << contents.output;
    std::map<std::string, std::string> modes;
    std::istringstream lines(contents.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string mode, owner, size, date, time, path;
        words >> mode >> owner >> size >> date >> time >> path;
        EXPECT_EQ(owner, "root/root") << line;
        EXPECT_TRUE(path.starts_with("./usr/")) << line;
        modes[path] = mode;
    }
    std::vector<std::string> executables{"./usr/bin/multiplication"};
    for (const char* program :
         {"start", "menu", "longprod", "pointprod", "timesdrill", "factsheet", "prodsheet", "notice"})
        executables.push_back(std::string("./usr/lib/multiplication/") + program);
    for (const std::string& path : executables) EXPECT_EQ(modes[path], "-rwxr-xr-x") << path;
    EXPECT_TRUE(modes.contains("./usr/lib/multiplication/print/libmultiplication-print.so")) << "the printing library";
    for (const char* path : {"./usr/share/applications/multiplication.desktop",
                             "./usr/share/icons/hicolor/48x48/apps/multiplication.png",
                             "./usr/share/man/man1/multiplication.1.gz", "./usr/share/doc/multiplication/copyright",
                             "./usr/share/doc/multiplication/changelog.gz"})
        EXPECT_EQ(modes[path], "-rw-r--r--") << path;

    ToolResult lint = runTool({"lintian", "--info", "--no-tag-display-limit", deb.string()}, 300);
    EXPECT_FALSE(std::regex_search(lint.output, std::regex("(^|\n)E: "))) << lint.output;
    // Built hardened as Debian builds its packages, and stripped as it strips them; the
    // printing library, which nothing links, asks for no ldconfig run.
    for (const char* tag : {"hardening-no-fortify-functions", "hardening-no-bindnow", "binary-has-unneeded-section",
                            "maintscript-calls-ldconfig"})
        EXPECT_EQ(lint.output.find(tag), std::string::npos) << tag << " in\n" << lint.output;

    // Unpacked as dpkg would lay it out, under a root of the test's own.
    const fs::path root = scratch.path() / "root";
    ToolResult unpacked = runTool({"dpkg-deb", "-x", deb.string(), root.string()});
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;
    const fs::path launcher = root / "usr/bin/multiplication";
    const std::string version = runTool({launcher.string(), "--version"}).output;
    EXPECT_TRUE(version.starts_with("multiplication " PACKAGE_VERSION "\n")) << version;
    EXPECT_NE(version.find("GPL-3.0-or-later"), std::string::npos) << version;
    const ToolResult help = runTool({launcher.string(), "--help"}), shortHelp = runTool({launcher.string(), "-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(shortHelp.status, 0);
    EXPECT_EQ(shortHelp.output, help.output);
    EXPECT_NE(help.output.find("--results"), std::string::npos) << help.output;
    // A school may install it: free software, its licence named as Debian names it.
    const std::string copyright = readBytes(root / "usr/share/doc/multiplication/copyright");
    EXPECT_NE(copyright.find("\nLicense: GPL-3.0+\n"), std::string::npos) << copyright;
    EXPECT_NE(copyright.find("/usr/share/common-licenses/GPL-3"), std::string::npos) << copyright;
    const std::string entry = readBytes(root / "usr/share/applications/multiplication.desktop");
    EXPECT_NE(entry.find("\nExec=/usr/bin/multiplication\n"), std::string::npos) << entry;
    const std::string manual = runTool({"zcat", (root / "usr/share/man/man1/multiplication.1.gz").string()}).output;
    for (const char* documented : {"MULTIPLICATION_PRINTER", "MULTIPLICATION_DATA", "\\-\\-help", "\\-\\-results",
                                   "\\-\\-practice", "history.csv", "Documents", "GPL-3.0-or-later"})
        EXPECT_NE(manual.find(documented), std::string::npos) << documented << " in the manual page";

    // A class folder shared by several machines, named by the data folder setting.
    const fs::path classFolder = scratch.path() / "class-4b";
    PackageRun run(launcher.string(), {"MULTIPLICATION_DATA=" + classFolder.string()});
    run.waitForText("menu", "What is your first name?");
    // menu runs in the process the launcher started: the installed start.
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(run.pid()) + "/exe"), root / "usr/lib/multiplication/start");
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(run.pid()) + "/cwd"), classFolder);
    // Its files are for the class's group alone.
    EXPECT_NE(readBytes("/proc/" + std::to_string(run.pid()) + "/status").find("\nUmask:\t0007\n"), std::string::npos);
    // Printing is loaded only by a program that prints.
    const std::string maps = readBytes("/proc/" + std::to_string(run.pid()) + "/maps");
    for (const char* library : {"libcups", "libcairo", "libmultiplication-print"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library << " is loaded at the menu";
    enterMenu(run, "Ada", "4B");
    run.type(testkit::exitKey());
    EXPECT_EQ(run.waitForExit(), 0);
}

}  // namespace
