// Database operations: bibs, relay membership, round bookkeeping and status,
// ages and divisions, merging teams and combined seeding.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/comparators.h"
#include "dbqueryfixture.h"
#include "platform/clock.h"

namespace {

using DbRelays = CDbQueryFixture;
using DbRounds = CDbQueryFixture;
using DbDivisions = CDbQueryFixture;
using DbTeams = CDbQueryFixture;
using DbCombineSeeding = CDbQueryFixture;

// ---- Bibs ------------------------------------------------------------------

class DbBibs : public CDbQueryFixture {
protected:
    void SetRanges(const char* szText) { m_db.m_noteBibRanges = szText; }
    bool IsFree(int n) {
        const SBibSlot* p = m_db.BibSlot(n);
        return p && p->IsFree();
    }
    // The table as (number, in a range, wearer) for every number that is in
    // a range or worn, and its highest number.
    std::pair<std::vector<std::tuple<int, bool, int>>, int> Table() {
        std::vector<std::tuple<int, bool, int>> aSlots;
        for (int n = 1; n <= m_db.m_nBibHigh; ++n)
            if (const SBibSlot* p = m_db.BibSlot(n); p && (p->bInRange || p->nAthleteId))
                aSlots.emplace_back(n, p->bInRange, p->nAthleteId);
        return {aSlots, m_db.m_nBibHigh};
    }
    // The table as it stands is the one a load of the meet would make.
    void ExpectAsLoaded(const char* szStep) {
        const auto live = Table();
        m_db.ParseBibRanges(&m_lock);
        EXPECT_EQ(live, Table()) << szStep;
    }
};

TEST_F(DbBibs, RangeTextMakesTheTable) {
    struct {
        const char* szText;
        int nResult;
        int nHigh;
        const char* szFree;  // the free numbers, as "1,2,3"
    } const aCases[] = {
        {"1-5", 0, 5, "1,2,3,4"},
        {"3", 0, 3, "3"},
        {"1-3,7", 0, 7, "1,2,7"},
        {" 2 - 4 , 9", 0, 9, "2,3,9"},
        {"", 0, 0, ""},
        {"1-5,x", -1, 0, ""},
        {"1-5,", -1, 0, ""},
        {"0-5", -1, 0, ""},
        {"5-0", -1, 0, ""},
        {"1a", -1, 0, ""},
        {"1-2-3", -1, 0, ""},
        {"1-100001", -1, 0, ""},
        {"100000", 0, 100000, "100000"},
    };
    for (const auto& c : aCases) {
        SetRanges(c.szText);
        EXPECT_EQ(m_db.ParseBibRanges(&m_lock), c.nResult) << c.szText;
        EXPECT_EQ(m_db.m_nBibHigh, c.nHigh) << c.szText;
        std::string sFree;
        for (int n = 1; n <= m_db.m_nBibHigh; ++n)
            if (IsFree(n)) sFree += (sFree.empty() ? "" : ",") + std::to_string(n);
        EXPECT_EQ(sFree, c.szFree) << c.szText;
    }
}

TEST_F(DbBibs, MalformedTextFreesNoNumberButKeepsTheWearers) {
    CAthlete* pAnn = AddAthlete("Ann", "Lee", 1, 0, "3");
    SetRanges("1-5,x");
    EXPECT_EQ(m_db.ParseBibRanges(&m_lock), -1);
    int nAssigned = 7, nNot = 7;
    EXPECT_EQ(m_db.AutoAssignBibs(&nAssigned, &nNot, true, &m_lock), -2);
    EXPECT_FALSE(IsFree(1));
    // A race still finds its runners while the ranges are mistyped.
    EXPECT_EQ(m_db.GetAthleteByBib(3, &m_lock), pAnn);
    // Clearing without a table says so, and clears all the same.
    EXPECT_EQ(m_db.ClearBibs(&m_lock), -2);
    EXPECT_STREQ(m_db.m_aAthletes.GetAt(0)->m_szBib, "");
}

TEST_F(DbBibs, HugeNumbersAreRefusedAtOnce) {
    // A table up to two thousand million would take gigabytes.
    SetRanges("1-2000000000");
    EXPECT_EQ(m_db.ParseBibRanges(&m_lock), -1);
    SetRanges("99999999999999999999999");
    EXPECT_EQ(m_db.ParseBibRanges(&m_lock), -1);

    // An athlete's huge bib stays a text and does not size the table.
    CAthlete* pBig = AddAthlete("Ann", "Lee", 1, 0, "99999999999");
    SetRanges("1-5");
    EXPECT_EQ(m_db.ParseBibRanges(&m_lock), 0);
    EXPECT_EQ(m_db.m_nBibHigh, 5);
    EXPECT_STREQ(pBig->m_szBib, "99999999999");
}

TEST_F(DbBibs, AthletesHoldTheirNumbersUpToTheHighest) {
    CAthlete* pAnn = AddAthlete("Ann", "Lee", 1, 0, "200");
    CAthlete* pBob = AddAthlete("Bob", "Ray", 2, 0, "12");
    CAthlete* pCid = AddAthlete("Cid", "Fox", 2, 0, "12A");
    SetRanges("200");
    ASSERT_EQ(m_db.ParseBibRanges(&m_lock), 0);
    EXPECT_EQ(m_db.m_nBibHigh, 200);
    EXPECT_EQ(m_db.GetAthleteByBib(200, &m_lock), pAnn);  // the top number is found
    EXPECT_EQ(m_db.GetAthleteByBib(12, &m_lock), pBob);   // outside the ranges, still held
    EXPECT_EQ(m_db.GetAthleteByBib(11, &m_lock), nullptr);
    EXPECT_EQ(m_db.GetAthleteByBib(0, &m_lock), nullptr);
    EXPECT_EQ(m_db.GetAthleteByBib(201, &m_lock), nullptr);
    EXPECT_EQ(m_db.GetAthleteByBib(-5, &m_lock), nullptr);

    // An empty text is valid: the table holds the athletes' own numbers.
    SetRanges("");
    ASSERT_EQ(m_db.ParseBibRanges(&m_lock), 0);
    EXPECT_EQ(m_db.m_nBibHigh, 200);
    EXPECT_EQ(m_db.GetAthleteByBib(200, &m_lock), pAnn);
    EXPECT_FALSE(IsFree(100));
    EXPECT_EQ(m_db.GetAthleteByBib(100, &m_lock), nullptr);
    (void)pCid;
}

TEST_F(DbBibs, AthleteIdOneIsAHolderNotAFreeNumber) {
    // Whatever id the first athlete gets, its number reads as held.
    CAthlete* pFirst = AddAthlete("Ann", "Lee", 1, 0, "2");
    SetRanges("1-5");
    ASSERT_EQ(m_db.ParseBibRanges(&m_lock), 0);
    EXPECT_FALSE(IsFree(2));
    EXPECT_EQ(m_db.GetAthleteByBib(2, &m_lock), pFirst);
    CAthlete* pNew = AddAthlete("Bob", "Ray", 2);
    int nAssigned = 0, nNot = 0;
    ASSERT_EQ(m_db.AutoAssignBibs(&nAssigned, &nNot, true, &m_lock), 0);
    EXPECT_STREQ(pNew->m_szBib, "1");
}

TEST_F(DbBibs, EveryBibChangeIsFoundAtOnceAndAsALoadFindsIt) {
    SetRanges("1-10");
    ASSERT_EQ(m_db.ParseBibRanges(&m_lock), 0);
    CAthlete* pAnn = AddAthlete("Ann", "Lee");
    // Added with a number above the table: the table grows.
    CAthlete* pBob = AddAthlete("Bob", "Ray", 2, 0, "650");
    EXPECT_EQ(m_db.GetAthleteByBib(650, &m_lock), pBob);
    ExpectAsLoaded("added with 650");

    struct {
        CAthlete* pWho;
        const char* szBib;
        bool bTaken;
        int nFound;  // the number that now names pWho (0: none)
        int nGone;   // a number that names nobody now (0: none)
        int nHigh;   // the table's highest number
    } const aSteps[] = {
        {pAnn, "12", true, 12, 0, 650},      // outside the ranges
        {pAnn, "0650", false, 12, 0, 650},   // Bob's number, written otherwise
        {pBob, "651", true, 651, 650, 651},  // a number changed: the old one is released
        {pBob, "3", true, 3, 651, 12},       // the table shrinks to Ann's 12
        {pAnn, "", true, 0, 12, 10},         // the bib emptied
        {pAnn, "100001", true, 0, 0, 10},    // above the limit: a text only
        {pBob, "100001", false, 3, 0, 10},   // ...which another cannot wear as well
        {pAnn, "A7", true, 0, 7, 10},        // a text bib, which names no number
        {pBob, "A7", false, 3, 0, 10},       // ...nor another athlete
        {pBob, "A7 ", true, 0, 3, 10},       // another text
    };
    for (const auto& step : aSteps) {
        const std::string sBefore = step.pWho->m_szBib;
        EXPECT_EQ(m_db.SetAthleteBib(step.pWho, step.szBib, &m_lock), step.bTaken) << step.szBib;
        EXPECT_STREQ(step.pWho->m_szBib, step.bTaken ? step.szBib : sBefore.c_str()) << step.szBib;
        if (step.nFound) {
            EXPECT_EQ(m_db.GetAthleteByBib(step.nFound, &m_lock), step.pWho) << step.szBib;
        }
        if (step.nGone) {
            EXPECT_EQ(m_db.GetAthleteByBib(step.nGone, &m_lock), nullptr) << step.szBib;
        }
        EXPECT_EQ(m_db.m_nBibHigh, step.nHigh) << step.szBib;
        ExpectAsLoaded(step.szBib);
    }
    // A bib cut to the field is checked as it is kept.
    EXPECT_TRUE(m_db.SetAthleteBib(pAnn, "1234567890123456789", &m_lock));
    EXPECT_FALSE(m_db.SetAthleteBib(pBob, "123456789012345XX", &m_lock));
    EXPECT_EQ(m_db.FindOtherBibWearer("", pAnn->m_nId, &m_lock), nullptr);
}

TEST_F(DbBibs, TwoWearersFromAnOlderFileHandTheNumberOn) {
    // Written before bibs were checked: the later athlete by id holds it.
    CAthlete* pFirst = AddAthlete("Ann", "Lee", 1, 0, "20");
    CAthlete* pSecond = AddAthlete("Bob", "Ray", 2, 0, "20");
    SetRanges("");
    ASSERT_EQ(m_db.ParseBibRanges(&m_lock), 0);
    EXPECT_EQ(m_db.GetAthleteByBib(20, &m_lock), pSecond);
    EXPECT_EQ(m_db.FindOtherBibWearer("20", pFirst->m_nId, &m_lock), pSecond);
    EXPECT_FALSE(m_db.SetAthleteBib(pFirst, "20", &m_lock));
    // When the holder moves on, the other wearer holds it, as a load finds.
    EXPECT_TRUE(m_db.SetAthleteBib(pSecond, "21", &m_lock));
    EXPECT_EQ(m_db.GetAthleteByBib(20, &m_lock), pFirst);
    ExpectAsLoaded("the holder moved on");
}

TEST_F(DbBibs, AutoAssignGoesInTeamNameOrderAndNeverTwice) {
    CTeam* pBeta = AddTeam("Beta");
    CTeam* pAlpha = AddTeam("Alpha");
    CAthlete* pOnBeta = AddAthlete("Ann", "Lee", 1, pBeta->m_nId);
    CAthlete* pOnAlpha = AddAthlete("Zoe", "Zed", 1, pAlpha->m_nId);
    SetRanges("1-3");
    ASSERT_EQ(m_db.ParseBibRanges(&m_lock), 0);
    int nAssigned = 0, nNot = 0;
    ASSERT_EQ(m_db.AutoAssignBibs(&nAssigned, &nNot, true, &m_lock), 0);
    EXPECT_STREQ(pOnAlpha->m_szBib, "1");
    EXPECT_STREQ(pOnBeta->m_szBib, "2");
    EXPECT_EQ(nAssigned, 2);
    EXPECT_EQ(nNot, 0);
    ExpectAsLoaded("handed out");

    // A second run hands out nothing again: the range end 3 is not in it.
    CAthlete* pLate = AddAthlete("Amy", "Ash", 1, pAlpha->m_nId);
    ASSERT_EQ(m_db.AutoAssignBibs(&nAssigned, &nNot, true, &m_lock), 0);
    EXPECT_EQ(nAssigned, 0);
    EXPECT_EQ(nNot, 1);
    EXPECT_STREQ(pLate->m_szBib, "");
}

TEST_F(DbBibs, SixAthletesAndOneToFive) {
    for (const char* szLast : {"A", "B", "C", "D", "E", "F"}) AddAthlete("X", szLast);
    SetRanges("1-5");
    ASSERT_EQ(m_db.ParseBibRanges(&m_lock), 0);
    int nAssigned = 0, nNot = 0;
    ASSERT_EQ(m_db.AutoAssignBibs(&nAssigned, &nNot, true, &m_lock), 0);
    EXPECT_EQ(nAssigned, 4);
    EXPECT_EQ(nNot, 2);
}

TEST_F(DbBibs, WithoutAllOnlyCompetitorsGetNumbers) {
    CEvent* p100 = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING);
    CEvent* pRelay = AddEvent("4x100 Relay", "4x100", 1, ET_RELAY);
    CAthlete* pEntered = AddAthlete("Ann", "A");
    CAthlete* pScratched = AddAthlete("Bea", "B");
    CAthlete* pRelayOnly = AddAthlete("Cid", "C");
    CAthlete* pIdle = AddAthlete("Dot", "D");
    CAthlete* pHasBib = AddAthlete("Eve", "E", 1, 0, "2");
    Enter(pEntered, p100);
    Enter(pScratched, p100, CMark(), true);
    AddRelayTeam(pRelay, 0, 'A', -1, {pRelayOnly->m_nId})->m_entry.m_nScratched = 1;
    SetRanges("1-10");
    ASSERT_EQ(m_db.ParseBibRanges(&m_lock), 0);
    int nAssigned = 0, nNot = 0;
    ASSERT_EQ(m_db.AutoAssignBibs(&nAssigned, &nNot, false, &m_lock), 0);
    EXPECT_EQ(nAssigned, 3);
    EXPECT_STREQ(pEntered->m_szBib, "1");
    EXPECT_STREQ(pScratched->m_szBib, "3");  // 2 is held
    EXPECT_STREQ(pRelayOnly->m_szBib, "4");
    EXPECT_STREQ(pIdle->m_szBib, "");
    EXPECT_STREQ(pHasBib->m_szBib, "2");

