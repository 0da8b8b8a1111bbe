// Placing and scoring of a round, combined-event points and the standings.
#include "rules/roundscoring.h"

#include <algorithm>
#include <set>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "core/athlete.h"
#include "core/comparators.h"
#include "core/counts.h"
#include "core/database.h"
#include "core/event.h"
#include "core/mark.h"
#include "core/meet.h"
#include "core/relayteam.h"
#include "core/result.h"
#include "core/roundscorer.h"
#include "core/round.h"
#include "core/team.h"
#include "core/vocabulary.h"

namespace {

// The number of attempt columns a round's header list gives (its first
// mark list), 0 when the round has none.
int HeaderCount(const CRound* pRound) {
    const CDataArray<CMark>* pHeaders = pRound ? pRound->m_aMarkLists.GetAt(0) : nullptr;
    return pHeaders ? std::min(pHeaders->GetSize(), counts::kMaxColumns) : 0;
}

// The free-place table of one placing run: slot 0 is never free, slots 1
// to n are free until taken.
class CFreePlaces {
public:
    explicit CFreePlaces(int nRows) : m_abFree(static_cast<size_t>(nRows) + 1, true) { m_abFree[0] = false; }

    // The first free slot after nAfter, 0 when none is left.
    int NextFree(int nAfter) const {
        for (int i = nAfter < 0 ? 1 : nAfter + 1; i < Count(); ++i)
            if (m_abFree[static_cast<size_t>(i)]) return i;
        return 0;
    }
    bool IsFree(int n) const { return n > 0 && n < Count() && m_abFree[static_cast<size_t>(n)]; }
    void Take(int n) {
        if (n > 0 && n < Count()) m_abFree[static_cast<size_t>(n)] = false;
    }
    // Moves the pointer to the next free slot and takes it; the pointer
    // stays when none is left.  Returns the slot taken, 0 for none.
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

// Miss counts of a vertical jumper's attempts over the round's columns.
struct SSeriesCount {
    int m_nLastCleared = -1;    // last column with a clearance
    int m_nMissesAtLast = 0;    // misses at that column
    int m_nTotalMisses = 0;     // misses at every cleared column
};

// Reads a height-attempt mark as its letters "x", "o", "p" in attempt order
// (the same text the mark prints); anything that is not a plain
// height-attempt value gives no letter.
int HeightAttemptLetters(const CMark& mark, char* szOut) {
    int n = 0;
    const int v = mark.m_nValue;
    if (mark.m_nType == 4 && v > 0 && v <= 999) {
        const int anDigit[3] = {v / 100, (v / 10) % 10, v % 10};
        if (anDigit[0] < 4 && anDigit[1] < 4 && anDigit[2] < 4)
            for (int d : anDigit) {
                if (d == 0) break;
                szOut[n++] = " xop"[d];
            }
    }
    szOut[n] = 0;
    return n;
}

SSeriesCount CountSeries(CResult* pRow, int nColumns, CLock* pLock) {
    SSeriesCount count;
    for (int i = 0; i < nColumns; ++i) {
        char szLetters[4];
        HeightAttemptLetters(*pRow->m_aAttempts.ElementAt(i, pLock), szLetters);
        int nMisses = 0;
        for (const char* p = szLetters; *p; ++p) {
            if (*p == 'o') {
                count.m_nLastCleared = i;
                count.m_nMissesAtLast = nMisses;
                count.m_nTotalMisses += nMisses;
            } else if (*p == 'x') {
                ++nMisses;
            }
        }
    }
    return count;
}

// The count-back order of two miss counts: negative when a goes first.
int CompareSeriesCounts(const SSeriesCount& a, const SSeriesCount& b) {
    if (a.m_nLastCleared != b.m_nLastCleared) return a.m_nLastCleared - b.m_nLastCleared;
    if (a.m_nMissesAtLast != b.m_nMissesAtLast) return a.m_nMissesAtLast - b.m_nMissesAtLast;
    return a.m_nTotalMisses - b.m_nTotalMisses;
}

// The number of attempt columns a horizontal event's tie-break reads: the
// header list's, six when the round has none.
int BestMarkColumns(const CRound* pRound) {
    const int nColumns = HeaderCount(pRound);
    return nColumns < 1 ? 6 : nColumns;
}

// A row's marks over the columns (missing slots filled in), worst first as
// the array's sort with CompareAttemptMarks leaves them.
std::vector<CMark> SortedAttemptMarks(CResult* pRow, int nColumns, CLock* pLock) {
    CDataArray<CMark*> aSorted;
    for (int i = 0; i < nColumns; ++i) aSorted.Add(pRow->m_aAttempts.ElementAt(i, pLock), pLock);
    aSorted.Sort(CompareAttemptMarks, nullptr, pLock);
    std::vector<CMark> aMarks;
    aMarks.reserve(static_cast<size_t>(nColumns));
    for (int i = 0; i < nColumns; ++i) aMarks.push_back(**aSorted.GetAt(i));
    return aMarks;
}

// Two such series compared from their best marks down: negative when a is
// better.  Series of different lengths compare over the shorter.
int CompareSortedAttemptMarks(const std::vector<CMark>& aA, const std::vector<CMark>& aB) {
    for (size_t i = std::min(aA.size(), aB.size()); i-- > 0;) {
        if (aA[i] < aB[i]) return -1;
        if (aA[i] > aB[i]) return 1;
    }
    return 0;
}

int ClampToInt(int64_t n) {
    return static_cast<int>(std::clamp<int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool IsDisqualified(const CResult* pRow) { return pRow->m_nDisqualified != 0; }

// Whether the row carries a judge's place; a negative one counts as none.
bool HasJudgePlace(const CResult* pRow) { return pRow->m_nJudgePlace > 0; }

// Writes a text into a fixed field, cut to fit and terminated.
template <size_t N>
void CopyBounded(char (&szField)[N], const char* szText) {
    const size_t nLength = strnlen(szText, N - 1);
    std::memcpy(szField, szText, nLength);
    szField[nLength] = 0;
}

}  // namespace

// --- Placing and tie-breaks ------------------------------------------------

int CompareResults(CResult* const* ppA, CResult* const* ppB, void* pContext, CLock* pLock) {
    const CResult* a = *ppA;
    const CResult* b = *ppB;
    const auto* pCtx = static_cast<const SCompareResultsCtx*>(pContext);

    // Disqualified rows last, among themselves by athlete id.
    if (IsDisqualified(a) || IsDisqualified(b)) {
        const int nA = IsDisqualified(a) ? 1 : 0;
        const int nB = IsDisqualified(b) ? 1 : 0;
        if (nA != nB) return nA - nB;
        return a->m_nAthleteId - b->m_nAthleteId;
    }
    if (pCtx->m_bByHeat) {
        if (a->m_nHeat != b->m_nHeat) return a->m_nHeat < b->m_nHeat ? -1 : 1;
        if (a->m_nHeatPlace != b->m_nHeatPlace) return a->m_nHeatPlace < b->m_nHeatPlace ? -1 : 1;
    }
    if (pCtx->m_bJudgePass) {
        const bool bA = HasJudgePlace(a);
        const bool bB = HasJudgePlace(b);
        if (bA && bB) {
            if (a->m_nJudgePlace != b->m_nJudgePlace) return a->m_nJudgePlace < b->m_nJudgePlace ? -1 : 1;
        } else if (bA) {
            return -1;
        } else if (bB) {
            return 1;
        }
    } else if (a->m_nPlace == 0 || b->m_nPlace == 0) {
        // The row without a place goes after; two unplaced rows are equal.
        return b->m_nPlace - a->m_nPlace;
    }
    if (!pCtx->m_bByHeat && !pCtx->m_bJudgePass && a->m_nPlace != b->m_nPlace)
        return a->m_nPlace < b->m_nPlace ? -1 : 1;

    const CMark& markA = a->m_markResult;
    const CMark& markB = b->m_markResult;
    if (markA == markB) {
        const bool bVertical = (pCtx->m_pEvent->m_nType & ET_VERTICAL) != 0;
        if (pCtx->m_pKeys && (bVertical || (pCtx->m_pEvent->m_nType & ET_HORIZONTAL)))
            return pCtx->m_pKeys->Compare(*ppA, *ppB, bVertical, pLock);
        if (bVertical) return CompareTieBreakSeries(*ppA, *ppB, pCtx->m_pRound, pLock);
        if (pCtx->m_pEvent->m_nType & ET_HORIZONTAL)
            return CompareTieBreakBest(*ppA, *ppB, pCtx->m_pRound, pLock);
        if (pCtx->m_bJudgePass) return 0;
        return a->m_nAthleteId - b->m_nAthleteId;
    }
    return markA < markB ? -1 : 1;
}

int CompareResultsByPlace(CResult* const* ppA, CResult* const* ppB, void* /*pContext*/, CLock* /*pLock*/) {
    const CResult* a = *ppA;
    const CResult* b = *ppB;
    if (a->m_nPlace != b->m_nPlace) {
        if (a->m_nPlace != 0 && b->m_nPlace != 0) return a->m_nPlace < b->m_nPlace ? -1 : 1;
        return a->m_nPlace == 0 ? 1 : -1;
    }
    const int nA = a->m_markResult.m_nValue;
    const int nB = b->m_markResult.m_nValue;
    if ((nA != 0 || nB != 0) && nA != nB) {
        // Status codes (negative) go after a plain missing mark.
        if (nA < 0 || nB < 0) return nA > nB ? -1 : 1;
        return nA < nB ? -1 : 1;
    }
    if (a->m_nLane != b->m_nLane) return a->m_nLane < b->m_nLane ? -1 : 1;
    return 0;
}

int CompareTieBreakSeries(CResult* a, CResult* b, CRound* pRound, CLock* pLock) {
    const int nColumns = HeaderCount(pRound);
    const SSeriesCount countA = CountSeries(a, nColumns, pLock);
    const SSeriesCount countB = CountSeries(b, nColumns, pLock);
    return CompareSeriesCounts(countA, countB);
}

int CompareAttemptMarks(CMark* const* ppX, CMark* const* ppY, void* /*pContext*/, CLock* /*pLock*/) {
    if (**ppX < **ppY) return 1;
    if (**ppX > **ppY) return -1;
    return 0;
}

int CompareTieBreakBest(CResult* a, CResult* b, CRound* pRound, CLock* pLock) {
    const int nColumns = BestMarkColumns(pRound);
    // Worst first, so the best marks are compared first from the top.
    const std::vector<CMark> aSortedA = SortedAttemptMarks(a, nColumns, pLock);
    const std::vector<CMark> aSortedB = SortedAttemptMarks(b, nColumns, pLock);
    return CompareSortedAttemptMarks(aSortedA, aSortedB);
}

// One placing run's keys.  A vertical row's key is its miss counts; a
// horizontal row's is the index of its sorted series among the distinct
// series seen, and two series are compared once per ordered pair: rows
// with the same series (every value and type the same) tie, as comparing
// them mark by mark gives.
struct CTieBreakKeys::SState {
    struct SRowKey {
        bool m_bCounted = false;
        SSeriesCount m_count;
        int m_nSeries = -1;
    };

    SRowKey& Key(CResult* pRow) { return m_mapRows[pRow]; }

    const SSeriesCount& Count(CResult* pRow, CLock* pLock) {
        SRowKey& key = Key(pRow);
        if (!key.m_bCounted) {
            key.m_count = CountSeries(pRow, m_nHeightColumns, pLock);
            key.m_bCounted = true;
        }
        return key.m_count;
    }

    int Series(CResult* pRow, CLock* pLock) {
        SRowKey& key = Key(pRow);
        if (key.m_nSeries < 0) {
            std::vector<CMark> aMarks = SortedAttemptMarks(pRow, m_nMarkColumns, pLock);
            std::string sBytes;
            sBytes.reserve(aMarks.size() * 2 * sizeof(int32_t));
            for (const CMark& mark : aMarks) {
                sBytes.append(reinterpret_cast<const char*>(&mark.m_nValue), sizeof mark.m_nValue);
                sBytes.append(reinterpret_cast<const char*>(&mark.m_nType), sizeof mark.m_nType);
            }
            const auto [it, bNew] = m_mapSeriesIndex.try_emplace(std::move(sBytes), static_cast<int>(m_aSeries.size()));
            if (bNew) m_aSeries.push_back(std::move(aMarks));
            key.m_nSeries = it->second;
        }
        return key.m_nSeries;
    }

    int CompareSeries(int nA, int nB) {
        if (nA == nB) return 0;
        const uint64_t nPair = (static_cast<uint64_t>(static_cast<uint32_t>(nA)) << 32) | static_cast<uint32_t>(nB);
        const auto [it, bNew] = m_mapCompared.try_emplace(nPair, 0);
        if (bNew) {
            it->second =
                CompareSortedAttemptMarks(m_aSeries[static_cast<size_t>(nA)], m_aSeries[static_cast<size_t>(nB)]);
        }
        return it->second;
    }

    int m_nHeightColumns = 0;
    int m_nMarkColumns = 0;
    std::unordered_map<const CResult*, SRowKey> m_mapRows;
    std::vector<std::vector<CMark>> m_aSeries;
    std::unordered_map<std::string, int> m_mapSeriesIndex;
    std::unordered_map<uint64_t, int> m_mapCompared;
};

CTieBreakKeys::CTieBreakKeys(CRound* pRound) : m_pState(std::make_unique<SState>()) {
    m_pState->m_nHeightColumns = HeaderCount(pRound);
    m_pState->m_nMarkColumns = BestMarkColumns(pRound);
}

CTieBreakKeys::~CTieBreakKeys() = default;

int CTieBreakKeys::Compare(CResult* a, CResult* b, bool bVertical, CLock* pLock) {
    SState& state = *m_pState;
    if (bVertical) {
        const SSeriesCount& countA = state.Count(a, pLock);
        return CompareSeriesCounts(countA, state.Count(b, pLock));
    }
    const int nA = state.Series(a, pLock);
    return state.CompareSeries(nA, state.Series(b, pLock));
}

namespace {

// ComputeHeatPlaces with the tie-break keys of the caller's placing run
// (null: every tie-break reads the attempts).
CDataArray<CResult*> PlaceHeat(CDatabase* pDb, int nEventId, int nRound, int nHeat, CTieBreakKeys* pKeys,
                               CLock* pLock) {
    CDataArray<CResult*> aList;
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    if (!pRound) return aList;
    CLock::RequireExclusive();  // writes heat places; its comparator adds attempt slots
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        CResult* pRow = pRound->m_aResults.GetAt(i);
        if (pRow->m_nHeat != nHeat) continue;
        pRow->m_nHeatPlace = 0;
        aList.Add(pRow, pLock);
    }
    const int nRows = aList.GetSize();
    if (nRows == 0) return aList;
    CFreePlaces freePlaces(nRows);

    SCompareResultsCtx ctx{pEvent, pRound, true, true, pKeys};
    aList.SortWithEveryComparison(CompareResults, &ctx, pLock);

    CMark markLast;
    markLast.m_nType = (*aList.GetAt(0))->m_markResult.m_nType;
    markLast.m_nValue = 0;
    int nLastRow = 0;
    int nFree = 0;
    ctx.m_bByHeat = false;
    for (int i = 0; i < nRows; ++i) {
        CResult* const* ppRow = aList.GetAt(i);
        CResult* pRow = *ppRow;
        if (pRow->m_markResult.m_nValue < 1 || IsDisqualified(pRow)) {
            pRow->m_nHeatPlace = 0;
            continue;
        }
        CResult* const* ppLast = aList.GetAt(nLastRow);
        if (pRow->m_markResult == markLast && CompareResults(ppRow, ppLast, &ctx, pLock) == 0) {
            pRow->m_nHeatPlace = (*ppLast)->m_nHeatPlace;
            freePlaces.TakeNext(&nFree);
        } else {
            pRow->m_nHeatPlace = freePlaces.TakeNext(&nFree);
            nLastRow = i;
            markLast = pRow->m_markResult;
        }
    }
    ctx.m_bJudgePass = false;
    ctx.m_bByHeat = true;
    aList.SortWithEveryComparison(CompareResults, &ctx, pLock);
    return aList;
}

}  // namespace

CDataArray<CResult*> ComputeHeatPlaces(CDatabase* pDb, int nEventId, int nRound, int nHeat, CLock* pLock) {
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    CTieBreakKeys keys(pEvent ? pEvent->GetRound(nRound, pLock) : nullptr);
    return PlaceHeat(pDb, nEventId, nRound, nHeat, &keys, pLock);
}

namespace {

// In a heat where the judge placed someone, heat places follow the round's
// places: a judged row stands among its heat-mates where the judge's place
// puts it, so Q and q agree with the order the judge decided.  Rows without
// a round place have no heat place; rows sharing a round place share it.
void HeatPlacesFromJudgedPlaces(CRound* pRound) {
    std::set<int> judgedHeats;
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i)
        if (HasJudgePlace(pRound->m_aResults.GetAt(i))) judgedHeats.insert(pRound->m_aResults.GetAt(i)->m_nHeat);
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        CResult* pRow = pRound->m_aResults.GetAt(i);
        if (!judgedHeats.count(pRow->m_nHeat)) continue;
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
}

// Whether a value stamped with nStamp may be used as it is: only in a
// read-only hold (a change's own hold may have changed what it came from
// before its end moves the count), and only while the content count is
// still the stamp.
bool IsKept(uint64_t nStamp) { return CLock::InReadOnlyHold() && nStamp == CLock::MeetContentCount(); }

// The kept order of a round's rows.
CDataArray<CResult*> KeptOrder(const CRound& round, CLock* pLock) {
    CDataArray<CResult*> aList;
    for (CResult* pRow : round.m_placing.m_apOrder) aList.Add(pRow, pLock);
    return aList;
}

void KeepOrder(CRound* pRound, const CDataArray<CResult*>& aList) {
    std::vector<CResult*>& apOrder = pRound->m_placing.m_apOrder;
    apOrder.clear();
    apOrder.reserve(static_cast<size_t>(aList.GetSize()));
    for (int i = 0; i < aList.GetSize(); ++i) apOrder.push_back(*aList.GetAt(i));
}

// Places the round: what ComputePlaces does when nothing is kept.
CDataArray<CResult*> PlaceRound(CDatabase* pDb, int nEventId, int nRound, ETieBreaks eTieBreaks, CLock* pLock) {
    CDataArray<CResult*> aList;
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    if (!pRound || pRound->m_aResults.GetSize() == 0) return aList;
    CLock::RequireExclusive();
    // Every sort below reaches the same rows' tie-breaks: their keys are
    // made once for all of them.
    CTieBreakKeys keys(pRound);
    CTieBreakKeys* pKeys = eTieBreaks == ETieBreaks::kKeyed ? &keys : nullptr;

    // Heat places of every heat used over the event and its combined
    // children; rows without a heat keep theirs.
    const int nHighestHeat = pDb->GetNextHeatNumber(nEventId, nRound, pLock) - 1;
    for (int nHeat = 0; nHeat <= nHighestHeat; ++nHeat) PlaceHeat(pDb, nEventId, nRound, nHeat, pKeys, pLock);

    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        CResult* pRow = pRound->m_aResults.GetAt(i);
        pRow->m_nAdvance = 0;
        pRow->m_nPlace = 0;
        aList.Add(pRow, pLock);
    }
    const int nRows = aList.GetSize();
    CFreePlaces freePlaces(nRows);

