// The athletes' entries by event.
#include "core/evententryindex.h"

#include <unordered_set>

#include "core/athlete.h"
#include "core/database.h"
#include "core/entry.h"

// Walks the athletes once and files each entry pointer under its event id, so Of needs just one
// map lookup.
CEventEntryIndex::CEventEntryIndex(CDatabase* pDb, CLock* pLock) {
    std::unordered_set<int> setSeen;  // the events of the athlete at hand
    int nCursor = -1;
    for (CAthlete* p = pDb->GetFirstAthlete(&nCursor, pLock); p; p = pDb->GetNextAthlete(&nCursor, pLock)) {
        setSeen.clear();
        for (int i = 0; i < p->m_aEntries.GetSize(); ++i) {
            CEntry* pEntry = p->m_aEntries.GetAt(i);
            // For an athlete with entries in events 5, 7, 5 the third is skipped: the first entry
            // wins.
            if (setSeen.insert(pEntry->m_nEventId).second) m_mapEntries[pEntry->m_nEventId].push_back(pEntry);
        }
    }
}

const std::vector<CEntry*>* CEventEntryIndex::Of(int nEventId) const {
    const auto it = m_mapEntries.find(nEventId);
    // Points into the map, so it must not outlive the index.
    return it == m_mapEntries.end() ? nullptr : &it->second;
}
