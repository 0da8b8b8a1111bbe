// CTeam: a team of the meet with its names, contact texts, standing and
// score lines; CTeamScore: one line of points that a team holds.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/lock.h"
#include "core/recordimage.h"

class CDatabase;

// The file image of a score line (272 bytes; stored in the file: never
// change).
#pragma pack(push, 4)
struct STeamScoreImage {
    int32_t m_nAthleteId;       // 0: 0 in a relay line
    int32_t m_nEventId;         // 4
    int32_t m_nRound;           // 8: round index, -1 in a new line
    float m_fPoints;            // 12
    int32_t m_nRelayTeamId;     // 16
    uint8_t m_abReserved[252];  // 20
};
#pragma pack(pop)
static_assert(sizeof(STeamScoreImage) == 272);
static_assert(offsetof(STeamScoreImage, m_fPoints) == 12);
static_assert(offsetof(STeamScoreImage, m_nRelayTeamId) == 16);

class CTeamScore : public STeamScoreImage {
public:
    static constexpr int kRecordSize = 272;

    // Round -1, points 0.0, every other word 0.
    CTeamScore();
    CTeamScore(const CTeamScore& other);
    CTeamScore& operator=(const CTeamScore& other);
    ~CTeamScore() = default;

    static int GetRecordSize(int nVersion = CFileStream::kWriteVersion);
    int Serialize(CFileStream* pFile, bool bLoad, CLock* pLock);
};

// The file image of a team (1764 bytes; stored in the file: never change).
#pragma pack(push, 4)
struct STeamImage {
    int32_t m_nId;              // 0: 0 only for the unattached team
    char m_szName[64];          // 4
    char m_szShortName[16];     // 68
    char m_szAbbrev[8];         // 84
    char m_szCoach[32];         // 92: contact name
    char m_szText124[32];       // 124: the contact text before the city
    char m_szCity[32];          // 156
    char m_szState[8];          // 188
    int32_t m_nPageSetting196;  // 196
    int32_t m_nPageSetting200;  // 200
    int32_t m_nNonScoring;      // 204: no place in the standings
    SHandleSlot m_slotScores;   // 208: m_aScores
    float m_fPoints;            // 220: standing points total
    int32_t m_nPlace;           // 224: standing place
    char m_szLongText[1024];    // 228
    int32_t m_nExtKey;          // 1252
    int32_t m_nExtKeyState;     // 1256: 1 = registered in the teams key map
    int32_t m_nAthletes;        // 1260: kept by the entry recount
    char m_szText1264[16];      // 1264
    char m_szText1280[64];      // 1280
    char m_szText1344[32];      // 1344
    char m_szText1376[32];      // 1376
    uint8_t m_abReserved[356];  // 1408
};
#pragma pack(pop)
static_assert(sizeof(STeamImage) == 1764);
static_assert(offsetof(STeamImage, m_szName) == 4);
static_assert(offsetof(STeamImage, m_szShortName) == 68);
static_assert(offsetof(STeamImage, m_szAbbrev) == 84);
static_assert(offsetof(STeamImage, m_szCoach) == 92);
static_assert(offsetof(STeamImage, m_szText124) == 124);
static_assert(offsetof(STeamImage, m_szCity) == 156);
static_assert(offsetof(STeamImage, m_szState) == 188);
static_assert(offsetof(STeamImage, m_nNonScoring) == 204);
static_assert(offsetof(STeamImage, m_slotScores) == 208);
static_assert(offsetof(STeamImage, m_fPoints) == 220);
static_assert(offsetof(STeamImage, m_nPlace) == 224);
static_assert(offsetof(STeamImage, m_szLongText) == 228);
static_assert(offsetof(STeamImage, m_nExtKey) == 1252);
static_assert(offsetof(STeamImage, m_nExtKeyState) == 1256);
static_assert(offsetof(STeamImage, m_nAthletes) == 1260);
static_assert(offsetof(STeamImage, m_szText1264) == 1264);
static_assert(offsetof(STeamImage, m_szText1280) == 1280);
static_assert(offsetof(STeamImage, m_szText1344) == 1344);
static_assert(offsetof(STeamImage, m_szText1376) == 1376);

class CTeam : public STeamImage {
public:
    static constexpr int kRecordSize = 1764;

    // Every word 0, texts and score lines empty.
    CTeam();
    // Copies every field and the score lines.
    CTeam(const CTeam& other);
    CTeam& operator=(const CTeam& other);
    ~CTeam() = default;

    static int GetRecordSize(int nVersion = CFileStream::kWriteVersion);
    // The image, then the score lines.  1, or 0 on a short file.
    int Serialize(CFileStream* pFile, bool bLoad, CLock* pLock);

    CDataArray<CTeamScore> m_aScores;
};

// A competitor's team: null for team id 0 (unattached) or a missing team.
CTeam* FindCompetitorTeam(CDatabase* pDb, int nTeamId, CLock* pLock);
// The team's name and abbreviation as lists and answers show them:
// "Unattached" and "UNAT" without a team.
const char* TeamNameText(const CTeam* pTeam);
const char* TeamAbbrevText(const CTeam* pTeam);
