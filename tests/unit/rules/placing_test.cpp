// Placing a round: shared places, judge's places, rows without a mark or
// disqualified, heat places, and the field events' tie-breaks.
#include "rules/placing.h"

#include <gtest/gtest.h>

#include "rules/roundscoring.h"
#include "rules/scorefixture.h"

namespace {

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

// A mark of another kind than the round's (an older page kept a long
// jump's "X" as a height series; a time in a throw; a distance or a height
// series as a runner's time) is no mark: it takes no place and never ranks
// above a real mark, in the heat or the round.
TEST_F(ScoreTest, MarksOfAnotherKindAreNoMarks) {
    struct SCase {
        const char* szWhat;
        int nType;
        CMark real;
        CMark foreign;
    };
    const SCase aCases[] = {
        {"a height series in a long jump", ET_HORIZONTAL, Cm(605), Heights("x")},
        {"a time in a throw", ET_HORIZONTAL, Cm(4210), Time(10.5)},
        {"a height series as a high jump's result", ET_VERTICAL, Cm(180), Heights("xo")},
        {"a height series in a race", ET_RUNNING, Time(11.0), Heights("x")},
        {"a wind in a race", ET_RUNNING, Time(11.0), Mark(1012, 5)},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        CEvent* pEvent = AddEvent(c.nType, 1);
        CResult* pForeign = AddRow(pEvent, 0, 10, c.foreign);
        CResult* pReal = AddRow(pEvent, 0, 11, c.real);
        CResult* pNone = AddRow(pEvent, 0, 12, CMark());
        std::vector<CResult*> aOrder = Rows(ComputePlaces(&m_db, pEvent->m_nId, 0, &m_lock));
        EXPECT_EQ(Places({pReal, pForeign, pNone}), (std::vector<int>{1, 0, 0}));
        EXPECT_EQ(pReal->m_nHeatPlace, 1);
        EXPECT_EQ(pForeign->m_nHeatPlace, 0);
        EXPECT_EQ(aOrder.front(), pReal);
        EXPECT_EQ(Rows(GetHeatResults(&m_db, pEvent->m_nId, 0, 0, &m_lock)).front(), pReal);
    }
}

// Among a jump's trials a height series an older page kept is no trial: it
// breaks no tie.
TEST_F(ScoreTest, ATrialOfAnotherKindBreaksNoTie) {
    CEvent* pEvent = AddEvent(ET_HORIZONTAL, 1, 2, 8, "LJ");
    CResult* pSeries = AddRow(pEvent, 0, 10, Cm(605));
    for (const CMark& mark : {Cm(605), Heights("x")}) pSeries->m_aAttempts.Add(mark, &m_lock);
    CResult* pSecond = AddRow(pEvent, 0, 11, Cm(605));
    for (const CMark& mark : {Cm(605), Cm(590)}) pSecond->m_aAttempts.Add(mark, &m_lock);
    for (ETieBreaks eTieBreaks : {ETieBreaks::kKeyed, ETieBreaks::kReadEveryTime}) {
        PlaceRound(&m_db, pEvent->m_nId, 0, eTieBreaks, &m_lock);
        EXPECT_EQ(Places({pSecond, pSeries}), (std::vector<int>{1, 2}));
    }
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

}  // namespace
