// CDateTime: the calendar value of the meet (meet dates, birth dates, round
// start times, record stamps, the current time).  Six plain integers stored
// raw in records; normalises overflowing fields, compares, counts ages and
// formats and parses text under combinable flag bits.
#pragma once

#include <cstdint>

// Format and validity flags (combined by OR).
constexpr int kDateClock = 1;          // 3:05p (12-hour clock)
constexpr int kDateNumeric = 2;        // 03/05/2009
constexpr int kDateShort = 4;          // 5 Mar 09
constexpr int kDateLong = 8;           // March 5, 2009
constexpr int kDateWeekdayShort = 16;  // Thu
constexpr int kDateWeekdayLong = 32;   // Thursday
constexpr int kDateSeconds = 64;       // with kDateClock: 3:05:09p
constexpr int kDateDuration = 128;     // 2 Days 1:05:09 (when kDateClock is absent)

// Output buffers for date texts hold this many bytes.
constexpr int kDateTextSize = 64;

class CDateTime {
public:
    int32_t m_nYear;    // full year; 0 = no date
    int32_t m_nMonth;   // 1-12; 0 = no date
    int32_t m_nDay;     // 1-31; a weekday-only value: 1 Sunday .. 7 Saturday
    int32_t m_nHour;    // 0-23
    int32_t m_nMinute;  // 0-59
    int32_t m_nSecond;  // 0-59

    CDateTime();
    // Sets the fields and normalises overflowing ones.
    CDateTime(int nYear, int nMonth, int nDay, int nHour = 0, int nMinute = 0, int nSecond = 0);

    // The current local date and time.
    static CDateTime Now();

    int GetYear() const { return m_nYear; }
    int GetMonth() const { return m_nMonth; }
    int GetDay() const { return m_nDay; }
    bool IsEmpty() const;

    bool operator==(const CDateTime& other) const;
    bool operator!=(const CDateTime& other) const { return !(*this == other); }
    // Later than.
    bool operator>(const CDateTime& other) const;
    bool operator<(const CDateTime& other) const { return other > *this; }

    // Whole years from this date (a birth date) to the other (an age on it).
    int YearsUntil(const CDateTime& other) const;
    // 1 Sunday .. 7 Saturday; a weekday-only value gives its day field; 0
    // when the value is not a date.
    int DayOfWeek() const;
    // The month's length; 0 for a month outside 1-12.
    static int DaysInMonth(int nMonth, int nYear);

    // Validity of the parts the flags name; false for no flags.
    bool IsValid(int nFlags) const;
    // Writes the text into pBuffer (kDateTextSize bytes); returns it.
    char* Format(int nFlags, char* pBuffer) const;
    // Reads the date named by the flags (kDateNumeric or kDateLong); the
    // time fields stay.  Returns IsValid(nFlags) of the result.
    bool Parse(int nFlags, const char* szText);

private:
    void Normalise();
};

static_assert(sizeof(CDateTime) == 24, "a date is a 24-byte image in records");
