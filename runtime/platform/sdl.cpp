#include "runtime/platform/sdl.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>

#include "runtime/platform/display_loss.h"
#include "runtime/platform/exec_handover.h"
#include "runtime/platform/files.h"
#include "runtime/platform/papers.h"
#include "runtime/platform/printer_cups.h"
#include "runtime/platform/printer_pdf.h"
#include "runtime/platform/typed_text.h"
#include "runtime/png.h"
#include "runtime/screen.h"

namespace rt {

namespace {

constexpr uint32_t palette[4] = {0xFF000000, 0xFF55FFFF, 0xFFFF55FF, 0xFFFFFFFF};
constexpr int audioBufferSamples = 512;
constexpr int16_t amplitude = 6000;
constexpr std::size_t keptTimings = 256;
constexpr double idleSoundSeconds = 3;
constexpr double streamSlackSeconds = 0.05;
constexpr double lateNoteSeconds = 0.03;
constexpr double streamFollowShare = 0.2;
// Room left for a title bar when choosing the first window size.
constexpr int titleBarAllowance = 48;
constexpr double titleNoticeSeconds = 4;

volatile std::sig_atomic_t stopStatus = -1;
// Set once the program is ending through exit(): its loop no longer looks at stopStatus.
volatile std::sig_atomic_t endingUnattended = 0;

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The scan code a PC keyboard gives for a key with no character of its own.
int pcScanCode(SDL_Scancode sc) {
    switch (sc) {
        case SDL_SCANCODE_LEFT: return scanLeft;
        case SDL_SCANCODE_RIGHT: return scanRight;
        case SDL_SCANCODE_UP: return scanUp;
        case SDL_SCANCODE_DOWN: return scanDown;
        case SDL_SCANCODE_HOME: return scanHome;
        case SDL_SCANCODE_END: return scanEnd;
        case SDL_SCANCODE_PAGEUP: return scanPageUp;
        case SDL_SCANCODE_PAGEDOWN: return scanPageDown;
        case SDL_SCANCODE_INSERT: return scanInsert;
        case SDL_SCANCODE_DELETE: return scanDelete;
        default: break;
    }
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return scanF1 + (sc - SDL_SCANCODE_F1);
    return 0;
}

// The keypad's digits and point give their character whether or not NumLock is on.
char keypadCharacter(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return char('1' + (sc - SDL_SCANCODE_KP_1));
    if (sc == SDL_SCANCODE_KP_0) return '0';
    if (sc == SDL_SCANCODE_KP_PERIOD) return '.';
    return 0;
}

std::string configFile() {
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') base = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/') base = std::string(home) + "/.config";
    else return {};
    return base + "/multiplication/window";
}

bool readSavedPlace(WindowPlace& place) {
    std::string path = configFile();
    if (path.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    int v[7];
    bool ok = std::fscanf(f, "%d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) == 7;
    std::fclose(f);
    if (!ok) return false;
    // The last field is the mute of older copies, which lasts one run of the package now.
    place = {v[0], v[1], v[2], v[3], uint8_t(v[4] != 0), uint8_t(v[5] != 0), 0};
    return true;
}

// Best effort: a place that cannot be kept costs nothing but the place.
void writeSavedPlace(const WindowPlace& place) {
    std::string path = configFile();
    if (path.empty() || !place.known()) return;
    std::string folder = path.substr(0, path.rfind('/'));
    mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    std::string temporary = path + ".new";
    std::FILE* f = std::fopen(temporary.c_str(), "w");
    if (!f) return;
    std::fprintf(f, "%d %d %d %d %d %d 0\n", place.x, place.y, place.width, place.height, place.fullScreen,
                 place.aspect43);
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    ok = std::fclose(f) == 0 && ok;
    if (ok) std::rename(temporary.c_str(), path.c_str());
    else std::remove(temporary.c_str());
}

struct QueuedNote {
    Note note;
    double dueSeconds;
    double queuedSeconds;
};

// Shared with the audio callback; touched by the program only with the device locked.
//
// The stream is a count of samples, and a note sounds for exactly its length in samples,
// as a sound card plays it. Where a note begins comes from the program's clock: each
// sample's time is estimated from when the device takes the buffers, so a tune keeps the
// clock's time whatever the device's pace, and only the rests between notes give.
struct Sound {
    SDL_AudioDeviceID device = 0;
    int rate = 0;
    std::vector<QueuedNote> notes;  // waiting to sound, by start time
    double toneHz = 0;
    int64_t toneEnd = 0;  // the sample after the sounding note's last
    double phase = 0;
    int64_t nextSample = 0;  // the next sample the stream takes
    // The clock's time of sample anchorSample; the samples after it follow at the rate.
    bool anchored = false;
    double anchorSeconds = 0;
    int64_t anchorSample = 0;
    std::atomic<bool> muted{false};
    std::deque<SdlPlatform::NoteTiming> timings;
};

double sampleSeconds(const Sound& s, int64_t n) {
    return s.anchorSeconds + double(n - s.anchorSample) / s.rate;
}

int64_t firstSampleAt(const Sound& s, double seconds) {
    return s.anchorSample + int64_t(std::ceil((seconds - s.anchorSeconds) * s.rate));
}

// Called as each buffer is taken: its first sample is heard about now. The estimate moves a
// share of the way there, so the jitter of the callbacks stays out of the notes' places,
// and jumps there after a stall.
void followClock(Sound& s) {
    double now = steadySeconds();
    double expected = s.anchored ? sampleSeconds(s, s.nextSample) : now;
    bool jump = !s.anchored || std::abs(now - expected) > streamSlackSeconds;
    s.anchorSeconds = jump ? now : expected + (now - expected) * streamFollowShare;
    s.anchorSample = s.nextSample;
    s.anchored = true;
}

// At sample n with nothing sounding: starts the first waiting note that is due, dropping
// those whose time has long passed.
void startDueNote(Sound& s, int64_t n) {
    while (!s.notes.empty()) {
        QueuedNote q = s.notes.front();
        int64_t due = firstSampleAt(s, q.note.startSeconds);
        if (n < due) return;
        s.notes.erase(s.notes.begin());
        int64_t length = std::llround(q.note.soundSeconds * s.rate);
        if (n >= due + length + std::llround(lateNoteSeconds * s.rate)) continue;  // missed
        // A note that reaches the stream late (a tune's first, queued for now) takes the notes
        // after it along, so the tune keeps its rhythm.
        double late = double(n - due) / s.rate;
        for (QueuedNote& later : s.notes)
            if (later.note.startSeconds >= q.note.startSeconds) later.note.startSeconds += late;
        s.toneHz = q.note.frequencyHz;
        s.toneEnd = n + length;
        s.phase = 0;
        s.timings.push_back({q.queuedSeconds, q.dueSeconds, sampleSeconds(s, n)});
        if (s.timings.size() > keptTimings) s.timings.pop_front();
        return;
    }
}

void renderSound(void* user, Uint8* stream, int length) {
    Sound& s = *static_cast<Sound*>(user);
    auto* out = reinterpret_cast<int16_t*>(stream);
    int count = length / int(sizeof(int16_t));
    followClock(s);
    bool muted = s.muted.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) {
        int64_t n = s.nextSample + i;
        if (n >= s.toneEnd) startDueNote(s, n);
        int16_t value = 0;
        if (n < s.toneEnd) {
            s.phase += s.toneHz / s.rate;
            s.phase -= std::floor(s.phase);
            value = s.phase < 0.5 ? amplitude : int16_t(-amplitude);
        }
        out[i] = muted ? 0 : value;
    }
    s.nextSample += count;
}

}  // namespace

struct SdlPlatform::Impl {
    std::vector<uint8_t> received;
    std::string title;
    std::string titleNotice;   // said in the title bar for a few seconds
    double titleNoticeUntil = 0;
    SDL_Window* window = nullptr;
    bool windowShown = false;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* frame = nullptr;
    int frameRows = 0;
    bool converted = false;  // the texture shows `shown`
    std::array<uint8_t, screenWidth * screenHeight> shown{};
    bool haveFrame = false;
    bool aspect43 = false;
    bool fullScreen = false;
    WindowPlace windowed;  // the last place and size outside full screen
    std::deque<KeyEvent> keys;
    char keypadText = 0;  // the text event that follows a keypad digit's key event
    Sound sound;
    bool soundTried = false;
    bool soundWorks = false;      // a device could be opened
    double soundBusyUntil = 0;    // when the last queued note ends
    bool sdlUp = false;

