// Placing, tie-breaks, qualifiers, team points, combined-event points and
// standings, each on a small meet built in memory; the field events'
// tie-break keys against the plain tie-breaks.
#include "rules/roundscoring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "core/athlete.h"
#include "core/counts.h"
#include "core/database.h"
#include "core/event.h"
#include "core/mark.h"
#include "core/meet.h"
#include "core/meetfile.h"
#include "core/relayteam.h"
#include "core/result.h"
#include "core/round.h"
#include "core/team.h"
#include "fixtures/tiedflight.h"

namespace {

CMark Mark(int nValue, int nType) {
    CMark mark;
    mark.m_nValue = nValue;
    mark.m_nType = nType;
    return mark;
}
CMark Time(double dSeconds) { return Mark(static_cast<int>(dSeconds * 10000 + 0.5), 3); }
CMark Cm(int nCm) { return Mark(nCm, 2); }

// "xxo" as a height-attempt value (112); "" as an empty mark.
CMark Heights(const char* sz) {
    int nValue = 0;
    int nWeight = 100;
    for (const char* p = sz; *p && nWeight > 0; ++p, nWeight /= 10)
        nValue += nWeight * (*p == 'x' ? 1 : *p == 'o' ? 2 : 3);
    return nValue ? Mark(nValue, 4) : CMark();
}

// A small meet: events, teams and athletes added through the database, rows
// added straight to the rounds.
class ScoreTest : public ::testing::Test {
protected:
    CEvent* AddEvent(int nType, int nRounds, int nGender = 2, int nLanes = 8, const char* szCode = "100") {
        CEvent event;
        event.m_nType = nType;
        event.m_nRounds = nRounds;
        event.m_nGender = nGender;
        event.m_nLanes = nLanes;
        std::snprintf(event.m_szCode, sizeof event.m_szCode, "%s", szCode);
        CEvent* pEvent = m_db.AddEvent(event, &m_lock);
        for (int r = 0; r < nRounds; ++r) pEvent->GetRound(r, &m_lock);
        return pEvent;
    }
    CTeam* AddTeam(bool bNonScoring = false) {
        CTeam team;
        std::snprintf(team.m_szName, sizeof team.m_szName, "Team %d", ++m_nTeams);
        team.m_nNonScoring = bNonScoring ? 1 : 0;
        return m_db.AddTeam(team, &m_lock);
    }
    CAthlete* AddAthlete(CTeam* pTeam) {
        CAthlete athlete;
        athlete.m_nTeamId = pTeam ? pTeam->m_nId : 12345;
        return m_db.AddAthlete(athlete, &m_lock);
    }
    CRound* Round(CEvent* pEvent, int r) { return pEvent->GetRound(r, &m_lock); }
    CResult* AddRow(CEvent* pEvent, int r, int nAthleteId, const CMark& mark, int nHeat = 0) {
        CResult row;
        row.m_nAthleteId = nAthleteId;
        row.m_markResult = mark;
        row.m_nHeat = nHeat;
        return Round(pEvent, r)->m_aResults.Add(row, &m_lock);
    }
    void Complete(CEvent* pEvent, int r) { Round(pEvent, r)->m_nStatus |= SRoundStatus::kComplete; }
    std::vector<CResult*> Rows(const CDataArray<CResult*>& aList) {
        std::vector<CResult*> a;
        for (int i = 0; i < aList.GetSize(); ++i) a.push_back(*aList.GetAt(i));
        return a;
    }
    // The places of the rows, in the order given.
    static std::vector<int> Places(const std::vector<CResult*>& aRows) {
        std::vector<int> a;
        for (const CResult* pRow : aRows) a.push_back(pRow->m_nPlace);
        return a;
    }
    int LineCount(CTeam* pTeam, int nEventId) {
        int n = 0;
        for (int i = 0; i < pTeam->m_aScores.GetSize(); ++i)
            if (pTeam->m_aScores.GetAt(i)->m_nEventId == nEventId) ++n;
        return n;
    }
    CMeet& Meet() { return m_db; }

