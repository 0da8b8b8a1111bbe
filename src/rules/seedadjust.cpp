// ApplySeedingGrid: a hand-adjusted seeding grid applied to a round's rows.
#include "rules/seedadjust.h"

#include <algorithm>
#include <vector>

#include "core/database.h"
#include "core/exportid.h"
#include "rules/seeding.h"

namespace {

// A round that holds rows of the adjusted round: a host's guests' rounds at
// the same index, else the round itself.
struct SRowRound {
    CEvent* pEvent;
    CRound* pRound;
};

std::vector<SRowRound> RowRounds(CDatabase* pMeet, const CEvent* pEvent, int nRound, CLock* pLock) {
    std::vector<SRowRound> aOut;
    CDataArray<CEvent*> aEvents = pMeet->GetCombinedEvents(pEvent->m_nId, nRound, pLock);
    for (int i = 0; i < aEvents.GetSize(); ++i) {
        CEvent* p = *aEvents.GetAt(i);
        if (CRound* pRound = p->GetRound(nRound, pLock)) aOut.push_back({p, pRound});
    }
    return aOut;
}

int CompetitorId(const CEvent* pEvent, const CResult* pRow) {
    return pEvent->IsType(ET_RELAY) ? pRow->m_nRelayTeamId : pRow->m_nAthleteId;
}

// The competitor's row and the event whose round holds it; null when none.
CResult* FindCompetitorRow(const std::vector<SRowRound>& aRounds, const CEvent* pEvent, int nId,
                           CEvent** ppRowEvent) {
    for (const SRowRound& rr : aRounds)
        for (int i = 0; i < rr.pRound->m_aResults.GetSize(); ++i) {
            CResult* pRow = rr.pRound->m_aResults.GetAt(i);
            if (CompetitorId(pEvent, pRow) == nId) {
                *ppRowEvent = rr.pEvent;
                return pRow;
            }
        }
    return nullptr;
}

// A new relay team of team nTeamId in the event (the next free letter);
// its id, or 0 when the team does not exist.
int AddNewRelayTeam(CDatabase* pMeet, const CEvent* pEvent, int nTeamId, CLock* pLock) {
    if (!pMeet->GetTeam(nTeamId, pLock)) return 0;
    CRelayTeam relay;
    relay.m_nTeamId = nTeamId;
    relay.m_nEventId = pEvent->m_nId;
    CRelayTeam* pRelay = pMeet->AddRelayTeam(relay, pLock);
    if (!pRelay) return 0;
    pRelay->m_entry.m_nEventId = pEvent->m_nId;
    pRelay->m_entry.m_nOwnerId = pRelay->m_nId;
    pRelay->m_entry.m_nRelayTeamId = pRelay->m_nId;
    return pRelay->m_nId;
}

// Whether the id names a competitor of the event: a relay team in a relay
// event, else an athlete.
bool CompetitorExists(CDatabase* pMeet, const CEvent* pEvent, int nId, CLock* pLock) {
    return pEvent->IsType(ET_RELAY) ? pMeet->GetRelayTeam(nId, pLock) != nullptr
                                    : pMeet->GetAthlete(nId, pLock) != nullptr;
}

// One listed competitor: moves its row, or adds one, and unscratches it.
// True when the round changed.
bool ApplyListedCompetitor(CDatabase* pMeet, CEvent* pEvent, int nRound, const std::vector<SRowRound>& aRounds,
                           int nId, int nHeat, int nLane, CLock* pLock) {
    bool bChanged = false;
    CEvent* pRowEvent = nullptr;
    if (CResult* pRow = FindCompetitorRow(aRounds, pEvent, nId, &pRowEvent)) {
        if (pRow->m_nHeat != nHeat || pRow->m_nLane != nLane) {
            pRow->m_nHeat = nHeat;
            pRow->m_nLane = nLane;
            bChanged = true;
        }
    } else {
        if (!CompetitorExists(pMeet, pEvent, nId, pLock)) return false;
        CResult row;
        if (pEvent->IsType(ET_RELAY))
            row.m_nRelayTeamId = nId;
        else
            row.m_nAthleteId = nId;
        row.m_nHeat = nHeat;
        row.m_nLane = nLane;
        // Where seeding would put it: a host's rows live in its guests' rounds.
        if (!pEvent->m_bCombinedHost) {
            pEvent->GetRound(nRound, pLock)->m_aResults.Add(row, pLock);
            bChanged = true;
        } else {
            bChanged = PlaceHostedRow(pMeet, pEvent, nRound, row, pLock);
        }
        FindCompetitorRow(aRounds, pEvent, nId, &pRowEvent);
    }
    CEntry* pEntry = pMeet->GetEntry(nId, (pRowEvent ? pRowEvent : pEvent)->m_nId, nRound, pLock);
    if (pEntry && pEntry->m_nScratched) {
        pEntry->m_nScratched = 0;
        bChanged = true;
    }
    return bChanged;
}

// Removes the rows of competitors neither listed nor new, scratching their
// entries.  True when a row went.
bool RemoveUnlisted(CDatabase* pMeet, const CEvent* pEvent, int nRound, const std::vector<SRowRound>& aRounds,
                    const std::vector<int>& anKept, CLock* pLock) {
    bool bChanged = false;
    for (const SRowRound& rr : aRounds) {
        for (int i = 0; i < rr.pRound->m_aResults.GetSize();) {
            const int nId = CompetitorId(pEvent, rr.pRound->m_aResults.GetAt(i));
            if (std::find(anKept.begin(), anKept.end(), nId) != anKept.end()) {
                ++i;
                continue;
            }
            if (CEntry* pEntry = pMeet->GetEntry(nId, rr.pEvent->m_nId, nRound, pLock)) pEntry->m_nScratched = 1;
            rr.pRound->m_aResults.RemoveAt(i, pLock);
            bChanged = true;
        }
    }
    return bChanged;
}

}  // namespace


