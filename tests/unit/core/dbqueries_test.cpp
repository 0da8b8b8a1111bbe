// Database queries: finders, entries of a round, the schedule list and
// event round names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/comparators.h"
#include "core/roundscorer.h"
#include "dbqueryfixture.h"

namespace {

using DbQueries = CDbQueryFixture;

TEST_F(DbQueries, FindEventMatchesCodeIgnoringCaseGenderAndRelayBit) {
    CEvent* pGirls = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING);
    CEvent* pBoys = AddEvent("100 Meter Dash", "100", 2, ET_RUNNING);
    CEvent* pRelay = AddEvent("4x100 Relay", "400", 1, ET_RELAY);
    CEvent* pOpen = AddEvent("400 Meter Dash", "400", 1, ET_RUNNING);
    CEvent* pLj = AddEvent("Long Jump", "LJ", 2, ET_HORIZONTAL);
    struct {
        const char* szCode;
        int nGender;
        bool bRelay;
        CEvent* pExpected;
    } const aCases[] = {
        {"100", 1, false, pGirls}, {"100", 2, false, pBoys},  {"100", 3, false, nullptr},
        {"400", 1, true, pRelay},  {"400", 1, false, pOpen},  {"lj", 2, false, pLj},
        {"LJ", 2, true, nullptr},  {"TJ", 2, false, nullptr},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(m_db.FindEvent(c.szCode, c.nGender, c.bRelay, &m_lock), c.pExpected)
            << c.szCode << " " << c.nGender << " " << c.bRelay;
}

TEST_F(DbQueries, FindTeamAndAthleteIgnoreCase) {
    CTeam* pAm = AddTeam("A&M");
    CTeam* pObrien = AddTeam("O'Brien Academy");
    CAthlete* pAnn = AddAthlete("Ann", "Lee", 1, pAm->m_nId);
    CAthlete* pAnn2 = AddAthlete("Ann", "Lee", 1, pObrien->m_nId);
    CAthlete* pBob = AddAthlete("Bob", "Lee", 2, pObrien->m_nId);

    EXPECT_EQ(m_db.FindTeamByName("a&m", &m_lock), pAm);
    EXPECT_EQ(m_db.FindTeamByName("O'BRIEN ACADEMY", &m_lock), pObrien);
    EXPECT_EQ(m_db.FindTeamByName("O'Brien", &m_lock), nullptr);

    struct {
        const char* szFirst;
        const char* szLast;
        int nGender;
        int nTeamId;
        CAthlete* pExpected;
    } const aCases[] = {
        {"ann", "LEE", 0, 0, pAnn},                // any team: the lowest id
        {"Ann", "Lee", 1, pObrien->m_nId, pAnn2},  // that team only
        {"Ann", "Lee", 3, pObrien->m_nId, pAnn2},  // 3 = either gender
        {"Ann", "Lee", 2, 0, nullptr},             // gender counts
        {"Bob", "Lee", 0, pAm->m_nId, nullptr},    // team counts
        {"Bob", "Lee", 2, pObrien->m_nId, pBob},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(m_db.FindAthlete(c.szFirst, c.szLast, c.nGender, c.nTeamId, &m_lock), c.pExpected)
            << c.szFirst << " " << c.nGender << " " << c.nTeamId;
}

TEST_F(DbQueries, FindDivisionByNameIsExactThenTriesGradeNumbers) {
    CDivision* pOpen = AddDivision("Open");
    CDivision* p9 = AddDivision("9");
    CDivision* p11 = AddDivision("11");
    CDivision* pSr = AddDivision("Sr");
    struct {
        const char* szName;
        CDivision* pExpected;
    } const aCases[] = {
        {"Open", pOpen}, {"open", nullptr}, {"Jr", p11}, {"jR", p11},   {"Fr", p9},
        {"Sr", pSr},     {"So", nullptr},   {"11", p11}, {"", nullptr},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(m_db.FindDivisionByName(c.szName, &m_lock), c.pExpected) << c.szName;
}

TEST_F(DbQueries, FindRelayTeamFallsBackToEarlierRoundsDownToEveryRound) {
    CEvent* pRelay = AddEvent("4x100 Relay", "400", 1, ET_RELAY, 3);
    CTeam* pTeam = AddTeam("Lions");
    CRelayTeam* pEvery = AddRelayTeam(pRelay, pTeam->m_nId, 'A', -1);
    CRelayTeam* pRound2 = AddRelayTeam(pRelay, pTeam->m_nId, 'A', 2);
    AddRelayTeam(pRelay, pTeam->m_nId, 'B', 0);

    EXPECT_EQ(m_db.FindRelayTeam(pRelay->m_nId, 1, pTeam->m_nId, 'A', &m_lock), pEvery);
    EXPECT_EQ(m_db.FindRelayTeam(pRelay->m_nId, 2, pTeam->m_nId, 'A', &m_lock), pRound2);
    EXPECT_EQ(m_db.FindRelayTeam(pRelay->m_nId, -1, pTeam->m_nId, 'A', &m_lock), pEvery);
    EXPECT_EQ(m_db.FindRelayTeam(pRelay->m_nId, -1, pTeam->m_nId, 'B', &m_lock), nullptr);
    EXPECT_EQ(m_db.FindRelayTeam(pRelay->m_nId, 1, pTeam->m_nId, 'C', &m_lock), nullptr);
}

TEST_F(DbQueries, GetEntryOfFirstAndLaterRounds) {
    CEvent* p100 = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING, 2);
    CEvent* pRelay = AddEvent("4x100 Relay", "4x100", 1, ET_RELAY, 2);
    CAthlete* pAnn = AddAthlete("Ann", "Lee");
    CEntry* pEntry = Enter(pAnn, p100, Time(125000));
    CRelayTeam* pTeam = AddRelayTeam(pRelay, 0, 'A');
    CResult* pRow = AddRow(p100, 1, pAnn->m_nId, Time(124000));
    CResult* pRelayRow = AddRow(pRelay, 1, 0, Time(500000), 0, 0, pTeam->m_nId);

    EXPECT_EQ(m_db.GetEntry(pAnn->m_nId, p100->m_nId, 0, &m_lock), pEntry);
    EXPECT_EQ(m_db.GetEntry(pTeam->m_nId, pRelay->m_nId, 0, &m_lock), &pTeam->m_entry);

    // A later round hands out the row's embedded entry, owner and event set.
    CEntry* pLater = m_db.GetEntry(pAnn->m_nId, p100->m_nId, 1, &m_lock);
    ASSERT_EQ(pLater, &pRow->m_entry);
    EXPECT_EQ(pLater->m_nOwnerId, pAnn->m_nId);
    EXPECT_EQ(pLater->m_nEventId, p100->m_nId);
    CEntry* pRelayLater = m_db.GetEntry(pTeam->m_nId, pRelay->m_nId, 1, &m_lock);
    ASSERT_EQ(pRelayLater, &pRelayRow->m_entry);
    EXPECT_EQ(pRelayLater->m_nOwnerId, pTeam->m_nId);
    EXPECT_EQ(pRelayLater->m_nEventId, pRelay->m_nId);

    // Missing pieces and rounds outside the event.
    EXPECT_EQ(m_db.GetEntry(pAnn->m_nId, p100->m_nId, 2, &m_lock), nullptr);
    EXPECT_EQ(m_db.GetEntry(pAnn->m_nId, p100->m_nId, -1, &m_lock), nullptr);
    EXPECT_EQ(m_db.GetEntry(pAnn->m_nId, 999, 0, &m_lock), nullptr);
    EXPECT_EQ(m_db.GetEntry(pAnn->m_nId, pRelay->m_nId, 0, &m_lock), nullptr);
    EXPECT_EQ(m_db.GetEntry(pTeam->m_nId, p100->m_nId, 1, &m_lock), nullptr);
}

TEST_F(DbQueries, EventRoundListIsInScheduleOrderWithHostsOnlyForTheirRound) {
    CEvent* pA = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING, 2);  // round ids 1, 2
    CEvent* pB = AddEvent("Long Jump", "LJ", 1, ET_HORIZONTAL, 1);     // round id 3
    pA->GetRound(1, &m_lock)->m_nRoundId = 7;
    pB->GetRound(0, &m_lock)->m_nRoundId = 5;

    CDataArray<SEventRound> aList;
    m_db.GetEventRoundList(aList, 0, &m_lock);
    ASSERT_EQ(aList.GetSize(), 3);
    const SEventRound aExpected[] = {{pA->m_nId, 0}, {pB->m_nId, 0}, {pA->m_nId, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(aList.GetAt(i)->m_nEventId, aExpected[i].m_nEventId) << i;
        EXPECT_EQ(aList.GetAt(i)->m_nRound, aExpected[i].m_nRound) << i;
    }

    CDataArray<SEventRound> aField = m_db.GetEventRoundList(ET_HORIZONTAL | ET_VERTICAL, &m_lock);
    ASSERT_EQ(aField.GetSize(), 1);
    EXPECT_EQ(aField.GetAt(0)->m_nEventId, pB->m_nId);
}

TEST_F(DbQueries, CombinedListOfAHostHoldsItsGuests) {
    CEvent* pGirls = AddEvent("Girls 1600", "1600", 1, ET_RUNNING);
    CEvent* pBoys = AddEvent("Boys 1600", "1600", 2, ET_RUNNING);
    CEvent* pOther = AddEvent("Girls 800", "800", 1, ET_RUNNING);
    CEvent* pHost = Combine({pGirls, pBoys});
    ASSERT_NE(pHost, nullptr);

    CDataArray<CEvent*> aList = m_db.GetCombinedEvents(pHost->m_nId, 0, &m_lock);
    ASSERT_EQ(aList.GetSize(), 2);
    EXPECT_EQ(*aList.GetAt(0), pGirls);
    EXPECT_EQ(*aList.GetAt(1), pBoys);

    aList = m_db.GetCombinedEvents(pOther->m_nId, 0, &m_lock);
    ASSERT_EQ(aList.GetSize(), 1);
    EXPECT_EQ(*aList.GetAt(0), pOther);
    EXPECT_EQ(m_db.GetCombinedEvents(999, 0, &m_lock).GetSize(), 0);

    // Rows of the host's round are the rows of its guests, by heat too.
    CAthlete* pAnn = AddAthlete("Ann", "Lee");
    CAthlete* pBob = AddAthlete("Bob", "Ray", 2);
    AddRow(pGirls, 0, pAnn->m_nId, CMark(), 0, 3);
    AddRow(pBoys, 0, pBob->m_nId, CMark(), 1, 4);
    EXPECT_EQ(m_db.GetRoundResults(pHost->m_nId, 0, -1, &m_lock).GetSize(), 2);
    CDataArray<CResult*> aHeat1 = m_db.GetRoundResults(pHost->m_nId, 0, 1, &m_lock);
    ASSERT_EQ(aHeat1.GetSize(), 1);
    EXPECT_EQ((*aHeat1.GetAt(0))->m_nAthleteId, pBob->m_nId);
}

class DbEventEntries : public CDbQueryFixture {
protected:
    void SetUp() override {
        m_p100 = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING, 2);
        m_pAnn = AddAthlete("Ann", "Lee");
        m_pBea = AddAthlete("Bea", "Ray");
        m_pCid = AddAthlete("Cid", "Fox");
        m_pDot = AddAthlete("Dot", "Orr");
        // Bea and Ann tie on 12.50; Cid has no mark; Dot is scratched.
        Enter(m_pBea, m_p100, Time(125000));
        Enter(m_pCid, m_p100);
        Enter(m_pAnn, m_p100, Time(125000));
        Enter(m_pDot, m_p100, Time(110000), true);
    }

    CEvent* m_p100 = nullptr;
    CAthlete* m_pAnn = nullptr;
    CAthlete* m_pBea = nullptr;
    CAthlete* m_pCid = nullptr;
    CAthlete* m_pDot = nullptr;
};

TEST_F(DbEventEntries, FirstRoundListsStoredEntriesInSeedingOrder) {
    // A stale seeding key must not survive into a new seeding.
    m_pCid->FindEntry(m_p100->m_nId, &m_lock)->m_nSeedingKey = 4;

    CDataArray<CEntry*> aList = m_db.GetEventEntries(m_p100->m_nId, 0, &m_lock);
    ASSERT_EQ(aList.GetSize(), 3);
    // Equal times by owner id, an entry without a time last.
    EXPECT_EQ(*aList.GetAt(0), m_pAnn->FindEntry(m_p100->m_nId, &m_lock));
    EXPECT_EQ(*aList.GetAt(1), m_pBea->FindEntry(m_p100->m_nId, &m_lock));
    EXPECT_EQ(*aList.GetAt(2), m_pCid->FindEntry(m_p100->m_nId, &m_lock));
    EXPECT_EQ(m_pCid->FindEntry(m_p100->m_nId, &m_lock)->m_nSeedingKey, 0);
    for (int i = 0; i < aList.GetSize(); ++i) {
        EXPECT_GE((*aList.GetAt(i))->m_nRandomKey, 0);
        EXPECT_LE((*aList.GetAt(i))->m_nRandomKey, 32767);
    }

    // Scratched entries only when asked for.
    CDataArray<CEntry*> aAll;
    m_db.GetEventEntries(aAll, m_p100->m_nId, 0, &m_lock, true);
    ASSERT_EQ(aAll.GetSize(), 4);
    EXPECT_EQ(*aAll.GetAt(0), m_pDot->FindEntry(m_p100->m_nId, &m_lock));
}

TEST_F(DbEventEntries, RandomKeysAreWrittenIntoTheStoredEntries) {
    // Keys dealt on each call stay in the athletes' entries.
    bool bChanged = false;
    for (int nTry = 0; nTry < 20 && !bChanged; ++nTry) {
        for (CAthlete* p : {m_pAnn, m_pBea, m_pCid}) p->FindEntry(m_p100->m_nId, &m_lock)->m_nRandomKey = -1;
        m_db.GetEventEntries(m_p100->m_nId, 0, &m_lock);
        bChanged = true;
        for (CAthlete* p : {m_pAnn, m_pBea, m_pCid})
            if (p->FindEntry(m_p100->m_nId, &m_lock)->m_nRandomKey == -1) bChanged = false;
    }
    EXPECT_TRUE(bChanged);
    EXPECT_EQ(m_db.GetEventEntries(999, 0, &m_lock).GetSize(), 0);
}

TEST_F(DbEventEntries, RelayFirstRoundListsTeamsForEveryRound) {
    CEvent* pRelay = AddEvent("4x100 Relay", "4x100", 1, ET_RELAY, 2);
    CRelayTeam* pA = AddRelayTeam(pRelay, 0, 'A', -1);
    CRelayTeam* pB = AddRelayTeam(pRelay, 0, 'B', -1);
    CRelayTeam* pLater = AddRelayTeam(pRelay, 0, 'C', 1);
    pB->m_entry.m_nScratched = 1;
    pA->m_entry.m_nSeedingKey = 9;

    CDataArray<CEntry*> aList = m_db.GetEventEntries(pRelay->m_nId, 0, &m_lock);
    ASSERT_EQ(aList.GetSize(), 1);
    EXPECT_EQ(*aList.GetAt(0), &pA->m_entry);
    EXPECT_EQ(pA->m_entry.m_nRelayTeamId, pA->m_nId);
    EXPECT_EQ(pA->m_entry.m_nEventId, pRelay->m_nId);
    EXPECT_EQ(pA->m_entry.m_nSeedingKey, 0);
    EXPECT_EQ(m_db.GetEventEntries(pRelay->m_nId, 0, &m_lock, true).GetSize(), 2);
    (void)pLater;
}

// A later round asks round scoring for the round before.  The scorer is the
// operations layer's; here a recording one stands in its place so that the
// core's own part, turning advancing rows into entries, is checked.
struct SScorerCall {
    int nEventId = 0;
    int nRound = -99;
    int nCalls = 0;
};
SScorerCall g_scorerCall;

CDataArray<CResult*> RecordingScorer(CDatabase* pDb, int nEventId, int nRound, CLock* pLock) {
    g_scorerCall.nEventId = nEventId;
    g_scorerCall.nRound = nRound;
    ++g_scorerCall.nCalls;
    return pDb->GetRoundResults(nEventId, nRound, -1, pLock);
}

TEST_F(DbEventEntries, LaterRoundTurnsAdvancingRowsOfTheScoredRoundIntoEntries) {
    CResult* pByPlace = AddRow(m_p100, 0, m_pBea->m_nId, Time(121000), 0, 3);
    CResult* pByTime = AddRow(m_p100, 0, m_pAnn->m_nId, Time(123000), 1, 4);
    CResult* pOut = AddRow(m_p100, 0, m_pCid->m_nId, Time(130000), 1, 5);
    pByPlace->m_nAdvance = 2;
    pByPlace->m_nHeatPlace = 1;
    pByTime->m_nAdvance = 1;
    pByTime->m_nHeatPlace = 2;
    pByTime->m_entry.m_nScratched = 1;
    pOut->m_nAdvance = 0;

    g_scorerCall = SScorerCall();
    SetRoundScorer(&RecordingScorer);
    CDataArray<CEntry*> aList = m_db.GetEventEntries(m_p100->m_nId, 1, &m_lock);
    SetRoundScorer(nullptr);

    EXPECT_EQ(g_scorerCall.nCalls, 1);
    EXPECT_EQ(g_scorerCall.nEventId, m_p100->m_nId);
    EXPECT_EQ(g_scorerCall.nRound, 0);
    ASSERT_EQ(aList.GetSize(), 2);
    // The qualifier by place carries its heat place as seeding key and goes
    // first; the one by time has key 0.
    EXPECT_EQ(*aList.GetAt(0), &pByPlace->m_entry);
    EXPECT_EQ(*aList.GetAt(1), &pByTime->m_entry);
    EXPECT_EQ(pByPlace->m_entry.m_nSeedingKey, 1);
    EXPECT_EQ(pByTime->m_entry.m_nSeedingKey, 0);
    EXPECT_EQ(pByTime->m_entry.m_nScratched, 0);
    EXPECT_EQ(pByTime->m_entry.m_nOwnerId, m_pAnn->m_nId);
    EXPECT_EQ(pByTime->m_entry.m_nEventId, m_p100->m_nId);
    EXPECT_TRUE(pByTime->m_entry.m_markSeed == pByTime->m_markResult);
}

TEST_F(DbEventEntries, LaterRoundWithoutRoundScoringListsNobody) {
    AddRow(m_p100, 0, m_pBea->m_nId, Time(121000))->m_nAdvance = 2;
    SetRoundScorer(nullptr);
    testing::internal::CaptureStderr();
    CDataArray<CEntry*> aList = m_db.GetEventEntries(m_p100->m_nId, 1, &m_lock);
    std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(aList.GetSize(), 0);
    EXPECT_NE(sErr.find("ScoreRound"), std::string::npos);
}

TEST_F(DbQueries, EventNameNamesGenderEventAndRound) {
    CEvent* p100 = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING, 2);
    CEvent* pBoysLj = AddEvent("Long Jump", "LJ", 2, ET_HORIZONTAL, 1);
    CEvent* pHep = AddEvent("Heptathlon", "HEP", 1, ET_COMBINED, 2);
    pHep->GetRound(1, &m_lock)->m_noteName = "High Jump";

