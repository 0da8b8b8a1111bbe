// Dates and times: normalisation, ages, weekdays, formats and parsing.
#include "core/datetime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/clock.h"

namespace {

// The formatted text is copied into a std::string before buf goes out of scope, so callers can
// compare it by content.
std::string Text(const CDateTime& d, int nFlags) {
    char buf[kDateTextSize];
    return d.Format(nFlags, buf);
}

// Prints the six fields raw and unpadded, without going through Format, so a test can also see
// values that are no real date, such as month 13 or an all-zero date.
std::string Ymd(const CDateTime& d) {
    char buf[64];
    snprintf(buf, sizeof(buf), "%d-%d-%d %d:%d:%d", d.m_nYear, d.m_nMonth, d.m_nDay, d.m_nHour, d.m_nMinute,
             d.m_nSecond);
    return buf;
}

// Fixes the clock for one test.
class CFixedClock {
public:
    // Noon on 1 June; the tests that use this class depend on the year alone.
    explicit CFixedClock(int nYear) {
        SLocalTime t{nYear, 6, 1, 12, 0, 0};
        SetClockForTesting(&t);
    }
    // Resetting in the destructor keeps the fixed time from leaking into later tests, even if the
    // test body returns early.
    ~CFixedClock() { SetClockForTesting(nullptr); }
};

}  // namespace

