#include "bench/frames.h"

#include <algorithm>

namespace bench {

using xkit::DamageWatch;
using xkit::steadyNow;

std::vector<std::optional<double>> changesShowing(DamageWatch& watch, xkit::VirtualDisplay& display,
                                                  const std::vector<Wanted>& wanted, double seconds, bool strict) {
    std::vector<std::optional<double>> found(wanted.size());
    const double end = steadyNow() + seconds;
    while (steadyNow() < end && std::any_of(found.begin(), found.end(), [](const auto& f) { return !f; })) {
        auto change = watch.next(end - steadyNow());
        if (!change) break;
        if (change->kind != DamageWatch::Change::drawn && change->kind != DamageWatch::Change::retitled) continue;
        auto shot = display.shoot(change->window);
        if (!shot) continue;
        const std::string title = display.title(change->window);
        std::vector<bool> holds(wanted.size());
        for (std::size_t i = 0; i < wanted.size(); ++i) holds[i] = !found[i] && wanted[i](title, *shot);
        if (std::find(holds.begin(), holds.end(), true) == holds.end() || (strict && watch.changeWaiting())) continue;
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (holds[i]) found[i] = change->at;
    }
    return found;
}

std::optional<double> changeShowing(DamageWatch& watch, xkit::VirtualDisplay& display, const Wanted& wanted,
                                    double seconds, bool strict) {
    return changesShowing(watch, display, {wanted}, seconds, strict).front();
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
    if (auto at = changeShowing(run.watch, run.display, anything, seconds, strict)) return (*at - run.launched) * 1000;
    return std::nullopt;
}

std::optional<double> launchToFirstFrame(const std::vector<std::string>& argv) {
    Launch run(argv);
    return firstFrame(run, 30);
}

}  // namespace bench
