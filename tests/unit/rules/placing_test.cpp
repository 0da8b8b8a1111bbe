// Placing a round: shared places, judge's places, rows without a mark or
// disqualified, heat places, and the field events' tie-breaks.
#include "rules/placing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "rules/roundscoring.h"
#include "rules/scorefixture.h"
#include "rules/tiebreaks.h"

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

// The count-back of a jump or throw reads only valid marks: a foul, a
// pass and a trial not taken are all no mark, wherever they stand, so
// series equal on every valid mark share the place and split its points;
// a real mark still splits them.  Every order of the rows, keyed and plain.
TEST_F(PointsTest, CountBackCountsEveryNoMarkAlike) {
    const CMark foul = Mark(kMarkFoul, kMarkMetric);
    const CMark pass = Mark(kMarkPass, kMarkMetric);
    const CMark none;                             // a trial not taken
    const CMark noneMetric = Mark(0, kMarkMetric);  // one the classic page posted empty
    const CMark nm = Mark(kMarkNoMark, kMarkEnglish);
    struct SCase {
        const char* szName;
        std::vector<std::vector<CMark>> aSeries;  // every row's result is 13.01
        std::vector<int> aPlaces;
        std::vector<float> aPoints;
    };
    const SCase aCases[] = {
        {"ending in a foul and in a trial not taken",
         {{Cm(1301), Cm(1301), foul}, {Cm(1301), Cm(1301), none}, {Cm(1301), Cm(1250), foul}},
         {1, 1, 3}, {9.0f, 9.0f, 6.0f}},
        {"ending in a pass and in a foul",
         {{Cm(1301), Cm(1301), pass}, {Cm(1301), Cm(1301), foul}, {Cm(1301), Cm(1250), pass}},
         {1, 1, 3}, {9.0f, 9.0f, 6.0f}},
        {"ending in a pass and in a trial not taken",
         {{Cm(1301), Cm(1301), noneMetric}, {Cm(1301), Cm(1301), pass}, {Cm(1301), Cm(1250), none}},
         {1, 1, 3}, {9.0f, 9.0f, 6.0f}},
        {"the no-marks in different places",
         {{foul, Cm(1301), Cm(1301)}, {Cm(1301), pass, Cm(1301)}, {Cm(1301), Cm(1301), nm}},
         {1, 1, 1}, {8.0f, 8.0f, 8.0f}},
        {"a valid mark against a no-mark still splits",
         {{Cm(1301), Cm(1301), foul}, {Cm(1301), Cm(1301), Cm(1100)}, {Cm(1301), Cm(1301), none}},
         {2, 1, 2}, {7.0f, 10.0f, 7.0f}},
    };
    SetTable({10, 8, 6});
    for (const SCase& c : aCases)
        for (ETieBreaks eTieBreaks : {ETieBreaks::kKeyed, ETieBreaks::kReadEveryTime}) {
            std::vector<size_t> aOrder = {0, 1, 2};
            do {
                SCOPED_TRACE(std::string(c.szName) + (eTieBreaks == ETieBreaks::kKeyed ? ", keyed" : ", plain") +
                             ", rows in order " + std::to_string(aOrder[0]) + std::to_string(aOrder[1]) +
                             std::to_string(aOrder[2]));
                CEvent* pEvent = AddEvent(ET_HORIZONTAL, 1, 2, 8, "SP");
                std::vector<CResult*> aRows(3);
                for (size_t i : aOrder) {
                    aRows[i] = AddRow(pEvent, 0, AddAthlete(AddTeam())->m_nId, Cm(1301));
                    for (const CMark& trial : c.aSeries[i]) aRows[i]->m_aAttempts.Add(trial, &m_lock);
                }
                PlaceRound(&m_db, pEvent->m_nId, 0, eTieBreaks, &m_lock);
                EXPECT_EQ(Places(aRows), c.aPlaces);
                if (eTieBreaks == ETieBreaks::kReadEveryTime) continue;
                Complete(pEvent, 0);
                ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
                EXPECT_EQ(Places(aRows), c.aPlaces);
                for (size_t i = 0; i < aRows.size(); ++i) EXPECT_EQ(aRows[i]->m_fPoints, c.aPoints[i]) << "row " << i;
            } while (std::next_permutation(aOrder.begin(), aOrder.end()));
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

// ---------------------------------------------------------------------------
// Placing as it was first written, the reference for the drawn rounds below:
// each heat collected by a walk over the round, every sort the plain
// partitioning of the array's QuickSort, the free places found by a scan.

// The plain partitioning, on a list of row pointers.
void ReferenceSort(std::vector<CResult*>& v, int lo, int hi, SCompareResultsCtx* pCtx, CLock* pLock) {
    const int nFirst = lo, nLast = hi;
    CResult* pPivotRow = v[static_cast<size_t>(lo)];
    CResult* const* pPivot = &pPivotRow;
    while (lo < hi) {
        while (CompareResults(&v[static_cast<size_t>(hi)], pPivot, pCtx, pLock) >= 0 && lo < hi) --hi;
        if (lo != hi) std::swap(v[static_cast<size_t>(lo++)], v[static_cast<size_t>(hi)]);
        while (CompareResults(&v[static_cast<size_t>(lo)], pPivot, pCtx, pLock) <= 0 && lo < hi) ++lo;
        if (lo != hi) std::swap(v[static_cast<size_t>(lo)], v[static_cast<size_t>(hi--)]);
    }
    if (nFirst < lo) ReferenceSort(v, nFirst, lo - 1, pCtx, pLock);
    if (nLast > lo) ReferenceSort(v, lo + 1, nLast, pCtx, pLock);
}

void ReferenceSort(std::vector<CResult*>& v, SCompareResultsCtx* pCtx, CLock* pLock) {
    if (v.size() >= 2) ReferenceSort(v, 0, static_cast<int>(v.size()) - 1, pCtx, pLock);
}

class CReferenceFreePlaces {
public:
    explicit CReferenceFreePlaces(int nRows) : m_abFree(static_cast<size_t>(nRows) + 1, true) {
        m_abFree[0] = false;
    }
    int NextFree(int nAfter) const {
        for (int i = nAfter < 0 ? 1 : nAfter + 1; i < Count(); ++i)
            if (m_abFree[static_cast<size_t>(i)]) return i;
        return 0;
    }
    bool IsFree(int n) const { return n > 0 && n < Count() && m_abFree[static_cast<size_t>(n)]; }
    void Take(int n) {
        if (n > 0 && n < Count()) m_abFree[static_cast<size_t>(n)] = false;
    }
    int TakeNext(int* pPointer) {
        int n = NextFree(*pPointer);
        if (n > 0) {
            *pPointer = n;
            Take(n);
        }
        return n;
    }

private:
    int Count() const { return static_cast<int>(m_abFree.size()); }
    std::vector<bool> m_abFree;
};

void ReferencePlaceHeat(CEvent* pEvent, CRound* pRound, int nHeat, CTieBreakKeys* pKeys, CLock* pLock) {
    std::vector<CResult*> aList;
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        CResult* pRow = pRound->m_aResults.GetAt(i);
        if (pRow->m_nHeat != nHeat) continue;
        pRow->m_nHeatPlace = 0;
        aList.push_back(pRow);
    }
    const int nRows = static_cast<int>(aList.size());
    if (nRows == 0) return;
    CReferenceFreePlaces freePlaces(nRows);
    SCompareResultsCtx ctx{pEvent, pRound, true, true, pKeys};
    ReferenceSort(aList, &ctx, pLock);
    CMark markLast;
    markLast.m_nType = aList[0]->m_markResult.m_nType;
    markLast.m_nValue = 0;
    int nLastRow = 0;
    int nFree = 0;
    ctx.m_bByHeat = false;
    for (int i = 0; i < nRows; ++i) {
        CResult* pRow = aList[static_cast<size_t>(i)];
        if (pRow->m_markResult.m_nValue < 1 || IsDisqualified(pRow)) {
            pRow->m_nHeatPlace = 0;
            continue;
        }
        CResult* pLast = aList[static_cast<size_t>(nLastRow)];
        if (pRow->m_markResult == markLast && CompareResults(&pRow, &pLast, &ctx, pLock) == 0) {
            pRow->m_nHeatPlace = pLast->m_nHeatPlace;
            freePlaces.TakeNext(&nFree);
        } else {
            pRow->m_nHeatPlace = freePlaces.TakeNext(&nFree);
            nLastRow = i;
            markLast = pRow->m_markResult;
        }
    }
    ctx.m_bJudgePass = false;
    ctx.m_bByHeat = true;
    ReferenceSort(aList, &ctx, pLock);
}

std::vector<CResult*> ReferencePlaceRound(CDatabase* pDb, CEvent* pEvent, CRound* pRound,
                                          ETieBreaks eTieBreaks, CLock* pLock) {
    std::vector<CResult*> aList;
    if (pRound->m_aResults.GetSize() == 0) return aList;
    CTieBreakKeys keys(pRound);
    CTieBreakKeys* pKeys = eTieBreaks == ETieBreaks::kKeyed ? &keys : nullptr;
    const int nHighestHeat = pDb->GetNextHeatNumber(pEvent->m_nId, 0, pLock) - 1;
    for (int nHeat = 0; nHeat <= nHighestHeat; ++nHeat)
        ReferencePlaceHeat(pEvent, pRound, nHeat, pKeys, pLock);
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        CResult* pRow = pRound->m_aResults.GetAt(i);
        pRow->m_nAdvance = 0;
        pRow->m_nPlace = 0;
        aList.push_back(pRow);
    }
    const int nRows = static_cast<int>(aList.size());
    CReferenceFreePlaces freePlaces(nRows);
    SCompareResultsCtx ctx{pEvent, pRound, true, false, pKeys};
    ReferenceSort(aList, &ctx, pLock);
    CMark markLast;
    markLast.m_nType = aList[0]->m_markResult.m_nType;
    markLast.m_nValue = 0;
    int nLastRow = 0;
    int nLastPlace = 0;
    int nFree = 0;
    for (int i = 0; i < nRows; ++i) {
        CResult* pRow = aList[static_cast<size_t>(i)];
        if (pRow->m_nJudgePlace > 0) {
            const int nJudge = pRow->m_nJudgePlace;
            pRow->m_nPlace = nJudge;
            if (nJudge <= nRows)
                freePlaces.Take(freePlaces.IsFree(nJudge) ? nJudge : freePlaces.NextFree(nJudge));
            nLastRow = 0;
            nLastPlace = 0;
            continue;
        }
        CResult* pLast = aList[static_cast<size_t>(nLastRow)];
        if (!IsDisqualified(pRow) && pRow->m_markResult == markLast &&
            CompareResults(&pRow, &pLast, &ctx, pLock) == 0) {
            pRow->m_nPlace = nLastPlace;
            freePlaces.TakeNext(&nFree);
            continue;
        }
        const int nSlot = freePlaces.TakeNext(&nFree);
        pRow->m_nPlace = (pRow->m_markResult.m_nValue < 1 || IsDisqualified(pRow)) ? 0 : nSlot;
        nLastRow = i;
        nLastPlace = pRow->m_nPlace;
        markLast = pRow->m_markResult;
        if (IsDisqualified(pRow)) markLast.m_nValue = -6;
    }
    // Heat places of judged heats from the round places, by a walk per row.
    std::vector<int> judgedHeats;
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i)
        if (pRound->m_aResults.GetAt(i)->m_nJudgePlace > 0)
            judgedHeats.push_back(pRound->m_aResults.GetAt(i)->m_nHeat);
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        CResult* pRow = pRound->m_aResults.GetAt(i);
        if (std::find(judgedHeats.begin(), judgedHeats.end(), pRow->m_nHeat) == judgedHeats.end()) continue;
        if (pRow->m_nPlace < 1) {
            pRow->m_nHeatPlace = 0;
            continue;
        }
        int nBetter = 0;
        for (int k = 0; k < pRound->m_aResults.GetSize(); ++k) {
            const CResult* pMate = pRound->m_aResults.GetAt(k);
            if (pMate->m_nHeat == pRow->m_nHeat && pMate->m_nPlace >= 1 && pMate->m_nPlace < pRow->m_nPlace)
                ++nBetter;
        }
        pRow->m_nHeatPlace = nBetter + 1;
    }
    ctx.m_bJudgePass = false;
    ReferenceSort(aList, &ctx, pLock);
    return aList;
}

