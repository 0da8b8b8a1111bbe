// The kept placing order of a round.
#include "rules/keptscoring.h"

#include <vector>

#include "core/athlete.h"
#include "core/database.h"
#include "core/digest.h"
#include "core/event.h"
#include "core/relayteam.h"
#include "core/result.h"
#include "core/round.h"
#include "core/team.h"

bool IsKept(uint64_t nStamp) { return CLock::InReadOnlyHold() && nStamp == CLock::MeetContentCount(); }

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

namespace {

void AddMarks(CDigest& digest, const CDataArray<CMark>& aMarks) {
    digest.AddValue(aMarks.GetSize());
    for (int i = 0; i < aMarks.GetSize(); ++i) digest.AddValue(*aMarks.GetAt(i));
}

// The team a row scores for, as scoring finds it: the owner, its team and
// whether that team scores.
void AddRowTeam(CDigest& digest, CDatabase* pDb, const CResult& row, CLock* pLock) {
    int nTeamId = -1;
    if (const CRelayTeam* pRelay = row.m_nRelayTeamId ? pDb->GetRelayTeam(row.m_nRelayTeamId, pLock) : nullptr) {
        digest.AddValue(pRelay);
        nTeamId = pRelay->m_nTeamId;
    }
    if (const CAthlete* pAthlete = pDb->GetAthlete(row.m_nAthleteId, pLock)) {
        digest.AddValue(pAthlete);
        nTeamId = pAthlete->m_nTeamId;
    }
    const CTeam* pTeam = nTeamId >= 0 ? pDb->GetTeam(nTeamId, pLock) : nullptr;
    digest.AddValue(pTeam);
    digest.AddValue(pTeam ? pTeam->m_nNonScoring : 0);
}

// The runner a race's finish line names by its bib, as the race's scoring
// finds it: the athlete, whether it is entered in the race, and its team.
void AddFinishRunner(CDigest& digest, CDatabase* pDb, const CEvent& event, const CResult& row, CLock* pLock) {
    CAthlete* pAthlete = pDb->GetAthleteByBib(row.m_nBib, pLock);
    digest.AddValue(pAthlete);
    if (!pAthlete) return;
    digest.AddValue(pAthlete->HasEntry(event.m_nId, pLock, true));
    const CTeam* pTeam = pDb->GetTeam(pAthlete->m_nTeamId, pLock);
    digest.AddValue(pTeam);
    digest.AddValue(pTeam ? pTeam->m_nNonScoring : 0);
}

}  // namespace

uint64_t ScoringDigest(CDatabase* pDb, const CEvent& event, const CRound& round, int nRound, CLock* pLock) {
    CDigest digest;
    digest.AddValue(static_cast<const SMeetImage&>(*pDb));
    digest.AddValue(static_cast<const SEventImage&>(event));
    digest.AddValue(event.m_aRounds.GetSize());
    digest.AddValue(static_cast<const SRoundImage&>(round));
    digest.AddValue(round.m_aResults.GetSize());
    for (int i = 0; i < round.m_aResults.GetSize(); ++i) {
        const CResult* pRow = round.m_aResults.GetAt(i);
        digest.AddValue(pRow);
        digest.AddValue(static_cast<const SResultImage&>(*pRow));
        digest.AddValue(static_cast<const SEntryImage&>(pRow->m_entry));
        AddMarks(digest, pRow->m_aAttempts);
        AddMarks(digest, pRow->m_aAttemptWinds);
        AddRowTeam(digest, pDb, *pRow, pLock);
        if (event.IsType(ET_CROSS_COUNTRY)) AddFinishRunner(digest, pDb, event, *pRow, pLock);
    }
    digest.AddValue(round.m_aMarkLists.GetSize());
    for (int i = 0; i < round.m_aMarkLists.GetSize(); ++i) AddMarks(digest, *round.m_aMarkLists.GetAt(i));
    digest.AddValue(round.m_aHeats.GetSize());
    for (int i = 0; i < round.m_aHeats.GetSize(); ++i)
        digest.AddValue(static_cast<const SHeatImage&>(*round.m_aHeats.GetAt(i)));
    const CRound* pNext = event.m_aRounds.GetAt(nRound + 1);
    digest.AddValue(pNext ? pNext->m_nQualify : -1);
    return digest.Value();
}
