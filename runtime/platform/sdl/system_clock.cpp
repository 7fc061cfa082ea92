/*
 * Reads a steady clock, whose values mean something only as differences, and the system's wall
 * clock, converted to local time.
 */
#include "runtime/platform/sdl/system_clock.h"

#include <chrono>
#include <ctime>

namespace rt {

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double localSecondsSinceMidnight() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm t{};
    localtime_r(&ts.tv_sec, &t);
    // 13:30:15.25 gives 48615.25; the result drops back to 0 at midnight.
    return t.tm_hour * 3600.0 + t.tm_min * 60.0 + t.tm_sec + ts.tv_nsec * 1e-9;
}

void localToday(int& year, int& month, int& day) {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    year = t.tm_year + 1900;
    month = t.tm_mon + 1;
    day = t.tm_mday;
}

}  // namespace rt
