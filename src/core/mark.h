// CMark: the value of every performance (seed mark, result, attempt, height
// attempts, wind) with its unit type, the precision a time was given with
// and who set it.  Negative values are status codes.  32 bytes, stored raw
// in the meet file.  "Less" means "better".
#pragma once

#include <cstdint>

#include "core/lock.h"
#include "platform/filestream.h"

// Unit types (stored in the file: never change).
constexpr int kMarkNone = 0;     // unset; value 0
constexpr int kMarkEnglish = 1;  // quarter inches
constexpr int kMarkMetric = 2;   // centimetres
constexpr int kMarkTime = 3;     // ten-thousandths of a second
// The most fraction digits a published time shows.
constexpr int kPublishedDigits = 2;
constexpr int kMarkHeight = 4;   // height attempts: x=1, o=2, p=3 per digit
constexpr int kMarkWind = 5;     // tenths of m/s, plus 1000 when not negative

// Status values (stored in the file: never change).
constexpr int kMarkInvalid = -1;
constexpr int kMarkFoul = -2;          // "FOUL"
constexpr int kMarkNoHeight = -3;      // "NH"
constexpr int kMarkDidNotFinish = -4;  // "DNF"
constexpr int kMarkFalseStart = -5;    // "FS"
constexpr int kMarkDisqualified = -6;  // "DQ"
constexpr int kMarkPass = -7;          // "PASS"
constexpr int kMarkDidNotStart = -8;   // "DNS"
constexpr int kMarkNoWindInfo = -9;    // "nwi"
constexpr int kMarkNoMark = -10;       // "NM"

// Who set a mark (the source word).
constexpr int kMarkSourceNone = 0;
constexpr int kMarkSourceTiming = 1;  // the timing system
constexpr int kMarkSourceTyped = 2;   // an official typed it

// Output buffers for mark texts hold this many bytes.
constexpr int kMarkTextSize = 64;

class CMeet;

class CMark {
public:
    int32_t m_nValue;   // in the unit of the type; negative: a status
    int32_t m_nType;    // kMarkNone .. kMarkWind
    int32_t m_nSpare;   // kept in the image, not interpreted
    int32_t m_nDigits;  // fraction digits a time was given with (0-4)
    int32_t m_nSource;  // kMarkSource...
    uint8_t m_aReserved[12];

    // Made, copied and assigned inline: placing and scoring copy marks by
    // the thousand.
    CMark() : m_nValue(0), m_nType(0), m_nSpare(0), m_nDigits(0), m_nSource(0), m_aReserved{} {}
    CMark(int nValue, int nType, int nDigits = 0)
        : m_nValue(nValue), m_nType(nType), m_nSpare(0), m_nDigits(nDigits), m_nSource(0), m_aReserved{} {}
    // Copies value, type, digits and the source word.
    CMark(const CMark& other)
        : m_nValue(other.m_nValue),
          m_nType(other.m_nType),
          m_nSpare(other.m_nSpare),
          m_nDigits(other.m_nDigits),
          m_nSource(other.m_nSource),
          m_aReserved{} {}
    // Copies value, type and digits; the target keeps its source word.
    CMark& operator=(const CMark& other) {
        m_nValue = other.m_nValue;
        m_nType = other.m_nType;
        m_nDigits = other.m_nDigits;
        return *this;
    }

    static int GetRecordSize() { return 32; }
    // Reads or writes the 32-byte image; 1 on success, 0 on failure.
    int Serialize(CFileStream* pFile, bool bLoad, CLock* pLock);

    // 'i', 'e', 'm', 't', 'h' or 'w'.
    char GetTypeChar() const;
    // A typed value or a status (neither 0 nor -1).
    bool IsValid() const {
        return ((m_nType >= 1 && m_nType <= 5) || m_nValue < 0) && m_nValue != 0 && m_nValue != kMarkInvalid;
    }
    // -1, or a positive value without a unit type.
    bool IsInvalid() const;

    // This mark in the target unit (English and metric convert into each
    // other; every other pairing keeps value and type).  Digits 0.
    CMark ConvertTo(int nTargetType) const;

    // Marks compare exactly: an English and a metric distance meet in one
    // measure both units divide into, with no rounding on either side, so
    // the answer is the same in both orders and only a true tie is equal.
    // Marks of kinds that do not meet are ordered by their type codes.
    // (Marks of one unit, by far the most compared, are answered here.)
    bool operator==(const CMark& other) const {
        return m_nType == other.m_nType ? m_nValue == other.m_nValue : EqualAcrossUnits(other);
    }
    bool operator!=(const CMark& other) const { return !(*this == other); }
    // Better than.
    bool operator<(const CMark& other) const {
        if (m_nType != other.m_nType) return BetterAcrossUnits(other);
        return m_nType == kMarkTime && m_nValue > 0 && other.m_nValue > 0 ? m_nValue < other.m_nValue
                                                                          : m_nValue > other.m_nValue;
    }
    // Worse than.
    bool operator>(const CMark& other) const { return other < *this; }
    // The same entry: the same value in the same unit.  A mark typed in
    // another unit is another entry even when it measures the same.
    bool IsSameAs(const CMark& other) const;

    // Writes the mark as text into pBuffer (kMarkTextSize bytes).  Output
    // type 0 is the mark's own; digits 0 are the mark's own, and more than
    // its own are never printed.
    char* Format(char* pBuffer, int nOutputType = 0, int nDigits = 0) const;
    // As results are published: a fully automatic time in hundredths and a
    // hand time in tenths, each rounded up (the stored thousandths only
    // decide ties); everything else as Format.  Every page, sheet and export
    // that shows a result prints it so; entry pages show the stored digits.
    char* FormatPublished(char* pBuffer, int nOutputType = 0) const;
    // As Format, but English distances with inch and fraction entities.
    char* FormatHtml(char* pBuffer, int nOutputType = 0) const;
    // Reads a typed mark: status words first, then the unit parser chosen
    // from the type and the text.  nMode is the packing of digits-only
    // times (0 whole seconds, 1 tenths, 2 hundredths); nMinSeconds re-reads
    // a short time with points as separators.  False when unreadable.
    bool Parse(const char* szText, int nType, int nMode, int nMinSeconds);
    // The same with the meet's time-entry mode and no minimum.
    bool Parse(const char* szText, int nType, const CMeet& meet);

private:
    // The comparisons of marks of two units.
    bool EqualAcrossUnits(const CMark& other) const;
    bool BetterAcrossUnits(const CMark& other) const;
};

static_assert(sizeof(CMark) == 32, "a mark is a 32-byte image in the meet file");

// A distance (an English or metric mark) in 1/200 cm, the measure in which
// both units are whole: a quarter inch is exactly 0.635 cm (127), a
// centimetre 200.  Statuses and the empty mark keep their values.  Two
// distances compare as their measures do.
int64_t ExactMeasure(const CMark& mark);

// Whether a typed text reads as a mark of the type (CMark::Parse, the
// packing mode nMode, no minimum): a value, a status, or nothing at all (an
// empty text, or a unit letter alone as the entry pages send an empty mark,
// "i").  A text that says something and gives nothing ("abc", "20.00"
// without the letter that names its unit) does not read.
bool IsReadableMarkText(const char* szText, int nType, int nMode);

int QuarterInchesToCm(int nQuarterInches);
int CmToQuarterInches(int nCm);
