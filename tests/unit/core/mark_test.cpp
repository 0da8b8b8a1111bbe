// Marks: unit conversion, the better-than order, copies and the file image.
#include "core/mark.h"

#include <gtest/gtest.h>

#include <string>

#include "core/array.h"
#include "core/markformat.h"

// Quarter inches become centimetres as q * 127 / 200 and centimetres become quarter inches as cm *
// 200 / 127, both cut to a whole number. A trip there and back can therefore lose a unit: 625 cm
// gives 984 quarters, and 984 quarters give 624 cm.
TEST(Mark, UnitConversions) {
    struct SCase {
        int nIn;
        int nCm;
    } toCm[] = {// Rounded down: never more than was measured.  7-03 is 2.2098 m.
                {1, 0}, {2, 1}, {4, 2}, {984, 624}, {348, 220}, {0, 0},
                // Exact centimetres at the quarter-inch boundaries: 200 q = 127 cm.
                {200, 127}, {199, 126}, {1000, 635}, {2147483647, 1363652115}};
    // The largest int multiplied by 127 does not fit in 32 bits, so the last row fails if the
    // product is formed in a plain int.
    for (const SCase& c : toCm) EXPECT_EQ(QuarterInchesToCm(c.nIn), c.nCm) << c.nIn;
    // The struct is reused the other way round: here nIn is centimetres and nCm holds the expected
    // quarter inches. The last row would come to about 3.38 billion, more than an int holds, so
    // the result stays at the largest int instead of wrapping.
    SCase toQuarters[] = {// Rounded down to the quarter inch: 18.40 m is 60-04.25.
                          {625, 984}, {100, 157}, {2, 3}, {1840, 2897}, {127, 200}, {126, 198},
                          {0, 0}, {2147483647, 2147483647}};
    for (const SCase& c : toQuarters) EXPECT_EQ(CmToQuarterInches(c.nIn), c.nCm) << c.nIn;

    // A status is a code and not a measure, so a conversion changes the unit and must leave the
    // value unscaled; a scaled foul would turn into some other code or a distance.
    CMark foul(kMarkFoul, kMarkMetric);
    CMark english = foul.ConvertTo(kMarkEnglish);
    EXPECT_EQ(english.m_nValue, kMarkFoul);
    EXPECT_EQ(english.m_nType, kMarkEnglish);
    // A time has no metric form, so the request leaves its type and value alone. The digits are
    // not carried over, though: 2 goes in and 0 comes out.
    CMark time(105200, kMarkTime, 2);
    CMark same = time.ConvertTo(kMarkMetric);
    EXPECT_EQ(same.m_nType, kMarkTime);
    EXPECT_EQ(same.m_nValue, 105200);
    EXPECT_EQ(same.m_nDigits, 0);
}

// The operators rank marks: a < b says that a is the better one, so an ascending sort puts the
// best first. For a time that is the smaller value, for a distance or a wind the larger one. An
// empty time of 0 must lose to a real time although its number is smaller.
TEST(Mark, ComparisonsMeanBetterThan) {
    struct SCase {
        CMark a;
        CMark b;
        // Exactly one of the three is true in each row, since two marks are either tied or ranked.
        bool bEqual, bLess, bGreater;
    } cases[] = {
        {CMark(105200, kMarkTime), CMark(106000, kMarkTime), false, true, false},  // faster is better
        {CMark(105200, kMarkTime), CMark(0, kMarkTime), false, true, false},       // a time beats none
        {CMark(0, kMarkTime), CMark(105200, kMarkTime), false, false, true},
        {CMark(105200, kMarkTime), CMark(kMarkDidNotFinish, kMarkTime), false, true, false},
        {CMark(105200, kMarkTime), CMark(105200, kMarkTime, 3), true, false, false},  // digits play no part
        {CMark(700, kMarkMetric), CMark(650, kMarkMetric), false, true, false},  // farther is better
        {CMark(600, kMarkMetric), CMark(kMarkFoul, kMarkMetric), false, true, false},
        {CMark(kMarkFoul, kMarkMetric), CMark(kMarkNoMark, kMarkMetric), false, true, false},
        {CMark(1015, kMarkWind), CMark(1020, kMarkWind), false, false, true},
        {CMark(100, kMarkTime), CMark(600, kMarkMetric), false, true, false},  // higher code counts as less
        {CMark(600, kMarkMetric), CMark(100, kMarkTime), false, false, true},
    };
    // The rows carry no name, so the index is printed to find a failing one.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const SCase& c = cases[i];
        EXPECT_EQ(c.a == c.b, c.bEqual) << i;
        EXPECT_EQ(c.a != c.b, !c.bEqual) << i;
        EXPECT_EQ(c.a < c.b, c.bLess) << i;
        EXPECT_EQ(c.a > c.b, c.bGreater) << i;
    }
}