    EXPECT_EQ(m_db.ClearBibs(&m_lock), 0);
    EXPECT_STREQ(pHasBib->m_szBib, "");
    EXPECT_EQ(m_db.GetAthleteByBib(2, &m_lock), nullptr);
    EXPECT_TRUE(IsFree(2));
}

TEST_F(DbBibs, CountAthletesWithoutBibs) {
    CEvent* p100 = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING);
    CEvent* pRelay = AddEvent("4x100 Relay", "4x100", 1, ET_RELAY);
    CAthlete* pAnn = AddAthlete("Ann", "A");
    CAthlete* pBea = AddAthlete("Bea", "B");
    CAthlete* pCid = AddAthlete("Cid", "C");
    AddAthlete("Dot", "D");  // no entry: not counted
    Enter(pAnn, p100);
    Enter(pBea, p100);
    AddRelayTeam(pRelay, 0, 'A', -1, {pCid->m_nId, pAnn->m_nId});
    // Nobody has a bib yet.
    EXPECT_EQ(m_db.CountAthletesWithoutBibs(&m_lock), -1);
    AddEvent("5K Road Race", "5K", 1, ET_ROAD);
    EXPECT_EQ(m_db.CountAthletesWithoutBibs(&m_lock), -2);
    // One has a bib: the others are counted (Cid through the relay).
    CopyFixedText(pAnn->m_szBib, "7", sizeof(pAnn->m_szBib));
    EXPECT_EQ(m_db.CountAthletesWithoutBibs(&m_lock), 2);
    EXPECT_EQ(m_db.CountActiveEntries(pAnn->m_nId, &m_lock), 1);
    EXPECT_EQ(m_db.CountActiveEntries(999, &m_lock), 0);
}

