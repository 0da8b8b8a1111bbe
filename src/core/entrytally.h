// CEntryTally: what the meet's athletes and relay teams add up to, kept
// between changes so that a count after a change costs what the change
// touched: each team's athletes, each event's entries and entrants, and
// who lacks a bib.  Made by walking every athlete and relay team; the
// changes that keep it (see CDatabase::GetEntryTally) take one athlete out
// and put it back as it now stands.
#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

class CAthlete;
class CDatabase;
class CLock;

class CEntryTally {
public:
    // What one athlete adds to the tally.
    struct SAthlete {
        int nId = 0;
        int nTeamId = 0;
        bool bHasBib = false;
        std::vector<std::pair<int, bool>> aEntries;  // event id, scratched; in the athlete's order
        bool operator==(const SAthlete&) const = default;
    };
    static SAthlete Of(const CAthlete& athlete);

    // Made afresh from every athlete, relay team and event of the meet.
    void Make(CDatabase* pDb, CLock* pLock);
    // Takes the athlete out as it stood (before) and puts it back as it
    // stands (after); the relay teams it runs for stay as they were.
    void Replace(const SAthlete& before, const SAthlete& after);

    // The athletes whose team is this one.
    int TeamAthletes(int nTeamId) const { return Find(m_mapTeams, nTeamId); }
    // The entries into the event that are not scratched (an athlete entered
    // twice counts twice), whether the event exists or not.
    int EventEntries(int nEventId) const { return Find(m_mapEntries, nEventId); }
    // The event's relay teams for every round that are not scratched.
    int EventRelays(int nEventId) const { return Find(m_mapRelays, nEventId); }
    // The ids of the athletes with an entry into the event (scratched ones
    // too), rising (the order the meet walks them in); null when none.
    const std::vector<int>* Entrants(int nEventId) const;
    // Who CDatabase::CountAthletesWithoutBibs considers, and of them who
    // has no bib: each athlete with a bib, each without one but with an
    // entry not scratched, and for every leg an athlete without either runs
    // for a relay team that is not scratched, once per leg.
    int Considered() const { return m_nConsidered; }
    int Missing() const { return m_nMissing; }

private:
    static int Find(const std::unordered_map<int, int>& map, int nKey) {
        const auto it = map.find(nKey);
        return it == map.end() ? 0 : it->second;
    }
    // Adds the athlete's share once (nSign 1), or takes it away (-1).
    void Count(const SAthlete& athlete, int nSign);

    std::unordered_map<int, int> m_mapTeams;
    std::unordered_map<int, int> m_mapEntries;
    std::unordered_map<int, int> m_mapRelays;
    std::unordered_map<int, std::vector<int>> m_mapEntrants;
    // Per athlete id, the legs it runs for relay teams that are not
    // scratched and whose event exists (the first relay-legs member slots).
    std::unordered_map<int, int> m_mapRelayLegs;
    int m_nConsidered = 0;
    int m_nMissing = 0;
};