// English and metric distances compare exactly (a quarter inch is 0.635 cm),
// with the same answer in both orders; each case is checked both ways.
TEST(Mark, DistancesCompareExactlyAcrossUnits) {
    // This mark lies between the two English marks below, which are a single quarter inch apart.
    // That makes it the tightest test of a comparison across units.
    const CMark metre1840(1840, kMarkMetric);
    // 60 * 48 + 4 * 4 + 2 = 2898 quarters. Compared exactly, 2898 * 127 = 368046 beats 1840 * 200
    // = 368000; cut to whole centimetres first, it would be 1840 and a false tie.
    const CMark feet60_0450(FeetInchesToQuarterInches(60, 4, 2), kMarkEnglish);  // 18.4023 m
    // One quarter less, 2897 * 127 = 367919, already falls short of 368000.
    const CMark feet60_0425(FeetInchesToQuarterInches(60, 4, 1), kMarkEnglish);  // 18.3960 m
    struct SCase {
        const char* szWhat;
        CMark better;
        CMark worse;  // equal to better when bTie
        bool bTie;
    } cases[] = {
        {"60-04.50 beats 18.40 m", feet60_0450, metre1840, false},
        {"18.40 m beats 60-04.25", metre1840, feet60_0425, false},
        // 25-05.50 is 7.7597 m: shown as 7.75, and short of 7.76 m.
        {"7.76 m beats 25-05.50", CMark(776, kMarkMetric), CMark(FeetInchesToQuarterInches(25, 5, 2), kMarkEnglish),
         false},
        {"25-05.50 beats 7.75 m", CMark(FeetInchesToQuarterInches(25, 5, 2), kMarkEnglish), CMark(775, kMarkMetric),
         false},
        // 50 inches are exactly 1.27 m, 100 feet exactly 30.48 m: true ties.
        {"4-02 ties 1.27 m", CMark(FeetInchesToQuarterInches(4, 2, 0), kMarkEnglish), CMark(127, kMarkMetric), true},
        {"100-00 ties 30.48 m", CMark(FeetInchesToQuarterInches(100, 0, 0), kMarkEnglish), CMark(3048, kMarkMetric),
         true},
        {"a quarter inch beats nothing", CMark(1, kMarkEnglish), CMark(0, kMarkMetric), false},
        {"nothing ties nothing", CMark(0, kMarkEnglish), CMark(0, kMarkMetric), true},
        {"a centimetre beats a foul", CMark(1, kMarkMetric), CMark(kMarkFoul, kMarkEnglish), false},
        {"a foul ties a foul", CMark(kMarkFoul, kMarkEnglish), CMark(kMarkFoul, kMarkMetric), true},
        {"a foul beats no mark", CMark(kMarkFoul, kMarkMetric), CMark(kMarkNoMark, kMarkEnglish), false},
        // The largest marks of both units compare without overflow.
        {"the largest metric beats the largest English", CMark(2147483647, kMarkMetric),
         CMark(2147483647, kMarkEnglish), false},
    };
    // In a tie both < and > must be false in both orders. Otherwise < must hold from the better
    // side and > from the worse, and neither the wrong way round. Without this symmetry a sort
    // over mixed units could depend on the order of its input.
    for (const SCase& c : cases) {
        EXPECT_EQ(c.better == c.worse, c.bTie) << c.szWhat;
        EXPECT_EQ(c.worse == c.better, c.bTie) << c.szWhat;
        EXPECT_EQ(c.better != c.worse, !c.bTie) << c.szWhat;
        EXPECT_EQ(c.better < c.worse, !c.bTie) << c.szWhat;
        EXPECT_EQ(c.worse > c.better, !c.bTie) << c.szWhat;
        EXPECT_FALSE(c.worse < c.better) << c.szWhat;
        EXPECT_FALSE(c.better > c.worse) << c.szWhat;
    }
}

