// Scoring a round: its places, then once its results are complete its
// qualifiers, place points or combined-event points.  Every page, export or
// scoreboard pass that shows a round asks for its scoring, which follows
// from the marks.  The scoring is kept (keptscoring.h): while nothing
// changed, it is handed back without sorting or writing anything.
//
// Everything here runs inside the caller's hold of the meet lock: each
// function takes the caller's CLock last and locks nothing itself.
#pragma once

#include "core/array.h"
#include "core/lock.h"

class CDatabase;
class CResult;

// Places the round and, once its results are complete (worked out from its
// marks first), flags the qualifiers of a round before the last with the
// advancement note, or gives the last round of a scoring event its place
// points (booked into the teams' score lines), or a combined event's part
// its combined-event points.  Returns the rows in placing order; never
// fails.
CDataArray<CResult*> ScoreRound(CDatabase* pDb, int nEventId, int nRound, CLock* pLock);

// Scores again every round of the meet whose kept scoring is stale (in a
// shared hold that asks for the exclusive run), so that the team score
// lines, the scored rounds and the standings are those of every round as
// its marks stand, whichever pages were read before.  The readers of team
// lines call it first; GetTeamStandings and CountScoredEvents do.
void ScoreStaleRounds(CDatabase* pDb, CLock* pLock);
// Scores the round, then returns the rows of one heat by place.
CDataArray<CResult*> GetHeatResults(CDatabase* pDb, int nEventId, int nRound, int nHeat, CLock* pLock);

// Hands ScoreRound to the meet core, which needs it for the entry list of a
// later round.  Linking this file installs it.
void InstallRoundScoring();
