// Dates and times: normalisation, ages, weekdays, text.
#include "core/datetime.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clock.h"

namespace {

// Keeps a calendar value in six plain integers and turns it into and out of text. The constructor
// with arguments brings overflowing fields into range, working in 64 bits and clamping on the way
// back, while parsing stores what it read unnormalised and lets the validity check judge it.
// Formatting runs that same check before it looks up a month name, and the weekday calculation
// relies on it too. Year 0 and month 0 mean "no date", so weekday-only values and durations can
// share the same fields.
const char* const g_aMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
const char* const g_aWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                   "Thursday", "Friday", "Saturday"};

// Days in 400 Gregorian years: the calendar repeats after them.
constexpr long long kDaysIn400Years = 146097;

// Moves the carry of a field into the next larger one: the field ends in
// 0 .. nUnit - 1 (the same as carrying or borrowing one unit at a time).
void Carry(long long& nField, long long& nNext, long long nUnit) {
    long long q = nField / nUnit;
    long long r = nField % nUnit;
    // Division truncates toward zero, so -1 second gives quotient 0 and remainder -1; this turns
    // it into 59 seconds and one minute borrowed.
    if (r < 0) {
        r += nUnit;
        --q;
    }
    nField = r;
    nNext += q;
}

// Appends printf-style text.
__attribute__((format(printf, 2, 3))) void Append(std::string& s, const char* szFormat, ...) {
    // A single piece is cut at kDateTextSize - 1 characters; longer text has to be built from
    // several calls.
    char buf[kDateTextSize];
    va_list args;
    va_start(args, szFormat);
    vsnprintf(buf, sizeof(buf), szFormat, args);
    va_end(args);
    s += buf;
}

// Clamps instead of wrapping, so a huge carry cannot flip the sign of a field.
int ToInt(long long n) {
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return static_cast<int>(n);
}

}  // namespace

CDateTime::CDateTime() : m_nYear(0), m_nMonth(0), m_nDay(0), m_nHour(0), m_nMinute(0), m_nSecond(0) {}

CDateTime::CDateTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond)
    : m_nYear(nYear), m_nMonth(nMonth), m_nDay(nDay), m_nHour(nHour), m_nMinute(nMinute), m_nSecond(nSecond) {
    Normalise();
}

// Order matters: the time fields carry into the day first, then the month is settled, because the
// day loops need a real month and year to know a month's length.
void CDateTime::Normalise() {
    long long y = m_nYear, mo = m_nMonth, d = m_nDay, h = m_nHour, mi = m_nMinute, s = m_nSecond;
    Carry(s, mi, 60);
    Carry(mi, h, 60);
    Carry(h, d, 24);
    // Month 25 of 2009 gives k = 2, so January 2011.
    if (mo >= 13) {
        long long k = (mo - 1) / 12;
        mo -= 12 * k;
        y += k;
    }
    if (mo <= 0 && y != 0) {
        // Add 12 months a year at a time, stopping should the year reach 0.
        long long k = (12 - mo) / 12;
        // Month 0 of 2009 gives k = 1, so December 2008. The cap keeps a positive year from
        // crossing 0 into negative years.
        if (y > 0 && k > y) k = y;
        mo += 12 * k;
        y -= k;
    }
    if (y > 0 && mo >= 1 && mo <= 12) {
        // Whole 400-year cycles first, so an absurd day count is quick.
        if (d > kDaysIn400Years) {
            // The - 1 keeps the day at 1 or more: day 146098 becomes day 1, 400 years later.
            long long k = (d - 1) / kDaysIn400Years;
            d -= k * kDaysIn400Years;
            y += 400 * k;
        } else if (d < -kDaysIn400Years && y > 400) {
            long long k = -d / kDaysIn400Years;
            // Leaves the year at 1 or more, so the month loop below decides whether year 0 is
            // reached.
            if (k > (y - 1) / 400) k = (y - 1) / 400;
            d += k * kDaysIn400Years;
            y -= 400 * k;
        }
    }
    // February 31, 2009 becomes March 3. With year or month 0 the day is left alone, which keeps
    // weekday-only values and day counts of durations intact.
    while (d != 0 && mo != 0 && y != 0 && d > DaysInMonth(static_cast<int>(mo), ToInt(y))) {
        d -= DaysInMonth(static_cast<int>(mo), ToInt(y));
        if (++mo > 12) {
            mo = 1;
            ++y;
        }
        if (mo < 1 || mo > 12) break;  // only reachable with a month left below 1
    }
    // Steps to the previous month before adding its length: March 0, 2009 becomes February 28.
    while (d <= 0 && mo != 0 && y != 0) {
        if (--mo < 1) {
            mo = 12;
            --y;
            if (y == 0) break;
        }
        d += DaysInMonth(static_cast<int>(mo), ToInt(y));
    }
    m_nYear = ToInt(y);
    m_nMonth = ToInt(mo);
    m_nDay = ToInt(d);
    m_nHour = ToInt(h);
    m_nMinute = ToInt(mi);
    m_nSecond = ToInt(s);
}

