// Team standings: each team's total over the chosen events, its place, and
// the count of scored events, from the teams' score lines.
#pragma once

#include <vector>

#include "core/lock.h"

class CDatabase;
class CTeam;

// The team's points over the events of that gender (1 female, 2 male; 0 or
// 3 all) and division (0 all).
float SumTeamPoints(CDatabase* pDb, CTeam* pTeam, int nGender, int nDivision, CLock* pLock);
// One team's standing: its points over the chosen events and its place.
struct STeamStanding {
    CTeam* m_pTeam;
    float m_fPoints;
    int m_nPlace;
};
// The scoring teams with points, highest first, each with its standing
// total and place (equal totals share a place: 1, 2, 2, 4), summed from
// the team score lines once every stale round is scored again.  The values
// come with the list, so that pages in a shared hold write nothing; the
// team records' standing fields (saved with the meet) are written only
// where the hold may write.
std::vector<STeamStanding> GetTeamStandings(CDatabase* pDb, int nGender, int nDivision, CLock* pLock);
// The scored rounds of scoring events of that gender and division that
// have results, once every stale round is scored again; a combined event
// counts once.  A cross-country race scores its teams on its own
// (crosscountry.h) and never counts.
int CountScoredEvents(CDatabase* pDb, int nGender, int nDivision, CLock* pLock);