    // ---- window --------------------------------------------------------------------------
    SDL_Rect usableBounds() {
        SDL_Rect r{0, 0, 1024, 768};
        int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
        if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &r) != 0) SDL_GetDisplayBounds(0, &r);
        return r;
    }

    int screenRows() const { return aspect43 ? 240 : 200; }

    // The largest whole factor at which the screen fits the desktop, at least 2.
    int fittingScale() {
        SDL_Rect r = usableBounds();
        int scale = std::min(r.w / screenWidth, (r.h - titleBarAllowance) / screenRows());
        return std::max(scale, 2);
    }

    bool onSomeDisplay(const WindowPlace& p) {
        SDL_Rect want{p.x, p.y, p.width, p.height};
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect bounds, overlap;
            if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&want, &bounds, &overlap) &&
                overlap.w >= 64 && overlap.h >= 32)
                return true;
        }
        return false;
    }

    bool wholeOnSomeDisplay(const WindowPlace& p) {
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect r;
            if (SDL_GetDisplayUsableBounds(i, &r) == 0 && p.x >= r.x && p.y >= r.y && p.x + p.width <= r.x + r.w &&
                p.y + p.height <= r.y + r.h)
                return true;
        }
        return false;
    }

    // Where the last program's window was, or the place remembered from the last run when it
    // still lies wholly on a display (displays change, and the notices stand on the bottom
    // rows); otherwise the largest whole scale that fits, in the middle.
    SDL_Rect openingPlace(const WindowPlace& p, bool remembered) {
        bool sized = p.known() && p.width >= screenWidth && p.height >= screenRows() && p.width <= 16384 &&
                     p.height <= 16384;
        if (!sized || (remembered && !wholeOnSomeDisplay(p))) {
            int scale = fittingScale();
            return {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), screenWidth * scale, screenRows() * scale};
        }
        if (!onSomeDisplay(p)) return {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), p.width, p.height};
        return {p.x, p.y, p.width, p.height};
    }

    void open(const std::string& name, WindowPlace place) {
        title = name;
        bool remembered = !place.known() && readSavedPlace(place);
        aspect43 = place.aspect43;
        sound.muted = place.muted != 0;
        SDL_Rect at = openingPlace(place, remembered);
        fullScreen = place.fullScreen;
        // Hidden and untitled until its first frame is drawn: see showWithFirstFrame.
        uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        window = SDL_CreateWindow("", at.x, at.y, at.w, at.h, flags);
        if (!window) fail("Cannot open the window");
        SDL_SetWindowMinimumSize(window, screenWidth, screenRows());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) fail("Cannot draw in the window");
        if (!prepareFrame(screenHeight)) fail("Cannot draw in the window");
        windowed = {at.x, at.y, at.w, at.h};
        SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
        SDL_StartTextInput();
    }

    // A new window shows the screen it was handed from its first frame on, so that a
    // hand-over looks like one screen going on: the frame is drawn before the window is
    // mapped, and only copied out again once it is. It takes its title then, so that
    // whoever looks for it by name finds it shown.
    void showWithFirstFrame() {
        if (windowShown || !window) return;
        render();
        SDL_ShowWindow(window);
        windowShown = true;
        render();
        showTitle();
        rememberWindowed();
    }

    // ---- title ---------------------------------------------------------------------------
    std::string windowTitle() const {
        std::string t = title;
        if (sound.muted.load()) t += " (sound off)";
        if (!titleNotice.empty()) t += " - " + titleNotice;
        return t;
    }

    void showTitle() {
        if (window) SDL_SetWindowTitle(window, windowTitle().c_str());
    }

    void sayInTitle(const std::string& notice) {
        titleNotice = notice;
        titleNoticeUntil = steadySeconds() + titleNoticeSeconds;
        showTitle();
    }

    void expireTitleNotice() {
        if (titleNotice.empty() || steadySeconds() < titleNoticeUntil) return;
        titleNotice.clear();
        showTitle();
    }

    void toggleMute() {
        sound.muted = !sound.muted;
        showTitle();
    }

    [[noreturn]] void fail(const char* what) {
        std::fprintf(stderr, "%s: %s: %s\n", title.empty() ? "multiplication" : title.c_str(), what, SDL_GetError());
        std::exit(1);
    }

    void rememberWindowed() {
        if (!window || fullScreen) return;
        int top = 0, left = 0;
        SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr);
        SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
        SDL_GetWindowSize(window, &windowed.width, &windowed.height);
        // The outer corner, where a window manager puts a new window that asks for a place.
        windowed.x -= left;
        windowed.y -= top;
    }

    WindowPlace place() {
        rememberWindowed();
        WindowPlace p = windowed;
        p.fullScreen = fullScreen;
        p.aspect43 = aspect43;
        p.muted = sound.muted.load();
        return p;
    }

    void toggleFullScreen() {
        rememberWindowed();
        fullScreen = !fullScreen;
        SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        render();
    }

    void toggleAspect() {
        rememberWindowed();
        int scale = std::max(1, std::min(windowed.width / screenWidth, windowed.height / screenRows()));
        aspect43 = !aspect43;
        SDL_SetWindowMinimumSize(window, screenWidth, screenRows());
        if (!fullScreen) {
            SDL_Rect r = usableBounds();
            while (scale > 1 && (screenWidth * scale > r.w || screenRows() * scale > r.h - titleBarAllowance)) --scale;
            int width = screenWidth * scale, height = screenRows() * scale;
            SDL_SetWindowSize(window, width, height);
            // A window grown past the bottom of the desktop moves up to stay whole.
            int x = 0, y = 0;
            SDL_GetWindowPosition(window, &x, &y);
            int keptX = std::max(r.x, std::min(x, r.x + r.w - width));
            int keptY = std::max(r.y, std::min(y, r.y + r.h - height));
            if (keptX != x || keptY != y) SDL_SetWindowPosition(window, keptX, keptY);
        }
        render();
    }

    // ---- frames --------------------------------------------------------------------------
    void upload(const Screen& screen) {
        shown = screen.pixels();
        haveFrame = true;
        converted = false;
    }

    // The texture holds the screen 320 pixels wide and as many rows tall as it is shown;
    // the renderer then only widens it by a whole factor, which keeps every pixel sharp.
    bool prepareFrame(int rows) {
        if (frame && frameRows == rows) return true;
        if (frame) SDL_DestroyTexture(frame);
        frame = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screenWidth, rows);
        frameRows = frame ? rows : 0;
        converted = false;
        if (frame) SDL_SetTextureScaleMode(frame, SDL_ScaleModeNearest);
        return frame != nullptr;
    }

    // Square pixels take one texture row a screen row. The 4:3 shape takes 1.2 output rows
    // a screen row: an output row that straddles two screen rows mixes their colours by how
    // much of it each covers, so only the one row where two colours meet is blended.
    void convert() {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(frame, nullptr, &pixels, &pitch) != 0) return;
        for (int y = 0; y < frameRows; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            // Output row y spans [y * 200, (y + 1) * 200) in units where a screen row is frameRows.
            int from = y * screenHeight, to = from + screenHeight;
            int first = from / frameRows, last = (to - 1) / frameRows;
            const uint8_t* a = shown.data() + first * screenWidth;
            if (first == last) {
                for (int x = 0; x < screenWidth; ++x) row[x] = palette[a[x] & 3];
                continue;
            }
            const uint8_t* b = shown.data() + last * screenWidth;
            uint32_t share = uint32_t(last * frameRows - from);  // of screenHeight, for row `first`
            for (int x = 0; x < screenWidth; ++x) row[x] = mix(palette[a[x] & 3], palette[b[x] & 3], share);
        }
        SDL_UnlockTexture(frame);
        converted = true;
    }

    static uint32_t mix(uint32_t c0, uint32_t c1, uint32_t share) {
        if (c0 == c1) return c0;
        uint32_t out = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8) {
            uint32_t v0 = (c0 >> shift) & 0xFF, v1 = (c1 >> shift) & 0xFF;
            out |= ((v0 * share + v1 * (uint32_t(screenHeight) - share)) / uint32_t(screenHeight)) << shift;
        }
        return out;
    }

    void render() {
        if (!renderer) return;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        int scale = std::max(1, std::min(w / screenWidth, h / screenRows()));
        int rows = screenRows() * scale;
        if (haveFrame && prepareFrame(aspect43 ? rows : screenHeight)) {
            if (!converted) convert();
            SDL_Rect to{(w - screenWidth * scale) / 2, (h - rows) / 2, screenWidth * scale, rows};
            SDL_RenderCopy(renderer, frame, nullptr, &to);
        }
        SDL_RenderPresent(renderer);
    }

    // ---- events --------------------------------------------------------------------------
    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT: end(0);
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: end(0);
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED: render(); break;
                    case SDL_WINDOWEVENT_MOVED:
                    case SDL_WINDOWEVENT_RESIZED: rememberWindowed(); break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN: keyDown(e.key); break;
            case SDL_TEXTINPUT: text(e.text.text); break;
            default: break;
        }
    }

    void keyDown(const SDL_KeyboardEvent& k) {
        SDL_Scancode sc = k.keysym.scancode;
        bool alt = k.keysym.mod & KMOD_ALT, ctrl = k.keysym.mod & KMOD_CTRL;
        keypadText = 0;
        // Keys that belong to the window; the program never sees them.
        bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
        if (sc == SDL_SCANCODE_F11 || (alt && enter)) {
            if (!k.repeat) toggleFullScreen();
            return;
        }
        if (sc == SDL_SCANCODE_F9) {
            if (!k.repeat) toggleAspect();
            return;
        }
        if (sc == SDL_SCANCODE_F12) {
            if (!k.repeat) saveScreenshot();
            return;
        }
        if (ctrl && !alt && k.keysym.sym == SDLK_m) {
            if (!k.repeat) toggleMute();
            return;
        }
        if (ctrl || alt) return;
        KeyKind kind = k.repeat ? KeyKind::repeat : KeyKind::press;
        if (enter) keys.push_back({"\r", kind});
        else if (sc == SDL_SCANCODE_ESCAPE) keys.push_back({"\x1b", kind});
        else if (sc == SDL_SCANCODE_BACKSPACE) keys.push_back({"\b", kind});
        else if (sc == SDL_SCANCODE_TAB) keys.push_back({"\t", kind});
        else if (char c = keypadCharacter(sc)) {
            keys.push_back({std::string(1, c), kind});
            keypadText = c;
        } else if (int scan = pcScanCode(sc)) {
            keys.push_back({extendedKey(scan), kind});
        }
    }

    void text(const char* utf8) {
        SDL_Keymod mod = SDL_GetModState();
        if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT)) return;
        for (const KeyText& key : keysFromText(utf8)) {
            // Enter, Esc and Backspace come as key events; their text is no key of its own.
            if (key.size() == 1 && (static_cast<unsigned char>(key[0]) < 32 || key[0] == 127)) continue;
            if (key.size() == 1 && key[0] == keypadText) {
                keypadText = 0;
                continue;
            }
            keys.push_back({key});
        }
    }

    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
    }

    // The window goes on answering while the print service is asked; closing it ends the
    // program once the job is handed over, so that no job is left half sent.
    PrinterReport sendToPrinter(const std::string& pdf, const std::string& title) {
        PrinterSubmission submission(printerChoice(std::getenv("MULTIPLICATION_PRINTER")), pdf, title);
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

    // What the window shows, at the whole factor it is shown at, into screenshots/. F12 has
    // no place on the screen to answer in, so a failure is said in the title.
    void saveScreenshot() {
        if (!haveFrame) return;
        int error = writeScreenshot();
        if (error == ENOSPC) sayInTitle("screenshot not saved: the disk is full");
        else if (error) sayInTitle("screenshot not saved: screenshots/ cannot be written");
    }

    int writeScreenshot() {
        if (int error = ensureFolder("screenshots")) return error;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        int scale = std::clamp(std::min(w / screenWidth, h / screenHeight), 1, 8);
        std::vector<uint8_t> png = encodePng(shown.data(), screenWidth, screenHeight, scale);
        std::string base = "screenshots/" + title + "-" + fileTimeStamp(std::time(nullptr));
        for (int n = 1; n < 100; ++n) {
            std::string path = (n == 1 ? base : base + "-" + std::to_string(n)) + ".png";
            int fd = createNewFile(path);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) return errno;
            int error = writeAll(fd, png.data(), png.size());
            if (int closing = closeFile(fd); !error) error = closing;
            if (error) unlink(path.c_str());
            return error;
        }
        return EEXIST;
    }

    // ---- sound ---------------------------------------------------------------------------
    void openSound() {
        soundTried = true;
        // No sound device is common (servers, tests): the program then runs silent, on time.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        if (!openSoundDevice()) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        soundWorks = true;
    }

    bool openSoundDevice() {
        SDL_AudioSpec want{}, have{};
        want.freq = 48000;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = audioBufferSamples;
        want.callback = renderSound;
        want.userdata = &sound;
        sound.anchored = false;
        sound.toneEnd = 0;
        sound.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (sound.device == 0) return false;
        sound.rate = have.freq;
        soundBusyUntil = std::max(soundBusyUntil, steadySeconds());
        SDL_PauseAudioDevice(sound.device, 0);
        return true;
    }

    // An open device wakes the audio thread a hundred times a second even in silence, so a
    // program that has been quiet for a while lets it go; the next note opens it again.
    void closeIdleSound() {
        if (sound.device && steadySeconds() > soundBusyUntil + idleSoundSeconds) {
            SDL_CloseAudioDevice(sound.device);
            sound.device = 0;
            sound.notes.clear();
        }
    }

    // ---- ending --------------------------------------------------------------------------
    [[noreturn]] void end(int status) {
        writeSavedPlace(place());
        if (sound.device) SDL_CloseAudioDevice(sound.device);  // its thread stops first
        sound.device = 0;
        // Every file of ours is written and closed by now. Closing the display would only
        // wait for the X server's last word, and an error in it (a window gone) makes
        // Xlib end the process from inside SDL; the server frees the window anyway.
        std::fflush(nullptr);
        std::_Exit(status);
    }

    void shutDown() {
        endingUnattended = 1;
        if (sound.device) SDL_CloseAudioDevice(sound.device);
        sound.device = 0;
        if (frame) SDL_DestroyTexture(frame);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        frame = nullptr;
        renderer = nullptr;
        window = nullptr;
        // Marked down first: an X error inside SDL_Quit ends the process, and this must not
        // run again from the destructors then.
        bool wasUp = sdlUp;
        sdlUp = false;
        if (wasUp) SDL_Quit();
    }
};