    struct {
        int nWording;
        CEvent* pEvent;
        int nRound;
        const char* szExpected;
    } const aCases[] = {
        {1, p100, 0, "Girl's 100 Meter Dash Heats"},  {1, p100, 1, "Girl's 100 Meter Dash Final"},
        {2, p100, 0, "Women's 100 Meter Dash Heats"}, {1, p100, -1, "Girl's 100 Meter Dash"},
        {1, p100, 2, "Girl's 100 Meter Dash"},        {2, pBoysLj, 0, "Men's Long Jump Finals"},
        {1, pHep, 1, "Girl's Heptathlon High Jump"},
    };
    for (const auto& c : aCases) {
        m_db.m_nGenderWording = c.nWording;
        char szName[CDatabase::kEventNameSize];
        EXPECT_STREQ(m_db.GetEventName(c.pEvent->m_nId, c.nRound, szName, &m_lock), c.szExpected);
    }
    char szName[CDatabase::kEventNameSize] = "x";
    EXPECT_STREQ(m_db.GetEventName(999, 0, szName, &m_lock), "");
}

TEST_F(DbQueries, EventNameIsCutToItsBuffer) {
    CEvent* pHep = AddEvent("Heptathlon", "HEP", 1, ET_COMBINED, 1);
    pHep->GetRound(0, &m_lock)->m_noteName = std::string(400, 'x').c_str();
    char szName[CDatabase::kEventNameSize + 8];
    memset(szName, '#', sizeof(szName));
    m_db.GetEventName(pHep->m_nId, 0, szName, &m_lock);
    EXPECT_EQ(strlen(szName), CDatabase::kEventNameSize - 1);
    EXPECT_EQ(szName[CDatabase::kEventNameSize], '#');  // nothing written past the buffer
    char szSmall[12];
    EXPECT_STREQ(m_db.GetEventName(pHep->m_nId, 0, szSmall, sizeof(szSmall), &m_lock), "Girl's Hept");
}

