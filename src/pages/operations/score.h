// Round scoring: places, qualifiers for the next round and team points of
// one event round.
#pragma once

#include "core/array.h"
#include "core/lock.h"

class CDatabase;
class CResult;

// Scores the round and returns its rows in placing order.  A missing event
// or round gives an empty list.
CDataArray<CResult*> ScoreRound(CDatabase* pDb, int nEventId, int nRound, CLock* pLock);

// Hands ScoreRound to the meet core, which needs it for the entry list of a
// later round.  The application calls it at start-up; linking this file
// also installs it.
void InstallRoundScoring();