SdlPlatform::SdlPlatform() : impl_(std::make_unique<Impl>()) {
    impl_->received = takeHandOverBlock();
    // The software renderer starts in a fraction of the time and memory of OpenGL on a
    // machine without a graphics card, and a 320 x 200 screen needs nothing more.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A program waiting at a prompt should not keep a classroom screen awake.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) impl_->fail("Cannot open the window");
    impl_->sdlUp = true;
    endOnDisplayLoss();
    // Without a display SDL falls back to drawing into memory, and the program would go on
    // where nobody can see it or end it; only a driver asked for by name may do that.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && !(asked && std::strstr(asked, driver))) {
        SDL_SetError("no display to show it on (is DISPLAY or WAYLAND_DISPLAY set?)");
        impl_->fail("Cannot open the window");
    }
}

SdlPlatform::~SdlPlatform() { impl_->shutDown(); }

void SdlPlatform::requestStop(int status) noexcept {
    // A request is acted on at the program's next visit to the platform. One made while
    // the program is past its visits (stuck in exit handlers), or a second one the first
    // of which was not acted on, ends it here.
    if (endingUnattended || stopStatus >= 0) ::_exit(status);
    stopStatus = status;
}

double SdlPlatform::monotonicSeconds() { return steadySeconds(); }