// The entries listed for an event are the ones a walk over every athlete
// finds: an athlete entered twice in one event (its first entry counts), a
// scratched entry (listed only when asked for), an athlete with no entries.
TEST_F(DbQueries, EventEntriesAreWhatTheWalkOverEveryAthleteFinds) {
    CEvent* p100 = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING);
    CEvent* pJump = AddEvent("Long Jump", "LJ", 1, ET_HORIZONTAL);
    CEvent* pEmpty = AddEvent("Mile", "1600", 1, ET_RUNNING);
    std::vector<CAthlete*> apAthletes;
    for (int i = 0; i < 12; ++i) apAthletes.push_back(AddAthlete("A", "B"));
    int nMark = 0;
    for (int i = 0; i < 12; ++i) {
        if (i % 3 != 2) Enter(apAthletes[i], p100, Time(100000 + 10 * nMark++), i == 4);
        if (i % 2 == 0) Enter(apAthletes[i], pJump, Time(200000 - 10 * nMark++));
        if (i == 6) Enter(apAthletes[i], p100, Time(1));  // a second entry in the event
    }
    // Entries made in this hold are listed: a change that has not said what
    // it altered never takes the tally as it was kept.
    for (int nLate : {0, 1}) {
        if (nLate) Enter(apAthletes[2], pEmpty);
        for (const CEvent* pEvent : {p100, pJump, pEmpty}) {
            SCOPED_TRACE(pEvent->m_szName);
            for (bool bScratched : {false, true}) {
                std::vector<CEntry*> apWalked;
                int nCursor = -1;
                for (CAthlete* p = m_db.GetFirstAthlete(&nCursor, &m_lock); p;
                     p = m_db.GetNextAthlete(&nCursor, &m_lock))
                    if (CEntry* pEntry = p->FindEntry(pEvent->m_nId, &m_lock);
                        pEntry && (bScratched || !pEntry->m_nScratched))
                        apWalked.push_back(pEntry);
                const CDataArray<CEntry*> aListed =
                    m_db.GetEventEntries(pEvent->m_nId, 0, &m_lock, bScratched);
                std::vector<CEntry*> apListed;
                for (int i = 0; i < aListed.GetSize(); ++i) apListed.push_back(*aListed.GetAt(i));
                std::sort(apWalked.begin(), apWalked.end());
                std::sort(apListed.begin(), apListed.end());
                EXPECT_EQ(apListed, apWalked) << bScratched;
            }
        }
    }
    EXPECT_EQ(m_db.GetEventEntries(p100->m_nId, 0, &m_lock, true).GetSize(), 8);
}

}  // namespace

