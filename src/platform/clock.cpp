// Local wall clock with a settable override for tests.
#include "platform/clock.h"

#include <time.h>

#include <chrono>
#include <mutex>
#include <optional>

namespace {

// Gives out local time from a fixed value when one is set, else from the system clock, and
// separately a steady millisecond count. The mutex guards the fixed value, so setting and reading
// it may happen on different threads.
std::mutex g_clockMutex;
std::optional<SLocalTime> g_fixedTime;

}  // namespace

SLocalTime GetLocalTime() {
    {
        std::lock_guard<std::mutex> guard(g_clockMutex);
        if (g_fixedTime) return *g_fixedTime;
    }
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tmLocal {};
    time_t t = ts.tv_sec;
    localtime_r(&t, &tmLocal);
    SLocalTime now;
    // struct tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    now.nYear = tmLocal.tm_year + 1900;
    now.nMonth = tmLocal.tm_mon + 1;
    now.nDay = tmLocal.tm_mday;
    now.nHour = tmLocal.tm_hour;
    now.nMinute = tmLocal.tm_min;
    now.nSecond = tmLocal.tm_sec;
    return now;
}

void SetClockForTesting(const SLocalTime* pTime) {
    std::lock_guard<std::mutex> guard(g_clockMutex);
    if (pTime)
        g_fixedTime = *pTime;
    else
        g_fixedTime.reset();
}

long long SteadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
