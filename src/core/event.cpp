// CEvent: defaults, copies, the file form with its attempt repair, and the
// round lookups.
#include "core/event.h"

#include <algorithm>

#include "core/counts.h"
#include "core/meet.h"

CEvent::CEvent() {
    ZeroImage(static_cast<SEventImage&>(*this));
    m_nRounds = 1;
}

CEvent::CEvent(const CEvent& other) : m_aRounds(other.m_aRounds) {
    CopyImage(static_cast<SEventImage&>(*this), static_cast<const SEventImage&>(other));
}

CEvent& CEvent::operator=(const CEvent& other) {
    if (this == &other) return *this;
    CopyImage(static_cast<SEventImage&>(*this), static_cast<const SEventImage&>(other));
    m_aRounds = other.m_aRounds;
    return *this;
}

int CEvent::GetRecordSize(int /*nVersion*/) { return kRecordSize; }

int CEvent::Serialize(CFileStream* pFile, bool bLoad, CLock* pLock) {
    CLock lock(pLock, -1);
    SEventImage& image = *this;
    if (!TransferImage(pFile, bLoad, image)) return 0;
    if (bLoad) {
        ClearSlot(m_slotRounds);
        TerminateTexts(m_szName, m_szCode, m_szTfrrsCode, m_szShortName);
    }
    if (!m_aRounds.Serialize(pFile, bLoad, &lock)) return 0;
    if (bLoad) RepairAttempts();
    return 1;
}

void CEvent::HoldCounts() {
    m_nLanes = counts::Hold(m_nLanes, 0, counts::kMaxPositions);
    m_nRounds = counts::Hold(m_nRounds, 0, counts::kMaxRounds);
    m_nRelayLegs = counts::Hold(m_nRelayLegs, 0, counts::kMaxRelayLegs);
    for (int r = 0; r < m_aRounds.GetSize(); ++r) m_aRounds.GetAt(r)->HoldCounts();
}

namespace {
// The length of a round's header list (the first of its mark lists), or the
// default when it has none or an empty one.
int32_t HeaderAttempts(CRound& round) {
    const CDataArray<CMark>* pHeader = round.m_aMarkLists.GetAt(0);
    const int nLength = pHeader != nullptr ? pHeader->GetSize() : 0;
    return nLength != 0 ? nLength : CEvent::kDefaultAttempts;
}
}  // namespace

// Older files carry no number of attempts.  A horizontal field event's
// first round takes the length of its header list and later rounds take the
// first round's number; a combined event's horizontal field parts take
// their own header list's length.  Only rounds the file holds are repaired:
// a damaged round count must not make rounds.
void CEvent::RepairAttempts() {
    const int nRounds = std::min(m_nRounds, m_aRounds.GetSize());
    CRound* pFirst = m_aRounds.GetAt(0);
    for (int r = 0; r < nRounds; ++r) {
        CRound* pRound = m_aRounds.GetAt(r);
        if (pRound->m_nAttempts != 0) continue;
        if (IsType(ET_HORIZONTAL))
            pRound->m_nAttempts = r == 0 ? HeaderAttempts(*pRound) : pFirst->m_nAttempts;
        else if (IsType(ET_COMBINED) && (pRound->m_nPartType & 1) != 0)
            pRound->m_nAttempts = HeaderAttempts(*pRound);
    }
}

CRound* CEvent::GetRound(int nIndex, CLock* pLock) {
    if (nIndex < 0 || nIndex >= m_nRounds) return nullptr;
    if (CRound* pRound = m_aRounds.GetAt(nIndex)) return pRound;  // made already: nothing to grow
    CLock lock(pLock, -1);
    CLock::RequireExclusive();   // a shared hold makes nothing: run again exclusively
    CLock::NoteContentChange();  // a round made here is a change even in a read-only hold
    return m_aRounds.ElementAt(nIndex, &lock);
}

int CEvent::IsScoringRound(int nIndex, const CMeet& meet) const {
    if (IsType(ET_COMBINED)) return 1;
    if (nIndex == m_nRounds - 1 && m_nNonScoring == 0) return meet.m_nScoringType;
    return 0;
}