// The name list folds each name once; its order must be the comparator's,
// with case, accented bytes, empty names, a last name that is a prefix of
// another and namesakes told apart by id.
TEST_F(DbQueries, AthletesByNameFollowTheNameComparator) {
    const char* names[][2] = {
        {"smith", "Ann"}, {"Smith", "ann"}, {"SMITH", "Bob"}, {"Smithe", "A"},  {"", "Zed"},
        {"O'Brien", "Pat"}, {"o'brien", "pat"}, {"\xc3\x96zil", "Mesut"}, {"Ozil", "M"}, {"_x", "y"},
        {"Smith", ""},    {"[a", "b"},       {"Abe", "Lincoln"}, {"abe", "lincoln"}, {"ABE", "LINCOLN"}};
    for (auto& n : names) AddAthlete(n[1], n[0]);
    CDataArray<CAthlete*> aExpected;
    m_db.GetSortedAthletes(aExpected, CompareAthleteByName, &m_db, &m_lock);
    CDataArray<CAthlete*> aGot;
    m_db.GetAthletesByName(aGot, &m_lock);
    ASSERT_EQ(aGot.GetSize(), static_cast<int>(std::size(names)));
    for (int i = 0; i < aGot.GetSize(); ++i) EXPECT_EQ(*aGot.GetAt(i), *aExpected.GetAt(i)) << i;
}