double SdlPlatform::secondsSinceMidnight() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm t{};
    localtime_r(&ts.tv_sec, &t);
    return t.tm_hour * 3600.0 + t.tm_min * 60.0 + t.tm_sec + ts.tv_nsec * 1e-9;
}

void SdlPlatform::today(int& year, int& month, int& day) {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    year = t.tm_year + 1900;
    month = t.tm_mon + 1;
    day = t.tm_mday;
}

void SdlPlatform::openWindow(const std::string& title, const WindowPlace& place) {
    if (!impl_->window) impl_->open(title, place);
}

WindowPlace SdlPlatform::windowPlace() { return impl_->place(); }

void SdlPlatform::present(const Screen& screen) {
    if (!impl_->window) impl_->open("multiplication", {});
    impl_->upload(screen);
    if (impl_->windowShown) impl_->render();
    else impl_->showWithFirstFrame();
}

void SdlPlatform::collectKeys(std::vector<KeyEvent>& keys) {
    impl_->checkStop();
    impl_->closeIdleSound();
    impl_->expireTitleNotice();
    impl_->pump();
    impl_->checkStop();
    keys.insert(keys.end(), impl_->keys.begin(), impl_->keys.end());
    impl_->keys.clear();
}

void SdlPlatform::sleepUntil(double deadline, Idle) {
    Impl& d = *impl_;
    d.showWithFirstFrame();
    // Opened at the first wait, after the first frame, so that the window shows at once.
    if (!d.soundTried) d.openSound();
    d.closeIdleSound();
    d.checkStop();
    d.pump();
    while (d.keys.empty()) {
        d.checkStop();
        d.expireTitleNotice();
        double left = deadline - steadySeconds();
        if (left <= 0) return;
        // Woken by any event; the cap bounds how long a stop request can wait.
        int ms = int(std::clamp(std::ceil(left * 1000), 1.0, 100.0));
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, ms)) {
            d.handle(e);
            d.pump();
        }
    }
    d.checkStop();
}