    SCompareResultsCtx ctx{pEvent, pRound, true, false, pKeys};
    aList.SortWithEveryComparison(CompareResults, &ctx, pLock);

    CMark markLast;
    markLast.m_nType = (*aList.GetAt(0))->m_markResult.m_nType;
    markLast.m_nValue = 0;
    int nLastRow = 0;
    int nLastPlace = 0;
    int nFree = 0;
    for (int i = 0; i < nRows; ++i) {
        CResult* const* ppRow = aList.GetAt(i);
        CResult* pRow = *ppRow;
        if (HasJudgePlace(pRow)) {
            // Given exactly as entered.  A judge's place beyond the rows
            // takes no slot: the table has none for it.
            const int nJudge = pRow->m_nJudgePlace;
            pRow->m_nPlace = nJudge;
            if (nJudge <= nRows) freePlaces.Take(freePlaces.IsFree(nJudge) ? nJudge : freePlaces.NextFree(nJudge));
            nLastRow = 0;
            nLastPlace = 0;
            continue;
        }
        if (!IsDisqualified(pRow) && pRow->m_markResult == markLast &&
            CompareResults(ppRow, aList.GetAt(nLastRow), &ctx, pLock) == 0) {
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
    HeatPlacesFromJudgedPlaces(pRound);
    ctx.m_bJudgePass = false;
    aList.SortWithEveryComparison(CompareResults, &ctx, pLock);
    return aList;
}

}  // namespace

CDataArray<CResult*> ComputePlaces(CDatabase* pDb, int nEventId, int nRound, CLock* pLock, ETieBreaks eTieBreaks) {
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    if (pRound && pRound->m_aResults.GetSize() > 0 && IsKept(pRound->m_placing.m_nPlacedStamp))
        return KeptOrder(*pRound, pLock);
    CDataArray<CResult*> aList = PlaceRound(pDb, nEventId, nRound, eTieBreaks, pLock);
    if (!pRound || aList.GetSize() == 0) return aList;
    // The advance codes were cleared: the round's scoring is no longer kept.
    KeepOrder(pRound, aList);
    pRound->m_placing.m_nPlacedStamp = CLock::MeetContentCount();
    pRound->m_placing.m_nScoredStamp = 0;
    CLock::NoteMeetChange();  // kept pages may show what changed
    return aList;
}

CDataArray<CResult*> GetHeatResults(CDatabase* pDb, int nEventId, int nRound, int nHeat, CLock* pLock) {
    ScoreRound(pDb, nEventId, nRound, pLock);
    CDataArray<CResult*> aList;
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    if (!pRound) return aList;
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        CResult* pRow = pRound->m_aResults.GetAt(i);
        if (pRow->m_nHeat == nHeat) aList.Add(pRow, pLock);
    }
    aList.Sort(CompareResultsByPlace, nullptr, pLock);
    return aList;
}

// --- Round scoring ---------------------------------------------------------

// The advancement note of a round whose tie at the last qualifying place
// puts more through than the next round holds.
constexpr char kTieAtTheLineNote[] = "Tie at the last qualifying place: referee to draw.";

std::vector<const CResult*> GetTiedAtTheLine(const CRound& round, const CDataArray<CResult*>& aScored) {
    // The last place given by mark or time, and each heat's count and last
    // heat place given by place.
    int nLastByMark = 0;
    int nAtLastByMark = 0;
    std::map<int, std::pair<int, int>> mapHeats;  // heat -> (count, last heat place)
    for (int i = 0; i < aScored.GetSize(); ++i) {
        const CResult* pRow = *aScored.GetAt(i);
        if (pRow->m_nAdvance == 1) {
            if (pRow->m_nPlace > nLastByMark) {
                nLastByMark = pRow->m_nPlace;
                nAtLastByMark = 0;
            }
            if (pRow->m_nPlace == nLastByMark) ++nAtLastByMark;
        } else if (pRow->m_nAdvance == 2) {
            auto& [nCount, nLast] = mapHeats[pRow->m_nHeat];
            ++nCount;
            nLast = std::max(nLast, static_cast<int>(pRow->m_nHeatPlace));
        }
    }
    std::vector<const CResult*> aTied;
    for (int i = 0; i < aScored.GetSize(); ++i) {
        const CResult* pRow = *aScored.GetAt(i);
        if (pRow->m_nAdvance == 1 && nAtLastByMark > 1 && pRow->m_nPlace == nLastByMark) aTied.push_back(pRow);
        if (pRow->m_nAdvance != 2) continue;
        const auto& [nCount, nLast] = mapHeats[pRow->m_nHeat];
        if (nCount > round.m_nQualifyByPlace && pRow->m_nHeatPlace == nLast) aTied.push_back(pRow);
    }
    return aTied;
}

namespace {

// The scored places of the relay table: its leading non-zero entries, all
// 150 when it has no zero.
int CountRelayTablePlaces(const CMeet& meet) {
    for (int i = 0; i < 150; ++i)
        if (meet.GetRelayPlacePoints(i) == 0.0f) return i;
    return 150;
}

// Flags the qualifiers of a round before the last and writes its
// advancement note.
void FlagQualifiers(CDatabase* pDb, CEvent* pEvent, CRound* pRound, int nRound, CDataArray<CResult*>& aList,
                    CLock* pLock) {
    CRound* pNext = pEvent->GetRound(nRound + 1, pLock);
    const int k = pRound->m_nQualifyByPlace;
    const char* szNextName = GetRoundKindName(nRound + 1, pEvent->m_nRounds, pEvent->m_nType);
    const bool bSectioned = (pEvent->m_nType & ET_SECTIONED) != 0;
    const int64_t nGroups = pDb->GetNextHeatNumber(pEvent->m_nId, nRound, pLock);
    // N: how many advance in all; M: how many of them by mark or time.
    // Counted wide and cut to int, so that no setting can overflow them.
    int64_t nWideCount = 0;
    int64_t nWideByMark = 0;
    const char* szByPlace = nullptr;
    const char* szByMarkSuffix = nullptr;
    const char* szAllByMark = nullptr;
    if ((pEvent->m_nType & (ET_HORIZONTAL | ET_VERTICAL)) && !bSectioned) {
        nWideCount = pNext->m_nQualify;
        szByPlace = "Top %d in each flight advance to %s.";
        szByMarkSuffix = " %d advance by Mark.";
        szAllByMark = "Top %d advance to the %s by Mark";
    } else if ((pEvent->m_nType & (ET_RUNNING | ET_RELAY)) && !bSectioned) {
        nWideCount = static_cast<int64_t>(pNext->m_nQualify) * pEvent->m_nLanes;
        szByPlace = "Top %d in each heat advance to %s.";
        szByMarkSuffix = " %d advance by time.";
        szAllByMark = "Top %d Times advance to the %s";
    }
    if (szByPlace) nWideByMark = k > 0 ? nWideCount - nGroups * k : nWideCount;
    int nCount = ClampToInt(nWideCount);
    const int nByMark = ClampToInt(nWideByMark);
    char szNote[256];
    if (szByPlace) {
        if (k > 0) {
            int n = std::snprintf(szNote, sizeof szNote, szByPlace, k, szNextName);
            if (nByMark > 0 && n >= 0 && static_cast<size_t>(n) < sizeof szNote)
                std::snprintf(szNote + n, sizeof szNote - static_cast<size_t>(n), szByMarkSuffix, nByMark);
        } else {
            std::snprintf(szNote, sizeof szNote, szAllByMark, nCount, szNextName);
        }
        CopyBounded(pRound->m_szAdvanceNote, szNote);
    }
    const int nRoom = nCount;
    if (nCount > aList.GetSize()) nCount = aList.GetSize();

    // Place qualifiers: a tie at the last place of a heat puts both through,
    // and each extra one takes a place from those by mark or time.
    int nByPlace = 0;
    if (k > 0)
        for (int i = 0; i < aList.GetSize(); ++i) {
            CResult* pRow = *aList.GetAt(i);
            if (pRow->m_nHeatPlace >= 1 && pRow->m_nHeatPlace <= k) {
                pRow->m_nAdvance = 2;
                ++nByPlace;
            }
        }
    const int nWanted = k > 0 ? std::max(0, std::min(nByMark, nRoom - nByPlace)) : nByMark;
    // By mark or time, in the round's order; rows tied (the same place, the
    // stored thousandths compared) with the last one to go through all go
    // through too: none is dropped for its athlete id.
    int nGiven = 0;
    int nLastPlace = -1;
    for (int i = 0; i < aList.GetSize(); ++i) {
        CResult* pRow = *aList.GetAt(i);
        if (pRow->m_markResult.m_nValue < 1 || IsDisqualified(pRow)) break;
        if (nGiven >= nWanted && pRow->m_nPlace != nLastPlace) break;
        if (pRow->m_nAdvance != 0) continue;
        if (nGiven >= nWanted && nGiven == 0) break;
        pRow->m_nAdvance = 1;
        ++nGiven;
        nLastPlace = pRow->m_nPlace;
    }
    // More than the next round holds: the referee decides the tie by draw.
    if (szByPlace && nByPlace + nGiven > nRoom && (pEvent->m_nType & (ET_RUNNING | ET_RELAY)))
        CopyBounded(pRound->m_szAdvanceNote, kTieAtTheLineNote);
}

// One row that scores for its team.
struct SScorer {
    CResult* m_pRow;
    CTeam* m_pTeam;
    int m_nOwnerId;
};

// Gives the last round of a scoring event its place points and books them
// into the teams' score lines.
void ScorePlaces(CDatabase* pDb, CEvent* pEvent, int nRound, int nPlaces, CDataArray<CResult*>& aList,
                 CLock* pLock) {
    const CMeet& meet = *pDb;
    const bool bRelay = (pEvent->m_nType & ET_RELAY) != 0;
    const bool bIndividual = (pEvent->m_nType & (ET_HORIZONTAL | ET_VERTICAL | ET_RUNNING)) != 0;
    std::unordered_map<int, int> mapTeamCount;
    std::vector<SScorer> aScorers;

    for (int i = 0; i < aList.GetSize(); ++i) {
        CResult* pRow = *aList.GetAt(i);
        // Past the scoring places only a tie at the last scoring place goes on.
        if (static_cast<int>(aScorers.size()) >= nPlaces && pRow->m_nPlace != aScorers.back().m_pRow->m_nPlace)
            break;
        CTeam* pTeam = nullptr;
        int nOwnerId = 0;
        if (bRelay) {
            CRelayTeam* pRelay = pDb->GetRelayTeam(pRow->m_nRelayTeamId, pLock);
            if (pRelay) pTeam = pDb->GetTeam(pRelay->m_nTeamId, pLock);
            nOwnerId = pRow->m_nRelayTeamId;
        } else {
            CAthlete* pAthlete = pDb->GetAthlete(pRow->m_nAthleteId, pLock);
            if (pAthlete) pTeam = pDb->GetTeam(pAthlete->m_nTeamId, pLock);
            nOwnerId = pRow->m_nAthleteId;
        }
        if (!pTeam) continue;
        if (pTeam->m_nNonScoring) {
            pRow->m_fPoints = -1.0f;
            continue;
        }
        if (pRow->m_markResult.m_nValue < 1 || IsDisqualified(pRow)) break;
        if (bRelay || bIndividual) {
            const int nLimit = bRelay ? meet.m_nScoringRelaysPerTeam : meet.m_nScoringIndiPerTeam;
            const int nCount = ++mapTeamCount[pTeam->m_nId];
            if (nLimit != 0 && nCount > nLimit) {
                pRow->m_fPoints = -1.0f;
                continue;
            }
        }
        aScorers.push_back({pRow, pTeam, nOwnerId});
    }

    // Points by scoring position; a tie shares the average of its positions.
    const bool bRelayTable = bRelay && meet.m_nUseRelayPoints;
    auto entry = [&](size_t nPosition) {
        const int n = static_cast<int>(nPosition);
        return static_cast<double>(bRelayTable ? meet.GetRelayPlacePoints(n) : meet.GetPlacePoints(n));
    };
    for (size_t i = 0; i < aScorers.size();) {
        size_t j = i;
        while (j + 1 < aScorers.size() && aScorers[j + 1].m_pRow->m_nPlace == aScorers[i].m_pRow->m_nPlace) ++j;
        double dSum = 0.0;
        for (size_t p = i; p <= j; ++p) dSum += entry(p);
        const float fPoints = static_cast<float>(dSum / static_cast<double>(j - i + 1));
        for (size_t p = i; p <= j; ++p) {
            aScorers[p].m_pRow->m_fPoints = fPoints;
            SetTeamPoints(aScorers[p].m_pTeam, aScorers[p].m_nOwnerId, pEvent, nRound, fPoints, pLock);
        }
        i = j + 1;
    }
}

}  // namespace

namespace {

// Scores the round: what ScoreRound does when nothing is kept.
CDataArray<CResult*> ScoreRoundNow(CDatabase* pDb, int nEventId, int nRound, CLock* pLock) {
    CDataArray<CResult*> aList = PlaceRound(pDb, nEventId, nRound, ETieBreaks::kKeyed, pLock);
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    if (!pRound) return aList;

    const bool bCombined = (pEvent->m_nType & ET_COMBINED) != 0;
    // Team points are derived: the event's lines are rebuilt from the marks
    // whenever its last round is scored.
    if (!bCombined) ClearEventTeamPoints(pDb, nEventId, pLock, false);
    for (int i = 0; i < aList.GetSize(); ++i) (*aList.GetAt(i))->m_fPoints = 0.0f;
    if (!(pRound->m_nStatus & SRoundStatus::kComplete)) return aList;

    if (nRound < pEvent->m_nRounds - 1 && !bCombined) {
        FlagQualifiers(pDb, pEvent, pRound, nRound, aList, pLock);
        return aList;
    }
    pRound->m_szAdvanceNote[0] = 0;
    const CMeet& meet = *pDb;
    if (!pEvent->IsScoringRound(nRound, meet)) return aList;

    int nPlaces = aList.GetSize();
    if (!bCombined) {
        const int nTable = (pEvent->m_nType & ET_RELAY)
                               ? (meet.m_nUseRelayPoints ? CountRelayTablePlaces(meet) : meet.CountPlacePoints())
                               : meet.CountPlacePoints();
        if (nPlaces > nTable) nPlaces = nTable;
    }
    if (nPlaces == 0) return aList;

    if (bCombined) {
        for (int i = 0; i < aList.GetSize(); ++i) {
            CResult* pRow = *aList.GetAt(i);
            pRow->m_fPoints =
                static_cast<float>(GetCombinedEventPoints(pDb, nEventId, nRound, &pRow->m_markResult, pLock));
        }
    } else {
        ScorePlaces(pDb, pEvent, nRound, nPlaces, aList, pLock);
    }

    pEvent = pDb->GetEvent(nEventId, pLock);
    if (pEvent && nRound >= 0 && nRound < pEvent->m_nRounds)
        pDb->SetRoundStatus(nEventId, nRound, SRoundStatus::kScored, pLock);
    return aList;
}

}  // namespace

CDataArray<CResult*> ScoreRound(CDatabase* pDb, int nEventId, int nRound, CLock* pLock) {
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    if (!pRound) return CDataArray<CResult*>();  // no such round: nothing to score or store
    if (IsKept(pRound->m_placing.m_nScoredStamp)) return KeptOrder(*pRound, pLock);
    CLock::RequireExclusive();
    // Whether the results are complete decides the scoring; the pages that
    // store marks one at a time leave that to be worked out here.
    pDb->UpdateCombinedRoundDone(nEventId, nRound, pLock, pRound);
    CDataArray<CResult*> aList = ScoreRoundNow(pDb, nEventId, nRound, pLock);
    // Looked up again: scoring may have made a round.
    pEvent = pDb->GetEvent(nEventId, pLock);
    pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    if (!pRound) return aList;
    KeepOrder(pRound, aList);
    pRound->m_placing.m_nPlacedStamp = pRound->m_placing.m_nScoredStamp = CLock::MeetContentCount();
    // Scoring any round but the last clears the event's team score lines,
    // which the last round's scoring made.
    if (!pEvent->IsType(ET_COMBINED) && nRound != pEvent->m_nRounds - 1) {
        if (CRound* pLast = pEvent->m_aRounds.GetAt(pEvent->m_nRounds - 1)) pLast->m_placing.m_nScoredStamp = 0;
    }
    CLock::NoteMeetChange();  // kept pages may show what changed
    return aList;
}

void ScoreStaleRounds(CDatabase* pDb, CLock* pLock) {
    // Each event's rounds in order, each looked at when the walk reaches it:
    // scoring a round before the last clears the event's team lines and
    // makes the last round stale, which then books them again.  A combined
    // seeding's host holds no rows (its events score their own), and a
    // round never made holds nothing to score.
    int nCursor = -1;
    for (CEvent* pEvent = pDb->GetFirstEvent(0, &nCursor, pLock); pEvent;
         pEvent = pDb->GetNextEvent(0, &nCursor, pLock)) {
        if (pEvent->m_bCombinedHost) continue;
        for (int r = 0; r < pEvent->m_nRounds; ++r) {
            const CRound* pRound = pEvent->m_aRounds.GetAt(r);
            if (pRound && !IsKept(pRound->m_placing.m_nScoredStamp)) ScoreRound(pDb, pEvent->m_nId, r, pLock);
        }
    }
}

void InstallRoundScoring() { SetRoundScorer(&ScoreRound); }

namespace {

[[maybe_unused]] const bool g_bRoundScoringInstalled = (InstallRoundScoring(), true);

}  // namespace

// --- Combined-event points -------------------------------------------------

namespace {

constexpr int kPartCodes = 17;
constexpr int kFirstJump = 10;   // HJ, PV, LJ: marks in centimetres
constexpr int kFirstThrow = 13;  // SP, DT, JT, JAV: marks in metres

constexpr const char* kaszPartCodes[kPartCodes] = {"60",  "60H", "100", "100H", "110H", "200", "400", "800", "1000",
                                                   "1500", "HJ", "PV",  "LJ",   "SP",   "DT",  "JT",  "JAV"};

struct SCoefficients {
    double A, B, C;
};

// The coefficients of the IAAF Scoring Tables for Combined Events (2001
// edition): points = A x (B - T)^C for track times T in seconds,
// A x (M - B)^C for jumps in centimetres and throws in metres.  A part the
// tables do not score for that gender is all zero and gives 0 points.
constexpr SCoefficients kaCoefficients[2][kPartCodes] = {
    // Women
    {{0, 0, 0},                  // 60
     {20.0479, 17.0, 1.835},     // 60H
     {17.8570, 21.0, 1.81},      // 100
     {9.23076, 26.7, 1.835},     // 100H
     {0, 0, 0},                  // 110H
     {4.99087, 42.5, 1.81},      // 200
     {1.34285, 91.7, 1.81},      // 400
     {0.11193, 254.0, 1.88},     // 800
     {0, 0, 0},                  // 1000
     {0.02883, 535.0, 1.88},     // 1500
     {1.84523, 75.0, 1.348},     // HJ
     {0.44125, 100.0, 1.35},     // PV
     {0.188807, 210.0, 1.41},    // LJ
     {56.0211, 1.5, 1.05},       // SP
     {12.3311, 3.0, 1.10},       // DT
     {15.9803, 3.8, 1.04},       // JT
     {15.9803, 3.8, 1.04}},      // JAV
    // Men
    {{58.0150, 11.5, 1.81},      // 60
     {20.5173, 15.5, 1.92},      // 60H
     {25.4347, 18.0, 1.81},      // 100
     {0, 0, 0},                  // 100H
     {5.74352, 28.5, 1.92},      // 110H
     {5.8425, 38.0, 1.81},       // 200
     {1.53775, 82.0, 1.81},      // 400
     {0, 0, 0},                  // 800
     {0.08713, 305.5, 1.85},     // 1000
     {0.03768, 480.0, 1.85},     // 1500
     {0.8465, 75.0, 1.42},       // HJ
     {0.2797, 100.0, 1.35},      // PV
     {0.14354, 220.0, 1.40},     // LJ
     {51.39, 1.5, 1.05},         // SP
     {12.91, 4.0, 1.10},         // DT
     {10.14, 7.0, 1.08},         // JT
     {10.14, 7.0, 1.08}},        // JAV
};

}  // namespace

int FindCombinedPartCode(const char* szCode) {
    if (!szCode) return -1;
    for (int i = 0; i < kPartCodes; ++i)
        if (strcasecmp(szCode, kaszPartCodes[i]) == 0) return i;
    return -1;
}

int CombinedEventPointsFormula(int nGenderRow, int nCodeIndex, const CMark* pMark) {
    if (!pMark) return 0;
    int v = pMark->m_nValue;
    if (v < 1) return 0;
    if (pMark->m_nType == 1) v = QuarterInchesToCm(v);
    if (nGenderRow < 0 || nGenderRow > 1 || nCodeIndex < 0 || nCodeIndex >= kPartCodes) return 0;
    const SCoefficients& c = kaCoefficients[nGenderRow][nCodeIndex];
    double dBase;
    if (nCodeIndex < kFirstJump) {
        // Ten-thousandths of a second, rounded up to the hundredth.
        const double dSeconds = static_cast<int>(v / 100.0 + 0.999999) / 100.0;
        dBase = c.B - dSeconds;
    } else if (nCodeIndex < kFirstThrow) {
        dBase = v - c.B;
    } else {
        dBase = v / 100.0 - c.B;
    }
    // Slower than the table's zero, or short of it: no points (and no power
    // of a negative base).
    if (!(dBase > 0.0)) return 0;
    const double dPoints = c.A * std::pow(dBase, c.C);
    if (!(dPoints > 0.0) || dPoints >= 2147483647.0) return 0;
    return static_cast<int>(dPoints);
}

int GetCombinedEventPoints(CDatabase* pDb, int nEventId, int nRound, const CMark* pMark, CLock* pLock) {
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    if (!pRound) return 0;
    int nRow;
    if (pEvent->m_nGender == 1)
        nRow = 0;
    else if (pEvent->m_nGender == 2)
        nRow = 1;
    else
        return 0;
    char szCode[sizeof pRound->m_szPartCode + 1];
    std::memcpy(szCode, pRound->m_szPartCode, sizeof pRound->m_szPartCode);
    szCode[sizeof pRound->m_szPartCode] = 0;
    const int nIndex = FindCombinedPartCode(szCode);
    if (nIndex < 0) return 0;
    return CombinedEventPointsFormula(nRow, nIndex, pMark);
}

// --- Team standings and combined standings ----------------------------------

void SetTeamPoints(CTeam* pTeam, int nOwnerId, CEvent* pEvent, int nRound, float fPoints, CLock* pLock) {
    const bool bRelay = (pEvent->m_nType & ET_RELAY) != 0;
    // A new line goes before the first line of a later event or round, so
    // that a team's lines stand in event order whichever rounds were scored
    // last (the score breakdown lists them as they stand).
    int nBefore = pTeam->m_aScores.GetSize();
    for (int i = 0; i < pTeam->m_aScores.GetSize(); ++i) {
        CTeamScore* pLine = pTeam->m_aScores.GetAt(i);
        const int nLineOwner = bRelay ? pLine->m_nRelayTeamId : pLine->m_nAthleteId;
        if (nLineOwner == nOwnerId && pLine->m_nEventId == pEvent->m_nId && pLine->m_nRound == nRound) {
            pLine->m_fPoints = fPoints;
            return;
        }
        if (nBefore == pTeam->m_aScores.GetSize() &&
            (pLine->m_nEventId > pEvent->m_nId || (pLine->m_nEventId == pEvent->m_nId && pLine->m_nRound > nRound)))
            nBefore = i;
    }
    CTeamScore line;
    if (bRelay)
        line.m_nRelayTeamId = nOwnerId;
    else
        line.m_nAthleteId = nOwnerId;
    line.m_nEventId = pEvent->m_nId;
    line.m_nRound = nRound;
    line.m_fPoints = fPoints;
    pTeam->m_aScores.InsertAt(nBefore, line, pLock);
}

void RemoveTeamScoreRows(CDatabase* pDb, CTeam* pTeam, int nEventId, int nRound, bool bForce, CLock* pLock) {
    for (int i = pTeam->m_aScores.GetSize() - 1; i >= 0; --i) {
        const CTeamScore* pLine = pTeam->m_aScores.GetAt(i);
        if (pLine->m_nEventId != nEventId || (nRound != -1 && pLine->m_nRound != nRound)) continue;
        if (!bForce) {
            const CEvent* pEvent = pDb->GetEvent(pLine->m_nEventId, pLock);
            if (pEvent && (pEvent->m_nType & ET_COMBINED)) continue;
        }
        pTeam->m_aScores.RemoveAt(i, pLock);
    }
}

void ClearEventTeamPoints(CDatabase* pDb, int nEventId, CLock* pLock, bool bForce) {
    int nCursor = -1;
    for (CTeam* pTeam = pDb->GetFirstTeam(&nCursor, pLock); pTeam; pTeam = pDb->GetNextTeam(&nCursor, pLock))
        RemoveTeamScoreRows(pDb, pTeam, nEventId, -1, bForce, pLock);
}

namespace {

bool MatchesFilter(const CEvent* pEvent, int nGender, int nDivision) {
    if (nGender != 0 && nGender != 3 && pEvent->m_nGender != nGender) return false;
    if (nDivision != 0 && pEvent->m_nDivisionId != nDivision) return false;
    return true;
}

}  // namespace

float SumTeamPoints(CDatabase* pDb, CTeam* pTeam, int nGender, int nDivision, CLock* pLock) {
    double dTotal = 0.0;
    for (int i = 0; i < pTeam->m_aScores.GetSize(); ++i) {
        const CTeamScore* pLine = pTeam->m_aScores.GetAt(i);
        const CEvent* pEvent = pDb->GetEvent(pLine->m_nEventId, pLock);
        if (pEvent && MatchesFilter(pEvent, nGender, nDivision)) dTotal += pLine->m_fPoints;
    }
    return static_cast<float>(dTotal);
}

namespace {

int CompareStandingByPoints(const STeamStanding* a, const STeamStanding* b, void* /*pContext*/,
                            CLock* /*pLock*/) {
    return (a->m_fPoints < b->m_fPoints) - (a->m_fPoints > b->m_fPoints);
}

}  // namespace

std::vector<STeamStanding> GetTeamStandings(CDatabase* pDb, int nGender, int nDivision, CLock* pLock) {
    // The team records' standing fields are saved with the meet: written as
    // ever where the hold may write, never in a shared one.
    ScoreStaleRounds(pDb, pLock);
    const bool bStore = !CLock::InSharedHold();
    CDataArray<STeamStanding> aList;
    CDataArray<CTeam>& aTeams = pDb->m_aTeams;
    for (int i = 0; i < aTeams.GetSize(); ++i) {
        CTeam* pTeam = aTeams.GetAt(i);
        // A team that the id index does not reach is no team of the meet.
        if (pTeam->m_nNonScoring || pDb->GetTeam(pTeam->m_nId, pLock) != pTeam) continue;
        const float fPoints = SumTeamPoints(pDb, pTeam, nGender, nDivision, pLock);
        if (bStore) pTeam->m_fPoints = fPoints;
        if (fPoints > 0.0f) aList.Add(STeamStanding{pTeam, fPoints, 0}, pLock);
    }
    aList.Sort(CompareStandingByPoints, nullptr, pLock);
    std::vector<STeamStanding> aOut;
    aOut.reserve(static_cast<size_t>(aList.GetSize()));
    for (int i = 0; i < aList.GetSize(); ++i) {
        STeamStanding standing = *aList.GetAt(i);
        const STeamStanding* pBefore = aOut.empty() ? nullptr : &aOut.back();
        standing.m_nPlace = (pBefore && pBefore->m_fPoints == standing.m_fPoints) ? pBefore->m_nPlace : i + 1;
        if (bStore) standing.m_pTeam->m_nPlace = standing.m_nPlace;
        aOut.push_back(standing);
    }
    return aOut;
}

int CountScoredEvents(CDatabase* pDb, int nGender, int nDivision, CLock* pLock) {
    ScoreStaleRounds(pDb, pLock);
    const CMeet& meet = *pDb;
    int nCount = 0;
    int nCursor = -1;
    for (CEvent* pEvent = pDb->GetFirstEvent(0, &nCursor, pLock); pEvent;
         pEvent = pDb->GetNextEvent(0, &nCursor, pLock)) {
        if (!MatchesFilter(pEvent, nGender, nDivision) || pEvent->m_bCombinedHost) continue;
        // A combined event counts once, by its first part.
        const int nRounds = (pEvent->m_nType & ET_COMBINED) ? std::min(pEvent->m_nRounds, 1) : pEvent->m_nRounds;
        for (int r = 0; r < nRounds; ++r) {
            CRound* pRound = pEvent->GetRound(r, pLock);
            if (!pRound || !(pRound->m_nStatus & SRoundStatus::kScored)) continue;
            if (!pEvent->IsScoringRound(r, meet)) continue;
            if (!pDb->RoundHasResults(pEvent->m_nId, r, pLock)) continue;
            ++nCount;
        }
    }
    return nCount;
}

int CompareCombinedStanding(const SCombinedStanding* a, const SCombinedStanding* b, void* /*pContext*/,
                            CLock* /*pLock*/) {
    if (a->m_nParts != b->m_nParts) return a->m_nParts > b->m_nParts ? -1 : 1;
    if (a->m_fPoints != b->m_fPoints) return a->m_fPoints > b->m_fPoints ? -1 : 1;
    return 0;
}

std::vector<SCombinedStanding> GetCombinedStandings(CDatabase* pDb, int nEventId, CLock* pLock, int nParts) {
    CDataArray<SCombinedStanding> aList;
    std::vector<SCombinedStanding> aOut;
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    if (!pEvent) return aOut;
    const bool bAllParts = nParts < 0 || nParts > pEvent->m_nRounds;
    const int nVisit = bAllParts ? pEvent->m_nRounds : nParts;
    // Parts required: those asked for, or every complete part with rows.
    int nRequired = bAllParts ? -1 : nParts;
    std::unordered_map<int, int> mapListed;  // athlete id -> index in aList

    for (int r = 0; r < nVisit; ++r) {
        // Scoring brings the part's complete state up to date first.
        CDataArray<CResult*> aRows = ScoreRound(pDb, nEventId, r, pLock);
        // ScoreRound may have made a round: the event is looked up again.
        pEvent = pDb->GetEvent(nEventId, pLock);
        const CRound* pRound = pEvent ? pEvent->GetRound(r, pLock) : nullptr;
        if (!pRound || !(pRound->m_nStatus & SRoundStatus::kComplete)) break;
        if (aRows.GetSize() > 0 && nRequired < r + 1) nRequired = r + 1;
        for (int i = 0; i < aRows.GetSize(); ++i) {
            const CResult* pRow = *aRows.GetAt(i);
            const int nValue = pRow->m_markResult.m_nValue;
            const int nCompeted = (nValue != 0 && nValue != -8) ? 1 : 0;
            const int nPoints = static_cast<int>(pRow->m_fPoints);
            auto it = mapListed.find(pRow->m_nAthleteId);
            if (it != mapListed.end()) {
                SCombinedStanding* pStanding = aList.GetAt(it->second);
                pStanding->m_fPoints += static_cast<float>(nPoints);
                pStanding->m_nParts += nCompeted;
                continue;
            }
            CAthlete* pAthlete = pDb->GetAthlete(pRow->m_nAthleteId, pLock);
            if (!pAthlete) continue;
            mapListed[pRow->m_nAthleteId] = aList.GetSize();
            aList.Add(SCombinedStanding{pAthlete, static_cast<float>(nPoints), nCompeted}, pLock);
        }
    }
    // Only athletes who competed in every part so far stay.
    for (int i = aList.GetSize() - 1; i >= 0; --i)
        if (aList.GetAt(i)->m_nParts != nRequired) aList.RemoveAt(i, pLock);
    aList.Sort(CompareCombinedStanding, nullptr, pLock);
    aOut.reserve(static_cast<size_t>(aList.GetSize()));
    for (int i = 0; i < aList.GetSize(); ++i) aOut.push_back(*aList.GetAt(i));
    return aOut;
}
