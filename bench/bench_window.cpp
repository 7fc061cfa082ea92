// The package's real path in a real window under Xvfb, timed from outside: `start` from
// launch to menu's first question, each hand-over from menu to a program's own screen, a
// key's echo, the CPU and memory the programs take, and a lesson's tune in the stream SDL's
// disk audio driver recorded. Prints a table of each figure beside its goal.
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/tune.h"
#include "tests/e2e/package_flow.h"
#include "tests/e2e/pictures.h"
#include "tests/support/screen_reader.h"
#include "tests/support/xkit/recording.h"

namespace {

namespace fs = std::filesystem;
using e2e::PackageRun;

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

std::vector<double> lookMs;  // how long each look at a window took: the figures' resolution

// The time of the first look at the process's window, while `program` runs in it, that
// shows `needle`, or nothing within `seconds`. Looks follow one another closely, so the
// screen was drawn at most one look before.
std::optional<double> firstShown(PackageRun& run, const std::string& program, const std::string& needle,
                                 double seconds = 30, bool present = true) {
    const std::string title = "Multiplication - " + program;
    const double end = now() + seconds;
    while (now() < end) {
        const double look = now();
        auto window = run.display().findWindow(title, run.pid());
        auto reading = window ? run.display().capture(*window) : std::nullopt;
        if (reading) lookMs.push_back((now() - look) * 1000);
        if (reading && reading->clean && (testkit::findRow(reading->screen, needle) != 0) == present) return look;
        pause(0.001);
    }
    return std::nullopt;
}

long statusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string l; std::getline(in, l);)
        if (l.rfind(field, 0) == 0) return std::atol(l.c_str() + std::strlen(field));
    return 0;
}

// How often each thread of the process went to sleep of its own accord and was woken.
std::map<std::string, long> wakeUps(pid_t pid) {
    std::map<std::string, long> counts;
    std::error_code ec;
    for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(t.path() / "status");
        for (std::string l; std::getline(in, l);)
            if (l.rfind("voluntary_ctxt_switches:", 0) == 0) counts[t.path().filename()] = std::atol(l.c_str() + 24);
    }
    return counts;
}

// The wake-ups between two counts; a thread that ended meanwhile takes its own with it.
long wakeUpsBetween(const std::map<std::string, long>& before, const std::map<std::string, long>& after) {
    long total = 0;
    for (const auto& [thread, count] : after) {
        auto then = before.find(thread);
        total += count - (then == before.end() ? 0 : then->second);
    }
    return total;
}

// CPU time of every thread of the process, from the scheduler's nanosecond counts.
double cpuSeconds(pid_t pid) {
    double total = 0;
    std::error_code ec;
    for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(t.path() / "schedstat");
        double ns = 0;
        if (in >> ns) total += ns * 1e-9;
    }
    return total;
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

std::string twoFigures(const std::vector<double>& v, int decimals, const char* unit) {
    if (v.empty()) return "not measured";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f / %.*f %s", decimals, median(v), decimals, maximum(v), unit);
    return buf;
}

void add(const std::string& measure, const std::string& result, const std::string& goal) {
    table.push_back({measure, result, goal});
    std::fprintf(stderr, "  %s: %s\n", measure.c_str(), result.c_str());
}

// Every hand-over and every key echo measured, for the hand-over's own share: the kit's
// way to a figure (the key typed, the window looked at) costs the same in both.
std::vector<double> allHandOversMs, allEchoesMs;

// ---- the measurements --------------------------------------------------------------------------

struct Program {
    int choice;
    const char* name;
    const char* ownScreen;  // text of the first screen the program draws itself
};
const Program programs[] = {{1, "timesdrill", "Your choice? (1-4)"},
                            {2, "longprod", "larger number? (2-4)"},
                            {3, "pointprod", "Your choice? (1-3)"},
                            {4, "factsheet", "This program makes Worksheets"},
                            {5, "prodsheet", "Your printer must be on"}};

