// Team standings: equal totals share a place.
#include "rules/teamstandings.h"

#include <gtest/gtest.h>

#include "rules/scorefixture.h"
#include "rules/teampoints.h"

namespace {

TEST_F(ScoreTest, TeamStandingsShareEqualTotals) {
    // Lines set by hand: those of combined events stay as they are when the
    // standings score the rounds (the lines of other events follow the marks).
    CEvent* pWomen = AddEvent(ET_COMBINED, 1, 1);
    CEvent* pMen = AddEvent(ET_COMBINED, 1, 2);
    CTeam* pTen = AddTeam();
    CTeam* pHalfA = AddTeam();
    CTeam* pFifty = AddTeam();
    CTeam* pHalfB = AddTeam();
    CTeam* pOff = AddTeam(true);
    CTeam* pNone = AddTeam();
    SetTeamPoints(pTen, 1, pWomen, 0, 10.0f, &m_lock);
    SetTeamPoints(pHalfA, 2, pWomen, 0, 40.0f, &m_lock);
    SetTeamPoints(pHalfA, 3, pMen, 0, 2.5f, &m_lock);
    SetTeamPoints(pFifty, 4, pMen, 0, 50.0f, &m_lock);
    SetTeamPoints(pHalfB, 5, pMen, 0, 42.5f, &m_lock);
    SetTeamPoints(pOff, 6, pMen, 0, 99.0f, &m_lock);
    (void)pNone;

    struct SCase {
        int nGender;
        std::vector<CTeam*> aTeams;
        std::vector<int> aPlaces;
    };
    const SCase aCases[] = {
        {0, {pFifty, nullptr, nullptr, pTen}, {1, 2, 2, 4}},
        {3, {pFifty, nullptr, nullptr, pTen}, {1, 2, 2, 4}},
        {1, {pHalfA, pTen}, {1, 2}},
        {2, {pFifty, pHalfB, pHalfA}, {1, 2, 3}},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.nGender);
        const std::vector<STeamStanding> aList = GetTeamStandings(&m_db, c.nGender, 0, &m_lock);
        ASSERT_EQ(aList.size(), c.aTeams.size());
        for (size_t i = 0; i < aList.size(); ++i) {
            CTeam* pTeam = aList[i].m_pTeam;
            if (c.aTeams[i]) {
                EXPECT_EQ(pTeam, c.aTeams[i]);
            }
            EXPECT_EQ(aList[i].m_nPlace, c.aPlaces[i]);
            EXPECT_EQ(pTeam->m_nPlace, c.aPlaces[i]);  // the saved standing fields, in an exclusive hold
            EXPECT_EQ(pTeam->m_fPoints, aList[i].m_fPoints);
        }
    }
    EXPECT_EQ(pHalfA->m_fPoints, 2.5f);  // the last call's total
}

}  // namespace