    CLock m_lock{nullptr, -1};
    CDatabase m_db;
    int m_nTeams = 0;
};

// --- Places -------------------------------------------------------------------

TEST_F(ScoreTest, EqualTimesShareThePlaceAndSkipTheNext) {
    CEvent* pEvent = AddEvent(ET_RUNNING, 1);
    // Added out of id order so that the final order must come from the ids.
    CResult* pD = AddRow(pEvent, 0, 40, Time(10.70));
    CResult* pC = AddRow(pEvent, 0, 30, Time(10.60));
    CResult* pB = AddRow(pEvent, 0, 20, Time(10.60));
    CResult* pA = AddRow(pEvent, 0, 10, Time(10.50));
    std::vector<CResult*> aOrder = Rows(ComputePlaces(&m_db, pEvent->m_nId, 0, &m_lock));
    EXPECT_EQ(Places({pA, pB, pC, pD}), (std::vector<int>{1, 2, 2, 4}));
    EXPECT_EQ(aOrder, (std::vector<CResult*>{pA, pB, pC, pD}));
    EXPECT_EQ(pA->m_nHeatPlace, 1);
    EXPECT_EQ(pC->m_nHeatPlace, 2);
    EXPECT_EQ(pD->m_nHeatPlace, 4);
}

TEST_F(ScoreTest, JudgesPlaceOverridesTheMarks) {
    CEvent* pEvent = AddEvent(ET_RUNNING, 1);
    std::vector<CResult*> aRows;
    for (int i = 0; i < 5; ++i) aRows.push_back(AddRow(pEvent, 0, 10 + i, Time(11.0 + i * 0.1)));
    aRows[4]->m_nJudgePlace = 3;  // the slowest
    ComputePlaces(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_EQ(Places(aRows), (std::vector<int>{1, 2, 4, 5, 3}));
}

// A judge's place beyond the rows, or below 0, must not reach outside the
// free-place table (the sanitizer run shows it).
TEST_F(ScoreTest, JudgesPlaceOutOfRange) {
    CEvent* pEvent = AddEvent(ET_RUNNING, 1);
    CResult* pA = AddRow(pEvent, 0, 10, Time(11.0));
    CResult* pB = AddRow(pEvent, 0, 11, Time(11.2));
    CResult* pC = AddRow(pEvent, 0, 12, Time(11.1));
    pA->m_nJudgePlace = 99;
    pB->m_nJudgePlace = -5;
    std::vector<CResult*> aOrder = Rows(ComputePlaces(&m_db, pEvent->m_nId, 0, &m_lock));
    EXPECT_EQ(Places({pA, pB, pC}), (std::vector<int>{99, 2, 1}));
    EXPECT_EQ(pB->m_nJudgePlace, -5);  // only read
    EXPECT_EQ(aOrder, (std::vector<CResult*>{pC, pB, pA}));
}

TEST_F(ScoreTest, DisqualifiedAndUnmarkedRowsHaveNoPlace) {
    CEvent* pEvent = AddEvent(ET_RUNNING, 1);
    CResult* pDq = AddRow(pEvent, 0, 10, Time(10.0));
    pDq->m_nDisqualified = 1;
    CResult* pDnf = AddRow(pEvent, 0, 11, Mark(-4, 3));
    CResult* pA = AddRow(pEvent, 0, 12, Time(11.0));
    CResult* pNone = AddRow(pEvent, 0, 13, CMark());
    CResult* pB = AddRow(pEvent, 0, 14, Time(11.5));
    std::vector<CResult*> aOrder = Rows(ComputePlaces(&m_db, pEvent->m_nId, 0, &m_lock));
    EXPECT_EQ(Places({pA, pB, pDq, pDnf, pNone}), (std::vector<int>{1, 2, 0, 0, 0}));
    EXPECT_EQ(pDq->m_nHeatPlace, 0);
    ASSERT_EQ(aOrder.size(), 5u);
    EXPECT_EQ(aOrder[0], pA);
    EXPECT_EQ(aOrder[1], pB);
    EXPECT_EQ(aOrder[4], pDq);
}

TEST_F(ScoreTest, RowsWithoutHeatKeepTheirHeatPlaces) {
    CEvent* pEvent = AddEvent(ET_RUNNING, 1);
    CResult* pA = AddRow(pEvent, 0, 10, Time(11.0), -1);
    CResult* pB = AddRow(pEvent, 0, 11, Time(10.0), -1);
    pA->m_nHeatPlace = 7;
    pB->m_nHeatPlace = 9;
    ComputePlaces(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_EQ(pA->m_nHeatPlace, 7);
    EXPECT_EQ(pB->m_nHeatPlace, 9);
    EXPECT_EQ(pB->m_nPlace, 1);
    EXPECT_EQ(pA->m_nPlace, 2);
}

TEST_F(ScoreTest, HeatPlacesPerHeat) {
    CEvent* pEvent = AddEvent(ET_RUNNING, 1);
    CResult* pA = AddRow(pEvent, 0, 10, Time(11.0), 0);
    CResult* pB = AddRow(pEvent, 0, 11, Time(10.5), 0);
    CResult* pC = AddRow(pEvent, 0, 12, Time(10.8), 1);
    CResult* pD = AddRow(pEvent, 0, 13, Time(10.2), 1);
    ComputePlaces(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_EQ(pB->m_nHeatPlace, 1);
    EXPECT_EQ(pA->m_nHeatPlace, 2);
    EXPECT_EQ(pD->m_nHeatPlace, 1);
    EXPECT_EQ(pC->m_nHeatPlace, 2);
    EXPECT_EQ(Places({pD, pB, pC, pA}), (std::vector<int>{1, 2, 3, 4}));

    // Unplaced rows after the placed ones: a missing mark before a status.
    CResult* pDnf = AddRow(pEvent, 0, 14, Mark(-4, 3), 1);
    CResult* pEmpty = AddRow(pEvent, 0, 15, CMark(), 1);
    std::vector<CResult*> aHeat = Rows(GetHeatResults(&m_db, pEvent->m_nId, 0, 1, &m_lock));
    EXPECT_EQ(aHeat, (std::vector<CResult*>{pD, pC, pEmpty, pDnf}));
}

TEST_F(ScoreTest, LongJumpTieBrokenBySecondBestOverSixColumns) {
    CEvent* pEvent = AddEvent(ET_HORIZONTAL, 1, 2, 8, "LJ");
    CResult* pA = AddRow(pEvent, 0, 10, Cm(700));
    pA->m_aAttempts.Add(Cm(700), &m_lock);
    pA->m_aAttempts.Add(Cm(650), &m_lock);
    CResult* pB = AddRow(pEvent, 0, 11, Cm(700));
    // B's second best stands in the sixth column: only six columns see it.
    for (const CMark& mark : {Cm(600), Cm(700), Mark(-2, 2), CMark(), CMark(), Cm(680)})
        pB->m_aAttempts.Add(mark, &m_lock);
    CResult* pC = AddRow(pEvent, 0, 12, Cm(700));
    pC->m_aAttempts.Add(Cm(650), &m_lock);
    pC->m_aAttempts.Add(Cm(700), &m_lock);
    std::vector<CResult*> aOrder = Rows(ComputePlaces(&m_db, pEvent->m_nId, 0, &m_lock));
    // C has A's series in another order: a tie.
    EXPECT_EQ(Places({pB, pA, pC}), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(aOrder[0], pB);
    // Reading the missing columns extended the shorter attempt lists.
    EXPECT_EQ(pA->m_aAttempts.GetSize(), 6);
}

TEST_F(ScoreTest, LongJumpHeaderCountLimitsTheColumns) {
    CEvent* pEvent = AddEvent(ET_HORIZONTAL, 1, 2, 8, "LJ");
    CDataArray<CMark>* pHeaders = Round(pEvent, 0)->m_aMarkLists.ElementAt(0, &m_lock);
    for (int i = 0; i < 3; ++i) pHeaders->Add(CMark(), &m_lock);
    CResult* pA = AddRow(pEvent, 0, 10, Cm(700));
    for (const CMark& mark : {Cm(700), Cm(650), CMark()}) pA->m_aAttempts.Add(mark, &m_lock);
    CResult* pB = AddRow(pEvent, 0, 11, Cm(700));
    for (const CMark& mark : {Cm(600), Cm(700), CMark(), CMark(), CMark(), Cm(680)})
        pB->m_aAttempts.Add(mark, &m_lock);
    ComputePlaces(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_EQ(pA->m_nPlace, 1);
    EXPECT_EQ(pB->m_nPlace, 2);
}

// High jump count-back over four heights; both jumpers have the same best
// height.  Expected: 1 when A places first, 2 when B does, 0 for a tie.
TEST_F(ScoreTest, HighJumpCountBack) {
    struct SCase {
        const char* szName;
        std::vector<const char*> aA, aB;
        int nWinner;
    };
    const SCase aCases[] = {
        {"fewer misses at the last cleared height", {"o", "o", "xo", "xxx"}, {"o", "o", "xxo", "xxx"}, 1},
        {"then fewer misses in all", {"o", "xo", "o", "xxx"}, {"xo", "xo", "o", "xxx"}, 1},
        {"B with fewer misses in all", {"xxo", "o", "o", "xxx"}, {"o", "xo", "o", "xxx"}, 2},
        {"misses at the failed height do not count", {"o", "o", "o", "xxx"}, {"o", "o", "o", "x"}, 0},
        {"passes count nothing", {"p", "o", "o", "xxx"}, {"o", "o", "o", "xxx"}, 0},
        {"misses at the last height before misses in all", {"o", "o", "xxo", "xxx"}, {"xxo", "xxo", "xo", "xxx"}, 2},
        {"all equal", {"o", "xo", "xxo", "xxx"}, {"o", "xo", "xxo", "xxx"}, 0},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szName);
        CEvent* pEvent = AddEvent(ET_VERTICAL, 1, 2, 8, "HJ");
        CDataArray<CMark>* pHeaders = Round(pEvent, 0)->m_aMarkLists.ElementAt(0, &m_lock);
        for (int nHeight : {170, 175, 180, 185}) pHeaders->Add(Cm(nHeight), &m_lock);
        CResult* pA = AddRow(pEvent, 0, 10, Cm(180));
        CResult* pB = AddRow(pEvent, 0, 11, Cm(180));
        for (const char* sz : c.aA) pA->m_aAttempts.Add(Heights(sz), &m_lock);
        for (const char* sz : c.aB) pB->m_aAttempts.Add(Heights(sz), &m_lock);
        ComputePlaces(&m_db, pEvent->m_nId, 0, &m_lock);
        EXPECT_EQ(pA->m_nPlace, c.nWinner == 2 ? 2 : 1);
        EXPECT_EQ(pB->m_nPlace, c.nWinner == 1 ? 2 : 1);
    }
}

// --- Qualifiers -----------------------------------------------------------------

// A judge's place stands among the heat-mates where it puts the runner: a
// runner the judge placed 8th overall, behind two of his heat, is third in
// the heat, so the two ahead of him are Q and he can only be a q.
TEST_F(ScoreTest, JudgesPlaceTakesItsPositionAmongHeatMates) {
    CEvent* pEvent = AddEvent(ET_RUNNING, 2);
    Round(pEvent, 1)->m_nQualify = 1;  // one final of 8 lanes: 6 Q and 2 q
    Round(pEvent, 0)->m_nQualifyByPlace = 2;
    const double aadTimes[3][4] = {{13.50, 13.60, 13.70, 14.50}, {13.55, 13.65, 13.75, 14.60},
                                   {13.52, 13.62, 13.80, 14.70}};
    CResult* apRows[3][4];
    int nId = 100;
    for (int h = 0; h < 3; ++h)
        for (int i = 0; i < 4; ++i) apRows[h][i] = AddRow(pEvent, 0, nId++, Time(aadTimes[h][i]), h);
    CResult* pJudged = apRows[0][2];
    pJudged->m_nJudgePlace = 8;
    Complete(pEvent, 0);
    ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_EQ(pJudged->m_nPlace, 8);
    struct SCase {
        int h, i, nHeatPlace, nAdvance;
    } cases[] = {
        {0, 0, 1, 2}, {0, 1, 2, 2}, {0, 2, 3, 1}, {0, 3, 4, 0},  // the judged heat
        {1, 0, 1, 2}, {1, 1, 2, 2}, {1, 2, 3, 1}, {1, 3, 4, 0},
        {2, 0, 1, 2}, {2, 1, 2, 2}, {2, 2, 3, 0}, {2, 3, 4, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + "/" + std::to_string(c.i));
        EXPECT_EQ(apRows[c.h][c.i]->m_nHeatPlace, c.nHeatPlace);
        EXPECT_EQ(apRows[c.h][c.i]->m_nAdvance, c.nAdvance);
    }
}

// Ties at the qualifying line: none goes out for its athlete id.  A tie at
// the last time place puts all tied through and, beyond the final's lanes,
// the note asks the referee for a draw; a tie at the last heat place puts
// both through and takes one place from those by time.  The tied rows are
// those the seeding page names.
TEST_F(ScoreTest, TiesAtTheQualifyingLine) {
    struct SCase {
        const char* szName;
        double aadTimes[3][4];
        int anAdvance[3][4];
        bool bDrawNote;
        std::vector<std::pair<int, int>> aTied;  // heat, runner
    } cases[] = {
        {"tie for the last time place",
         {{10.00, 10.50, 11.00, 11.50}, {10.01, 10.51, 11.01, 11.51}, {10.02, 10.52, 11.01, 11.52}},
         {{2, 2, 1, 0}, {2, 2, 1, 0}, {2, 2, 1, 0}},
         true,
         {{1, 2}, {2, 2}}},
        {"tie for the last heat place",
         {{10.00, 10.50, 10.50, 11.50}, {10.01, 10.51, 11.01, 11.51}, {10.02, 10.52, 11.02, 11.52}},
         {{2, 2, 2, 0}, {2, 2, 1, 0}, {2, 2, 0, 0}},
         false,
         {{0, 1}, {0, 2}}},
        {"no tie at the line",
         {{10.00, 10.50, 11.00, 11.50}, {10.01, 10.51, 11.01, 11.51}, {10.02, 10.52, 11.02, 11.52}},
         {{2, 2, 1, 0}, {2, 2, 1, 0}, {2, 2, 0, 0}},
         false,
         {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szName);
        CEvent* pEvent = AddEvent(ET_RUNNING, 2);
        Round(pEvent, 1)->m_nQualify = 1;  // one final of 8 lanes
        Round(pEvent, 0)->m_nQualifyByPlace = 2;
        CResult* apRows[3][4];
        int nId = 100;
        for (int h = 0; h < 3; ++h)
            for (int i = 0; i < 4; ++i) apRows[h][i] = AddRow(pEvent, 0, nId++, Time(c.aadTimes[h][i]), h);
        Complete(pEvent, 0);
        const CDataArray<CResult*> aScored = ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
        for (int h = 0; h < 3; ++h)
            for (int i = 0; i < 4; ++i) EXPECT_EQ(apRows[h][i]->m_nAdvance, c.anAdvance[h][i]) << h << "/" << i;
        EXPECT_EQ(strstr(Round(pEvent, 0)->m_szAdvanceNote, "referee") != nullptr, c.bDrawNote)
            << Round(pEvent, 0)->m_szAdvanceNote;
        std::set<const CResult*> tied, expected;
        for (const CResult* pRow : GetTiedAtTheLine(*Round(pEvent, 0), aScored)) tied.insert(pRow);
        for (auto [h, i] : c.aTied) expected.insert(apRows[h][i]);
        EXPECT_EQ(tied, expected);
    }
}

TEST_F(ScoreTest, HeatsQualifyByPlaceAndByTime) {
    CEvent* pEvent = AddEvent(ET_RUNNING, 2);
    Round(pEvent, 1)->m_nQualify = 1;        // one final of 8 lanes
    Round(pEvent, 0)->m_nQualifyByPlace = 2;
    // Three heats of four; heat h's runners in 10.h0, 10.h5, 11.h0, 11.h5.
    std::vector<CResult*> aRows;
    int nId = 100;
    for (int h = 0; h < 3; ++h)
        for (double d : {10.0, 10.5, 11.0, 11.5}) aRows.push_back(AddRow(pEvent, 0, nId++, Time(d + h * 0.01), h));
    Complete(pEvent, 0);
    ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_STREQ(Round(pEvent, 0)->m_szAdvanceNote, "Top 2 in each heat advance to Final. 2 advance by time.");
    int nQ = 0, nq = 0;
    for (CResult* pRow : aRows) {
        nQ += pRow->m_nAdvance == 2;
        nq += pRow->m_nAdvance == 1;
    }
    EXPECT_EQ(nQ, 6);
    EXPECT_EQ(nq, 2);
    // The two fastest third places advance by time.
    EXPECT_EQ(aRows[2]->m_nAdvance, 1);
    EXPECT_EQ(aRows[6]->m_nAdvance, 1);
    EXPECT_EQ(aRows[10]->m_nAdvance, 0);
    for (CResult* pRow : aRows) EXPECT_EQ(pRow->m_fPoints, 0.0f);

    // The final's entries are exactly the qualifiers, seeded by their results.
    CDataArray<CEntry*> aEntries = m_db.GetEventEntries(pEvent->m_nId, 1, &m_lock, false);
    ASSERT_EQ(aEntries.GetSize(), 8);
    EXPECT_EQ((*aEntries.GetAt(0))->m_nOwnerId, aRows[0]->m_nAthleteId);
}

TEST_F(ScoreTest, FieldQualifyingRoundByMark) {
    struct SCase {
        const char* szName;
        int nMarked;   // rows with marks 800, 790, ...
        int nFouled;   // rows that fouled out, and one disqualified row
        int nExpected;
    };
    const SCase aCases[] = {
        {"twelve of fourteen", 14, 0, 12},
        {"twelve of twelve", 12, 2, 12},
        {"a foul ends the list early", 9, 4, 9},
        {"fewer rows than advance", 5, 0, 5},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szName);
        CEvent* pEvent = AddEvent(ET_HORIZONTAL, 2, 2, 8, "LJ");
        Round(pEvent, 1)->m_nQualify = 12;
        std::vector<CResult*> aRows;
        for (int i = 0; i < c.nFouled; ++i) AddRow(pEvent, 0, 100 + i, Mark(-2, 2));
        if (c.nFouled) AddRow(pEvent, 0, 150, Cm(900))->m_nDisqualified = 1;
        for (int i = 0; i < c.nMarked; ++i) aRows.push_back(AddRow(pEvent, 0, 200 + i, Cm(800 - 10 * i)));
        Complete(pEvent, 0);
        std::vector<CResult*> aOrder = Rows(ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock));
        EXPECT_STREQ(Round(pEvent, 0)->m_szAdvanceNote, "Top 12 advance to the Finals by Mark");
        int nGiven = 0;
        for (CResult* pRow : aOrder) nGiven += pRow->m_nAdvance == 1;
        EXPECT_EQ(nGiven, c.nExpected);
        for (int i = 0; i < c.nExpected; ++i) EXPECT_EQ(aRows[static_cast<size_t>(i)]->m_nAdvance, 1);
    }
}

TEST_F(ScoreTest, AdvancementNoteIsCutToItsField) {
    CEvent* pEvent = AddEvent(ET_HORIZONTAL, 3, 2, 8, "LJ");
    Round(pEvent, 1)->m_nQualify = 2000000000;
    Round(pEvent, 0)->m_nQualifyByPlace = 1000000;
    AddRow(pEvent, 0, 10, Cm(700));
    Complete(pEvent, 0);
    ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    const CRound* pRound = Round(pEvent, 0);
    EXPECT_EQ(std::strlen(pRound->m_szAdvanceNote), 63u);
    EXPECT_EQ(std::string(pRound->m_szAdvanceNote), std::string("Top 1000000 in each flight advance to Trials. 1999000000 advance by Mark.").substr(0, 63));
    EXPECT_EQ(pRound->m_nQualifyByPlace, 1000000);

    // A heat count times the lanes beyond int: counted wide, not wrapped.
    CEvent* pRace = AddEvent(ET_RUNNING, 2, 2, 8);
    Round(pRace, 1)->m_nQualify = 1000000000;
    CResult* pRow = AddRow(pRace, 0, 11, Time(10.0));
    Complete(pRace, 0);
    ScoreRound(&m_db, pRace->m_nId, 0, &m_lock);
    EXPECT_STREQ(Round(pRace, 0)->m_szAdvanceNote, "Top 2147483647 Times advance to the Final");
    EXPECT_EQ(pRow->m_nAdvance, 1);
}

// --- Points and team score lines ------------------------------------------------

class PointsTest : public ScoreTest {
protected:
    void SetTable(std::vector<float> aPoints) {
        for (int i = 0; i < 150; ++i) Meet().m_afPlacePoints[i] = i < static_cast<int>(aPoints.size()) ? aPoints[i] : 0.0f;
    }
    // A finished one-round event whose rows place in the order given.
    CEvent* Race(const std::vector<CAthlete*>& aAthletes, std::vector<CResult*>* paRows,
                 const std::vector<double>& aTimes = {}) {
        CEvent* pEvent = AddEvent(ET_RUNNING, 1);
        for (size_t i = 0; i < aAthletes.size(); ++i)
            paRows->push_back(AddRow(pEvent, 0, aAthletes[i]->m_nId,
                                     Time(i < aTimes.size() ? aTimes[i] : 10.0 + 0.1 * static_cast<double>(i))));
        Complete(pEvent, 0);
        return pEvent;
    }
};

TEST_F(PointsTest, TiesShareTheAverage) {
    struct SCase {
        const char* szName;
        std::vector<double> aTimes;
        std::vector<float> aPoints;
    };
    const SCase aCases[] = {
        {"tie for second", {10.0, 10.1, 10.1, 10.2}, {10.0f, 7.0f, 7.0f, 0.0f}},
        {"tie at the last scoring place goes on past it", {10.0, 10.1, 10.2, 10.2, 10.3}, {10.0f, 8.0f, 3.0f, 3.0f, 0.0f}},
        {"no tie", {10.0, 10.1, 10.2, 10.3}, {10.0f, 8.0f, 6.0f, 0.0f}},
    };
    SetTable({10, 8, 6});
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szName);
        std::vector<CAthlete*> aAthletes;
        for (size_t i = 0; i < c.aTimes.size(); ++i) aAthletes.push_back(AddAthlete(AddTeam()));
        std::vector<CResult*> aRows;
        CEvent* pEvent = Race(aAthletes, &aRows, c.aTimes);
        ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
        for (size_t i = 0; i < aRows.size(); ++i) {
            EXPECT_EQ(aRows[i]->m_fPoints, c.aPoints[i]) << "row " << i;
            CTeam* pTeam = m_db.GetTeam(aAthletes[i]->m_nTeamId, &m_lock);
            const bool bScored = c.aPoints[i] != 0.0f || i < 3;
            ASSERT_EQ(LineCount(pTeam, pEvent->m_nId), bScored ? 1 : 0) << "row " << i;
            if (bScored) {
                EXPECT_EQ(pTeam->m_aScores.GetAt(0)->m_fPoints, c.aPoints[i]);
            }
        }
        EXPECT_TRUE(Round(pEvent, 0)->m_nStatus & SRoundStatus::kScored);
    }
}

// Marks typed in both units are placed exactly, whatever order the rows
// stand in: 60-04.50 (18.4023 m) beats 18.40 m, which beats 60-04.25
// (18.3960 m); 25-05.50 (7.7597 m) is short of 7.76 m; 4-02 and 1.27 m are
// the same distance and tie.
TEST_F(PointsTest, MarksInBothUnitsPlaceExactly) {
    const CMark feet60_0450 = Mark(60 * 48 + 4 * 4 + 2, kMarkEnglish);
    const CMark feet60_0425 = Mark(60 * 48 + 4 * 4 + 1, kMarkEnglish);
    const CMark feet25_0550 = Mark(25 * 48 + 5 * 4 + 2, kMarkEnglish);
    struct SCase {
        const char* szName;
        int nType;
        std::vector<CMark> aMarks;
        std::vector<int> aPlaces;
        std::vector<float> aPoints;
    };
    const SCase aCases[] = {
        {"shot put", ET_HORIZONTAL, {Cm(1840), feet60_0450, feet60_0425}, {2, 1, 3}, {8.0f, 10.0f, 6.0f}},
        {"long jump", ET_HORIZONTAL, {Cm(776), feet25_0550, Cm(775)}, {1, 2, 3}, {10.0f, 8.0f, 6.0f}},
        {"true tie", ET_HORIZONTAL, {Mark(4 * 48 + 2 * 4, kMarkEnglish), Cm(127), Cm(126)}, {1, 1, 3},
         {9.0f, 9.0f, 6.0f}},
    };
    SetTable({10, 8, 6});
    for (const SCase& c : aCases) {
        // Every order of the three rows.
        std::vector<size_t> aOrder = {0, 1, 2};
        do {
            SCOPED_TRACE(std::string(c.szName) + " in order " + std::to_string(aOrder[0]) +
                         std::to_string(aOrder[1]) + std::to_string(aOrder[2]));
            CEvent* pEvent = AddEvent(c.nType, 1, 2, 8, "SP");
            std::vector<CResult*> aRows(3);
            for (size_t i : aOrder) aRows[i] = AddRow(pEvent, 0, AddAthlete(AddTeam())->m_nId, c.aMarks[i]);
            Complete(pEvent, 0);
            ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
            EXPECT_EQ(Places(aRows), c.aPlaces);
            for (size_t i = 0; i < aRows.size(); ++i) EXPECT_EQ(aRows[i]->m_fPoints, c.aPoints[i]) << "row " << i;
        } while (std::next_permutation(aOrder.begin(), aOrder.end()));
    }
}

TEST_F(PointsTest, ScorerLimitPassesThePlaceOn) {
    Meet().m_nScoringIndiPerTeam = 3;
    CTeam* pA = AddTeam();
    CTeam* pB = AddTeam();
    CTeam* pOff = AddTeam(true);
    std::vector<CResult*> aRows;
    // A, A, off, A, A, B: the non-scoring team and A's fourth take no place.
    CEvent* pEvent = Race({AddAthlete(pA), AddAthlete(pA), AddAthlete(pOff), AddAthlete(pA), AddAthlete(pA),
                           AddAthlete(nullptr), AddAthlete(pB)},
                          &aRows);
    ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_EQ(aRows[0]->m_fPoints, 10.0f);
    EXPECT_EQ(aRows[1]->m_fPoints, 8.0f);
    EXPECT_EQ(aRows[2]->m_fPoints, -1.0f);
    EXPECT_EQ(aRows[3]->m_fPoints, 6.0f);
    EXPECT_EQ(aRows[4]->m_fPoints, -1.0f);
    EXPECT_EQ(aRows[5]->m_fPoints, 0.0f);  // no team: skipped
    EXPECT_EQ(aRows[6]->m_fPoints, 5.0f);  // the fourth scoring place
    EXPECT_EQ(LineCount(pA, pEvent->m_nId), 3);
    EXPECT_EQ(LineCount(pOff, pEvent->m_nId), 0);
    EXPECT_EQ(SumTeamPoints(&m_db, pA, 0, 0, &m_lock), 24.0f);
    EXPECT_EQ(SumTeamPoints(&m_db, pB, 0, 0, &m_lock), 5.0f);
}

TEST_F(PointsTest, IncompleteRoundScoresNothing) {
    CTeam* pTeam = AddTeam();
    std::vector<CResult*> aRows;
    CEvent* pEvent = Race({AddAthlete(pTeam), AddAthlete(pTeam)}, &aRows);
    ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    ASSERT_EQ(LineCount(pTeam, pEvent->m_nId), 2);
    // A result taken back: the round is no longer complete, whatever its
    // status said.
    aRows[1]->m_markResult = CMark();
    ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_FALSE(Round(pEvent, 0)->m_nStatus & SRoundStatus::kComplete);
    for (CResult* pRow : aRows) {
        EXPECT_EQ(pRow->m_fPoints, 0.0f);
        EXPECT_EQ(pRow->m_nAdvance, 0);
    }
    EXPECT_EQ(aRows[0]->m_nPlace, 1);
    EXPECT_EQ(LineCount(pTeam, pEvent->m_nId), 0);
}

TEST_F(PointsTest, RelaysPayFromTheTableThatIsSwitchedOn) {
    for (int i = 0; i < 150; ++i) Meet().m_afRelayPlacePoints[i] = i < 2 ? 20.0f - 10.0f * i : 0.0f;
    for (bool bRelayTable : {false, true}) {
        SCOPED_TRACE(bRelayTable);
        Meet().m_nUseRelayPoints = bRelayTable;
        CEvent* pEvent = AddEvent(ET_RELAY, 1, 2, 8, "4x100");
        std::vector<CResult*> aRows;
        for (int i = 0; i < 3; ++i) {
            CRelayTeam relay;
            relay.m_nTeamId = AddTeam()->m_nId;
            relay.m_nEventId = pEvent->m_nId;
            CRelayTeam* pRelay = m_db.AddRelayTeam(relay, &m_lock);
            CResult* pRow = AddRow(pEvent, 0, 0, Time(40.0 + i));
            pRow->m_nRelayTeamId = pRelay->m_nId;
            aRows.push_back(pRow);
        }
        Complete(pEvent, 0);
        ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
        if (bRelayTable) {
            EXPECT_EQ(aRows[0]->m_fPoints, 20.0f);
            EXPECT_EQ(aRows[1]->m_fPoints, 10.0f);
            EXPECT_EQ(aRows[2]->m_fPoints, 0.0f);  // the relay table pays two places
        } else {
            EXPECT_EQ(aRows[0]->m_fPoints, 10.0f);
            EXPECT_EQ(aRows[1]->m_fPoints, 8.0f);
            EXPECT_EQ(aRows[2]->m_fPoints, 6.0f);
        }
        CRelayTeam* pRelay = m_db.GetRelayTeam(aRows[0]->m_nRelayTeamId, &m_lock);
        CTeam* pTeam = m_db.GetTeam(pRelay->m_nTeamId, &m_lock);
        ASSERT_EQ(pTeam->m_aScores.GetSize(), 1);
        EXPECT_EQ(pTeam->m_aScores.GetAt(0)->m_nRelayTeamId, pRelay->m_nId);
        EXPECT_EQ(pTeam->m_aScores.GetAt(0)->m_nAthleteId, 0);
    }
}

// A table without a zero entry pays all its 150 places, and a tie that runs
// past its end shares the entries beyond it, which are 0.
TEST_F(PointsTest, TableWithoutZeroPaysEveryPlace) {
    for (bool bRelay : {false, true}) {
        SCOPED_TRACE(bRelay);
        for (int i = 0; i < 150; ++i) {
            Meet().m_afPlacePoints[i] = 3.0f;
            Meet().m_afRelayPlacePoints[i] = 3.0f;
        }
        Meet().m_nUseRelayPoints = bRelay;
        CEvent* pEvent = AddEvent(bRelay ? ET_RELAY : ET_RUNNING, 1, 2, 8, "4x400");
        CTeam* pTeam = AddTeam();
        std::vector<CResult*> aRows;
        for (int i = 0; i < 152; ++i) {
            CResult* pRow;
            const CMark mark = Time(i < 149 ? 40.0 + 0.01 * i : 45.0);  // the last three tie
            if (bRelay) {
                CRelayTeam relay;
                relay.m_nTeamId = pTeam->m_nId;
                relay.m_nEventId = pEvent->m_nId;
                pRow = AddRow(pEvent, 0, 0, mark);
                pRow->m_nRelayTeamId = m_db.AddRelayTeam(relay, &m_lock)->m_nId;
            } else {
                pRow = AddRow(pEvent, 0, AddAthlete(pTeam)->m_nId, mark);
            }
            aRows.push_back(pRow);
        }
        Complete(pEvent, 0);
        ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
        EXPECT_EQ(aRows[0]->m_fPoints, 3.0f);
        EXPECT_EQ(aRows[148]->m_fPoints, 3.0f);
        EXPECT_EQ(aRows[149]->m_fPoints, 1.0f);  // (3 + 0 + 0) / 3
        EXPECT_EQ(aRows[151]->m_fPoints, 1.0f);
        EXPECT_EQ(LineCount(pTeam, pEvent->m_nId), 152);
    }
}

// Scoring an earlier round removes the event's lines until the last round is
// scored again: the lines are rebuilt from the marks on every scoring.
TEST_F(PointsTest, RescoringTheHeatsDropsTheFinalsLinesUntilTheFinalIsScored) {
    CTeam* pTeam = AddTeam();
    CEvent* pEvent = AddEvent(ET_RUNNING, 2);
    Round(pEvent, 1)->m_nQualify = 1;
    CAthlete* pA = AddAthlete(pTeam);
    CAthlete* pB = AddAthlete(pTeam);
    AddRow(pEvent, 0, pA->m_nId, Time(10.0));
    AddRow(pEvent, 0, pB->m_nId, Time(10.1));
    AddRow(pEvent, 1, pA->m_nId, Time(10.0));
    AddRow(pEvent, 1, pB->m_nId, Time(10.1));
    Complete(pEvent, 0);
    Complete(pEvent, 1);
    ScoreRound(&m_db, pEvent->m_nId, 1, &m_lock);
    EXPECT_EQ(LineCount(pTeam, pEvent->m_nId), 2);
    ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_EQ(LineCount(pTeam, pEvent->m_nId), 0);
    ScoreRound(&m_db, pEvent->m_nId, 1, &m_lock);
    EXPECT_EQ(LineCount(pTeam, pEvent->m_nId), 2);
    EXPECT_EQ(SumTeamPoints(&m_db, pTeam, 0, 0, &m_lock), 18.0f);
}

TEST_F(PointsTest, NoTeamScoringMeansNoPoints) {
    Meet().m_nScoringType = 0;
    CTeam* pTeam = AddTeam();
    std::vector<CResult*> aRows;
    CEvent* pEvent = Race({AddAthlete(pTeam)}, &aRows);
    ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_EQ(aRows[0]->m_fPoints, 0.0f);
    EXPECT_EQ(aRows[0]->m_nPlace, 1);
    EXPECT_EQ(LineCount(pTeam, pEvent->m_nId), 0);
}

// --- Team standings ---------------------------------------------------------------

TEST_F(ScoreTest, SettingPointsTwiceChangesTheLine) {
    CTeam* pTeam = AddTeam();
    CEvent* pEvent = AddEvent(ET_RUNNING, 1);
    SetTeamPoints(pTeam, 7, pEvent, 0, 5.0f, &m_lock);
    SetTeamPoints(pTeam, 7, pEvent, 0, 6.0f, &m_lock);
    SetTeamPoints(pTeam, 7, pEvent, 1, 1.0f, &m_lock);
    ASSERT_EQ(pTeam->m_aScores.GetSize(), 2);
    EXPECT_EQ(pTeam->m_aScores.GetAt(0)->m_fPoints, 6.0f);
    EXPECT_EQ(pTeam->m_aScores.GetAt(1)->m_nRound, 1);
}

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

// --- Combined-event points --------------------------------------------------------

TEST(CombinedPoints, KnownMarks) {
    struct SCase {
        int nRow;  // 0 women, 1 men
        const char* szCode;
        CMark mark;
        int nPoints;
    };
    const SCase aCases[] = {
        {1, "100", Time(10.395), 999},  {1, "100", Time(19.00), 0},     {1, "110H", Time(13.80), 1000},
        {1, "400", Time(46.17), 1000},  {1, "LJ", Cm(776), 1000},       {1, "LJ", Mark(1222, 1), 997},
        {1, "DT", Cm(5617), 1000},      {1, "1500", Time(233.79), 1000}, {1, "HJ", Cm(221), 1002},
        {1, "PV", Cm(529), 1001},       {1, "60", Time(6.68), 999},     {1, "60H", Time(7.93), 999},
        {1, "1000", Time(149.00), 1000}, {1, "200", Time(20.86), 1000}, {1, "SP", Cm(1000), 486},
        {1, "JT", Cm(7000), 889},     {1, "800", Time(110.0), 0},     {1, "100H", Time(13.0), 0},
        {0, "HJ", Cm(180), 978},        {0, "100H", Time(13.85), 1000}, {0, "200", Time(23.80), 1000},
        {0, "LJ", Cm(648), 1001},       {0, "SP", Cm(1707), 1000},      {0, "60H", Time(8.58), 1000},
        {0, "100", Time(11.76), 999},   {0, "400", Time(53.09), 999},   {0, "1500", Time(274.99), 1000},
        {0, "PV", Cm(406), 1000},       {0, "DT", Cm(5739), 1000},      {0, "60", Time(7.0), 0},
        {0, "110H", Time(13.0), 0},     {0, "1000", Time(150.0), 0},    {0, "800", Time(127.63), 1000},
        {1, "100", Mark(-4, 3), 0},     {1, "LJ", Cm(220), 0},          {1, "LJ", Cm(100), 0},
        // Typed in feet and inches: converted down to the centimetre, as
        // measured (7-03 is 2.2098 m, 25-05.50 is 7.7597 m, 16-09 is 5.1054 m).
        {1, "HJ", Mark(348, 1), 992},   {1, "PV", Mark(804, 1), 941},   {1, "HJ", Mark(352, 1), 1021},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(std::string(c.nRow ? "men " : "women ") + c.szCode + " " + std::to_string(c.mark.m_nValue));
        const int nIndex = FindCombinedPartCode(c.szCode);
        ASSERT_GE(nIndex, 0);
        EXPECT_EQ(CombinedEventPointsFormula(c.nRow, nIndex, &c.mark), c.nPoints);
    }
}

TEST(CombinedPoints, OutOfRangeRowsAndCodesGiveNothing) {
    const CMark mark = Time(10.0);
    EXPECT_EQ(CombinedEventPointsFormula(2, 2, &mark), 0);
    EXPECT_EQ(CombinedEventPointsFormula(-1, 2, &mark), 0);
    EXPECT_EQ(CombinedEventPointsFormula(1, 17, &mark), 0);
    EXPECT_EQ(CombinedEventPointsFormula(1, -1, &mark), 0);
    EXPECT_EQ(CombinedEventPointsFormula(1, 2, nullptr), 0);
    EXPECT_EQ(FindCombinedPartCode("lj"), FindCombinedPartCode("LJ"));
    EXPECT_EQ(FindCombinedPartCode("jav"), 16);
    EXPECT_EQ(FindCombinedPartCode("TJ"), -1);
}

TEST_F(ScoreTest, CombinedPartCodeAnyCaseAndGender) {
    struct SCase {
        int nGender;
        const char* szCode;
        int nPoints;
    };
    const SCase aCases[] = {{2, "lj", 1000}, {2, "Lj", 1000}, {3, "LJ", 0}, {2, "XX", 0}, {1, "lj", 1437}};
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szCode);
        CEvent* pEvent = AddEvent(ET_COMBINED, 1, c.nGender, 8, "DEC");
        std::snprintf(Round(pEvent, 0)->m_szPartCode, sizeof Round(pEvent, 0)->m_szPartCode, "%s", c.szCode);
        const CMark mark = Cm(776);
        EXPECT_EQ(GetCombinedEventPoints(&m_db, pEvent->m_nId, 0, &mark, &m_lock), c.nPoints);
    }
    const CMark mark = Cm(776);
    EXPECT_EQ(GetCombinedEventPoints(&m_db, 9999, 0, &mark, &m_lock), 0);
}

