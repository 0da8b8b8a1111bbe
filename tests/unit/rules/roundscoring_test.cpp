// Round scoring kept once per change of the meet: kept rounds read only,
// a change places again, and kept scoring equals a fresh one on the
// fixture meets.
#include "rules/roundscoring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/meetfile.h"
#include "rules/keptscoring.h"
#include "rules/placing.h"
#include "rules/scorefixture.h"
#include "rules/teamstandings.h"

namespace {

// The fixture's hold made read-only (as a page's is): a round's scoring is
// kept with the content count.  A change is simulated by moving the count.
class KeptScoringTest : public PointsTest {
protected:
    void SetUp() override {
        SetTable({10, 8, 6, 4});
        Meet().m_nScoringType = 2;
    }
    void ReadOnly() {
        m_lock.DeclareReadOnly();
        ASSERT_TRUE(CLock::InReadOnlyHold());
    }
    static void Change() { CLock::NoteContentChange(); }
};

// A kept round comes back as it was placed: no sort runs (the swapped
// marks would reorder it) and nothing is written (the place set by hand
// stays); ComputePlaces hands back the same order.  A change makes it
// stale, and the next call places the round from the marks again.
TEST_F(KeptScoringTest, ARoundIsPlacedOncePerChange) {
    std::vector<CAthlete*> aAthletes;
    CTeam* pTeam = AddTeam();
    for (int i = 0; i < 4; ++i) aAthletes.push_back(AddAthlete(pTeam));
    std::vector<CResult*> aRows;
    CEvent* pEvent = Race(aAthletes, &aRows, {10.4, 10.1, 10.3, 10.2});
    ReadOnly();
    const std::vector<CResult*> aFirst = Rows(ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock));
    ASSERT_EQ(aFirst, (std::vector<CResult*>{aRows[1], aRows[3], aRows[2], aRows[0]}));

    std::swap(aRows[1]->m_markResult, aRows[0]->m_markResult);
    aRows[2]->m_nPlace = 99;
    EXPECT_EQ(Rows(ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock)), aFirst);
    EXPECT_EQ(Rows(ComputePlaces(&m_db, pEvent->m_nId, 0, &m_lock)), aFirst);
    EXPECT_EQ(Rows(GetHeatResults(&m_db, pEvent->m_nId, 0, 0, &m_lock)).size(), 4u);
    EXPECT_EQ(aRows[2]->m_nPlace, 99);

    Change();
    const std::vector<CResult*> aAgain = Rows(ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock));
    EXPECT_EQ(aAgain, (std::vector<CResult*>{aRows[0], aRows[3], aRows[2], aRows[1]}));
    EXPECT_EQ(Places(aAgain), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(aRows[0]->m_fPoints, 10.0f);
    EXPECT_EQ(SumTeamPoints(&m_db, pTeam, 0, 0, &m_lock), 28.0f);
}

// In a change's own hold nothing is taken as kept: the marks entered in it
// are placed at once, as before.
TEST_F(KeptScoringTest, AChangesOwnHoldAlwaysPlacesAgain) {
    std::vector<CAthlete*> aAthletes{AddAthlete(AddTeam()), AddAthlete(AddTeam())};
    std::vector<CResult*> aRows;
    CEvent* pEvent = Race(aAthletes, &aRows, {10.1, 10.2});
    ASSERT_FALSE(CLock::InReadOnlyHold());
    EXPECT_EQ(Rows(ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock)), (std::vector<CResult*>{aRows[0], aRows[1]}));
    std::swap(aRows[1]->m_markResult, aRows[0]->m_markResult);
    EXPECT_EQ(Rows(ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock)), (std::vector<CResult*>{aRows[1], aRows[0]}));
    EXPECT_EQ(Places(aRows), (std::vector<int>{2, 1}));
}

