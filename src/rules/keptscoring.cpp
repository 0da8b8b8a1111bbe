// The kept placing order of a round.
#include "rules/keptscoring.h"

#include <vector>

#include "core/result.h"
#include "core/round.h"

bool IsKept(uint64_t nStamp) { return CLock::InReadOnlyHold() && nStamp == CLock::MeetContentCount(); }

CDataArray<CResult*> KeptOrder(const CRound& round, CLock* pLock) {
    CDataArray<CResult*> aList;
    for (CResult* pRow : round.m_placing.m_apOrder) aList.Add(pRow, pLock);
    return aList;
}

void KeepOrder(CRound* pRound, const CDataArray<CResult*>& aList) {
    std::vector<CResult*>& apOrder = pRound->m_placing.m_apOrder;
    apOrder.clear();
    apOrder.reserve(static_cast<size_t>(aList.GetSize()));
    for (int i = 0; i < aList.GetSize(); ++i) apOrder.push_back(*aList.GetAt(i));
}