// --- Combined standings -------------------------------------------------------------

class CombinedTest : public ScoreTest {
protected:
    // A men's three-part combined event: 100, LJ, SP.
    void SetUp() override {
        m_pEvent = AddEvent(ET_COMBINED, 3, 2, 8, "TRI");
        const char* aszCodes[] = {"100", "LJ", "SP"};
        for (int r = 0; r < 3; ++r)
            std::snprintf(Round(m_pEvent, r)->m_szPartCode, sizeof Round(m_pEvent, r)->m_szPartCode, "%s", aszCodes[r]);
        m_pTeam = AddTeam();
        for (int i = 0; i < 3; ++i) m_apAthletes.push_back(AddAthlete(m_pTeam));
    }
    void Part(int r, const std::vector<CMark>& aMarks) {
        for (size_t i = 0; i < aMarks.size(); ++i) AddRow(m_pEvent, r, m_apAthletes[i]->m_nId, aMarks[i]);
        Complete(m_pEvent, r);
    }
    std::vector<CAthlete*> Standings(int nParts = -1) {
        m_aLast = GetCombinedStandings(&m_db, m_pEvent->m_nId, &m_lock, nParts);
        std::vector<CAthlete*> a;
        for (const SCombinedStanding& standing : m_aLast) a.push_back(standing.m_pAthlete);
        return a;
    }
    // The last standings' entry of an athlete.
    const SCombinedStanding& Of(const CAthlete* pAthlete) const {
        for (const SCombinedStanding& standing : m_aLast)
            if (standing.m_pAthlete == pAthlete) return standing;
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
    const CMark mark100 = Time(10.395), markLj = Cm(776);
    const int nExpected = CombinedEventPointsFormula(1, 2, &mark100) + CombinedEventPointsFormula(1, 12, &markLj);
    EXPECT_EQ(Of(m_apAthletes[1]).m_fPoints, static_cast<float>(nExpected));

    // The third part: athlete 0 did not start.
    Part(2, {Mark(-8, 2), Cm(1500), Cm(1400)});
    std::vector<CAthlete*> aAfterThree = Standings();
    EXPECT_EQ(aAfterThree, (std::vector<CAthlete*>{m_apAthletes[1], m_apAthletes[2]}));
    EXPECT_EQ(Of(m_apAthletes[1]).m_nParts, 3);

    // Asked after one part, or beyond the parts there are.
    EXPECT_EQ(Standings(1).size(), 3u);
    EXPECT_EQ(Standings(99), aAfterThree);

    // Combined points book no team lines and survive other events' clearing.
    EXPECT_EQ(LineCount(m_pTeam, m_pEvent->m_nId), 0);
    EXPECT_EQ(CountScoredEvents(&m_db, 0, 0, &m_lock), 1);
}

TEST_F(CombinedTest, StandingsStopAtTheFirstIncompletePart) {
    Part(0, {Time(11.0), Time(10.395), Time(11.5)});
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
    EXPECT_EQ(CountScoredEvents(&m_db, 1, 0, &m_lock), 0);

    CTeam* pTeam = AddTeam();
    std::vector<CResult*> aRows;
    CEvent* pRace = AddEvent(ET_RUNNING, 1, 2);
    AddRow(pRace, 0, AddAthlete(pTeam)->m_nId, Time(10.0));
    Complete(pRace, 0);
    ScoreRound(&m_db, pRace->m_nId, 0, &m_lock);
    EXPECT_EQ(CountScoredEvents(&m_db, 2, 0, &m_lock), 2);
}

TEST_F(CombinedTest, ForcedClearRemovesCombinedLines) {
    SetTeamPoints(m_pTeam, m_apAthletes[0]->m_nId, m_pEvent, 3, 12.0f, &m_lock);
    ClearEventTeamPoints(&m_db, m_pEvent->m_nId, &m_lock, false);
    EXPECT_EQ(LineCount(m_pTeam, m_pEvent->m_nId), 1);
    ClearEventTeamPoints(&m_db, m_pEvent->m_nId, &m_lock, true);
    EXPECT_EQ(LineCount(m_pTeam, m_pEvent->m_nId), 0);
}

// --- Scoring kept once per change of the meet ---------------------------------------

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

// ComputePlaces alone clears the advance codes: the round's scoring is then
// no longer kept, and ScoreRound flags the qualifiers again.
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
// back at once; a stale one asks for the exclusive run, which scores it, and
// the next page reads it shared again.  A missing round never asks.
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
    CLock::NoteContentChange();
    EXPECT_EQ(runs({aRounds[0]}), 2);
}

