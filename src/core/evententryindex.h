// The athletes' entries by event, gathered in one pass over the athletes:
// a page that lists the entries of every event looks them up here instead
// of walking every athlete for each event.
#pragma once

#include <unordered_map>
#include <vector>

class CDatabase;
class CEntry;
class CLock;

class CEventEntryIndex {
public:
    // Valid while no athlete or entry is added or removed.
    CEventEntryIndex(CDatabase* pDb, CLock* pLock);
    // The event's entries, scratched ones too, athletes in the order
    // GetFirstAthlete/GetNextAthlete walk them, each athlete's entry the one
    // CAthlete::FindEntry finds; null when there are none.
    const std::vector<CEntry*>* Of(int nEventId) const;

private:
    std::unordered_map<int, std::vector<CEntry*>> m_mapEntries;
};
