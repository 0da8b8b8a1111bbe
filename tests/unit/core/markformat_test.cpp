// Mark texts: every writer and parser, as tables of what officials type and
// what the pages print.
#include "core/markformat.h"

#include <gtest/gtest.h>

#include <string>

#include "core/mark.h"

namespace {

// Format works in a buffer that ends with this call, so the text is returned as a string of its
// own and not as a pointer.
std::string Text(const CMark& m, int nOut = 0, int nDigits = 0) {
    char buf[kMarkTextSize];
    return m.Format(buf, nOut, nDigits);
}

}  // namespace

// Format first deals with empty marks and statuses, which read the same whatever the unit, and
// then writes by type. A whole inch shows its ".00" at 984 quarters but not at 2448, where only a
// real fraction is written, as in 51-00.25. A request that makes no sense, such as a time in
// metres, gives a text and not an empty string.
TEST(MarkFormat, FormatByTypeAndOutput) {
    struct SCase {
        // Times count ten-thousandths of a second, so 105200 is 10.52. Heights hold one decimal
        // digit per attempt, 1 for x, 2 for o and 3 for p, filled from the left: 112 is xxo and
        // 130 is xp. Winds are tenths, with 1000 added when not negative: 1015 is +1.5, 15 is -1.5
        // and 1000 is +0.0, which leaves 0 free for an empty wind.
        int nValue, nType, nOwnDigits, nOut, nDigits;
        const char* szText;
    } cases[] = {
        {625, kMarkMetric, 0, 0, 0, "6.25"},
        {5, kMarkMetric, 0, 0, 0, "0.05"},
        {625, kMarkMetric, 0, kMarkEnglish, 0, "20-06.00"},
        {984, kMarkEnglish, 0, kMarkMetric, 0, "6.24"},
        {984, kMarkEnglish, 0, 0, 0, "20-06.00"},
        {2448, kMarkEnglish, 0, 0, 0, "51-00"},
        {2447, kMarkEnglish, 0, 0, 0, "50-11.75"},
        {2449, kMarkEnglish, 0, 0, 0, "51-00.25"},
        {0, kMarkEnglish, 0, 0, 0, ""},
        {0, kMarkNone, 0, 0, 0, ""},
        {0, kMarkWind, 0, kMarkWind, 0, ""},
        {kMarkFoul, kMarkEnglish, 0, 0, 0, "FOUL"},
        {kMarkNoHeight, kMarkHeight, 0, 0, 0, "NH"},
        {kMarkDidNotFinish, kMarkTime, 0, 0, 0, "DNF"},
        {kMarkFalseStart, kMarkTime, 0, 0, 0, "FS"},
        {kMarkDisqualified, kMarkTime, 0, 0, 0, "DQ"},
        {kMarkPass, kMarkMetric, 0, 0, 0, "PASS"},
        {kMarkDidNotStart, kMarkTime, 0, 0, 0, "DNS"},
        {kMarkNoWindInfo, kMarkWind, 0, 0, 0, "nwi"},
        {kMarkNoMark, kMarkMetric, 0, 0, 0, "NM"},
        {-11, kMarkMetric, 0, 0, 0, "Invalid Request."},
        {kMarkInvalid, kMarkMetric, 0, 0, 0, "Invalid."},
        {kMarkInvalid, kMarkTime, 2, 0, 0, "Invalid."},
        {105249, kMarkTime, 4, 0, 2, "10.53"},    // a dropped digit rounds up
        {599960, kMarkTime, 3, 0, 2, "1:00.00"},  // and carries
        {35999999, kMarkTime, 4, 0, 1, "1:00:00.0"},
        {105200, kMarkTime, 2, 0, 3, "10.52"},  // never more than its own digits
        {105200, kMarkTime, 2, 0, 0, "10.52"},
        {105210, kMarkTime, 3, 0, 0, "10.521"},
        {105000, kMarkTime, 1, 0, 0, "10.5"},
        {105000, kMarkTime, 0, 0, 0, "10.50"},
        {600000, kMarkTime, 0, 0, 0, "1:00.00"},
        {2453000, kMarkTime, 1, 0, 0, "4:05.3"},
        {37230000, kMarkTime, 0, 0, 0, "1:02:03.00"},
        {105200, kMarkTime, 2, kMarkMetric, 0, "Invalid Request."},
        {112, kMarkHeight, 0, 0, 0, "xxo"},
        {200, kMarkHeight, 0, 0, 0, "o"},
        {130, kMarkHeight, 0, 0, 0, "xp"},
        {111, kMarkHeight, 0, 0, 0, "xxx"},
        {140, kMarkHeight, 0, 0, 0, "(invalid)"},
        {1000, kMarkHeight, 0, 0, 0, "(invalid)"},
        {1015, kMarkWind, 0, 0, 0, "+1.5"},
        {15, kMarkWind, 0, 0, 0, "-1.5"},
        {1000, kMarkWind, 0, 0, 0, "+0.0"},
        {1015, kMarkNone, 0, kMarkWind, 0, "+1.5"},
        {1015, kMarkMetric, 0, kMarkWind, 0, "Invalid Request."},
    };
    for (const SCase& c : cases) {
        // With nDigits at 0 a time is written with its own digits, and with hundredths if it has
        // none: 105000 gives "10.5" with one digit and "10.50" with zero.
        CMark m(c.nValue, c.nType, c.nOwnDigits);
        EXPECT_EQ(Text(m, c.nOut, c.nDigits), c.szText)
            << c.nValue << " type " << c.nType << " out " << c.nOut;
    }
}

