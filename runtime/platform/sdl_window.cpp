#include "runtime/platform/sdl_window.h"

#include <limits>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "runtime/platform/sdl_displays.h"
#include "runtime/platform/system_clock.h"

namespace rt {

namespace {

constexpr double titleNoticeSeconds = 4;

}  // namespace

void SdlWindow::open(const std::string& title, const WindowPlace& place, bool remembered) {
    title_ = title;
    aspect43_ = place.aspect43;
    soundOff_ = place.muted != 0;
    SDL_Rect at = openingPlace(place, remembered, rows());
    fullScreen_ = place.fullScreen;
    uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | (fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow("", at.x, at.y, at.w, at.h, flags);
    if (!window_) fail("Cannot open the window");
    SDL_SetWindowMinimumSize(window_, screenWidth, rows());
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) fail("Cannot draw in the window");
    if (!frame_.prepare(renderer_, screenHeight)) fail("Cannot draw in the window");
    windowed_ = {at.x, at.y, at.w, at.h};
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_StartTextInput();
}

// A new window shows the screen it was handed from its first frame on, so that a
// hand-over looks like one screen going on: the frame is drawn before the window is
// mapped, and only copied out again once it is. It takes its title then, so that
// whoever looks for it by name finds it shown.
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
    if (shown_) render();
    else showWithFirstFrame();
}

void SdlWindow::render() {
    if (renderer_) frame_.render(renderer_, aspect43_);
}

void SdlWindow::showTitle() {
    if (!window_) return;
    std::string t = title_;
    if (soundOff_) t += " (sound off)";
    if (!titleNotice_.empty()) t += " - " + titleNotice_;
    SDL_SetWindowTitle(window_, t.c_str());
}

void SdlWindow::sayInTitle(const std::string& notice) {
    titleNotice_ = notice;
    titleNoticeUntil_ = steadySeconds() + titleNoticeSeconds;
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
    SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    render();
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
    std::fprintf(stderr, "%s: %s: %s\n", title_.empty() ? "multiplication" : title_.c_str(), what, SDL_GetError());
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
