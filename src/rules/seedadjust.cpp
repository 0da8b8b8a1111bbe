// ApplySeedingGrid: a hand-adjusted seeding grid applied to a round's rows.
#include "rules/seedadjust.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/database.h"
#include "core/exportid.h"
#include "core/team.h"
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

// Scratches (1) or unscratches (0) the competitor's entry into the event
// for the round, where GetEntry finds it: in round 0 an athlete's own entry
// or a relay team's, which the meet's entry tally counts, in a later round
// the entry of the competitor's row.  True when the flag changed.
bool SetScratched(CDatabase* pMeet, const CEvent* pEvent, int nId, int nRound, int nScratched, CLock* pLock) {
    CEntry* pEntry = pMeet->GetEntry(nId, pEvent->m_nId, nRound, pLock);
    if (!pEntry || pEntry->m_nScratched == nScratched) return false;
    if (nRound > 0)
        pEntry->m_nScratched = nScratched;
    else if (pEvent->IsType(ET_RELAY))
        pMeet->SetEntryScratched(pMeet->GetRelayTeam(nId, pLock), nScratched);
    else
        pMeet->SetEntryScratched(pMeet->GetAthlete(nId, pLock), pEntry, nScratched);
    return true;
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
    pMeet->ForgetEntryTally();  // it counts the event's relay teams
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

// The round that takes a new row of the adjusted round, where seeding would
// put it (a host's rows live in its guests' rounds); null when none does.
CRound* NewRowRound(CDatabase* pMeet, CEvent* pEvent, int nRound, const CResult& row, CLock* pLock) {
    return pEvent->m_bCombinedHost ? HostedRoundFor(pMeet, pEvent, nRound, row, pLock)
                                   : pEvent->GetRound(nRound, pLock);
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
        if (CRound* pTarget = NewRowRound(pMeet, pEvent, nRound, row, pLock)) {
            pTarget->m_aResults.Add(row, pLock);
            bChanged = true;
        }
        FindCompetitorRow(aRounds, pEvent, nId, &pRowEvent);
    }
    if (SetScratched(pMeet, pRowEvent ? pRowEvent : pEvent, nId, nRound, 0, pLock)) bChanged = true;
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
            SetScratched(pMeet, rr.pEvent, nId, nRound, 1, pLock);
            rr.pRound->m_aResults.RemoveAt(i, pLock);
            bChanged = true;
        }
    }
    return bChanged;
}

// A competitor's box as the grid would leave it.
struct SSeat {
    int nId;  // the competitor; 0 for a new relay team
    int nHeat;
    int nLane;
    bool bNewRelay = false;
    int nNewTeam = 0;  // a new relay team's team
};

bool SeatInRounds(const std::vector<SRowRound>& aRounds, const CRound* pRound) {
    return std::any_of(aRounds.begin(), aRounds.end(), [&](const SRowRound& rr) { return rr.pRound == pRound; });
}

// The boxes of the rows that applying the grid would leave, worked out as
// ApplySeedingGrid goes, without changing anything.
std::vector<SSeat> SeatsAfter(CDatabase* pMeet, CEvent* pEvent, int nRound, const std::vector<SRowRound>& aRounds,
                              const std::vector<SGridBox>& aBoxes, CLock* pLock) {
    std::vector<SSeat> aSeats;
    std::unordered_map<int, size_t> mapFirstSeat;  // a competitor's first row, as FindCompetitorRow finds it
    for (const SRowRound& rr : aRounds)
        for (int i = 0; i < rr.pRound->m_aResults.GetSize(); ++i) {
            const CResult* pRow = rr.pRound->m_aResults.GetAt(i);
            const int nId = CompetitorId(pEvent, pRow);
            mapFirstSeat.emplace(nId, aSeats.size());
            aSeats.push_back({nId, pRow->m_nHeat, pRow->m_nLane});
        }
    std::unordered_set<int> setKept;
    for (const SGridBox& box : aBoxes) {
        const bool bInGrid = InSeedingGrid(box.nHeat) && InSeedingGrid(box.nLane);
        if (box.nId < 0) {
            // A new relay team's row goes to the event's own round.
            const int nTeam = NegatedId(box.nId);
            if (bInGrid && pMeet->GetTeam(nTeam, pLock) && SeatInRounds(aRounds, pEvent->GetRound(nRound, pLock)))
                aSeats.push_back({0, box.nHeat, box.nLane, true, nTeam});
            continue;
        }
        if (box.nId == 0) continue;
        setKept.insert(box.nId);
        if (!bInGrid) continue;
        if (auto it = mapFirstSeat.find(box.nId); it != mapFirstSeat.end()) {
            aSeats[it->second].nHeat = box.nHeat;
            aSeats[it->second].nLane = box.nLane;
            continue;
        }
        if (!CompetitorExists(pMeet, pEvent, box.nId, pLock)) continue;
        CResult row;
        (pEvent->IsType(ET_RELAY) ? row.m_nRelayTeamId : row.m_nAthleteId) = box.nId;
        if (!SeatInRounds(aRounds, NewRowRound(pMeet, pEvent, nRound, row, pLock))) continue;
        mapFirstSeat.emplace(box.nId, aSeats.size());
        aSeats.push_back({box.nId, box.nHeat, box.nLane});
    }
    std::erase_if(aSeats, [&](const SSeat& s) { return !s.bNewRelay && !setKept.contains(s.nId); });
    return aSeats;
}