// ---- Relay membership ------------------------------------------------------

TEST_F(DbRelays, RelayMembershipCountsTheEventsLegsOnly) {
    CEvent* pRelay = AddEvent("4x100 Relay", "4x100", 1, ET_RELAY, 2);
    CEvent* pOther = AddEvent("4x400 Relay", "4x400", 1, ET_RELAY, 2);
    CAthlete* pAnn = AddAthlete("Ann", "A");
    CAthlete* pAlt = AddAthlete("Alt", "B");
    CAthlete* pBea = AddAthlete("Bea", "C");
    CRelayTeam* pRound1 = AddRelayTeam(pRelay, 0, 'A', 1, {pAnn->m_nId, 0, 0, 0, pAlt->m_nId});
    CRelayTeam* pRound0 = AddRelayTeam(pRelay, 0, 'B', 0, {pBea->m_nId, pAnn->m_nId});
    CRelayTeam* pScratched = AddRelayTeam(pOther, 0, 'A', -1, {pBea->m_nId});
    pScratched->m_entry.m_nScratched = 1;

    // The fifth slot is an alternate of a four-leg relay.
    EXPECT_TRUE(m_db.IsOnRelayTeam(pRelay->m_nId, pAnn->m_nId, &m_lock, false));
    EXPECT_FALSE(m_db.IsOnRelayTeam(0, pAlt->m_nId, &m_lock, true));
    EXPECT_FALSE(m_db.IsOnRelayTeam(pOther->m_nId, pBea->m_nId, &m_lock, false));
    EXPECT_TRUE(m_db.IsOnRelayTeam(pOther->m_nId, pBea->m_nId, &m_lock, true));
    EXPECT_FALSE(m_db.IsOnRelayTeam(0, 0, &m_lock, true));  // an empty leg is nobody

    // The lowest round wins; a team for every round wins at once.
    EXPECT_EQ(m_db.FindRelayTeamOfAthlete(pRelay->m_nId, pAnn->m_nId, &m_lock, false), pRound0->m_nId);
    CRelayTeam* pEvery = AddRelayTeam(pRelay, 0, 'C', -1, {0, 0, pAnn->m_nId});
    EXPECT_EQ(m_db.FindRelayTeamOfAthlete(pRelay->m_nId, pAnn->m_nId, &m_lock, false), pEvery->m_nId);
    EXPECT_EQ(m_db.FindRelayTeamOfAthlete(pRelay->m_nId, pAlt->m_nId, &m_lock, true), 0);

    EXPECT_EQ(m_db.GetRelayTeamSlotOfAthlete(pRound1->m_nId, pAlt->m_nId, &m_lock), 5);
    EXPECT_EQ(m_db.GetRelayTeamSlotOfAthlete(pRound0->m_nId, pAnn->m_nId, &m_lock), 2);
    EXPECT_EQ(m_db.GetRelayTeamSlotOfAthlete(pRound0->m_nId, pAlt->m_nId, &m_lock), 0);
    EXPECT_EQ(m_db.GetRelayTeamSlotOfAthlete(pRound0->m_nId, 0, &m_lock), 0);
    EXPECT_EQ(m_db.GetRelayTeamSlotOfAthlete(999, pAnn->m_nId, &m_lock), 0);
}

