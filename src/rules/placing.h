// Placing a round: the order of its rows with the tie rules of each kind of
// event, the heat places of each heat and the places of the round.
// Places are never edited by hand: they follow from the marks and the
// judge's places.
//
// Everything here runs inside the caller's hold of the meet lock: each
// function takes the caller's CLock last and locks nothing itself.
// Writing places needs an exclusive hold (CLock::RequireExclusive).
#pragma once

#include "core/array.h"
#include "core/lock.h"
#include "core/result.h"

class CDatabase;
class CEvent;
class CRound;
class CTieBreakKeys;

inline bool IsDisqualified(const CResult* pRow) { return pRow->m_nDisqualified != 0; }

// The context of CompareResults, held on the caller's stack.
struct SCompareResultsCtx {
    CEvent* m_pEvent;    // its type bits choose the tie-break
    CRound* m_pRound;    // its header list gives the number of attempt columns
    bool m_bJudgePass;   // while places are given: judge's places first, equal rows tie
    bool m_bByHeat;      // order by heat, then heat place, before everything else
    // The keys of m_pRound's rows the tie-breaks use; null: every tie-break
    // reads both rows' attempts afresh.
    CTieBreakKeys* m_pKeys = nullptr;
};

// Order of result rows (pContext is an SCompareResultsCtx): negative when a
// goes first, positive when b does, 0 for a tie while placing.  Not a strict
// weak order: sort only with CDataArray's own QuickSort.
int CompareResults(CResult* const* a, CResult* const* b, void* pContext, CLock* pLock);
// Display order of one heat by place, then mark, then lane.  pContext: an
// SCompareResultsCtx of the round (its marks read as placing reads them),
// or null.
int CompareResultsByPlace(CResult* const* a, CResult* const* b, void* pContext, CLock* pLock);

// Writes the heat places of one heat's rows and returns them in heat order.
CDataArray<CResult*> ComputeHeatPlaces(CDatabase* pDb, int nEventId, int nRound, int nHeat, CLock* pLock);
// How a placing run breaks the ties of field events: with each row's key
// made once (CTieBreakKeys), or reading both rows' attempts on every
// comparison.  Both give the same places, order and attempt slots; the
// second is slow on long series and kept as the plain form the keys are
// checked against.
enum class ETieBreaks { kKeyed, kReadEveryTime };
// Places the round afresh, whatever is kept: writes heat places and places,
// clears advance codes and returns every row of the round in final order
// (placed rows by place, then rows without a place, disqualified rows
// last).  Empty for a missing event or round, or a round without rows.
CDataArray<CResult*> PlaceRound(CDatabase* pDb, int nEventId, int nRound, ETieBreaks eTieBreaks, CLock* pLock);
// The same rows as a plain list.
std::vector<CResult*> PlaceRoundRows(CDatabase* pDb, int nEventId, int nRound, ETieBreaks eTieBreaks,
                                     CLock* pLock);
// PlaceRound, unless the round's order is kept (see keptscoring.h): then
// the kept order, with nothing written.  A new order is kept, and the
// round's scoring is no longer.
CDataArray<CResult*> ComputePlaces(CDatabase* pDb, int nEventId, int nRound, CLock* pLock,
                                   ETieBreaks eTieBreaks = ETieBreaks::kKeyed);
// The same into the caller's list (emptied first).
inline void ComputePlaces(CDataArray<CResult*>& aOut, CDatabase* pDb, int nEventId, int nRound, CLock* pLock) {
    CDataArray<CResult*> aRows = ComputePlaces(pDb, nEventId, nRound, pLock);
    aOut.RemoveAll(pLock);
    for (int i = 0; i < aRows.GetSize(); ++i) aOut.Add(*aRows.GetAt(i), pLock);
}