// --- Tie-break keys ------------------------------------------------------------

CEvent* AddFieldEvent(CDatabase* pDb, int nType, int nColumns, CLock* pLock) {
    CEvent event;
    event.m_nType = nType;
    event.m_nRounds = 1;
    event.m_nGender = 2;
    std::snprintf(event.m_szCode, sizeof event.m_szCode, "%s", nType == ET_VERTICAL ? "HJ" : "LJ");
    CEvent* pEvent = pDb->AddEvent(event, pLock);
    CDataArray<CMark>* pHeaders = pEvent->GetRound(0, pLock)->m_aMarkLists.ElementAt(0, pLock);
    for (int i = 0; i < nColumns; ++i) pHeaders->Add(Mark(150 + i, 2), pLock);
    return pEvent;
}

// One row of a round in a case.
struct SRowCase {
    int m_nHeat;
    CMark m_mark;
    std::vector<CMark> m_aAttempts;
    int m_nJudgePlace = 0;
    bool m_bDisqualified = false;
};

// A round: the event type, its header count (0: no header list) and rows.
struct SRoundCase {
    std::string m_sName;
    int m_nType;
    int m_nColumns;
    std::vector<SRowCase> m_aRows;
    std::optional<std::vector<int>> m_oPlaces;  // expected, in row order
};

