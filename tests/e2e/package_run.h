// One run of the package in a real window: an X server of its own, a program of the
// package started in a fresh working directory (so scores.DAT and printouts/ are the
// test's own) and a home of its own (so no saved window place leaks in), followed from
// program to program as each hands over to the next.
//
// Every wait polls for what it expects, up to a generous time-out; on a time-out it throws
// with the last screen's text, having saved that screen as a PNG for diagnosis.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/screen.h"
#include "tests/support/xkit/display.h"
#include "tests/support/xkit/process.h"

namespace e2e {

using xkit::ChildProcess;
using xkit::runTool;
using xkit::ToolResult;
using xkit::VirtualDisplay;
using xkit::WindowId;

using namespace std::chrono_literals;

constexpr std::chrono::seconds defaultWait = 30s;

class PackageRun {
public:
    // `executable` is a path, started with `arguments`; the program's stdout and stderr go
    // to a log beside the test's diagnostics.
    explicit PackageRun(const std::string& executable, const std::vector<std::string>& extraEnvironment = {},
                        const std::vector<std::string>& arguments = {});
    ~PackageRun();
    PackageRun(const PackageRun&) = delete;
    PackageRun& operator=(const PackageRun&) = delete;

    const std::string& workFolder() const { return work_; }
    const std::string& homeFolder() const { return home_; }
    VirtualDisplay& display() { return *display_; }
    pid_t pid() const { return process_.pid(); }

    // Waits until `program` runs in the package's window (its title names it) and the
    // window shows a screen for which `ready` holds; returns that screen. `what` names it
    // in a failure.
    rt::Screen waitForScreen(const std::string& program, const std::string& what,
                             const std::function<bool(const rt::Screen&)>& ready,
                             std::chrono::milliseconds timeout = defaultWait);
    // ... a screen with `needle` somewhere in its text.
    rt::Screen waitForText(const std::string& title, const std::string& needle,
                           std::chrono::milliseconds timeout = defaultWait);
    // ... a screen whose text row `row` (1-25) reads `text` exactly (trailing blanks aside).
    rt::Screen waitForRow(const std::string& title, int row, const std::string& text,
                          std::chrono::milliseconds timeout = defaultWait);
    // Waits for a condition outside the window (a file); fails like the screen waits.
    void waitUntil(const std::string& what, const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = defaultWait);
    // Waits for the program to end by itself; its exit status.
    int waitForExit(std::chrono::milliseconds timeout = defaultWait);

    // Keys into the window that the last wait found; it must still be that program's.
    void type(const std::string& text);
    // `keysym`: X's key names separated by blanks, tapped `gapMs` apart (0: at once).
    void press(const std::string& keysym, int gapMs = 30);
    // Keys typed all at once on the X server's clock too ("Left Left Return"), which SDL
    // alone would take for a key held down.
    void pressBurst(const std::string& keysyms);
    // Holds a key down for so long (the X server repeats it meanwhile), then lets it go.
    void hold(const std::string& keysym, std::chrono::milliseconds howLong);

    // The latest look at the window, whatever it showed.
    const rt::Screen& lastScreen() const { return last_; }
    // Saves the latest screen as <test name>-<label>.png among the diagnostics; its path.
    std::string saveScreen(const std::string& label);
    // The bytes of a file in the working directory ("" when it is not there).
    std::string readFile(const std::string& relativePath) const;
    // The text the programs wrote to stdout and stderr.
    std::string log() const;

private:
    [[noreturn]] void fail(const std::string& what);
    WindowId windowForKeys();

    std::string root_, work_, home_, logPath_;
    std::unique_ptr<VirtualDisplay> display_;
    ChildProcess process_;
    rt::Screen last_;
    std::string lastTitle_, lastProblem_;
    std::string keysTitle_;
    int saved_ = 0;
};

// A fresh folder under the temporary folder, removed with all it holds when it goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The bytes of a file ("" when it cannot be read).
std::string readBytes(const std::filesystem::path& path);

// Where a test's diagnostics go (created when needed).
std::string diagnosticsFolder();
// The running test's name as a file name ("Suite.Name").
std::string currentTestName();

}  // namespace e2e
