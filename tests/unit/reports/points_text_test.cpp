// The points texts of the results and team-score tables.
#include "reports/points_text.h"

#include <gtest/gtest.h>

// Formats points as two texts, the integer part and the fraction with its dot, so that a table can
// set them in separate cells. One function rounds to three decimals and the other cuts them off,
// and the two tables share several values to show the difference.
TEST(PointsTextTest, IntegerAndFractionTexts) {
    struct SCase {
        float fPoints;
        bool bX;
        const char* szInteger;
        const char* szFraction;
    };
    // 3.9996 rounds up to a plain 4, and 0.0004 rounds to nothing and leaves both texts empty.
    // 1e30 is held at 2000000000, within the range of an int.
    const SCase aCases[] = {
        {-1.0f, true, "X", ""},      {0.0f, false, "", ""},       {0.0f, true, "", ""},
        {10.0f, true, "10", ""},     {2.5f, true, "2", ".5"},     {0.5f, true, "0", ".5"},
        {4.0f / 3.0f, true, "1", ".333"}, {1.0f / 3.0f, true, "0", ".333"}, {7.1f, true, "7", ".1"},
        {6.25f, false, "6", ".25"},  {18.0f, false, "18", ""},    {0.0004f, true, "", ""},
        {3.9996f, true, "4", ""},    {1e30f, false, "2000000000", ""},
    };
    for (const SCase& c : aCases) {
        const SPointsText text = FormatPoints(c.fPoints, c.bX);
        EXPECT_EQ(text.sInteger, c.szInteger) << c.fPoints;
        EXPECT_EQ(text.sFraction, c.szFraction) << c.fPoints;
    }
}

TEST(PointsTextTest, AnnouncerPointsAreTruncated) {
    struct SCase {
        float fPoints;
        const char* szInteger;
        const char* szFraction;
    };
    // Here 3.9996 stays 3 and .999. The float nearest to 2.3 lies just below it, so cutting gives
    // .299. Negative points other than -1 lose their fraction.
    const SCase aCases[] = {
        {0.0f, "", ""},    {10.0f, "10", ""},   {2.5f, "2", ".5"},     {-1.0f, "X", ""},
        {2.3f, "2", ".299"}, {0.5f, "0", ".5"}, {6.25f, "6", ".25"},   {4.0f / 3.0f, "1", ".333"},
        {-2.5f, "-2", ""}, {3.9996f, "3", ".999"}, {1e30f, "2000000000", ""},
    };
    for (const SCase& c : aCases) {
        const SPointsText text = FormatTruncatedPoints(c.fPoints);
        EXPECT_EQ(text.sInteger, c.szInteger) << c.fPoints;
        EXPECT_EQ(text.sFraction, c.szFraction) << c.fPoints;
    }
}
