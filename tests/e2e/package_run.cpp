/*
 * Runs one program of the package on a private display and lets a test follow it by looking at its
 * window. The constructor prepares folders, log, display and environment before it starts the
 * process, and the destructor takes them down in the opposite order. Waits poll captures until a
 * condition holds, and a successful screen wait sets the title that later keys are sent to, so a
 * wait has to come before any key. The latest capture, its title and its problem are kept so that
 * fail can report them in the exception it throws.
 */
#include "tests/e2e/package_run.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "runtime/png.h"
#include "tests/support/screen_reader.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

// The pause between two looks, which keeps the polling loops from spinning.
constexpr auto pollInterval = 25ms;

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Steps back over count + 1 newlines, because the text normally ends in one: for "a\nb\nc\n" and a
// count of 1 it passes the last newline, stops at the one after "b" and returns "c\n". A text with
// fewer lines comes back whole.
std::string lastLines(const std::string& text, int count) {
    std::size_t at = text.size();
    while (count-- >= 0 && at > 0) {
        at = text.rfind('\n', at - 1);
        if (at == std::string::npos) return text;
    }
    return text.substr(at == 0 ? 0 : at + 1);
}

// Cuts the decimal text to four characters: 30000 ms gives "30.0 s" and 2500 ms gives "2.50 s".
std::string seconds(std::chrono::milliseconds t) { return std::to_string(t.count() / 1000.0).substr(0, 4) + " s"; }

}  // namespace

std::string diagnosticsFolder() {
    std::string folder = E2E_OUTPUT_DIR;
    fs::create_directories(folder);
    return folder;
}

// Slashes, which parameterized tests have in their names, become underscores so that the name
// stays a single file name. Outside a running test it is "e2e".
std::string currentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return "e2e";
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

PackageRun::PackageRun(const std::string& executable, const std::vector<std::string>& extraEnvironment,
                       const std::vector<std::string>& arguments) {
    std::string pattern = (fs::temp_directory_path() / "multiplication-e2e-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so pattern holds the real folder name
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    work_ = root_ + "/work";
    home_ = root_ + "/home";
    fs::create_directories(work_);
    fs::create_directories(home_);
    // What an earlier run of this test left among the diagnostics would only mislead.
    std::error_code ec;
    // The trailing "-" matches the screens saveScreen writes for this test, but not those of a
    // test whose name merely begins the same way. The log has "." there and is emptied separately
    // below.
    for (const auto& entry : fs::directory_iterator(diagnosticsFolder(), ec))
        if (entry.path().filename().string().starts_with(currentTestName() + "-")) fs::remove(entry.path(), ec);
    logPath_ = diagnosticsFolder() + "/" + currentTestName() + ".log";
    // Leaves an empty log in place before the program starts, so log() shows nothing from an
    // earlier run.
    std::ofstream(logPath_, std::ios::trunc).flush();

    // The display has to exist before the process, because the child's environment is built from
    // it.
    display_ = std::make_unique<VirtualDisplay>(diagnosticsFolder());
    // The window must open on our server, sound stays silent,
    // no sheet goes to the machine's own printers, and the program's saved window place
    // lives in the test's home.
    std::vector<std::string> environment = display_->environment();
    environment.insert(environment.end(), {"SDL_AUDIODRIVER=dummy", "MULTIPLICATION_PRINTER=none", "HOME=" + home_,
                                           "XDG_CONFIG_HOME=" + home_ + "/.config",
                                           "XDG_DATA_HOME=" + home_ + "/.local/share"});
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<std::string> argv{executable};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    process_ = ChildProcess::start(argv, environment, work_, logPath_);
}

ScratchFolder::ScratchFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // The error code keeps remove_all from throwing a filesystem error out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The program is stopped before its display goes and before its folders are removed, so it is not
// left running without either. Log and saved screens lie outside root_ and stay for diagnosis.
PackageRun::~PackageRun() {
    process_.stop();
    display_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
}

// Each round looks first and checks for a dead process or a passed deadline afterwards, so even a
// zero time-out gets one look. The title is looked up anew every round, which lets the wait span a
// hand-over from one program to the next.
rt::Screen PackageRun::waitForScreen(const std::string& program, const std::string& what,
                                     const std::function<bool(const rt::Screen&)>& ready,
                                     std::chrono::milliseconds timeout) {
    const std::string title = "Multiplication - " + program;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto window = display_->findWindow(title, process_.pid())) {
            if (auto c = display_->capture(*window)) {
                // Kept even when the capture is not clean or not the awaited screen, so that a
                // failure can show what was there.
                last_ = c->screen;
                lastTitle_ = title;
                lastProblem_ = c->problem;
                // ready never sees an unclean capture, and the keys' target changes only when the
                // wait succeeds.
                if (c->clean && ready(c->screen)) {
                    keysTitle_ = title;
                    return c->screen;
                }
            }
        } else {
            // No window has the awaited title, so the title the process does show is noted for the
            // failure message.
            lastTitle_ = display_->titleOf(process_.pid());
        }
        if (!process_.running())
            fail("the program ended (status " + std::to_string(process_.exitStatus().value_or(-1)) +
                 ") while waiting for " + what + " in the window \"" + title + "\"");
        if (std::chrono::steady_clock::now() > deadline)
            fail("timed out after " + seconds(timeout) + " waiting for " + what + " in the window \"" + title + "\"");
        std::this_thread::sleep_for(pollInterval);
    }
}

