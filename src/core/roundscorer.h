// The one call that the meet core makes up into round scoring.  Scoring
// lives in the operations layer above the core, so the core reaches it
// through a function that the operations layer installs; the entry list of a
// later round (CDatabase::GetEventEntries) is its caller.
#pragma once

#include "core/array.h"
#include "core/lock.h"

class CDatabase;
class CResult;

// Scores one round and returns its rows in placing order.
using PFNScoreRound = CDataArray<CResult*> (*)(CDatabase* pDb, int nEventId, int nRound, CLock* pLock);

// Installs the round scoring; null removes it.
void SetRoundScorer(PFNScoreRound pfnScoreRound);

// Scores the round through the installed function.  Without one it lists no
// rows and says so on standard error.
CDataArray<CResult*> ScoreRoundThroughHook(CDatabase* pDb, int nEventId, int nRound, CLock* pLock);