CEvent* BuildRound(CDatabase* pDb, const SRoundCase& rc, CLock* pLock) {
    CEvent* pEvent = AddFieldEvent(pDb, rc.m_nType, rc.m_nColumns, pLock);
    if (rc.m_nColumns == 0) pEvent->GetRound(0, pLock)->m_aMarkLists.RemoveAll(pLock);
    CRound* pRound = pEvent->GetRound(0, pLock);
    int nAthlete = 10;
    for (const SRowCase& rowCase : rc.m_aRows) {
        CResult row;
        row.m_nAthleteId = nAthlete++;
        row.m_nHeat = rowCase.m_nHeat;
        row.m_markResult = rowCase.m_mark;
        row.m_nJudgePlace = rowCase.m_nJudgePlace;
        row.m_nDisqualified = rowCase.m_bDisqualified ? 1 : 0;
        CResult* pRow = pRound->m_aResults.Add(row, pLock);
        for (const CMark& mark : rowCase.m_aAttempts) pRow->m_aAttempts.Add(mark, pLock);
    }
    return pEvent;
}

// Everything placing leaves: the order (as row indexes), each row's place,
// heat place, advance code and number of attempt slots.
std::string PlacingImage(CRound* pRound, const CDataArray<CResult*>& aOrder) {
    std::string s;
    for (int i = 0; i < aOrder.GetSize(); ++i) {
        int nIndex = -1;
        for (int k = 0; k < pRound->m_aResults.GetSize(); ++k)
            if (pRound->m_aResults.GetAt(k) == *aOrder.GetAt(i)) nIndex = k;
        const CResult* pRow = *aOrder.GetAt(i);
        s += "row " + std::to_string(nIndex) + " place " + std::to_string(pRow->m_nPlace) + " heat place " +
             std::to_string(pRow->m_nHeatPlace) + " advance " + std::to_string(pRow->m_nAdvance) + " slots " +
             std::to_string(pRow->m_aAttempts.GetSize()) + "\n";
    }
    return s;
}