// One drawn row, so that two meets can be given the same round.
struct SDrawnRow {
    int m_nAthleteId;
    int m_nRelayTeamId;
    int m_nHeat;
    int m_nLane;
    CMark m_mark;
    std::vector<CMark> m_aAttempts;
    std::vector<CMark> m_aWinds;
    int m_nJudgePlace;
    int m_nDisqualified;
    int m_nPlace;      // left by an earlier placing: the heats' last sort reads it
    int m_nHeatPlace;  // kept by rows without a heat
};

struct SDrawnRound {
    int m_nType;
    int m_nColumns;  // the header list's count, -1 for none
    std::vector<SDrawnRow> m_aRows;
};

// Rounds drawn from small pools, so that most rows tie on the mark and many
// on the whole series; heats as seeding leaves them, or none; the rows in
// heat and lane order, in mark order, against it, or in mark order but for
// a late few (a status entered last).
SDrawnRound DrawRound(std::mt19937& random, int nRows) {
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int anTypes[] = {ET_RUNNING,  ET_RELAY,         ET_HORIZONTAL,
                           ET_VERTICAL, ET_CROSS_COUNTRY, ET_RUNNING | ET_SECTIONED};
    SDrawnRound round{anTypes[pick(6)], -1, {}};
    const bool bField = round.m_nType == ET_HORIZONTAL || round.m_nType == ET_VERTICAL;
    const bool bRelay = round.m_nType == ET_RELAY;
    if (bField) round.m_nColumns = std::vector<int>{-1, 0, 1, 3, 6, 9}[static_cast<size_t>(pick(6))];
    const std::vector<CMark> aStatuses = {Mark(kMarkDidNotFinish, 3),
                                          Mark(kMarkDidNotStart, 3),
                                          Mark(kMarkDisqualified, 3),
                                          Mark(kMarkFoul, 2),
                                          Mark(kMarkNoHeight, 2),
                                          Mark(kMarkNoMark, 2),
                                          CMark()};
    const char* const aszLetters[] = {"", "o", "xo", "xxo", "xxx", "x", "p", "o"};
    const int nDistinct = 1 + pick(std::max(2, nRows / (1 + pick(4))));  // few or many distinct marks
    const int nHeatSize = 1 + pick(12);
    const int nHeatShape = pick(4);  // 0 one heat, 1 heats of nHeatSize, 2 no heat, 3 mixed
    for (int i = 0; i < nRows; ++i) {
        SDrawnRow row{};
        row.m_nAthleteId = bRelay ? 0 : 100 + pick(nRows * 2);  // duplicates among them, as in a relay
        row.m_nRelayTeamId = bRelay ? 500 + i : 0;
        row.m_nHeat = nHeatShape == 0   ? 1
                      : nHeatShape == 1 ? 1 + i / nHeatSize
                      : nHeatShape == 2 ? -1
                                        : pick(4) - 1;
        row.m_nLane = i % 9;
        const int nStep = pick(nDistinct);
        if (round.m_nType == ET_HORIZONTAL)
            row.m_mark = pick(5) ? Cm(500 + nStep) : Mark(1969 + nStep, kMarkEnglish);
        else if (round.m_nType == ET_VERTICAL)
            row.m_mark = pick(5) ? Cm(150 + 5 * nStep) : Mark(236 + nStep, kMarkEnglish);
        else
            row.m_mark = Mark(100000 + 100 * nStep, 3);
        if (pick(8) == 0) row.m_mark = aStatuses[static_cast<size_t>(pick(7))];
        if (bField) {
            const int nSlots = pick(std::max(round.m_nColumns, 1) + 3);
            for (int c = 0; c < nSlots; ++c) {
                if (round.m_nType == ET_VERTICAL)
                    row.m_aAttempts.push_back(Heights(aszLetters[pick(8)]));
                else
                    row.m_aAttempts.push_back(pick(6) ? Cm(490 + pick(12)) : Mark(kMarkFoul, 2));
                if (round.m_nType == ET_HORIZONTAL && pick(2))
                    row.m_aWinds.push_back(Mark(1000 + pick(40), kMarkWind));
            }
        }
        row.m_nJudgePlace = pick(25) == 0 ? pick(nRows + 3) - 1 : 0;
        row.m_nDisqualified = pick(15) == 0 ? 1 : 0;
        row.m_nPlace = pick(3) ? pick(nRows + 1) : 0;
        row.m_nHeatPlace = pick(nRows + 1);
        round.m_aRows.push_back(row);
    }
    auto markOrder = [](const SDrawnRow& a, const SDrawnRow& b) { return a.m_mark < b.m_mark; };
    switch (pick(4)) {
        case 0:
            break;  // heat and lane order
        case 1:
            std::stable_sort(round.m_aRows.begin(), round.m_aRows.end(), markOrder);
            break;
        case 2:
            std::stable_sort(round.m_aRows.begin(), round.m_aRows.end(), markOrder);
            std::reverse(round.m_aRows.begin(), round.m_aRows.end());
            break;
        default:
            std::stable_sort(round.m_aRows.begin(), round.m_aRows.end(), markOrder);
            for (int i = 0; i < 1 + pick(3) && i < nRows; ++i)
                round.m_aRows[static_cast<size_t>(nRows - 1 - i)].m_mark =
                    aStatuses[static_cast<size_t>(pick(2))];
            break;
    }
    return round;
}

