// CRelayTeam: defaults, copies and the file form.
#include "core/relayteam.h"

// Keeps a relay team as a packed file image with its full entry as a separate member. Copies go
// field by field through CopyFrom, while Serialize moves the image whole, with the entry's bytes
// in its slot, and then the entry itself in file versions that store it apart.
CRelayTeam::CRelayTeam() {
    ZeroImage(static_cast<SRelayTeamImage&>(*this));
    m_nRound = -1;
}

// The default constructor runs first, so the bytes CopyFrom skips are zero in a new copy instead
// of indeterminate.
CRelayTeam::CRelayTeam(const CRelayTeam& other) : CRelayTeam() { CopyFrom(other); }

CRelayTeam& CRelayTeam::operator=(const CRelayTeam& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

// The fields a relay team is made of; the unused and reserved bytes stay.
void CRelayTeam::CopyFrom(const CRelayTeam& other) {
    m_nId = other.m_nId;
    m_nTeamId = other.m_nTeamId;
    m_nEventId = other.m_nEventId;
    std::memcpy(m_anMembers, other.m_anMembers, sizeof(m_anMembers));
    m_cLetter = other.m_cLetter;
    m_nRound = other.m_nRound;
    m_entry = other.m_entry;
}

int CRelayTeam::GetRecordSize(int /*nVersion*/) { return kRecordSize; }

int CRelayTeam::Serialize(CFileStream* pFile, bool bLoad, CLock* pLock) {
    CLock lock(pLock, -1);
    if (pFile == nullptr) return 0;
    SRelayTeamImage& image = *this;
    if (bLoad) {
        if (!TransferImage(pFile, true, image)) return 0;
        CEmbeddedEntry::TakeFromSlot(m_abEntrySlot, m_entry, pFile->GetVersion());
    } else if (!CEmbeddedEntry::WriteImage(pFile, image, kEntryOffset, m_entry)) {
        return 0;
    }
    if (CEmbeddedEntry::IsStoredApart(pFile->GetVersion()) && !m_entry.Serialize(pFile, bLoad, &lock))
        return 0;
    return 1;
}