// After a change, a round whose marks, rows, teams and settings are as its
// scoring left them is not scored again, also where the hold may write:
// its kept order (turned around here, which scoring again would put right)
// stays.  What its scoring reads moving (a mark, an athlete's team) scores
// it again.
TEST_F(KeptScoringTest, OnlyTheRoundsWhoseScoringChangedAreScoredAgain) {
    CTeam* pRed = AddTeam();
    CTeam* pBlue = AddTeam();
    std::vector<CAthlete*> aAthletes{AddAthlete(pRed), AddAthlete(pBlue), AddAthlete(pBlue)};
    std::vector<CResult*> aDash, aMile;
    CEvent* pDash = Race(aAthletes, &aDash, {10.1, 10.2, 10.3});
    CEvent* pMile = Race(aAthletes, &aMile, {250.0, 251.0, 252.0});
    ASSERT_FALSE(CLock::InReadOnlyHold());
    ScoreStaleRounds(&m_db, &m_lock);
    auto turnAround = [&](CEvent* pEvent) {
        std::vector<CResult*>& apOrder = Round(pEvent, 0)->m_placing.m_apOrder;
        std::reverse(apOrder.begin(), apOrder.end());
        return apOrder;
    };
    auto keptOrder = [&](CEvent* pEvent) { return Round(pEvent, 0)->m_placing.m_apOrder; };

    // Nothing changed: neither is scored again.
    const std::vector<CResult*> aDashTurned = turnAround(pDash);
    const std::vector<CResult*> aMileTurned = turnAround(pMile);
    ScoreStaleRounds(&m_db, &m_lock);
    EXPECT_EQ(keptOrder(pDash), aDashTurned);
    EXPECT_EQ(keptOrder(pMile), aMileTurned);

    // One mark of the dash: the dash alone.
    aDash[0]->m_markResult = Time(10.4);
    Change();
    ScoreStaleRounds(&m_db, &m_lock);
    EXPECT_EQ(keptOrder(pDash), (std::vector<CResult*>{aDash[1], aDash[2], aDash[0]}));
    EXPECT_EQ(Places(aDash), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(keptOrder(pMile), aMileTurned);
    EXPECT_EQ(SumTeamPoints(&m_db, pRed, 0, 0, &m_lock), 6.0f + 10.0f);

    // The mile's winner changes team: both his events are scored again, and
    // all their points go to the new team.
    aAthletes[0]->m_nTeamId = pBlue->m_nId;
    Change();
    ScoreStaleRounds(&m_db, &m_lock);
    EXPECT_EQ(keptOrder(pMile), (std::vector<CResult*>{aMile[0], aMile[1], aMile[2]}));
    EXPECT_EQ(SumTeamPoints(&m_db, pRed, 0, 0, &m_lock), 0.0f);
    EXPECT_EQ(SumTeamPoints(&m_db, pBlue, 0, 0, &m_lock), 2 * (10.0f + 8.0f + 6.0f));
}

// ComputePlaces alone clears the advance codes when it places again (a mark
// changed): the round's scoring is then no longer kept, and ScoreRound
// flags the qualifiers again.
TEST_F(KeptScoringTest, PlacingAloneMakesTheScoringStale) {
    CEvent* pEvent = AddEvent(ET_RUNNING, 2, 2, 2);
    Round(pEvent, 1)->m_nQualify = 1;
    CResult* pA = AddRow(pEvent, 0, 11, Time(10.0));
    CResult* pB = AddRow(pEvent, 0, 12, Time(10.5));
    CResult* pC = AddRow(pEvent, 0, 13, Time(11.0));
    Complete(pEvent, 0);
    ReadOnly();
    ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_EQ(std::vector<int>({pA->m_nAdvance, pB->m_nAdvance, pC->m_nAdvance}), (std::vector<int>{1, 1, 0}));
    pC->m_markResult = Time(10.9);
    Change();
    ComputePlaces(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_EQ(pA->m_nAdvance, 0);
    ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_EQ(std::vector<int>({pA->m_nAdvance, pB->m_nAdvance, pC->m_nAdvance}), (std::vector<int>{1, 1, 0}));
}

// Scoring an earlier round clears the event's team score lines; the final
// kept from before is then stale and books them again when next asked.
// The standings follow a change in one event and keep the other's points.
TEST_F(KeptScoringTest, TeamLinesAfterAnEarlierRoundAndAfterAChange) {
    CTeam* pRed = AddTeam();
    CTeam* pBlue = AddTeam();
    CAthlete* pR = AddAthlete(pRed);
    CAthlete* pB = AddAthlete(pBlue);
    CEvent* pRace = AddEvent(ET_RUNNING, 2, 2, 8);
    Round(pRace, 1)->m_nQualify = 1;
    AddRow(pRace, 0, pR->m_nId, Time(10.0));
    AddRow(pRace, 0, pB->m_nId, Time(10.1));
    Complete(pRace, 0);
    CResult* pFinalR = AddRow(pRace, 1, pR->m_nId, Time(10.0));
    AddRow(pRace, 1, pB->m_nId, Time(10.2));
    Complete(pRace, 1);
    std::vector<CResult*> aJump;
    CEvent* pJump = Race({pB, pR}, &aJump, {9.0, 9.5});
    ReadOnly();
    ScoreRound(&m_db, pRace->m_nId, 1, &m_lock);
    ScoreRound(&m_db, pJump->m_nId, 0, &m_lock);
    EXPECT_EQ(LineCount(pRed, pRace->m_nId), 1);

    ScoreRound(&m_db, pRace->m_nId, 0, &m_lock);
    EXPECT_EQ(LineCount(pRed, pRace->m_nId), 0);
    ScoreRound(&m_db, pRace->m_nId, 1, &m_lock);
    EXPECT_EQ(LineCount(pRed, pRace->m_nId), 1);
    EXPECT_EQ(LineCount(pBlue, pRace->m_nId), 1);

    std::vector<STeamStanding> aStandings = GetTeamStandings(&m_db, 0, 0, &m_lock);
    ASSERT_EQ(aStandings.size(), 2u);
    EXPECT_EQ(aStandings[0].m_pTeam, pRed);
    EXPECT_EQ(aStandings[0].m_fPoints, 18.0f);  // 10 + 8
    EXPECT_EQ(aStandings[1].m_fPoints, 18.0f);
    EXPECT_EQ(aStandings[1].m_nPlace, 1);

    // The red athlete is disqualified in the final.
    pFinalR->m_nDisqualified = 1;
    Change();
    ScoreRound(&m_db, pRace->m_nId, 1, &m_lock);
    aStandings = GetTeamStandings(&m_db, 0, 0, &m_lock);
    ASSERT_EQ(aStandings.size(), 2u);
    EXPECT_EQ(aStandings[0].m_pTeam, pBlue);
    EXPECT_EQ(aStandings[0].m_fPoints, 20.0f);  // 10 + 10
    EXPECT_EQ(aStandings[1].m_fPoints, 8.0f);   // the other event's points stay
    EXPECT_EQ(aStandings[1].m_nPlace, 2);
}

// What a round's scoring leaves, for comparing two meets row by row.
std::string ScoringImage(CDatabase* pDb, CLock* pLock) {
    std::string s;
    int nCursor = -1;
    for (CEvent* pEvent = pDb->GetFirstEvent(0, &nCursor, pLock); pEvent;
         pEvent = pDb->GetNextEvent(0, &nCursor, pLock)) {
        for (int r = 0; r < pEvent->m_nRounds; ++r) {
            const CDataArray<CResult*> aRows = ScoreRound(pDb, pEvent->m_nId, r, pLock);
            const CRound* pRound = pEvent->GetRound(r, pLock);
            s += "E" + std::to_string(pEvent->m_nId) + "/" + std::to_string(r) + " " + pRound->m_szAdvanceNote + " " +
                 std::to_string(pRound->m_nStatus) + "\n";
            for (int i = 0; i < aRows.GetSize(); ++i) {
                const CResult* pRow = *aRows.GetAt(i);
                char sz[160];
                std::snprintf(sz, sizeof sz, " %d/%d h%d p%d hp%d a%d pts%.3f\n", pRow->m_nAthleteId,
                              pRow->m_nRelayTeamId, pRow->m_nHeat, pRow->m_nPlace, pRow->m_nHeatPlace,
                              pRow->m_nAdvance, static_cast<double>(pRow->m_fPoints));
                s += sz;
            }
        }
    }
    for (const STeamStanding& standing : GetTeamStandings(pDb, 0, 0, pLock))
        s += "T" + std::to_string(standing.m_pTeam->m_nId) + " " + std::to_string(standing.m_fPoints) + " " +
             std::to_string(standing.m_nPlace) + "\n";
    for (int t = 0; t < pDb->m_aTeams.GetSize(); ++t) {
        const CTeam* pTeam = pDb->m_aTeams.GetAt(t);
        for (int i = 0; i < pTeam->m_aScores.GetSize(); ++i) {
            const CTeamScore* pLine = pTeam->m_aScores.GetAt(i);
            s += "L" + std::to_string(pTeam->m_nId) + " " + std::to_string(pLine->m_nEventId) + " " +
                 std::to_string(pLine->m_nRound) + " " + std::to_string(pLine->m_nAthleteId) + " " +
                 std::to_string(pLine->m_nRelayTeamId) + " " + std::to_string(pLine->m_fPoints) + "\n";
        }
    }
    return s;
}

// Over the fixture meets: two passes over every round with the scoring
// kept leave exactly what two passes computed afresh leave (order, places,
// heat places, qualifiers, points, notes, status, team lines).
TEST(KeptScoringMeets, KeptScoringEqualsAFreshComputation) {
    const std::string sFolder = std::string(LORVANE_TESTS_DIR) + "/fixtures/lvm/";
    for (const char* szName : {"exports-v12.lvm", "tiny-v12.lvm", "enter-v12.lvm", "seed-v12.lvm", "hub-v12.lvm",
                               "repairs-v12.lvm"}) {
        SCOPED_TRACE(szName);
        CDatabase kept;
        CDatabase fresh;
        ASSERT_EQ(LoadMeetFile(&kept, sFolder + szName), 1);
        ASSERT_EQ(LoadMeetFile(&fresh, sFolder + szName), 1);
        std::string sKept[2];
        std::string sFresh[2];
        {
            CLock lock(nullptr, -1);
            lock.DeclareReadOnly();
            sKept[0] = ScoringImage(&kept, &lock);
            sKept[1] = ScoringImage(&kept, &lock);
        }
        for (std::string& s : sFresh) {
            CLock lock(nullptr, -1);  // a change's hold: everything is made again
            s = ScoringImage(&fresh, &lock);
        }
        EXPECT_FALSE(sKept[0].empty());
        EXPECT_EQ(sKept[0], sFresh[0]);
        EXPECT_EQ(sKept[1], sFresh[1]);
    }
}

// In a shared hold (a page's) a round kept since the last change is handed
// back at once, and so is a stale one whose scoring reads nothing that
// changed; one whose marks changed asks for the exclusive run, which scores
// it, and the next page reads it shared again.  A missing round never asks.
TEST(KeptScoringMeets, SharedHoldsOnlyReadWhatIsKept) {
    CDatabase meet;
    ASSERT_EQ(LoadMeetFile(&meet, std::string(LORVANE_TESTS_DIR) + "/fixtures/lvm/tiny-v12.lvm"), 1);
    std::vector<std::pair<int, int>> aRounds;
    {
        CLock lock(nullptr, -1);
        int nCursor = -1;
        for (CEvent* pEvent = meet.GetFirstEvent(0, &nCursor, &lock); pEvent;
             pEvent = meet.GetNextEvent(0, &nCursor, &lock))
            for (int r = 0; r < pEvent->m_nRounds; ++r) aRounds.emplace_back(pEvent->m_nId, r);
    }
    ASSERT_FALSE(aRounds.empty());
    // How many runs a page that scores every round takes.
    auto runs = [&](std::vector<std::pair<int, int>> aAsked) {
        int nRuns = 0;
        RunSharedOrRetry(
            [&] {
                ++nRuns;
                CLock lock(nullptr, -1, ELockMode::kShared);
                lock.DeclareReadOnly();  // as a page's hold is: its exclusive run changes nothing either
                for (const auto& [nEventId, nRound] : aAsked) ScoreRound(&meet, nEventId, nRound, &lock);
            },
            [] {});
        return nRuns;
    };
    CLock::NoteContentChange();
    EXPECT_EQ(runs(aRounds), 2);
    EXPECT_EQ(runs(aRounds), 1);
    EXPECT_EQ(runs({{aRounds[0].first, 99}, {9999, 0}}), 1);
    {
        CLock change(nullptr, -1);  // a change that notes nothing and alters nothing scoring reads
    }
    EXPECT_EQ(runs(aRounds), 1);
    // A round with rows gets a mark.
    CResult* pRow = nullptr;
    std::pair<int, int> marked;
    {
        CLock lock(nullptr, -1);
        for (const auto& [nEventId, nRound] : aRounds) {
            CRound* pRound = meet.GetEvent(nEventId, &lock)->GetRound(nRound, &lock);
            if (pRow == nullptr && pRound->m_aResults.GetSize() > 0) {
                pRow = pRound->m_aResults.GetAt(0);
                marked = {nEventId, nRound};
            }
        }
        ASSERT_NE(pRow, nullptr);
        pRow->m_markResult.m_nValue += 1;
    }
    EXPECT_EQ(runs({marked}), 2);
    EXPECT_EQ(runs({marked}), 1);
}

// A meet whose changes and reads each take the meet lock as a page does:
// a change in an exclusive hold of its own, which may declare that it noted
// the rounds whose scoring it may alter; a read in a shared hold that runs
// again exclusively when it must score.  Two teams; a dash (Able, Baker,
// Cole), a mile (Able, Baker) and a relay-free jump (Baker, Cole), all
// complete; table 10, 8, 6.
class NotedChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        CLock lock(nullptr, -1);
        for (int i = 0; i < 150; ++i) m_db.m_afPlacePoints[i] = i < 3 ? 10.0f - 2.0f * static_cast<float>(i) : 0.0f;
        m_db.m_nScoringType = 2;
        m_pRed = AddTeam("Red", &lock);
        m_pBlue = AddTeam("Blue", &lock);
        m_pAble = AddAthlete(m_pRed, "1", &lock);
        m_pBaker = AddAthlete(m_pBlue, "2", &lock);
        m_pCole = AddAthlete(m_pBlue, "3", &lock);
        m_pDash = AddRace({{m_pAble, 10.1}, {m_pBaker, 10.2}, {m_pCole, 10.3}}, &lock);
        m_pMile = AddRace({{m_pAble, 250.0}, {m_pBaker, 251.0}}, &lock);
        m_pJump = AddRace({{m_pBaker, 9.0}, {m_pCole, 9.5}}, &lock);
    }

    CTeam* AddTeam(const char* szName, CLock* pLock) {
        CTeam team;
        std::snprintf(team.m_szName, sizeof team.m_szName, "%s", szName);
        return m_db.AddTeam(team, pLock);
    }
    CAthlete* AddAthlete(CTeam* pTeam, const char* szBib, CLock* pLock) {
        CAthlete athlete;
        athlete.m_nTeamId = pTeam->m_nId;
        std::snprintf(athlete.m_szBib, sizeof athlete.m_szBib, "%s", szBib);
        return m_db.AddAthlete(athlete, pLock);
    }
    CRound* AddRace(const std::vector<std::pair<CAthlete*, double>>& aRows, CLock* pLock) {
        CEvent event;
        event.m_nType = ET_RUNNING;
        event.m_nRounds = 1;
        event.m_nGender = 2;
        CEvent* pEvent = m_db.AddEvent(event, pLock);
        CRound* pRound = pEvent->GetRound(0, pLock);
        for (const auto& [pAthlete, dSeconds] : aRows) {
            CResult row;
            row.m_nAthleteId = pAthlete->m_nId;
            row.m_markResult = Time(dSeconds);
            pRound->m_aResults.Add(row, pLock);
        }
        pRound->m_nStatus |= SRoundStatus::kComplete;
        m_apRounds.push_back(pRound);
        return pRound;
    }

    // The event whose first round is pRound.
    CEvent* EventOf(const CRound* pRound) {
        CLock lock(nullptr, -1);
        int nCursor = -1;
        for (CEvent* p = m_db.GetFirstEvent(0, &nCursor, &lock); p; p = m_db.GetNextEvent(0, &nCursor, &lock))
            if (p->m_aRounds.GetAt(0) == pRound) return p;
        return nullptr;
    }

    // Runs fn(lock) as a change in a hold of its own; bNoted: the change
    // says it noted what it altered.
    template <class Fn>
    void Change(bool bNoted, Fn fn) {
        CLock lock(nullptr, -1);
        fn(&lock);
        if (bNoted) lock.DeclareChangesNoted();
    }

    // What a read of the standings did: the rounds whose kept scoring it
    // looked into or made again (their stamps moved), whether it needed the
    // exclusive run, and the points of Red and Blue it read.
    struct SRead {
        std::vector<CRound*> apLookedInto;
        bool bExclusive = false;
        std::pair<float, float> points;
    };
    SRead Read() {
        std::vector<uint64_t> anStamps;
        for (CRound* pRound : m_apRounds) anStamps.push_back(pRound->m_placing.m_nScoredStamp);
        SRead read;
        int nRuns = 0;
        RunSharedOrRetry(
            [&] {
                ++nRuns;
                CLock lock(nullptr, -1, ELockMode::kShared);
                lock.DeclareReadOnly();
                ScoreStaleRounds(&m_db, &lock);
                read.points = {SumTeamPoints(&m_db, m_pRed, 0, 0, &lock), SumTeamPoints(&m_db, m_pBlue, 0, 0, &lock)};
            },
            [] {});
        read.bExclusive = nRuns == 2;
        for (size_t i = 0; i < m_apRounds.size(); ++i)
            if (m_apRounds[i]->m_placing.m_nScoredStamp != anStamps[i]) read.apLookedInto.push_back(m_apRounds[i]);
        return read;
    }
    // The points of Red and Blue with every round scored afresh (in a hold
    // that changes nothing else: what is kept stays kept).
    std::pair<float, float> FreshPoints() {
        CLock lock(nullptr, -1);
        lock.DeclareReadOnly();
        for (CRound* pRound : m_apRounds) pRound->m_placing.Forget();
        ScoreStaleRounds(&m_db, &lock);
        return {SumTeamPoints(&m_db, m_pRed, 0, 0, &lock), SumTeamPoints(&m_db, m_pBlue, 0, 0, &lock)};
    }

    CDatabase m_db;
    CTeam* m_pRed = nullptr;
    CTeam* m_pBlue = nullptr;
    CAthlete* m_pAble = nullptr;
    CAthlete* m_pBaker = nullptr;
    CAthlete* m_pCole = nullptr;
    CRound* m_pDash = nullptr;
    CRound* m_pMile = nullptr;
    CRound* m_pJump = nullptr;
    std::vector<CRound*> m_apRounds;
};