CEvent* AddDrawnRound(CDatabase* pDb, const SDrawnRound& drawn, CLock* pLock) {
    CEvent event;
    event.m_nType = drawn.m_nType;
    event.m_nRounds = 1;
    event.m_nGender = 2;
    CEvent* pEvent = pDb->AddEvent(event, pLock);
    CRound* pRound = pEvent->GetRound(0, pLock);
    pRound->m_aMarkLists.RemoveAll(pLock);
    if (drawn.m_nColumns >= 0) {
        CDataArray<CMark>* pHeaders = pRound->m_aMarkLists.ElementAt(0, pLock);
        for (int i = 0; i < drawn.m_nColumns; ++i) pHeaders->Add(Cm(150 + 5 * i), pLock);
    }
    for (const SDrawnRow& drawnRow : drawn.m_aRows) {
        CResult row;
        row.m_nAthleteId = drawnRow.m_nAthleteId;
        row.m_nRelayTeamId = drawnRow.m_nRelayTeamId;
        row.m_nHeat = drawnRow.m_nHeat;
        row.m_nLane = drawnRow.m_nLane;
        row.m_markResult = drawnRow.m_mark;
        row.m_nJudgePlace = drawnRow.m_nJudgePlace;
        row.m_nDisqualified = drawnRow.m_nDisqualified;
        row.m_nPlace = drawnRow.m_nPlace;
        row.m_nHeatPlace = drawnRow.m_nHeatPlace;
        CResult* pRow = pRound->m_aResults.Add(row, pLock);
        for (const CMark& mark : drawnRow.m_aAttempts) pRow->m_aAttempts.Add(mark, pLock);
        for (const CMark& mark : drawnRow.m_aWinds) pRow->m_aAttemptWinds.Add(mark, pLock);
    }
    return pEvent;
}

