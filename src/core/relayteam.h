// CRelayTeam: a relay team of a team in one event: its member athletes by
// leg, its letter, the round it is for and its own entry.
#pragma once

#include <cstdint>

#include "core/entry.h"
#include "core/lock.h"
#include "core/recordimage.h"

// The file image of a relay team (692 bytes; stored in the file: never
// change).
#pragma pack(push, 4)
struct SRelayTeamImage {
    int32_t m_nId;               // 0
    int32_t m_nTeamId;           // 4
    int32_t m_nEventId;          // 8
    int32_t m_anMembers[32];     // 12: athlete ids by leg, 0 = empty
    uint8_t m_abUnused140[32];   // 140
    char m_cLetter;              // 172: 'A', 'B' ...; 0 = not yet given
    uint8_t m_abUnused173[3];    // 173
    int32_t m_nRound;            // 176: round index, -1 = every round
    uint8_t m_abEntrySlot[176];  // 180: m_entry stands here in the file
    uint8_t m_abReserved[336];   // 356
};
#pragma pack(pop)
static_assert(sizeof(SRelayTeamImage) == 692);
static_assert(offsetof(SRelayTeamImage, m_nTeamId) == 4);
static_assert(offsetof(SRelayTeamImage, m_nEventId) == 8);
static_assert(offsetof(SRelayTeamImage, m_anMembers) == 12);
static_assert(offsetof(SRelayTeamImage, m_cLetter) == 172);
static_assert(offsetof(SRelayTeamImage, m_nRound) == 176);
static_assert(offsetof(SRelayTeamImage, m_abEntrySlot) == 180);
static_assert(offsetof(SRelayTeamImage, m_abReserved) == 356);

class CRelayTeam : public SRelayTeamImage {
public:
    static constexpr int kRecordSize = 692;
    static constexpr int kMaxMembers = 32;
    static constexpr size_t kEntryOffset = offsetof(SRelayTeamImage, m_abEntrySlot);

    // Round index -1, every other word 0, the entry empty.
    CRelayTeam();
    // Copies id, team, event, the member slots, letter, round index and the
    // entry (by CEntry assignment); the unused and reserved bytes are not
    // copied.
    CRelayTeam(const CRelayTeam& other);
    CRelayTeam& operator=(const CRelayTeam& other);
    ~CRelayTeam() = default;

    static int GetRecordSize(int nVersion = CFileStream::kWriteVersion);
    // The image, then from version 12 the entry; an older file gives the
    // entry the image's bytes and an empty seed note.  1, or 0 on a short
    // file.
    int Serialize(CFileStream* pFile, bool bLoad, CLock* pLock);

    CEntry m_entry;

private:
    void CopyFrom(const CRelayTeam& other);
};
