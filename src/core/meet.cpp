// CMeet: defaults, the settings copy, reset, point tables and the file form.
#include "core/meet.h"

#include <atomic>
#include <iterator>

namespace {
// Stored in the file: never change.
constexpr int kScoringTypeSince = 2;

// The default place points: 10, 8, 6, 5, 4, 3, 2, 1 for places 1 to 8.
constexpr float kDefaultPoints[] = {10.0f, 8.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f};

// The index of the first 0.0 is also the number of paying places before it, so a gap ends the
// count: 10, 0, 6 gives 1.
int CountUntilZero(const float* pTable, int nSize) {
    for (int i = 0; i < nSize; ++i)
        if (pTable[i] == 0.0f) return i;
    // A table without a 0.0 entry scores all of its places.
    return nSize;
}

// nPlace counts from 0: with the default table 0 pays 10 and 7 pays 1. A place outside the table
// pays nothing.
float PointsAt(const float* pTable, int nSize, int nPlace) {
    return nPlace >= 0 && nPlace < nSize ? pTable[nPlace] : 0.0f;
}
}  // namespace

// Fills anRow with zero-based lanes from the middle outwards, first one up, then one down. Eight
// lanes give 3, 4, 2, 5, 1, 6, 0, 7. A lane count out of range leaves the row all zeros.
void CMeet::DefaultLaneOrder(int nLanes, int32_t anRow[kMaxLanes]) {
    for (int i = 0; i < kMaxLanes; ++i) anRow[i] = 0;
    if (nLanes < 1 || nLanes > kMaxLanes) return;
    // Rounding down takes the lower of two middle lanes, so with an even count the last step up
    // ends exactly on lane nLanes - 1.
    const int nMiddle = (nLanes - 1) / 2;
    anRow[0] = nMiddle;
    for (int i = 1; i < nLanes; ++i) {
        const int nStep = (i + 1) / 2;
        anRow[i] = (i % 2 == 1) ? nMiddle + nStep : nMiddle - nStep;
    }
}

// Takes no lock. nLanes must be 1 to kMaxLanes and nPosition a valid index into the row, since
// both index the table directly.
int CMeet::LaneOrderAt(int nLanes, int nPosition) const {
    // atomic_ref needs a non-const object, hence the cast; the value is only loaded. Relaxed order
    // gives a whole value but no ordering with other fields.
    const int nLane = std::atomic_ref<int32_t>(const_cast<int32_t&>(m_aanLaneOrder[nLanes - 1][nPosition]))
                          .load(std::memory_order_relaxed);
    // A stored lane outside the table's range falls back to the position itself.
    return nLane >= 0 && nLane < kMaxLanes ? nLane : nPosition;
}

int CMeet::TimeEntryModeUnlocked() const {
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(m_nTimeEntryMode)).load(std::memory_order_relaxed);
}

void CMeet::SetDefaultImage() {
    // Zeroing comes first because the lines below set just the defaults that differ from zero. It
    // also leaves 0.0 after the eighth place, where CountUntilZero stops.
    ZeroImage(static_cast<SMeetImage&>(*this));
    for (int n = 1; n <= kMaxLanes; ++n) DefaultLaneOrder(n, m_aanLaneOrder[n - 1]);
    m_nTimeEntryMode = kDefaultTimeEntryMode;
    for (size_t i = 0; i < std::size(kDefaultPoints); ++i) {
        m_afPlacePoints[i] = kDefaultPoints[i];
        m_afRelayPlacePoints[i] = kDefaultPoints[i];
    }
    m_nScoringType = 1;
    m_nGenderWording = 1;
}

CMeet::CMeet() { SetDefaultImage(); }

CMeet::CMeet(const CMeet& other) : m_aTexts(other.m_aTexts), m_notePrinter(other.m_notePrinter) {
    CopyImage(static_cast<SMeetImage&>(*this), static_cast<const SMeetImage&>(other));
    for (int i = 0; i < kSpecialLabels; ++i) m_aNoteSpecialLabels[i] = other.m_aNoteSpecialLabels[i];
}

