// CRound and CHeat: defaults, copies and file forms.
#include "core/round.h"

#include <algorithm>

#include "core/counts.h"
#include "core/event.h"

namespace {
// Stored in the file: never change.
constexpr int kFullHeatSince = 9;
// Heats grew at version 9 and rounds only at 11, so a file of version 9 or 10 holds full heats but
// still the short round.
constexpr int kFullRoundSince = 11;
constexpr int kHeatWindsSince = 5;
constexpr int kRoundNameSince = 9;
}  // namespace

namespace {
// Drops the elements of a list from index nKeep on.
template <class T>
void TrimList(CDataArray<T>& aList, int nKeep) {
    // The size is tested before the lock is made, so a list within its limit takes none. Removal
    // goes from the end, which leaves the indexes of the kept elements as they were.
    if (aList.GetSize() <= nKeep) return;
    CLock lock(nullptr, -1);
    while (aList.GetSize() > nKeep) aList.RemoveAt(aList.GetSize() - 1, &lock);
}
}  // namespace

void CRound::HoldCounts() {
    m_nQualify = counts::Hold(m_nQualify, 0, counts::kMaxPositions);
    m_nQualifyByPlace = counts::Hold(m_nQualifyByPlace, 0, counts::kMaxPositions);
    m_nAttempts = counts::Hold(m_nAttempts, 0, counts::kMaxAttempts);
    for (int i = 0; i < m_aResults.GetSize(); ++i) {
        CResult* pRow = m_aResults.GetAt(i);
        pRow->m_nHeat = counts::HoldIndex(pRow->m_nHeat, counts::kMaxHeats);
        pRow->m_nLane = counts::HoldIndex(pRow->m_nLane, counts::kMaxPositions);
        // Both lists are cut to the same length because a wind belongs to the attempt with the
        // same index.
        TrimList(pRow->m_aAttempts, counts::kMaxColumns);
        TrimList(pRow->m_aAttemptWinds, counts::kMaxColumns);
    }
    for (int i = 0; i < m_aMarkLists.GetSize(); ++i) TrimList(*m_aMarkLists.GetAt(i), counts::kMaxColumns);
    // Heat records and winds are kept by heat index.
    TrimList(m_aHeats, counts::kMaxHeats + 1);
    // One more than the heat limit, because heat numbers index the list directly: the last element
    // kept is the one at index kMaxHeats.
    TrimList(m_aHeatWinds, counts::kMaxHeats + 1);
}

CHeat::CHeat() { ZeroImage(static_cast<SHeatImage&>(*this)); }

CHeat::CHeat(const CHeat& other) : SHeatImage(other) {}

CHeat& CHeat::operator=(const CHeat& other) {
    CopyImage(static_cast<SHeatImage&>(*this), static_cast<const SHeatImage&>(other));
    return *this;
}

// Version 8 gives 516 bytes and version 9 gives 520.
int CHeat::GetRecordSize(int nVersion) { return nVersion < kFullHeatSince ? kOldRecordSize : kRecordSize; }

int CHeat::Serialize(CFileStream* pFile, bool bLoad, CLock* pLock) {
    CLock lock(pLock, -1);
    if (pFile == nullptr) return 0;
    SHeatImage& image = *this;
    const size_t nBytes = static_cast<size_t>(GetRecordSize(pFile->GetVersion()));
    // The 516 bytes of an old heat are read even though they are then zeroed, so that the stream
    // stands at the start of the next record.
    if (!TransferImage(pFile, bLoad, image, nBytes)) return 0;
    // An old heat's stamp does not describe the files of this version.
    if (bLoad && nBytes < sizeof(SHeatImage)) ZeroImage(image);
    return 1;
}

CRound::CRound() { ZeroImage(static_cast<SRoundImage&>(*this)); }

CRound::CRound(const CRound& other)
    : m_aResults(other.m_aResults),
      m_aMarkLists(other.m_aMarkLists),
      m_aHeats(other.m_aHeats),
      m_aHeatWinds(other.m_aHeatWinds),
      m_noteName(other.m_noteName) {
    // The initializer list names no image base, so the plain integers of the image are unset until
    // this copy. m_placing is not copied either and starts empty.
    CopyImage(static_cast<SRoundImage&>(*this), static_cast<const SRoundImage&>(other));
}