bool ApplySeedingGrid(CDatabase* pMeet, CEvent* pEvent, int nRound, const std::vector<SGridBox>& aBoxes,
                      CLock* pLock) {
    CLock lock(pLock, -1);
    const std::vector<SRowRound> aRounds = RowRounds(pMeet, pEvent, nRound, &lock);
    bool bChanged = false;
    std::vector<int> anKept;  // the listed ids and the new relay teams' ids
    for (const SGridBox& box : aBoxes) {
        int nId = box.nId;
        if (nId < 0) {
            // A relay team of team -id, chosen in the pop-up.
            if (!InSeedingGrid(box.nHeat) || !InSeedingGrid(box.nLane)) continue;
            nId = AddNewRelayTeam(pMeet, pEvent, NegatedId(nId), &lock);
        }
        if (nId <= 0) continue;
        anKept.push_back(nId);
        // A box outside the grid moves nothing, but its competitor stays.
        if (!InSeedingGrid(box.nHeat) || !InSeedingGrid(box.nLane)) continue;
        if (ApplyListedCompetitor(pMeet, pEvent, nRound, aRounds, nId, box.nHeat, box.nLane, &lock)) bChanged = true;
    }
    if (RemoveUnlisted(pMeet, pEvent, nRound, aRounds, anKept, &lock)) bChanged = true;
    return bChanged;
}

void ClearSeedingGrid(CDatabase* pMeet, CEvent* pEvent, int nRound, CLock* pLock) {
    CLock lock(pLock, -1);
    for (const SRowRound& rr : RowRounds(pMeet, pEvent, nRound, &lock)) {
        rr.pRound->m_aResults.RemoveAll(&lock);
        rr.pRound->ClearStatus();
    }
    if (CRound* pRound = pEvent->GetRound(nRound, &lock)) pRound->ClearStatus();
}
