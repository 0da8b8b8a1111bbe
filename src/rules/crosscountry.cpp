// Cross-country and road-race finishes: runners, places and team scores.
#include "rules/crosscountry.h"

#include <unordered_set>

#include "core/database.h"

namespace {

// One team of the race's team counter list.
struct SIdCount {
    int nId = 0;     // team id
    int nCount = 0;  // counted runners of the team so far
};

// The index of the pair with that team id, appending {id, 0} when none has it.
int FindOrAddPair(int nId, CDataArray<SIdCount>& aList, CLock* pLock) {
    for (int i = 0; i < aList.GetSize(); ++i)
        if (aList.GetAt(i)->nId == nId) return i;
    SIdCount pair;
    pair.nId = nId;
    aList.Add(pair, pLock);
    return aList.GetSize() - 1;
}

// Finds each line's runner by bib and gives it its status and team count.
void RecomputeFinishLines(CDatabase* pMeet, const CEvent* pEvent, CRound* pRound, CDataArray<SIdCount>& aTeams,
                          CLock* pLock) {
    int nPrev = 0;
    std::unordered_set<int> setFound;  // the runners of the lines before
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        CResult* pRow = pRound->m_aResults.GetAt(i);
        pRow->m_nPlace = 0;
        pRow->m_fPoints = 0.0f;
        pRow->m_nAthleteId = 0;
        pRow->m_nTeamSlot = -1;
        pRow->m_nTeamPosition = 0;
        pRow->m_nFinishStatus = kAthleteSeedOk;
        const int nTime = pRow->m_markResult.m_nValue;
        if (nTime != 0 && nTime < nPrev) pRow->m_nFinishStatus |= kAthleteSeedBadTime;
        nPrev = nTime;

        CAthlete* pAthlete = pMeet->GetAthleteByBib(pRow->m_nBib, pLock);
        if (!pAthlete) {
            pRow->m_nFinishStatus = (pRow->m_nFinishStatus & ~kAthleteSeedOk) | kAthleteSeedNotRegistered;
            continue;
        }
        pRow->m_nAthleteId = pAthlete->m_nId;
        const bool bDuplicate = !setFound.insert(pAthlete->m_nId).second;
        if (bDuplicate) pRow->m_nFinishStatus = (pRow->m_nFinishStatus & ~kAthleteSeedOk) | kAthleteSeedDuplicate;
        if (!pAthlete->HasEntry(pEvent->m_nId, pLock, true)) {
            pRow->m_nFinishStatus = (pRow->m_nFinishStatus & ~kAthleteSeedOk) | kAthleteSeedWrongRace;
        } else if (!bDuplicate) {
            const CTeam* pTeam = pMeet->GetTeam(pAthlete->m_nTeamId, pLock);
            if (pTeam && !pTeam->m_nNonScoring) {
                const int nSlot = FindOrAddPair(pTeam->m_nId, aTeams, pLock);
                pRow->m_nTeamSlot = nSlot;
                pRow->m_nTeamPosition = ++aTeams.GetAt(nSlot)->nCount;
            }
        }
    }
}

}  // namespace

void ScoreFinishLines(CDatabase* pMeet, const CEvent* pEvent, CRound* pRound, CLock* pLock) {
    CDataArray<SIdCount> aTeams;
    RecomputeFinishLines(pMeet, pEvent, pRound, aTeams, pLock);
    int nPlace = 0;
    int nScore = 0;
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        CResult* pRow = pRound->m_aResults.GetAt(i);
        if (!(pRow->m_nFinishStatus & kAthleteSeedOk)) continue;
        pRow->m_nPlace = ++nPlace;
        const SIdCount* pTeam = aTeams.GetAt(pRow->m_nTeamSlot);
        if (pTeam && pTeam->nCount >= pEvent->m_nCcScoringPlaces &&
            pRow->m_nTeamPosition <= pEvent->m_nCcDisplacingPlaces)
            pRow->m_fPoints = static_cast<float>(++nScore);
    }
}
