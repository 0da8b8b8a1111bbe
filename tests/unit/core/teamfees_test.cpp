// Who a team is charged for: athletes, individual entries, relay places and
// relay teams, with and without charging scratched entries.
#include "core/teamfees.h"

#include <gtest/gtest.h>

#include "core/meet.h"
#include "dbqueryfixture.h"

namespace {

class TeamFees : public CDbQueryFixture {
protected:
    TeamFees() {
        m_pTeam = AddTeam("Harbor");
        m_pOther = AddTeam("Hills");
        m_pDash = AddEvent("100 Meters", "100", 2, ET_RUNNING, 2);
        m_pJump = AddEvent("Long Jump", "LJ", 2, ET_HORIZONTAL);
        m_pRelay = AddEvent("4x100 Relay", "4x100", 2, ET_RELAY);
    }

    // Value-initialised settings leave every field but the scratch switch at zero, so two calls
    // over the same records can differ by that switch alone. Counting is for m_pTeam; entries of
    // m_pOther must not show up.
    STeamFeeCounts Count(bool bSkipScratched) {
        CTeamCostSettings costs{};
        costs.m_nNoScratchFee = bSkipScratched ? 1 : 0;
        return CountTeamFees(&m_db, m_pTeam->m_nId, costs, &m_lock);
    }