// From launch of `start` to menu's first question, then from the key at menu's list to each
// program's own screen, three runs of the package for each program.
void measureHandOvers(const std::string& bin) {
    std::vector<double> launch;
    std::vector<std::pair<std::string, std::vector<double>>> handOvers;
    std::vector<std::pair<std::string, long>> peaks;
    long startPeak = 0, menuPeak = 0;
    for (const Program& p : programs) {
        std::vector<double> ms;
        long peak = 0;
        for (int round = 0; round < 3; ++round) {
            PackageRun run(bin + "/start");
            const double launched = now();
            // start builds the shared pictures and hands over to menu in the same window.
            while (run.display().titleOf(run.pid()) != "Multiplication - menu" && now() < launched + 30)
                startPeak = std::max(startPeak, statusKb(run.pid(), "VmHWM:"));
            auto question = firstShown(run, "menu", "What is your first name?");
            if (!question) continue;
            launch.push_back((*question - launched) * 1000);
            e2e::enterMenu(run, "Ben", "Blue Group");
            menuPeak = std::max(menuPeak, statusKb(run.pid(), "VmHWM:"));
            const double key = now();
            run.type(std::to_string(p.choice));
            if (auto shown = firstShown(run, p.name, p.ownScreen)) {
                ms.push_back((*shown - key) * 1000);
                allHandOversMs.push_back(ms.back());
            }
            peak = std::max(peak, statusKb(run.pid(), "VmHWM:"));
        }
        handOvers.emplace_back(p.name, ms);
        peaks.emplace_back(p.name, peak);
    }
    add("launch of start to menu's first question drawn (median / slowest)", twoFigures(launch, 0, "ms"),
        "no goal set");
    for (const auto& [name, ms] : handOvers)
        add("hand-over: key at menu to " + name + "'s own screen (median / slowest)", twoFigures(ms, 0, "ms"),
            "under 80 ms");
    add("peak memory: start", fixed(startPeak / 1024.0, 1, "MB"), "under 20 MB");
    add("peak memory: menu", fixed(menuPeak / 1024.0, 1, "MB"), "at most 16 MB");
    for (const auto& [name, kb] : peaks) add("peak memory: " + name, fixed(kb / 1024.0, 1, "MB"), "at most 16 MB");
}

// At menu's first question: the CPU it takes while it waits for 10 s, and how soon a key
// pressed there shows its echo.
void measurePrompt(const std::string& bin, const std::string& label, const std::vector<std::string>& sound) {
    PackageRun run(bin + "/start", sound);
    run.waitForText("menu", "What is your first name?");
    pause(1);
    const double cpu0 = cpuSeconds(run.pid()), t0 = now();
    const auto woken0 = wakeUps(run.pid());
    pause(10);
    const double seconds = now() - t0;
    const double share = (cpuSeconds(run.pid()) - cpu0) / seconds * 100;
    add("CPU at menu's first question for 10 s" + label, fixed(share, 3, "% of a core"), "at most 0.02 %");
    add("wake-ups a second at menu's first question" + label, fixed(double(wakeUpsBetween(woken0, wakeUps(run.pid()))) / seconds, 1, "/ s"),
        "0 / s");
    if (!label.empty()) return;

    // A letter no prompt holds, typed into the name and rubbed out again: each key's frame.
    std::vector<double> echo;
    for (int i = 0; i < 20; ++i) {
        const bool typing = i % 2 == 0;
        const double key = now();
        run.press(typing ? "Q" : "BackSpace");
        if (auto shown = firstShown(run, "menu", "Q", 5, typing)) echo.push_back((*shown - key) * 1000);
        pause(0.05 + 0.003 * (i % 10));
    }
    add("key at menu to the frame showing its echo (median / slowest)", twoFigures(echo, 1, "ms"), "under 10 ms");
    allEchoesMs.insert(allEchoesMs.end(), echo.begin(), echo.end());
}

// The hand-over's own time: key at menu to the next program's own screen, less the time
// the same key takes to show its echo (the key's way in and the look at the window).
void reportHandOverBeyondEcho() {
    if (allHandOversMs.empty() || allEchoesMs.empty()) return;
    add("hand-over beyond a key's echo: key at menu to the next program's own screen (median)",
        fixed(median(allHandOversMs) - median(allEchoesMs), 1, "ms"), "under 10 ms");
}