// The order (as row indexes) and what each row was left: place, heat place,
// advance code and attempt slots.
std::string PlacingImage(CRound* pRound, const std::vector<CResult*>& aOrder) {
    std::string s;
    for (CResult* pRow : aOrder) {
        int nIndex = -1;
        for (int k = 0; k < pRound->m_aResults.GetSize(); ++k)
            if (pRound->m_aResults.GetAt(k) == pRow) nIndex = k;
        s += "row " + std::to_string(nIndex) + " place " + std::to_string(pRow->m_nPlace) + " heat place " +
             std::to_string(pRow->m_nHeatPlace) + " advance " + std::to_string(pRow->m_nAdvance) + " slots " +
             std::to_string(pRow->m_aAttempts.GetSize()) + "\n";
    }
    return s;
}

// Every drawn round placed by PlaceRound and by the reference, each in a
// meet of its own, with the tie-break keys and without: the same order, ties
// included, and every row left the same.  Large rounds too, whose rows the
// heats' and the round's last sorts find in order or nearly so.
TEST(PlacingAgainstTheFirstPlacing, DrawnRoundsArePlacedTheSame) {
    std::mt19937 random(59);
    std::vector<int> anSizes;
    for (int i = 0; i < 600; ++i) anSizes.push_back(1 + static_cast<int>(random() % 40));
    for (int i = 0; i < 12; ++i) anSizes.push_back(200 + static_cast<int>(random() % 400));
    for (size_t nCase = 0; nCase < anSizes.size(); ++nCase) {
        const SDrawnRound drawn = DrawRound(random, anSizes[nCase]);
        for (ETieBreaks eTieBreaks : {ETieBreaks::kKeyed, ETieBreaks::kReadEveryTime}) {
            if (eTieBreaks == ETieBreaks::kReadEveryTime && anSizes[nCase] > 100)
                continue;  // the keys stand for it
            SCOPED_TRACE("round " + std::to_string(nCase) + " of " + std::to_string(anSizes[nCase]) +
                         " rows, type " + std::to_string(drawn.m_nType) +
                         (eTieBreaks == ETieBreaks::kKeyed ? ", keyed" : ", plain"));
            CLock lock(nullptr, -1);
            CDatabase placedDb, referenceDb;
            CEvent* pPlaced = AddDrawnRound(&placedDb, drawn, &lock);
            CEvent* pReference = AddDrawnRound(&referenceDb, drawn, &lock);
            CDataArray<CResult*> aPlaced = PlaceRound(&placedDb, pPlaced->m_nId, 0, eTieBreaks, &lock);
            std::vector<CResult*> aReference = ReferencePlaceRound(
                &referenceDb, pReference, pReference->GetRound(0, &lock), eTieBreaks, &lock);
            std::vector<CResult*> aPlacedRows;
            for (int i = 0; i < aPlaced.GetSize(); ++i) aPlacedRows.push_back(*aPlaced.GetAt(i));
            ASSERT_EQ(PlacingImage(pPlaced->GetRound(0, &lock), aPlacedRows),
                      PlacingImage(pReference->GetRound(0, &lock), aReference));
        }
    }
}