    CTeam* m_pTeam;
    CTeam* m_pOther;
    CEvent* m_pDash;
    CEvent* m_pJump;
    CEvent* m_pRelay;
};

TEST(TeamFeeSet, FromAHundredthOfACentUp) {
    // The limit for a set fee lies between 0.00005 and 0.0002, so a float that is nearly zero
    // counts as no fee. -5 is not set either, because the sign matters and not just the size.
    const struct {
        float fAmount;
        bool bSet;
    } aCases[] = {{0.0f, false}, {0.00005f, false}, {0.0002f, true}, {0.01f, true}, {40.0f, true}, {-5.0f, false}};
    for (const auto& c : aCases) EXPECT_EQ(IsFeeSet(c.fAmount), c.bSet) << c.fAmount;
}

TEST_F(TeamFees, ScratchedEntriesCountButAreChargedOnlyWhenAsked) {
    CAthlete* pBo = AddAthlete("Bo", "Ray", 2, m_pTeam->m_nId);
    Enter(pBo, m_pDash, CMark(), true);
    Enter(pBo, m_pJump, CMark(), true);

    // The plain counts stay the same under both settings, while the charged ones fall from 1 and 2
    // to 0 when scratches are skipped.
    for (bool bSkip : {false, true}) {
        const STeamFeeCounts counts = Count(bSkip);
        EXPECT_EQ(counts.m_nAthletes, 1) << bSkip;
        // An athlete added with 2 lands in index 1; the relay-only test adds one with 1 and finds
        // it in index 0.
        EXPECT_EQ(counts.m_anAthletes[1], 1) << bSkip;
        EXPECT_EQ(counts.m_nParticipations, 2) << bSkip;
        EXPECT_EQ(counts.m_anParticipations[1], 2) << bSkip;
        EXPECT_EQ(counts.m_nChargedAthletes, bSkip ? 0 : 1) << bSkip;
        EXPECT_EQ(counts.m_nChargedParticipations, bSkip ? 0 : 2) << bSkip;
    }
}

TEST_F(TeamFees, AthleteFeeFallsAtTheFirstUnscratchedEntry) {
    CAthlete* pBo = AddAthlete("Bo", "Ray", 2, m_pTeam->m_nId);
    Enter(pBo, m_pDash, CMark(), true);
    Enter(pBo, m_pJump);
    // The dash is scratched and the jump is not, so with skipping on the jump alone makes the
    // athlete chargeable: one charged athlete and one charged participation, yet two
    // participations in the plain count.
    const STeamFeeCounts counts = Count(true);
    EXPECT_EQ(counts.m_nChargedAthletes, 1);
    EXPECT_EQ(counts.m_nChargedParticipations, 1);
    EXPECT_EQ(counts.m_nParticipations, 2);
}

TEST_F(TeamFees, RelayOnlyAthleteIsOnePlaceAndNoParticipation) {
    CAthlete* pAnn = AddAthlete("Ann", "Lee", 1, m_pTeam->m_nId);
    // Ann has no individual entry, so her place in the team has to bring in the athlete count and
    // the athlete charge by itself, without adding a participation.
    AddRelayTeam(m_pRelay, m_pTeam->m_nId, 'A', -1, {pAnn->m_nId});
    const STeamFeeCounts counts = Count(false);
    EXPECT_EQ(counts.m_nAthletes, 1);
    EXPECT_EQ(counts.m_anAthletes[0], 1);
    EXPECT_EQ(counts.m_nChargedAthletes, 1);
    EXPECT_EQ(counts.m_nRelayPlaces, 1);
    EXPECT_EQ(counts.m_nParticipations, 0);
    EXPECT_EQ(counts.m_nRelayTeams, 1);
    EXPECT_EQ(counts.m_nChargedRelayTeams, 1);
}

TEST_F(TeamFees, RelayTeamsCountOncePerLetterAndEvent) {
    // Two records of letter A (one per round), a B whose entry is scratched,
    // and another team's A.
    AddRelayTeam(m_pRelay, m_pTeam->m_nId, 'A', 0);
    AddRelayTeam(m_pRelay, m_pTeam->m_nId, 'A', 1);
    AddRelayTeam(m_pRelay, m_pTeam->m_nId, 'B')->m_entry.m_nScratched = 1;
    // Counting for m_pTeam must leave this A out. The two A records merge into one team and B
    // makes the second, giving 2; with scratches skipped B is not charged, leaving 1.
    AddRelayTeam(m_pRelay, m_pOther->m_nId, 'A');
    for (bool bSkip : {false, true}) {
        const STeamFeeCounts counts = Count(bSkip);
        EXPECT_EQ(counts.m_nRelayTeams, 2) << bSkip;
        EXPECT_EQ(counts.m_nChargedRelayTeams, bSkip ? 1 : 2) << bSkip;
    }
}

TEST_F(TeamFees, EachEventOnceAndCombinedHostsNotAtAll) {
    CAthlete* pBo = AddAthlete("Bo", "Ray", 2, m_pTeam->m_nId);
    Enter(pBo, m_pDash);  // two rounds, one participation
    CEvent* p200 = AddEvent("200 Meters", "200", 2, ET_RUNNING);
    CEvent* p400 = AddEvent("400 Meters", "400", 2, ET_RUNNING);
    CEvent* pHost = Combine({p200, p400});
    ASSERT_NE(pHost, nullptr);
    Enter(pBo, pHost);
    CAthlete* pCy = AddAthlete("Cy", "Ox", 2, m_pTeam->m_nId);
    Enter(pCy, pHost);  // only in the host: takes part in nothing counted

    const STeamFeeCounts counts = Count(false);
    EXPECT_EQ(counts.m_nAthletes, 1);
    EXPECT_EQ(counts.m_nParticipations, 1);
}

TEST_F(TeamFees, OtherTeamsAndUngenderedAthletes) {
    // Sam, added with 3, is in the totals but in neither indexed count, so the indexed counts need
    // not add up to the total. Di belongs to the other team and the last athlete has no entries,
    // so neither raises the count above 1.
    CAthlete* pMixed = AddAthlete("Sam", "Lo", 3, m_pTeam->m_nId);
    Enter(pMixed, m_pJump);
    Enter(AddAthlete("Di", "Ox", 2, m_pOther->m_nId), m_pJump);
    AddAthlete("No", "Entries", 2, m_pTeam->m_nId);

    const STeamFeeCounts counts = Count(false);
    EXPECT_EQ(counts.m_nAthletes, 1);
    EXPECT_EQ(counts.m_anAthletes[0] + counts.m_anAthletes[1], 0);
    EXPECT_EQ(counts.m_nParticipations, 1);
    EXPECT_EQ(counts.m_anParticipations[0] + counts.m_anParticipations[1], 0);
}

TEST_F(TeamFees, EntriesListedForARoster) {
    CAthlete* pBo = AddAthlete("Bo", "Ray", 2, m_pTeam->m_nId);
    CAthlete* pCy = AddAthlete("Cy", "Ox", 2, m_pTeam->m_nId);
    Enter(pBo, m_pJump, CMark(), true);
    CRelayTeam* pB = AddRelayTeam(m_pRelay, m_pTeam->m_nId, 'B', -1, {pCy->m_nId, pBo->m_nId});

    CTeamCostSettings costs{};
    STeamFeeCounts counts;
    std::vector<SFeeEntry> aEntries;
    const CDataArray<SEventRound> aRounds = m_db.GetEventRoundList(0, &m_lock);
    EXPECT_TRUE(CountAthleteFees(&m_db, pBo, costs, aRounds, CRelayPlaces(&m_db, &m_lock), &counts, &aEntries, &m_lock));
    ASSERT_EQ(aEntries.size(), 2u);
    // No order of the two entries is assumed: the jump is found by its event id and the relay is
    // the other one.
    const SFeeEntry* pJump = aEntries[0].m_nEventId == m_pJump->m_nId ? &aEntries[0] : &aEntries[1];
    const SFeeEntry* pRelay = pJump == &aEntries[0] ? &aEntries[1] : &aEntries[0];
    EXPECT_FALSE(pJump->m_bRelay);
    EXPECT_TRUE(pJump->m_bScratched);
    EXPECT_TRUE(pRelay->m_bRelay);
    EXPECT_EQ(pRelay->m_nRelayTeamId, pB->m_nId);
    // Slots count from 1: Bo is the second id given to the team.
    EXPECT_EQ(pRelay->m_nSlot, 2);
    EXPECT_EQ(pRelay->m_cLetter, 'B');
    EXPECT_FALSE(pRelay->m_bScratched);

    CAthlete* pNone = AddAthlete("No", "Entries", 2, m_pTeam->m_nId);
    // An athlete with no entries returns false, and passing the filled list again shows that its
    // two entries are neither cleared nor added to.
    EXPECT_FALSE(CountAthleteFees(&m_db, pNone, costs, aRounds, CRelayPlaces(&m_db, &m_lock), &counts, &aEntries, &m_lock));
    EXPECT_EQ(aEntries.size(), 2u);
}

// The index the fee counting looks relay places up in answers as the
// meet's own walks over every relay team do: a team of every round before
// the lowest round, the first of ties, scratched teams, legs past the
// event's number, an empty leg, a relay team whose event is gone.
TEST_F(TeamFees, RelayPlacesAnswerAsTheWalksOverEveryRelayTeam) {
    CEvent* pMile = AddEvent("4x400 Relay", "4x400", 2, ET_RELAY, 3);
    std::vector<int> anIds;
    for (int i = 0; i < 8; ++i) anIds.push_back(AddAthlete("A", "B", 2, m_pTeam->m_nId)->m_nId);
    // Athlete 0 runs in A at round 2 and in B and C at round 1, so B should answer as the first of
    // the lowest round. Athlete 2 is also in D, whose -1 stands for every round and goes before B
    // and C.
    AddRelayTeam(pMile, m_pTeam->m_nId, 'A', 2, {anIds[0], anIds[1]});
    AddRelayTeam(pMile, m_pTeam->m_nId, 'B', 1, {anIds[0], 0, anIds[2]});
    AddRelayTeam(pMile, m_pTeam->m_nId, 'C', 1, {anIds[0], anIds[2]});
    AddRelayTeam(pMile, m_pTeam->m_nId, 'D', -1, {anIds[2], anIds[3]});
    AddRelayTeam(pMile, m_pTeam->m_nId, 'E', -1, {anIds[3]});
    AddRelayTeam(pMile, m_pTeam->m_nId, 'F', 0, {anIds[3], anIds[1]})->m_entry.m_nScratched = 1;
    AddRelayTeam(m_pRelay, m_pOther->m_nId, 'A', -1, {anIds[4], 0, 0, 0, anIds[5]});  // a fifth leg
    const int nGone = 9999;
    AddRelayTeam(m_pRelay, m_pOther->m_nId, 'B', -1, {0, 0, 0, 0, 0, 0, anIds[6]})->m_nEventId = nGone;
    ASSERT_EQ(m_db.GetEvent(nGone, &m_lock), nullptr);

    const CRelayPlaces places(&m_db, &m_lock);
    // Id 0 marks an empty leg, so it is looked up as well.
    anIds.push_back(0);
    for (int nEventId : {m_pRelay->m_nId, pMile->m_nId, nGone, m_pDash->m_nId})
        for (int nId : anIds) {
            // The expected answers come from the database's own search, so the index is held to
            // the same result for 36 pairs of event and athlete, the dash with no relay teams
            // included.
            EXPECT_EQ(places.TeamOf(nEventId, nId), m_db.FindRelayTeamOfAthlete(nEventId, nId, &m_lock, true))
                << nEventId << " " << nId;
            EXPECT_EQ(places.HoldsAny(nId), m_db.IsOnRelayTeam(0, nId, &m_lock, true)) << nId;
        }
    EXPECT_TRUE(places.HoldsAny(anIds[6]));  // on a team whose event is gone: every slot counts
    // Athlete 5 stands fifth in a four-leg event, beyond the legs that count.
    EXPECT_FALSE(places.HoldsAny(anIds[5]));
}

}  // namespace
