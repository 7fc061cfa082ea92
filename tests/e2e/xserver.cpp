/*
 * Starts a private Xvfb and works as an ordinary X client on it: it lists windows, turns their
 * pixels back into palette indices, and injects keys. The constructor tries display numbers until
 * startServer leaves an open connection in display_ and the server's pid in server_, and the other
 * methods work through these two. X errors reach a handler that only stores the code in
 * lastXError, so code that cares zeroes it, makes a call that waits for the server, and then reads
 * it. That variable and the handler are process-wide, shared by every VirtualDisplay.
 */
#include "tests/e2e/xserver.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/e2e/process.h"

namespace e2e {

namespace {

// Xlib's own handler ends the process; a window that vanishes under a look (every
// hand-over does that) is an ordinary event here.
int lastXError = 0;
int recordXError(Display*, XErrorEvent* e) {
    lastXError = e->error_code;
    return 0;
}

// lstat does not follow links, so a dangling symlink still counts as a taken name.
bool exists(const std::string& path) {
    struct stat s;
    return lstat(path.c_str(), &s) == 0;
}

// The pid a server wrote into its lock file, or -1.
pid_t lockHolder(int number) {
    // The extraction skips blanks before the number; a missing or still empty file makes it fail,
    // which gives -1.
    std::ifstream in("/tmp/.X" + std::to_string(number) + "-lock");
    long pid = -1;
    if (!(in >> pid)) return -1;
    return pid_t(pid);
}

std::string windowTitle(Display* d, Window w) {
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length 256 counts 32-bit units, so at most 1024 bytes of title are read. A missing or
    // oddly typed property leaves the title empty and WM_NAME is tried next.
    if (XGetWindowProperty(d, w, netName, 0, 256, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data && type == utf8 && format == 8)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(d, w, &name) && name) title = name;
        if (name) XFree(name);
    }
    return title;
}

pid_t windowPid(Display* d, Window w) {
    Atom netPid = XInternAtom(d, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    // Xlib hands format 32 items back as an array of long, even where long has 64 bits, hence the
    // read through unsigned long. Without a usable property the result is 0.
    if (XGetWindowProperty(d, w, netPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = pid_t(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

struct TopWindow {
    Window id;
    std::string title;
    pid_t pid;
};

// The viewable top-level windows. Xvfb runs no window manager, so they are the root's
// own children.
std::vector<TopWindow> topWindows(Display* d) {
    std::vector<TopWindow> found;
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned int count = 0;
    lastXError = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        lastXError = 0;
        // The error is cleared for each child, so a window that vanishes in mid-loop drops only
        // itself from the list.
        if (!XGetWindowAttributes(d, children[i], &a) || lastXError || a.map_state != IsViewable) continue;
        std::string title = windowTitle(d, children[i]);
        pid_t pid = windowPid(d, children[i]);
        // Both property reads wait for a reply, so an error from either is already recorded here
        // and a half-read window is left out.
        if (!lastXError) found.push_back({children[i], title, pid});
    }
    if (children) XFree(children);
    return found;
}

int paletteIndex(uint32_t rgb) {
    switch (rgb & 0xFFFFFF) {
        case 0x000000: return 0;
        case 0x55FFFF: return 1;
        case 0xFF55FF: return 2;
        case 0xFFFFFF: return 3;
        default: return -1;
    }
}

}  // namespace

VirtualDisplay::VirtualDisplay(const std::string& logFolder) {
    XSetErrorHandler(recordXError);
    // Numbers well above the ones desktops and CI runners take; the server's own lock file
    // settles a race with another test that probed the same number.
    for (int number = 90 + getpid() % 200, tries = 0; tries < 400; ++number, ++tries) {
        if (number > 899) number = 90;
        // The search starts from the pid: 12345 gives 90 + 145 = 235, and each taken number moves
        // it up by one. Either the socket or the lock file is enough to skip a number.
        if (exists("/tmp/.X11-unix/X" + std::to_string(number)) || exists("/tmp/.X" + std::to_string(number) + "-lock"))
            continue;
        if (startServer(number, logFolder + "/xvfb-" + std::to_string(number) + ".log")) return;
    }
    throw std::runtime_error("no free display number for Xvfb");
}

// Returns false only when the server exits early, which sends the constructor on to the next
// number. A missing program or a timeout throws and ends the search.
bool VirtualDisplay::startServer(int number, const std::string& log) {
    std::string display = ":" + std::to_string(number);
    ChildProcess server = ChildProcess::start(
        {"Xvfb", display, "-noreset", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"}, {}, "", log);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!server.running()) {
            // 127 is the usual status for a command that could not be run, so another display
            // number would not help.
            if (server.exitStatus() == 127) throw std::runtime_error("Xvfb could not be started (log: " + log + ")");
            return false;  // the number was taken after all
        }
        // The lock must carry our child's pid; otherwise the connection could go to another server
        // that won the same number.
        if (lockHolder(number) == server.pid()) {
            // The lock file can appear before the server listens, so a failed open just leads to
            // another round.
            if (Display* d = XOpenDisplay(display.c_str())) {
                display_ = d;
                number_ = number;
                server_ = server.release();
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("Xvfb on " + display + " did not accept connections within 30 s (log: " + log + ")");
}

VirtualDisplay::~VirtualDisplay() {
    // The connection closes before the server stops, because Xlib ends the whole process when it
    // finds its connection broken.
    if (display_) XCloseDisplay(display_);
    if (server_ > 0) stopProcessGroup(server_);
}

bool VirtualDisplay::closeWindow(WindowId window) {
    if (!display_) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With no event mask the message goes to the client that created the window. A true result
    // means the request was sent, not that the window has closed.
    Status sent = XSendEvent(display_, window, False, NoEventMask, &e);
    XSync(display_, False);
    return sent != 0;
}

void VirtualDisplay::killServer() {
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    if (server_ > 0) stopProcessGroup(server_);
    // Clearing server_ keeps the destructor from stopping the same process group a second time.
    server_ = -1;
}

std::optional<WindowId> VirtualDisplay::findWindow(const std::string& title, pid_t pid) {
    if (!display_) return std::nullopt;
    for (const TopWindow& w : topWindows(display_))
        if (w.title == title && (pid == 0 || w.pid == pid)) return w.id;
    return std::nullopt;
}

std::string VirtualDisplay::titleOf(pid_t pid) {
    if (!display_) return "";
    for (const TopWindow& w : topWindows(display_))
        if (w.pid == pid) return w.title;
    return "";
}

std::optional<Capture> VirtualDisplay::capture(WindowId window) {
    if (!display_) return std::nullopt;
    lastXError = 0;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, window, &a) || lastXError || a.map_state != IsViewable) return std::nullopt;
    XImage* image = XGetImage(display_, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image || lastXError) {
        if (image) XDestroyImage(image);
        return std::nullopt;
    }
    Capture c;
    // The window shows the screen at the largest whole factor that fits, centred.
    c.scale = std::min(a.width / rt::screenWidth, a.height / rt::screenHeight);
    // A window too small still yields a Capture, with clean false and a problem text; nullopt is
    // kept for a window that could not be read.
    if (c.scale < 1) {
        c.problem = "window of " + std::to_string(a.width) + "x" + std::to_string(a.height) + " is smaller than the screen";
        XDestroyImage(image);
        return c;
    }
    const int s = c.scale;
    // A 960x700 window has scale min(3, 3) = 3, so the 960x600 picture starts at left 0, top 50.
    const int left = (a.width - rt::screenWidth * s) / 2, top = (a.height - rt::screenHeight * s) / 2;
    // Only this exact pixel layout may be read straight from memory; others go through the slower
    // XGetPixel.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    auto at = [&](int x, int y) -> uint32_t {
        if (direct) return *reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line + x * 4);
        return uint32_t(XGetPixel(image, x, y));
    };
    std::array<uint8_t, rt::screenWidth * rt::screenHeight> pixels{};
    c.clean = true;
    for (int y = 0; y < rt::screenHeight; ++y) {
        for (int x = 0; x < rt::screenWidth; ++x) {
            const int wx = left + x * s, wy = top + y * s;
            const uint32_t colour = at(wx + s / 2, wy + s / 2) & 0xFFFFFF;
            int index = paletteIndex(colour);
            bool flat = index >= 0;
            // The whole s by s block must match its centre, so blurred or shifted scaling is
            // noticed; both loops stop at the first difference.
            for (int dy = 0; dy < s && flat; ++dy)
                for (int dx = 0; dx < s && flat; ++dx) flat = (at(wx + dx, wy + dy) & 0xFFFFFF) == colour;
            if (!flat && c.clean) {
                char what[96];
                std::snprintf(what, sizeof what, "screen pixel (%d,%d) is not one flat palette colour (centre #%06X)", x, y,
                              unsigned(colour));
                c.problem = what;
                c.clean = false;
            }
            // An unknown colour is stored as index 0, so when clean is false a 0 need not mean
            // black.
            pixels[std::size_t(y) * rt::screenWidth + std::size_t(x)] = uint8_t(index < 0 ? 0 : index);
        }
    }
    c.screen.setPixels(pixels);
    XDestroyImage(image);
    return c;
}

bool VirtualDisplay::focus(WindowId window) {
    lastXError = 0;
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    // Setting the focus has no reply of its own; the sync brings in any error, such as for a
    // window no longer viewable, before lastXError is read.
    XSync(display_, False);
    return lastXError == 0;
}

bool VirtualDisplay::sendKeysym(unsigned long keysym) {
    KeyCode code = XKeysymToKeycode(display_, KeySym(keysym));
    if (code == 0) return false;
    // Shift is needed when the keysym is only on the key's second level: "A" shares a key with "a"
    // and needs it, "a" does not.
    bool shift = XkbKeycodeToKeysym(display_, code, 0, 0) != KeySym(keysym) &&
                 XkbKeycodeToKeysym(display_, code, 0, 1) == KeySym(keysym);
    KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
    // SDL takes a release followed within 2 ms by a press of the same key for the window
    // system's repeat of a held key; a person's taps stand further apart than that.
    const unsigned long tapGapMs = 10;
    // The delay belongs to the first event sent, Shift if used and otherwise the key itself, so
    // each tap gets the gap once.
    if (shift) XTestFakeKeyEvent(display_, shiftCode, True, tapGapMs);
    XTestFakeKeyEvent(display_, code, True, shift ? CurrentTime : tapGapMs);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    // Shift goes up last, so the key is seen shifted and the next character starts without it.
    if (shift) XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
    XSync(display_, False);
    return true;
}

bool VirtualDisplay::pressKey(WindowId window, const std::string& keysym) {
    KeySym sym = XStringToKeysym(keysym.c_str());
    // An unknown name throws before the focus is touched.
    if (sym == NoSymbol) throw std::invalid_argument("no X key named " + keysym);
    return focus(window) && sendKeysym(sym);
}

bool VirtualDisplay::typeText(WindowId window, const std::string& text) {
    if (!focus(window)) return false;
    for (char c : text) {
        // Printable ASCII keysyms are the characters' own codes.
        if (c < 32 || c > 126) throw std::invalid_argument("typeText takes printable ASCII only");
        // Characters before a failing one have already been typed and stay in the window.
        if (!sendKeysym(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace e2e
