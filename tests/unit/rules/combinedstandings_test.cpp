// Combined-event standings: the parts summed, who missed one, the first
// incomplete part, and the combined lines among the team lines.
#include "rules/combinedstandings.h"

#include <gtest/gtest.h>

#include "rules/combinedpoints.h"
#include "rules/roundscoring.h"
#include "rules/scorefixture.h"
#include "rules/teampoints.h"
#include "rules/teamstandings.h"

namespace {

// The parts are rounds 0 to 2 of one event, filled by Part. Standings must be called before Of,
// which looks only at the last list it kept.
class CombinedTest : public ScoreTest {
protected:
    // A men's three-part combined event: 100, LJ, SP.
    void SetUp() override {
        m_pEvent = AddEvent(ET_COMBINED, 3, 2, 8, "TRI");
        const char* aszCodes[] = {"100", "LJ", "SP"};
        // The part code in each round decides which formula its marks go through.
        for (int r = 0; r < 3; ++r)
            std::snprintf(Round(m_pEvent, r)->m_szPartCode, sizeof Round(m_pEvent, r)->m_szPartCode, "%s", aszCodes[r]);
        m_pTeam = AddTeam();
        for (int i = 0; i < 3; ++i) m_apAthletes.push_back(AddAthlete(m_pTeam));
    }
    // Mark i belongs to athlete i, so at most three marks may be given. The rows go in before the
    // round is completed.
    void Part(int r, const std::vector<CMark>& aMarks) {
        for (size_t i = 0; i < aMarks.size(); ++i) AddRow(m_pEvent, r, m_apAthletes[i]->m_nId, aMarks[i]);
        Complete(m_pEvent, r);
    }
    // Returns the athletes in standing order and keeps the full entries for Of. Without a number,
    // as many parts count as are complete from the start.
    std::vector<CAthlete*> Standings(int nParts = -1) {
        m_aLast = GetCombinedStandings(&m_db, m_pEvent->m_nId, &m_lock, nParts);
        std::vector<CAthlete*> a;
        for (const SCombinedStanding& standing : m_aLast) a.push_back(standing.m_pAthlete);
        return a;
    }
    // The last standings' entry of an athlete.
    const SCombinedStanding& Of(const CAthlete* pAthlete) const {
        // The reference points into m_aLast, so it holds only until the next call of Standings.
        for (const SCombinedStanding& standing : m_aLast)
            if (standing.m_pAthlete == pAthlete) return standing;
        // Static because a reference to it is returned. Its negative values match no real entry,
        // so a missing athlete fails the comparison instead of crashing the test.
        static const SCombinedStanding kNone{nullptr, -1.0f, -1};
        return kNone;
    }

    CEvent* m_pEvent = nullptr;
    CTeam* m_pTeam = nullptr;
    std::vector<CAthlete*> m_apAthletes;
    std::vector<SCombinedStanding> m_aLast;
};

TEST_F(CombinedTest, StandingsSumThePartsAndDropWhoMissedOne) {
    Part(0, {Time(11.0), Time(10.395), Time(11.5)});
    Part(1, {Cm(700), Cm(776), Cm(650)});
    std::vector<CAthlete*> aAfterTwo = Standings();
    ASSERT_EQ(aAfterTwo.size(), 3u);
    EXPECT_EQ(aAfterTwo[0], m_apAthletes[1]);
    EXPECT_EQ(Of(m_apAthletes[1]).m_nParts, 2);
    // Athlete 1 has the best mark in both parts. Row 1 is the men's, and 2 and 12 are the indexes
    // of 100 and LJ: 999 + 1000 = 1999.
    const CMark mark100 = Time(10.395), markLj = Cm(776);
    const int nExpected = CombinedEventPointsFormula(1, 2, &mark100) + CombinedEventPointsFormula(1, 12, &markLj);
    EXPECT_EQ(Of(m_apAthletes[1]).m_fPoints, static_cast<float>(nExpected));

    // The third part: athlete 0 did not start.
    Part(2, {Mark(-8, 2), Cm(1500), Cm(1400)});
    // Athlete 0 has points from two parts but is dropped entirely, not ranked with a lower sum.
    std::vector<CAthlete*> aAfterThree = Standings();
    EXPECT_EQ(aAfterThree, (std::vector<CAthlete*>{m_apAthletes[1], m_apAthletes[2]}));
    EXPECT_EQ(Of(m_apAthletes[1]).m_nParts, 3);

    // Asked after one part, or beyond the parts there are.
    EXPECT_EQ(Standings(1).size(), 3u);
    // Asked for one part, athlete 0 is back, as he missed only the third; 99 is limited to the
    // three parts there are.
    EXPECT_EQ(Standings(99), aAfterThree);

    // Combined points book no team lines and survive other events' clearing.
    EXPECT_EQ(LineCount(m_pTeam, m_pEvent->m_nId), 0);
    EXPECT_EQ(CountScoredEvents(&m_db, 0, 0, &m_lock), 1);
}

TEST_F(CombinedTest, StandingsStopAtTheFirstIncompletePart) {
    Part(0, {Time(11.0), Time(10.395), Time(11.5)});
    // Athlete 0 has the best shot here, yet athlete 1 must lead: only the 100 counts, so the entry
    // shows one part.
    Part(2, {Cm(1600), Cm(1500), Cm(1400)});  // complete, but the part before is not
    std::vector<CAthlete*> a = Standings();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(Of(a[0]).m_nParts, 1);
    EXPECT_EQ(a[0], m_apAthletes[1]);
}

TEST_F(CombinedTest, ScoredEventsCountACombinedEventOnce) {
    Part(0, {Time(11.0), Time(10.395), Time(11.5)});
    Part(1, {Cm(776), Cm(700), Cm(650)});
    // Counting scores every round first: nothing need have been read.
    EXPECT_EQ(CountScoredEvents(&m_db, 0, 0, &m_lock), 1);
    Standings();
    EXPECT_EQ(CountScoredEvents(&m_db, 0, 0, &m_lock), 1);
    // The second argument filters by gender: this is a men's event, so 1 finds nothing, while 0
    // takes both.
    EXPECT_EQ(CountScoredEvents(&m_db, 1, 0, &m_lock), 0);

    CTeam* pTeam = AddTeam();
    std::vector<CResult*> aRows;
    CEvent* pRace = AddEvent(ET_RUNNING, 1, 2);
    AddRow(pRace, 0, AddAthlete(pTeam)->m_nId, Time(10.0));
    Complete(pRace, 0);
    ScoreRound(&m_db, pRace->m_nId, 0, &m_lock);
    // Two complete parts count as one event, and the race makes two.
    EXPECT_EQ(CountScoredEvents(&m_db, 2, 0, &m_lock), 2);
}

TEST_F(CombinedTest, ForcedClearRemovesCombinedLines) {
    // The line is booked under index 3, one past the parts' own 0 to 2. The last argument of the
    // clearing calls decides its fate: false leaves it in place, true removes it.
    SetTeamPoints(m_pTeam, m_apAthletes[0]->m_nId, m_pEvent, 3, 12.0f, &m_lock);
    ClearEventTeamPoints(&m_db, m_pEvent->m_nId, &m_lock, false);
    EXPECT_EQ(LineCount(m_pTeam, m_pEvent->m_nId), 1);
    ClearEventTeamPoints(&m_db, m_pEvent->m_nId, &m_lock, true);
    EXPECT_EQ(LineCount(m_pTeam, m_pEvent->m_nId), 0);
}

}  // namespace