// A round placed again and again as officials change it: marks entered and
// cleared, a judge's place, a disqualification, a row's attempts cut back
// (its slots filled in again by the next placing), rows added.  Every run
// must leave what a first placing of the round as it then stands leaves.
TEST(PlacingAgainstTheFirstPlacing, RoundsPlacedAgainAfterEachChangeArePlacedTheSame) {
    std::mt19937 random(5959);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int nCase = 0; nCase < 300; ++nCase) {
        const int nRows = nCase % 20 == 0 ? 200 + pick(200) : 1 + pick(40);
        const SDrawnRound drawn = DrawRound(random, nRows);
        SCOPED_TRACE("round " + std::to_string(nCase) + " of " + std::to_string(nRows) + " rows, type " +
                     std::to_string(drawn.m_nType));
        CLock lock(nullptr, -1);
        CDatabase placedDb, referenceDb;
        CEvent* pPlaced = AddDrawnRound(&placedDb, drawn, &lock);
        CEvent* pReference = AddDrawnRound(&referenceDb, drawn, &lock);
        CRound* pPlacedRound = pPlaced->GetRound(0, &lock);
        CRound* pReferenceRound = pReference->GetRound(0, &lock);
        for (int nRun = 0; nRun < 8; ++nRun) {
            SCOPED_TRACE("run " + std::to_string(nRun));
            // From the third run on, one change between runs (none before
            // the second: a round placed again unchanged).
            if (nRun >= 2) {
                const int nChange = pick(6);
                const int nRow = pick(pPlacedRound->m_aResults.GetSize());
                const int nValue = pick(nRows + 2);
                for (CRound* pRound : {pPlacedRound, pReferenceRound}) {
                    CResult* pRow = pRound->m_aResults.GetAt(nRow);
                    switch (nChange) {
                        case 0:  // a time or distance entered a little better or worse
                            if (pRow->m_markResult.m_nValue > 4)
                                pRow->m_markResult.m_nValue += nValue % 2 ? 1 + nValue % 4 : -1 - nValue % 4;
                            break;
                        case 1:
                            pRow->m_markResult = CMark();
                            break;
                        case 2:
                            pRow->m_nJudgePlace = nValue % 2 ? nValue : 0;
                            break;
                        case 3:
                            pRow->m_nDisqualified = !pRow->m_nDisqualified;
                            break;
                        case 4:
                            pRow->m_aAttempts.RemoveAll(&lock);
                            break;
                        default: {
                            CResult row = *pRow;
                            row.m_nAthleteId += 1000;
                            pRound->m_aResults.Add(row, &lock);
                            break;
                        }
                    }
                }
            }
            CDataArray<CResult*> aPlaced = PlaceRound(&placedDb, pPlaced->m_nId, 0, ETieBreaks::kKeyed, &lock);
            std::vector<CResult*> aReference =
                ReferencePlaceRound(&referenceDb, pReference, pReferenceRound, ETieBreaks::kKeyed, &lock);
            std::vector<CResult*> aPlacedRows;
            for (int i = 0; i < aPlaced.GetSize(); ++i) aPlacedRows.push_back(*aPlaced.GetAt(i));
            ASSERT_EQ(PlacingImage(pPlacedRound, aPlacedRows), PlacingImage(pReferenceRound, aReference));
        }
    }
}

}  // namespace
