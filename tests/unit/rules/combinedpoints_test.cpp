// Combined-event points: known marks of the tables, and what scores nothing.
#include "rules/combinedpoints.h"

#include <gtest/gtest.h>

#include "rules/scorefixture.h"

namespace {

// Each row looks up the part's index by its code and puts the mark through the formula for women
// or men. Besides full scores, it covers marks too slow or too short to score, a negative value in
// place of a time, and parts that one gender has no points for, such as 110H for women or 100H for
// men; these all give 0.
TEST(CombinedPoints, KnownMarks) {
    struct SCase {
        int nRow;  // 0 women, 1 men
        const char* szCode;
        CMark mark;
        int nPoints;
    };
    // Marks of type 1 count quarter inches: 348 / 4 = 87 inches, or 7-03. Rounding down matters:
    // 1222 is 305.5 inches, or 7.7597 m, which counts as 775 cm and gives 997, whereas 776 cm
    // gives 1000.
    const SCase aCases[] = {
        {1, "100", Time(10.395), 999},  {1, "100", Time(19.00), 0},     {1, "110H", Time(13.80), 1000},
        {1, "400", Time(46.17), 1000},  {1, "LJ", Cm(776), 1000},       {1, "LJ", Mark(1222, 1), 997},
        {1, "DT", Cm(5617), 1000},      {1, "1500", Time(233.79), 1000}, {1, "HJ", Cm(221), 1002},
        {1, "PV", Cm(529), 1001},       {1, "60", Time(6.68), 999},     {1, "60H", Time(7.93), 999},
        {1, "1000", Time(149.00), 1000}, {1, "200", Time(20.86), 1000}, {1, "SP", Cm(1000), 486},
        {1, "JT", Cm(7000), 889},     {1, "800", Time(110.0), 0},     {1, "100H", Time(13.0), 0},
        {0, "HJ", Cm(180), 978},        {0, "100H", Time(13.85), 1000}, {0, "200", Time(23.80), 1000},
        {0, "LJ", Cm(648), 1001},       {0, "SP", Cm(1707), 1000},      {0, "60H", Time(8.58), 1000},
        {0, "100", Time(11.76), 999},   {0, "400", Time(53.09), 999},   {0, "1500", Time(274.99), 1000},
        {0, "PV", Cm(406), 1000},       {0, "DT", Cm(5739), 1000},      {0, "60", Time(7.0), 0},
        {0, "110H", Time(13.0), 0},     {0, "1000", Time(150.0), 0},    {0, "800", Time(127.63), 1000},
        {1, "100", Mark(-4, 3), 0},     {1, "LJ", Cm(220), 0},          {1, "LJ", Cm(100), 0},
        // Typed in feet and inches: converted down to the centimetre, as
        // measured (7-03 is 2.2098 m, 25-05.50 is 7.7597 m, 16-09 is 5.1054 m).
        {1, "HJ", Mark(348, 1), 992},   {1, "PV", Mark(804, 1), 941},   {1, "HJ", Mark(352, 1), 1021},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(std::string(c.nRow ? "men " : "women ") + c.szCode + " " + std::to_string(c.mark.m_nValue));
        const int nIndex = FindCombinedPartCode(c.szCode);
        // An unknown code gives -1, which would make the formula return 0 and hide the real cause,
        // so the test stops here.
        ASSERT_GE(nIndex, 0);
        EXPECT_EQ(CombinedEventPointsFormula(c.nRow, nIndex, &c.mark), c.nPoints);
    }
}

TEST(CombinedPoints, OutOfRangeRowsAndCodesGiveNothing) {
    // Index 2 is the 100 metres, where 10.0 would score for men, so the zeros below come from the
    // bad row, index or null mark and not from the time.
    const CMark mark = Time(10.0);
    EXPECT_EQ(CombinedEventPointsFormula(2, 2, &mark), 0);
    EXPECT_EQ(CombinedEventPointsFormula(-1, 2, &mark), 0);
    // 17 is one past the index of "jav", checked below.
    EXPECT_EQ(CombinedEventPointsFormula(1, 17, &mark), 0);
    EXPECT_EQ(CombinedEventPointsFormula(1, -1, &mark), 0);
    EXPECT_EQ(CombinedEventPointsFormula(1, 2, nullptr), 0);
    EXPECT_EQ(FindCombinedPartCode("lj"), FindCombinedPartCode("LJ"));
    EXPECT_EQ(FindCombinedPartCode("jav"), 16);
    EXPECT_EQ(FindCombinedPartCode("TJ"), -1);
}

// The same 7.76 m goes through an event in the database, whose gender picks the table: 1000 for
// men, 1437 for women, and 0 for gender 3, which has no table.
TEST_F(ScoreTest, CombinedPartCodeAnyCaseAndGender) {
    struct SCase {
        int nGender;
        const char* szCode;
        int nPoints;
    };
    const SCase aCases[] = {{2, "lj", 1000}, {2, "Lj", 1000}, {3, "LJ", 0}, {2, "XX", 0}, {1, "lj", 1437}};
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szCode);
        CEvent* pEvent = AddEvent(ET_COMBINED, 1, c.nGender, 8, "DEC");
        std::snprintf(Round(pEvent, 0)->m_szPartCode, sizeof Round(pEvent, 0)->m_szPartCode, "%s", c.szCode);
        const CMark mark = Cm(776);
        EXPECT_EQ(GetCombinedEventPoints(&m_db, pEvent->m_nId, 0, &mark, &m_lock), c.nPoints);
    }
    // No event has this id; the answer is 0 points rather than a failure.
    const CMark mark = Cm(776);
    EXPECT_EQ(GetCombinedEventPoints(&m_db, 9999, 0, &mark, &m_lock), 0);
}

}  // namespace
