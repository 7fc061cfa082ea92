#include "runtime/platform/sdl/sdl.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "runtime/platform/posix/posix_record_file.h"
#include "runtime/platform/print/print_loader.h"
#include "runtime/platform/sdl/display_loss.h"
#include "runtime/platform/sdl/papers.h"
#include "runtime/platform/sdl/program_names.h"
#include "runtime/platform/sdl/screenshots.h"
#include "runtime/platform/sdl/sdl_displays.h"
#include "runtime/platform/sdl/sdl_keys.h"
#include "runtime/platform/sdl/sdl_sound.h"
#include "runtime/platform/sdl/sdl_window.h"
#include "runtime/platform/sdl/system_clock.h"
#include "runtime/platform/sdl/window_place.h"

namespace rt {

namespace {

volatile std::sig_atomic_t stopStatus = -1;
// A signal handler may not touch SDL's queue: it writes a byte here, and a thread of ours
// that waits for it puts an event in the queue, which ends a wait with no deadline.
int stopPipe[2] = {-1, -1};

void watchForStops() {
    if (stopPipe[0] >= 0 || pipe2(stopPipe, O_CLOEXEC) != 0) return;
    // The thread takes no stop signal itself: the program's own threads do, and a wait of
    // theirs wakes at once; this one only passes the byte on.
    sigset_t stops, before;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, &before);
    std::thread([] {
        char byte = 0;
        for (;;) {
            ssize_t n = read(stopPipe[0], &byte, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            SDL_Event e{};
            e.type = SDL_USEREVENT;
            SDL_PushEvent(&e);
        }
    }).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}
// Set once the program is ending through exit(): its loop no longer looks at stopStatus.
volatile std::sig_atomic_t endingUnattended = 0;

}  // namespace

// The parts of the window platform, and what passes between them.
struct SdlPlatform::Impl {
    std::vector<uint8_t> received;
    std::vector<std::string> offered;
    SdlWindow window;
    SdlKeys keys;
    SdlSound sound;
    bool sdlUp = false;
    // The window opens at the program's first wait, as the program it names then and in
    // the place handed to it: the screens of a program that hands over at once (start)
    // cost nothing to show.
    std::string firstTitle;
    WindowPlace handedPlace;

    void showWindow() {
        if (!window.isOpen()) open(firstTitle, handedPlace);
        window.catchUp();
    }

    void open(const std::string& title, WindowPlace place) {
        bool remembered = !place.known() && readSavedPlace(place);
        sound.setMuted(place.muted != 0);
        window.open(title, place, remembered);
    }

    WindowPlace place() {
        WindowPlace p = window.place();
        p.muted = sound.muted();
        return p;
    }

    // A place on no display (dragged off, or a display gone) is not worth keeping.
    void keepPlace() {
        if (!window.isOpen()) return;
        WindowPlace p = place();
        if (liesOnADisplay(p)) writeSavedPlace(p);
    }