// Every answer of the comparator for every pair of rows and every stage of
// placing, with and without the keys.
void ExpectSameAnswersForEveryPair(CEvent* pEvent, CLock* pLock) {
    CRound* pRound = pEvent->GetRound(0, pLock);
    const int nRows = pRound->m_aResults.GetSize();
    for (bool bJudgePass : {false, true})
        for (bool bByHeat : {false, true}) {
            CTieBreakKeys keys(pRound);
            SCompareResultsCtx plain{pEvent, pRound, bJudgePass, bByHeat};
            SCompareResultsCtx keyed{pEvent, pRound, bJudgePass, bByHeat, &keys};
            for (int i = 0; i < nRows; ++i)
                for (int k = 0; k < nRows; ++k) {
                    CResult* pA = pRound->m_aResults.GetAt(i);
                    CResult* pB = pRound->m_aResults.GetAt(k);
                    ASSERT_EQ(CompareResults(&pA, &pB, &keyed, pLock), CompareResults(&pA, &pB, &plain, pLock))
                        << "rows " << i << " and " << k << (bJudgePass ? ", judge pass" : "")
                        << (bByHeat ? ", by heat" : "");
                }
        }
}

// Places the round twice, once with the keys and once reading every
// tie-break afresh, each on its own copy: the two leave the same, and the
// comparator answers the same for every pair before and after placing.
void ExpectKeyedPlacingAsPlain(const SRoundCase& rc) {
    SCOPED_TRACE(rc.m_sName);
    CLock lock(nullptr, -1);
    CDatabase keyedDb;
    CDatabase plainDb;
    CEvent* pKeyed = BuildRound(&keyedDb, rc, &lock);
    CEvent* pPlain = BuildRound(&plainDb, rc, &lock);
    {
        CDatabase freshDb;
        ExpectSameAnswersForEveryPair(BuildRound(&freshDb, rc, &lock), &lock);
    }
    const std::string sKeyed =
        PlacingImage(pKeyed->GetRound(0, &lock), ComputePlaces(&keyedDb, pKeyed->m_nId, 0, &lock, ETieBreaks::kKeyed));
    const std::string sPlain = PlacingImage(
        pPlain->GetRound(0, &lock), ComputePlaces(&plainDb, pPlain->m_nId, 0, &lock, ETieBreaks::kReadEveryTime));
    EXPECT_EQ(sKeyed, sPlain);
    if (rc.m_oPlaces) {
        std::vector<int> aPlaces;
        CRound* pRound = pKeyed->GetRound(0, &lock);
        for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) aPlaces.push_back(pRound->m_aResults.GetAt(i)->m_nPlace);
        EXPECT_EQ(aPlaces, *rc.m_oPlaces);
    }
    ExpectSameAnswersForEveryPair(pKeyed, &lock);
}

