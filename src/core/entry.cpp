// CEntry: defaults, its two copies and its file form.
#include "core/entry.h"

namespace {
// Stored in the file: never change.
constexpr int kSeedNoteSince = 10;
}  // namespace

CEntry::CEntry() { ZeroImage(Image()); }

// Unlike assignment, this takes the whole image, seeding key and reserved bytes included, so
// copying an entry and assigning one can give different results.
CEntry::CEntry(const CEntry& other) : m_noteSeed(other.m_noteSeed) { CopyImage(Image(), other.Image()); }

CEntry& CEntry::operator=(const CEntry& other) {
    if (this == &other) return *this;
    m_nEventId = other.m_nEventId;
    m_markSeed = other.m_markSeed;
    m_nScratched = other.m_nScratched;
    m_nOwnerId = other.m_nOwnerId;
    m_nRandomKey = other.m_nRandomKey;
    m_nRelayTeamId = other.m_nRelayTeamId;
    m_noteSeed = other.m_noteSeed;
    return *this;
}

int CEntry::GetRecordSize(int /*nVersion*/) { return kRecordSize; }

int CEntry::Serialize(CFileStream* pFile, bool bLoad, CLock* pLock) {
    CLock lock(pLock, -1);
    if (!TransferImage(pFile, bLoad, Image())) return 0;
    // Cleared before the version test, so both ways out leave the slot empty after a load.
    if (bLoad) ClearSlot(m_slotSeedNote);
    // Loading a note empties it first; a file without seed notes leaves it
    // empty here.
    if (HasSince(pFile, kSeedNoteSince)) return m_noteSeed.Serialize(pFile, bLoad, &lock);
    if (bLoad) m_noteSeed = static_cast<const char*>(nullptr);
    return 1;
}

// Works on the copy of the outer image that WriteImage makes, so the record in memory keeps its
// zero bytes. The note's slot is zeroed after the copy because the entry's image brings its own
// slot along.
void CEmbeddedEntry::PlaceEntry(uint8_t* pSlot, const CEntry& entry) {
    std::memcpy(pSlot, static_cast<const void*>(&entry.Image()), sizeof(SEntryImage));
    std::memset(pSlot + offsetof(SEntryImage, m_slotSeedNote), 0, sizeof(SHandleSlot));
}

void CEmbeddedEntry::TakeFromSlot(uint8_t* pSlot, CEntry& entry, int nVersion) {
    // At version 11 the slot's bytes become the entry; from 12 on the entry is left untouched
    // here.
    if (!IsStoredApart(nVersion)) {
        std::memcpy(static_cast<void*>(&entry.Image()), pSlot, sizeof(SEntryImage));
        ClearSlot(entry.m_slotSeedNote);
        entry.m_noteSeed = static_cast<const char*>(nullptr);
    }
    std::memset(pSlot, 0, sizeof(SEntryImage));
}