// The competitor as the grid shows it: an athlete's first and last name, a
// relay team's team name and letter.
std::string SeatName(CDatabase* pMeet, const CEvent* pEvent, const SSeat& seat, CLock* pLock) {
    if (seat.bNewRelay) return std::string(TeamNameText(pMeet->GetTeam(seat.nNewTeam, pLock))) + " (new)";
    if (pEvent->IsType(ET_RELAY)) {
        if (const CRelayTeam* pRelay = pMeet->GetRelayTeam(seat.nId, pLock))
            return std::string(TeamNameText(FindCompetitorTeam(pMeet, pRelay->m_nTeamId, pLock))) + " " +
                   (pRelay->m_cLetter ? pRelay->m_cLetter : ' ');
    } else if (const CAthlete* pAthlete = pMeet->GetAthlete(seat.nId, pLock)) {
        return std::string(pAthlete->m_szFirstName) + " " + pAthlete->m_szLastName;
    }
    return "#" + std::to_string(seat.nId);
}

// The first box, by heat and lane, that the seats fill more than once.
std::optional<SGridClash> FirstClash(CDatabase* pMeet, const CEvent* pEvent, std::vector<SSeat> aSeats,
                                     CLock* pLock) {
    std::stable_sort(aSeats.begin(), aSeats.end(), [](const SSeat& a, const SSeat& b) {
        return a.nHeat != b.nHeat ? a.nHeat < b.nHeat : a.nLane < b.nLane;
    });
    for (size_t i = 0; i + 1 < aSeats.size(); ++i) {
        size_t j = i + 1;
        while (j < aSeats.size() && aSeats[j].nHeat == aSeats[i].nHeat && aSeats[j].nLane == aSeats[i].nLane) ++j;
        if (j - i < 2) continue;
        SGridClash clash{aSeats[i].nHeat, aSeats[i].nLane, {}};
        for (size_t k = i; k < j; ++k) clash.asNames.push_back(SeatName(pMeet, pEvent, aSeats[k], pLock));
        return clash;
    }
    return std::nullopt;
}

}  // namespace

SGridApplied ApplySeedingGrid(CDatabase* pMeet, CEvent* pEvent, int nRound, const std::vector<SGridBox>& aBoxes,
                              CLock* pLock) {
    CLock lock(pLock, -1);
    const std::vector<SRowRound> aRounds = RowRounds(pMeet, pEvent, nRound, &lock);
    SGridApplied applied;
    // Two competitors in one box: the whole grid is refused before anything
    // of it is stored.
    applied.clash = FirstClash(pMeet, pEvent, SeatsAfter(pMeet, pEvent, nRound, aRounds, aBoxes, &lock), &lock);
    if (applied.clash) return applied;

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
        if (ApplyListedCompetitor(pMeet, pEvent, nRound, aRounds, nId, box.nHeat, box.nLane, &lock))
            applied.bChanged = true;
    }
    if (RemoveUnlisted(pMeet, pEvent, nRound, aRounds, anKept, &lock)) applied.bChanged = true;
    return applied;
}

void ClearSeedingGrid(CDatabase* pMeet, CEvent* pEvent, int nRound, CLock* pLock) {
    CLock lock(pLock, -1);
    for (const SRowRound& rr : RowRounds(pMeet, pEvent, nRound, &lock)) {
        rr.pRound->m_aResults.RemoveAll(&lock);
        rr.pRound->ClearStatus();
    }
    if (CRound* pRound = pEvent->GetRound(nRound, &lock)) pRound->ClearStatus();
}
