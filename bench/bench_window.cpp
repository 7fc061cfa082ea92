// The window benchmarks: starts an Xvfb of its own, runs the benchmark programs and the
// package's programs in it, and prints one table of figures against their goals.
//
//   bench_window <build-dir>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/window/x_session.h"

namespace {

namespace fs = std::filesystem;

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double maximum(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// ---- processes ------------------------------------------------------------------------------

struct Child {
    pid_t pid = -1;
    int out = -1;  // its stdout, when captured
    std::string buffered;

    // The next line of its output, or nothing when none comes in time.
    std::optional<std::string> line(double seconds) {
        double end = now() + seconds;
        for (;;) {
            std::size_t nl = buffered.find('\n');
            if (nl != std::string::npos) {
                std::string l = buffered.substr(0, nl);
                buffered.erase(0, nl + 1);
                return l;
            }
            double left = end - now();
            if (left <= 0 || out < 0) return std::nullopt;
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, int(left * 1000) + 1) <= 0) continue;
            char buf[4096];
            ssize_t n = read(out, buf, sizeof buf);
            if (n <= 0) return std::nullopt;
            buffered.append(buf, std::size_t(n));
        }
    }
    // The time of the next report of `kind` ("frame", "key"); a second figure on the line
    // goes to lastValue.
    std::optional<double> next(const std::string& kind, double seconds) {
        while (auto l = line(seconds)) {
            double t = 0;
            lastValue = 0;
            if (l->rfind(kind + " ", 0) == 0 && std::sscanf(l->c_str() + kind.size(), "%lf %lf", &t, &lastValue) >= 1)
                return t;
        }
        return std::nullopt;
    }
    double lastValue = 0;
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
        if (out >= 0) close(out);
        out = -1;
    }
};

Child launch(const std::string& path, const std::string& folder, const std::vector<std::string>& env,
             bool captureOutput) {
    int fds[2] = {-1, -1};
    if (captureOutput && pipe(fds) != 0) return {};
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(captureOutput ? fds[1] : devnull, 1);
        dup2(devnull, 2);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (captureOutput) {
        close(fds[1]);
        c.out = fds[0];
    }
    return c;
}

// CPU time of every thread of the process, from the scheduler's nanosecond counts.
double cpuSeconds(pid_t pid) {
    double total = 0;
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& t : fs::directory_iterator(tasks, ec)) {
        std::ifstream in(t.path() / "schedstat");
        double ns = 0;
        if (in >> ns) total += ns * 1e-9;
    }
    return total;
}

long statusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string l; std::getline(in, l);)
        if (l.rfind(field, 0) == 0) return std::atol(l.c_str() + std::strlen(field));
    return 0;
}

std::string comm(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string s;
    std::getline(in, s);
    return s;
}

// ---- the X server ---------------------------------------------------------------------------

Window findWindow(Display* d, const std::string& title) {
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes a{};
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && XFetchName(d, children[i], &name)) {
            if (title == name) found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

Window waitForWindow(Display* d, const std::string& title, double seconds) {
    double end = now() + seconds;
    while (now() < end) {
        if (Window w = findWindow(d, title)) return w;
        pause(0.01);
    }
    return 0;
}

void pressKey(Display* d, KeySym sym) {
    KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0) {
        // A letter the keyboard map lacks takes the highest key code, as xdotool does.
        int low = 0, high = 0;
        XDisplayKeycodes(d, &low, &high);
        code = KeyCode(high);
        KeySym both[2] = {sym, sym};
        XChangeKeyboardMapping(d, code, 2, both, 1);
        XSync(d, False);
    }
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    XFlush(d);
}

// ---- the table --------------------------------------------------------------------------------

struct Row {
    std::string measure, result, goal;
};
std::vector<Row> table;

std::string fixed(double v, int decimals, const char* unit) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f %s", decimals, v, unit);
    return buf;
}

