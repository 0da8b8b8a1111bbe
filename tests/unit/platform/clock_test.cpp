// The settable local clock.
#include "platform/clock.h"

#include <gtest/gtest.h>

// Sets a fixed time, checks that its fields come back unchanged, then passes null to return to the
// real clock, so the override does not outlast the test.
TEST(Clock, FixedTimeForTestsAndBack) {
    SLocalTime fixed{2009, 3, 5, 15, 5, 9};
    SetClockForTesting(&fixed);
    SLocalTime now = GetLocalTime();
    EXPECT_EQ(now.nYear, 2009);
    EXPECT_EQ(now.nMonth, 3);
    EXPECT_EQ(now.nDay, 5);
    EXPECT_EQ(now.nHour, 15);
    EXPECT_EQ(now.nMinute, 5);
    EXPECT_EQ(now.nSecond, 9);
    SetClockForTesting(nullptr);
    now = GetLocalTime();
    EXPECT_GE(now.nYear, 2024);
    EXPECT_GE(now.nMonth, 1);
    EXPECT_LE(now.nMonth, 12);
}
