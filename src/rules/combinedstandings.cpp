// Combined-event standings over the parts so far.
#include "rules/combinedstandings.h"

#include <unordered_map>

#include "core/athlete.h"
#include "core/database.h"
#include "core/event.h"
#include "core/result.h"
#include "core/round.h"
#include "core/shownmarks.h"
#include "rules/roundscoring.h"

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
            const int nValue = RowResult(*pEvent, *pRound, *pRow).m_nValue;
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
