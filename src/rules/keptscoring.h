// A round's placing and scoring are kept with the meet's content count (see
// CLock): while nothing changed, the kept order is handed back without
// sorting or writing anything, so a shared hold only reads; otherwise it is
// made again, which needs an exclusive hold.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/lock.h"

class CResult;
class CRound;

// Whether a value stamped with nStamp may be used as it is: only in a
// read-only hold (a change's own hold may have changed what it came from
// before its end moves the count), and only while the content count is
// still the stamp.
bool IsKept(uint64_t nStamp);
// The kept order of a round's rows.
CDataArray<CResult*> KeptOrder(const CRound& round, CLock* pLock);
// Keeps the order of the round's rows.
void KeepOrder(CRound* pRound, const CDataArray<CResult*>& aList);
