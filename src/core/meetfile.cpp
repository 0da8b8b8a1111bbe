// Saving and loading the meet data file, and the repairs of loaded meets.
#include "core/meetfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/counts.h"
#include "core/database.h"
#include "core/textutil.h"
#include "platform/atomicfile.h"
#include "platform/filestream.h"
#include "platform/memory.h"

namespace {

// Stored in the file: never change.  The version that introduced each part
// of the body that the database itself reads or repairs.
constexpr int kMeetPartSince = 1;
constexpr int kDivisionNamesSince = 3;
constexpr int kRelayTeamsSince = 6;
constexpr int kBibRangesSince = 7;
constexpr int kRelayRoundSince = 8;

// Bytes of the name and title that their checks cover.
constexpr int kCheckedTitleBytes = 127;

// Part codes of the rounds of a combined event, by position, for events
// whose part codes were never set.
const char* const kPartsMenIndoor[] = {"60", "LJ", "SP", "HJ", "60H", "PV", "1000"};
const char* const kPartsMenDecathlon[] = {"100", "LJ", "SP", "HJ", "400", "110H", "DT", "PV", "JAV", "1500"};
const char* const kPartsWomenIndoor[] = {"60H", "HJ", "SP", "LJ", "800"};
const char* const kPartsWomenHeptathlon[] = {"100H", "HJ", "SP", "200", "LJ", "JAV", "800"};

constexpr int kGenderFemale = 1;

// The size of the meet file last loaded or saved: a save reserves room for
// it (and some growth), so a large meet's bytes are not copied again and
// again as the buffer grows under the meet lock.
std::atomic<size_t> g_nMeetBytesHint{0};

template <size_t N>
void PartCodes(const char* const (&aCodes)[N], const char* const** ppCodes, int* pnCount) {
    *ppCodes = aCodes;
    *pnCount = static_cast<int>(N);
}

}  // namespace

const char* DefaultPartCode(int nGender, int nRoundsArraySize, int nPosition) {
    const char* const* pCodes = nullptr;
    int nCount = 0;
    if (nGender == kGenderFemale) {
        if (nRoundsArraySize == 7)
            PartCodes(kPartsWomenHeptathlon, &pCodes, &nCount);
        else
            PartCodes(kPartsWomenIndoor, &pCodes, &nCount);
    } else {
        if (nRoundsArraySize == 10)
            PartCodes(kPartsMenDecathlon, &pCodes, &nCount);
        else
            PartCodes(kPartsMenIndoor, &pCodes, &nCount);
    }
    return nPosition >= 0 && nPosition < nCount ? pCodes[nPosition] : nullptr;
}