// longprod's praise tune after a right answer, in the stream the disk driver wrote as a
// sound card would play it: the first sample against the key, and every note's onset
// against the tune's own timeline.
void measureTune(const std::string& bin) {
    const std::string tuneText = "mb L30 n35n40n45n40n45";  // the lessons' praise tune
    const rt::Tune tune = rt::parseTune(tuneText);
    std::vector<double> due;  // each note's start, from the first
    double at = 0;
    for (const rt::TuneNote& n : tune.notes) {
        due.push_back(at);
        at += n.lengthSeconds;
    }
    std::vector<double> firstSample, onsetError;
    for (int round = 0; round < 3; ++round) {
        fs::path stream = fs::temp_directory_path() / ("multiplication-bench-tune-" + std::to_string(round) + ".raw");
        fs::remove(stream);
        PackageRun run(bin + "/start", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + stream.string()});
        e2e::enterMenu(run, "Ben", "Blue Group");
        e2e::chooseProgram(run, 2, "longprod");
        run.waitForText("longprod", "larger number? (2-4)");
        run.type("2");
        run.waitForText("longprod", "smaller number? (1-2)");
        run.type("1");
        run.waitForText("longprod", "Your choice? (1-4)");
        e2e::chooseOptionWithProblems(run, "longprod", 4, 3);
        rt::Screen s = run.waitForScreen("longprod", "a problem", [](const rt::Screen& screen) {
            return e2e::leftText(screen, 12, 28) == " Your answer:" && e2e::findDigits(screen, 64).size() == 2 &&
                   e2e::findDigits(screen, 80).size() == 1;
        });
        const long product = std::stol(e2e::digitText(e2e::findDigits(s, 64))) * std::stol(e2e::digitText(e2e::findDigits(s, 80)));
        const std::string answer = std::to_string(product);
        run.type(answer.substr(0, answer.size() - 1));
        std::size_t written = 0;
        const std::size_t before = xkit::recordedTones(stream.string(), written).size();
        const double key = now();
        run.type(answer.substr(answer.size() - 1));
        // The first sample of the tune, as the device takes it, and then the whole tune with
        // the silence after it.
        std::vector<xkit::Tone> t;
        std::optional<double> heard;
        xkit::waitUntil(
            [&] {
                t = xkit::recordedTones(stream.string(), written);
                if (!heard && t.size() > before) heard = now();
                return t.size() >= before + tune.notes.size() &&
                       written > t.back().end + std::size_t(xkit::recordingRate * 0.05);
            },
            30);
        if (heard) firstSample.push_back((*heard - key) * 1000);
        if (t.size() < before + tune.notes.size()) continue;
        const double first = double(t[before].start);
        for (std::size_t i = 0; i < tune.notes.size(); ++i)
            onsetError.push_back(std::abs((double(t[before + i].start) - first) / xkit::recordingRate - due[i]) * 1000);
        fs::remove(stream);
    }
    add("right answer's last key to its tune's first sample (median / slowest)", twoFigures(firstSample, 1, "ms"),
        "under 15 ms");
    add("praise tune: note onset in the stream against the tune (median / worst)", twoFigures(onsetError, 2, "ms"),
        "under 10 ms");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <build-dir>\n", argv[0]);
        return 2;
    }
    const std::string bin = (fs::absolute(argv[1]) / "bin").string();
    std::fprintf(stderr, "Measuring the real path (about two minutes) ...\n");
    try {
        measureHandOvers(bin);
        measurePrompt(bin, "", {"SDL_AUDIODRIVER=dummy"});
        reportHandOverBeyondEcho();
        measurePrompt(bin, " (with a sound device)", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"});
        measureTune(bin);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the benchmark stopped: %s\n", e.what());
        return 1;
    }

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
    std::printf("\nUnder Xvfb (1280x1024), SDL's software renderer, window at its opening size; each time is\n"
                "that of the first look at the window that showed the screen (a look takes %.1f ms, median).\n",
                median(lookMs));
    return 0;
}
