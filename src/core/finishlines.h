// The finish lines of a cross-country race or road race as the bibs and
// entries stand: the runner each line's bib names and whether the line
// counts.  The one rule both the race's scoring and its complete state
// follow, so neither depends on when the other last ran.
#pragma once

#include <cstdint>
#include <vector>

#include "core/lock.h"

class CAthlete;
class CDatabase;
class CEvent;
class CRound;

struct SFinishLine {
    CAthlete* pAthlete = nullptr;  // the runner the bib names; null for none
    int32_t nStatus = 0;           // finish status bits (kAthleteSeedOk ..., core/result.h)
};

// Each of the round's lines in order.  A line counts (kAthleteSeedOk) when
// its bib names a runner entered in the race (scratched or not) whom no
// earlier line names; a time lower than the line before's is flagged and
// still counts.
std::vector<SFinishLine> ReadFinishLines(CDatabase* pDb, const CEvent& event, const CRound& round,
                                         CLock* pLock);