namespace {

// Terminates a fixed text field that a damaged file left unterminated, then
// trims it.
void TrimField(char* szField, size_t nWidth) {
    if (memchr(szField, 0, nWidth) == nullptr) szField[nWidth - 1] = 0;
    TrimWhitespace(szField);
}

template <class T>
T* At(CDataArray<T>& aRecords, int nIndex, CLock* pLock) {
    return aRecords.ElementAt(nIndex, pLock);
}

// ---- Repairs of a loaded meet, in the order they are made.

// Files before version 3 have no division names: athletes' grades become
// divisions, found by name or added.
void GradesToDivisions(CDatabase* pDb, CLock* pLock) {
    int nCursor = -1;
    for (CAthlete* pAthlete = pDb->GetFirstAthlete(&nCursor, pLock); pAthlete;
         pAthlete = pDb->GetNextAthlete(&nCursor, pLock)) {
        if (pAthlete->m_nDivisionId != 0) continue;
        if (memchr(pAthlete->m_szYear, 0, sizeof(pAthlete->m_szYear)) == nullptr)
            pAthlete->m_szYear[sizeof(pAthlete->m_szYear) - 1] = 0;
        if (pAthlete->m_szYear[0] == 0) continue;
        CDivision* pDivision = pDb->FindDivisionByName(pAthlete->m_szYear, pLock);
        if (!pDivision) pDivision = pDb->AddDivisionByName(pAthlete->m_szYear, pLock);
        pAthlete->m_nDivisionId = pDivision ? pDivision->m_nId : 0;
    }
}

// Seed marks of races given as metric distances are times (in hundredths,
// stored as ten-thousandths).  A value too large for a time becomes 0.
void MetricSeedsToTimes(CDatabase* pDb, CLock* pLock) {
    for (int i = 0; i < pDb->m_aAthletes.GetSize(); ++i) {
        CAthlete* pAthlete = At(pDb->m_aAthletes, i, pLock);
        for (int j = 0; j < pAthlete->m_aEntries.GetSize(); ++j) {
            CEntry* pEntry = At(pAthlete->m_aEntries, j, pLock);
            CEvent* pEvent = pDb->GetEvent(pEntry->m_nEventId, pLock);
            if (!pEvent || !(pEvent->m_nType & (ET_RUNNING | ET_RELAY))) continue;
            CMark& mark = pEntry->m_markSeed;
            if (mark.m_nType != kMarkMetric) continue;
            int64_t nTime = mark.m_nValue >= 1 ? static_cast<int64_t>(mark.m_nValue) * 100 : 0;
            mark.m_nType = kMarkTime;
            mark.m_nValue = nTime <= INT32_MAX ? static_cast<int32_t>(nTime) : 0;
        }
    }
}

// The first team with id 0 is the unattached team; later ones are dropped.
void DropExtraUnattachedTeams(CDatabase* pDb, CLock* pLock) {
    bool bSeen = false;
    for (int i = 0; i < pDb->m_aTeams.GetSize();) {
        if (At(pDb->m_aTeams, i, pLock)->m_nId != 0) {
            ++i;
        } else if (!bSeen) {
            bSeen = true;
            ++i;
        } else {
            pDb->m_aTeams.RemoveAt(i, pLock);
        }
    }
}

// Ordinary events carry no part codes; combined events whose rounds lack one
// get the code of the round's position.  Only rounds in use that exist are
// touched: a loader adds no rounds.
void SetPartCodes(CDatabase* pDb, CLock* pLock) {
    for (int i = 0; i < pDb->m_aEvents.GetSize(); ++i) {
        CEvent* pEvent = At(pDb->m_aEvents, i, pLock);
        const int nSize = pEvent->m_aRounds.GetSize();
        const int nInUse = pEvent->m_nRounds < nSize ? pEvent->m_nRounds : nSize;
        const bool bCombined = (pEvent->m_nType & ET_COMBINED) != 0;
        for (int r = 0; r < nInUse; ++r) {
            CRound* pRound = At(pEvent->m_aRounds, r, pLock);
            char* szPart = pRound->m_szPartCode;
            if (!bCombined) {
                memset(szPart, 0, sizeof(pRound->m_szPartCode));
                continue;
            }
            if (szPart[0] != 0) continue;
            const char* szCode = DefaultPartCode(pEvent->m_nGender, nSize, r);
            if (szCode) CopyFixedText(szPart, szCode, sizeof(pRound->m_szPartCode));
        }
    }
}

// "No height" attempts: nothing in a vertical field event, "no mark" in any
// other.
void RepairNoHeightAttempts(CDatabase* pDb, CLock* pLock) {
    for (int i = 0; i < pDb->m_aEvents.GetSize(); ++i) {
        CEvent* pEvent = At(pDb->m_aEvents, i, pLock);
        const bool bVertical = (pEvent->m_nType & ET_VERTICAL) != 0;
        for (int r = 0; r < pEvent->m_aRounds.GetSize(); ++r) {
            CRound* pRound = At(pEvent->m_aRounds, r, pLock);
            for (int k = 0; k < pRound->m_aResults.GetSize(); ++k) {
                CResult* pRow = At(pRound->m_aResults, k, pLock);
                for (int a = 0; a < pRow->m_aAttempts.GetSize(); ++a) {
                    CMark* pMark = At(pRow->m_aAttempts, a, pLock);
                    if (pMark->m_nValue != kMarkNoHeight) continue;
                    if (bVertical) {
                        pMark->m_nValue = 0;
                        pMark->m_nType = kMarkNone;
                    } else {
                        pMark->m_nValue = kMarkNoMark;
                    }
                }
            }
        }
    }
}

// Seeding once copied a relay team into each round it seeded, under a new
// id, so a meet saved then holds every such team two or three times and the
// exports disagree about which one is meant.  A copy whose legs are its
// team's own is folded back: its rows and score lines name the team again
// and the copy goes.  A copy whose legs differ (runners changed for that
// round) carries what an official typed and is kept.
void FoldRelayTeamCopies(CDatabase* pDb, CLock* pLock) {
    std::unordered_map<int, int> mapTeamOf;  // copy id -> the team's id
    const int nTeams = pDb->m_aRelayTeams.GetSize();
    for (int i = 0; i < nTeams; ++i) {
        const CRelayTeam* pCopy = At(pDb->m_aRelayTeams, i, pLock);
        if (pCopy->m_nRound < 0 || pDb->GetRelayTeam(pCopy->m_nId, pLock) != pCopy) continue;
        const size_t nLegs = static_cast<size_t>(pDb->RelayLegsOf(*pCopy, pLock));
        for (int j = 0; j < nTeams; ++j) {
            const CRelayTeam* pTeam = At(pDb->m_aRelayTeams, j, pLock);
            if (pTeam->m_nRound != -1 || pTeam->m_nEventId != pCopy->m_nEventId ||
                pTeam->m_nTeamId != pCopy->m_nTeamId || pTeam->m_cLetter != pCopy->m_cLetter ||
                memcmp(pTeam->m_anMembers, pCopy->m_anMembers, nLegs * sizeof pTeam->m_anMembers[0]) != 0 ||
                pDb->GetRelayTeam(pTeam->m_nId, pLock) != pTeam)
                continue;
            mapTeamOf[pCopy->m_nId] = pTeam->m_nId;
            break;
        }
    }
    if (mapTeamOf.empty()) return;
    const auto fold = [&](int32_t& nId) {
        const auto it = mapTeamOf.find(nId);
        if (it != mapTeamOf.end()) nId = it->second;
    };
    for (int e = 0; e < pDb->m_aEvents.GetSize(); ++e) {
        CEvent* pEvent = At(pDb->m_aEvents, e, pLock);
        for (int r = 0; r < pEvent->m_aRounds.GetSize(); ++r) {
            CRound* pRound = At(pEvent->m_aRounds, r, pLock);
            for (int k = 0; k < pRound->m_aResults.GetSize(); ++k) {
                CResult* pRow = At(pRound->m_aResults, k, pLock);
                fold(pRow->m_nRelayTeamId);
                fold(pRow->m_entry.m_nRelayTeamId);
            }
        }
    }
    for (int t = 0; t < pDb->m_aTeams.GetSize(); ++t) {
        CTeam* pTeam = At(pDb->m_aTeams, t, pLock);
        for (int k = 0; k < pTeam->m_aScores.GetSize(); ++k)
            fold(At(pTeam->m_aScores, k, pLock)->m_nRelayTeamId);
    }
    // Nothing names a copy any more, so deleting it takes no row along.
    for (const auto& copy : mapTeamOf) pDb->DeleteRelayTeam(copy.first, pLock);
}

void TrimNames(CDatabase* pDb, CLock* pLock) {
    for (int i = 0; i < pDb->m_aAthletes.GetSize(); ++i) {
        CAthlete* p = At(pDb->m_aAthletes, i, pLock);
        TrimField(p->m_szFirstName, sizeof(p->m_szFirstName));
        TrimField(p->m_szLastName, sizeof(p->m_szLastName));
        TrimField(p->m_szYear, sizeof(p->m_szYear));
    }
    for (int i = 0; i < pDb->m_aTeams.GetSize(); ++i) {
        CTeam* p = At(pDb->m_aTeams, i, pLock);
        TrimField(p->m_szAbbrev, sizeof(p->m_szAbbrev));
        TrimField(p->m_szShortName, sizeof(p->m_szShortName));
        TrimField(p->m_szName, sizeof(p->m_szName));
    }
}

// Everything a freshly read meet needs before anyone sees it.  False when
// the meet cannot be indexed.
bool RepairLoadedMeet(CDatabase* pDb, int nVersion, CLock* pLock) {
    if (!pDb->RebuildIndex(pLock)) return false;
    pDb->ParseBibRanges(pLock);
    if (nVersion < kDivisionNamesSince) GradesToDivisions(pDb, pLock);
    if (nVersion < kRelayRoundSince)
        for (int i = 0; i < pDb->m_aRelayTeams.GetSize(); ++i)
            At(pDb->m_aRelayTeams, i, pLock)->m_nRound = -1;
    MetricSeedsToTimes(pDb, pLock);
    DropExtraUnattachedTeams(pDb, pLock);
    SetPartCodes(pDb, pLock);
    RepairNoHeightAttempts(pDb, pLock);
    // Preset team points belong to particular meets; the program knows of
    // none, so there is nothing to preset here.
    TrimNames(pDb, pLock);
    for (int i = 0; i < pDb->m_aEvents.GetSize(); ++i) At(pDb->m_aEvents, i, pLock)->HoldCounts();
    // A relay team's round is an index of its event's rounds, or -1 (every
    // round): a damaged one, such as the largest int, counts as every round.
    for (int i = 0; i < pDb->m_aRelayTeams.GetSize(); ++i) {
        CRelayTeam* pRelay = At(pDb->m_aRelayTeams, i, pLock);
        pRelay->m_nRound = counts::HoldIndex(pRelay->m_nRound, counts::kMaxRounds - 1);
    }
    FoldRelayTeamCopies(pDb, pLock);
    return true;
}

// The descriptor of a file open for reading, closed when it goes.
class CReadOnlyFile {
public:
    explicit CReadOnlyFile(const std::string& sPath) : m_nFd(open(sPath.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~CReadOnlyFile() {
        if (m_nFd >= 0) close(m_nFd);
    }
    CReadOnlyFile(const CReadOnlyFile&) = delete;
    CReadOnlyFile& operator=(const CReadOnlyFile&) = delete;
    int Get() const { return m_nFd; }

private:
    int m_nFd;
};

// Reads the header and the body.  The version read, or -1 when the file
// cannot be read, is of a newer format or is damaged.
int ReadMeetFile(CDatabase* pDb, const std::string& sPath, CLock* pLock) {
    const CReadOnlyFile file(sPath);
    if (file.Get() < 0) return -1;
    // The records read go to one mapping sized from the file (see
    // platform/memory.h).
    struct stat st;
    const bool bSized = fstat(file.Get(), &st) == 0 && S_ISREG(st.st_mode);
    const CRecordRegionScope region(bSized ? static_cast<size_t>(st.st_size) : 0);
    unsigned char abHeader[kMeetFileHeaderSize];
    size_t nHeader = 0;
    while (nHeader < sizeof(abHeader)) {
        const ssize_t n = pread(file.Get(), abHeader + nHeader, sizeof(abHeader) - nHeader,
                                static_cast<off_t>(nHeader));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        nHeader += static_cast<size_t>(n);
    }
    const int32_t nFirst = static_cast<int32_t>(
        static_cast<uint32_t>(abHeader[0]) | static_cast<uint32_t>(abHeader[1]) << 8 |
        static_cast<uint32_t>(abHeader[2]) << 16 | static_cast<uint32_t>(abHeader[3]) << 24);
    int nVersion = 0;
    off_t nBodyStart = 0;
    if (nFirst >= 1 && nFirst <= kMeetFileVersion) {
        nVersion = nFirst;
        nBodyStart = kMeetFileHeaderSize;
    } else if (nFirst >= kMeetFileRefusedFirst && nFirst <= kMeetFileRefusedLast) {
        return -1;
    }
    // Otherwise (0, 32 and above, or negative) a headerless file of version
    // 0, whose first bytes are the meet name: read it from the start.
    if (lseek(file.Get(), nBodyStart, SEEK_SET) != nBodyStart) return -1;
    CFileStream stream(file.Get());
    stream.SetVersion(nVersion);
    stream.SetRoundCounter(pDb->GetRoundCounter());
    const uint64_t nBody = stream.BytesLeft();
    if (!pDb->Serialize(&stream, true, pLock) || !stream.IsOk()) return -1;
    if (nBody != UINT64_MAX) g_nMeetBytesHint = static_cast<size_t>(nBody) + static_cast<size_t>(nBodyStart);
    return nVersion;
}

}  // namespace

int CDatabase::Serialize(CFileStream* pFile, bool bLoad, CLock* pLock) {
    CLock lock(pLock, -1);
    if (!pFile) return 0;
    const int nVersion = pFile->GetVersion();
    SMeetImage& meetImage = *this;
    SDatabaseTail& tail = *this;
    std::vector<unsigned char> image(kImageSize);
    if (bLoad) {
        if (!pFile->Read(image.data(), image.size())) return 0;
        // The settings: a version-0 file has only these; later files carry
        // them again in the meet part, which replaces them.
        memcpy(static_cast<void*>(&meetImage), image.data(), sizeof(SMeetImage));
        ClearSlot(m_slotTexts);
        for (SHandleSlot& slot : m_aSlotSpecialLabels) ClearSlot(slot);
        ClearSlot(m_slotPrinter);
        // The highest id, the checks, the round counter and the reserved
        // bytes; the handles, the bib table and the version are not the file's.
        memcpy(static_cast<void*>(&tail), image.data() + sizeof(SMeetImage), sizeof(SDatabaseTail));
        for (SHandleSlot* pSlot : {&m_slotEvents, &m_slotTeams, &m_slotAthletes, &m_slotAux, &m_slotDivisions,
                                   &m_slotIndex, &m_slotRelayTeams, &m_slotBibRanges})
            ClearSlot(*pSlot);
        m_nBibTableWord = 0;
        m_nBibHigh = 0;
        m_nFileVersion = nVersion;
        if (nVersion < kMeetPartSince) RepairAfterRead(nVersion);
    } else {
        memcpy(image.data(), static_cast<const void*>(&meetImage), sizeof(SMeetImage));
        SDatabaseTail stored;
        memcpy(static_cast<void*>(&stored), static_cast<const void*>(&tail), sizeof(SDatabaseTail));
        for (SHandleSlot* pSlot : {&stored.m_slotEvents, &stored.m_slotTeams, &stored.m_slotAthletes,
                                   &stored.m_slotAux, &stored.m_slotDivisions, &stored.m_slotIndex,
                                   &stored.m_slotRelayTeams, &stored.m_slotBibRanges})
            ClearSlot(*pSlot);
        stored.m_nBibTableWord = 0;
        memcpy(image.data() + sizeof(SMeetImage), static_cast<const void*>(&stored), sizeof(SDatabaseTail));
        if (!pFile->Write(image.data(), image.size())) return 0;
    }
    if (nVersion >= kMeetPartSince && !CMeet::Serialize(pFile, bLoad, &lock)) return 0;
    if (!m_aEvents.Serialize(pFile, bLoad, &lock)) return 0;
    if (!m_aTeams.Serialize(pFile, bLoad, &lock)) return 0;
    if (!m_aAthletes.Serialize(pFile, bLoad, &lock)) return 0;
    if (!m_aAuxRecords.Serialize(pFile, bLoad, &lock)) return 0;
    if (!m_aDivisions.Serialize(pFile, bLoad, &lock)) return 0;
    if (nVersion >= kRelayTeamsSince && !m_aRelayTeams.Serialize(pFile, bLoad, &lock)) return 0;
    if (nVersion >= kBibRangesSince && !m_noteBibRanges.Serialize(pFile, bLoad, &lock)) return 0;
    return pFile->IsOk() ? 1 : 0;
}

void StampMeetFile(CDatabase* pDb, CLock* pLock) {
    CLock lock(pLock, -1, ELockMode::kShared);
    // Round ids first, so that the counter stored in the database block
    // covers every id in the file.
    for (int i = 0; i < pDb->m_aEvents.GetSize(); ++i) {
        CEvent* pEvent = At(pDb->m_aEvents, i, &lock);
        for (int r = 0; r < pEvent->m_aRounds.GetSize(); ++r) {
            CRound* pRound = At(pEvent->m_aRounds, r, &lock);
            if (pRound->m_nRoundId != 0) continue;
            CLock::RequireExclusive();
            pRound->m_nRoundId = pDb->NextRoundId(&lock);
        }
    }
    // The checks and the version are stored only when they change (the
    // first save, or one after the name or title changed).
    const int nNameCheck = WeightedChecksum(pDb->m_szName, kCheckedTitleBytes);
    const int nTitleCheck = WeightedChecksum(pDb->m_szTitle2, kCheckedTitleBytes);
    if (pDb->m_nNameCheck != nNameCheck || pDb->m_nTitleCheck != nTitleCheck ||
        pDb->m_nFileVersion != kMeetFileVersion) {
        CLock::RequireExclusive();
        pDb->m_nNameCheck = nNameCheck;
        pDb->m_nTitleCheck = nTitleCheck;
        pDb->m_nFileVersion = kMeetFileVersion;
    }
}

int SerializeMeetFile(CDatabase* pDb, std::string* psBytes) {
    if (!pDb || !psBytes) return 0;
    const size_t nHint = g_nMeetBytesHint.load();
    psBytes->clear();
    psBytes->reserve(nHint + nHint / 8);
    // Serialising only reads, so pages go on meanwhile; only a round made
    // since the last save, which gets its id here, needs the meet alone.
    CLock lock(nullptr, -1, ELockMode::kShared);
    StampMeetFile(pDb, &lock);
    CFileStream stream(psBytes);
    stream.SetVersion(kMeetFileVersion);
    stream.SetRoundCounter(pDb->GetRoundCounter());
    unsigned char abHeader[kMeetFileHeaderSize] = {};
    abHeader[0] = static_cast<unsigned char>(kMeetFileVersion);
    if (stream.Write(abHeader, sizeof(abHeader)) && pDb->Serialize(&stream, false, &lock) == 1 && stream.IsOk()) {
        g_nMeetBytesHint = psBytes->size();
        return 1;
    }
    psBytes->clear();
    return 0;
}

int WriteMeetFile(const std::string& sPath, const std::string& sBytes) {
    // Unbuffered, in pieces of about a sixteenth of the file between 16 KB
    // and 1 MB: each piece is one write of its own, so a large meet goes to
    // the file in a few large system calls.
    constexpr size_t kLeastPiece = 16 * 1024;
    constexpr size_t kMostPiece = 1024 * 1024;
    const size_t nPiece = std::clamp(sBytes.size() / 16, kLeastPiece, kMostPiece);
    return SaveFileAtomic(sPath, [&](FILE* pFile) {
        if (setvbuf(pFile, nullptr, _IONBF, 0) != 0) return false;
        for (size_t nAt = 0; nAt < sBytes.size(); nAt += nPiece) {
            const size_t n = std::min(nPiece, sBytes.size() - nAt);
            if (fwrite(sBytes.data() + nAt, 1, n, pFile) != n) return false;
        }
        return true;
    });
}

int WriteMeetFileAndCopy(const std::string& sPath, const std::string& sBytes) {
    if (!WriteMeetFile(sPath, sBytes)) return 0;
    return WriteMeetFile(sPath + kMeetCopySuffix, sBytes);
}

int SaveMeetFile(CDatabase* pDb, const std::string& sPath) {
    std::string sBytes;
    if (!SerializeMeetFile(pDb, &sBytes)) return 0;
    return WriteMeetFile(sPath, sBytes);
}

int LoadMeetFile(CDatabase* pDb, const std::string& sPath) {
    if (!pDb) return 0;
    CLock lock(nullptr, -1);
    pDb->Reset(&lock);
    const int nVersion = ReadMeetFile(pDb, sPath, &lock);
    if (nVersion < 0 || !RepairLoadedMeet(pDb, nVersion, &lock)) {
        pDb->Reset(&lock);  // nothing half-loaded stays
        return 0;
    }
    return 1;
}
