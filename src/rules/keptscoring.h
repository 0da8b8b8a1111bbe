// A round's placing and scoring are kept with the meet's content count (see
// CLock): while nothing changed, the kept order is handed back without
// sorting or writing anything, so a shared hold only reads; otherwise it is
// made again, which needs an exclusive hold.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/lock.h"

class CDatabase;
class CEvent;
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

// What scoring round nRound of an event reads and writes, as a digest: the
// meet's settings, the event, the round with its rows, their attempts,
// entries, mark lists and heats, each row's athlete or relay team with its
// team and whether that scores (for a cross-country race also the runner
// its bib names, whether entered, and that runner's team), and the
// advancement count of the next round.  While it is what the round's scoring left, scoring the round again
// would give what is kept, whatever else changed in the meet; so one changed
// mark is scored again in its own event only.  (The round of a combined
// seeding's host is complete by its guests' rows: it is always scored
// again.)
uint64_t ScoringDigest(CDatabase* pDb, const CEvent& event, const CRound& round, int nRound, CLock* pLock);
