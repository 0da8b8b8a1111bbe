// Team entry fees: the counting of athletes, entries and relay teams.
#include "core/teamfees.h"

#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/athlete.h"
#include "core/database.h"
#include "core/entry.h"
#include "core/event.h"
#include "core/meet.h"
#include "core/relayteam.h"

// Counts what each team owes fees for, without adding up money. CRelayPlaces first walks the relay
// teams once, so that each athlete's relay places become map lookups; CountAthleteFees then checks
// one athlete against the round 0 events, and relay teams are counted in a separate walk. Counts
// are added to the caller's STeamFeeCounts, which must therefore start at zero. CountAllTeamFees
// runs these steps for the whole meet, and CountTeamFees picks one team from its result.
bool IsFeeSet(float fAmount) { return static_cast<double>(fAmount) + 0.0099 >= 0.01; }

// The map keeps pointers to the meet's relay team records, and TeamOf reads through them, so the
// object must not be used after those records move or go away.
CRelayPlaces::CRelayPlaces(CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    // In stored order, as FindRelayTeamOfAthlete walks them.
    for (int i = 0; i < pMeet->m_aRelayTeams.GetSize(); ++i) {
        const CRelayTeam* p = pMeet->m_aRelayTeams.GetAt(i);
        if (pMeet->GetRelayTeam(p->m_nId, &lock) != p) continue;  // not reachable by its id
        const int nLegs = pMeet->RelayLegsOf(*p, &lock);
        for (int nLeg = 0; nLeg < nLegs; ++nLeg) {
            const int nAthleteId = p->m_anMembers[nLeg];
            if (nAthleteId <= 0) continue;  // an empty leg
            m_setHolders.insert(nAthleteId);
            // A new key starts with a null team, but one of the branches below fills it at once,
            // so TeamOf never finds an empty choice. Teams met with rounds 2, 0, 0, -1 give the
            // round 2 team, then the first round 0 team, which the second does not replace because
            // the test is strict, and finally the -1 team.
            SChoice& choice = m_mapChoice[Key(p->m_nEventId, nAthleteId)];
            if (choice.bEveryRound) continue;
            if (p->m_nRound == -1) {
                choice.pTeam = p;
                choice.bEveryRound = true;
            } else if (!choice.pTeam || p->m_nRound < choice.pTeam->m_nRound) {
                choice.pTeam = p;
            }
        }
    }
}

int CRelayPlaces::TeamOf(int nEventId, int nAthleteId) const {
    const auto it = m_mapChoice.find(Key(nEventId, nAthleteId));
    return it == m_mapChoice.end() ? 0 : it->second.pTeam->m_nId;
}

bool IsFeeAthlete(CAthlete* pAthlete, const CRelayPlaces& places, CLock* pLock) {
    CLock lock(pLock, -1);
    return pAthlete->HasEntry(0, &lock, true) || places.HoldsAny(pAthlete->m_nId);
}

