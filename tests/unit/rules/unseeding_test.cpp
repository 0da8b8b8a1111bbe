// Unseeding: a combined-seeding host and its guests, a guest alone, a
// sectioned race's two rounds, and the rounds that are not there.
#include "rules/unseeding.h"

#include <string>

#include "core/dbqueryfixture.h"
#include "core/entrytally.h"

// Each test seeds rounds by adding result rows by hand, calls UnseedRound under the fixture's
// lock, then reads rounds, events and entries back to see what went and what stayed. The
// constructor gives all of them the same start: a girls' and a boys' event, with Ann entered
// plainly and Cy and Bo entered as scratched. Those two scratched entries matter, because a flag
// that reads 0 afterwards can then only have been cleared by the unseeding.
class UnseedingTest : public CDbQueryFixture {
protected:
    UnseedingTest() {
        m_pGirls = AddEvent("1600 Meter Run", "1600", 1, ET_RUNNING);
        m_pBoys = AddEvent("1600 Meter Run", "1600", 2, ET_RUNNING);
        m_pAnn = AddAthlete("Ann", "O'Brien", 1);
        m_pBo = AddAthlete("Bo", "Ray", 2);
        m_pCy = AddAthlete("Cy", "<Ox>", 1);
        Enter(m_pAnn, m_pGirls, Time(3000000));
        Enter(m_pCy, m_pGirls, Time(2900000), true);
        Enter(m_pBo, m_pBoys, CMark(), true);
    }

    CRound* Round0(CEvent* p) { return p->GetRound(0, &m_lock); }
    int Scratched(CAthlete* pAthlete, const CEvent* pEvent) {
        // The athlete must already be entered in the event, since the entry found is dereferenced
        // at once.
        return pAthlete->FindEntry(pEvent->m_nId, &m_lock)->m_nScratched;
    }

    CEvent* m_pGirls;
    CEvent* m_pBoys;
    CAthlete* m_pAnn;
    CAthlete* m_pBo;
    CAthlete* m_pCy;
};

TEST_F(UnseedingTest, AHostEmptiesEveryGuestAndIsDeleted) {
    CEvent* pHost = Combine({m_pGirls, m_pBoys});
    // The id is copied first because the unseeding deletes the host, after which pHost must not be
    // used.
    const int nHostId = pHost->m_nId;
    AddRow(m_pGirls, 0, m_pAnn->m_nId, CMark(), 0, 1);
    AddRow(m_pGirls, 0, m_pCy->m_nId, CMark(), 0, 2);
    AddRow(m_pBoys, 0, m_pBo->m_nId, CMark(), 0, 3);
    // Set by hand so that the status of 0 expected below is a real change for the girls' round.
    Round0(m_pGirls)->m_nStatus = SRoundStatus::kSeeded;

    EXPECT_TRUE(UnseedRound(&m_db, nHostId, 0, &m_lock));
    EXPECT_EQ(m_db.GetEvent(nHostId, &m_lock), nullptr);
    for (CEvent* p : {m_pGirls, m_pBoys}) {
        EXPECT_EQ(Round0(p)->m_aResults.GetSize(), 0);
        EXPECT_EQ(Round0(p)->m_nStatus, 0);
        EXPECT_EQ(Round0(p)->m_nHostEventId, 0);
    }
    EXPECT_EQ(Scratched(m_pCy, m_pGirls), 0);
    EXPECT_EQ(Scratched(m_pBo, m_pBoys), 0);
}

