// Place points of a scoring event's last round, within the teams' scorer
// limits, and the teams' score lines they are booked into.
#pragma once

#include <vector>

#include "core/array.h"
#include "core/lock.h"

class CDatabase;
class CEvent;
class CMeet;
class CResult;
class CTeam;

// The scored places of the relay table: its leading non-zero entries, all
// 150 when it has no zero.
int CountRelayTablePlaces(const CMeet& meet);
// Gives the rows (in placing order) of the last round of a scoring event
// their place points over nPlaces scoring places, within each team's scorer
// limit (a field, running or relay event's; a road race has none), and
// books them into the teams' score lines.  A tie shares the average of its
// positions.  A road race's rows, its counted finishers in finish order,
// score timed or not.
void ScorePlaces(CDatabase* pDb, CEvent* pEvent, int nRound, int nPlaces, const std::vector<CResult*>& aList,
                 CLock* pLock);

// Sets the points of the team's line for that athlete (relay team in a
// relay event), event and round, or appends a new line.
void SetTeamPoints(CTeam* pTeam, int nOwnerId, CEvent* pEvent, int nRound, float fPoints, CLock* pLock);
// Removes the team's lines of that event and round (-1: every round);
// without bForce the lines of a combined event stay.
void RemoveTeamScoreRows(CDatabase* pDb, CTeam* pTeam, int nEventId, int nRound, bool bForce, CLock* pLock);
// RemoveTeamScoreRows of every round of the event on every team.
void ClearEventTeamPoints(CDatabase* pDb, int nEventId, CLock* pLock, bool bForce);
