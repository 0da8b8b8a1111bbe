// Merging a duplicate event: what moves, where the heats go, and the
// checks that leave both events alone.
#include "rules/combineevents.h"

#include "core/dbqueryfixture.h"

class CombineEventsTest : public CDbQueryFixture {
protected:
    // Two twin 100 m events with three heats each in round 0, an athlete
    // entered in each and a relay-style team on the dropped one.
    void MakeTwins(const char* szDropName = "Boys 100 Meter Dash", const char* szDropCode = "100") {
        m_pKeep = AddEvent("Boys 100 Meter Dash", "100", 2, ET_RUNNING);
        m_pDrop = AddEvent(szDropName, szDropCode, 2, ET_RUNNING);
        m_pAnn = AddAthlete("Ann", "Lee", 2);
        m_pBo = AddAthlete("Bo", "Ray", 2);
        Enter(m_pAnn, m_pKeep);
        Enter(m_pBo, m_pDrop);
        for (int nHeat = 0; nHeat < 3; ++nHeat) {
            AddRow(m_pKeep, 0, m_pAnn->m_nId, Time(120000 + nHeat), nHeat, 1);
            AddRow(m_pDrop, 0, m_pBo->m_nId, Time(110000 + nHeat), nHeat, 2);
        }
        m_pDrop->GetRound(0, &m_lock)->m_aHeatWinds.ElementAt(1, &m_lock)->m_nValue = 1012;
        m_pDrop->GetRound(0, &m_lock)->m_aHeatWinds.ElementAt(1, &m_lock)->m_nType = kMarkWind;
    }

    CEvent* m_pKeep = nullptr;
    CEvent* m_pDrop = nullptr;
    CAthlete* m_pAnn = nullptr;
    CAthlete* m_pBo = nullptr;
};

TEST_F(CombineEventsTest, MovesRowsEntriesAndRelayTeamsAndDeletesTheTwin) {
    MakeTwins();
    const int nKeep = m_pKeep->m_nId;
    const int nDrop = m_pDrop->m_nId;
    CRelayTeam* pRelay = AddRelayTeam(m_pDrop, 0, 'A');
    CRound* pKept = m_pKeep->GetRound(0, &m_lock);
    pKept->m_nStatus = SRoundStatus::kHeatSheetChanged | SRoundStatus::kComplete;

    EXPECT_TRUE(CombineEvents(&m_db, nKeep, nDrop, &m_lock));

    EXPECT_EQ(m_db.GetEvent(nDrop, &m_lock), nullptr);
    ASSERT_EQ(pKept->m_aResults.GetSize(), 6);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pKept->m_aResults.GetAt(i)->m_nHeat, i);
        EXPECT_EQ(pKept->m_aResults.GetAt(3 + i)->m_nHeat, 3 + i);
        EXPECT_EQ(pKept->m_aResults.GetAt(3 + i)->m_nAthleteId, m_pBo->m_nId);
        EXPECT_EQ(pKept->m_aResults.GetAt(3 + i)->m_markResult.m_nValue, 110000 + i);
    }
    // The dropped heat 1's wind is now the wind of heat 4.
    ASSERT_NE(pKept->m_aHeatWinds.GetAt(4), nullptr);
    EXPECT_EQ(pKept->m_aHeatWinds.GetAt(4)->m_nValue, 1012);
    // Bo's entry and the relay team now belong to the kept event.
    ASSERT_NE(m_pBo->FindEntry(nKeep, &m_lock), nullptr);
    EXPECT_EQ(m_pBo->FindEntry(nDrop, &m_lock), nullptr);
    EXPECT_EQ(pRelay->m_nEventId, nKeep);
    EXPECT_NE(m_db.GetRelayTeam(pRelay->m_nId, &m_lock), nullptr);
    // The merged round's results are checked at once: every row has its time.
    EXPECT_TRUE(pKept->m_nStatus & SRoundStatus::kComplete);
}

TEST_F(CombineEventsTest, MergedRoundWaitsForARowWithoutAResult) {
    MakeTwins();
    AddRow(m_pDrop, 0, m_pBo->m_nId, CMark(), 2, 3);
    CRound* pKept = m_pKeep->GetRound(0, &m_lock);
    pKept->m_nStatus = SRoundStatus::kHeatSheetChanged | SRoundStatus::kComplete;
    EXPECT_TRUE(CombineEvents(&m_db, m_pKeep->m_nId, m_pDrop->m_nId, &m_lock));
    // Heat sheets asked for again; the round waits for the untimed row.
    EXPECT_TRUE(pKept->m_nStatus & SRoundStatus::kHeatSheetDone);
    EXPECT_FALSE(pKept->m_nStatus & SRoundStatus::kComplete);
}

TEST_F(CombineEventsTest, CaseOfCodeAndNameDoesNotMatter) {
    MakeTwins("BOYS 100 meter dash", "100");
    const int nDrop = m_pDrop->m_nId;
    CombineEvents(&m_db, m_pKeep->m_nId, nDrop, &m_lock);
    EXPECT_EQ(m_db.GetEvent(nDrop, &m_lock), nullptr);
}

TEST_F(CombineEventsTest, RowWithoutHeatStaysWithoutHeat) {
    MakeTwins();
    AddRow(m_pDrop, 0, m_pBo->m_nId, Time(99000), -1, -1);
    CombineEvents(&m_db, m_pKeep->m_nId, m_pDrop->m_nId, &m_lock);
    CRound* pKept = m_pKeep->GetRound(0, &m_lock);
    ASSERT_EQ(pKept->m_aResults.GetSize(), 7);
    EXPECT_EQ(pKept->m_aResults.GetAt(6)->m_nHeat, -1);
}

// Every check that must leave both events as they were.
TEST_F(CombineEventsTest, NothingHappensUnlessTheEventsAreTwins) {
    struct SCase {
        const char* szWhat;
        void (*pfnSpoil)(CEvent* pKeep, CEvent* pDrop);
        bool bSameRecord;
    };
    const SCase aCases[] = {
        {"another code", [](CEvent*, CEvent* p) { strcpy(p->m_szCode, "200"); }, false},
        {"another name", [](CEvent*, CEvent* p) { strcpy(p->m_szName, "Boys 100 Meter Hurdles"); }, false},
        {"another gender", [](CEvent*, CEvent* p) { p->m_nGender = 1; }, false},
        {"another division", [](CEvent*, CEvent* p) { p->m_nDivisionId = 7; }, false},
        {"another round count", [](CEvent*, CEvent* p) { p->m_nRounds = 2; }, false},
        {"the same record", [](CEvent*, CEvent*) {}, true},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        m_db.Reset(&m_lock);
        MakeTwins();
        c.pfnSpoil(m_pKeep, m_pDrop);
        const int nDrop = c.bSameRecord ? m_pKeep->m_nId : m_pDrop->m_nId;
        EXPECT_FALSE(CombineEvents(&m_db, m_pKeep->m_nId, nDrop, &m_lock));
        EXPECT_NE(m_db.GetEvent(m_pDrop->m_nId, &m_lock), nullptr);
        EXPECT_EQ(m_pKeep->GetRound(0, &m_lock)->m_aResults.GetSize(), 3);
    }
    // A missing event.
    EXPECT_FALSE(CombineEvents(&m_db, m_pKeep->m_nId, 9999, &m_lock));
}