std::vector<CMark> Series(std::initializer_list<const char*> aLetters) {
    std::vector<CMark> a;
    for (const char* sz : aLetters) a.push_back(Heights(sz));
    return a;
}

// Hand-made rounds of the cases the tie-breaks know, with their places.
TEST(TieBreakKeys, KeyedPlacingMatchesThePlainTieBreaksOnEveryCase) {
    const CMark nh = Mark(kMarkNoHeight, kMarkMetric);
    const CMark dns = Mark(kMarkDidNotStart, kMarkMetric);
    const CMark dq = Mark(kMarkDisqualified, kMarkMetric);
    const CMark foul = Mark(kMarkFoul, kMarkMetric);
    const CMark pass = Mark(kMarkPass, kMarkMetric);
    const std::vector<SRoundCase> aCases = {
        {"ties at the clearing height",
         ET_VERTICAL,
         4,
         {{0, Cm(180), Series({"o", "o", "xo", "xxx"})},
          {0, Cm(180), Series({"o", "o", "xxo", "xxx"})},
          {0, Cm(180), Series({"o", "o", "xo", "xxx"})},
          {0, Cm(180), Series({"xo", "o", "xo", "xxx"})}},
         std::vector<int>{1, 4, 1, 3}},
        {"passes and retirements",
         ET_VERTICAL,
         4,
         {{0, Cm(180), Series({"p", "o", "xo"})},
          {0, Cm(180), Series({"o", "p", "xo", "xxx"})},
          {0, Cm(180), Series({"o", "xo", "o"})},
          {0, Cm(180), Series({"o", "o", "xxo", "x"})}},
         std::vector<int>{2, 2, 1, 4}},
        {"no height, did not start, disqualified and empty rows",
         ET_VERTICAL,
         4,
         {{0, Cm(175), Series({"o", "o", "xxx"})},
          {0, nh, Series({"xxx"})},
          {0, dns, {}},
          {0, Cm(180), Series({"o", "o", "o"}), 0, true},
          {0, dq, Series({"o"})},
          {0, CMark(), {}},
          {0, nh, Series({"xxx"})}},
         std::vector<int>{1, 0, 0, 0, 0, 0, 0}},
        {"judge's places over an exact tie",
         ET_VERTICAL,
         4,
         {{0, Cm(180), Series({"o", "o", "o", "xxx"}), 2},
          {0, Cm(180), Series({"o", "o", "o", "xxx"}), 1},
          {0, Cm(175), Series({"o", "o", "xxx"})}},
         std::vector<int>{2, 1, 3}},
        {"flights with ties in each",
         ET_VERTICAL,
         4,
         {{1, Cm(180), Series({"o", "o", "xo"})},
          {2, Cm(180), Series({"o", "o", "xo"})},
          {1, Cm(180), Series({"o", "xo", "xo"})},
          {2, Cm(180), Series({"o", "o", "xo", "xxx"})},
          {1, Cm(175), Series({"o", "o", "xxx"})},
          {2, Cm(180), Series({"xxo", "o", "o"})}},
         std::vector<int>{2, 2, 5, 2, 6, 1}},
        {"rows with fewer slots than heights and slots beyond them",
         ET_VERTICAL,
         6,
         {{0, Cm(180), Series({"o"})},
          {0, Cm(180), Series({"o", "", "", "", "", "", "xo", "xo"})},
          {0, Cm(180), {}},
          {0, Cm(180), Series({"", "o", "", "", "", ""})}},
         std::nullopt},
        {"attempts that are not height attempts",
         ET_VERTICAL,
         3,
         {{0, Cm(180), {Mark(444, kMarkHeight), Heights("xo"), Cm(180)}},
          {0, Cm(180), {Mark(1212, kMarkHeight), Heights("xo"), Mark(-3, kMarkHeight)}},
          {0, Cm(180), {CMark(), Heights("xo"), Mark(21, kMarkHeight)}}},
         std::nullopt},
        {"no header list: no count-back",
         ET_VERTICAL,
         0,
         {{0, Cm(180), Series({"o", "xxo"})}, {0, Cm(180), Series({"o", "o"})}},
         std::vector<int>{1, 1}},
        {"metric and imperial marks that are equal",
         ET_VERTICAL,
         3,
         {{0, Cm(180), Series({"o", "xo", "xxx"})},
          {0, Mark(283, kMarkEnglish), Series({"o", "o", "xxx"})},
          {0, Mark(284, kMarkEnglish), Series({"o", "xo", "xxx"})}},
         std::nullopt},
        {"best mark then the next best",
         ET_HORIZONTAL,
         0,
         {{0, Cm(700), {Cm(700), Cm(650)}},
          {0, Cm(700), {Cm(600), Cm(700), foul, CMark(), CMark(), Cm(680)}},
          {0, Cm(700), {Cm(650), Cm(700)}}},
         std::vector<int>{2, 1, 2}},
        {"fouls, passes and no mark",
         ET_HORIZONTAL,
         6,
         {{0, Cm(650), {foul, Cm(650), pass, foul}},
          {0, Cm(650), {Cm(650), foul, foul}},
          {0, Cm(650), {pass, Cm(650), CMark(), foul, CMark(), foul}},
          {0, Mark(kMarkNoMark, kMarkMetric), {foul, foul, foul}},
          {0, Cm(650), {Cm(650), Cm(640)}, 0, true}},
         std::nullopt},
        {"the header count limits the columns",
         ET_HORIZONTAL,
         3,
         {{0, Cm(700), {Cm(700), Cm(650), CMark()}},
          {0, Cm(700), {Cm(600), Cm(700), CMark(), CMark(), CMark(), Cm(680)}}},
         std::vector<int>{1, 2}},
        {"metric and imperial attempts",
         ET_HORIZONTAL,
         4,
         {{0, Cm(700), {Cm(700), Mark(2480, kMarkEnglish)}},
          {0, Cm(700), {Mark(2756, kMarkEnglish), Cm(630)}},
          {0, Cm(700), {Cm(700), Cm(630), Mark(2480, kMarkEnglish)}}},
         std::nullopt},
    };
    for (const SRoundCase& rc : aCases) ExpectKeyedPlacingAsPlain(rc);
}

