// Placing a round: the order of its rows, heat places and places.
#include "rules/placing.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "core/database.h"
#include "core/event.h"
#include "core/mark.h"
#include "core/result.h"
#include "core/round.h"
#include "core/shownmarks.h"
#include "core/vocabulary.h"
#include "rules/keptscoring.h"
#include "rules/tiebreaks.h"

namespace {

// The free-place table of one placing run: slot 0 is never free, slots 1
// to n are free until taken.  Each taken slot leads on to the next one
// (with the paths shortened as they are walked), so finding the next free
// slot costs next to nothing however many are taken.
class CFreePlaces {
public:
    explicit CFreePlaces(int nRows)
        : m_abFree(static_cast<size_t>(nRows) + 1, true), m_anNext(static_cast<size_t>(nRows) + 2) {
        for (size_t i = 0; i < m_anNext.size(); ++i) m_anNext[i] = static_cast<int>(i);
        Take(0);
    }

    // The first free slot after nAfter, 0 when none is left.
    int NextFree(int nAfter) const {
        const int n = Find(nAfter < 0 ? 1 : nAfter + 1);
        return n < Count() ? n : 0;
    }
    bool IsFree(int n) const { return n > 0 && n < Count() && m_abFree[static_cast<size_t>(n)]; }
    void Take(int n) {
        if (n < 0 || n >= Count() || !m_abFree[static_cast<size_t>(n)]) return;
        m_abFree[static_cast<size_t>(n)] = false;
        m_anNext[static_cast<size_t>(n)] = n + 1;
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
    // The first free slot from n on; Count() when none is.
    int Find(int n) const {
        if (n >= Count()) return Count();
        int nRoot = n;
        while (m_anNext[static_cast<size_t>(nRoot)] != nRoot) nRoot = m_anNext[static_cast<size_t>(nRoot)];
        while (m_anNext[static_cast<size_t>(n)] != nRoot) {
            const int nNext = m_anNext[static_cast<size_t>(n)];
            m_anNext[static_cast<size_t>(n)] = nRoot;
            n = nNext;
        }
        return nRoot;
    }

    std::vector<bool> m_abFree;
    // For a taken slot, a slot further on (the last entry, Count(), stands
    // for "none left"); for a free one, itself.
    mutable std::vector<int> m_anNext;
};

// Whether the row carries a judge's place; a negative one counts as none.
bool HasJudgePlace(const CResult* pRow) { return pRow->m_nJudgePlace > 0; }

}  // namespace

namespace {

// What CompareResults reads of a row but its attempts, read once for a
// sort: the rows lie all over the heap, and a sort compares each many times.
struct SRowSortKey {
    CResult* pRow;
    bool bDisqualified;
    int nAthleteId;
    int nHeat;
    int nHeatPlace;
    int nJudgePlace;
    int nPlace;
    CMark result;  // as the round reads it (shownmarks.h)
    // The row's tie-break key (CTieBreakKeys::KeyOf), once a comparison
    // reached it; -1 before.
    mutable int nTieKey = -1;
    // The row lacks attempt slots that its tie-break fills in (SortRows).
    bool bLacksSlots = false;
};

SRowSortKey RowSortKey(CResult* pRow, const SCompareResultsCtx& ctx) {
    return SRowSortKey{pRow,
                       IsDisqualified(pRow),
                       pRow->m_nAthleteId,
                       pRow->m_nHeat,
                       pRow->m_nHeatPlace,
                       pRow->m_nJudgePlace,
                       pRow->m_nPlace,
                       RowResult(*ctx.m_pEvent, *ctx.m_pRound, *pRow)};
}

// CompareResults of two rows by their keys.
int CompareRowKeys(const SRowSortKey& a, const SRowSortKey& b, const SCompareResultsCtx& ctx, CLock* pLock) {
    // Disqualified rows last, among themselves by athlete id.
    if (a.bDisqualified || b.bDisqualified) {
        const int nA = a.bDisqualified ? 1 : 0;
        const int nB = b.bDisqualified ? 1 : 0;
        if (nA != nB) return nA - nB;
        return a.nAthleteId - b.nAthleteId;
    }
    if (ctx.m_bByHeat) {
        if (a.nHeat != b.nHeat) return a.nHeat < b.nHeat ? -1 : 1;
        if (a.nHeatPlace != b.nHeatPlace) return a.nHeatPlace < b.nHeatPlace ? -1 : 1;
    }
    if (ctx.m_bJudgePass) {
        // A negative judge's place counts as none.
        const bool bA = a.nJudgePlace > 0;
        const bool bB = b.nJudgePlace > 0;
        if (bA && bB) {
            if (a.nJudgePlace != b.nJudgePlace) return a.nJudgePlace < b.nJudgePlace ? -1 : 1;
        } else if (bA) {
            return -1;
        } else if (bB) {
            return 1;
        }
    } else if (a.nPlace == 0 || b.nPlace == 0) {
        // The row without a place goes after; two unplaced rows are equal.
        return b.nPlace - a.nPlace;
    }
    if (!ctx.m_bByHeat && !ctx.m_bJudgePass && a.nPlace != b.nPlace) return a.nPlace < b.nPlace ? -1 : 1;

    // Each result as its round reads it: a mark of another kind is no mark,
    // never one that ranks above every real mark.
    if (a.result == b.result) {
        const bool bVertical = (ctx.m_pEvent->m_nType & ET_VERTICAL) != 0;
        if (ctx.m_pKeys && (bVertical || (ctx.m_pEvent->m_nType & ET_HORIZONTAL))) {
            if (a.nTieKey < 0) a.nTieKey = ctx.m_pKeys->KeyOf(a.pRow, bVertical, pLock);
            if (b.nTieKey < 0) b.nTieKey = ctx.m_pKeys->KeyOf(b.pRow, bVertical, pLock);
            return ctx.m_pKeys->CompareKeys(a.nTieKey, b.nTieKey, bVertical);
        }
        if (bVertical) return CompareTieBreakSeries(a.pRow, b.pRow, ctx.m_pRound, pLock);
        if (ctx.m_pEvent->m_nType & ET_HORIZONTAL) return CompareTieBreakBest(a.pRow, b.pRow, ctx.m_pRound, pLock);
        if (ctx.m_bJudgePass) return 0;
        return a.nAthleteId - b.nAthleteId;
    }
    return a.result < b.result ? -1 : 1;
}

}  // namespace

int CompareResults(CResult* const* ppA, CResult* const* ppB, void* pContext, CLock* pLock) {
    const auto& ctx = *static_cast<const SCompareResultsCtx*>(pContext);
    return CompareRowKeys(RowSortKey(*ppA, ctx), RowSortKey(*ppB, ctx), ctx, pLock);
}

int CompareResultsByPlace(CResult* const* ppA, CResult* const* ppB, void* pContext, CLock* /*pLock*/) {
    const CResult* a = *ppA;
    const CResult* b = *ppB;
    if (a->m_nPlace != b->m_nPlace) {
        if (a->m_nPlace != 0 && b->m_nPlace != 0) return a->m_nPlace < b->m_nPlace ? -1 : 1;
        return a->m_nPlace == 0 ? 1 : -1;
    }
    const auto* pCtx = static_cast<const SCompareResultsCtx*>(pContext);
    const int nA = pCtx ? RowResult(*pCtx->m_pEvent, *pCtx->m_pRound, *a).m_nValue : a->m_markResult.m_nValue;
    const int nB = pCtx ? RowResult(*pCtx->m_pEvent, *pCtx->m_pRound, *b).m_nValue : b->m_markResult.m_nValue;
    if ((nA != 0 || nB != 0) && nA != nB) {
        // Status codes (negative) go after a plain missing mark.
        if (nA < 0 || nB < 0) return nA > nB ? -1 : 1;
        return nA < nB ? -1 : 1;
    }
    if (a->m_nLane != b->m_nLane) return a->m_nLane < b->m_nLane ? -1 : 1;
    return 0;
}

namespace {

// Sorts a placing run's rows, leaving what placing has always left.  A
// field event's tie-break fills in the attempt slots a row lacks, up to the
// round's columns, whenever a comparison reaches it, and the pages and the
// meet file show those slots.  The array's partitioning reaches it for a
// row compared with another of equal standing (neither disqualified, the
// same heat, heat place, judge's place, place and mark as far as the run
// reads them), which it does for every group of two or more such rows (the
// first of a group to be a pivot meets the others in its range), and for a
// row it compares, as the pivot of its range, with itself.  Such rows stand
// next to each other in the sorted order, where SortAsQuickSort compares
// them, and it hands back every pivot that would have met itself: so the
// same rows get their slots, and the order, ties included, is the
// partitioning's, without its n² comparisons on rows already in order.
// A row holding all its slots already is left as it is by the tie-break,
// so a pivot that meets itself is compared with itself only when it lacks
// some; a sort kept only for the slots it fills (bOnlyForSlots: its order
// is not used) is skipped when no row lacks any.  Each row's key is read
// once, before the sort; they are handed back in the sorted order (none
// when the sort was skipped).
std::vector<SRowSortKey> SortRows(std::vector<CResult*>& aList, SCompareResultsCtx* pCtx, CLock* pLock,
                                  bool bOnlyForSlots = false) {
    const int nSlots = TieBreakSlots(*pCtx->m_pEvent, pCtx->m_pRound);
    auto lacksSlots = [&](const CResult* pRow) { return pRow->m_aAttempts.GetSize() < nSlots; };
    if (bOnlyForSlots && std::none_of(aList.begin(), aList.end(), lacksSlots)) return {};
    std::vector<SRowSortKey> aKeys;
    aKeys.reserve(aList.size());
    for (CResult* pRow : aList) {
        aKeys.push_back(RowSortKey(pRow, *pCtx));
        aKeys.back().bLacksSlots = lacksSlots(pRow);
    }
    auto key = [&](int i) -> const SRowSortKey& { return aKeys[static_cast<size_t>(i)]; };
    const std::vector<int> anOrder = QuickSortOrder(
        static_cast<int>(aList.size()),
        [&](int a, int b) { return CompareRowKeys(key(a), key(b), *pCtx, pLock); },
        [&](int i) {
            if (key(i).bLacksSlots) CompareRowKeys(key(i), key(i), *pCtx, pLock);
        });
    if (anOrder.empty()) return aKeys;
    std::vector<SRowSortKey> aSorted;
    aSorted.reserve(aKeys.size());
    for (size_t k = 0; k < anOrder.size(); ++k) {
        aSorted.push_back(aKeys[static_cast<size_t>(anOrder[k])]);
        aList[k] = aSorted.back().pRow;
    }
    return aSorted;
}

// Places one heat's rows (in round order; left in heat order when
// bHeatOrder, else in an order of no use), with the tie-break keys of the
// caller's placing run (null: every tie-break reads the attempts).
void PlaceHeat(CEvent* pEvent, CRound* pRound, std::vector<CResult*>& aList, CTieBreakKeys* pKeys, bool bHeatOrder,
               CLock* pLock) {
    CLock::RequireExclusive();  // writes heat places; its comparator adds attempt slots
    const int nRows = static_cast<int>(aList.size());
    if (nRows == 0) return;
    for (CResult* pRow : aList) pRow->m_nHeatPlace = 0;
    CFreePlaces freePlaces(nRows);

    SCompareResultsCtx ctx{pEvent, pRound, true, true, pKeys};
    // The keys in heat order: the comparisons below read no heat place.
    const std::vector<SRowSortKey> aKeys = SortRows(aList, &ctx, pLock);

    CMark markLast;
    markLast.m_nType = aKeys[0].result.m_nType;
    markLast.m_nValue = 0;
    int nLastRow = 0;
    int nFree = 0;
    ctx.m_bByHeat = false;
    for (int i = 0; i < nRows; ++i) {
        const SRowSortKey& row = aKeys[static_cast<size_t>(i)];
        CResult* pRow = row.pRow;
        const CMark& result = row.result;
        if (result.m_nValue < 1 || row.bDisqualified) {
            pRow->m_nHeatPlace = 0;
            continue;
        }
        const SRowSortKey& last = aKeys[static_cast<size_t>(nLastRow)];
        if (result == markLast && CompareRowKeys(row, last, ctx, pLock) == 0) {
            pRow->m_nHeatPlace = last.pRow->m_nHeatPlace;
            freePlaces.TakeNext(&nFree);
        } else {
            pRow->m_nHeatPlace = freePlaces.TakeNext(&nFree);
            nLastRow = i;
            markLast = result;
        }
    }
    ctx.m_bJudgePass = false;
    ctx.m_bByHeat = true;
    SortRows(aList, &ctx, pLock, !bHeatOrder);
}

}  // namespace

CDataArray<CResult*> ComputeHeatPlaces(CDatabase* pDb, int nEventId, int nRound, int nHeat, CLock* pLock) {
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    if (!pRound) return CDataArray<CResult*>();
    std::vector<CResult*> aRows;
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        CResult* pRow = pRound->m_aResults.GetAt(i);
        if (pRow->m_nHeat == nHeat) aRows.push_back(pRow);
    }
    CTieBreakKeys keys(pRound);
    PlaceHeat(pEvent, pRound, aRows, &keys, true, pLock);
    return ToDataArray(aRows, pLock);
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
    if (judgedHeats.empty()) return;
    // The round places of each judged heat's placed rows, in order: a row's
    // heat place is one more than the number of them below its own.
    std::map<int, std::vector<int>> placesByHeat;
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        const CResult* pRow = pRound->m_aResults.GetAt(i);
        if (judgedHeats.count(pRow->m_nHeat) && pRow->m_nPlace >= 1)
            placesByHeat[pRow->m_nHeat].push_back(pRow->m_nPlace);
    }
    for (auto& [nHeat, anPlaces] : placesByHeat) std::sort(anPlaces.begin(), anPlaces.end());
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        CResult* pRow = pRound->m_aResults.GetAt(i);
        if (!judgedHeats.count(pRow->m_nHeat)) continue;
        if (pRow->m_nPlace < 1) {
            pRow->m_nHeatPlace = 0;
            continue;
        }
        const std::vector<int>& anPlaces = placesByHeat[pRow->m_nHeat];
        const auto itFirst = std::lower_bound(anPlaces.begin(), anPlaces.end(), pRow->m_nPlace);
        pRow->m_nHeatPlace = static_cast<int>(itFirst - anPlaces.begin()) + 1;
    }
}

}  // namespace