    // ---- events --------------------------------------------------------------------------
    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT: end(0);
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: end(0);
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED: window.render(); break;
                    case SDL_WINDOWEVENT_MOVED:
                    case SDL_WINDOWEVENT_RESIZED: window.rememberWindowed(); break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN: windowKey(keys.keyDown(e.key)); break;
            case SDL_TEXTINPUT: keys.text(e.text.text); break;
            case SDL_SYSWMEVENT: serverKey(*e.syswm.msg); break;
            default: break;
        }
    }

    void serverKey(const SDL_SysWMmsg& msg) {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (msg.subsystem != SDL_SYSWM_X11) return;
        const XEvent& x = msg.msg.x11.event;
        if (x.type == KeyPress || x.type == KeyRelease) keys.serverKey(x.type == KeyPress, x.xkey.keycode);
#else
        (void)msg;
#endif
    }

    void windowKey(WindowKey key) {
        switch (key) {
            case WindowKey::none: break;
            case WindowKey::fullScreen: window.toggleFullScreen(); break;
            case WindowKey::pixelShape: window.togglePixelShape(); break;
            case WindowKey::screenshot: saveScreenshot(); break;
            case WindowKey::mute:
                sound.setMuted(!sound.muted());
                window.setSoundOff(sound.muted());
                break;
        }
    }

    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
    }

    // F12 has no place on the screen to answer in, so a failure is said in the title.
    void saveScreenshot() {
        if (!window.frame().hasScreen()) return;
        int w = 0, h = 0;
        window.outputSize(w, h);
        int error = rt::saveScreenshot("screenshots", window.program(), std::time(nullptr),
                                       window.frame().screenIndices(), w, h);
        if (error == ENOSPC) window.sayInTitle("screenshot not saved: the disk is full");
        else if (error == ELOOP) window.sayInTitle("screenshot not saved: screenshots/ is a link, not a folder");
        else if (error) window.sayInTitle("screenshot not saved: screenshots/ cannot be written");
    }

    // The window goes on answering while the print service is asked; closing it ends the
    // program once the job is handed over, so that no job is left half sent.
    PrinterReport sendToPrinter(const std::string& pdf, const PrintJob& job) {
        printing::PrinterSubmission submission(printing::printerChoice(std::getenv("MULTIPLICATION_PRINTER")), pdf,
                                               job.title, job.stream);
        double giveUpAt = steadySeconds() + printerPatienceSeconds;
        while (!submission.finished(0.02) && steadySeconds() < giveUpAt) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                bool closing = e.type == SDL_QUIT ||
                               (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
                if (closing) requestStop(0);
                else handle(e);
            }
        }
        return submission.report();
    }

    void checkStop() {
        if (stopStatus >= 0) end(int(stopStatus));
    }

    // ---- ending --------------------------------------------------------------------------
    [[noreturn]] void end(int status) {
        keepPlace();
        sound.close();
        // Every file of ours is written and closed by now. Closing the display would only
        // wait for the X server's last word, and an error in it (a window gone) makes
        // Xlib end the process from inside SDL; the server frees the window anyway.
        std::fflush(nullptr);
        std::_Exit(status);
    }

    void shutDown() {
        endingUnattended = 1;
        sound.close();
        window.destroy();
        // Marked down first: an X error inside SDL_Quit ends the process, and this must not
        // run again from the destructors then.
        bool wasUp = sdlUp;
        sdlUp = false;
        if (wasUp) SDL_Quit();
    }
};

SdlPlatform::SdlPlatform() : impl_(std::make_unique<Impl>()) {
    // The software renderer starts in a fraction of the time and memory of OpenGL on a
    // machine without a graphics card, and a 320 x 200 screen needs nothing more.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // One application in the taskbar, whichever program runs: the window's class is the
    // package's (the desktop entry's StartupWMClass), which SDL takes from these.
    SDL_SetHint(SDL_HINT_APP_NAME, "multiplication");
    setenv("SDL_VIDEO_X11_WMCLASS", "multiplication", 1);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "multiplication", 1);
    // A program waiting at a prompt should not keep a classroom screen awake.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) impl_->window.fail("Cannot open the window");
    impl_->sdlUp = true;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // the X server's key releases, for SdlKeys
    watchForStops();
    endOnDisplayLoss();
    // Without a display SDL falls back to drawing into memory, and the program would go on
    // where nobody can see it or end it; only a driver asked for by name may do that.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && !(asked && std::strstr(asked, driver))) {
        SDL_SetError("no display to show it on (is DISPLAY or WAYLAND_DISPLAY set?)");
        impl_->window.fail("Cannot open the window");
    }
}

SdlPlatform::~SdlPlatform() { impl_->shutDown(); }

void SdlPlatform::requestStop(int status) noexcept {
    // A request is acted on at the program's next visit to the platform. One made while
    // the program is past its visits (stuck in exit handlers), or a second one the first
    // of which was not acted on, ends it here.
    if (endingUnattended || stopStatus >= 0) ::_exit(status);
    stopStatus = status;
    if (stopPipe[1] >= 0) {
        const int saved = errno;
        const char byte = 1;
        (void)!write(stopPipe[1], &byte, 1);
        errno = saved;
    }
}

double SdlPlatform::monotonicSeconds() { return steadySeconds(); }

double SdlPlatform::secondsSinceMidnight() { return localSecondsSinceMidnight(); }