// Each kind of change, then the first read after it: which rounds it looked
// into, whether it needed the meet alone, and that it read what a fresh
// scoring gives.  A change that notes nothing (a first name) leaves every
// round kept: nothing is looked into and the read stays shared.  One that
// says nothing is looked into everywhere, in the shared hold while nothing
// that scoring reads changed.
TEST_F(NotedChangesTest, TheFirstReadAfterAChangeLooksIntoTheRoundsItNoted) {
    struct SCase {
        const char* szName;
        std::function<void()> fnChange;
        std::vector<CRound*> apLookedInto;
        bool bExclusive;
    };
    const std::vector<SCase> aCases = {
        {"a first-name edit",
         [&] {
             Change(true, [&](CLock* pLock) {
                 const SAthleteScoringInputs before = AthleteScoringInputs(*m_pAble);
                 std::snprintf(m_pAble->m_szFirstName, sizeof m_pAble->m_szFirstName, "Abel");
                 NoteAthleteEdit(&m_db, *m_pAble, before, pLock);
             });
         },
         {},
         false},
        {"a change that notes nothing it did, such as a new division",
         [&] { Change(false, [](CLock*) {}); },
         {m_pDash, m_pMile, m_pJump},
         false},
        {"a mark of the mile, noted",
         [&] {
             Change(true, [&](CLock*) {
                 m_pMile->m_aResults.GetAt(0)->m_markResult = Time(252.0);
                 NoteRoundChange(m_pMile);
             });
         },
         {m_pMile},
         true},
        {"a mark of the dash, not noted",
         [&] { Change(false, [&](CLock*) { m_pDash->m_aResults.GetAt(2)->m_markResult = Time(10.0); }); },
         {m_pDash, m_pMile, m_pJump},
         true},
        {"Cole moves to Red",
         [&] {
             Change(true, [&](CLock* pLock) {
                 const SAthleteScoringInputs before = AthleteScoringInputs(*m_pCole);
                 m_pCole->m_nTeamId = m_pRed->m_nId;
                 NoteAthleteEdit(&m_db, *m_pCole, before, pLock);
             });
         },
         {m_pDash, m_pJump},
         true},
        {"Blue stops scoring",
         [&] {
             Change(true, [&](CLock* pLock) {
                 const int nBefore = m_pBlue->m_nNonScoring;
                 m_pBlue->m_nNonScoring = 1;
                 NoteTeamEdit(&m_db, *m_pBlue, nBefore, pLock);
             });
         },
         {m_pDash, m_pMile, m_pJump},
         true},
        {"Blue scores again, its name changed too",
         [&] {
             Change(true, [&](CLock* pLock) {
                 const int nBefore = m_pBlue->m_nNonScoring;
                 m_pBlue->m_nNonScoring = 0;
                 std::snprintf(m_pBlue->m_szName, sizeof m_pBlue->m_szName, "Navy");
                 NoteTeamEdit(&m_db, *m_pBlue, nBefore, pLock);
             });
         },
         {m_pDash, m_pMile, m_pJump},
         true},
        {"a team renamed",
         [&] {
             Change(true, [&](CLock* pLock) {
                 std::snprintf(m_pRed->m_szName, sizeof m_pRed->m_szName, "Scarlet");
                 NoteTeamEdit(&m_db, *m_pRed, m_pRed->m_nNonScoring, pLock);
             });
         },
         {},
         false},
        {"a noted mark scored in the change's own hold",
         [&] {
             Change(true, [&](CLock* pLock) {
                 NoteRoundChange(m_pJump);
                 m_pJump->m_aResults.GetAt(1)->m_markResult = Time(8.0);
                 ScoreStaleRounds(&m_db, pLock);
             });
         },
         {m_pJump},
         true},
        {"a noted round left as it was",
         [&] { Change(true, [&](CLock*) { NoteRoundChange(m_pDash); }); },
         {m_pDash},
         true},
        {"a mark of the jump cleared, so that it is no longer complete, noted",
         [&] {
             Change(true, [&](CLock* pLock) {
                 NoteRoundChange(m_pJump);
                 m_pJump->m_aResults.GetAt(0)->m_markResult = CMark();
                 m_db.UpdateCombinedRoundDone(EventOf(m_pJump)->m_nId, 0, pLock);
             });
         },
         {m_pJump},
         true},
        {"the mark entered again, so that the jump is complete again, noted",
         [&] {
             Change(true, [&](CLock* pLock) {
                 NoteRoundChange(m_pJump);
                 m_pJump->m_aResults.GetAt(0)->m_markResult = Time(9.0);
                 m_db.UpdateCombinedRoundDone(EventOf(m_pJump)->m_nId, 0, pLock);
             });
         },
         {m_pJump},
         true},
        {"a round made in a change that says it noted its changes",
         [&] {
             Change(true, [&](CLock*) {
                 m_pMile->m_aResults.GetAt(1)->m_markResult = Time(249.0);
                 CLock::NoteContentChange();
             });
         },
         {m_pDash, m_pMile, m_pJump},
         true},
    };
    ASSERT_EQ(Read().points, FreshPoints());
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szName);
        c.fnChange();
        const SRead read = Read();
        EXPECT_EQ(read.apLookedInto, c.apLookedInto);
        EXPECT_EQ(read.bExclusive, c.bExclusive);
        const std::pair<float, float> points = read.points;
        EXPECT_EQ(points, FreshPoints());
        // A second read only reads.
        const SRead again = Read();
        EXPECT_TRUE(again.apLookedInto.empty());
        EXPECT_FALSE(again.bExclusive);
    }
}