void add(const std::string& measure, const std::string& result, const std::string& goal) {
    table.push_back({measure, result, goal});
    std::fprintf(stderr, "  %s: %s\n", measure.c_str(), result.c_str());
}

// ---- the measurements --------------------------------------------------------------------------

struct Setup {
    std::string build, folder;
    std::vector<std::string> env;  // for every program: a config folder of the benchmark's own
    Display* x = nullptr;
};

void measureStart(Setup& s, const std::string& prompt) {
    std::vector<double> ms;
    for (int i = 0; i < 10; ++i) {
        double launched = now();
        Child c = launch(prompt, s.folder, s.env, true);
        if (auto shown = c.next("frame", 30)) ms.push_back((*shown - launched) * 1000);
        c.stop();
    }
    add("exec to first shown frame (median of 10)", fixed(median(ms), 1, "ms"), "under 80 ms");
    add("exec to first shown frame (slowest of 10)", fixed(maximum(ms), 1, "ms"), "");
}

void measurePrompt(Setup& s, const std::string& prompt, const std::string& soundLabel,
                   const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env = s.env;
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    Child c = launch(prompt, s.folder, env, true);
    Window w = c.next("frame", 30) ? waitForWindow(s.x, "bench", 30) : 0;
    if (!w) {
        add("key prompt" + soundLabel, "did not start", "");
        c.stop();
        return;
    }
    XSetInputFocus(s.x, w, RevertToParent, CurrentTime);
    XSync(s.x, False);
    pause(1);
    double cpu0 = cpuSeconds(c.pid), t0 = now();
    pause(10);
    double share = (cpuSeconds(c.pid) - cpu0) / (now() - t0) * 100;
    add("CPU at a key prompt for 10 s" + soundLabel, fixed(share, 3, "% of a core"), "under 0.5 %");

    if (soundLabel.empty()) {
        std::vector<double> endToEnd, inside, upload;
        for (int i = 0; i < 30; ++i) {
            double sent = now();
            pressKey(s.x, XK_a);
            auto key = c.next("key", 5);
            auto frame = key ? c.next("frame", 5) : std::nullopt;
            if (frame) {
                endToEnd.push_back((*frame - sent) * 1000);
                inside.push_back((*frame - *key) * 1000);
                upload.push_back(c.lastValue * 1000);
            }
            pause(0.05 + 0.003 * (i % 10));
        }
        add("key press to the frame showing its echo (median)", fixed(median(endToEnd), 2, "ms"), "under 10 ms");
        add("key press to the frame showing its echo (slowest)", fixed(maximum(endToEnd), 2, "ms"), "");
        add("  of which: key taken to frame shown (median)", fixed(median(inside), 2, "ms"), "");
        add("one frame upload and present (median)", fixed(median(upload), 2, "ms"), "");
        // The first letter outside ASCII loads the transliteration; it counts in the peak.
        pressKey(s.x, XK_eacute);
        if (auto key = c.next("key", 5)) c.next("frame", 5);
    }
    add("peak memory of the prompt program" + soundLabel, fixed(statusKb(c.pid, "VmHWM:") / 1024.0, 1, "MB"),
        "under 20 MB");
    c.stop();
}

void measureSound(Setup& s) {
    std::vector<std::string> env = s.env;
    // SDL's disk driver consumes the stream in real time like a sound card, into nothing.
    env.push_back("SDL_AUDIODRIVER=disk");
    env.push_back("SDL_DISKAUDIOFILE=/dev/null");
    Child c = launch(s.build + "/bench-bin/bench_sound", s.folder, env, true);
    bool any = false;
    while (auto l = c.line(60)) {
        double med = 0, max = 0;
        char what[64] = {};
        if (std::sscanf(l->c_str(), "%63s %lf %lf", what, &med, &max) != 3) continue;
        any = true;
        if (std::string(what) == "note-delay-ms") {
            add("queued note to its first sample (median)", fixed(med, 2, "ms"), "under 15 ms");
            add("queued note to its first sample (slowest)", fixed(max, 2, "ms"), "");
        } else if (std::string(what) == "reopened-note-delay-ms") {
            add("first note after 3 s of silence, device reopened (median)", fixed(med, 2, "ms"), "under 15 ms");
        } else if (std::string(what) == "tune-error-ms") {
            add("background tune: note start against due (median)", fixed(med, 2, "ms"), "under 10 ms");
            add("background tune: note start against due (worst)", fixed(max, 2, "ms"), "");
        }
    }
    if (!any) add("sound", "no sound device could be opened", "");
    c.stop();
}