CDateTime CDateTime::Now() {
    SLocalTime t = GetLocalTime();
    return CDateTime(t.nYear, t.nMonth, t.nDay, t.nHour, t.nMinute, t.nSecond);
}

// A duration of zero also counts as empty, so Format gives it an empty text.
bool CDateTime::IsEmpty() const {
    return m_nYear == 0 && m_nMonth == 0 && m_nDay == 0 && m_nHour == 0 && m_nMinute == 0 && m_nSecond == 0;
}

bool CDateTime::operator==(const CDateTime& o) const {
    return m_nYear == o.m_nYear && m_nMonth == o.m_nMonth && m_nDay == o.m_nDay && m_nHour == o.m_nHour &&
           m_nMinute == o.m_nMinute && m_nSecond == o.m_nSecond;
}

// The largest differing field decides, which orders values correctly only while their fields are
// normalised.
bool CDateTime::operator>(const CDateTime& o) const {
    if (m_nYear != o.m_nYear) return m_nYear > o.m_nYear;
    if (m_nMonth != o.m_nMonth) return m_nMonth > o.m_nMonth;
    if (m_nDay != o.m_nDay) return m_nDay > o.m_nDay;
    if (m_nHour != o.m_nHour) return m_nHour > o.m_nHour;
    if (m_nMinute != o.m_nMinute) return m_nMinute > o.m_nMinute;
    return m_nSecond > o.m_nSecond;
}

// Born June 15, 2000, the age is 8 on June 14, 2009 and 9 a day later. Time of day is ignored,
// validity is not checked, and an earlier other date can give a negative count.
int CDateTime::YearsUntil(const CDateTime& o) const {
    int n = o.m_nYear - m_nYear;
    if (o.m_nMonth < m_nMonth || (o.m_nMonth == m_nMonth && o.m_nDay < m_nDay)) --n;
    return n;
}