// Copies the settings field by field, unlike the copy constructor, which takes the image, texts
// and notes. The target keeps its own dates, texts and notes; a new setting must be added here to
// be carried over.
CMeet& CMeet::operator=(const CMeet& other) {
    if (this == &other) return *this;
    CopyFixedText(m_szName, other.m_szName, sizeof(m_szName));
    CopyFixedText(m_szTitle2, other.m_szTitle2, sizeof(m_szTitle2));
    CopyFixedText(m_szSiteId, other.m_szSiteId, sizeof(m_szSiteId));
    CopyFixedText(m_szMeetNumber, other.m_szMeetNumber, sizeof(m_szMeetNumber));
    CopyFixedText(m_szCity, other.m_szCity, sizeof(m_szCity));
    CopyFixedText(m_szState, other.m_szState, sizeof(m_szState));
    CopyFixedText(m_szFolder, other.m_szFolder, sizeof(m_szFolder));
    CopyFixedText(m_szMeetCode, other.m_szMeetCode, sizeof(m_szMeetCode));
    CopyFixedText(m_szRunningFolder, other.m_szRunningFolder, sizeof(m_szRunningFolder));
    CopyFixedText(m_szFieldFolder, other.m_szFieldFolder, sizeof(m_szFieldFolder));
    std::memcpy(m_aanLaneOrder, other.m_aanLaneOrder, sizeof(m_aanLaneOrder));
    m_nTimeEntryMode = other.m_nTimeEntryMode;
    std::memcpy(m_afPlacePoints, other.m_afPlacePoints, sizeof(m_afPlacePoints));
    std::memcpy(m_afRelayPlacePoints, other.m_afRelayPlacePoints, sizeof(m_afRelayPlacePoints));
    m_nScoringType = other.m_nScoringType;
    m_nDivisionType = other.m_nDivisionType;
    m_nGenderWording = other.m_nGenderWording;
    m_nUseRelayPoints = other.m_nUseRelayPoints;
    m_nScoringRelaysPerTeam = other.m_nScoringRelaysPerTeam;
    m_nScoringIndiPerTeam = other.m_nScoringIndiPerTeam;
    m_nMeetCodeNumber = other.m_nMeetCodeNumber;
    m_teamCost = other.m_teamCost;
    return *this;
}

void CMeet::Reset(CLock* pLock) {
    CLock lock(pLock, -1);
    SetDefaultImage();
    m_aTexts.RemoveAll(&lock);
    for (CNoteArray& note : m_aNoteSpecialLabels) note = static_cast<const char*>(nullptr);
    m_notePrinter = static_cast<const char*>(nullptr);
}

int CMeet::GetRecordSize(int /*nVersion*/) { return kRecordSize; }

// The order image, texts, special labels, printer note is the file layout and serves both
// directions. The first failure returns 0, leaving whatever was already loaded in place and
// skipping the repair.
int CMeet::Serialize(CFileStream* pFile, bool bLoad, CLock* pLock) {
    CLock lock(pLock, -1);
    SMeetImage& image = *this;
    if (!TransferImage(pFile, bLoad, image)) return 0;
    if (bLoad) {
        // After a load the slots and texts inside the image hold raw file bytes, so they are put
        // in order before the members are read.
        ClearSlot(m_slotTexts);
        TerminateTexts(m_szName, m_szTitle2, m_szSiteId, m_szMeetNumber, m_szCity, m_szState, m_szFolder,
                       m_szMeetCode, m_szRunningFolder, m_szFieldFolder);
        for (SHandleSlot& slot : m_aSlotSpecialLabels) ClearSlot(slot);
        ClearSlot(m_slotPrinter);
    }
    if (!m_aTexts.Serialize(pFile, bLoad, &lock)) return 0;
    for (CNoteArray& note : m_aNoteSpecialLabels)
        if (!note.Serialize(pFile, bLoad, &lock)) return 0;
    if (!m_notePrinter.Serialize(pFile, bLoad, &lock)) return 0;
    if (bLoad) RepairAfterRead(pFile->GetVersion());
    return 1;
}

void CMeet::RepairAfterRead(int nVersion) {
    if (nVersion < kScoringTypeSince) m_nScoringType = 1;
    // A default-constructed date counts as unset, and ages are then reckoned from the first day.
    if (m_dtAgeDate == CDateTime()) m_dtAgeDate = m_dtFirstDay;
}

float CMeet::GetPlacePoints(int nPlace) const { return PointsAt(m_afPlacePoints, kPointPlaces, nPlace); }

// Reads the relay table without consulting m_nUseRelayPoints; choosing between the tables is up to
// the caller.
float CMeet::GetRelayPlacePoints(int nPlace) const {
    return PointsAt(m_afRelayPlacePoints, kPointPlaces, nPlace);
}

int CMeet::CountPlacePoints() const { return CountUntilZero(m_afPlacePoints, kPointPlaces); }

// Relay scoring bounds its places by the individual table whichever table
// pays the points.
int CMeet::CountRelayPlacePoints() const { return CountPlacePoints(); }
