// Placing a round: the order of its rows, heat places and places.
#include "rules/placing.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/database.h"
#include "core/event.h"
#include "core/mark.h"
#include "core/quicksortreplay.h"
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
// placing run: the rows lie all over the heap, and a run compares each many
// times.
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
};

SRowSortKey RowSortKey(CResult* pRow, const CEvent& event, const CRound& round) {
    return SRowSortKey{pRow,
                       IsDisqualified(pRow),
                       pRow->m_nAthleteId,
                       pRow->m_nHeat,
                       pRow->m_nHeatPlace,
                       pRow->m_nJudgePlace,
                       pRow->m_nPlace,
                       RowResult(event, round, *pRow)};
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
    return CompareRowKeys(RowSortKey(*ppA, *ctx.m_pEvent, *ctx.m_pRound), RowSortKey(*ppB, *ctx.m_pEvent, *ctx.m_pRound),
                          ctx, pLock);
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

// The sorts of a placing run leave what placing has always left.  A field
// event's tie-break fills in the attempt slots a row lacks, up to the
// round's columns, whenever a comparison reaches it, and the pages and the
// meet file show those slots.  The array's partitioning reaches it for a
// row compared with another of equal standing (neither disqualified, the
// same heat, heat place, judge's place, place and mark as far as the sort
// reads them), which it does for every group of two or more such rows (the
// first of a group to be a pivot meets the others in its range), and for a
// row it compares, as the pivot of its range, with itself.  Such rows stand
// next to each other in the sorted order, where QuickSortRanks compares
// them, and the replay of the partitioning on the ranks hands back every
// pivot that would have met itself: so the same rows get their slots, and
// the order, ties included, is the partitioning's, without its n²
// comparisons on rows already in order.  A row holding all its slots
// already is left as it is by the tie-break, so a pivot that meets itself
// is compared with itself only when it lacks some.
//
// A placing run reads each row's keys once, and ranks the round's rows once
// in the order of its judge pass (judge's places first, then by mark and
// tie-break).  Within one heat the heat's judge pass compares rows exactly
// so (it reads no heat place: they are all 0 then), and the placing passes
// ask only whether two rows compare as equal: both follow from the ranks.
// Only the heats' last sorts and the round's last sort, which read the
// places, compare rows again.
struct SPlacingRun {
    SPlacingRun(CEvent* pEventIn, CRound* pRoundIn, CTieBreakKeys* pKeysIn, CLock* pLockIn)
        : pEvent(pEventIn),
          pRound(pRoundIn),
          pKeys(pKeysIn),
          pLock(pLockIn),
          nSlots(TieBreakSlots(*pEventIn, pRoundIn)) {}

    // Reads the keys of the rows (their heat places and places as an
    // earlier placing left them) and ranks them as the judge pass orders
    // them.
    void ReadRows(const std::vector<CResult*>& aRows) {
        aKeys.clear();
        aKeys.reserve(aRows.size());
        for (CResult* pRow : aRows) aKeys.push_back(RowSortKey(pRow, *pEvent, *pRound));
        const SCompareResultsCtx ctx = Context(true, false);
        anRanks = QuickSortRanks(static_cast<int>(aKeys.size()), [&](int a, int b) {
            return CompareRowKeys(aKeys[static_cast<size_t>(a)], aKeys[static_cast<size_t>(b)], ctx, pLock);
        });
    }

    SCompareResultsCtx Context(bool bJudgePass, bool bByHeat) const {
        return SCompareResultsCtx{pEvent, pRound, bJudgePass, bByHeat, pKeys};
    }

    // What the partitioning does to a pivot that meets itself.
    void MeetItself(const SRowSortKey& key, const SCompareResultsCtx& ctx) const {
        if (key.pRow->m_aAttempts.GetSize() < nSlots) CompareRowKeys(key, key, ctx, pLock);
    }

    // Puts anRows (indexes of aKeys) in the order the array's QuickSort
    // leaves them in: by their ranks, or (bCompare) by comparing them with
    // ctx.
    void Sort(std::vector<int>& anRows, const SCompareResultsCtx& ctx, bool bCompare) const {
        auto key = [&](int i) -> const SRowSortKey& {
            return aKeys[static_cast<size_t>(anRows[static_cast<size_t>(i)])];
        };
        auto meetItself = [&](int i) { MeetItself(key(i), ctx); };
        std::vector<int> anOrder;
        if (bCompare) {
            anOrder = QuickSortOrder(
                static_cast<int>(anRows.size()),
                [&](int a, int b) { return CompareRowKeys(key(a), key(b), ctx, pLock); }, meetItself);
        } else {
            std::vector<int> anRowRanks;
            anRowRanks.reserve(anRows.size());
            for (int nRow : anRows) anRowRanks.push_back(anRanks[static_cast<size_t>(nRow)]);
            anOrder = QuickSortOrderOfRanks(anRowRanks, meetItself);
        }
        if (anOrder.empty()) return;
        std::vector<int> anSorted;
        anSorted.reserve(anRows.size());
        for (int n : anOrder) anSorted.push_back(anRows[static_cast<size_t>(n)]);
        anRows.swap(anSorted);
    }

    // Puts anRows in the order of their ranks, rows of one rank in any
    // order.
    void SortByRank(std::vector<int>& anRows) const {
        std::sort(anRows.begin(), anRows.end(), [&](int a, int b) {
            return anRanks[static_cast<size_t>(a)] < anRanks[static_cast<size_t>(b)];
        });
    }

    // Whether a row of anRows lacks attempt slots its tie-break fills in.
    bool LacksSlots(const std::vector<int>& anRows) const {
        return std::any_of(anRows.begin(), anRows.end(), [&](int nRow) {
            return aKeys[static_cast<size_t>(nRow)].pRow->m_aAttempts.GetSize() < nSlots;
        });
    }

    // Whether the judge pass finds the two rows equal.
    bool Tie(int nA, int nB) const { return anRanks[static_cast<size_t>(nA)] == anRanks[static_cast<size_t>(nB)]; }

    CEvent* pEvent;
    CRound* pRound;
    CTieBreakKeys* pKeys;  // null: every tie-break reads the attempts
    CLock* pLock;
    int nSlots;  // the attempt slots the tie-break fills in (TieBreakSlots)
    std::vector<SRowSortKey> aKeys;  // by the run's row index
    std::vector<int> anRanks;       // by the run's row index
};

// Places one heat's rows (anRows: the run's indexes of them, in round order;
// left in heat order when bHeatOrder, else in an order of no use).
void PlaceHeat(SPlacingRun& run, std::vector<int>& anRows, bool bHeatOrder) {
    CLock::RequireExclusive();  // writes heat places; its comparator adds attempt slots
    const int nRows = static_cast<int>(anRows.size());
    if (nRows == 0) return;
    for (int nRow : anRows) {
        SRowSortKey& key = run.aKeys[static_cast<size_t>(nRow)];
        key.pRow->m_nHeatPlace = key.nHeatPlace = 0;
    }
    CFreePlaces freePlaces(nRows);

    // The heat places follow from the ranks alone, whatever the order of
    // rows of one rank; the order the array's sort leaves is needed for the
    // heat order, and for the slots its sorts fill in.
    if (bHeatOrder || run.LacksSlots(anRows))
        run.Sort(anRows, run.Context(true, true), false);
    else
        run.SortByRank(anRows);
    CMark markLast;
    markLast.m_nType = run.aKeys[static_cast<size_t>(anRows[0])].result.m_nType;
    markLast.m_nValue = 0;
    int nLast = anRows[0];
    int nFree = 0;
    for (int nRow : anRows) {
        SRowSortKey& row = run.aKeys[static_cast<size_t>(nRow)];
        const CMark& result = row.result;
        if (result.m_nValue < 1 || row.bDisqualified) {
            row.pRow->m_nHeatPlace = row.nHeatPlace = 0;
            continue;
        }
        if (result == markLast && run.Tie(nRow, nLast)) {
            row.nHeatPlace = run.aKeys[static_cast<size_t>(nLast)].nHeatPlace;
            freePlaces.TakeNext(&nFree);
        } else {
            row.nHeatPlace = freePlaces.TakeNext(&nFree);
            nLast = nRow;
            markLast = result;
        }
        row.pRow->m_nHeatPlace = row.nHeatPlace;
    }
    // The heat order, which reads the places an earlier placing left;
    // sorted only for the slots it fills when it is not asked for.
    if (bHeatOrder || run.LacksSlots(anRows)) run.Sort(anRows, run.Context(false, true), true);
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
    SPlacingRun run(pEvent, pRound, &keys, pLock);
    run.ReadRows(aRows);
    std::vector<int> anRows;
    for (int i = 0; i < static_cast<int>(aRows.size()); ++i) anRows.push_back(i);
    PlaceHeat(run, anRows, true);
    for (size_t i = 0; i < anRows.size(); ++i) aRows[i] = run.aKeys[static_cast<size_t>(anRows[i])].pRow;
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
    SPlacingRun run(pEvent, pRound, eTieBreaks == ETieBreaks::kKeyed ? &keys : nullptr, pLock);
    run.ReadRows(aList);

    // Heat places of every heat used over the event and its combined
    // children, heat by heat, each heat's rows in round order; rows without
    // a heat keep theirs.
    const int nHighestHeat = pDb->GetNextHeatNumber(nEventId, nRound, pLock) - 1;
    std::vector<uint64_t> anByHeat;  // heat, row, in one number
    for (int i = 0; i < nRows; ++i) {
        const int nHeat = aList[static_cast<size_t>(i)]->m_nHeat;
        if (nHeat >= 0 && nHeat <= nHighestHeat)
            anByHeat.push_back(static_cast<uint64_t>(nHeat) << 32 | static_cast<uint32_t>(i));
    }
    if (!std::is_sorted(anByHeat.begin(), anByHeat.end())) std::sort(anByHeat.begin(), anByHeat.end());
    std::vector<int> anHeat;
    for (size_t i = 0; i < anByHeat.size();) {
        anHeat.clear();
        const uint64_t nHeat = anByHeat[i] >> 32;
        for (; i < anByHeat.size() && anByHeat[i] >> 32 == nHeat; ++i)
            anHeat.push_back(static_cast<int>(anByHeat[i] & 0xffffffffu));
        PlaceHeat(run, anHeat, false);
    }

    for (SRowSortKey& key : run.aKeys) {
        key.pRow->m_nAdvance = 0;
        key.pRow->m_nPlace = key.nPlace = 0;
    }
    CFreePlaces freePlaces(nRows);

    std::vector<int> anOrder(static_cast<size_t>(nRows));
    for (int i = 0; i < nRows; ++i) anOrder[static_cast<size_t>(i)] = i;
    run.Sort(anOrder, run.Context(true, false), false);

    CMark markLast;
    markLast.m_nType = run.aKeys[static_cast<size_t>(anOrder[0])].result.m_nType;
    markLast.m_nValue = 0;
    int nLast = anOrder[0];
    int nLastPlace = 0;
    int nFree = 0;
    for (int nRow : anOrder) {
        SRowSortKey& row = run.aKeys[static_cast<size_t>(nRow)];
        CResult* pRow = row.pRow;
        if (HasJudgePlace(pRow)) {
            // Given exactly as entered.  A judge's place beyond the rows
            // takes no slot: the table has none for it.
            const int nJudge = pRow->m_nJudgePlace;
            pRow->m_nPlace = row.nPlace = nJudge;
            if (nJudge <= nRows) freePlaces.Take(freePlaces.IsFree(nJudge) ? nJudge : freePlaces.NextFree(nJudge));
            nLast = anOrder[0];
            nLastPlace = 0;
            continue;
        }
        const CMark& result = row.result;
        if (!row.bDisqualified && result == markLast && run.Tie(nRow, nLast)) {
            pRow->m_nPlace = row.nPlace = nLastPlace;
            freePlaces.TakeNext(&nFree);
            continue;
        }
        const int nSlot = freePlaces.TakeNext(&nFree);
        pRow->m_nPlace = row.nPlace = (result.m_nValue < 1 || row.bDisqualified) ? 0 : nSlot;
        nLast = nRow;
        nLastPlace = pRow->m_nPlace;
        markLast = result;
        if (row.bDisqualified) markLast.m_nValue = -6;
    }
    HeatPlacesFromJudgedPlaces(pRound);
    run.Sort(anOrder, run.Context(false, false), true);
    for (int i = 0; i < nRows; ++i) aList[static_cast<size_t>(i)] = run.aKeys[static_cast<size_t>(anOrder[i])].pRow;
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