TEST(DateTime, Normalisation) {
    // Each expected text shows how the constructor carries or borrows. Day 0 is the last day of
    // the month before, so March 0 gives February 29 in 2008 and 2000 but 28 in 1900. Month 0 is
    // December of the year before, so 2009-0-0 becomes December 0, 2008 and then November 30.
    // 146097 days are exactly 400 Gregorian years, which takes 2000-1-1 to 2400-1-1.
    struct SCase {
        CDateTime d;
        const char* szYmd;
    } cases[] = {
        {CDateTime(2009, 1, 32), "2009-2-1 0:0:0"},
        {CDateTime(2008, 3, 0), "2008-2-29 0:0:0"},
        {CDateTime(2009, 3, 0), "2009-2-28 0:0:0"},
        {CDateTime(2000, 3, 0), "2000-2-29 0:0:0"},
        {CDateTime(1900, 3, 0), "1900-2-28 0:0:0"},
        {CDateTime(2009, 12, 31, 23, 59, 60), "2010-1-1 0:0:0"},
        {CDateTime(2009, 1, 1, 0, 0, -1), "2008-12-31 23:59:59"},
        {CDateTime(2009, 14, 1), "2010-2-1 0:0:0"},
        {CDateTime(2009, 0, 1), "2008-12-1 0:0:0"},
        {CDateTime(2009, -12, 1), "2007-12-1 0:0:0"},
        {CDateTime(2009, 1, -30), "2008-12-1 0:0:0"},
        {CDateTime(2009, 1, 1, 48), "2009-1-3 0:0:0"},
        {CDateTime(0, 3, 40), "0-3-40 0:0:0"},  // no year: the day stays
        {CDateTime(2009, 0, 0), "2008-11-30 0:0:0"},
        {CDateTime(0, 0, 3, 25), "0-0-4 1:0:0"},  // weekday-only: hours carry, day stays otherwise
        {CDateTime(1, -13, 1), "0--1-1 0:0:0"},   // stops when the year reaches 0
        {CDateTime(2000, 1, 146097 + 1), "2400-1-1 0:0:0"},
        {CDateTime(2000, 1, 2000000000), "5477814-1-5 0:0:0"},
        {CDateTime(2009, 1, 1, 0, 0, 2000000000), "2072-5-18 3:33:20"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Ymd(cases[i].d), cases[i].szYmd) << i;
    // Going back two billion days crosses year 0, where borrowing stops.
    EXPECT_EQ(CDateTime(2009, 1, -2000000000).m_nYear, 0);
}

TEST(DateTime, AgesComparisonsAndMonths) {
    CDateTime born(2000, 6, 15);
    EXPECT_EQ(born.YearsUntil(CDateTime(2010, 6, 14)), 9);
    EXPECT_EQ(born.YearsUntil(CDateTime(2010, 6, 15)), 10);
    // Month is compared before day: May 30 has the higher day but still falls before the June 15
    // birthday, while July 1 has the lower day and falls after it.
    EXPECT_EQ(born.YearsUntil(CDateTime(2010, 5, 30)), 9);
    EXPECT_EQ(born.YearsUntil(CDateTime(2010, 7, 1)), 10);

    // The later minute must win although its second, 0, is lower than 59.
    EXPECT_TRUE(CDateTime(2009, 3, 5, 15, 5) > CDateTime(2009, 3, 5, 15, 4, 59));
    EXPECT_FALSE(CDateTime(2009, 3, 5) > CDateTime(2009, 3, 5));
    EXPECT_TRUE(CDateTime(2009, 3, 5) == CDateTime(2009, 3, 5));
    EXPECT_TRUE(CDateTime(2008, 12, 31) < CDateTime(2009, 1, 1));

    struct SCase {
        int nMonth, nYear, nDays;
    } months[] = {{1, 2000, 31}, {2, 2000, 29},  {2, 1900, 28}, {2, 2008, 29}, {2, 2009, 28},
                  {4, 2009, 30}, {12, 2009, 31}, {0, 2009, 0},  {13, 2009, 0}};
    // Months outside 1 to 12 give 0 days.
    for (const SCase& c : months) EXPECT_EQ(CDateTime::DaysInMonth(c.nMonth, c.nYear), c.nDays);
}

TEST(DateTime, Weekdays) {
    // Weekdays count from 1 for Sunday to 7 for Saturday, and 0 means there is none. With year and
    // month 0 the day field is itself the weekday, so (0, 0, 3) gives 3.
    struct SCase {
        CDateTime d;
        int nWeekday;
    } cases[] = {
        {CDateTime(2009, 3, 5), 5},   {CDateTime(1970, 1, 1), 5},
        {CDateTime(2000, 2, 29), 3},  {CDateTime(1900, 1, 1), 2},
        {CDateTime(2026, 12, 12), 7}, {CDateTime(1600, 3, 1), 4},
        {CDateTime(0, 0, 3), 3},      {CDateTime(), 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].d.DayOfWeek(), cases[i].nWeekday) << i;
    // The fields are set one by one because the constructor would turn February 30 into March 2.
    CDateTime bad;
    bad.m_nYear = 2009;
    bad.m_nMonth = 2;
    bad.m_nDay = 30;
    EXPECT_EQ(bad.DayOfWeek(), 0);
}

TEST(DateTime, FormatsByFlags) {
    CDateTime d(2009, 3, 5, 15, 5, 9);
    // Built by hand as well: the constructor would carry month 13 into January 2010, and Format
    // would never see it.
    CDateTime month13;
    month13.m_nYear = 2009;
    month13.m_nMonth = 13;
    month13.m_nDay = 1;
    // When several date styles are set, the long one wins; of the two weekday styles, the short
    // one wins. An empty date gives an empty text even with no flags, while a filled one with no
    // flags is "(Invalid)". A duration leaves out the hours only when days and hours are both 0,
    // and the clock flag overrides it.
    struct SCase {
        CDateTime d;
        int nFlags;
        const char* szText;
    } cases[] = {
        {d, kDateLong | kDateClock, "March 5, 2009 3:05p"},
        {d, kDateNumeric, "03/05/2009"},
        {d, kDateShort, "5 Mar 09"},
        {d, kDateWeekdayShort, "Thu"},
        {d, kDateWeekdayLong | kDateLong, "Thursday March 5, 2009"},
        {d, kDateWeekdayShort | kDateWeekdayLong | kDateNumeric, "Thu 03/05/2009"},
        {d, kDateClock | kDateSeconds, "3:05:09p"},
        {d, kDateLong | kDateShort | kDateNumeric, "March 5, 2009"},
        {CDateTime(2009, 3, 5, 0, 30), kDateClock, "12:30a"},
        {CDateTime(2009, 3, 5, 12, 0), kDateClock, "12:00p"},
        {CDateTime(2009, 3, 5, 11, 59), kDateClock, "11:59a"},
        {CDateTime(), kDateLong, ""},
        {CDateTime(), 0, ""},
        {month13, kDateNumeric, "(Invalid)"},
        {d, 0, "(Invalid)"},
        {CDateTime(0, 0, 3), kDateWeekdayLong, "Tuesday"},
        {CDateTime(0, 0, 3), kDateWeekdayLong | kDateLong, "(Invalid)"},
        {CDateTime(0, 0, 2, 1, 5, 9), kDateDuration, "2 Days 1:05:09"},
        {CDateTime(0, 0, 1, 0, 5, 9), kDateDuration, "1 Day 0:05:09"},
        {CDateTime(0, 0, 0, 0, 5, 9), kDateDuration, "05:09"},
        {CDateTime(0, 0, 0, 3, 5, 9), kDateDuration, "3:05:09"},
        {CDateTime(0, 0, 0, 3, 5, 9), kDateDuration | kDateClock, "3:05a"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Text(cases[i].d, cases[i].nFlags), cases[i].szText) << i;
}

TEST(DateTime, ValidityByFlags) {
    CDateTime d(2009, 3, 5, 15, 5, 9);
    CDateTime late = d;
    // Set after the copy, since hour 24 in the constructor would carry into the next day.
    late.m_nHour = 24;
    CDateTime weekday8;
    weekday8.m_nDay = 8;
    EXPECT_TRUE(d.IsValid(kDateLong | kDateClock));
    EXPECT_FALSE(d.IsValid(0));
    EXPECT_TRUE(d.IsValid(kDateDuration));
    EXPECT_FALSE(late.IsValid(kDateClock));
    // Only the parts that the flags ask for are checked, so the bad hour does not matter to a date
    // without a clock.
    EXPECT_TRUE(late.IsValid(kDateLong));
    EXPECT_FALSE(weekday8.IsValid(kDateWeekdayShort));
    EXPECT_TRUE(CDateTime(0, 0, 7).IsValid(kDateWeekdayShort));
}

TEST(DateTime, ParseNumericAndLong) {
    // Two-digit years are resolved against the current year, so it must be fixed: in 2026, "30"
    // means 2030 but "31" means 1931.
    CFixedClock clock(2026);
    // A failed parse may still change the date. "2/30/2009" leaves its rejected values behind, an
    // unknown month name leaves 13, and a long date without a year leaves zeros; text with no
    // numeric date, or the short style, leaves the fields alone.
    struct SCase {
        int nFlags;
        const char* szText;
        bool bOk;
        const char* szYmd;
    } cases[] = {
        {kDateNumeric, "3/5/09", true, "2009-3-5 7:8:9"},
        {kDateNumeric, "3-5-2009", true, "2009-3-5 7:8:9"},
        {kDateNumeric, "030509", true, "2009-3-5 7:8:9"},
        {kDateNumeric, "1/1/30", true, "2030-1-1 7:8:9"},
        {kDateNumeric, "1/1/31", true, "1931-1-1 7:8:9"},
        {kDateNumeric, "2/30/2009", false, "2009-2-30 7:8:9"},
        {kDateNumeric, "", false, "1-2-3 7:8:9"},
        {kDateNumeric, "March", false, "1-2-3 7:8:9"},
        {kDateLong, "March 5, 2009", true, "2009-3-5 7:8:9"},
        {kDateLong, "march 5, 2009", true, "2009-3-5 7:8:9"},
        {kDateLong, "Marsh 5, 2009", false, "2009-13-5 7:8:9"},
        {kDateLong, "March 5", false, "0-0-0 7:8:9"},
        {kDateLong, "Septemberrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr 5, 2009", false, "0-0-0 7:8:9"},
        {kDateShort, "5 Mar 09", false, "1-2-3 7:8:9"},
    };
    for (const SCase& c : cases) {
        CDateTime d;
        // Distinct starting values show which fields Parse wrote: 1-2-3 means the date was not
        // touched, and 7:8:9 in every row means the time is kept.
        d.m_nYear = 1;
        d.m_nMonth = 2;
        d.m_nDay = 3;
        d.m_nHour = 7;
        d.m_nMinute = 8;
        d.m_nSecond = 9;
        EXPECT_EQ(d.Parse(c.nFlags, c.szText), c.bOk) << c.szText;
        EXPECT_EQ(Ymd(d), c.szYmd) << c.szText;
    }
    CDateTime d;
    EXPECT_FALSE(d.Parse(kDateNumeric, nullptr));
}

TEST(DateTime, NowReadsTheClock) {
    SLocalTime t{2009, 3, 5, 15, 5, 9};
    SetClockForTesting(&t);
    EXPECT_EQ(Ymd(CDateTime::Now()), "2009-3-5 15:5:9");
    // Without the fixed time Now follows the running clock, so the last check can only set a lower
    // bound on the year.
    SetClockForTesting(nullptr);
    EXPECT_GE(CDateTime::Now().GetYear(), 2024);
}
