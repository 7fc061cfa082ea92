// The package's real path in a real window under Xvfb, timed from outside: `start` from
// launch to menu's first question, each hand-over from menu to a program's own screen, a
// key's echo, the CPU and memory the programs take, and a lesson's tune in the stream SDL's
// disk audio driver recorded. Prints a table of each figure beside its goal.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/frames.h"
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

// ---- frames, as the X server reports them ------------------------------------------------------

using bench::changeShowing;
using bench::changesShowing;
using bench::drawn;
using bench::Launch;
using bench::Wanted;
using xkit::DamageWatch;

// What the package's window shows, when it is clean, while `program` runs in it.
std::optional<rt::Screen> screenOf(const std::string& program, const std::string& title, const xkit::Shot& shot) {
    if (title != "Multiplication - " + program) return std::nullopt;
    xkit::Reading r = xkit::readScreen(shot);
    if (!r.clean) return std::nullopt;
    return r.screen;
}

Wanted showsText(const std::string& program, const std::string& needle, bool present = true) {
    return [=](const std::string& title, const xkit::Shot& shot) {
        auto screen = screenOf(program, title, shot);
        return screen && (testkit::findRow(*screen, needle) != 0) == present;
    };
}

// The idle CPU share and wake-ups a second of a process over 10 s.
std::pair<double, double> idleFigures(pid_t pid) {
    const double cpu0 = cpuSeconds(pid), t0 = now();
    const auto woken0 = wakeUps(pid);
    pause(10);
    const double seconds = now() - t0;
    return {(cpuSeconds(pid) - cpu0) / seconds * 100, double(wakeUpsBetween(woken0, wakeUps(pid))) / seconds};
}

// ---- the table --------------------------------------------------------------------------------

// The other programs for children measured beside ours, where they are installed.
struct Other {
    const char* name;     // as the column names it
    const char* command;  // looked up in PATH
};
const Other others[] = {{"GCompris", "gcompris-qt"}, {"TuxMath", "tuxmath"}};
constexpr std::size_t otherCount = std::size(others);

struct Row {
    std::string measure, result;
    std::array<std::string, otherCount> other;
    std::string goal;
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

Row& add(const std::string& measure, const std::string& result, const std::string& goal) {
    table.push_back({measure, result, {}, goal});
    table.back().other.fill("-");
    std::fprintf(stderr, "  %s: %s\n", measure.c_str(), result.c_str());
    return table.back();
}

std::optional<std::string> onPath(const std::string& command) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t at = 0; at <= folders.size();) {
        std::size_t end = folders.find(':', at);
        if (end == std::string::npos) end = folders.size();
        const fs::path candidate = fs::path(folders.substr(at, end - at)) / command;
        if (end > at && access(candidate.c_str(), X_OK) == 0) return candidate.string();
        at = end + 1;
    }
    return std::nullopt;
}

// ---- the measurements --------------------------------------------------------------------------

// The rows the other programs' figures stand in.
std::size_t launchRow = 0, memoryRow = 0;
std::pair<std::size_t, std::size_t> idleRows;

// From launch to the first frame drawn and to the first screen that takes the name: menu,
// with start's opening screen still up, where a letter typed is the first of the name.
void measureLaunch(const std::string& bin) {
    std::vector<double> firstFrame, takesName;
    const Wanted anything = [](const std::string&, const xkit::Shot& shot) { return drawn(shot); };
    const Wanted openingUnderMenu = [](const std::string& title, const xkit::Shot& shot) {
        return drawn(shot) && screenOf("menu", title, shot).has_value();
    };
    long peak = 0;
    for (int round = 0; round < 8; ++round) {
        Launch run({bin + "/start"});
        const auto found =
            changesShowing(run.watch, run.display, {anything, openingUnderMenu}, 30, true, bench::firstDrawing);
        if (found[0]) firstFrame.push_back((*found[0] - run.launched) * 1000);
        if (found[1]) takesName.push_back((*found[1] - run.launched) * 1000);
        peak = std::max(peak, statusKb(run.process.pid(), "VmHWM:"));
    }
    add("launch of start to its first frame (median / slowest)", twoFigures(firstFrame, 1, "ms"),
        "within 10 ms of a bare SDL window's");
    launchRow = table.size() - 1;
    add("launch of start to the first screen that takes the name (median / slowest)", twoFigures(takesName, 1, "ms"),
        "no goal set");
    add("peak memory: start, to its hand-over", fixed(peak / 1024.0, 1, "MB"), "at most 16 MB");
}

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