// The HTML form writes feet and inches with their signs and the quarters as fraction entities: 985
// is 20 * 48 + 6 * 4 + 1, so one quarter follows the six inches. A whole inch gets no fraction.
// Metric output, statuses and times read as in the plain form.
TEST(MarkFormat, HtmlDistances) {
    struct SCase {
        int nValue, nType, nOut;
        const char* szText;
    } cases[] = {
        {984, kMarkEnglish, 0, "20'6\""},
        {985, kMarkEnglish, 0, "20'6&frac14;\""},
        {986, kMarkEnglish, kMarkEnglish, "20'6&frac12;\""},
        {987, kMarkEnglish, 0, "20'6&frac34;\""},
        {625, kMarkMetric, kMarkEnglish, "20'6\""},
        {984, kMarkEnglish, kMarkMetric, "6.24"},
        {kMarkFoul, kMarkEnglish, 0, "FOUL"},
        {105200, kMarkTime, 0, "10.52"},
    };
    for (const SCase& c : cases) {
        char buf[kMarkTextSize];
        // The two digits matter only to the time in the table; distances and statuses ignore them.
        CMark m(c.nValue, c.nType, 2);
        EXPECT_STREQ(m.FormatHtml(buf, c.nOut), c.szText) << c.nValue;
    }
}

