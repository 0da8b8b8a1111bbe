// Combined-event points: the scoring-table formula of each part.
#pragma once

#include "core/lock.h"

class CDatabase;
class CMark;

// The points of a mark in a part of a combined event, from the event's
// gender and the round's part code; 0 when none can be given.
int GetCombinedEventPoints(CDatabase* pDb, int nEventId, int nRound, const CMark* pMark, CLock* pLock);
// The scoring-table formula: gender row 0 women, 1 men; code index into
// the part codes "60" .. "JAV".  0 for anything it cannot score.
int CombinedEventPointsFormula(int nGenderRow, int nCodeIndex, const CMark* pMark);
// Index of a part code (any case) among the part codes, -1 when unknown.
int FindCombinedPartCode(const char* szCode);