CRound& CRound::operator=(const CRound& other) {
    // Without this test an assignment to itself would still reach Forget and drop a kept placing
    // that holds.
    if (this == &other) return *this;
    CopyImage(static_cast<SRoundImage&>(*this), static_cast<const SRoundImage&>(other));
    m_aResults = other.m_aResults;
    m_aMarkLists = other.m_aMarkLists;
    m_aHeats = other.m_aHeats;
    m_aHeatWinds = other.m_aHeatWinds;
    m_noteName = other.m_noteName;
    // The kept order points at rows that the assignment above has replaced, so it must go. Forget
    // leaves m_nChangedAt as it was.
    m_placing.Forget();
    return *this;
}

int CRound::GetSeriesCount(int nType) const {
    // Races and relays leave before the header list is looked at, so marks kept there do not
    // become columns.
    if (nType & (ET_RUNNING | ET_RELAY)) return 0;
    const CDataArray<CMark>* pHeader = m_aMarkLists.GetAt(0);
    const int nCount = pHeader ? std::min(pHeader->GetSize(), counts::kMaxColumns) : 0;
    // A header of 3 marks gives 3 columns for a horizontal or a vertical event; an empty or null
    // one gives the default only with the horizontal bit, else 0.
    return nCount == 0 && (nType & ET_HORIZONTAL) ? CEvent::kDefaultAttempts : nCount;
}

CMark MarkAt(const CDataArray<CMark>* pList, int i) {
    const CMark* pMark = pList ? pList->GetAt(i) : nullptr;
    return pMark ? *pMark : CMark();
}

CMark& GrownMarkAt(CDataArray<CMark>& aList, int i, CLock* pLock) {
    if (i >= aList.GetSize()) {
        // Only growth needs the exclusive hold and counts as a content change. An index already in
        // the list skips both, so a reader under a shared hold can ask for it.
        CLock::RequireExclusive();
        CLock::NoteContentChange();
    }
    return *aList.ElementAt(i, pLock);
}

int CRound::GetRecordSize(int nVersion) { return nVersion < kFullRoundSince ? kOldRecordSize : kRecordSize; }

// A round without a round id takes the next value of the meet's counter:
// the counter is incremented, then stored.
void CRound::TakeRoundId(CFileStream* pFile) {
    int* pCounter = pFile->GetRoundCounter();
    // With the counter at 41 the round gets 42 and the counter stays at 42. A round that has an id
    // keeps it, and one without a counter to draw on stays at 0.
    if (m_nRoundId == 0 && pCounter != nullptr) m_nRoundId = ++*pCounter;
}

int CRound::Serialize(CFileStream* pFile, bool bLoad, CLock* pLock) {
    CLock lock(pLock, -1);
    if (pFile == nullptr) return 0;
    SRoundImage& image = *this;
    const int nVersion = pFile->GetVersion();
    // Before version 11 the file holds only the first 240 bytes; the rest
    // of the round stays as constructed.
    const size_t nBytes = static_cast<size_t>(GetRecordSize(nVersion));
    // When saving, the id must be taken before the image is written, since it is one of the
    // image's fields.
    if (!bLoad) TakeRoundId(pFile);
    if (!TransferImage(pFile, bLoad, image, nBytes)) return 0;
    if (bLoad) {
        // The slot bytes just read came from the file, while the lists they stand for are the
        // members read below, so none of the slots is kept.
        ClearSlot(m_slotResults);
        TerminateTexts(m_szPartCode, m_szAdvanceNote);
        ClearSlot(m_slotMarkLists);
        ClearSlot(m_slotHeats);
        ClearSlot(m_slotHeatWinds);
        ClearSlot(m_slotName);
        // Winds and name are emptied here because an old file may have none to read: a version 4
        // file would otherwise leave this object's earlier winds in place, and a version 8 file
        // its earlier name.
        m_aHeatWinds.RemoveAll(&lock);
        m_noteName = static_cast<const char*>(nullptr);
        // When loading, the id is taken only after the image is in, which would have overwritten
        // it. A file that stored 0 gets a new id here.
        TakeRoundId(pFile);
    }
    // The parts follow each other in the file, so this order is fixed for loading and saving
    // alike. A failure returns 0 at once and leaves the parts already loaded in the object.
    if (!m_aResults.Serialize(pFile, bLoad, &lock)) return 0;
    if (!m_aMarkLists.Serialize(pFile, bLoad, &lock)) return 0;
    if (!m_aHeats.Serialize(pFile, bLoad, &lock)) return 0;
    if (nVersion >= kHeatWindsSince && !m_aHeatWinds.Serialize(pFile, bLoad, &lock)) return 0;
    if (nVersion >= kRoundNameSince && !m_noteName.Serialize(pFile, bLoad, &lock)) return 0;
    return 1;
}