// A unit found in the text wins over the type of the cell: "6.25m" typed into an English cell
// becomes 625 cm. Status words are matched by how they begin and depend on the type, so "N" is no
// mark for a distance but gives nothing for a height or a wind.
TEST(MarkFormat, ParseStatusWordsAndUnits) {
    struct SCase {
        const char* szText;
        // nMode is the number of decimals assumed in digits typed without separators: "1052" is
        // 10.52 with 2, 1:05.2 with 1 and 10:52 with 0. nMinSeconds is the shortest time to
        // expect: with 60, "4.05" cannot be seconds and is read as 4:05.
        int nType, nMode, nMinSeconds;
        // True does not mean that a mark was found. "H" as a time returns true with the value 0,
        // just as empty text and a null pointer do. False is for text that starts to make sense
        // and then breaks a rule or overflows, such as 999 hours.
        bool bOk;
        int nValue, nResultType, nDigits;
    } cases[] = {
        {"scratch", kMarkTime, 2, 0, true, kMarkDidNotStart, kMarkTime, -1},
        {"DNS", kMarkTime, 2, 0, true, kMarkDidNotStart, kMarkTime, -1},
        {"ds", kMarkMetric, 2, 0, true, kMarkDidNotStart, kMarkMetric, -1},
        {"dnf", kMarkTime, 2, 0, true, kMarkDidNotFinish, kMarkTime, -1},
        {"DF", kMarkTime, 2, 0, true, kMarkDidNotFinish, kMarkTime, -1},
        {"f", kMarkEnglish, 2, 0, true, kMarkFoul, kMarkEnglish, -1},
        {"fs", kMarkTime, 2, 0, true, kMarkFalseStart, kMarkTime, -1},
        {"dq", kMarkTime, 2, 0, true, kMarkDisqualified, kMarkTime, -1},
        {"Q", kMarkTime, 2, 0, true, kMarkDisqualified, kMarkTime, -1},
        {"N", kMarkMetric, 2, 0, true, kMarkNoMark, kMarkMetric, -1},
        {"N", kMarkHeight, 2, 0, true, 0, kMarkHeight, -1},  // no status for heights
        {"N", kMarkWind, 2, 0, true, 0, kMarkWind, -1},
        {"nh", kMarkMetric, 2, 0, true, kMarkNoMark, kMarkMetric, -1},  // "N" comes first
        {"H", kMarkMetric, 2, 0, true, kMarkNoHeight, kMarkMetric, -1},
        {"H", kMarkTime, 2, 0, true, 0, kMarkTime, 0},
        {"pass", kMarkMetric, 2, 0, true, kMarkPass, kMarkMetric, -1},
        {"P", kMarkTime, 2, 0, true, 0, kMarkTime, 0},
        {"ph", kMarkNone, 2, 0, true, 300, kMarkHeight, -1},  // an 'h': height attempts
        {"nwi", kMarkWind, 2, 0, true, kMarkNoWindInfo, kMarkWind, -1},
        {"-0.0", kMarkWind, 2, 0, true, kMarkNoWindInfo, kMarkWind, -1},
        // As the entry pages send them, with the wind letter.
        {"nwiw", kMarkWind, 2, 0, true, kMarkNoWindInfo, kMarkWind, -1},
        {"-0.0w", kMarkWind, 2, 0, true, kMarkNoWindInfo, kMarkWind, -1},
        {"+2.03w", kMarkWind, 2, 0, true, 1021, kMarkWind, -1},
        {"6.25m", kMarkEnglish, 2, 0, true, 625, kMarkMetric, -1},
        {"20-06", kMarkMetric, 2, 0, true, 984, kMarkEnglish, -1},
        {"20", kMarkEnglish, 2, 0, true, 960, kMarkEnglish, -1},
        {"20\"", kMarkEnglish, 2, 0, true, 80, kMarkEnglish, -1},
        {"200625", kMarkEnglish, 2, 0, true, 985, kMarkEnglish, -1},
        {"", kMarkEnglish, 2, 0, true, 0, kMarkEnglish, -1},
        {"", kMarkTime, 2, 0, true, 0, kMarkTime, 0},
        {"", kMarkWind, 2, 0, true, 0, kMarkWind, -1},
        {nullptr, kMarkMetric, 2, 0, true, 0, kMarkMetric, -1},
        {"6.25", kMarkNone, 2, 0, true, 0, kMarkNone, -1},
        {"xxo", kMarkNone, 2, 0, true, 112, kMarkHeight, -1},
        {"1:02.5", kMarkNone, 2, 0, true, 625000, kMarkTime, 1},
        {"4:05.3", kMarkTime, 2, 0, true, 2453000, kMarkTime, 1},
        {"1:02:03", kMarkTime, 2, 0, true, 37230000, kMarkTime, 0},
        {"1052", kMarkTime, 2, 0, true, 105200, kMarkTime, 2},
        {"1052", kMarkTime, 1, 0, true, 652000, kMarkTime, 1},
        {"1052", kMarkTime, 0, 0, true, 6520000, kMarkTime, 0},
        {"4.05", kMarkTime, 2, 60, true, 2450000, kMarkTime, 0},
        {"4.05", kMarkTime, 2, 0, true, 40500, kMarkTime, 2},
        {"999:00:00", kMarkTime, 2, 0, false, kMarkInvalid, kMarkTime, 0},
        {"-2\"", kMarkEnglish, 2, 0, false, kMarkInvalid, kMarkEnglish, -1},  // not DNS
        {"12345678", kMarkEnglish, 2, 0, false, kMarkInvalid, kMarkEnglish, -1},
        {"xxxx", kMarkHeight, 2, 0, false, kMarkInvalid, kMarkHeight, -1},
        {"-1.5", kMarkWind, 2, 0, true, 15, kMarkWind, -1},
    };
    for (const SCase& c : cases) {
        CMark m;
        // The -1 shows whether Parse touched the digits. It sets them when it reads the text as a
        // time and leaves them alone for statuses and every other type.
        m.m_nDigits = -1;
        // The message replaces a null text with a word, since a null char pointer must not be
        // streamed.
        EXPECT_EQ(m.Parse(c.szText, c.nType, c.nMode, c.nMinSeconds), c.bOk)
            << (c.szText ? c.szText : "null");
        EXPECT_EQ(m.m_nValue, c.nValue) << (c.szText ? c.szText : "null") << " type " << c.nType;
        EXPECT_EQ(m.m_nType, c.nResultType) << (c.szText ? c.szText : "null");
        EXPECT_EQ(m.m_nDigits, c.nDigits) << (c.szText ? c.szText : "null");
    }
}