// From the key at menu's list to the damage reports of the next program's first frame (the
// window titled with its name) and of the frame that shows its own screen, three runs of
// the package for each program; and the memory each takes.
void measureHandOvers(const std::string& bin) {
    std::vector<std::pair<std::string, std::vector<double>>> handOvers;
    std::vector<double> all, firsts;
    std::vector<std::pair<std::string, long>> peaks;
    long menuPeak = 0;
    for (const Program& p : programs) {
        std::vector<double> ms;
        long peak = 0;
        for (int round = 0; round < 3; ++round) {
            PackageRun run(bin + "/start");
            e2e::enterMenu(run, "Ben", "Blue Group");
            menuPeak = std::max(menuPeak, statusKb(run.pid(), "VmHWM:"));
            auto window = run.display().findWindow("Multiplication - menu", run.pid());
            if (!window) continue;
            DamageWatch watch(run.display().name());
            watch.follow(*window);
            watch.forget();
            const std::string title = std::string("Multiplication - ") + p.name;
            const Wanted firstFrame = [&](const std::string& t, const xkit::Shot& shot) {
                return t == title && drawn(shot);
            };
            const double key = watch.tap(*window, std::to_string(p.choice));
            const auto shown = changesShowing(watch, run.display(), {firstFrame, showsText(p.name, p.ownScreen)}, 30);
            if (shown[0]) firsts.push_back((*shown[0] - key) * 1000);
            if (shown[1]) {
                ms.push_back((*shown[1] - key) * 1000);
                all.push_back(ms.back());
            }
            run.waitForText(p.name, p.ownScreen);
            peak = std::max(peak, statusKb(run.pid(), "VmHWM:"));
        }
        handOvers.emplace_back(p.name, ms);
        peaks.emplace_back(p.name, peak);
    }
    for (const auto& [name, ms] : handOvers)
        add("hand-over: key at menu to " + name + "'s own screen (median / slowest)", twoFigures(ms, 1, "ms"),
            "under 10 ms");
    add("hand-over: every program together (median / slowest of " + std::to_string(all.size()) + ")",
        twoFigures(all, 1, "ms"), "under 10 ms");
    add("hand-over: key at menu to the next program's first frame, every program (median / slowest)",
        twoFigures(firsts, 1, "ms"), "under 10 ms");
    add("peak memory: menu", fixed(menuPeak / 1024.0, 1, "MB"), "at most 16 MB");
    long most = menuPeak;
    for (const auto& [name, kb] : peaks) {
        add("peak memory: " + name, fixed(kb / 1024.0, 1, "MB"), "at most 16 MB");
        most = std::max(most, kb);
    }
    add("peak memory: the most of menu and the lessons", fixed(most / 1024.0, 1, "MB"), "at most 16 MB");
    memoryRow = table.size() - 1;
}

