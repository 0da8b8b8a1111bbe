// Team entry fees: the counting of athletes, entries and relay teams.
#include "core/teamfees.h"

#include <set>
#include <utility>

#include "core/athlete.h"
#include "core/database.h"
#include "core/entry.h"
#include "core/event.h"
#include "core/meet.h"
#include "core/relayteam.h"

bool IsFeeSet(float fAmount) { return static_cast<double>(fAmount) + 0.0099 >= 0.01; }

bool IsFeeAthlete(CDatabase* pMeet, CAthlete* pAthlete, CLock* pLock) {
    CLock lock(pLock, -1);
    return pAthlete->HasEntry(0, &lock, true) || pMeet->IsOnRelayTeam(0, pAthlete->m_nId, &lock, true);
}

bool CountAthleteFees(CDatabase* pMeet, CAthlete* pAthlete, const CTeamCostSettings& costs,
                      const CDataArray<SEventRound>& aRounds, STeamFeeCounts* pCounts,
                      std::vector<SFeeEntry>* pEntries, CLock* pLock) {
    CLock lock(pLock, -1);
    const bool bSkipScratched = costs.m_nNoScratchFee != 0;
    const int nGender = pAthlete->m_nGender;
    const bool bGendered = nGender == 1 || nGender == 2;
    bool bCounted = false;
    bool bCharged = false;
    for (int i = 0; i < aRounds.GetSize(); ++i) {
        const SEventRound& pair = *aRounds.GetAt(i);
        if (pair.m_nRound != 0) continue;  // each event once
        CEvent* pEvent = pMeet->GetEvent(pair.m_nEventId, &lock);
        if (!pEvent || pEvent->m_bCombinedHost) continue;

        SFeeEntry entry;
        entry.m_nEventId = pEvent->m_nId;
        if (pEvent->IsType(ET_RELAY)) {
            const int nRelayTeam = pMeet->FindRelayTeamOfAthlete(pEvent->m_nId, pAthlete->m_nId, &lock, true);
            if (nRelayTeam == 0) continue;
            const CRelayTeam* pRelayTeam = pMeet->GetRelayTeam(nRelayTeam, &lock);
            entry.m_bRelay = true;
            entry.m_nRelayTeamId = nRelayTeam;
            entry.m_nSlot = pMeet->GetRelayTeamSlotOfAthlete(nRelayTeam, pAthlete->m_nId, &lock);
            entry.m_cLetter = pRelayTeam ? pRelayTeam->m_cLetter : 'A';
            entry.m_bScratched = pRelayTeam && pRelayTeam->m_entry.m_nScratched != 0;
            ++pCounts->m_nRelayPlaces;
        } else {
            if (!pAthlete->HasEntry(pEvent->m_nId, &lock, true)) continue;
            const CEntry* pEntry = pAthlete->FindEntry(pEvent->m_nId, &lock);
            entry.m_bScratched = pEntry && pEntry->m_nScratched != 0;
            ++pCounts->m_nParticipations;
            if (bGendered) ++pCounts->m_anParticipations[nGender - 1];
            if (!(entry.m_bScratched && bSkipScratched)) ++pCounts->m_nChargedParticipations;
        }

        if (!bCounted) {
            bCounted = true;
            ++pCounts->m_nAthletes;
            if (bGendered) ++pCounts->m_anAthletes[nGender - 1];
        }
        if (!bCharged && !(entry.m_bScratched && bSkipScratched)) {
            bCharged = true;
            ++pCounts->m_nChargedAthletes;
        }
        if (pEntries) pEntries->push_back(entry);
    }
    return bCounted;
}

void CountTeamRelayFees(CDatabase* pMeet, int nTeamId, const CTeamCostSettings& costs, STeamFeeCounts* pCounts,
                        CLock* pLock) {
    CLock lock(pLock, -1);
    const bool bSkipScratched = costs.m_nNoScratchFee != 0;
    // Relay teams of one letter in one event (one per round, say) are one
    // team: the first in id order speaks for them.
    std::set<std::pair<int, char>> seen;
    int nCursor = -1;
    for (CRelayTeam* p = pMeet->GetFirstRelayTeam(&nCursor, &lock); p; p = pMeet->GetNextRelayTeam(&nCursor, &lock)) {
        if (p->m_nTeamId != nTeamId) continue;
        const CEvent* pEvent = pMeet->GetEvent(p->m_nEventId, &lock);
        if (!pEvent || !pEvent->IsType(ET_RELAY)) continue;
        if (!seen.insert({p->m_nEventId, p->m_cLetter}).second) continue;
        ++pCounts->m_nRelayTeams;
        if (!(p->m_entry.m_nScratched != 0 && bSkipScratched)) ++pCounts->m_nChargedRelayTeams;
    }
}

STeamFeeCounts CountTeamFees(CDatabase* pMeet, int nTeamId, const CTeamCostSettings& costs, CLock* pLock) {
    CLock lock(pLock, -1);
    STeamFeeCounts counts;
    const CDataArray<SEventRound> aRounds = pMeet->GetEventRoundList(0, &lock);
    for (int i = 0; i < pMeet->m_aAthletes.GetSize(); ++i) {
        CAthlete* pAthlete = pMeet->m_aAthletes.GetAt(i);
        if (pMeet->GetAthlete(pAthlete->m_nId, &lock) != pAthlete) continue;  // not reachable by its id
        if (pAthlete->m_nTeamId != nTeamId || !IsFeeAthlete(pMeet, pAthlete, &lock)) continue;
        CountAthleteFees(pMeet, pAthlete, costs, aRounds, &counts, nullptr, &lock);
    }
    CountTeamRelayFees(pMeet, nTeamId, costs, &counts, &lock);
    return counts;
}