TEST_F(DbRelays, RelayLegsBeyondTheMemberSlotsReadNoFurther) {
    // A damaged or hand-made event may claim more legs than a team has
    // member slots; only the 32 slots are read.
    CEvent* pRelay = AddEvent("Long Relay", "LR", 1, ET_RELAY);
    pRelay->m_nRelayLegs = 40;
    CAthlete* pAnn = AddAthlete("Ann", "A");
    AddRelayTeam(pRelay, 0, 'A', -1, {0, pAnn->m_nId});
    EXPECT_TRUE(m_db.IsOnRelayTeam(pRelay->m_nId, pAnn->m_nId, &m_lock, false));
    EXPECT_FALSE(m_db.IsOnRelayTeam(pRelay->m_nId, 12345, &m_lock, false));
    EXPECT_EQ(m_db.CountAthletesWithoutBibs(&m_lock), -1);
    pRelay->m_nRelayLegs = -3;
    EXPECT_FALSE(m_db.IsOnRelayTeam(pRelay->m_nId, pAnn->m_nId, &m_lock, false));
}

// ---- Round bookkeeping -----------------------------------------------------

TEST_F(DbRounds, RoundLookupsOverTheCombinedList) {
    CEvent* pGirls = AddEvent("Girls 1600", "1600", 1, ET_RUNNING, 2);
    CEvent* pBoys = AddEvent("Boys 1600", "1600", 2, ET_RUNNING, 2);
    CEvent* pHost = Combine({pGirls, pBoys});
    ASSERT_NE(pHost, nullptr);
    CAthlete* pAnn = AddAthlete("Ann", "A");
    CAthlete* pBob = AddAthlete("Bob", "B", 2);

    EXPECT_EQ(m_db.GetNextHeatNumber(pHost->m_nId, 0, &m_lock), 1);
    EXPECT_EQ(m_db.RoundHasResults(pHost->m_nId, 0, &m_lock), 0);
    AddRow(pGirls, 0, pAnn->m_nId, CMark(), 0, 2);
    CResult* pBobRow = AddRow(pBoys, 0, pBob->m_nId, CMark(), 2, 5);
    CResult* pRelayLike = AddRow(pBoys, 0, 0, CMark(), 3, 1);
    EXPECT_EQ(m_db.GetNextHeatNumber(pHost->m_nId, 0, &m_lock), 4);
    EXPECT_EQ(m_db.GetNextHeatNumber(pGirls->m_nId, 0, &m_lock), 1);
    EXPECT_EQ(m_db.FindRoundEntry(pHost->m_nId, 0, pBob->m_nId, &m_lock), pBobRow);
    EXPECT_EQ(m_db.FindRoundEntry(pHost->m_nId, 0, 0, &m_lock), nullptr);
    EXPECT_EQ(m_db.FindRoundEntryAtHeatLane(pHost->m_nId, 0, 2, 5, &m_lock), pBobRow);
    EXPECT_EQ(m_db.FindRoundEntryAtHeatLane(pHost->m_nId, 0, 3, 1, &m_lock), pRelayLike);
    EXPECT_EQ(m_db.FindRoundEntryAtHeatLane(pHost->m_nId, 0, 2, 4, &m_lock), nullptr);
    EXPECT_EQ(m_db.FindRoundEntryInPreviousRound(pBoys->m_nId, 1, pBob->m_nId, &m_lock), pBobRow);
    EXPECT_EQ(m_db.FindRoundEntryInPreviousRound(pBoys->m_nId, 0, pBob->m_nId, &m_lock), nullptr);

    pRelayLike->m_nDisqualified = 1;
    EXPECT_EQ(m_db.RoundHasResults(pHost->m_nId, 0, &m_lock), 1);
    pRelayLike->m_nDisqualified = 0;
    pBobRow->m_markResult = Time(2400000);
    EXPECT_EQ(m_db.RoundHasResults(pHost->m_nId, 0, &m_lock), 1);
}

TEST_F(DbRounds, RecountEntriesCountsTeamsAndRounds) {
    CTeam* pTeam = AddTeam("Lions");
    CEvent* p100 = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING, 3, 8);
    CEvent* pLj = AddEvent("Long Jump", "LJ", 1, ET_HORIZONTAL, 2);
    CEvent* pHep = AddEvent("Heptathlon", "HEP", 1, ET_COMBINED, 2);
    CEvent* pRelay = AddEvent("4x100 Relay", "4x100", 1, ET_RELAY, 1);
    p100->GetRound(1, &m_lock)->m_nQualify = 2;
    p100->GetRound(2, &m_lock)->m_nQualify = 1;
    pLj->GetRound(1, &m_lock)->m_nQualify = 9;
    CRound* pSeeded = p100->GetRound(2, &m_lock);
    pSeeded->m_nStatus = SRoundStatus::kSeeded;
    CAthlete* pAnn = AddAthlete("Ann", "A", 1, pTeam->m_nId);
    CAthlete* pBea = AddAthlete("Bea", "B", 1, pTeam->m_nId);
    AddAthlete("Cid", "C", 1, 0);
    Enter(pAnn, p100);
    Enter(pBea, p100);
    Enter(pBea, pLj, CMark(), true);
    Enter(pAnn, pHep);
    AddRow(p100, 2, pAnn->m_nId);
    AddRelayTeam(pRelay, pTeam->m_nId, 'A', -1);
    AddRelayTeam(pRelay, pTeam->m_nId, 'B', -1)->m_entry.m_nScratched = 1;
    AddRelayTeam(pRelay, pTeam->m_nId, 'C', 0);
    pTeam->m_nAthletes = 99;

    EXPECT_EQ(m_db.RecountEntries(&m_lock), 0);
    EXPECT_EQ(pTeam->m_nAthletes, 2);
    EXPECT_EQ(p100->GetRound(0, &m_lock)->m_nCompetitors, 2);
    EXPECT_EQ(p100->GetRound(1, &m_lock)->m_nCompetitors, 16);  // 2 heats of 8 lanes
    EXPECT_EQ(pSeeded->m_nCompetitors, 1);                      // its rows
    EXPECT_EQ(pLj->GetRound(0, &m_lock)->m_nCompetitors, 0);    // the entry is scratched
    EXPECT_EQ(pLj->GetRound(1, &m_lock)->m_nCompetitors, 9);
    EXPECT_EQ(pHep->GetRound(0, &m_lock)->m_nCompetitors, 1);
    EXPECT_EQ(pHep->GetRound(1, &m_lock)->m_nCompetitors, 1);
    EXPECT_EQ(pRelay->GetRound(0, &m_lock)->m_nCompetitors, 1);
}