int CDateTime::DaysInMonth(int nMonth, int nYear) {
    static const int s_aLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The 0 also makes IsValid refuse such a month, since no day fits in it.
    if (nMonth < 1 || nMonth > 12) return 0;
    if (nMonth == 2 && ((nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0)) return 29;
    return s_aLengths[nMonth - 1];
}

int CDateTime::DayOfWeek() const {
    if (m_nYear == 0 && m_nMonth == 0 && m_nDay >= 0 && m_nDay <= 7) return m_nDay;
    if (!IsValid(kDateLong)) return 0;
    // Days since 1970-01-01 in the civil calendar (valid for every year).
    long long y = m_nYear - (m_nMonth <= 2 ? 1 : 0);
    // Rounds down for negative years too, which keeps yoe within 0 to 399.
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long mp = (m_nMonth + 9) % 12;
    long long doy = (153 * mp + 2) / 5 + m_nDay - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: era 4, yoe 369, doy 306 and doe 135080, so days is 0 and the result is 5,
    // Thursday.
    long long days = era * kDaysIn400Years + doe - 719468;
    long long wd = (days + 4) % 7;  // 1970-01-01 was a Thursday
    // Dates before 1970 can leave a negative remainder: 1969-12-27 is day -5, giving -1, then 6,
    // so Saturday.
    if (wd < 0) wd += 7;
    return static_cast<int>(wd) + 1;
}

// Duration and seconds flags add no check of their own, so kDateDuration alone accepts any field
// values.
bool CDateTime::IsValid(int nFlags) const {
    bool bOk = true;
    bool bDate = (nFlags & (kDateNumeric | kDateShort | kDateLong)) != 0;
    if (nFlags & (kDateWeekdayShort | kDateWeekdayLong)) {
        // Without year and month the day is itself the weekday; otherwise the weekday must be
        // derived, which takes a full valid date.
        if (m_nYear == 0 && m_nMonth == 0)
            bOk = bOk && m_nDay >= 1 && m_nDay <= 7;
        else
            bDate = true;
    }
    if (bDate)
        bOk =
            bOk && m_nMonth >= 1 && m_nMonth <= 12 && m_nDay >= 1 && m_nDay <= DaysInMonth(m_nMonth, m_nYear);
    if (nFlags & kDateClock)
        bOk = bOk && m_nHour >= 0 && m_nHour <= 23 && m_nMinute >= 0 && m_nMinute <= 59 && m_nSecond >= 0 &&
              m_nSecond <= 59;
    return bOk && nFlags != 0;
}

char* CDateTime::Format(int nFlags, char* pBuffer) const {
    pBuffer[0] = 0;
    // Tested before validity, so an unset value prints as blank and not as "(Invalid)".
    if (IsEmpty()) return pBuffer;
    if (!IsValid(nFlags)) {
        snprintf(pBuffer, kDateTextSize, "(Invalid)");
        return pBuffer;
    }
    std::string sText;
    bool bDate = (nFlags & (kDateNumeric | kDateShort | kDateLong)) != 0;
    if (nFlags & (kDateWeekdayShort | kDateWeekdayLong)) {
        int nWeekday = DayOfWeek();
        const char* szName = nWeekday >= 1 && nWeekday <= 7 ? g_aWeekdays[nWeekday - 1] : "";
        sText.append(szName, (nFlags & kDateWeekdayShort) ? strnlen(szName, 3) : strlen(szName));
        if (bDate) sText += ' ';
    }
    // If several date flags are set, the longest form wins.
    if (nFlags & kDateLong)
        Append(sText, "%s %d, %d", g_aMonths[m_nMonth - 1], m_nDay, m_nYear);
    else if (nFlags & kDateShort)
        Append(sText, "%d %3.3s %2.2d", m_nDay, g_aMonths[m_nMonth - 1], m_nYear % 100);
    else if (nFlags & kDateNumeric)
        Append(sText, "%2.2d/%2.2d/%4.4d", m_nMonth, m_nDay, m_nYear);
    if (nFlags & (kDateClock | kDateDuration)) {
        if (!sText.empty()) sText += ' ';
        if (nFlags & kDateClock) {
            // Hours 0 and 12 both show as 12; hour 15 shows as 3 with "p".
            int nHour12 = m_nHour % 12 == 0 ? 12 : m_nHour % 12;
            Append(sText, "%d:%2.2d", nHour12, m_nMinute);
            if (nFlags & kDateSeconds) Append(sText, ":%2.2d", m_nSecond);
            sText += m_nHour < 12 ? 'a' : 'p';
        } else {
            if (m_nDay != 0) Append(sText, "%d Day%s ", m_nDay, m_nDay == 1 ? "" : "s");
            // Hours appear once there are days, even when 0: "2 Days 0:05:09", but just "05:09"
            // for a short time.
            if (m_nDay != 0 || m_nHour != 0) Append(sText, "%d:", m_nHour);
            Append(sText, "%2.2d:%2.2d", m_nMinute, m_nSecond);
        }
    }
    snprintf(pBuffer, kDateTextSize, "%s", sText.c_str());
    return pBuffer;
}

// Numeric text that cannot be scanned leaves the fields as they were, whereas unreadable long text
// zeroes the date. A date that scans but is invalid stays stored although the result is false.
bool CDateTime::Parse(int nFlags, const char* szText) {
    if (!szText || !*szText) return false;
    if (nFlags & kDateNumeric) {
        int nMonth = 0, nDay = 0, nYear = 0;
        char c1 = 0, c2 = 0;
        // Any single character may separate the numbers. For "030509" the first scan takes all
        // digits as one number and fails, and the second splits it into 3, 5 and 9.
        if (sscanf(szText, "%d%c%d%c%d", &nMonth, &c1, &nDay, &c2, &nYear) != 5 &&
            sscanf(szText, "%2d%2d%d", &nMonth, &nDay, &nYear) != 3)
            return false;
        if (nYear < 100) {
            // Two-digit years fall in the century window around this year.
            long long nNeed = static_cast<long long>(GetLocalTime().nYear) - 95 - nYear;
            if (nNeed > 0) nYear = ToInt(nYear + 100 * ((nNeed + 99) / 100));
        }
        m_nYear = nYear;
        m_nMonth = nMonth;
        m_nDay = nDay;
    } else if (nFlags & kDateLong) {
        char szMonth[16] = "";
        int nDay = 0, nYear = 0;
        if (sscanf(szText, "%15s %d, %d", szMonth, &nDay, &nYear) != 3) {
            m_nYear = m_nMonth = m_nDay = 0;
            return false;
        }
        // An unknown month name keeps 13, which the final IsValid rejects; names match in any case
        // but must be written in full.
        int nMonth = 13;
        for (int i = 0; i < 12; ++i) {
            if (strcasecmp(szMonth, g_aMonths[i]) == 0) {
                nMonth = i + 1;
                break;
            }
        }
        m_nYear = nYear;
        m_nMonth = nMonth;
        m_nDay = nDay;
    } else {
        return false;
    }
    // With kDateClock among the flags, the time fields already in the object are checked as well.
    return IsValid(nFlags);
}
