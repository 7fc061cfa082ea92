/*
 * Runs a private Xvfb server and works its windows for a test: it finds them, reads their pixels
 * and sends them keys. The constructor tries display numbers until a server starts, and one Xlib
 * connection then serves nearly all the work. A picture goes from the window to RGB words in
 * shoot, and from there to palette indexes in readScreen. Keys are turned from names into key
 * codes and sent through XTest once the window has the focus. Looks at windows share lastXError,
 * which must be cleared before a look and read after a request that waits for its reply.
 */
#include "tests/support/xkit/display.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/stat.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "runtime/png.h"
#include "tests/support/xkit/process.h"

namespace xkit {

namespace {

// Xlib's own handler ends the process; a window that vanishes under a look (every
// hand-over does that) is an ordinary event here.
int lastXError = 0;
// Returning lets Xlib carry on with the failed request. The code is kept for the whole process,
// whichever connection the error came from, and stays until someone clears it.
int recordXError(Display*, XErrorEvent* e) {
    lastXError = e->error_code;
    return 0;
}

bool exists(const std::string& path) {
    struct stat s;
    // lstat does not follow links, so a dangling link also counts as a name in use.
    return lstat(path.c_str(), &s) == 0;
}

// The pid a server wrote into its lock file, or -1.
pid_t lockHolder(int number) {
    std::ifstream in("/tmp/.X" + std::to_string(number) + "-lock");
    long pid = -1;
    if (!(in >> pid)) return -1;
    return pid_t(pid);
}

// Prefers the UTF-8 _NET_WM_NAME and falls back on the older WM_NAME when that is absent, empty or
// of another type. A window with neither gives an empty title.
std::string windowTitle(Display* d, Window w) {
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // Xlib counts the length in 32-bit units, so 256 asks for up to 1024 bytes.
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

// Gives 0 when the window does not state its process.
pid_t windowPid(Display* d, Window w) {
    Atom netPid = XInternAtom(d, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    // Xlib hands out format 32 items as unsigned longs, even where a long has 64 bits, hence the
    // cast below.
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
        // Cleared for each child, so that one vanished window does not cost the next its place in
        // the list. The check after the title and pid drops a window that went away while it was
        // being read.
        lastXError = 0;
        if (!XGetWindowAttributes(d, children[i], &a) || lastXError || a.map_state != IsViewable) continue;
        std::string title = windowTitle(d, children[i]);
        pid_t pid = windowPid(d, children[i]);
        if (!lastXError) found.push_back({children[i], title, pid});
    }
    if (children) XFree(children);
    return found;
}

// Takes 0xRRGGBB apart: 0x112233 is looked up as 0x11, 0x22, 0x33. A negative result means the
// colour is not in the palette.
int paletteIndex(uint32_t rgb) { return rt::graphicsPaletteIndex(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)); }

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

KeySym keysymNamed(const std::string& name) {
    static const std::pair<const char*, const char*> modifiers[] = {
        {"ctrl", "Control_L"}, {"shift", "Shift_L"}, {"alt", "Alt_L"}, {"super", "Super_L"}};
    // The short names are for chords such as ctrl+c. Other names must be spelled as X spells them,
    // and an unknown one throws.
    for (const auto& [alias, real] : modifiers)
        if (name == alias) return XStringToKeysym(real);
    KeySym sym = XStringToKeysym(name.c_str());
    if (sym == NoSymbol) throw std::invalid_argument("no X key named " + name);
    return sym;
}

// Empty parts are dropped, so "a  b" with two blanks gives "a" and "b", and an empty text gives no
// parts.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find(separator, at);
        if (end == std::string::npos) end = text.size();
        if (end > at) parts.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

}  // namespace

std::pair<int, int> displayNumbers() {
    if (const char* range = std::getenv("MULTIPLICATION_TEST_DISPLAYS")) {
        int low = 0, high = 0;
        char end = 0;
        // The trailing %c catches leftovers: "200-299" converts two items and is accepted, while
        // "200-299x" converts three and is refused.
        if (std::sscanf(range, "%d-%d%c", &low, &high, &end) == 2 && low >= 0 && low <= high) return {low, high};
        throw std::invalid_argument(std::string("MULTIPLICATION_TEST_DISPLAYS is not a range such as 200-299: ") +
                                    range);
    }
    return {90, 899};
}

// Finds the largest whole scale at which the screen fits the shot, takes each screen pixel's
// colour from the centre of its block, and stores the palette index. Faults do not stop the
// reading, so the screen is filled in even when the result is not clean.
Reading readScreen(const Shot& shot, PixelShape shape) {
    Reading r;
    // The tall shape stretches the height by 6/5, so five screen rows take the room of six.
    const int rows = shape == PixelShape::tall ? rt::screenHeight * 6 / 5 : rt::screenHeight;
    // The smaller quotient wins, since the picture must fit both ways. Integer division gives 0
    // when the window is too small, and the function then returns before any pixel is read.
    r.scale = std::min(shot.width / rt::screenWidth, shot.height / rows);
    if (r.scale < 1) {
        r.problem = "window of " + std::to_string(shot.width) + "x" + std::to_string(shot.height) +
                    " is smaller than the screen";
        return r;
    }
    const int s = r.scale;
    // The picture is centred: what the whole scale leaves over is split between the two sides.
    const int left = (shot.width - rt::screenWidth * s) / 2, top = (shot.height - rows * s) / 2;
    // Fractional in the tall shape: at scale 2 a row is 2.4 window pixels high, so row 1 starts at
    // int(2.4) = 2 and row 2 at int(4.8) = 4.
    const double rowHeight = double(rows * s) / rt::screenHeight;
    std::array<uint8_t, rt::screenWidth * rt::screenHeight> pixels{};
    r.clean = true;
    auto fault = [&](int x, int y, const char* what, uint32_t colour) {
        // Only the first fault is described, in reading order from the top left.
        if (!r.clean) return;
        char text[112];
        std::snprintf(text, sizeof text, "screen pixel (%d,%d) %s (centre #%06X)", x, y, what, unsigned(colour));
        r.problem = text;
        r.clean = false;
    };
    for (int y = 0; y < rt::screenHeight; ++y) {
        for (int x = 0; x < rt::screenWidth; ++x) {
            const int wx = left + x * s, wy = top + int(y * rowHeight);
            const uint32_t colour = shot.at(wx + s / 2, top + int((y + 0.5) * rowHeight));
            const int index = paletteIndex(colour);
            if (index < 0) fault(x, y, "shows no palette colour", colour);
            // Tall rows can differ in height (2 or 3 window pixels at scale 2), so only the square
            // shape has s by s blocks to check in full.
            if (shape == PixelShape::square && index >= 0) {
                bool solid = true;
                for (int dy = 0; dy < s && solid; ++dy)
                    for (int dx = 0; dx < s && solid; ++dx) solid = shot.at(wx + dx, wy + dy) == colour;
                if (!solid) fault(x, y, "is not one solid block", colour);
            }
            // A pixel of no palette colour is stored as 0, so only `clean` and `problem` tell it
            // from a real 0.
            pixels[std::size_t(y) * rt::screenWidth + std::size_t(x)] = uint8_t(index < 0 ? 0 : index);
        }
    }
    r.screen.setPixels(pixels);
    return r;
}

VirtualDisplay::VirtualDisplay(const std::string& logFolder) {
    // Installed before the first connection is opened, and in force for the whole process.
    XSetErrorHandler(recordXError);
    // Start somewhere of this process's own in the range; the server's own lock file settles
    // a race with another test that probed the same number.
    const auto [low, high] = displayNumbers();
    const int count = high - low + 1;
    for (int tries = 0; tries < count; ++tries) {
        // Walks the range once, wrapping at its end. With 200-299 and pid 12345 the first number
        // is 200 + 12345 % 100 = 245; after 299 comes 200.
        const int number = low + (getpid() + tries) % count;
        if (exists("/tmp/.X11-unix/X" + std::to_string(number)) || exists("/tmp/.X" + std::to_string(number) + "-lock"))
            continue;
        std::string log = logFolder.empty() ? "/dev/null" : logFolder + "/xvfb-" + std::to_string(number) + ".log";
        if (startServer(number, log)) return;
    }
    throw std::runtime_error("no free display number for Xvfb between " + std::to_string(low) + " and " +
                             std::to_string(high));
}

// Returns true once connected to the server it started and false when that server exited early,
// which sends the constructor on to the next number. Failures that another number would not cure
// throw.
bool VirtualDisplay::startServer(int number, const std::string& log) {
    std::string display = ":" + std::to_string(number);
    // It must not reset when its last client leaves, which happens at every hand-over.
    ChildProcess server = ChildProcess::start(
        {"Xvfb", display, "-noreset", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"}, {}, "", log);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!server.running()) {
            // 127 is the usual exit status for a command that was not found.
            if (server.exitStatus() == 127) throw std::runtime_error("Xvfb could not be started (log: " + log + ")");
            return false;  // the number was taken after all
        }
        // The lock must name this very child. Otherwise the connection could go to a server that
        // another test started under the same number.
        if (lockHolder(number) == server.pid()) {
            if (Display* d = XOpenDisplay(display.c_str())) {
                display_ = d;
                number_ = number;
                // From here on server_ is what killServer stops.
                server_ = server.release();
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("Xvfb on " + display + " did not accept connections within 30 s (log: " + log + ")");
}

VirtualDisplay::~VirtualDisplay() { killServer(); }

std::vector<std::string> VirtualDisplay::environment() const {
    // SDL is held to X11, so its windows open on this display even when the test runs in a Wayland
    // session.
    return {"DISPLAY=" + name(), "SDL_VIDEODRIVER=x11", "WAYLAND_DISPLAY"};
}

void VirtualDisplay::killServer() {
    // The connection goes first, because Xlib ends the process when it uses a connection whose
    // server has died. Resetting both fields makes a second call do nothing, and lets the looks at
    // windows answer empty or false afterwards.
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    if (server_ > 0) stopProcessGroup(server_);
    server_ = -1;
}

// A pid of 0 accepts a window of any process. Where several match, the first in the root's list
// wins, which is the lowest in the stack.
std::optional<WindowId> VirtualDisplay::findWindow(const std::string& title, pid_t pid) {
    if (!display_) return std::nullopt;
    for (const TopWindow& w : topWindows(display_))
        if (w.title == title && (pid == 0 || w.pid == pid)) return w.id;
    return std::nullopt;
}

std::optional<WindowId> VirtualDisplay::waitForWindow(const std::string& title, double seconds, pid_t pid) {
    std::optional<WindowId> found;
    // Each try overwrites `found`, so after a timeout it is empty.
    waitUntil([&] { return bool(found = findWindow(title, pid)); }, seconds);
    return found;
}

// An empty answer can mean that the process has no viewable window or that its window has no
// title.
std::string VirtualDisplay::titleOf(pid_t pid) {
    if (!display_) return "";
    for (const TopWindow& w : topWindows(display_))
        if (w.pid == pid) return w.title;
    return "";
}

std::string VirtualDisplay::title(WindowId window) {
    if (!display_) return "";
    lastXError = 0;
    std::string title = windowTitle(display_, window);
    // A window that vanished during the look gives an empty title, not a half-read one.
    return lastXError ? "" : title;
}

bool VirtualDisplay::waitForTitle(WindowId window, const std::string& wanted, double seconds) {
    return waitUntil([&] { return title(window) == wanted; }, seconds);
}

std::pair<std::string, std::string> VirtualDisplay::windowClass(WindowId window) {
    std::pair<std::string, std::string> found;
    if (!display_) return found;
    lastXError = 0;
    // Zeroed, so the frees below act only on strings that Xlib has filled in.
    XClassHint hint{};
    if (XGetClassHint(display_, window, &hint) && !lastXError) {
        if (hint.res_name) found.first = hint.res_name;
        if (hint.res_class) found.second = hint.res_class;
    }
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return found;
}

std::vector<std::pair<int, int>> VirtualDisplay::iconSizes(WindowId window) {
    std::vector<std::pair<int, int>> sizes;
    if (!display_) return sizes;
    lastXError = 0;
    Atom netIcon = XInternAtom(display_, "_NET_WM_ICON", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads at most 1 << 20 items. An icon cut off by that limit fails the size check in the loop
    // and is not listed.
    if (XGetWindowProperty(display_, window, netIcon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == XA_CARDINAL && format == 32) {
        // Each icon: its width, its height, then that many pixels (longs, as Xlib gives them).
        const unsigned long* v = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long at = 0; at + 2 <= count;) {
            unsigned long w = v[at], h = v[at + 1];
            // Stops at an icon that claims more pixels than remain. One 2 x 2 icon is 6 items: 4
            // pixels against 6 - 0 - 2 = 4 passes, and the next position, 6, ends the loop. The
            // loop condition keeps the subtraction from going below zero.
            if (w == 0 || h == 0 || w * h > count - at - 2) break;
            sizes.emplace_back(int(w), int(h));
            at += 2 + w * h;
        }
    }
    if (data) XFree(data);
    return sizes;
}

Geometry VirtualDisplay::geometry(WindowId window) {
    Geometry g;
    if (!display_) return g;
    lastXError = 0;
    XWindowAttributes a{};
    Window child = 0;
    if (!XGetWindowAttributes(display_, window, &a) || lastXError) return g;
    // The attributes give a position relative to the parent, so the window's own corner is
    // translated to root coordinates instead.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &g.x, &g.y, &child);
    g.width = a.width;
    g.height = a.height;
    return lastXError ? Geometry{} : g;
}

bool VirtualDisplay::place(WindowId window, const Geometry& where, double seconds) {
    if (!display_) return false;
    XMoveResizeWindow(display_, window, where.x, where.y, unsigned(where.width), unsigned(where.height));
    XSync(display_, False);
    // Succeeds only when position and size all match what was asked for; otherwise the answer is
    // false once the time is up.
    return waitUntil([&] { return geometry(window) == where; }, seconds);
}

void VirtualDisplay::paintRoot(uint32_t rgb) {
    if (!display_) return;
    XSetWindowBackground(display_, DefaultRootWindow(display_), rgb);
    // A new background shows only where something is cleared, so the root is cleared explicitly.
    XClearWindow(display_, DefaultRootWindow(display_));
    XSync(display_, False);
}

std::optional<Shot> VirtualDisplay::shoot(WindowId window) {
    if (!display_) return std::nullopt;
    lastXError = 0;
    XWindowAttributes a;
    // XGetImage fails with an error on a window that is not viewable, so this is checked first.
    if (!XGetWindowAttributes(display_, window, &a) || lastXError || a.map_state != IsViewable) return std::nullopt;
    XImage* image = XGetImage(display_, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image || lastXError) {
        if (image) XDestroyImage(image);
        return std::nullopt;
    }
    Shot shot;
    shot.width = a.width;
    shot.height = a.height;
    shot.rgb.resize(std::size_t(a.width) * std::size_t(a.height));
    // Xvfb's 24-bit screen comes as 32-bit words; read those straight, anything else through Xlib.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    uint32_t* out = shot.rgb.data();
    // Rows are found through bytes_per_line, since they may be padded. The mask drops the unused
    // top byte: 0xFF112233 becomes 0x112233.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            *out++ = (direct ? *reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line + x * 4)
                             : uint32_t(XGetPixel(image, x, y))) &
                     0xFFFFFF;
    XDestroyImage(image);
    return shot;
}

// Empty only when the window could not be shot; a picture that reads badly still comes back, with
// its problem described.
std::optional<Reading> VirtualDisplay::capture(WindowId window, PixelShape shape) {
    if (auto shot = shoot(window)) return readScreen(*shot, shape);
    return std::nullopt;
}

bool VirtualDisplay::watchNextWindow(const std::function<void()>& act, const std::vector<Point>& points,
                                     const std::function<bool(const std::vector<uint32_t>&)>& seen, double seconds) {
    // A connection of its own, so the map events it asks for reach no other look.
    Display* d = XOpenDisplay(name().c_str());
    if (!d) return false;
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    // The server must have the selection before act() runs, or the mapping of a quick window would
    // go unheard.
    XSync(d, False);
    act();
    // One deadline covers both the wait for the window and the wait for its colours, counted from
    // when act() returns.
    const double end = now() + seconds;
    Window mapped = 0;
    while (!mapped && now() < end) {
        while (!mapped && XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify) mapped = e.xmap.window;
        }
        if (!mapped) {
            // Short waits let the outer loop notice the deadline even when no event comes.
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 50);
        }
    }
    bool held = false;
    std::vector<uint32_t> colours(points.size());
    // Samples again and again without a pause, so that a short-lived picture is not slept through.
    // A pass in which a point could not be read is not shown to seen().
    while (mapped && !held && now() < end) {
        bool read = true;
        for (std::size_t i = 0; i < points.size() && read; ++i) {
            XImage* image = XGetImage(d, mapped, points[i].first, points[i].second, 1, 1, AllPlanes, ZPixmap);
            read = image != nullptr;
            if (image) {
                colours[i] = uint32_t(XGetPixel(image, 0, 0) & 0xFFFFFF);
                XDestroyImage(image);
            }
        }
        if (read) held = seen(colours);
    }
    XCloseDisplay(d);
    return held;
}

bool VirtualDisplay::focus(WindowId window) {
    if (!display_) return false;
    lastXError = 0;
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    // Setting the focus has no reply of its own; the round trip brings back the error for a window
    // that is gone or not viewable.
    XSync(display_, False);
    return lastXError == 0;
}

// The key code that gives `keysym`, and whether it needs Shift; a keysym the keyboard map
// lacks is given the highest key code, as xdotool does.
static KeyCode keyFor(Display* d, KeySym keysym, bool& shift) {
    KeyCode code = XKeysymToKeycode(d, keysym);
    if (code == 0) {
        int low = 0, high = 0;
        XDisplayKeycodes(d, &low, &high);
        code = KeyCode(high);
        // The symbol fills both columns, so it needs no Shift. The next missing symbol takes over
        // the same key code.
        KeySym both[2] = {keysym, keysym};
        XChangeKeyboardMapping(d, code, 2, both, 1);
        XSync(d, False);
    }
    // On a US keyboard "!" is the second symbol of the 1 key and needs Shift, while "1" is the
    // first and does not.
    shift = XkbKeycodeToKeysym(d, code, 0, 0) != keysym && XkbKeycodeToKeysym(d, code, 0, 1) == keysym;
    return code;
}

bool VirtualDisplay::tap(unsigned long keysym, const std::vector<unsigned long>& modifiers, unsigned long serverGapMs) {
    bool shift = false;
    KeyCode code = keyFor(display_, KeySym(keysym), shift);
    std::vector<KeyCode> held;
    for (unsigned long m : modifiers) held.push_back(XKeysymToKeycode(display_, KeySym(m)));
    if (shift) held.push_back(XKeysymToKeycode(display_, XK_Shift_L));
    // SDL takes a release followed within 2 ms by a press of the same key for the window
    // system's repeat of a held key; a person's taps stand further apart than that.
    const unsigned long tapGapMs = serverGapMs;
    // Only the first event of a tap carries the gap; CurrentTime is 0, which means no delay here.
    // The order for ctrl+c is Control down, c down, c up, Control up, so the modifiers surround
    // the key.
    for (std::size_t i = 0; i < held.size(); ++i) XTestFakeKeyEvent(display_, held[i], True, i == 0 ? tapGapMs : CurrentTime);
    XTestFakeKeyEvent(display_, code, True, held.empty() ? tapGapMs : CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    for (auto m = held.rbegin(); m != held.rend(); ++m) XTestFakeKeyEvent(display_, *m, False, CurrentTime);
    // Returns once the server has worked through the events, the gap included.
    XSync(display_, False);
    return true;
}

// Blanks separate chords and plus signs join the keys of one: "ctrl+shift+a Return" is two chords.
// The last name in a chord is the key, and those before it are held as modifiers.
bool VirtualDisplay::pressKeys(WindowId window, const std::string& keys, int gapMs) {
    if (!focus(window)) return false;
    bool first = true;
    for (const std::string& chord : split(keys, ' ')) {
        std::vector<std::string> names = split(chord, '+');
        std::vector<unsigned long> modifiers;
        for (std::size_t i = 0; i + 1 < names.size(); ++i) modifiers.push_back(keysymNamed(names[i]));
        // The pause falls between chords, not before the first one.
        if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        first = false;
        if (!tap(keysymNamed(names.back()), modifiers)) return false;
    }
    return true;
}

// Sends the keys with no gap on either side's clock. Names are not split at plus signs here, so
// chords are not understood.
bool VirtualDisplay::pressBurst(WindowId window, const std::string& keys) {
    if (!focus(window)) return false;
    for (const std::string& name : split(keys, ' '))
        if (!tap(keysymNamed(name), {}, 0)) return false;
    return true;
}

// The key stays down until keyUp is called with the same name. A Shift that the symbol would need
// is not pressed.
bool VirtualDisplay::keyDown(WindowId window, const std::string& key) {
    if (!focus(window)) return false;
    bool shift = false;
    XTestFakeKeyEvent(display_, keyFor(display_, keysymNamed(key), shift), True, CurrentTime);
    XSync(display_, False);
    return true;
}

// Does not set the focus, so the release goes to whichever window has it at the time.
bool VirtualDisplay::keyUp(const std::string& key) {
    if (!display_) return false;
    bool shift = false;
    XTestFakeKeyEvent(display_, keyFor(display_, keysymNamed(key), shift), False, CurrentTime);
    XSync(display_, False);
    return true;
}

bool VirtualDisplay::typeText(WindowId window, const std::string& text) {
    if (!focus(window)) return false;
    for (char c : text) {
        // Printable ASCII keysyms are the characters' own codes.
        if (c < 32 || c > 126) throw std::invalid_argument("typeText takes printable ASCII only");
        if (!tap(static_cast<unsigned char>(c), {})) return false;
    }
    return true;
}

// Asks the program to close, as a window manager's close button would, and leaves the decision to
// it. True means that the request was sent, not that the window has gone.
bool VirtualDisplay::closeWindow(WindowId window) {
    if (!display_) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window.
    Status sent = XSendEvent(display_, window, False, NoEventMask, &e);
    XSync(display_, False);
    return sent != 0;
}

}  // namespace xkit