// A trial typed as a field card writes it, into a cell of its unit (the
// type) or with the unit letter the entry pages put after it (no type).  In
// a jump or a throw "X" is a foul and "-" a pass; "ND" (no distance) is the
// no-mark status, as every word from "N" is.  A height series, a time or a
// wind is no distance: unreadable there, never a mark that outranks every
// distance.
TEST(MarkFormat, FieldCardSignsInJumpsAndThrows) {
    // The same sign means different things by type: "X" is a foul in a distance cell but a first
    // miss, 100, at a height, and "-" is a pass in both, stored as a status for the one and as
    // attempt digit 3 for the other.
    struct SCase {
        const char* szText;
        int nType;
        bool bOk;
        // A refused text still leaves the type it was taken for, so "xxo" in a metric cell ends as
        // an invalid height. A status with only a unit letter, such as "Xm", keeps the type none,
        // and the caller has to know the unit from elsewhere.
        int nValue, nResultType;
    } cases[] = {
        {"X", kMarkMetric, true, kMarkFoul, kMarkMetric},
        {"x", kMarkEnglish, true, kMarkFoul, kMarkEnglish},
        {" X ", kMarkMetric, true, kMarkFoul, kMarkMetric},
        {"F", kMarkMetric, true, kMarkFoul, kMarkMetric},
        {"foul", kMarkEnglish, true, kMarkFoul, kMarkEnglish},
        {"-", kMarkMetric, true, kMarkPass, kMarkMetric},
        {"-", kMarkEnglish, true, kMarkPass, kMarkEnglish},
        {"P", kMarkMetric, true, kMarkPass, kMarkMetric},
        {"p", kMarkEnglish, true, kMarkPass, kMarkEnglish},
        {"ND", kMarkMetric, true, kMarkNoMark, kMarkMetric},
        {"nd", kMarkEnglish, true, kMarkNoMark, kMarkEnglish},
        // As the classic entry page posts them: the text, then the unit letter.
        {"Xm", kMarkNone, true, kMarkFoul, kMarkNone},
        {"xe", kMarkNone, true, kMarkFoul, kMarkNone},
        {"-m", kMarkNone, true, kMarkPass, kMarkNone},
        {"-e", kMarkNone, true, kMarkPass, kMarkNone},
        {"Fm", kMarkNone, true, kMarkFoul, kMarkNone},
        {"FOULm", kMarkNone, true, kMarkFoul, kMarkNone},
        {"Pe", kMarkNone, true, kMarkPass, kMarkNone},
        {"NDm", kMarkNone, true, kMarkNoMark, kMarkNone},
        {"6.05m", kMarkNone, true, 605, kMarkMetric},
        {"20-06e", kMarkNone, true, 984, kMarkEnglish},
        // Not a distance: refused in a distance cell or after a distance letter.
        {"XX", kMarkMetric, false, kMarkInvalid, kMarkHeight},
        {"xxo", kMarkMetric, false, kMarkInvalid, kMarkHeight},
        {"xom", kMarkNone, false, kMarkInvalid, kMarkHeight},
        {"ph", kMarkMetric, false, kMarkInvalid, kMarkHeight},
        {"1:02.5", kMarkMetric, false, kMarkInvalid, kMarkTime},
        {"1:02.5m", kMarkNone, false, kMarkInvalid, kMarkTime},
        {"1.5w", kMarkEnglish, false, kMarkInvalid, kMarkWind},
        {"--", kMarkMetric, false, kMarkInvalid, kMarkEnglish},
        // At a height the card's "X" is a miss and its "-" a pass, as "p".
        {"X", kMarkNone, true, 100, kMarkHeight},
        {"xh", kMarkNone, true, 100, kMarkHeight},
        {"X", kMarkHeight, true, 100, kMarkHeight},
        {"-h", kMarkNone, true, 300, kMarkHeight},
        {"-", kMarkHeight, true, 300, kMarkHeight},
        // Elsewhere "-" is no sign.
        {"-", kMarkNone, false, kMarkInvalid, kMarkEnglish},
        {"xh", kMarkMetric, false, kMarkInvalid, kMarkHeight},
        {"-h", kMarkEnglish, false, kMarkInvalid, kMarkEnglish},
    };
    for (const SCase& c : cases) {
        // Names the text and the type in each failure of the four checks below.
        SCOPED_TRACE(std::string(c.szText) + " type " + std::to_string(c.nType));
        CMark m;
        EXPECT_EQ(m.Parse(c.szText, c.nType, 2, 0), c.bOk);
        EXPECT_EQ(m.m_nValue, c.nValue);
        EXPECT_EQ(m.m_nType, c.nResultType);
        // The check made before a submit and the parse itself must agree on these texts, or a page
        // would accept a trial that is then stored as invalid.
        EXPECT_EQ(IsReadableMarkText(c.szText, c.nType, 2), c.bOk);
    }
}