// At menu's first question: the CPU it takes while it waits for 10 s, the wake-ups, and how
// soon a key pressed there is drawn.
void measurePrompt(const std::string& bin, const std::string& label, const std::vector<std::string>& sound) {
    PackageRun run(bin + "/start", sound);
    run.waitForText("menu", "What is your first name?");
    pause(1);
    const auto [share, wakes] = idleFigures(run.pid());
    add("CPU at menu's first question for 10 s" + label, fixed(share, 3, "% of a core"), "at most 0.02 %");
    const std::size_t cpuRow = table.size() - 1;
    add("wake-ups a second at menu's first question" + label, fixed(wakes, 1, "/ s"), "0 / s");
    if (!label.empty()) return;
    idleRows = {cpuRow, table.size() - 1};

    // A letter no prompt holds, typed into the name and rubbed out again: each key's frame.
    auto window = run.display().findWindow("Multiplication - menu", run.pid());
    if (!window) return;
    DamageWatch watch(run.display().name());
    watch.follow(*window);
    std::vector<double> echo;
    for (int i = 0; i < 20; ++i) {
        const bool typing = i % 2 == 0;
        watch.forget();
        const double key = watch.tap(*window, typing ? "Q" : "BackSpace");
        if (auto shown = changeShowing(watch, run.display(), showsText("menu", "Q", typing), 5))
            echo.push_back((*shown - key) * 1000);
        pause(0.05 + 0.003 * (i % 10));
    }
    add("key at menu to the frame showing its echo (median / slowest)", twoFigures(echo, 2, "ms"), "under 10 ms");
}

// The same figures, where they apply, of another program for children: launch to the first
// frame any of its windows shows, 10 s of waiting 5 s after it, and its peak memory.
void measureOther(std::size_t column, const std::string& command) {
    Launch run({command});
    // Such a program may animate from its first frame on, so a look is not held to one report.
    const auto first = bench::firstFrame(run, 60, false);
    pause(5);
    const auto [share, wakes] = idleFigures(run.process.pid());
    const long peak = statusKb(run.process.pid(), "VmHWM:");
    table[launchRow].other[column] = first ? fixed(*first, 1, "ms") : "no frame";
    table[idleRows.first].other[column] = fixed(share, 3, "% of a core");
    table[idleRows.second].other[column] = fixed(wakes, 1, "/ s");
    table[memoryRow].other[column] = fixed(peak / 1024.0, 1, "MB");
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
    std::fprintf(stderr, "Measuring the real path (about three minutes) ...\n");
    std::array<std::string, otherCount> otherState;
    try {
        measureLaunch(bin);
        measureHandOvers(bin);
        measurePrompt(bin, "", {"SDL_AUDIODRIVER=dummy"});
        measurePrompt(bin, " (with a sound device)", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"});
        measureTune(bin);
        for (std::size_t i = 0; i < otherCount; ++i) {
            auto path = onPath(others[i].command);
            otherState[i] = path ? "measured" : "not installed";
            if (path) measureOther(i, *path);
            else
                for (std::size_t row : {launchRow, idleRows.first, idleRows.second, memoryRow})
                    table[row].other[i] = "not installed";
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the benchmark stopped: %s\n", e.what());
        return 1;
    }

    std::vector<std::string> heads{"Measure", "Result"};
    for (const Other& o : others) heads.push_back(o.name);
    heads.push_back("Goal");
    std::vector<std::size_t> widths;
    for (const std::string& h : heads) widths.push_back(h.size());
    auto cells = [](const Row& r) {
        std::vector<std::string> c{r.measure, r.result};
        c.insert(c.end(), r.other.begin(), r.other.end());
        c.push_back(r.goal);
        return c;
    };
    for (const Row& r : table) {
        const auto c = cells(r);
        for (std::size_t i = 0; i < c.size(); ++i) widths[i] = std::max(widths[i], c[i].size());
    }
    auto line = [&](const std::vector<std::string>& c) {
        std::printf("|");
        for (std::size_t i = 0; i < c.size(); ++i)
            std::printf(i == 0 || i + 1 == c.size() ? " %-*s |" : " %*s |", int(widths[i]), c[i].c_str());
        std::printf("\n");
    };
    std::printf("\n");
    line(heads);
    std::printf("|");
    for (std::size_t w : widths) std::printf("%s|", std::string(w + 2, '-').c_str());
    std::printf("\n");
    for (const Row& r : table) line(cells(r));
    std::printf(
        "\nUnder Xvfb (1280x1024), SDL's software renderer, window at its opening size. Each window time\n"
        "is that of the X server's last damage report before the look at the window that showed the\n"
        "screen: after a key one look, once the reports had stopped for 50 ms; after a launch a look\n"
        "at each report. Title changes are no frames; keys go in through XTest at once, timed as\n"
        "they leave.\n");
    return 0;
}
