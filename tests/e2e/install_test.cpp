// The package as a teacher installs it: `cmake --install` into a fresh prefix, then the
// installed launcher started under a virtual X server. The programs must run from the
// prefix (not the build tree), in the user's own data folder, and the desktop entry must
// name a launcher and an icon that are there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>

#include "tests/e2e/package_flow.h"
#include "tests/support/case_names.h"
#include "tests/support/menu_choices.h"
#include "tests/support/scores_file.h"
#include "tests/support/screen_reader.h"
#include "tests/support/xkit/process.h"

namespace {

using namespace e2e;
using testkit::PrintTo;
namespace fs = std::filesystem;

// One installation for every test of the file.
class InstalledPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = new ScratchFolder("multiplication-prefix");
        ToolResult install =
            runTool({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", prefix_->path().string()}, 120);
        ASSERT_EQ(install.status, 0) << install.output;
        fs::permissions(prefix_->path(), fs::perms(0755));  // for a test run as another account
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
    }
    static const ScratchFolder& prefix() { return *prefix_; }
    static fs::path launcher() { return prefix_->path() / "bin" / "multiplication"; }

private:
    static ScratchFolder* prefix_;
};
ScratchFolder* InstalledPackage::prefix_ = nullptr;

TEST_F(InstalledPackage, TheLauncherRunsTheInstalledProgramsInTheUsersDataFolder) {
    const fs::path launcher = InstalledPackage::launcher();
    ASSERT_TRUE(fs::exists(launcher));
    EXPECT_EQ(access(launcher.c_str(), X_OK), 0) << launcher;
    for (const char* program :
         {"start", "menu", "longprod", "pointprod", "timesdrill", "factsheet", "prodsheet", "results", "notice"})
        EXPECT_EQ(access((prefix().path() / "lib" / "multiplication" / program).c_str(), X_OK), 0) << program;

    // The desktop entry starts the installed launcher and shows the installed icon.
    const std::string entry = readBytes(prefix().path() / "share" / "applications" / "multiplication.desktop");
    std::smatch exec, icon;
    ASSERT_TRUE(std::regex_search(entry, exec, std::regex(R"(\nExec=([^\n]*))"))) << entry;
    EXPECT_EQ(fs::path(exec[1].str()), launcher) << entry;
    ASSERT_TRUE(std::regex_search(entry, icon, std::regex(R"(\nIcon=([^\n]*))"))) << entry;
    const fs::path iconFile = prefix().path() / "share/icons/hicolor/48x48/apps" / (icon[1].str() + ".png");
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
              prefix().path() / "lib" / "multiplication" / "start");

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
    run.type(testkit::exitKey());
    EXPECT_EQ(run.waitForExit(), 0);
}

// The words of the desktop entry's line `key` in the group `[group]`.
std::vector<std::string> desktopCommand(const fs::path& prefix, const std::string& group,
                                        const std::string& key = "Exec") {
    const std::string entry = readBytes(prefix / "share/applications/multiplication.desktop");
    std::smatch line;
    std::regex pattern("\\[" + group + "\\]\n(?:[^\\[][^\n]*\n)*?" + key + "=([^\n]*)");
    if (!std::regex_search(entry, line, pattern)) return {};
    std::istringstream words(line[1].str());
    return {std::istream_iterator<std::string>(words), {}};
}

// The text of the rows the message screen writes its paragraphs on, as one line.
bool noticeSays(const rt::Screen& screen, const std::string& words) {
    return joinedRows(screen, 1, 25).find(words) != std::string::npos;
}

// MULTIPLICATION_DATA as a school's machine may have it wrong, started from the desktop
// entry: the package's own window says what is wrong with which folder.
struct BadDataFolder {
    const char* name;
    std::function<std::string(const fs::path& scratch)> folder;  // makes what it needs
    const char* says;
};

std::string tenThousandCharacters() {
    std::string path;
    while (path.size() < 10000) path += "/" + std::string(9, 'x');
    return path;
}