void SdlPlatform::today(int& year, int& month, int& day) { localToday(year, month, day); }

// The window stays from one program to the next, with its place, full screen, pixel shape
// and mute; only the program named in its title changes.
void SdlPlatform::openWindow(const std::string& title, const WindowPlace& place) {
    if (impl_->window.isOpen()) {
        impl_->window.setProgram(title);
        return;
    }
    impl_->firstTitle = title;
    impl_->handedPlace = place;
}

WindowPlace SdlPlatform::windowPlace() { return impl_->window.isOpen() ? impl_->place() : impl_->handedPlace; }

void SdlPlatform::present(const Screen& screen) { impl_->window.show(screen); }

void SdlPlatform::collectKeys(std::vector<KeyEvent>& keys) {
    impl_->checkStop();
    impl_->sound.closeIfIdle();
    impl_->window.expireTitleNotice();
    impl_->pump();
    impl_->checkStop();
    impl_->keys.moveInto(keys);
}

void SdlPlatform::sleepUntil(double deadline, Idle) {
    Impl& d = *impl_;
    d.showWindow();
    // Opened at the first wait, after the first frame, so that the window shows at once.
    d.sound.works();
    d.checkStop();
    d.pump();
    while (d.keys.empty()) {
        d.checkStop();
        d.window.expireTitleNotice();
        d.sound.closeIfIdle();
        const double now = steadySeconds();
        if (now >= deadline) return;
        // Woken by any event, a stop request among them; besides the program's own, only the
        // title's notice and the idle sound device have a time to wake for.
        const double until = std::min({deadline, d.window.titleNoticeEnds(), d.sound.idleCloseAt()});
        SDL_Event e;
        const bool woken = std::isinf(until)
                               ? SDL_WaitEvent(&e)
                               : SDL_WaitEventTimeout(&e, int(std::clamp(std::ceil((until - now) * 1000), 1.0, 1e9)));
        if (woken) {
            d.handle(e);
            d.pump();
        }
    }
    d.checkStop();
}

void SdlPlatform::playNotes(const std::vector<Note>& notes) { impl_->sound.play(notes); }

std::unique_ptr<RecordFile> SdlPlatform::openRecordFile(const std::string& path, FileAccess access, int& error) {
    return openPosixRecordFile(path, access, error);
}

bool SdlPlatform::locksStayOnThisMachine(const std::string& folder) { return posixLocksStayOnThisMachine(folder); }

PrintReceipt SdlPlatform::printJob(const PrintJob& job) {
    impl_->showWindow();  // what the program said before printing, while the job is made
    PrintReceipt receipt;
    std::string pdf;
    const std::string folder = papersFolder();
    receipt.failure = printing::savePrintJob(job, folder, std::time(nullptr), &pdf, printerStreamsFolder());
    receipt.folder = pathAsShown(folder);
    receipt.keptAs = pathAsShown(pdf);
    if (!receipt.failure.empty()) return receipt;
    PrinterReport report = impl_->sendToPrinter(pdf, job);
    receipt.printer = report.text;
    receipt.printerFault = report.fault;
    return receipt;
}

// The next program runs in this process, from the block alone, as a program started anew
// would: the runtime starts its machine afresh. A stop asked for meanwhile stays pending
// and ends the next program at its first step.
std::string SdlPlatform::startProgram(const std::string& name, const std::vector<uint8_t>& block) {
    Impl& d = *impl_;
    std::string program = packageProgramName(name);
    if (program.empty() || std::find(d.offered.begin(), d.offered.end(), program) == d.offered.end())
        return "no such program.";
    if (block.size() > maxHandOverBytes) return "too much to hand on.";
    d.checkStop();
    d.keepPlace();
    d.sound.silence();
    d.window.clearTitleNotice();
    throw NextProgram{program, block};
}

void SdlPlatform::offerPrograms(std::vector<std::string> names) { impl_->offered = std::move(names); }

void SdlPlatform::receive(std::vector<uint8_t> block) { impl_->received = std::move(block); }

std::vector<uint8_t> SdlPlatform::receivedBlock() { return impl_->received; }

void SdlPlatform::exitProgram(int status) { impl_->end(status); }

}  // namespace rt
