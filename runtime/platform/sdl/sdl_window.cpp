#include "runtime/platform/sdl/sdl_window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "runtime/platform/sdl/sdl_displays.h"
#include "runtime/platform/sdl/system_clock.h"
#include "runtime/platform/sdl/window_icon.h"
#include "runtime/png.h"

namespace rt {

namespace {

constexpr double titleNoticeSeconds = 4;

// The package's icon, for the taskbar and the window switcher. A window without one costs
// nothing but the generic icon.
void setIcon(SDL_Window* window) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, iconArt.width, iconArt.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_LockSurface(icon);
    for (int y = 0; y < iconArt.height; ++y) {
        auto* row = static_cast<uint8_t*>(icon->pixels) + y * icon->pitch;
        for (int x = 0; x < iconArt.width; ++x) {
            int index = std::min<int>(iconArt.indices[y * iconArt.width + x], 3);
            const Rgb& c = graphicsPalette[std::size_t(index)];
            uint8_t* p = row + 4 * x;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = index == 0 ? 0 : 255;
        }
    }
    SDL_UnlockSurface(icon);
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// Whether a window manager looks after the window. Without one (a kiosk session) nothing
// answers a request for full screen, and the window has to cover the display itself.
bool managed(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* d = info.info.x11.display;
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                    &after, &data) == Success &&
                 type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
}

}  // namespace

void SdlWindow::open(const std::string& program, const WindowPlace& place, bool remembered) {
    program_ = program;
    aspect43_ = place.aspect43;
    soundOff_ = place.muted != 0;
    SDL_Rect at = openingPlace(place, remembered, rows());
    shownTitle_ = title();
    window_ = SDL_CreateWindow(shownTitle_.c_str(), at.x, at.y, at.w, at.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!window_) fail("Cannot open the window");
    setIcon(window_);
    SDL_SetWindowMinimumSize(window_, screenWidth, rows());
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) fail("Cannot draw in the window");
    if (!frame_.prepare(renderer_, screenHeight)) fail("Cannot draw in the window");
    windowed_ = {at.x, at.y, at.w, at.h};
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    fullScreen_ = place.fullScreen;
    if (fullScreen_) applyFullScreen();
    SDL_StartTextInput();
}

// A new window shows the screen it was handed from its first frame on, so that a
// hand-over looks like one screen going on: the frame is drawn before the window is
// mapped, and only copied out again once it is. It has its title from the start, as a
// title given after the first frame would be one more change to see.
void SdlWindow::showWithFirstFrame() {
    if (shown_ || !window_) return;
    render();
    SDL_ShowWindow(window_);
    shown_ = true;
    render();
    showTitle();
    rememberWindowed();
}

void SdlWindow::show(const Screen& screen) {
    frame_.upload(screen);
    stale_ = true;
}

void SdlWindow::catchUp() {
    if (!window_) return;
    if (!shown_) showWithFirstFrame();
    else if (stale_) render();
}

void SdlWindow::render() {
    if (!renderer_) return;
    frame_.render(renderer_, aspect43_);
    stale_ = false;
}

std::string SdlWindow::title() const {
    std::string t = program_.empty() ? "Multiplication" : "Multiplication - " + program_;
    if (soundOff_) t += " (sound off)";
    if (!titleNotice_.empty()) t += " - " + titleNotice_;
    return t;
}

// Set only when it changes: each setting is two property changes the desktop acts on.
void SdlWindow::showTitle() {
    if (!window_ || !shown_) return;
    std::string t = title();
    if (t == shownTitle_) return;
    SDL_SetWindowTitle(window_, t.c_str());
    shownTitle_ = t;
}

void SdlWindow::sayInTitle(const std::string& notice) {
    titleNotice_ = notice;
    titleNoticeUntil_ = steadySeconds() + titleNoticeSeconds;
    showTitle();
}

void SdlWindow::setProgram(const std::string& program) {
    program_ = program;
    showTitle();
}

void SdlWindow::clearTitleNotice() {
    if (titleNotice_.empty()) return;
    titleNotice_.clear();
    showTitle();
}

void SdlWindow::expireTitleNotice() {
    if (titleNotice_.empty() || steadySeconds() < titleNoticeUntil_) return;
    titleNotice_.clear();
    showTitle();
}

double SdlWindow::titleNoticeEnds() const {
    return titleNotice_.empty() ? std::numeric_limits<double>::infinity() : titleNoticeUntil_;
}

void SdlWindow::setSoundOff(bool off) {
    soundOff_ = off;
    showTitle();
}

void SdlWindow::rememberWindowed() {
    if (!window_ || fullScreen_) return;
    int top = 0, left = 0;
    SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr);
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
    // The outer corner, where a window manager puts a new window that asks for a place.
    windowed_.x -= left;
    windowed_.y -= top;
}

WindowPlace SdlWindow::place() {
    rememberWindowed();
    WindowPlace p = windowed_;
    p.fullScreen = fullScreen_;
    p.aspect43 = aspect43_;
    return p;
}

void SdlWindow::toggleFullScreen() {
    rememberWindowed();
    fullScreen_ = !fullScreen_;
    applyFullScreen();
    render();
}

// SDL's full screen where a window manager makes it; otherwise the window covers its
// display, and goes back to its windowed place after.
void SdlWindow::applyFullScreen() {
    if (fullScreen_) {
        coversDisplay_ = !managed(window_);
        if (!coversDisplay_) {
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        int index = SDL_GetWindowDisplayIndex(window_);
        SDL_Rect r;
        if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &r) != 0) return;
        SDL_SetWindowPosition(window_, r.x, r.y);
        SDL_SetWindowSize(window_, r.w, r.h);
        SDL_RaiseWindow(window_);
    } else if (coversDisplay_) {
        coversDisplay_ = false;
        SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
    }
}

void SdlWindow::togglePixelShape() {
    rememberWindowed();
    int scale = std::max(1, std::min(windowed_.width / screenWidth, windowed_.height / rows()));
    aspect43_ = !aspect43_;
    SDL_SetWindowMinimumSize(window_, screenWidth, rows());
    if (!fullScreen_) {
        SDL_Rect r = usableBounds(window_);
        while (scale > 1 && (screenWidth * scale > r.w || rows() * scale > r.h - titleBarAllowance)) --scale;
        int width = screenWidth * scale, height = rows() * scale;
        SDL_SetWindowSize(window_, width, height);
        // A window grown past the bottom of the desktop moves up to stay whole.
        int x = 0, y = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        int keptX = std::max(r.x, std::min(x, r.x + r.w - width));
        int keptY = std::max(r.y, std::min(y, r.y + r.h - height));
        if (keptX != x || keptY != y) SDL_SetWindowPosition(window_, keptX, keptY);
    }
    render();
}

void SdlWindow::outputSize(int& width, int& height) const {
    width = height = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &width, &height);
}

void SdlWindow::fail(const char* what) const {
    std::fprintf(stderr, "%s: %s: %s\n", program_.empty() ? "multiplication" : program_.c_str(), what, SDL_GetError());
    std::exit(1);
}

void SdlWindow::destroy() {
    frame_.destroy();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
}

}  // namespace rt