// A read that scores a round makes its digest and the ids it read in the
// hold that scored it, as a change does: nothing of the round is left for
// another hold to store.
TEST_F(NotedChangesTest, AReadThatScoresARoundLeavesItsDigestInItsOwnHold) {
    Read();
    Change(false, [&](CLock*) { m_pDash->m_aResults.GetAt(2)->m_markResult = Time(10.0); });
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // a read's exclusive run
    ScoreStaleRounds(&m_db, &lock);
    const CRound::SPlacing& placing = m_pDash->m_placing;
    int nCursor = -1;
    CEvent* pEvent = m_db.GetFirstEvent(0, &nCursor, &lock);  // the dash, the first event made
    ASSERT_EQ(pEvent->m_aRounds.GetAt(0), m_pDash);
    std::vector<int> anRead;
    EXPECT_EQ(placing.m_nScoredDigest, ScoringDigest(&m_db, *pEvent, *m_pDash, 0, &lock, &anRead));
    EXPECT_NE(placing.m_nScoredDigest, 0u);
    EXPECT_EQ(placing.m_anReadIds, anRead);
    EXPECT_NE(std::find(anRead.begin(), anRead.end(), m_pCole->m_nId), anRead.end());
}

// A race's finish lines name their runners by bib: a bib given to another
// athlete looks into the races too, though their scoring never read him.
TEST_F(NotedChangesTest, ABibEditLooksIntoTheRaces) {
    CRound* pRace = nullptr;
    {
        CLock lock(nullptr, -1);
        CEvent event;
        event.m_nType = ET_CROSS_COUNTRY;
        event.m_nRounds = 1;
        event.m_nGender = 2;
        CEvent* pEvent = m_db.AddEvent(event, &lock);
        pRace = pEvent->GetRound(0, &lock);
        CResult row;
        row.m_nBib = 7;
        row.m_markResult = Time(900.0);
        pRace->m_aResults.Add(row, &lock);
        m_apRounds.push_back(pRace);
    }
    Read();
    Change(true, [&](CLock* pLock) {
        const SAthleteScoringInputs before = AthleteScoringInputs(*m_pCole);
        std::snprintf(m_pCole->m_szBib, sizeof m_pCole->m_szBib, "7");
        NoteAthleteEdit(&m_db, *m_pCole, before, pLock);
    });
    EXPECT_EQ(Read().apLookedInto, (std::vector<CRound*>{m_pDash, m_pJump, pRace}));
}

}  // namespace
