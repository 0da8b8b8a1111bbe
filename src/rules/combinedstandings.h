// Combined-event standings: each athlete's total over the parts so far.
#pragma once

#include <vector>

#include "core/lock.h"

class CAthlete;
class CDatabase;

// One athlete's standing in a combined event.
struct SCombinedStanding {
    CAthlete* m_pAthlete;
    float m_fPoints;  // the combined total
    int m_nParts;     // the parts competed in
};
// The athletes of a combined event who competed in every complete part so
// far (nParts -1 or beyond the round count: all parts), best first, each
// with its combined total and parts count.
std::vector<SCombinedStanding> GetCombinedStandings(CDatabase* pDb, int nEventId, CLock* pLock, int nParts);
// More parts first, then the higher combined total.
int CompareCombinedStanding(const SCombinedStanding* a, const SCombinedStanding* b, void* pContext, CLock* pLock);