// Counts are made again whenever any hold that was not declared read-only
// ended since the last count; a read-only hold reuses them.
TEST(RecountEntriesReuse, ReadOnlyHoldReusesCountsUntilTheMeetChanges) {
    CDatabase db;
    CEvent* pEvent;
    CAthlete* pAnn;
    {
        CLock lock(nullptr, -1);
        CEvent event;
        event.m_nType = ET_RUNNING;
        event.m_nRounds = 1;
        pEvent = db.AddEvent(event, &lock);
        CAthlete ann;
        pAnn = db.AddAthlete(ann, &lock);
        pAnn->AddEntry(pEvent->m_nId, CMark(), &lock);
    }
    auto readOnly = [&](auto body) {
        CLock lock(nullptr, -1);
        lock.DeclareReadOnly();
        return body(&lock);
    };
    auto competitors = [&](CLock* pLock) { return pEvent->GetRound(0, pLock)->m_nCompetitors; };
    // The first count in a read-only hold stores a new value: the change
    // count moves at once, as for any change.
    EXPECT_EQ(readOnly([&](CLock* pLock) {
                  const uint64_t nBefore = CLock::MeetChangeCount();
                  db.RecountEntries(pLock);
                  EXPECT_GT(CLock::MeetChangeCount(), nBefore);
                  return competitors(pLock);
              }),
              1);
    // Nothing changed: the next read-only hold does not count again (a
    // value planted without a change stays) and moves nothing.
    EXPECT_EQ(readOnly([&](CLock* pLock) {
                  pEvent->GetRound(0, pLock)->m_nCompetitors = 77;
                  const uint64_t nBefore = CLock::MeetChangeCount();
                  db.RecountEntries(pLock);
                  EXPECT_EQ(CLock::MeetChangeCount(), nBefore);
                  return competitors(pLock);
              }),
              77);
    // Any ordinary hold may have changed the meet: the next count is made.
    {
        CLock lock(nullptr, -1);
        CAthlete bea;
        db.AddAthlete(bea, &lock)->AddEntry(pEvent->m_nId, CMark(), &lock);
    }
    EXPECT_EQ(readOnly([&](CLock* pLock) {
                  db.RecountEntries(pLock);
                  return competitors(pLock);
              }),
              2);
    // An ordinary hold always counts, even with nothing changed.
    {
        CLock lock(nullptr, -1);
        pEvent->GetRound(0, &lock)->m_nCompetitors = 5;
        db.RecountEntries(&lock);
        EXPECT_EQ(competitors(&lock), 2);
        pAnn->m_aEntries.GetAt(0)->m_nScratched = 1;
    }
    EXPECT_EQ(readOnly([&](CLock* pLock) {
                  db.RecountEntries(pLock);
                  return competitors(pLock);
              }),
              1);
    // A page's shared hold after a change: counts that came out as stored
    // are left as they are, in the shared hold; one that differs has the
    // page run again alone, which stores it.
    const auto sharedRuns = [&] {
        int nRuns = 0;
        RunSharedOrRetry(
            [&] {
                CLock lock(nullptr, -1, ELockMode::kShared);
                lock.DeclareReadOnly();
                ++nRuns;
                db.RecountEntries(&lock);
            },
            [] {});
        return nRuns;
    };
    {
        CLock lock(nullptr, -1);
        lock.DeclareChangesNoted();  // as an athlete edit does: the entry tally holds
        pAnn->m_nAge = 15;           // no count follows from it
    }
    EXPECT_EQ(sharedRuns(), 1);
    {
        CLock lock(nullptr, -1);
        pAnn->m_aEntries.GetAt(0)->m_nScratched = 0;
    }
    EXPECT_EQ(sharedRuns(), 2);
    CLock lock(nullptr, -1);
    EXPECT_EQ(competitors(&lock), 2);
}

// Re-checking a round's completeness moves the change count only when a
// status word changed, so pages that re-check it can be kept.
TEST(UpdateCombinedRoundDoneCount, MovesTheCountOnlyWhenAStatusWordChanges) {
    CDatabase db;
    CResult* pRow;
    CRound* pRound;
    int nEventId;
    {
        CLock lock(nullptr, -1);
        CEvent event;
        event.m_nType = ET_RUNNING;
        event.m_nRounds = 1;
        CEvent* pEvent = db.AddEvent(event, &lock);
        nEventId = pEvent->m_nId;
        pRound = pEvent->GetRound(0, &lock);
        pRow = pRound->m_aResults.Add(CResult(), &lock);
        pRow->m_nDisqualified = 1;
    }
    auto moves = [&](int nWantDone) {
        CLock lock(nullptr, -1);
        lock.DeclareReadOnly();
        const uint64_t nBefore = CLock::MeetChangeCount();
        EXPECT_EQ(db.UpdateCombinedRoundDone(nEventId, 0, &lock), nWantDone);
        return CLock::MeetChangeCount() != nBefore;
    };
    EXPECT_TRUE(moves(1));  // complete: the done and heat-sheet bits are set
    EXPECT_TRUE(pRound->m_nStatus & SRoundStatus::kComplete);
    EXPECT_FALSE(moves(1));
    {
        CLock lock(nullptr, -1);
        pRow->m_nDisqualified = 0;
    }
    EXPECT_TRUE(moves(0));  // the done bit is cleared
    EXPECT_FALSE(moves(0));
}