void measurePrograms(Setup& s) {
    const char* programs[] = {"start", "menu", "longprod", "pointprod", "timesdrill", "factsheet", "prodsheet"};
    for (const char* program : programs) {
        std::string path = s.build + "/bin/" + program;
        if (access(path.c_str(), X_OK) != 0) continue;
        fs::path folder = fs::path(s.folder) / program;
        fs::create_directories(folder);
        double launched = now();
        Child c = launch(path, folder, s.env, false);
        long peak = 0;
        if (std::string(program) == "start") {
            // start hands over to menu by exec: same process, new name.
            double handedOver = 0;
            while (now() - launched < 60) {
                std::string name = comm(c.pid);
                if (name == "menu") {
                    handedOver = now();
                    break;
                }
                if (name.empty()) break;
                peak = std::max(peak, statusKb(c.pid, "VmHWM:"));
                pause(0.0005);
            }
            add("start: launch to the hand-over to menu", handedOver ? fixed((handedOver - launched) * 1000, 0, "ms") : "no hand-over", "");
        } else {
            if (waitForWindow(s.x, program, 30)) pause(2);
            peak = statusKb(c.pid, "VmHWM:");
        }
        add(std::string("peak memory: ") + program, peak ? fixed(peak / 1024.0, 1, "MB") : "did not start", "under 20 MB");
        c.stop();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <build-dir>\n", argv[0]);
        return 2;
    }
    Setup s;
    s.build = fs::absolute(argv[1]);
    char pattern[] = "/tmp/multiplication-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    s.folder = pattern;
    s.env = {"XDG_CONFIG_HOME=" + s.folder + "/config"};
    xsession::VirtualDisplay server;
    if (!server.ready()) {
        std::fprintf(stderr, "%s\n", server.problem().c_str());
        return 1;
    }
    s.x = XOpenDisplay(server.name().c_str());
    if (!s.x) return 1;

    std::string prompt = s.build + "/bench-bin/bench_prompt";
    std::fprintf(stderr, "Measuring (about a minute) ...\n");
    measureStart(s, prompt);
    measurePrompt(s, prompt, "", {"SDL_AUDIODRIVER=none"});
    measurePrompt(s, prompt, " (with a sound device)", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"});
    measureSound(s);
    measurePrograms(s);
    XCloseDisplay(s.x);
    fs::remove_all(s.folder);

    std::size_t w1 = 7, w2 = 6, w3 = 4;
    for (const Row& r : table) {
        w1 = std::max(w1, r.measure.size());
        w2 = std::max(w2, r.result.size());
        w3 = std::max(w3, r.goal.size());
    }
    std::printf("\n| %-*s | %-*s | %-*s |\n", int(w1), "Measure", int(w2), "Result", int(w3), "Goal");
    std::printf("|%s|%s|%s|\n", std::string(w1 + 2, '-').c_str(), std::string(w2 + 2, '-').c_str(),
                std::string(w3 + 2, '-').c_str());
    for (const Row& r : table)
        std::printf("| %-*s | %*s | %-*s |\n", int(w1), r.measure.c_str(), int(w2), r.result.c_str(), int(w3),
                    r.goal.c_str());
    std::printf("\nUnder Xvfb (1280x1024), SDL's software renderer, window at its opening size.\n");
    return 0;
}
