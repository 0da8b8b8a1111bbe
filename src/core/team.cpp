// CTeam and CTeamScore: defaults, copies and file forms; the team texts of
// competitors.
#include "core/team.h"

#include "core/database.h"

// Moves teams and their score lines between memory and fixed-size file records. Constructors and
// assignments treat the plain image base as one block, and CTeam handles its score array beside
// it. Loading restores the image first, repairs the parts that cannot be taken as stored, then
// reads the score lines. The text functions accept the null that FindCompetitorTeam returns for an
// unattached competitor.
CTeamScore::CTeamScore() {
    ZeroImage(static_cast<STeamScoreImage&>(*this));
    m_nRound = -1;
    m_fPoints = 0.0f;
}

CTeamScore::CTeamScore(const CTeamScore& other) : STeamScoreImage(other) {}

CTeamScore& CTeamScore::operator=(const CTeamScore& other) {
    CopyImage(static_cast<STeamScoreImage&>(*this), static_cast<const STeamScoreImage&>(other));
    return *this;
}

int CTeamScore::GetRecordSize(int /*nVersion*/) { return kRecordSize; }

int CTeamScore::Serialize(CFileStream* pFile, bool bLoad, CLock* /*pLock*/) {
    STeamScoreImage& image = *this;
    return TransferImage(pFile, bLoad, image) ? 1 : 0;
}

CTeam::CTeam() { ZeroImage(static_cast<STeamImage&>(*this)); }

CTeam::CTeam(const CTeam& other) : STeamImage(other), m_aScores(other.m_aScores) {}

CTeam& CTeam::operator=(const CTeam& other) {
    if (this == &other) return *this;
    CopyImage(static_cast<STeamImage&>(*this), static_cast<const STeamImage&>(other));
    m_aScores = other.m_aScores;
    return *this;
}

int CTeam::GetRecordSize(int /*nVersion*/) { return kRecordSize; }

int CTeam::Serialize(CFileStream* pFile, bool bLoad, CLock* pLock) {
    CLock lock(pLock, -1);
    STeamImage& image = *this;
    if (!TransferImage(pFile, bLoad, image)) return 0;
    if (bLoad) {
        // The slot arrived with the image bytes; the array is filled by its own Serialize below.
        ClearSlot(m_slotScores);
        // A stored text may fill its whole width, so each gets its end before it is read as a C
        // string.
        TerminateTexts(m_szName, m_szShortName, m_szAbbrev, m_szCoach, m_szText124, m_szCity, m_szState,
                       m_szLongText, m_szText1264, m_szText1280, m_szText1344, m_szText1376);
    }
    return m_aScores.Serialize(pFile, bLoad, &lock);
}

CTeam* FindCompetitorTeam(CDatabase* pDb, int nTeamId, CLock* pLock) {
    return nTeamId > 0 ? pDb->GetTeam(nTeamId, pLock) : nullptr;
}

const char* TeamNameText(const CTeam* pTeam) { return pTeam ? pTeam->m_szName : "Unattached"; }

const char* TeamAbbrevText(const CTeam* pTeam) { return pTeam ? pTeam->m_szAbbrev : "UNAT"; }
