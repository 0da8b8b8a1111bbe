// UnseedRound: a seeded round emptied again.
#include "rules/unseeding.h"

#include "core/database.h"

namespace {

// Removes every row of the round from its end; with bUnscratch the row's
// athlete entry (or relay team entry) for the event is unscratched first.
void EmptyRound(CDatabase* pMeet, const CEvent* pEvent, CRound* pRound, bool bUnscratch, CLock* pLock) {
    while (pRound->m_aResults.GetSize() > 0) {
        const int nLast = pRound->m_aResults.GetSize() - 1;
        const CResult* pRow = pRound->m_aResults.GetAt(nLast);
        if (bUnscratch) {
            if (CAthlete* pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, pLock))
                if (CEntry* pEntry = pAthlete->FindEntry(pEvent->m_nId, pLock))
                    pMeet->SetEntryScratched(pAthlete, pEntry, 0);
            if (CRelayTeam* pRelay = pMeet->GetRelayTeam(pRow->m_nRelayTeamId, pLock))
                pMeet->SetEntryScratched(pRelay, 0);
        }
        pRound->m_aResults.RemoveAt(nLast, pLock);
    }
    pRound->ClearStatus();
    pRound->m_nHostEventId = 0;
}

}  // namespace

bool UnseedRound(CDatabase* pMeet, int nEventId, int nRound, CLock* pLock) {
    CLock lock(pLock, -1);
    CEvent* pNamed = pMeet->GetEvent(nEventId, &lock);
    if (!pNamed || !pNamed->GetRound(nRound, &lock)) return false;

    CDataArray<CEvent*> aEvents = pMeet->GetCombinedEvents(nEventId, nRound, &lock);
    for (int i = 0; i < aEvents.GetSize(); ++i) {
        CEvent* pEvent = *aEvents.GetAt(i);
        // A sectioned race keeps its sections in round 0 and its open
        // sections in round 1.
        const bool bSectioned = pEvent->IsType(ET_SECTIONED);
        CRound* pRound = pEvent->GetRound(bSectioned ? 0 : nRound, &lock);
        if (!pRound) continue;
        EmptyRound(pMeet, pEvent, pRound, true, &lock);
        if (bSectioned)
            if (CRound* pOpen = pEvent->GetRound(1, &lock)) EmptyRound(pMeet, pEvent, pOpen, false, &lock);
    }
    if (pNamed->m_bCombinedHost) pMeet->DeleteEvent(nEventId, &lock);
    return true;
}
