// The window: where it opens and how large, its title, full screen and the pixel shape,
// and the screen drawn in it.
#pragma once

#include <SDL.h>

#include <string>

#include "runtime/platform/platform.h"
#include "runtime/platform/sdl/sdl_frame.h"

namespace rt {

class SdlWindow {
public:
    SdlWindow() = default;
    ~SdlWindow() { destroy(); }
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool isOpen() const { return window_ != nullptr; }
    // Opens it hidden until its first frame is drawn: see showWithFirstFrame.
    // `remembered`: the place was kept from an earlier run, not handed over. Its title
    // names the package and `program`.
    void open(const std::string& program, const WindowPlace& place, bool remembered);
    // The program now running in it, for the title and the screenshots' names.
    void setProgram(const std::string& program);
    void showWithFirstFrame();
    bool shown() const { return shown_; }
    // Takes the screen to show; it is drawn at catchUp, so that the screens a program
    // passes through without stopping (a hand-over's last) cost no frame.
    void show(const Screen& screen);
    // Shows the window with its last screen, drawn if it is not yet.
    void catchUp();
    void render();
    // Where it is now, outside full screen, with its full screen and pixel shape.
    WindowPlace place();
    // Keeps where it is and how large, as it is moved or resized.
    void rememberWindowed();

    void toggleFullScreen();
    void togglePixelShape();

    // Says `notice` in the title bar for a few seconds (expireTitleNotice takes it away).
    void sayInTitle(const std::string& notice);
    void expireTitleNotice();
    void clearTitleNotice();
    // When expireTitleNotice takes the notice away (infinity when there is none).
    double titleNoticeEnds() const;
    void setSoundOff(bool off);

    const std::string& program() const { return program_; }
    const SdlFrame& frame() const { return frame_; }
    void outputSize(int& width, int& height) const;

    // Reports what failed with SDL's own reason and ends the program.
    [[noreturn]] void fail(const char* what) const;
    void destroy();

private:
    int rows() const { return shownRows(aspect43_); }
    std::string title() const;
    void showTitle();
    void applyFullScreen();

    std::string program_;
    std::string shownTitle_;
    std::string titleNotice_;  // said in the title bar for a few seconds
    double titleNoticeUntil_ = 0;
    bool soundOff_ = false;
    SDL_Window* window_ = nullptr;
    bool shown_ = false;
    bool stale_ = false;  // a screen was taken that is not drawn yet
    SDL_Renderer* renderer_ = nullptr;
    SdlFrame frame_;
    bool aspect43_ = false;
    bool fullScreen_ = false;
    bool coversDisplay_ = false;  // full screen made by covering the display, with no window manager
    WindowPlace windowed_;  // the last place and size outside full screen
};

}  // namespace rt