// Many rounds drawn from small pools of marks and series, so that most rows
// tie on the mark and many on the whole series; the draw is fixed.
TEST(TieBreakKeys, KeyedPlacingMatchesThePlainTieBreaksOnDrawnRounds) {
    std::mt19937 random(43);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* const aszLetters[] = {"", "o", "xo", "xxo", "xxx", "x", "xx", "p", "xp", "xxp", "o", "o"};
    const std::vector<CMark> aHeightResults = {Cm(175), Cm(180), Cm(180), Cm(180), Mark(283, kMarkEnglish),
                                              Mark(kMarkNoHeight, kMarkMetric), Mark(kMarkDidNotStart, kMarkMetric),
                                              CMark()};
    const std::vector<CMark> aDistances = {Cm(600), Cm(601), Cm(601), Cm(602), Mark(2367, kMarkEnglish),
                                           Mark(kMarkFoul, kMarkMetric), Mark(kMarkPass, kMarkMetric), CMark()};
    const int anColumns[] = {0, 1, 3, 4, 8, 12};
    for (int nCase = 0; nCase < 300; ++nCase) {
        SRoundCase rc{"drawn round " + std::to_string(nCase), pick(2) ? ET_VERTICAL : ET_HORIZONTAL,
                        anColumns[pick(6)], {}, std::nullopt};
        const bool bVertical = rc.m_nType == ET_VERTICAL;
        const int nRows = 1 + pick(30);
        for (int i = 0; i < nRows; ++i) {
            SRowCase row{pick(3), bVertical ? aHeightResults[static_cast<size_t>(pick(8))] : Cm(602), {}};
            if (!bVertical && pick(4) == 0) row.m_mark = aDistances[static_cast<size_t>(pick(8))];
            const int nSlots = pick(rc.m_nColumns + 3);
            for (int c = 0; c < nSlots; ++c)
                row.m_aAttempts.push_back(bVertical ? Heights(aszLetters[pick(12)])
                                                    : aDistances[static_cast<size_t>(pick(8))]);
            if (pick(10) == 0) row.m_bDisqualified = true;
            if (pick(20) == 0) row.m_nJudgePlace = 1 + pick(nRows + 2);
            rc.m_aRows.push_back(row);
        }
        ExpectKeyedPlacingAsPlain(rc);
        if (::testing::Test::HasFailure()) break;
    }
}

// The tied flight (tests/fixtures/tiedflight.h; bench/ times it) places
// every row first.
TEST(TieBreakKeys, AFlightOfManyTiedRowsOverManyHeightsIsPlacedTogether) {
    for (int nType : {ET_VERTICAL, ET_HORIZONTAL}) {
        SCOPED_TRACE(nType == ET_VERTICAL ? "high jump" : "long jump");
        CDatabase db;
        CLock lock(nullptr, -1);
        CEvent* pEvent = AddTiedFlight(&db, nType, &lock);
        CDataArray<CResult*> aOrder = ComputePlaces(&db, pEvent->m_nId, 0, &lock);
        ASSERT_EQ(aOrder.GetSize(), kTiedFlightRows);
        for (int i = 0; i < aOrder.GetSize(); ++i) EXPECT_EQ((*aOrder.GetAt(i))->m_nPlace, 1);
    }
}

}  // namespace