void SdlPlatform::playNotes(const std::vector<Note>& notes) {
    Impl& d = *impl_;
    if (!d.soundTried) d.openSound();
    if (!d.sound.device && d.soundWorks) d.openSoundDevice();
    if (!d.sound.device) return;
    double now = steadySeconds();
    SDL_LockAudioDevice(d.sound.device);
    for (const Note& n : notes) {
        d.sound.notes.push_back({n, n.startSeconds, now});
        d.soundBusyUntil = std::max(d.soundBusyUntil, n.startSeconds + n.soundSeconds);
    }
    std::stable_sort(d.sound.notes.begin(), d.sound.notes.end(),
                     [](const QueuedNote& a, const QueuedNote& b) { return a.note.startSeconds < b.note.startSeconds; });
    SDL_UnlockAudioDevice(d.sound.device);
}

std::vector<SdlPlatform::NoteTiming> SdlPlatform::noteTimings() {
    Impl& d = *impl_;
    if (d.sound.device) SDL_LockAudioDevice(d.sound.device);
    std::vector<NoteTiming> out(d.sound.timings.begin(), d.sound.timings.end());
    if (d.sound.device) SDL_UnlockAudioDevice(d.sound.device);
    return out;
}

bool SdlPlatform::hasSound() {
    if (!impl_->soundTried) impl_->openSound();
    return impl_->soundWorks;
}

PrintReceipt SdlPlatform::printJob(const PrintJob& job) {
    PrintReceipt receipt;
    std::string pdf;
    receipt.failure = savePrintJob(job, papersFolder(), std::time(nullptr), &pdf);
    receipt.keptAs = pathAsShown(pdf);
    if (!receipt.failure.empty()) return receipt;
    PrinterReport report = impl_->sendToPrinter(pdf, job.title);
    receipt.printer = report.text;
    receipt.printerFault = report.fault;
    return receipt;
}

std::string SdlPlatform::startProgram(const std::string& name, const std::vector<uint8_t>& block) {
    writeSavedPlace(impl_->place());
    // A stop asked for from here on stays pending across the exec, and the next program
    // (which unblocks it once it can end cleanly) ends at its first step.
    sigset_t stops, before;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigprocmask(SIG_BLOCK, &stops, &before);
    impl_->checkStop();
    std::string why = execPackageProgram(executableFolder(), name, block);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return why;
}

std::vector<uint8_t> SdlPlatform::receivedBlock() { return impl_->received; }

void SdlPlatform::exitProgram(int status) { impl_->end(status); }

}  // namespace rt
