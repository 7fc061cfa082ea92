/*
 * Runs programs under a private X server and reads back what their windows show. A VirtualDisplay
 * forks the server and puts its name into DISPLAY, so it has to come before the calls that open
 * the default display or shell out to xdotool. startProgram yields the pid that waitForExit takes,
 * and waitForWindow yields the window id for typing, titles, geometry and capture. capture fills a
 * Shot, which readScreen turns into palette indexes. Helpers that use Xlib open and close their
 * own connection, so no X connection is shared between calls.
 */
#include "tests/window/x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace xsession {

namespace {

// The position in this table is the colour number that readScreen stores, so the order matters.
constexpr uint8_t paletteRgb[4][3] = {{0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}};

// Steady clock: setting the system time can't stretch or cut short a wait.
double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Exact match only; a blended or slightly different colour gives -1.
int paletteIndex(const uint8_t* p) {
    for (int c = 0; c < 4; ++c)
        if (p[0] == paletteRgb[c][0] && p[1] == paletteRgb[c][1] && p[2] == paletteRgb[c][2]) return c;
    return -1;
}

}  // namespace

// The condition is tested before the deadline, so it runs at least once even with 0 seconds.
bool waitUntil(const std::function<bool()>& done, double seconds) {
    double end = now() + seconds;
    for (;;) {
        if (done()) return true;
        if (now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string run(const std::string& command, int* status) {
    std::string out;
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) {
        if (status) *status = -1;
        return out;
    }
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    int s = pclose(p);
    // pclose returns a wait status: an exit with 3 gives 3, death by a signal gives -1.
    if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return out;
}

VirtualDisplay::VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) {
        problem_ = "no pipe";
        return;
    }
    // If fork fails, pid_ stays -1, the pipe reads as ended below, and the empty number sets
    // problem_.
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        // The pipe's descriptor stays open across exec, so its number can be passed as an
        // argument.
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
               "1280x1024x24", static_cast<char*>(nullptr));
        // _exit leaves the parent's copied stdio buffers and exit handlers alone.
        _exit(127);
    }
    // With the parent's write end still open, the read below would never see end of file if the
    // server died early.
    close(fds[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    double end = now() + 30;
    while (now() < end) {
        // Short polls let the loop recheck its 30-second deadline while the pipe is silent.
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char c;
        if (read(fds[0], &c, 1) != 1) break;
        if (c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        problem_ = "Xvfb did not start (is the xvfb package installed?)";
        return;
    }
    name_ = ":" + number;
    // Changes the whole process's environment; programs and shell commands started later inherit
    // it.
    setenv("DISPLAY", name_.c_str(), 1);
}

VirtualDisplay::~VirtualDisplay() {
    // A pid of -1 must not reach kill, where it means every process we may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

pid_t startProgram(const std::string& path, const std::string& folder, const std::vector<std::string>& environment) {
    pid_t pid = fork();
    if (pid == 0) {
        // 126 means the folder could not be entered, 127 that the program could not be executed;
        // waitForExit passes either on.
        if (chdir(folder.c_str()) != 0) _exit(126);
        int log = open("output.log", O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(log, 1);
        dup2(log, 2);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("MULTIPLICATION_PRINTER", "none", 1);  // never the machine's own printers
        // putenv keeps the pointer, which is fine as the strings last until exec. Coming last,
        // these entries override the two settings above.
        for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int waitForExit(pid_t pid, double seconds) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the program runs and its pid once it has ended, with
    // status filled in.
    bool ended = waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds);
    if (!ended) {
        kill(pid, SIGKILL);
        // Collects the killed process so that no zombie remains.
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

unsigned long waitForWindow(const std::string& title, double seconds) {
    std::string out = run("timeout " + std::to_string(int(seconds)) + " xdotool search --sync --name '^" + title +
                          "$' 2>/dev/null");
    // No match leaves the output empty, which converts to 0; with several matches only the first
    // line's id counts.
    return std::strtoul(out.c_str(), nullptr, 10);
}

Geometry windowGeometry(unsigned long window) {
    Geometry g;
    std::istringstream in(run("xdotool getwindowgeometry --shell " + std::to_string(window) + " 2>/dev/null"));
    for (std::string line; std::getline(in, line);) {
        // "WIDTH=640" splits at 5 into the key WIDTH and the value 640. If the command prints
        // nothing, all fields stay 0.
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") g.x = value;
        if (key == "Y") g.y = value;
        if (key == "WIDTH") g.width = value;
        if (key == "HEIGHT") g.height = value;
    }
    return g;
}

std::string windowTitle(unsigned long window) {
    std::string title = run("xdotool getwindowname " + std::to_string(window) + " 2>/dev/null");
    while (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
}

bool waitForTitle(unsigned long window, const std::string& title, double seconds) {
    return waitUntil([&] { return windowTitle(window) == title; }, seconds);
}

void paintRoot(uint32_t rgb) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    XSetWindowBackground(d, DefaultRootWindow(d), rgb);
    // Setting the background repaints nothing by itself; the clear makes it visible.
    XClearWindow(d, DefaultRootWindow(d));
    XSync(d, False);
    XCloseDisplay(d);
}

bool watchNextWindow(const std::function<void()>& act, const std::vector<Point>& points,
                     const std::function<bool(const std::vector<uint32_t>&)>& seen, double seconds) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    auto quiet = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // Selected and synced before act runs, so a window mapped at once is not missed.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    act();
    double end = now() + seconds;
    Window mapped = 0;
    while (!mapped && now() < end) {
        while (!mapped && XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify) mapped = e.xmap.window;
        }
        if (!mapped) {
            // Sleeps only once the event queue is empty, and at most 50 ms so the deadline is
            // kept.
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 50);
        }
    }
    bool held = false;
    std::vector<uint32_t> colours(points.size());
    while (mapped && !held && now() < end) {
        bool read = true;
        for (std::size_t i = 0; i < points.size() && read; ++i) {
            XImage* image = XGetImage(d, mapped, points[i].first, points[i].second, 1, 1, AllPlanes, ZPixmap);
            // A failed read drops the whole round, so seen never gets a mix of new and old
            // colours.
            read = image != nullptr;
            if (image) {
                colours[i] = uint32_t(XGetPixel(image, 0, 0) & 0xFFFFFF);
                XDestroyImage(image);
            }
        }
        if (read) held = seen(colours);
    }
    XSetErrorHandler(quiet);
    XCloseDisplay(d);
    return held;
}

void typeKeys(unsigned long window, const std::string& keys) {
    std::string id = std::to_string(window);
    // keys goes in unquoted, so "1 2 Return" types three keys in turn.
    run("xdotool windowfocus --sync " + id + " key --delay 30 " + keys + " 2>/dev/null");
}

bool closeWindow(const std::string& display, unsigned long window) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window. Success
    // means it was sent, not that the window has closed.
    Status sent = XSendEvent(d, window, False, NoEventMask, &e);
    XSync(d, False);
    XCloseDisplay(d);
    return sent != 0;
}

bool capture(unsigned long window, Shot& shot) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XWindowAttributes a{};
    XImage* image = nullptr;
    // A window that is gone (as at a hand-over) gives an X error; count it as no picture.
    auto quiet = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // Reading an unmapped window would be an X error, hence the check for viewable.
    if (XGetWindowAttributes(d, window, &a) && a.map_state == IsViewable)
        image = XGetImage(d, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    // Brings in any late errors while the quiet handler is still installed.
    XSync(d, False);
    XSetErrorHandler(quiet);
    if (image) {
        shot.width = a.width;
        shot.height = a.height;
        shot.rgb.resize(std::size_t(a.width) * a.height * 3);
        uint8_t* out = shot.rgb.data();
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                unsigned long p = XGetPixel(image, x, y);
                *out++ = uint8_t((p & image->red_mask) >> 16);
                *out++ = uint8_t((p & image->green_mask) >> 8);
                *out++ = uint8_t(p & image->blue_mask);
            }
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return image != nullptr;
}

bool readScreen(const Shot& shot, bool aspect43, rt::Screen& screen, std::string& why) {
    int rows = aspect43 ? 240 : 200;
    // Largest whole scale that fits: 1280 x 1024 with 200 rows gives min(4, 5) = 4, leaving left 0
    // and top 112. An empty shot gives 0 and is refused before any pixel is read.
    int scale = std::min(shot.width / rt::screenWidth, shot.height / rows);
    if (scale < 1) {
        why = "the window is too small";
        return false;
    }
    int left = (shot.width - rt::screenWidth * scale) / 2, top = (shot.height - rows * scale) / 2;
    // In 4:3 at scale 2, 480 window rows carry 200 screen rows, 2.4 each; row 1 is sampled at
    // int(1.5 * 2.4) = 3.
    double rowHeight = double(rows * scale) / rt::screenHeight;
    auto rgbAt = [&](int px, int py) { return shot.rgb.data() + (std::size_t(py) * shot.width + px) * 3; };
    for (int y = 0; y < rt::screenHeight; ++y) {
        for (int x = 0; x < rt::screenWidth; ++x) {
            int px = left + x * scale + scale / 2, py = top + int((y + 0.5) * rowHeight);
            int c = paletteIndex(rgbAt(px, py));
            if (c < 0) {
                const uint8_t* p = rgbAt(px, py);
                why = "screen pixel (" + std::to_string(x) + "," + std::to_string(y) + ") shows rgb(" +
                      std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + ")";
                return false;
            }
            // Written as it goes, so a false return can leave screen partly filled.
            screen.setPixel(x, y, c);
            // Stretched rows differ in height, so the solid-square test applies only to square
            // pixels.
            if (aspect43) continue;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    if (paletteIndex(rgbAt(left + x * scale + dx, top + y * scale + dy)) != c) {
                        why = "screen pixel (" + std::to_string(x) + "," + std::to_string(y) +
                              ") is not one solid square";
                        return false;
                    }
        }
    }
    return true;
}

}  // namespace xsession