// What reads as typed, as the results submit and the conversion endpoint
// take it: a value, a status, or nothing at all; not a text that says
// something and gives nothing.
TEST(MarkFormat, ReadableMarkTexts) {
    // A lone unit letter counts as an empty cell and is readable. "20.00" without type or letter
    // is not: it could be a time or a distance, so it says something and yields no mark.
    struct SCase {
        const char* szText;
        int nType;
        bool bReadable;
    } cases[] = {
        {"", kMarkNone, true},      {"i", kMarkNone, true},         {"m", kMarkNone, true},
        {"w", kMarkWind, true},     {"10.95t", kMarkNone, true},    {"DNSi", kMarkNone, true},
        {"20.00", kMarkNone, false}, {"zzm", kMarkNone, false},     {"windyw", kMarkWind, false},
        {"abc", kMarkMetric, false}, {"6.0.0m", kMarkNone, true},   {"12345678e", kMarkNone, false},
    };
    for (const SCase& c : cases) EXPECT_EQ(IsReadableMarkText(c.szText, c.nType, 2), c.bReadable) << c.szText;
}

// Whole numbers are metres, so "6" is 600. Decimals beyond the second are cut and not rounded, so
// "6.255" stays 625.
TEST(MarkFormat, ParseMetricKeepsCentimetresAfterThePoint) {
    struct SCase {
        const char* szText;
        // 0 means that the text does not begin as a number, as "abc" or "-6"; -1 means that it
        // does but then breaks off or grows too large. The limit is exact: 21474836.47 m is the
        // largest int in centimetres, and one centimetre more is refused.
        int nCm;
    } cases[] = {
        {"6.255", 625},      {"6.050", 605},      {"6.5 ", 650},
        {"6.25", 625},       {".5", 50},          {".25", 25},
        {"6.5", 650},        {"6", 600},          {"6.", 600},
        {"6m", 600},         {"6.25M", 625},      {"", 0},
        {"abc", 0},          {"-6", 0},           {"6.x", -1},
        {"6 .25", -1},       {"99999999999", -1}, {"21474836.47", 2147483647},
        {"21474836.48", -1},
    };
    for (const SCase& c : cases) EXPECT_EQ(ParseMetric(c.szText), c.nCm) << c.szText;
}

