// CEntry: an athlete's or relay team's entry into one event.  It lives in
// three places: an athlete's entry list, a relay team's embedded entry and
// a result row's embedded entry (the entry as it was seeded).
#pragma once

#include <cstdint>

#include "core/datetime.h"
#include "core/lock.h"
#include "core/mark.h"
#include "core/notearray.h"
#include "core/recordimage.h"

// The file image of an entry (176 bytes; stored in the file: never change).
#pragma pack(push, 4)
struct SEntryImage {
    int32_t m_nEventId;          // 0
    CMark m_markSeed;            // 4: seed mark
    int32_t m_nScratched;        // 36: non-zero = scratched
    int32_t m_nOwnerId;          // 40: the athlete's or relay team's id
    int32_t m_nRandomKey;        // 44: written by random seeding
    int32_t m_nRelayTeamId;      // 48: relay team of a relay entry, else 0
    SHandleSlot m_slotSeedNote;  // 52: m_noteSeed
    int32_t m_nSeedingKey;       // 64: first key of the seeding order
    uint8_t m_abReserved[108];   // 68
};
#pragma pack(pop)
static_assert(sizeof(SEntryImage) == 176);
static_assert(offsetof(SEntryImage, m_markSeed) == 4);
static_assert(offsetof(SEntryImage, m_nScratched) == 36);
static_assert(offsetof(SEntryImage, m_nOwnerId) == 40);
static_assert(offsetof(SEntryImage, m_nRandomKey) == 44);
static_assert(offsetof(SEntryImage, m_nRelayTeamId) == 48);
static_assert(offsetof(SEntryImage, m_slotSeedNote) == 52);
static_assert(offsetof(SEntryImage, m_nSeedingKey) == 64);

class CEntry : public SEntryImage {
public:
    static constexpr int kRecordSize = 176;

    // Every word 0, the seed mark and note empty.
    CEntry();
    // Copies all 176 bytes and the seed note (copying an entry list).
    CEntry(const CEntry& other);
    // Copies the event id, the seed mark (as CMark assignment does), the
    // four words from offset 36 and the seed note; the seeding key and the
    // bytes after it stay as they were in this entry.
    CEntry& operator=(const CEntry& other);
    ~CEntry() = default;

    static int GetRecordSize(int nVersion = CFileStream::kWriteVersion);

    // The image, then from file version 10 the seed note.  1, or 0 when
    // the file came up short.
    int Serialize(CFileStream* pFile, bool bLoad, CLock* pLock);

    // The image as it stands (for embedding in a result row or relay team).
    SEntryImage& Image() { return *this; }
    const SEntryImage& Image() const { return *this; }

    CNoteArray m_noteSeed;
};

// A record that embeds an entry keeps 176 zero bytes in its image where the
// entry stands in the file and the real CEntry beside the image.  Writing
// places the entry's image into those bytes; reading a file older than
// version 12, which carries no separate entry, takes the entry from them.
class CEmbeddedEntry {
public:
    // Writes the outer image with the entry's image at nOffset.
    template <class TImage>
    static bool WriteImage(CFileStream* pFile, const TImage& image, size_t nOffset, const CEntry& entry) {
        static_assert(sizeof(TImage) >= sizeof(SEntryImage));
        uint8_t abImage[sizeof(TImage)];
        std::memcpy(abImage, static_cast<const void*>(&image), sizeof(TImage));
        PlaceEntry(abImage + nOffset, entry);
        return pFile->Write(abImage, sizeof(abImage));
    }

    // After the outer image was read: below version 12 the slot's bytes
    // become the entry's image with an empty seed note; in every case the
    // slot is cleared again.
    static void TakeFromSlot(uint8_t* pSlot, CEntry& entry, int nVersion);

    // True when the file carries the entry on its own after the image.
    static bool IsStoredApart(int nVersion) { return nVersion >= kSinceVersion; }

    static constexpr int kSinceVersion = 12;

private:
    static void PlaceEntry(uint8_t* pSlot, const CEntry& entry);
};
