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
// total and place (totals equal to the three decimals the pages print share
// a place: 1, 2, 2, 4), summed from
// the team score lines once every stale round is scored again.  The values
// come with the list, so that pages in a shared hold write nothing; the
// team records' standing fields (saved with the meet) are written only
// where the hold may write.
std::vector<STeamStanding> GetTeamStandings(CDatabase* pDb, int nGender, int nDivision, CLock* pLock);
// The events of that gender and division that give the standings points:
// their scoring round is complete, scored and has results, once every
// stale round is scored again; a combined event counts once.  A
// cross-country race scores its teams on its own (crosscountry.h) and
// never counts; a road race counts as every other event.
int CountScoredEvents(CDatabase* pDb, int nGender, int nDivision, CLock* pLock);
// An event of the standings whose scoring round has results but is not
// complete: it gives no points until its rows without a mark or a status
// have one (a road race: its lines that count no runner, but for the
// cleared ones).
struct SWaitingEvent {
    int m_nEventId;
    int m_nRowsWithoutMark;
};
// Those events of that gender and division, in event order.
std::vector<SWaitingEvent> GetWaitingEvents(CDatabase* pDb, int nGender, int nDivision, CLock* pLock);