// With a separator the parts are feet and inches, and a lone whole number is feet, so "20" is 960.
// A number with a decimal point is inches: "6.25" is 6 * 4 + 1 = 25.
TEST(MarkFormat, ParseEnglishShapes) {
    struct SCase {
        const char* szText;
        // Digits without separators are split from the right into hundredths of an inch, two
        // digits of inches, and feet: "20625" is 2-06.25, or 96 + 24 + 1 = 121. With four digits
        // there are no feet, so "2006" is 20.06 inches, cut to 80 quarters. Eight digits are
        // refused. A stray letter stops the splitting: "2006x" is 2006 feet.
        int nQuarters;
    } cases[] = {
        {"6.25", 25},     {"6.5", 26},           {"6.75", 27},  {"20-06.25", 985}, {"20-06.5", 986},
        {"20-06", 984},   {"20 6", 984},         {"20'6", 984}, {"20", 960},       {"20\"", 80},
        {"20'", 960},     {"200625", 985},       {"2006", 80},  {"20625", 121},    {"1200625", 5785},
        {"12345678", -1}, {"20-06e", 984},       {"", 0},       {"x", 0},          {"-2\"", -1},
        {"2006x", 96288}, {"99999999999-0", -1},
    };
    for (const SCase& c : cases) EXPECT_EQ(ParseEnglish(c.szText), c.nQuarters) << c.szText;
}

// Both parsers return 0 for text that holds nothing of their kind and -1 for text that breaks a
// rule, such as a fourth attempt or a second minus sign.
TEST(MarkFormat, ParseHeightAttemptsAndWind) {
    struct SCase {
        const char* szText;
        int nValue;
    } heights[] = {
        {"xxo", 112}, {"xp", 130},  {"xxx", 111},  {"o", 200},    {"0", 200},  {"XXO", 112}, {"p", 300},
        {"", 0},      {"xxxx", -1}, {"xxoh", 112}, {"xxoxh", -1}, {"-xo", 12}, {"N", 0},
    };
    // A zero counts as a clearance, and case does not matter. A leading "-" fills its place with
    // the digit 0, so "-xo" is 012, which is 12.
    for (const SCase& c : heights) EXPECT_EQ(ParseHeightAttempts(c.szText), c.nValue) << c.szText;
    // Rounding goes up on the signed value before it is stored: +2.01 becomes 2.1 and 1021, while
    // -2.03 becomes -2.0 and 20. -0.05 rounds to zero and must be stored as 1000, because 0 would
    // mean that no wind was entered.
    SCase winds[] = {
        {"-1.5", 15},  {"2", 1020}, {"+0.0", 1000}, {"0", 1000}, {".5", 1005},        {"+1.25", 1013},
        {"  -0.3", 3}, {"x", 0},    {"", 0},        {"--5", -1}, {"99999999999", -1},
        // Rounded up to the next tenth, towards the positive.
        {"+2.00", 1020}, {"+2.01", 1021}, {"+2.09", 1021}, {"+1.99", 1020}, {"+2.03", 1021},
        {"+0.05", 1001}, {"-0.05", 1000}, {"-2.03", 20}, {"-2.00w", 20}, {"1.2w", 1012},
    };
    for (const SCase& c : winds) EXPECT_EQ(ParseWind(c.szText), c.nValue) << c.szText;
    char buf[kMarkTextSize];
    // A headwind survives the way through the number and back to text.
    EXPECT_STREQ(FormatWind(ParseWind("-1.5"), buf), "-1.5");
    EXPECT_STREQ(FormatWind(-1, buf), "Invalid.");
}