// ---- Round status ----------------------------------------------------------

class DbRoundStatus : public CDbQueryFixture {
protected:
    void SetUp() override {
        m_p100 = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING);
        m_pRound = m_p100->GetRound(0, &m_lock);
    }
    void TearDown() override { SetClockForTesting(nullptr); }
    int Request(int nBits) { return m_db.SetRoundStatus(m_p100->m_nId, 0, nBits, &m_lock); }

    CEvent* m_p100 = nullptr;
    CRound* m_pRound = nullptr;
};

TEST_F(DbRoundStatus, ChangedAndDonePairs) {
    struct {
        int nBefore;
        int nRequest;
        int nAfter;
    } const aCases[] = {
        {0, 2, 2},
        {2, 4, 6},
        {0, 4, 0},  // done without changed changes nothing
        {6, 2, 2},  // changed again clears done
        {0, 1, 1},
        {0, 128, 128},
        {128 | 256, 128, 128},
        {128, 256, 384},
        {512, 1024, 1536},
        {2048, 4096, 6144},
        {0, 4096, 0},
        {2 | 128 | 512 | 2048, 4, 2 | 4 | 128 | 256 | 512 | 1024 | 2048 | 4096},
        {128 | 512, 16, 16 | 128 | 256 | 512 | 1024},
        {2048, 64, 64 | 2048 | 4096},
        {0, 128 | 512, 128 | 512 | 1024},  // 128 newly set asks for 1024
    };
    for (const auto& c : aCases) {
        m_pRound->m_nStatus = c.nBefore;
        EXPECT_EQ(Request(c.nRequest), c.nAfter) << c.nBefore << " + " << c.nRequest;
        EXPECT_EQ(m_pRound->m_nStatus, c.nAfter);
    }
}

TEST_F(DbRoundStatus, TwoThenFourGivesSix) {
    EXPECT_EQ(Request(2), 2);
    EXPECT_EQ(Request(4), 6);
}

TEST_F(DbRoundStatus, ResultsPrintedClearsItsDoneBitAndStampsTheTime) {
    SLocalTime now;
    now.nYear = 2026;
    now.nMonth = 4;
    now.nDay = 18;
    now.nHour = 13;
    now.nMinute = 7;
    now.nSecond = 42;
    SetClockForTesting(&now);
    m_pRound->m_nStatus = 512 | 1024;
    EXPECT_EQ(Request(512), 512);
    EXPECT_TRUE(m_pRound->m_dtStatus == CDateTime(2026, 4, 18, 13, 7, 42));
}

TEST_F(DbRoundStatus, CompletenessAndTheAllDoneRequest) {
    CAthlete* pAnn = AddAthlete("Ann", "A");
    CAthlete* pBea = AddAthlete("Bea", "B");
    // No rows: not complete.
    m_pRound->m_nStatus = SRoundStatus::kComplete;
    EXPECT_EQ(m_db.UpdateCombinedRoundDone(m_p100->m_nId, 0, &m_lock), 0);
    EXPECT_EQ(m_pRound->m_nStatus, 0);

    CResult* pAnnRow = AddRow(m_p100, 0, pAnn->m_nId, Time(120000));
    CResult* pBeaRow = AddRow(m_p100, 0, pBea->m_nId);
    EXPECT_EQ(m_db.UpdateCombinedRoundDone(m_p100->m_nId, 0, &m_lock), 0);
    pBeaRow->m_nDisqualified = 1;
    EXPECT_EQ(m_db.UpdateCombinedRoundDone(m_p100->m_nId, 0, &m_lock), 1);
    EXPECT_EQ(m_pRound->m_nStatus, 2 | 8);

    // 8192 asks for every done bit and is never stored.
    m_pRound->m_nStatus = 1 | 128 | 512 | 2048;
    EXPECT_EQ(Request(8192), 1 | 2 | 4 | 8 | 128 | 256 | 512 | 1024 | 2048 | 4096);
    // A timing read on an incomplete round clears the complete bit.
    pAnnRow->m_markResult = CMark();
    pBeaRow->m_nDisqualified = 0;
    EXPECT_EQ(Request(32) & (8 | 32), 32);
    EXPECT_EQ(m_db.SetRoundStatus(999, 0, 2, &m_lock), 0);
}

TEST_F(DbRoundStatus, HostAndGuestsTakeTheRequestTogether) {
    CEvent* pBoys = AddEvent("Boys 100", "100", 2, ET_RUNNING);
    CEvent* pHost = Combine({m_p100, pBoys});
    ASSERT_NE(pHost, nullptr);
    EXPECT_EQ(m_db.SetRoundStatus(pHost->m_nId, 0, 2, &m_lock), 2);
    EXPECT_EQ(m_pRound->m_nStatus, 2);
    EXPECT_EQ(pBoys->GetRound(0, &m_lock)->m_nStatus, 2);

    // Complete only when every guest is.
    CAthlete* pAnn = AddAthlete("Ann", "A");
    CAthlete* pBob = AddAthlete("Bob", "B", 2);
    AddRow(m_p100, 0, pAnn->m_nId, Time(120000));
    CResult* pBobRow = AddRow(pBoys, 0, pBob->m_nId);
    EXPECT_EQ(m_db.UpdateCombinedRoundDone(pHost->m_nId, 0, &m_lock), 0);
    EXPECT_EQ(pHost->GetRound(0, &m_lock)->m_nStatus & 8, 0);
    pBobRow->m_markResult = Time(110000);
    EXPECT_EQ(m_db.UpdateCombinedRoundDone(pHost->m_nId, 0, &m_lock), 1);
    EXPECT_EQ(pHost->GetRound(0, &m_lock)->m_nStatus & 8, 8);
    EXPECT_EQ(m_pRound->m_nStatus & 8, 8);
    EXPECT_EQ(pBoys->GetRound(0, &m_lock)->m_nStatus & 8, 8);
    // A guest's time taken back: neither that guest nor the host is complete.
    pBobRow->m_markResult = CMark();
    EXPECT_EQ(m_db.UpdateCombinedRoundDone(pHost->m_nId, 0, &m_lock), 0);
    EXPECT_EQ(pHost->GetRound(0, &m_lock)->m_nStatus & 8, 0);
    EXPECT_EQ(pBoys->GetRound(0, &m_lock)->m_nStatus & 8, 0);
    EXPECT_EQ(m_pRound->m_nStatus & 8, 8);
}