// The same entry is the same value in the same unit; an equal measure typed
// in another unit is another entry.
TEST(Mark, SameEntryMeansSameValueAndUnit) {
    // IsSameAs is narrower than ==. The pair 127 cm and 200 quarters ties under == in the test
    // above, where 200 quarters is written as 4-02, yet it is two different entries here. The
    // digits count in neither.
    struct SCase {
        CMark a;
        CMark b;
        bool bSame;
    } cases[] = {
        {CMark(775, kMarkMetric), CMark(775, kMarkMetric), true},
        {CMark(776, kMarkMetric), CMark(FeetInchesToQuarterInches(25, 5, 2), kMarkEnglish), false},
        {CMark(127, kMarkMetric), CMark(200, kMarkEnglish), false},  // exactly 1.27 m both
        {CMark(105200, kMarkTime, 2), CMark(105200, kMarkTime, 3), true},
        {CMark(105200, kMarkTime), CMark(105300, kMarkTime), false},
        {CMark(kMarkFoul, kMarkMetric), CMark(kMarkFoul, kMarkMetric), true},
        {CMark(kMarkFoul, kMarkMetric), CMark(kMarkNoMark, kMarkMetric), false},
    };
    // The answer must not depend on which of the two marks is asked.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].a.IsSameAs(cases[i].b), cases[i].bSame) << i;
        EXPECT_EQ(cases[i].b.IsSameAs(cases[i].a), cases[i].bSame) << i;
    }
}

// IsValid and IsInvalid are not opposites: a value of 0 is an empty mark and answers false to
// both. A status is valid even without a type, while a plain number such as 5 needs a known type.
TEST(Mark, ValidityTests) {
    struct SCase {
        CMark m;
        bool bValid, bInvalid;
        // The letter 'i' stands for no type and also for an unknown type code such as 9.
        char cType;
    } cases[] = {
        {CMark(0, kMarkMetric), false, false, 'm'},
        {CMark(kMarkDidNotStart, kMarkNone), true, false, 'i'},
        {CMark(kMarkInvalid, kMarkTime), false, true, 't'},
        {CMark(5, kMarkNone), false, true, 'i'},
        {CMark(kMarkNoMark, kMarkEnglish), true, false, 'e'},
        {CMark(112, kMarkHeight), true, false, 'h'},
        {CMark(1015, kMarkWind), true, false, 'w'},
        {CMark(5, 9), false, true, 'i'},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].m.IsValid(), cases[i].bValid) << i;
        EXPECT_EQ(cases[i].m.IsInvalid(), cases[i].bInvalid) << i;
        EXPECT_EQ(cases[i].m.GetTypeChar(), cases[i].cType) << i;
    }
}

TEST(Mark, CopyKeepsTheSourceWordAssignmentDoesNot) {
    CMark typed(105200, kMarkTime, 2);
    typed.m_nSource = kMarkSourceTyped;
    // Copy construction takes every field checked here, the source word included.
    CMark copy(typed);
    EXPECT_EQ(copy.m_nSource, kMarkSourceTyped);
    CMark timing(99, kMarkTime, 4);
    timing.m_nSource = kMarkSourceTiming;
    // Assignment brings over the value and the digits (4 becomes 2) but leaves the target's own
    // source word. Code that wants the source to follow has to set it after assigning.
    timing = typed;
    EXPECT_EQ(timing.m_nValue, 105200);
    EXPECT_EQ(timing.m_nDigits, 2);
    EXPECT_EQ(timing.m_nSource, kMarkSourceTiming);
}

