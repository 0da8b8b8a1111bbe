// GetLaneForSeed: the lane of a seed position.
#include "rules/lanes.h"

#include <strings.h>

#include "core/database.h"

namespace {

// The fixed lane orders of the special meet number, 1-based, by event code.
constexpr const char* kSpecialLaneMeet = "3498";
constexpr int kFixedPositions = 9;

struct SFixedLaneOrder {
    // An order with fewer than three codes is padded with nullptr, which the lookup skips because
    // strcasecmp cannot take it.
    const char* aszCodes[3];
    int anLanes[kFixedPositions];
};

constexpr SFixedLaneOrder kFixedLaneOrders[] = {
    {{"200", "300h", "400"}, {4, 5, 6, 3, 7, 2, 8, 1, 9}},
    {{"100h", "110h", "100"}, {5, 4, 6, 3, 7, 2, 8, 1, 9}},
    {{"1600S", "1600", nullptr}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
};

// Matches whole codes in any letter case, so "300H" finds the first order; null sends the caller
// on to the meet's own lane order.
const SFixedLaneOrder* FindFixedLaneOrder(const char* szCode) {
    for (const SFixedLaneOrder& order : kFixedLaneOrders)
        for (const char* szOrderCode : order.aszCodes)
            if (szOrderCode && strcasecmp(szOrderCode, szCode) == 0) return &order;
    return nullptr;
}

}  // namespace

int GetLaneForSeed(CDatabase* pMeet, int nPosition, int nEventId, CLock* pLock) {
    CLock lock(pLock, -1);
    CEvent* pEvent = pMeet->GetEvent(nEventId, &lock);
    if (!pEvent) return 0;
    const CMeet& meet = *pMeet;
    if (strcasecmp(meet.m_szMeetNumber, kSpecialLaneMeet) == 0 && pEvent->IsType(ET_RUNNING | ET_RELAY)) {
        if (const SFixedLaneOrder* pOrder = FindFixedLaneOrder(pEvent->m_szCode)) {
            // Position 9 and beyond would read past anLanes; it comes back unchanged, without
            // trying the meet's lane order.
            if (nPosition < 0 || nPosition >= kFixedPositions) return nPosition;
            // The table counts lanes from 1, the result from 0: the best seed in the "200" gets 4
            // - 1 = 3.
            return pOrder->anLanes[nPosition] - 1;
        }
    }
    const int nRow = pEvent->m_nLanes - 1;
    // Lets through lane counts 1 to 20 and positions 0 to 19; with 8 lanes nRow is 7, and
    // LaneOrderAt is asked for 8 again.
    if (nRow < 0 || nRow >= 20 || nPosition < 0 || nPosition >= 20) return nPosition;
    return meet.LaneOrderAt(nRow + 1, nPosition);
}
