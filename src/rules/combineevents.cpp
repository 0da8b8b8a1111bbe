// CombineEvents: one event out of two.
#include "rules/combineevents.h"

#include <strings.h>

#include "core/database.h"

namespace {

bool AreTwins(const CEvent& keep, const CEvent& drop) {
    return &keep != &drop && strcasecmp(keep.m_szCode, drop.m_szCode) == 0 &&
           strcasecmp(keep.m_szName, drop.m_szName) == 0 && keep.m_nGender == drop.m_nGender &&
           keep.m_nDivisionId == drop.m_nDivisionId && keep.m_nRounds == drop.m_nRounds;
}

// Appends copies of the dropped round's rows to the kept round, their heats
// after the kept round's heats.  True when any row was moved.
bool MoveRoundRows(CDatabase* pDb, CEvent* pKeep, CEvent* pDrop, int nRound, CLock* pLock) {
    CRound* pFrom = pDrop->GetRound(nRound, pLock);
    CRound* pTo = pKeep->GetRound(nRound, pLock);
    if (!pFrom || !pTo || pFrom->m_aResults.GetSize() == 0) return false;
    const int nOffset = pDb->GetNextHeatNumber(pKeep->m_nId, nRound, pLock);
    for (int i = 0; i < pFrom->m_aResults.GetSize(); ++i) {
        CResult* pRow = pTo->m_aResults.Add(*pFrom->m_aResults.GetAt(i), pLock);
        // A row without a heat stays without one instead of landing in the
        // kept round's last heat.
        if (pRow->m_nHeat >= 0) pRow->m_nHeat += nOffset;
    }
    // The winds of running heats go with their heats.
    for (int h = 0; h < pFrom->m_aHeatWinds.GetSize(); ++h) {
        const CMark* pWind = pFrom->m_aHeatWinds.GetAt(h);
        if (pWind->m_nValue != 0 || pWind->m_nType != kMarkNone)
            *pTo->m_aHeatWinds.ElementAt(h + nOffset, pLock) = *pWind;
    }
    return true;
}

}  // namespace

bool CombineEvents(CDatabase* pDb, int nKeepId, int nDropId, CLock* pLock) {
    CLock lock(pLock, -1);
    CEvent* pKeep = pDb->GetEvent(nKeepId, &lock);
    CEvent* pDrop = pDb->GetEvent(nDropId, &lock);
    if (!pKeep || !pDrop || !AreTwins(*pKeep, *pDrop)) return false;

    int nCursor = -1;
    for (CAthlete* p = pDb->GetFirstAthlete(&nCursor, &lock); p; p = pDb->GetNextAthlete(&nCursor, &lock))
        for (int i = 0; i < p->m_aEntries.GetSize(); ++i)
            if (p->m_aEntries.GetAt(i)->m_nEventId == nDropId) p->m_aEntries.GetAt(i)->m_nEventId = nKeepId;
    nCursor = -1;
    for (CRelayTeam* p = pDb->GetFirstRelayTeam(&nCursor, &lock); p;
         p = pDb->GetNextRelayTeam(&nCursor, &lock)) {
        if (p->m_nEventId != nDropId) continue;
        p->m_nEventId = nKeepId;
        p->m_entry.m_nEventId = nKeepId;
    }

    for (int r = 0; r < pKeep->m_nRounds; ++r)
        if (MoveRoundRows(pDb, pKeep, pDrop, r, &lock))
            pDb->SetRoundStatus(nKeepId, r, SRoundStatus::kHeatSheetDone, &lock);
    // The merged rounds' results are checked again: the rows and, for a
    // race, the entries its finish lines count by are now the kept event's.
    pDb->UpdateEventDone(nKeepId, &lock);

    pDb->DeleteEvent(nDropId, &lock);
    return true;
}