bool CountAthleteFees(CDatabase* pMeet, CAthlete* pAthlete, const CTeamCostSettings& costs,
                      const CDataArray<SEventRound>& aRounds, const CRelayPlaces& places,
                      STeamFeeCounts* pCounts, std::vector<SFeeEntry>* pEntries, CLock* pLock) {
    CLock lock(pLock, -1);
    const bool bSkipScratched = costs.m_nNoScratchFee != 0;
    const int nGender = pAthlete->m_nGender;
    const bool bGendered = nGender == 1 || nGender == 2;
    // Two flags, because counting and charging can happen at different events. With scratched
    // entries free, an athlete scratched in the first event and active in the second is counted at
    // the first and charged at the second: two participations, one of them charged.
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
            const int nRelayTeam = places.TeamOf(pEvent->m_nId, pAthlete->m_nId);
            if (nRelayTeam == 0) continue;
            const CRelayTeam* pRelayTeam = pMeet->GetRelayTeam(nRelayTeam, &lock);
            entry.m_bRelay = true;
            entry.m_nRelayTeamId = nRelayTeam;
            entry.m_nSlot = pMeet->GetRelayTeamSlotOfAthlete(nRelayTeam, pAthlete->m_nId, &lock);
            entry.m_cLetter = pRelayTeam ? pRelayTeam->m_cLetter : 'A';
            // Without a relay team record the place passes as not scratched, so the athlete can
            // still be charged for it.
            entry.m_bScratched = pRelayTeam && pRelayTeam->m_entry.m_nScratched != 0;
            ++pCounts->m_nRelayPlaces;
        } else {
            if (!pAthlete->HasEntry(pEvent->m_nId, &lock, true)) continue;
            const CEntry* pEntry = pAthlete->FindEntry(pEvent->m_nId, &lock);
            entry.m_bScratched = pEntry && pEntry->m_nScratched != 0;
            ++pCounts->m_nParticipations;
            // Gender 1 goes to index 0 and gender 2 to index 1; bGendered keeps other values from
            // indexing outside the array.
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

namespace {

// One relay team's part of its team's counts; seen holds the (team, event,
// letter) triples counted before.
void CountRelayTeamFee(CDatabase* pMeet, const CRelayTeam& team, bool bSkipScratched,
                       std::set<std::tuple<int, int, char>>* pSeen, STeamFeeCounts* pCounts, CLock* pLock) {
    const CEvent* pEvent = pMeet->GetEvent(team.m_nEventId, pLock);
    if (!pEvent || !pEvent->IsType(ET_RELAY)) return;
    // The triple is stored before the scratch test, so the first record alone decides the charge.
    // If letter A is scratched in its first record and scratched entries are free, a later A
    // record of the same event adds nothing.
    if (!pSeen->insert({team.m_nTeamId, team.m_nEventId, team.m_cLetter}).second) return;
    ++pCounts->m_nRelayTeams;
    if (!(team.m_entry.m_nScratched != 0 && bSkipScratched)) ++pCounts->m_nChargedRelayTeams;
}

}  // namespace

void CountTeamRelayFees(CDatabase* pMeet, int nTeamId, const CTeamCostSettings& costs, STeamFeeCounts* pCounts,
                        CLock* pLock) {
    CLock lock(pLock, -1);
    // Relay teams of one letter in one event (one per round, say) are one
    // team: the first in id order speaks for them.
    std::set<std::tuple<int, int, char>> seen;
    int nCursor = -1;
    for (CRelayTeam* p = pMeet->GetFirstRelayTeam(&nCursor, &lock); p; p = pMeet->GetNextRelayTeam(&nCursor, &lock))
        if (p->m_nTeamId == nTeamId) CountRelayTeamFee(pMeet, *p, costs.m_nNoScratchFee != 0, &seen, pCounts, &lock);
}

std::unordered_map<int, STeamFeeCounts> CountAllTeamFees(CDatabase* pMeet, const CTeamCostSettings& costs,
                                                         CLock* pLock) {
    CLock lock(pLock, -1);
    std::unordered_map<int, STeamFeeCounts> mapCounts;
    const CDataArray<SEventRound> aRounds = pMeet->GetEventRoundList(0, &lock);
    const CRelayPlaces places(pMeet, &lock);
    for (int i = 0; i < pMeet->m_aAthletes.GetSize(); ++i) {
        CAthlete* pAthlete = pMeet->m_aAthletes.GetAt(i);
        // When two records share an id, the one that the lookup returns is counted and the other
        // is passed over.
        if (pMeet->GetAthlete(pAthlete->m_nId, &lock) != pAthlete) continue;  // not reachable by its id
        if (!IsFeeAthlete(pAthlete, places, &lock)) continue;
        // Indexing the map creates a zeroed record for a team met for the first time.
        CountAthleteFees(pMeet, pAthlete, costs, aRounds, places, &mapCounts[pAthlete->m_nTeamId], nullptr, &lock);
    }
    // One set serves all teams, since the team id is part of the triple.
    std::set<std::tuple<int, int, char>> seen;
    int nCursor = -1;
    for (CRelayTeam* p = pMeet->GetFirstRelayTeam(&nCursor, &lock); p; p = pMeet->GetNextRelayTeam(&nCursor, &lock))
        CountRelayTeamFee(pMeet, *p, costs.m_nNoScratchFee != 0, &seen, &mapCounts[p->m_nTeamId], &lock);
    return mapCounts;
}

// Counts the whole meet to answer for one team, so a caller that needs several teams does better
// with one CountAllTeamFees. A team id that is not in the map gets zero counts.
STeamFeeCounts CountTeamFees(CDatabase* pMeet, int nTeamId, const CTeamCostSettings& costs, CLock* pLock) {
    const std::unordered_map<int, STeamFeeCounts> mapCounts = CountAllTeamFees(pMeet, costs, pLock);
    const auto it = mapCounts.find(nTeamId);
    return it == mapCounts.end() ? STeamFeeCounts() : it->second;
}