// In a read-only hold the sorted list is kept while the meet's content
// count stands (a rename without a change shows nothing), and sorted again
// once it moves.
TEST_F(DbQueries, AthletesByNameAreKeptOncePerChange) {
    CAthlete* pB = AddAthlete("Bea", "Bell");
    CAthlete* pA = AddAthlete("Al", "Adams");
    m_lock.DeclareReadOnly();
    auto names = [&] {
        CDataArray<CAthlete*> aList;
        m_db.GetAthletesByName(aList, &m_lock);
        std::vector<CAthlete*> a;
        for (int i = 0; i < aList.GetSize(); ++i) a.push_back(*aList.GetAt(i));
        return a;
    };
    EXPECT_EQ(names(), (std::vector<CAthlete*>{pA, pB}));
    snprintf(pA->m_szLastName, sizeof pA->m_szLastName, "%s", "Zorn");
    EXPECT_EQ(names(), (std::vector<CAthlete*>{pA, pB}));
    CLock::NoteContentChange();
    EXPECT_EQ(names(), (std::vector<CAthlete*>{pB, pA}));
}

// The random draw that orders entrants without a seed mark is kept while
// the content count stands in a read-only hold (a key set by hand stays),
// and drawn again after a change; each list (with the scratched or not) has
// its own.
TEST_F(DbQueries, EntrantsRandomDrawIsKeptOncePerChange) {
    CEvent* pEvent = AddEvent("Mile", "1600", 1, ET_RUNNING, 1);
    CEntry* pA = Enter(AddAthlete("Al", "Adams"), pEvent);
    Enter(AddAthlete("Bea", "Bell"), pEvent);
    Enter(AddAthlete("Cy", "Cole"), pEvent, CMark(), true);
    m_lock.DeclareReadOnly();
    // The draw stores the keys: a change of the meet, which kept pages see.
    uint64_t nBefore = CLock::MeetChangeCount();
    EXPECT_EQ(m_db.GetEventEntries(pEvent->m_nId, 0, &m_lock).GetSize(), 2);
    EXPECT_GT(CLock::MeetChangeCount(), nBefore);
    pA->m_nRandomKey = 12345;
    nBefore = CLock::MeetChangeCount();
    EXPECT_EQ(m_db.GetEventEntries(pEvent->m_nId, 0, &m_lock).GetSize(), 2);
    EXPECT_EQ(pA->m_nRandomKey, 12345);
    // The list with the scratched shows the entrants in the same draw.
    EXPECT_EQ(m_db.GetEventEntries(pEvent->m_nId, 0, &m_lock, true).GetSize(), 3);
    EXPECT_EQ(pA->m_nRandomKey, 12345);
    EXPECT_EQ(CLock::MeetChangeCount(), nBefore);
    CLock::NoteContentChange();
    m_db.GetEventEntries(pEvent->m_nId, 0, &m_lock, true);
    EXPECT_NE(pA->m_nRandomKey, 12345);
}
