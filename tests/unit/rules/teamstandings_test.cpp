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

// Totals that print alike share the place however their thirds were
// summed: 13/3 in one line and 10/3 + 1 in two are 4.3333335 and 4.333333
// in single precision, both shown 4.333.  A total a thousandth apart does
// not.
TEST_F(ScoreTest, TotalsEqualAsShownShareThePlace) {
    CEvent* pEvent = AddEvent(ET_COMBINED, 1, 2);
    CTeam* pOneLine = AddTeam();
    CTeam* pTwoLines = AddTeam();
    CTeam* pAbove = AddTeam();
    CTeam* pBelow = AddTeam();
    SetTeamPoints(pOneLine, 1, pEvent, 0, 13.0f / 3.0f, &m_lock);
    SetTeamPoints(pTwoLines, 2, pEvent, 0, 10.0f / 3.0f, &m_lock);
    SetTeamPoints(pTwoLines, 3, pEvent, 0, 1.0f, &m_lock);
    SetTeamPoints(pAbove, 4, pEvent, 0, 4.334f, &m_lock);
    SetTeamPoints(pBelow, 5, pEvent, 0, 4.0f, &m_lock);
    ASSERT_NE(SumTeamPoints(&m_db, pOneLine, 0, 0, &m_lock), SumTeamPoints(&m_db, pTwoLines, 0, 0, &m_lock));
    const std::vector<STeamStanding> aList = GetTeamStandings(&m_db, 0, 0, &m_lock);
    ASSERT_EQ(aList.size(), 4u);
    EXPECT_EQ(aList[0].m_pTeam, pAbove);
    EXPECT_EQ(aList[3].m_pTeam, pBelow);
    std::vector<int> aPlaces;
    for (const STeamStanding& standing : aList) aPlaces.push_back(standing.m_nPlace);
    EXPECT_EQ(aPlaces, (std::vector<int>{1, 2, 2, 4}));
    EXPECT_EQ(pOneLine->m_nPlace, 2);
    EXPECT_EQ(pTwoLines->m_nPlace, 2);
}

// A round counts in "After N Events" only while it gives points: a row
// that loses its mark takes the event out of the count and names it among
// the events that wait for marks, until the row has a mark or a status.
TEST_F(PointsTest, AnUnfinishedRoundWaitsForItsMarks) {
    SetTable({10, 8, 6});
    CTeam* pTeam = AddTeam();
    std::vector<CResult*> aDash, aMile;
    CEvent* pDash = Race({AddAthlete(pTeam), AddAthlete(pTeam), AddAthlete(pTeam)}, &aDash);
    CEvent* pMile = Race({AddAthlete(pTeam), AddAthlete(pTeam)}, &aMile);
    CEvent* pLater = AddEvent(ET_RUNNING, 1);
    AddRow(pLater, 0, AddAthlete(pTeam)->m_nId, CMark());  // not run yet: not waiting
    auto waiting = [&] {
        std::vector<std::pair<int, int>> a;
        for (const SWaitingEvent& w : GetWaitingEvents(&m_db, 0, 0, &m_lock))
            a.emplace_back(w.m_nEventId, w.m_nRowsWithoutMark);
        return a;
    };
    EXPECT_EQ(CountScoredEvents(&m_db, 0, 0, &m_lock), 2);
    EXPECT_EQ(waiting(), (std::vector<std::pair<int, int>>{}));
    EXPECT_EQ(GetTeamStandings(&m_db, 0, 0, &m_lock)[0].m_fPoints, 24.0f + 18.0f);

    struct SCase {
        const char* szWhat;
        CMark markMile;  // the mile's second row
        int nScored;
        std::vector<std::pair<int, int>> aWaiting;
        float fPoints;
    };
    const SCase aCases[] = {
        {"a time cleared", CMark(), 1, {{pMile->m_nId, 1}}, 24.0f},
        // A mark of another kind than a time is no result of a race.
        {"a distance kept as the time", Cm(612), 1, {{pMile->m_nId, 1}}, 24.0f},
        {"the runner did not start", Mark(kMarkDidNotStart, 3), 2, {}, 24.0f + 10.0f},
        {"timed again", Time(12.0), 2, {}, 24.0f + 18.0f},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        aMile[1]->m_markResult = c.markMile;
        EXPECT_EQ(CountScoredEvents(&m_db, 0, 0, &m_lock), c.nScored);
        EXPECT_EQ(waiting(), c.aWaiting);
        EXPECT_EQ(GetTeamStandings(&m_db, 0, 0, &m_lock)[0].m_fPoints, c.fPoints);
    }
    // Two rows without a mark; the women's standings have no such event
    // (both are men's).
    aDash[0]->m_markResult = CMark();
    aDash[2]->m_markResult = CMark();
    EXPECT_EQ(waiting(), (std::vector<std::pair<int, int>>{{pDash->m_nId, 2}}));
    EXPECT_TRUE(GetWaitingEvents(&m_db, 1, 0, &m_lock).empty());
}

}  // namespace