// A race's lines count as the bibs and entries stand, whether or not the
// race was scored since: nothing here scores it.
TEST_F(DbRoundStatus, RaceIsCompleteByItsLinesAsTheBibsAndEntriesStand) {
    CEvent* pRace = AddEvent("3000 Meters", "XC", 1, ET_CROSS_COUNTRY);
    CAthlete* pAnn = AddAthlete("Ann", "A");
    CAthlete* pBea = AddAthlete("Bea", "B");
    CAthlete* pCy = AddAthlete("Cy", "C");
    Enter(pAnn, pRace);
    Enter(pBea, pRace);
    ASSERT_TRUE(m_db.SetAthleteBib(pAnn, "7", &m_lock));
    ASSERT_TRUE(m_db.SetAthleteBib(pBea, "8", &m_lock));
    ASSERT_TRUE(m_db.SetAthleteBib(pCy, "9", &m_lock));
    auto done = [&] { return m_db.UpdateCombinedRoundDone(pRace->m_nId, 0, &m_lock); };
    auto line = [&](int nBib, int nTime = 0) {
        AddRow(pRace, 0, 0, nTime ? Time(nTime) : CMark())->m_nBib = nBib;
    };
    CDataArray<CResult>& aLines = pRace->GetRound(0, &m_lock)->m_aResults;

    EXPECT_EQ(done(), 0);  // no line yet
    line(7);
    line(8);
    EXPECT_EQ(done(), 1);
    line(0);  // a cleared line counts neither way
    EXPECT_EQ(done(), 1);
    line(9);  // Cy runs in no such race
    EXPECT_EQ(done(), 0);
    aLines.RemoveAt(3, &m_lock);
    line(7);  // Ann twice
    EXPECT_EQ(done(), 0);
    aLines.RemoveAt(3, &m_lock);
    line(0, 9000000);  // a time without a runner
    EXPECT_EQ(done(), 0);
    aLines.RemoveAt(3, &m_lock);
    EXPECT_EQ(done(), 1);
    ASSERT_TRUE(m_db.SetAthleteBib(pBea, "", &m_lock));  // bib 8 names nobody now
    EXPECT_EQ(done(), 0);
    EXPECT_EQ(pRace->GetRound(0, &m_lock)->m_nStatus & SRoundStatus::kComplete, 0);
    ASSERT_TRUE(m_db.SetAthleteBib(pCy, "8", &m_lock));
    Enter(pCy, pRace);
    EXPECT_EQ(done(), 1);
}

// ---- Ages, divisions and teams ---------------------------------------------

TEST_F(DbDivisions, AgesAndAgeDivisions) {
    CDivision* pOld = AddDivision("Masters", 35, 99);
    CDivision* pB = AddDivision("B", 10, 14);
    CDivision* pA = AddDivision("A", 12, 17);  // overlaps B; "A" sorts first
    m_db.m_dtAgeDate = CDateTime(2026, 6, 1, 0, 0, 0);
    CAthlete* pTwelve = AddAthlete("Ann", "A");
    pTwelve->m_dtBirth = CDateTime(2014, 5, 31, 0, 0, 0);
    CAthlete* pEleven = AddAthlete("Bea", "B");
    pEleven->m_dtBirth = CDateTime(2014, 6, 2, 0, 0, 0);
    CAthlete* pUnknown = AddAthlete("Cid", "C");
    pUnknown->m_nDivisionId = pOld->m_nId;

    m_db.ComputeAthleteAges(&m_lock);
    EXPECT_EQ(pTwelve->m_nAge, 12);
    EXPECT_EQ(pEleven->m_nAge, 11);
    EXPECT_EQ(pUnknown->m_nAge, 0);

    EXPECT_EQ(m_db.FindDivisionForAge(12, &m_lock), pA->m_nId);
    EXPECT_EQ(m_db.FindDivisionForAge(11, &m_lock), pB->m_nId);
    EXPECT_EQ(m_db.FindDivisionForAge(30, &m_lock), 0);
    m_db.AssignDivisionsByAge(&m_lock);
    EXPECT_EQ(pTwelve->m_nDivisionId, pA->m_nId);
    EXPECT_EQ(pEleven->m_nDivisionId, pB->m_nId);
    EXPECT_EQ(pUnknown->m_nDivisionId, pOld->m_nId);  // no age: left alone

    CEvent* pEvent = AddEvent("100", "100", 1, ET_RUNNING);
    pEvent->m_nDivisionId = pB->m_nId;
    EXPECT_EQ(m_db.ReplaceDivision(pB->m_nId, 999, &m_lock), 0);
    EXPECT_EQ(pEleven->m_nDivisionId, pB->m_nId);
    EXPECT_EQ(m_db.ReplaceDivision(pB->m_nId, pOld->m_nId, &m_lock), 1);
    EXPECT_EQ(pEleven->m_nDivisionId, pOld->m_nId);
    EXPECT_EQ(pEvent->m_nDivisionId, pOld->m_nId);
    EXPECT_EQ(m_db.ReplaceDivision(pOld->m_nId, 0, &m_lock), 1);
    EXPECT_EQ(pEvent->m_nDivisionId, 0);
}

TEST_F(DbTeams, MergeTeamMovesAthletesAndRelaysThenDeletesTheTeam) {
    CTeam* pKept = AddTeam("Lions");
    CTeam* pMerged = AddTeam("LIONS HS");
    const int nKept = pKept->m_nId;
    const int nMerged = pMerged->m_nId;
    CEvent* pRelay = AddEvent("4x100 Relay", "4x100", 1, ET_RELAY);
    CAthlete* pAnn = AddAthlete("Ann", "A", 1, nMerged);
    CRelayTeam* pTeam = AddRelayTeam(pRelay, nMerged, 'A');

    // Merging a team into itself or into nothing would orphan its athletes.
    EXPECT_EQ(m_db.MergeTeam(nMerged, nMerged, &m_lock), -1);
    EXPECT_EQ(m_db.MergeTeam(999, nMerged, &m_lock), -1);
    EXPECT_NE(m_db.GetTeam(nMerged, &m_lock), nullptr);
    EXPECT_EQ(pAnn->m_nTeamId, nMerged);

    EXPECT_EQ(m_db.MergeTeam(nKept, nMerged, &m_lock), 0);
    EXPECT_EQ(pAnn->m_nTeamId, nKept);
    EXPECT_EQ(pTeam->m_nTeamId, nKept);
    EXPECT_EQ(m_db.GetTeam(nMerged, &m_lock), nullptr);
}