TEST_F(UnseedingTest, AGuestAloneOrAMissingRound) {
    CEvent* pHost = Combine({m_pGirls, m_pBoys});
    AddRow(m_pGirls, 0, m_pAnn->m_nId);
    AddRow(m_pBoys, 0, m_pBo->m_nId);
    // Round indexes that do not exist and a missing event change nothing.
    const struct {
        int nEventId;
        // The cases are an index below the first round, one past the event's rounds, and an event
        // id that is not in the meet.
        int nRound;
    } aMissing[] = {{m_pGirls->m_nId, -1}, {m_pGirls->m_nId, 3}, {999999, 0}};
    for (const auto& c : aMissing) EXPECT_FALSE(UnseedRound(&m_db, c.nEventId, c.nRound, &m_lock)) << c.nEventId;
    EXPECT_EQ(Round0(m_pGirls)->m_aResults.GetSize(), 1);

    // A guest alone: its own rows and host link go, the host stays.
    EXPECT_TRUE(UnseedRound(&m_db, m_pGirls->m_nId, 0, &m_lock));
    EXPECT_EQ(Round0(m_pGirls)->m_aResults.GetSize(), 0);
    EXPECT_EQ(Round0(m_pGirls)->m_nHostEventId, 0);
    EXPECT_EQ(Round0(m_pBoys)->m_aResults.GetSize(), 1);
    EXPECT_EQ(Round0(m_pBoys)->m_nHostEventId, pHost->m_nId);
    EXPECT_NE(m_db.GetEvent(pHost->m_nId, &m_lock), nullptr);
}

TEST_F(UnseedingTest, ASectionedRaceEmptiesBothRounds) {
    CEvent* pRace = AddEvent("3200 Meter Run", "3200", 1, ET_RUNNING | ET_SECTIONED, 2);
    Enter(m_pAnn, pRace, CMark(), true);
    AddRow(pRace, 0, m_pAnn->m_nId);
    AddRow(pRace, 1, m_pAnn->m_nId);
    pRace->GetRound(1, &m_lock)->m_nStatus = SRoundStatus::kSeeded;
    // Only round 1 is named, yet the loop below expects round 0 to lose its row as well.
    EXPECT_TRUE(UnseedRound(&m_db, pRace->m_nId, 1, &m_lock));
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(pRace->GetRound(r, &m_lock)->m_aResults.GetSize(), 0) << r;
        EXPECT_EQ(pRace->GetRound(r, &m_lock)->m_nStatus, 0) << r;
    }
    EXPECT_EQ(Scratched(m_pAnn, pRace), 0);
}

// Unseeding in a change that declares its changes noted keeps the meet's
// entry tally: the scratched entries of the rows it removes, athletes' and
// a relay team's, count again as in a tally made afresh.
TEST_F(UnseedingTest, TheEntryTallyKeptThroughUnseedingIsTheOneMadeAfresh) {
    CTeam* pTeam = AddTeam("A&M");
    CEvent* pRelay = AddEvent("4x400 Meter Relay", "4x400", 1, ET_RELAY);
    CRelayTeam* pA = AddRelayTeam(pRelay, pTeam->m_nId, 'A');
    pA->m_entry.m_nScratched = 1;
    // A relay row carries athlete id 0 and names its team through the last argument.
    AddRow(pRelay, 0, 0, CMark(), 0, 4, pA->m_nId);
    AddRow(m_pGirls, 0, m_pCy->m_nId);
    // Joins four counts into one string, so a single comparison covers them all and a failure
    // prints both sides in full.
    auto figures = [&](const CEntryTally& tally) {
        return std::to_string(tally.EventEntries(m_pGirls->m_nId)) + " " +
               std::to_string(tally.EventRelays(pRelay->m_nId)) + " " + std::to_string(tally.Considered()) + " " +
               std::to_string(tally.Missing());
    };
    m_lock.DeclareChangesNoted();
    // Asked for before any unseeding, so that a tally exists to be kept up; one first made
    // afterwards would match the fresh one without proving anything.
    m_db.GetEntryTally(&m_lock);
    for (CEvent* pEvent : {m_pGirls, pRelay}) {
        ASSERT_TRUE(UnseedRound(&m_db, pEvent->m_nId, 0, &m_lock));
        // Made anew on each pass, after that pass's unseeding, so the athletes' event and the
        // relay are each checked on their own.
        CEntryTally fresh;
        fresh.Make(&m_db, &m_lock);
        EXPECT_EQ(figures(m_db.GetEntryTally(&m_lock)), figures(fresh)) << pEvent->m_szCode;
    }
    EXPECT_EQ(Scratched(m_pCy, m_pGirls), 0);
    EXPECT_EQ(pA->m_entry.m_nScratched, 0);
}
