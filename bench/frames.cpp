#include "bench/frames.h"

#include <algorithm>
#include <map>

namespace bench {

using xkit::DamageWatch;
using xkit::steadyNow;

namespace {

// The longest a look waits for the reports to stop (a window that draws without pause never
// does).
constexpr double longestBurst = 1.0;

}  // namespace

std::vector<std::optional<double>> changesShowing(DamageWatch& watch, xkit::VirtualDisplay& display,
                                                  const std::vector<Wanted>& wanted, double seconds, bool strict,
                                                  double settle) {
    std::vector<std::optional<double>> found(wanted.size());
    auto missing = [&] { return std::any_of(found.begin(), found.end(), [](const auto& f) { return !f; }); };
    const double end = steadyNow() + seconds;
    // Every look makes the single-threaded server wait on it before it draws again, so the
    // reports are only timed while they come, and the window is looked at once they stop.
    std::map<xkit::WindowId, double> unseen;    // the last drawing of each window not yet looked at
    std::map<xkit::WindowId, double> retitled;  // the last title change of each window
    double burstStart = 0;
    while (missing()) {
        const double left = end - steadyNow();
        if (left <= 0) break;
        const double wait =
            unseen.empty() ? left : std::min({left, settle, std::max(0.0, burstStart + longestBurst - steadyNow())});
        if (auto change = watch.next(wait)) {
            // A title change is no drawing: it keeps the settling open but is not a frame.
            if (change->kind == DamageWatch::Change::retitled) retitled[change->window] = change->at;
            else if (change->kind == DamageWatch::Change::drawn) {
                if (unseen.empty()) burstStart = change->at;
                unseen[change->window] = change->at;
            }
            if (wait > 0 && steadyNow() - burstStart < longestBurst) continue;
        }
        if (unseen.empty()) continue;
        for (auto u = unseen.begin(); u != unseen.end(); u = unseen.erase(u)) {
            auto shot = display.shoot(u->first);
            if (!shot) continue;
            const std::string title = display.title(u->first);
            // A report that came in during the look leaves open which frame it showed.
            if (strict && watch.changeWaiting()) break;
            // The screen as wanted, title and all, stood from the later of its last frame and
            // its last title change before the look.
            const double at = std::max(u->second, retitled[u->first]);
            for (std::size_t i = 0; i < wanted.size(); ++i)
                if (!found[i] && wanted[i](title, *shot)) found[i] = at;
        }
        if (!unseen.empty()) burstStart = steadyNow();
    }
    return found;
}

std::optional<double> changeShowing(DamageWatch& watch, xkit::VirtualDisplay& display, const Wanted& wanted,
                                    double seconds, bool strict, double settle) {
    return changesShowing(watch, display, {wanted}, seconds, strict, settle).front();
}

bool drawn(const xkit::Shot& shot) {
    return std::any_of(shot.rgb.begin(), shot.rgb.end(), [&](uint32_t c) { return c != shot.rgb.front(); });
}

Launch::Launch(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment) {
    watch.followNewWindows();
    std::vector<std::string> environment = display.environment();
    const std::string h = home.path().string();
    environment.insert(environment.end(),
                       {"SDL_AUDIODRIVER=dummy", "MULTIPLICATION_PRINTER=none", "HOME=" + h,
                        "XDG_CONFIG_HOME=" + h + "/.config", "XDG_DATA_HOME=" + h + "/.local/share"});
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    launched = steadyNow();
    process = xkit::ChildProcess::start(argv, environment, h, h + "/log");
}

std::optional<double> firstFrame(Launch& run, double seconds, bool strict) {
    const Wanted anything = [](const std::string&, const xkit::Shot& shot) { return drawn(shot); };
    if (auto at = changeShowing(run.watch, run.display, anything, seconds, strict, firstDrawing))
        return (*at - run.launched) * 1000;
    return std::nullopt;
}

std::optional<double> launchToFirstFrame(const std::vector<std::string>& argv) {
    Launch run(argv);
    return firstFrame(run, 30);
}

}  // namespace bench