// The result is in ten-thousandths of a second: 10000 for a second, 600000 for a minute and
// 36000000 for an hour. -1 marks a time that cannot be, such as a second 60 after a minute, and 0
// a text that gives no time at all.
TEST(MarkFormat, ParseTimeShapes) {
    struct SCase {
        const char* szText;
        // Digits without separators are split from the right, first nMode decimals and then pairs:
        // "12345" is 1:23.45 with mode 2 and 1:23:45 with mode 0. A single digit is whole seconds,
        // so "5" is 5 s and not 0.05. Too many digits for the mode, or an unknown mode, give 0 and
        // not -1.
        int nMode, nMinSeconds;
        // nDigits is how many decimals the entry had, or the mode's number for digits without
        // separators. It falls to 0 when a point is read as a colon: "10.5" with a minimum of 60
        // is 10:05.
        int nValue, nDigits;
    } cases[] = {
        {"10.5", 2, 0, 105000, 1},
        {"10.52", 2, 0, 105200, 2},
        {"10.5234", 2, 0, 105234, 4},
        {"10.52345", 2, 0, 105234, 4},  // digits clamp to four
        {".5", 2, 0, 5000, 1},
        {"10.", 2, 0, 100000, 2},  // a lone final point goes; packed digits
        {"10.52t", 2, 0, 105200, 2},
        {"1:02:03.45", 2, 0, 37234500, 2},
        {"1-02-03", 2, 0, 37230000, 0},
        {"4 05", 2, 0, 2450000, 0},
        {"4.05.3", 2, 0, 2453000, 1},  // keypad entry without a colon
        {"10.5", 2, 60, 6050000, 0},   // below the minimum: points become colons
        {"59.99", 2, 60, -1, 0} /* 59:99: no second 99 after a minute separator */,
        {"1:60.00", 2, 0, -1, 2}, {"1:59.99", 2, 0, 1199900, 2}, {"1:60:00", 2, 0, -1, 0},
        {"1:59:59", 2, 0, 36000000 + 59 * 600000 + 59 * 10000, 0},
        {"1:05.2", 2, 60, 652000, 1},
        {"5", 2, 0, 50000, 2},
        {"105", 2, 0, 10500, 2},
        {"12345", 2, 0, 834500, 2},
        {"123456", 2, 0, 7545600, 2},
        {"1234567", 2, 0, 50256700, 2},
        {"12345678", 2, 0, 452967800, 2},
        {"105", 1, 0, 105000, 1},
        {"123456", 1, 0, 50256000, 1},
        {"12345678", 1, 0, 0, 0},
        {"105", 0, 0, 650000, 0},
        {"12345", 0, 0, 1 * 36000000 + 23 * 600000 + 45 * 10000, 0},
        {"1234567", 0, 0, 0, 0},
        {"1052", 7, 0, 0, 0},
        {"abc", 2, 0, 0, 0},
        {"", 2, 0, 0, 0},
        {"999:00:00", 2, 0, -1, 0},
        {"-5.2", 2, 0, -1, 0},
    };
    for (const SCase& c : cases) {
        // No row expects -1, so the parser has to write the digits each time, also when it fails.
        int nDigits = -1;
        EXPECT_EQ(ParseTime(c.szText, &nDigits, c.nMode, c.nMinSeconds), c.nValue)
            << c.szText << " mode " << c.nMode;
        EXPECT_EQ(nDigits, c.nDigits) << c.szText << " mode " << c.nMode;
    }
}

// A comma followed by exactly two digits and nothing more is a decimal
// comma; every other comma separates as before.
TEST(MarkFormat, ParseTimeDecimalComma) {
    // The decimal comma is recognised by its place at the end, and a final "t" does not disturb
    // it. Even a blank after the digits does: "10,52 " is ten minutes and 52 seconds, 6520000,
    // while "10,52" is 105200.
    struct SCase {
        const char* szText;
        // The mode does not change a decimal comma, since the text has a separator. The minimum
        // still applies afterwards, so "4,05" with 60 becomes 4:05.
        int nMode, nMinSeconds;
        int nValue, nDigits;
    } cases[] = {
        {"10,52", 2, 0, 105200, 2},
        {"10,52", 0, 0, 105200, 2},
        {"10,52t", 2, 0, 105200, 2},  // as the classic page posts it
        {"9,87", 2, 0, 98700, 2},
        {"59,99", 2, 0, 599900, 2},
        {"1:10,52", 2, 0, 705200, 2},   // a minute before it
        {"4,05", 2, 60, 2450000, 0},    // below the minimum: read as 4:05, like 4.05
        // Everything else as before.
        {"10,5", 2, 0, 6050000, 0},      // minutes and seconds
        {"10,523", 2, 0, -1, 0},         // no second 523 after a minute separator
        {"1,10,52", 2, 0, 36000000 + 10 * 600000 + 520000, 0},  // hours, minutes, seconds
        {"10,52.3", 2, 0, 6520000 + 3000, 1},
        {"10,52 ", 2, 0, 6520000, 0},
        {",52", 2, 0, 0, 0},
        {"10,5a", 2, 0, 6050000, 0},
    };
    for (const SCase& c : cases) {
        int nDigits = -1;
        EXPECT_EQ(ParseTime(c.szText, &nDigits, c.nMode, c.nMinSeconds), c.nValue) << c.szText;
        EXPECT_EQ(nDigits, c.nDigits) << c.szText;
    }
    // Every parser of typed times goes through it: a page's mark, in any
    // type that reads as a time.
    for (int nType : {kMarkTime, kMarkNone}) {
        CMark m;
        // Without a cell type the text needs its letter "t" to be taken for a time.
        EXPECT_TRUE(m.Parse(nType == kMarkTime ? "10,52" : "10,52t", nType, 2, 0));
        EXPECT_EQ(m.m_nValue, 105200);
        EXPECT_EQ(m.m_nType, kMarkTime);
        EXPECT_EQ(m.m_nDigits, 2);
    }
}