std::vector<CResult*> PlaceRoundRows(CDatabase* pDb, int nEventId, int nRound, ETieBreaks eTieBreaks,
                                     CLock* pLock) {
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    if (!pRound || pRound->m_aResults.GetSize() == 0) return {};
    CLock::RequireExclusive();
    std::vector<CResult*> aList;
    aList.reserve(static_cast<size_t>(pRound->m_aResults.GetSize()));
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) aList.push_back(pRound->m_aResults.GetAt(i));
    const int nRows = static_cast<int>(aList.size());
    // Every sort below reaches the same rows' tie-breaks: their keys are
    // made once for all of them.
    CTieBreakKeys keys(pRound);
    CTieBreakKeys* pKeys = eTieBreaks == ETieBreaks::kKeyed ? &keys : nullptr;

    // Heat places of every heat used over the event and its combined
    // children, heat by heat; rows without a heat keep theirs.  The rows
    // are put in heat order once, each heat's in round order.
    const int nHighestHeat = pDb->GetNextHeatNumber(nEventId, nRound, pLock) - 1;
    std::vector<std::pair<int, CResult*>> aByHeat;
    for (CResult* pRow : aList)
        if (pRow->m_nHeat >= 0 && pRow->m_nHeat <= nHighestHeat) aByHeat.emplace_back(pRow->m_nHeat, pRow);
    std::stable_sort(aByHeat.begin(), aByHeat.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CResult*> aHeat;
    for (size_t i = 0; i < aByHeat.size();) {
        aHeat.clear();
        const int nHeat = aByHeat[i].first;
        for (; i < aByHeat.size() && aByHeat[i].first == nHeat; ++i) aHeat.push_back(aByHeat[i].second);
        PlaceHeat(pEvent, pRound, aHeat, pKeys, false, pLock);
    }

    for (CResult* pRow : aList) {
        pRow->m_nAdvance = 0;
        pRow->m_nPlace = 0;
    }
    CFreePlaces freePlaces(nRows);

    SCompareResultsCtx ctx{pEvent, pRound, true, false, pKeys};
    // The keys in place order: the comparisons below read no place.
    const std::vector<SRowSortKey> aKeys = SortRows(aList, &ctx, pLock);

    CMark markLast;
    markLast.m_nType = aKeys[0].result.m_nType;
    markLast.m_nValue = 0;
    int nLastRow = 0;
    int nLastPlace = 0;
    int nFree = 0;
    for (int i = 0; i < nRows; ++i) {
        const SRowSortKey& row = aKeys[static_cast<size_t>(i)];
        CResult* pRow = row.pRow;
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
        const CMark& result = row.result;
        if (!row.bDisqualified && result == markLast &&
            CompareRowKeys(row, aKeys[static_cast<size_t>(nLastRow)], ctx, pLock) == 0) {
            pRow->m_nPlace = nLastPlace;
            freePlaces.TakeNext(&nFree);
            continue;
        }
        const int nSlot = freePlaces.TakeNext(&nFree);
        pRow->m_nPlace = (result.m_nValue < 1 || row.bDisqualified) ? 0 : nSlot;
        nLastRow = i;
        nLastPlace = pRow->m_nPlace;
        markLast = result;
        if (row.bDisqualified) markLast.m_nValue = -6;
    }
    HeatPlacesFromJudgedPlaces(pRound);
    ctx.m_bJudgePass = false;
    SortRows(aList, &ctx, pLock);
    return aList;
}

CDataArray<CResult*> PlaceRound(CDatabase* pDb, int nEventId, int nRound, ETieBreaks eTieBreaks, CLock* pLock) {
    return ToDataArray(PlaceRoundRows(pDb, nEventId, nRound, eTieBreaks, pLock), pLock);
}

CDataArray<CResult*> ComputePlaces(CDatabase* pDb, int nEventId, int nRound, CLock* pLock, ETieBreaks eTieBreaks) {
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    if (pRound && pRound->m_aResults.GetSize() > 0 &&
        (IsKept(*pRound, pRound->m_placing.m_nPlacedStamp) || StampIfUnchanged(pDb, *pEvent, pRound, nRound, pLock)))
        return KeptOrder(*pRound, pLock);
    const std::vector<CResult*> aRows = PlaceRoundRows(pDb, nEventId, nRound, eTieBreaks, pLock);
    if (!pRound || aRows.empty()) return CDataArray<CResult*>();
    // The advance codes were cleared: the round's scoring is no longer kept.
    KeepOrder(pRound, aRows);
    StampKept(pRound);
    pRound->m_placing.m_nScoredStamp = 0;
    CLock::NoteMeetChange();  // kept pages may show what changed
    return ToDataArray(aRows, pLock);
}
