// Team entry fees: who a team is charged for.  The one counting behind the
// team fee report and the printed team rosters; each of them adds the fees
// up itself (in its own order, in single precision) from these counts.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/array.h"
#include "core/comparators.h"
#include "core/lock.h"

class CAthlete;
class CDatabase;
class CRelayTeam;
struct CTeamCostSettings;

// What one team (or one athlete) is counted and charged for.  Gender counts
// are indexed by gender - 1 (0 female, 1 male); athletes of another gender
// count in the totals only.
struct STeamFeeCounts {
    int m_nAthletes = 0;         // athletes who take part in some event
    int m_anAthletes[2] = {};    // ... of each gender
    int m_nChargedAthletes = 0;  // athletes charged the athlete fee
    int m_nParticipations = 0;   // individual event entries, scratched ones too
    int m_anParticipations[2] = {};
    int m_nChargedParticipations = 0;
    int m_nRelayPlaces = 0;        // places on relay teams (athletes, once per relay event)
    int m_nRelayTeams = 0;         // relay teams, once per letter of each relay event
    int m_nChargedRelayTeams = 0;  // ... that are charged
};

// One event an athlete takes part in, in the order of the event-round list
// (for a roster's lines).
struct SFeeEntry {
    int m_nEventId = 0;
    bool m_bRelay = false;
    int m_nRelayTeamId = 0;  // relays: the athlete's relay team
    int m_nSlot = 0;         // relays: the athlete's leg, from 1
    char m_cLetter = 0;      // relays: the relay team's letter ('A' when the record is missing)
    bool m_bScratched = false;
};

// Who holds a place on which relay team (scratched ones too), looked up
// once for the whole meet, so that counting every athlete does not walk
// every relay team for each of them.
class CRelayPlaces {
public:
    CRelayPlaces(CDatabase* pMeet, CLock* pLock);
    // CDatabase::IsOnRelayTeam(0, nAthleteId, .., true).
    bool HoldsAny(int nAthleteId) const { return m_setHolders.count(nAthleteId) != 0; }
    // CDatabase::FindRelayTeamOfAthlete(nEventId, nAthleteId, .., true):
    // the first relay team of every round (-1) holding the athlete, else
    // the first of the lowest round; 0 when none.
    int TeamOf(int nEventId, int nAthleteId) const;

private:
    static uint64_t Key(int nEventId, int nAthleteId) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(nEventId)) << 32) | static_cast<uint32_t>(nAthleteId);
    }
    struct SChoice {
        const CRelayTeam* pTeam = nullptr;
        bool bEveryRound = false;  // pTeam runs every round: no later team replaces it
    };
    std::unordered_set<int> m_setHolders;
    std::unordered_map<uint64_t, SChoice> m_mapChoice;
};

// A fee or limit counts as set from a hundredth of a cent up (the test is
// value + 0.0099 >= 0.01).
bool IsFeeSet(float fAmount);

// True when the athlete counts for fees at all: it has an entry (scratched
// ones too) or holds a place on some relay team.
bool IsFeeAthlete(CAthlete* pAthlete, const CRelayPlaces& places, CLock* pLock);

// Adds one athlete's part to *pCounts: for each round 0 of the list aRounds
// (GetEventRoundList with mask 0) whose event is not a combined-seeding
// host, a relay event where the athlete is on a relay team (a relay place)
// or another event where it has an entry (a participation).  The athlete
// counts once (at its first such event) and is charged the athlete fee once
// (at its first event that is not scratched, or at its first of any kind
// when scratched entries are charged).  The events are appended to
// *pEntries when it is not null.  Returns true when it takes part in some
// event.
bool CountAthleteFees(CDatabase* pMeet, CAthlete* pAthlete, const CTeamCostSettings& costs,
                      const CDataArray<SEventRound>& aRounds, const CRelayPlaces& places,
                      STeamFeeCounts* pCounts, std::vector<SFeeEntry>* pEntries, CLock* pLock);

// Adds the team's relay teams to *pCounts: in each relay event, the first
// relay team (in id order) of each letter counts, and is charged unless
// its entry is scratched and scratched entries are not charged.
void CountTeamRelayFees(CDatabase* pMeet, int nTeamId, const CTeamCostSettings& costs, STeamFeeCounts* pCounts,
                        CLock* pLock);

// The whole team: every athlete of the team that IsFeeAthlete (in stored
// order) through CountAthleteFees, then its relay teams.
STeamFeeCounts CountTeamFees(CDatabase* pMeet, int nTeamId, const CTeamCostSettings& costs, CLock* pLock);
// CountTeamFees of every team at once (one pass over the athletes and the
// relay teams), by team id; a team without athletes or relay teams may be
// missing.
std::unordered_map<int, STeamFeeCounts> CountAllTeamFees(CDatabase* pMeet, const CTeamCostSettings& costs,
                                                         CLock* pLock);