TEST_F(DbTeams, MergeTeamGivesMovedRelayTeamsLettersTheKeptTeamDoesNotUse) {
    const int nKept = AddTeam("Lions")->m_nId;
    const int nMerged = AddTeam("Lions HS")->m_nId;
    CEvent* p4x100 = AddEvent("4x100 Relay", "4x100", 1, ET_RELAY);
    CEvent* p4x400 = AddEvent("4x400 Relay", "4x400", 1, ET_RELAY);
    AddRelayTeam(p4x100, nKept, 'A');
    CRelayTeam* pMovedA = AddRelayTeam(p4x100, nMerged, 'A');
    CRelayTeam* pMovedB = AddRelayTeam(p4x100, nMerged, 'B');
    CRelayTeam* pOtherEvent = AddRelayTeam(p4x400, nMerged, 'A');

    EXPECT_EQ(m_db.MergeTeam(nKept, nMerged, &m_lock), 0);
    // Ids ascend, so the merged A is moved first: A is taken, it becomes B;
    // the merged B then finds B taken and becomes C.
    EXPECT_EQ(pMovedA->m_cLetter, 'B');
    EXPECT_EQ(pMovedB->m_cLetter, 'C');
    EXPECT_EQ(pOtherEvent->m_cLetter, 'A');  // no clash in its event
    EXPECT_EQ(pOtherEvent->m_nTeamId, nKept);
}

// ---- Combined seeding ------------------------------------------------------

TEST_F(DbCombineSeeding, CombineSeedingPutsTheHostFirstInTheSchedule) {
    CEvent* pGirls = AddEvent("Girls 100 Meter Dash", "100", 1, ET_RUNNING, 1, 8);  // round id 1
    CEvent* pOther = AddEvent("Girls Long Jump", "LJ", 1, ET_HORIZONTAL);           // round id 2
    CEvent* pBoys = AddEvent("Boys 100 Meter Dash", "100", 2, ET_RUNNING, 1, 9);    // round id 3
    CRound* pGirlsRound = pGirls->GetRound(0, &m_lock);
    pGirlsRound->m_nHeatOrder = 3;
    pGirlsRound->m_nInHeatOrder = 2;
    pGirlsRound->m_nMaxFast = 1;
    pGirlsRound->m_nRoundSetting = 77;
    pBoys->GetRound(0, &m_lock)->m_nRoundSetting = 88;

    CEvent* pHost = Combine({pBoys, pGirls});
    ASSERT_NE(pHost, nullptr);
    CRound* pHostRound = pHost->GetRound(0, &m_lock);

    EXPECT_EQ(pHostRound->m_nRoundId, 1);
    EXPECT_EQ(pGirlsRound->m_nRoundId, 2);
    EXPECT_EQ(pOther->GetRound(0, &m_lock)->m_nRoundId, 3);
    EXPECT_EQ(pBoys->GetRound(0, &m_lock)->m_nRoundId, 4);
    EXPECT_EQ(pGirlsRound->m_nHostEventId, pHost->m_nId);
    EXPECT_EQ(pBoys->GetRound(0, &m_lock)->m_nHostEventId, pHost->m_nId);
    EXPECT_EQ(pOther->GetRound(0, &m_lock)->m_nHostEventId, 0);

    // Settings of the first chosen event that has the round (the boys').
    EXPECT_TRUE(pHost->m_bCombinedHost);
    EXPECT_EQ(pHost->m_nHostedRound, 0);
    EXPECT_EQ(pHost->m_nGender, 3);
    EXPECT_EQ(pHost->m_nLanes, 9);
    EXPECT_EQ(pHost->m_nNonScoring, 1);
    EXPECT_STREQ(pHost->m_szCode, "100");
    EXPECT_STREQ(pHost->m_szName, "Boys and Girls 100 Meter Dash");
    // The round word travels with the lowest round id (the girls').
    EXPECT_EQ(pHostRound->m_nRoundSetting, 77);

    // The schedule starts with the host; its guests no longer stand alone
    // before it.
    CDataArray<SEventRound> aList = m_db.GetEventRoundList(0, &m_lock);
    ASSERT_GE(aList.GetSize(), 1);
    EXPECT_EQ(aList.GetAt(0)->m_nEventId, pHost->m_nId);
    EXPECT_EQ(aList.GetAt(0)->m_nRound, 0);

    // A round made afterwards gets an id above every shifted one.
    CEvent* pLater = AddEvent("Boys 200", "200", 2, ET_RUNNING);
    (void)pLater;
    EXPECT_GT(m_db.NextRoundId(&m_lock), 4);
}

TEST_F(DbCombineSeeding, CombineSeedingWithoutTheRoundMakesNoHost) {
    CEvent* pOne = AddEvent("100", "100", 1, ET_RUNNING, 1);
    int nCursor = -1;
    int nBefore = 0;
    for (CEvent* p = m_db.GetFirstEvent(0, &nCursor, &m_lock); p; p = m_db.GetNextEvent(0, &nCursor, &m_lock))
        ++nBefore;
    EXPECT_EQ(Combine({pOne}, 1), nullptr);
    EXPECT_EQ(m_db.CombineSeeding(CDataArray<CEvent*>(), 0, &m_lock), nullptr);
    int nAfter = 0;
    nCursor = -1;
    for (CEvent* p = m_db.GetFirstEvent(0, &nCursor, &m_lock); p; p = m_db.GetNextEvent(0, &nCursor, &m_lock))
        ++nAfter;
    EXPECT_EQ(nAfter, nBefore);
}

TEST(PresetPoints, NoMeetHasAny) {
    EXPECT_EQ(GetPresetPoints(1), 0);
    EXPECT_EQ(GetPresetPoints(0), 0);
}

}  // namespace