// Classification looks at the text first and falls back on the type of the cell, so "6.25" stays
// English in an English cell. Time and wind cells do not give way: "6m" in a time cell is still a
// time.
TEST(MarkFormat, ClassifyAndSmallHelpers) {
    struct SCase {
        const char* szText;
        int nType, nResult;
    } cases[] = {
        {"1:02", kMarkMetric, kMarkTime},     {"xo", kMarkMetric, kMarkHeight},
        {"6.25m", kMarkEnglish, kMarkMetric}, {"20'6", kMarkMetric, kMarkEnglish},
        {"20-6", kMarkMetric, kMarkEnglish},  {"12.5t", kMarkMetric, kMarkTime},
        {"1.5w", kMarkMetric, kMarkWind},     {"6.25", kMarkEnglish, kMarkEnglish},
        {"6m", kMarkTime, kMarkTime},         {"xo", kMarkWind, kMarkWind},
    };
    for (const SCase& c : cases) EXPECT_EQ(ClassifyMarkText(c.szText, c.nType), c.nResult) << c.szText;

    int f, i, q;
    SplitQuarterInches(985, &f, &i, &q);
    // Packs the three outputs into one number: 20 feet, 6 inches and 1 quarter give 2000 + 60 + 1.
    EXPECT_EQ(f * 100 + i * 10 + q, 2061);
    // The inverse of the split above, 20 * 48 + 6 * 4 + 1.
    EXPECT_EQ(FeetInchesToQuarterInches(20, 6, 1), 985);
    // Passes and dashes are no attempt, so only an x or an o counts, and only among the first
    // three characters: the o in "pppo" comes fourth and is ignored.
    EXPECT_TRUE(HasClearOrMiss("--x"));
    EXPECT_FALSE(HasClearOrMiss("ppp"));
    EXPECT_FALSE(HasClearOrMiss("pppo"));
    // A clearance is an o of either case; misses alone or an empty text have none.
    EXPECT_TRUE(HasClearance("xxO"));
    EXPECT_FALSE(HasClearance("xxx"));
    EXPECT_FALSE(HasClearance(""));
    EXPECT_TRUE(IsDigitChar('7'));
    EXPECT_FALSE(IsDigitChar('a'));
}

TEST(MarkFormat, LongInputIsReadFromItsFirst128Characters) {
    // The text is 305 characters long, but the time stands at its start, so the cut drops only
    // blanks.
    std::string sLong = "10.52" + std::string(300, ' ');
    int nDigits = 0;
    EXPECT_EQ(ParseTime(sLong.c_str(), &nDigits, 2, 0), 105200);
    // Even after the cut 128 nines remain, far more than any of the number types can hold, so each
    // parser has to notice the overflow while it reads.
    std::string sDigits(400, '9');
    EXPECT_EQ(ParseMetric(sDigits.c_str()), -1);
    EXPECT_EQ(ParseEnglish(sDigits.c_str()), -1);
    EXPECT_EQ(ParseWind(sDigits.c_str()), -1);
    EXPECT_EQ(ParseTime(sDigits.c_str(), &nDigits, 2, 0), 0);  // too long for packed digits
    // Twenty nines do not fit even in 64 bits, so checking the finished number would be too late.
    // The texts put the oversized part before, after and between separators, and with a minus
    // sign, to reach each place where a part is read.
    for (const char* sz : {"99999999999999999999:1", "1:99999999999999999999", "99999999999999999999.5",
                           "-99999999999999999999:1:1.5", "99999999999999999999-1"}) {
        EXPECT_EQ(ParseTime(sz, &nDigits, 2, 60), -1) << sz;
        EXPECT_EQ(ParseEnglish(sz), -1) << sz;
    }
    CMark m;
    // As a height each nine would be an attempt, and a height has room for three.
    EXPECT_FALSE(m.Parse(sDigits.c_str(), kMarkHeight, 2, 0));
}