const BadDataFolder badDataFolders[] = {
    {"Relative", [](const fs::path&) { return std::string("class-4b"); },
     "must name the class folder by its whole path, from /: it is \"class-4b\"."},
    {"AFile",
     [](const fs::path& scratch) {
         std::ofstream(scratch / "class-4b") << "not a folder";
         return (scratch / "class-4b").string();
     },
     "The data folder is a file, not a folder:"},
    {"UnderAFile",
     [](const fs::path& scratch) {
         std::ofstream(scratch / "server") << "not a folder";
         return (scratch / "server/class-4b").string();
     },
     "The data folder cannot be made (Not a directory):"},
    {"NotWritable",
     [](const fs::path& scratch) {
         fs::create_directory(scratch / "class-4b");
         fs::permissions(scratch / "class-4b", fs::perms(0555));
         return (scratch / "class-4b").string();
     },
     "The data folder cannot be written by"},
    {"TenThousandCharacters", [](const fs::path&) { return tenThousandCharacters(); },
     "The data folder's name is too long (10000 characters, at most 4000):"},
};

class LauncherRefusesTheDataFolder : public InstalledPackage, public ::testing::WithParamInterface<BadDataFolder> {};

TEST_P(LauncherRefusesTheDataFolder, InItsOwnWindowAndEndsAtAKey) {
    ScratchFolder scratch("multiplication-bad-data");
    fs::permissions(scratch.path(), fs::perms(0755));
    const std::string folder = GetParam().folder(scratch.path());
    std::vector<std::string> command = desktopCommand(prefix().path(), "Desktop Entry");
    ASSERT_EQ(command, std::vector<std::string>{launcher().string()});
    // Root may write anywhere: a folder closed to writing is tried as an account that is not.
    std::vector<std::string> arguments;
    if (geteuid() == 0 && std::string(GetParam().name) == "NotWritable") {
        arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", command[0]};
        command[0] = "setpriv";
    }
    PackageRun run(command[0], {"MULTIPLICATION_DATA=" + folder}, arguments);
    rt::Screen screen = run.waitForScreen("notice", GetParam().says,
                                          [&](const rt::Screen& s) { return noticeSays(s, GetParam().says); });
    run.saveScreen("notice");
    EXPECT_EQ(testkit::rowText(screen, 2).substr(1, 28), "Multiplication cannot start.");
    EXPECT_TRUE(noticeSays(screen, "The folder is set by MULTIPLICATION_DATA.")) << joinedRows(screen, 1, 25);
    EXPECT_TRUE(noticeSays(screen, "Press a key.")) << joinedRows(screen, 1, 25);
    run.type(" ");
    EXPECT_EQ(run.waitForExit(), 1);
    EXPECT_NE(run.log().find(GetParam().says), std::string::npos) << run.log();
    EXPECT_TRUE(fs::is_empty(run.workFolder())) << "nothing made where the package was started";
}

INSTANTIATE_TEST_SUITE_P(Cases, LauncherRefusesTheDataFolder, ::testing::ValuesIn(badDataFolders), testkit::caseName);

// The desktop entry's "Class results" has nowhere but the window to say why no report came.
struct ReportFailure {
    const char* name;
    bool withScores;  // a class with a result, so that a report is written
    const char* says;
};

const ReportFailure reportFailures[] = {
    {"NoResultsYet", false, "results: no results in"},
    {"NoViewer", true, "but no program could show it"},
};

class ClassResultsFromTheDesktop : public InstalledPackage, public ::testing::WithParamInterface<ReportFailure> {};

