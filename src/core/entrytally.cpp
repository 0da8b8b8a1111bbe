// The meet's entry tally.
#include "core/entrytally.h"

#include <algorithm>
#include <unordered_set>

#include "core/athlete.h"
#include "core/database.h"
#include "core/relayteam.h"

// A copy by value, so a share taken before a change can still be compared with, and taken out
// after, the athlete has changed.
CEntryTally::SAthlete CEntryTally::Of(const CAthlete& athlete) {
    SAthlete share;
    share.nId = athlete.m_nId;
    share.nTeamId = athlete.m_nTeamId;
    share.bHasBib = athlete.m_szBib[0] != 0;
    for (int i = 0; i < athlete.m_aEntries.GetSize(); ++i) {
        const CEntry* pEntry = athlete.m_aEntries.GetAt(i);
        share.aEntries.emplace_back(pEntry->m_nEventId, pEntry->m_nScratched != 0);
    }
    return share;
}

void CEntryTally::Make(CDatabase* pDb, CLock* pLock) {
    *this = CEntryTally();
    int nCursor = -1;
    for (CRelayTeam* p = pDb->GetFirstRelayTeam(&nCursor, pLock); p;
         p = pDb->GetNextRelayTeam(&nCursor, pLock)) {
        if (p->m_entry.m_nScratched) continue;
        // Counted before the event lookup, so a team whose event is gone still counts here but
        // adds no legs. Teams of any round add legs.
        if (p->m_nRound == -1) ++m_mapRelays[p->m_nEventId];
        if (!pDb->GetEvent(p->m_nEventId, pLock)) continue;
        const int nLegs = pDb->RelayLegsOf(*p, pLock);
        for (int i = 0; i < nLegs; ++i)
            if (p->m_anMembers[i] > 0) ++m_mapRelayLegs[p->m_anMembers[i]];
    }
    // Athletes come second because Count reads the finished relay legs for those with neither a
    // bib nor an active entry.
    nCursor = -1;
    for (CAthlete* p = pDb->GetFirstAthlete(&nCursor, pLock); p; p = pDb->GetNextAthlete(&nCursor, pLock))
        Count(Of(*p), 1);
}

// The before share must equal what was last counted for this athlete, or the totals drift.
void CEntryTally::Replace(const SAthlete& before, const SAthlete& after) {
    if (before == after) return;
    Count(before, -1);
    Count(after, 1);
}

const std::vector<int>* CEntryTally::Entrants(int nEventId) const {
    const auto it = m_mapEntrants.find(nEventId);
    // Count leaves an emptied list in the map, so empty is treated like absent.
    return it == m_mapEntrants.end() || it->second.empty() ? nullptr : &it->second;
}

void CEntryTally::Count(const SAthlete& athlete, int nSign) {
    m_mapTeams[athlete.nTeamId] += nSign;
    int nActive = 0;
    std::unordered_set<int> setEvents;
    for (const auto& [nEventId, bScratched] : athlete.aEntries) {
        if (!bScratched) {
            m_mapEntries[nEventId] += nSign;
            ++nActive;
        }
        // Two unscratched entries into event 5 add 2 to its entries, but the athlete's id is
        // listed once. The scratched flag plays no part in the list.
        if (!setEvents.insert(nEventId).second) continue;
        std::vector<int>& anIds = m_mapEntrants[nEventId];
        // The binary search relies on the ids being in rising order, and inserting at its result
        // keeps them so.
        const auto at = std::lower_bound(anIds.begin(), anIds.end(), athlete.nId);
        if (nSign > 0)
            anIds.insert(at, athlete.nId);
        else if (at != anIds.end() && *at == athlete.nId)
            anIds.erase(at);
    }
    int nCounted = 0;
    int nLacking = 0;
    if (athlete.bHasBib) {
        nCounted = 1;
    } else if (nActive > 0) {
        nCounted = nLacking = 1;
    } else {
        // With no bib and no active entry, two relay legs add 2 to both totals; no legs add
        // nothing. A bib would add 1 to considered and 0 to missing.
        nCounted = nLacking = Find(m_mapRelayLegs, athlete.nId);
    }
    m_nConsidered += nSign * nCounted;
    m_nMissing += nSign * nLacking;
}
