// The wall clock in local time, with a switch that lets tests set the time,
// and the steady clock by which deadlines are counted.
#pragma once

// A broken-down local time: full year, month 1-12, day 1-31, hour 0-23,
// minute 0-59, second 0-59.
struct SLocalTime {
    int nYear = 0;
    int nMonth = 0;
    int nDay = 0;
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
};

// The current local time (clock_gettime + localtime_r), or the time set by
// SetClockForTesting while one is set.
SLocalTime GetLocalTime();

// Fixes the time GetLocalTime reports; a null pointer returns to the real
// clock.  Thread-safe.
void SetClockForTesting(const SLocalTime* pTime);

// The steady clock in milliseconds (never set back): deadlines of reads,
// sends and exchanges with other programs are counted on it.
long long SteadyNowMs();