TEST_P(ClassResultsFromTheDesktop, SayInTheWindowWhyNoReportIsShown) {
    ScratchFolder scratch("multiplication-results");
    const fs::path classFolder = scratch.path() / "class-4b";
    fs::create_directory(classFolder);
    if (GetParam().withScores)
        std::ofstream(classFolder / "scores.DAT")
            << testkit::scoresRecord("Room 12", "Kim", "1008" + std::string(28, '0'));
    // An xdg-open that finds no viewer, as on a machine without one.
    const fs::path tools = scratch.path() / "tools";
    fs::create_directory(tools);
    std::ofstream(tools / "xdg-open")
        << "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
    fs::permissions(tools / "xdg-open", fs::perms(0755));

    std::vector<std::string> command = desktopCommand(prefix().path(), "Desktop Action results");
    ASSERT_GE(command.size(), 2u);
    PackageRun run(command[0],
                   {"MULTIPLICATION_DATA=" + classFolder.string(), "PATH=" + tools.string() + ":/usr/bin:/bin"},
                   {command.begin() + 1, command.end()});
    rt::Screen screen = run.waitForScreen("notice", GetParam().says,
                                          [&](const rt::Screen& s) { return noticeSays(s, GetParam().says); });
    run.saveScreen("notice");
    EXPECT_EQ(testkit::rowText(screen, 2).substr(1, 13), "Class results");
    run.type(" ");
    EXPECT_NE(run.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClassResultsFromTheDesktop, ::testing::ValuesIn(reportFailures), testkit::caseName);

// A class folder's files are the class's: readable and writable by its group, by no one else.
TEST_F(InstalledPackage, AClassFoldersFilesAreForItsGroupAlone) {
    ScratchFolder scratch("multiplication-class");
    const fs::path classFolder = scratch.path() / "class-4b";
    PackageRun run(launcher().string(), {"MULTIPLICATION_DATA=" + classFolder.string()});
    run.waitForText("menu", "What is your first name?");
    run.press("F12");
    fs::path shot;
    run.waitUntil("a screenshot in " + classFolder.string() + "/screenshots", [&] {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(classFolder / "screenshots", ec))
            if (entry.path().extension() == ".png" && fs::file_size(entry.path(), ec) > 0) shot = entry.path();
        return !shot.empty();
    });
    EXPECT_EQ(fs::status(shot).permissions(), fs::perms(0660)) << shot;
    EXPECT_EQ(fs::status(classFolder / "screenshots").permissions(), fs::perms(0770));
    enterMenu(run, "Ada", "4B");
    run.type(testkit::exitKey());
    EXPECT_EQ(run.waitForExit(), 0);
}

// The teacher's paths are the teacher's: the report goes where the command was typed, not
// into the class folder the programs run in.
TEST_F(InstalledPackage, TheClassReportsPathsAreReadFromWhereTheCommandWasTyped) {
    ScratchFolder scratch("multiplication-report");
    const fs::path classFolder = scratch.path() / "class-4b";
    fs::create_directory(classFolder);
    std::ofstream(classFolder / "scores.DAT") << testkit::scoresRecord("Room 12", "Kim", "1008" + std::string(28, '0'));
    PackageRun run(launcher().string(), {"MULTIPLICATION_DATA=" + classFolder.string()},
                   {"--results", "--class", "Room 12", "--out", "report.pdf"});
    EXPECT_EQ(run.waitForExit(), 0) << run.log();
    EXPECT_EQ(readBytes(fs::path(run.workFolder()) / "report.pdf").substr(0, 5), "%PDF-") << run.log();
    EXPECT_FALSE(fs::exists(classFolder / "report.pdf"));
    EXPECT_NE(run.log().find(run.workFolder() + "/report.pdf"), std::string::npos) << run.log();
}

// Where no session bus runs (a bare classroom session), no program starts one: each would
// fork dbus-launch before its window opens.
TEST_F(InstalledPackage, NoSessionBusIsStartedWhereNoneRuns) {
    if (fs::exists("/usr/bin/dbus-launch"))
        GTEST_SKIP() << "libdbus would start /usr/bin/dbus-launch before the test's own";
    ScratchFolder scratch("multiplication-bus");
    const fs::path tools = scratch.path() / "tools", started = scratch.path() / "dbus-launch-started";
    fs::create_directory(tools);
    std::ofstream(tools / "dbus-launch") << "#!/bin/sh\necho \"$@\" >> '" << started.string() << "'\nexit 1\n";
    fs::permissions(tools / "dbus-launch", fs::perms(0755));
    PackageRun run(launcher().string(),
                   {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "PATH=" + tools.string() + ":/usr/bin:/bin"});
    run.waitForText("menu", "What is your first name?");
    EXPECT_FALSE(fs::exists(started)) << readBytes(started);
    enterMenu(run, "Ada", "4B");
    run.type(testkit::exitKey());
    EXPECT_EQ(run.waitForExit(), 0);
}

}  // namespace