rt::Screen PackageRun::waitForText(const std::string& title, const std::string& needle,
                                   std::chrono::milliseconds timeout) {
    // findRow returns 0 when no row holds the text; rows count from 1.
    return waitForScreen(title, "the text \"" + needle + "\"",
                         [&](const rt::Screen& s) { return testkit::findRow(s, needle) != 0; }, timeout);
}

rt::Screen PackageRun::waitForRow(const std::string& title, int row, const std::string& text,
                                  std::chrono::milliseconds timeout) {
    return waitForScreen(title, "row " + std::to_string(row) + " reading \"" + text + "\"",
                         [&](const rt::Screen& s) { return testkit::rowText(s, row) == text; }, timeout);
}

// Does not itself notice that the program has ended, which is what lets waitForExit use the ending
// as its condition.
void PackageRun::waitUntil(const std::string& what, const std::function<bool()>& done,
                           std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            // No captures are taken while this waits, so one is made now, of whatever window the
            // process shows, to keep the report from showing an old screen.
            lastTitle_ = display_->titleOf(process_.pid());
            if (auto window = display_->findWindow(lastTitle_, process_.pid()))
                if (auto c = display_->capture(*window)) last_ = c->screen;
            fail("timed out after " + seconds(timeout) + " waiting for " + what);
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

int PackageRun::waitForExit(std::chrono::milliseconds timeout) {
    waitUntil("the program to end", [&] { return !process_.running(); }, timeout);
    // -1 stands for an ending without an exit status.
    return process_.exitStatus().value_or(-1);
}

// Finds the window again for every call, by the title of the last successful wait. After a
// hand-over, a test must wait for the new program before it sends keys; otherwise they are still
// meant for the old title.
WindowId PackageRun::windowForKeys() {
    if (keysTitle_.empty()) throw std::logic_error("keys before any wait: wait for the screen that takes them");
    auto window = display_->findWindow(keysTitle_, process_.pid());
    if (!window) fail("the window \"" + keysTitle_ + "\" was gone when keys were to be typed into it");
    return *window;
}

void PackageRun::type(const std::string& text) {
    if (!display_->typeText(windowForKeys(), text)) fail("typing \"" + text + "\" into \"" + keysTitle_ + "\" failed");
}

void PackageRun::press(const std::string& keysym, int gapMs) {
    if (!display_->pressKeys(windowForKeys(), keysym, gapMs))
        fail("pressing " + keysym + " in \"" + keysTitle_ + "\" failed");
}

void PackageRun::pressBurst(const std::string& keysyms) {
    if (!display_->pressBurst(windowForKeys(), keysyms))
        fail("pressing " + keysyms + " in \"" + keysTitle_ + "\" failed");
}

void PackageRun::hold(const std::string& keysym, std::chrono::milliseconds howLong) {
    if (!display_->keyDown(windowForKeys(), keysym)) fail("holding " + keysym + " in \"" + keysTitle_ + "\" failed");
    // Blocks the test for the whole time the key is down; no screen is captured meanwhile.
    std::this_thread::sleep_for(howLong);
    display_->keyUp(keysym);
}

// Writes the last capture without taking a new one; the same label used twice in a test overwrites
// the first picture.
std::string PackageRun::saveScreen(const std::string& label) {
    std::string path = diagnosticsFolder() + "/" + currentTestName() + "-" + label + ".png";
    rt::writePng(path, last_.pixels().data(), rt::screenWidth, rt::screenHeight, 2);
    return path;
}

std::string PackageRun::readFile(const std::string& relativePath) const { return readWhole(work_ + "/" + relativePath); }

std::string PackageRun::log() const { return readWhole(logPath_); }

void PackageRun::fail(const std::string& what) {
    // The counter gives each failure of a run its own picture, beginning with "failure-1". It is
    // saved first because the message quotes its path.
    std::string png = saveScreen("failure-" + std::to_string(++saved_));
    std::ostringstream message;
    // Asked for afresh, so it can differ from the title noted with the last screen if the program
    // has moved on.
    message << what << "\nwindow now: \"" << display_->titleOf(process_.pid()) << "\"";
    if (!lastProblem_.empty()) message << "; last capture not clean: " << lastProblem_;
    message << "\nlast screen (window \"" << lastTitle_ << "\", saved as " << png << "):\n"
            << testkit::screenText(last_) << "program output (" << logPath_ << "):\n"
            << lastLines(log(), 20);
    throw std::runtime_error(message.str());
}

}  // namespace e2e
