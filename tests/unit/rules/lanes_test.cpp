// The lane of a seed position: the meet's lane orders by lane count, the
// fixed orders of the special meet number, and positions outside the tables.
#include "rules/lanes.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/dbqueryfixture.h"

namespace {

using Lanes = CDbQueryFixture;

TEST_F(Lanes, LaneForSeedPosition) {
    CEvent* p8 = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING, 1, 8);
    CEvent* p4 = AddEvent("200 Meter Dash", "200", 1, ET_RUNNING, 1, 4);
    CEvent* p1600 = AddEvent("1600 Meter Run", "1600s", 1, ET_RUNNING, 1, 8);
    CEvent* pWide = AddEvent("Wide", "800", 1, ET_RUNNING, 1, 25);
    CEvent* pLj = AddEvent("Long Jump", "LJ", 1, ET_HORIZONTAL, 1, 8);
    struct {
        const char* szMeetNumber;
        CEvent* pEvent;
        int nPosition;
        int nLane;
    } const aCases[] = {
        {"", p8, 0, 3},        {"", p8, 1, 4},     {"", p8, 7, 7},      {"", p4, 0, 1},
        {"", p4, 3, 3},        {"3498", p8, 0, 4}, {"3498", p8, 1, 3},  {"3498", p4, 0, 3},
        {"3498", p1600, 5, 5}, {"3498", p8, 8, 8}, {"3498", p8, 9, 9},  {"3498", p8, 24, 24},
        {"3498", pLj, 0, 3},   {"", pWide, 0, 0},  {"", pWide, 24, 24}, {"", p8, 25, 25},
        {"", p8, -1, -1},
    };
    for (const auto& c : aCases) {
        CopyFixedText(m_db.m_szMeetNumber, c.szMeetNumber, sizeof(m_db.m_szMeetNumber));
        EXPECT_EQ(GetLaneForSeed(&m_db, c.nPosition, c.pEvent->m_nId, &m_lock), c.nLane)
            << c.szMeetNumber << " " << c.pEvent->m_szCode << " " << c.nPosition;
    }
    EXPECT_EQ(GetLaneForSeed(&m_db, 0, 999, &m_lock), 0);

    // A stored lane outside the table's lanes (a damaged file) seeds the
    // position itself, however large.
    m_db.m_szMeetNumber[0] = 0;
    const struct {
        int nStored;
        int nLane;
    } aStored[] = {{INT_MAX, 1}, {INT_MIN, 1}, {-1, 1}, {20, 1}, {19, 19}, {0, 0}};
    for (const auto& c : aStored) {
        m_db.m_aanLaneOrder[7][1] = c.nStored;
        EXPECT_EQ(GetLaneForSeed(&m_db, 1, p8->m_nId, &m_lock), c.nLane) << c.nStored;
    }
}

}  // namespace