// The array is written, compared with fixed bytes, loaded, written again and finally loaded from a
// cut file. The literals pin the layout, so a changed field order or record size fails here even
// if writing and reading still agree with each other.
TEST(Mark, ThreeMarksLoadFromTheirImages) {
    CDataArray<CMark> marks;
    marks.Add(CMark(625, kMarkMetric), nullptr);
    // Add returns the stored element, so the source word is set in the array itself.
    marks.Add(CMark(105200, kMarkTime, 2), nullptr)->m_nSource = kMarkSourceTyped;
    // The spare word gets a value other than zero to show that a load and a save carry it along
    // unread.
    marks.Add(CMark(kMarkFoul, kMarkEnglish), nullptr)->m_nSpare = 0x12345678;
    CTempFile file;
    CFileStream out(file.Get(), false);
    ASSERT_EQ(marks.Serialize(&out, false, nullptr), 1);
    std::string bytes = file.Bytes();
    // Eight bytes of header and three records of 32 bytes make 104.
    ASSERT_EQ(bytes.size(), 8u + 3 * 32);
    // The header is two 32-bit numbers, low byte first: the record size 32 and the count 3. The
    // length is given because the text contains zero bytes, at which a plain literal would end.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x20\0\0\0\3\0\0\0", 8));
    // The offset skips the header and the first record. The value 105200 is 0x00019AF0 and so
    // starts the second record as F0 9A 01 00.
    EXPECT_EQ(bytes.substr(8 + 32, 20), std::string("\xf0\x9a\x01\0\3\0\0\0\0\0\0\0\2\0\0\0\2\0\0\0", 20));

    CTempFile in(bytes);
    CFileStream sin(in.Get(), true);
    CDataArray<CMark> back;
    ASSERT_EQ(back.Serialize(&sin, true, nullptr), 1);
    // The load must take the whole image and leave nothing over.
    EXPECT_EQ(sin.BytesLeft(), 0u);
    ASSERT_EQ(back.GetSize(), 3);
    EXPECT_EQ(back.GetAt(1)->m_nSource, kMarkSourceTyped);
    EXPECT_EQ(back.GetAt(2)->m_nSpare, 0x12345678);

    CTempFile again;
    CFileStream sagain(again.Get(), false);
    back.Serialize(&sagain, false, nullptr);
    EXPECT_EQ(again.Bytes(), bytes);  // every byte round-trips

    // The header still announces three records, but the last one has only 31 of its 32 bytes.
    CTempFile shortFile(bytes.substr(0, 8 + 2 * 32 + 31));
    CFileStream sshort(shortFile.Get(), true);
    // A cut record makes the load return 0. What the array holds afterwards is not checked, so
    // nothing should rely on it.
    EXPECT_EQ(back.Serialize(&sshort, true, nullptr), 0);
}

// Results are published in hundredths (fully automatic) or tenths (hand),
// rounded up; the stored thousandths only decide ties.
TEST(Mark, PublishedTimes) {
    // The mark's own digits choose the rounding. With one digit the time is a hand time and goes
    // up to the next tenth, so 10.41 becomes 10.5. With 0, 2, 3 or 4 digits it is shown in
    // hundredths, so 10.405 becomes 10.41 and 59.996 carries into 1:00.00. Distances and winds are
    // not rounded this way.
    struct SCase {
        CMark mark;
        // 0 keeps the mark's own unit; another value converts first, as 625 cm to 984 quarters,
        // which is 20-06.00.
        int nOut;
        const char* szText;
    } cases[] = {
        {CMark(104050, kMarkTime, 3), 0, "10.41"},   {CMark(599960, kMarkTime, 3), 0, "1:00.00"},
        {CMark(104000, kMarkTime, 3), 0, "10.40"},   {CMark(490001, kMarkTime, 4), 0, "49.01"},
        {CMark(104000, kMarkTime, 1), 0, "10.4"},    {CMark(104100, kMarkTime, 1), 0, "10.5"},
        {CMark(105200, kMarkTime, 2), 0, "10.52"},   {CMark(2440000, kMarkTime, 0), 0, "4:04.00"},
        {CMark(625, kMarkMetric), kMarkEnglish, "20-06.00"}, {CMark(1021, kMarkWind), 0, "+2.1"},
    };
    for (const SCase& c : cases) {
        char sz[kMarkTextSize];
        EXPECT_STREQ(c.mark.FormatPublished(sz, c.nOut), c.szText) << c.mark.m_nValue;
    }
}
