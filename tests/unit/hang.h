// HangBound(): the one bound of the unit tests' waits.  It only catches a
// hang, far beyond what any step takes on a machine loaded many times over
// by other builds; LORVANE_TIME_FACTOR scales it for slow builds, as it
// scales HANG in tests/http/harness.py.  Tests wait for conditions within
// it (WaitUntil) and never check speed (bench/ does).
#pragma once

#include <chrono>
#include <cstdlib>
#include <thread>

inline std::chrono::milliseconds HangBound() {
    const char* sz = std::getenv("LORVANE_TIME_FACTOR");
    const double d = sz != nullptr && std::atof(sz) > 0 ? std::atof(sz) : 1.0;
    return std::chrono::milliseconds(static_cast<long long>(60000 * d));
}

inline int HangMs() { return static_cast<int>(HangBound().count()); }

// Asks done() every 5 ms until it holds (true) or the hang bound has passed
// (false).
template <typename F>
bool WaitUntil(F done) {
    const auto end = std::chrono::steady_clock::now() + HangBound();
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
