// The timing system's event, schedule and people files.
#include "links/lynx_event_files.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>

#include <string>
#include <unordered_map>

#include "core/database.h"
#include "core/lock.h"
#include "core/textutil.h"
#include "core/vocabulary.h"
#include "platform/atomicfile.h"

namespace {

void AppendF(std::string& s, const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
void AppendF(std::string& s, const char* szFormat, ...) {
    char szBuf[2048];
    va_list args;
    va_start(args, szFormat);
    int n = vsnprintf(szBuf, sizeof(szBuf), szFormat, args);
    va_end(args);
    if (n < 0) return;
    s.append(szBuf, static_cast<size_t>(n) < sizeof(szBuf) ? static_cast<size_t>(n) : sizeof(szBuf) - 1);
    s += "\r\n";
}

const char* DisplayName(const CEvent* pEvent) {
    return pEvent->m_szShortName[0] ? pEvent->m_szShortName : pEvent->m_szName;
}

// The bib as the timing system numbers it: 0 when the text is no number.
int BibNumber(const CAthlete* pAthlete) { return atoi(pAthlete->m_szBib); }

struct SRoundRows {
    CEvent* pEvent = nullptr;
    CRound* pRound = nullptr;
    int nRound = 0;
    int nKind = 0;
    CDataArray<CResult*> aRows;
    int nHeats = 0;
};

bool LoadRound(CDatabase* pMeet, const SEventRound& pair, SRoundRows& rr, CLock* pLock) {
    rr.pEvent = pMeet->GetEvent(pair.m_nEventId, pLock);
    if (!rr.pEvent) return false;
    rr.pRound = rr.pEvent->GetRound(pair.m_nRound, pLock);
    if (!rr.pRound) return false;
    rr.nRound = pair.m_nRound;
    rr.nKind = rr.pEvent->IsType(ET_COMBINED) ? rr.pRound->m_nPartType : rr.pEvent->m_nType;
    return true;
}

void LoadRows(CDatabase* pMeet, SRoundRows& rr, CLock* pLock) {
    pMeet->GetRoundResults(rr.aRows, rr.pEvent->m_nId, rr.nRound, -1, pLock);
    rr.aRows.Sort(CompareResultByHeatLane, nullptr, pLock);
    rr.nHeats = pMeet->GetNextHeatNumber(rr.pEvent->m_nId, rr.nRound, pLock);
}

// The relay teams of each team in each event, counted once per build, so a
// relay row asks whether its team has another relay team in the event
// without walking every relay team.
class CRelaySiblings {
public:
    CRelaySiblings(CDatabase* pMeet, CLock* pLock) {
        int nCursor = -1;
        for (CRelayTeam* p = pMeet->GetFirstRelayTeam(&nCursor, pLock); p; p = pMeet->GetNextRelayTeam(&nCursor, pLock))
            ++m_mapCount[Key(p)];
    }
    bool HasSibling(const CRelayTeam* pRelay) const {
        auto it = m_mapCount.find(Key(pRelay));
        return it != m_mapCount.end() && it->second >= 2;
    }

private:
    static uint64_t Key(const CRelayTeam* p) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(p->m_nEventId)) << 32) |
               static_cast<uint32_t>(p->m_nTeamId);
    }
    std::unordered_map<uint64_t, int> m_mapCount;
};

std::string TeamAbbrev(CDatabase* pMeet, int nTeamId, CLock* pLock) {
    CTeam* pTeam = pMeet->GetTeam(nTeamId, pLock);
    return pTeam ? std::string(pTeam->m_szAbbrev) : std::string("UNAT");
}

void BuildRunning(CDatabase* pMeet, SLynxEventFiles& out, CLock* pLock) {
    const CRelaySiblings siblings(pMeet, pLock);
    CDataArray<SEventRound> aPairs;
    pMeet->GetEventRoundList(aPairs, 0, pLock);
    for (int i = 0; i < aPairs.GetSize(); ++i) {
        SRoundRows rr;
        if (!LoadRound(pMeet, *aPairs.GetAt(i), rr, pLock)) continue;
        if (!(rr.nKind & (ET_RUNNING | ET_RELAY)) || rr.pRound->m_nHostEventId != 0) continue;
        LoadRows(pMeet, rr, pLock);
        const CEvent* pEvent = rr.pEvent;
        const int nId = pEvent->m_nId;
        const int nRoundNo = rr.nRound + 1;
        const std::string sGender = GetGenderName(pEvent->m_nGender, 1, true);
        const std::string sGenderName = LynxQuotedText((sGender + " " + DisplayName(pEvent)).c_str());
        const std::string sCode = LynxQuotedText(pEvent->m_szCode);
        if (rr.aRows.GetSize() == 0) {
            AppendF(out.sRunningEvt, ";%s -- %s", sGenderName.c_str(), "Not Seeded");
            AppendF(out.sRunningEvt, "%d,%d,%d,\"%-20.20s %s\",,,,,,\"%s\"", nId, nRoundNo, 1, sGenderName.c_str(),
                    "Not Seeded", sCode.c_str());
            AppendF(out.sSchedule, "%d,%d,1", nId, nRoundNo);
            continue;
        }
        char szTitle[CDatabase::kEventNameSize];
        pMeet->GetEventName(nId, rr.nRound, szTitle, pLock);
        const std::string sTitle = LynxQuotedText(szTitle);
        const bool bCombined = pEvent->IsType(ET_COMBINED);
        const bool bLastRound = rr.nRound >= pEvent->m_nRounds - 1;
        const std::string sName =
            bCombined ? LynxQuotedText((std::string(DisplayName(pEvent)) + " " + rr.pRound->m_noteName.GetText(pLock)).c_str())
                      : sGenderName;
        for (int r = 0; r < rr.aRows.GetSize(); ++r) {
            CResult* pRow = *rr.aRows.GetAt(r);
            const int nHeatNo = pRow->m_nHeat + 1;
            if (r == 0 || pRow->m_nHeat != (*rr.aRows.GetAt(r - 1))->m_nHeat) {
                char szRound[64];
                if (bCombined || bLastRound) {
                    if (rr.nHeats >= 2)
                        snprintf(szRound, sizeof(szRound), "Section %d of %d", nHeatNo, rr.nHeats);
                    else
                        snprintf(szRound, sizeof(szRound), "Final");
                } else {
                    snprintf(szRound, sizeof(szRound), "Heat %d of %d", nHeatNo, rr.nHeats);
                }
                AppendF(out.sRunningEvt, ";%s -- %s", sName.c_str(), szRound);
                AppendF(out.sRunningEvt, "%d,%d,%d,\"%-20.20s %s\",,,,,,\"%s\"", nId, nRoundNo, nHeatNo, sName.c_str(),
                        szRound, sCode.c_str());
                AppendF(out.sSchedule, ";%s -- Heat %d", sTitle.c_str(), nHeatNo);
                AppendF(out.sSchedule, "%d,%d,%d", nId, nRoundNo, nHeatNo);
            }
            if (!pEvent->IsType(ET_RELAY)) {
                CAthlete* pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, pLock);
                if (!pAthlete) continue;
                AppendF(out.sRunningEvt, ",%d,%d,\"%s\",\"%s\",\"%s\",,,,,,,%d,\"%s\",\"%s\"", BibNumber(pAthlete),
                        pRow->m_nLane + 1, LynxQuotedText(pAthlete->m_szLastName).c_str(),
                        LynxQuotedText(pAthlete->m_szFirstName).c_str(),
                        LynxQuotedText(TeamAbbrev(pMeet, pAthlete->m_nTeamId, pLock).c_str()).c_str(), pAthlete->m_nId,
                        LynxQuotedText(pAthlete->m_szCity).c_str(), LynxQuotedText(pAthlete->m_szState).c_str());
            } else {
                CRelayTeam* pRelay = pMeet->GetRelayTeam(pRow->m_nRelayTeamId, pLock);
                if (!pRelay) continue;
                CTeam* pTeam = pMeet->GetTeam(pRelay->m_nTeamId, pLock);
                if (!pTeam) pTeam = pMeet->GetTeam(0, pLock);
                const char cLetter =
                    siblings.HasSibling(pRelay) && pRelay->m_cLetter ? pRelay->m_cLetter : ' ';
                AppendF(out.sRunningEvt, ",0,%d,\"%s %c\",,\"%s\",,,,,,,%d", pRow->m_nLane + 1,
                        LynxQuotedText(pTeam ? pTeam->m_szName : "").c_str(), cLetter,
                        LynxQuotedText(pTeam ? pTeam->m_szAbbrev : "").c_str(), pTeam ? pTeam->m_nId : 0);
            }
        }
    }
}

void BuildField(CDatabase* pMeet, SLynxEventFiles& out, CLock* pLock) {
    CDataArray<SEventRound> aPairs;
    pMeet->GetEventRoundList(aPairs, ET_HORIZONTAL | ET_VERTICAL | ET_COMBINED, pLock);
    for (int i = 0; i < aPairs.GetSize(); ++i) {
        SRoundRows rr;
        if (!LoadRound(pMeet, *aPairs.GetAt(i), rr, pLock)) continue;
        const CEvent* pEvent = rr.pEvent;
        const bool bCombined = pEvent->IsType(ET_COMBINED);
        if (bCombined && !(rr.pRound->m_nPartType & (ET_HORIZONTAL | ET_VERTICAL))) continue;
        LoadRows(pMeet, rr, pLock);
        std::string sCode = LynxPlainText(bCombined ? rr.pRound->m_szPartCode : pEvent->m_szCode);
        if (strcasecmp(sCode.c_str(), "JAV") == 0) sCode = "JT";
        const std::string sGender = (pEvent->m_nGender == 0 || pEvent->m_nGender == 3)
                                        ? std::string()
                                        : LynxPlainText(GetGenderName(pEvent->m_nGender, 1, true));
        const std::string sName = LynxPlainText(DisplayName(pEvent));
        char szTitle[CDatabase::kEventNameSize];
        pMeet->GetEventName(pEvent->m_nId, rr.nRound, szTitle, pLock);
        const std::string sTitle = LynxPlainText(szTitle);
        auto flight = [&](int nFlight) {
            AppendF(out.sFieldEvt, ";%s -- Flight %d", sTitle.c_str(), nFlight);
            AppendF(out.sFieldEvt, "%d,%d,%d,%s %s,%s%d", pEvent->m_nId, rr.nRound + 1, nFlight, sGender.c_str(),
                    sName.c_str(), sCode.c_str(), nFlight);
        };
        if (rr.aRows.GetSize() == 0) {
            flight(1);
            continue;
        }
        for (int r = 0; r < rr.aRows.GetSize(); ++r) {
            CResult* pRow = *rr.aRows.GetAt(r);
            if (r == 0 || pRow->m_nHeat != (*rr.aRows.GetAt(r - 1))->m_nHeat) flight(pRow->m_nHeat + 1);
            CAthlete* pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, pLock);
            if (!pAthlete) continue;
            AppendF(out.sFieldEvt, ",%d,%d,%s,%s,%s,,,,,,,%d", BibNumber(pAthlete), pRow->m_nLane + 1,
                    LynxPlainText(pAthlete->m_szLastName).c_str(), LynxPlainText(pAthlete->m_szFirstName).c_str(),
                    LynxPlainText(TeamAbbrev(pMeet, pAthlete->m_nTeamId, pLock).c_str()).c_str(), pAthlete->m_nId);
        }
    }
}

void BuildPeople(CDatabase* pMeet, SLynxEventFiles& out, CLock* pLock) {
    int nCursor = -1;
    for (CAthlete* p = pMeet->GetFirstAthlete(&nCursor, pLock); p; p = pMeet->GetNextAthlete(&nCursor, pLock)) {
        const int nBib = BibNumber(p);
        if (nBib == 0) continue;
        AppendF(out.sPeople, "%d,\"%s\",\"%s\",\"%s\",%s,%d", nBib, LynxQuotedText(p->m_szLastName).c_str(),
                LynxQuotedText(p->m_szFirstName).c_str(),
                LynxQuotedText(TeamAbbrev(pMeet, p->m_nTeamId, pLock).c_str()).c_str(), p->m_nGender == 2 ? "M" : "F",
                p->m_nId);
    }
}

bool WriteWhole(const std::string& sPath, const std::string& sContent) {
    return SaveFileAtomic(sPath, [&sContent](FILE* f) {
               return fwrite(sContent.data(), 1, sContent.size(), f) == sContent.size();
           }) == 1;
}

// What was last written to each path, so a file whose bytes would not change
// is left alone (the timing system then sees no new file).  A file changed
// or removed on disk since is written again.  Used under the write mutex.
struct SWrittenFile {
    std::string sContent;
    struct stat st {};
};

bool SameFileOnDisk(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

void WriteIfChanged(std::unordered_map<std::string, SWrittenFile>& mapWritten, const std::string& sPath,
                    const std::string& sContent) {
    struct stat st {};
    auto it = mapWritten.find(sPath);
    if (it != mapWritten.end() && it->second.sContent == sContent && stat(sPath.c_str(), &st) == 0 &&
        SameFileOnDisk(st, it->second.st))
        return;
    if (!WriteWhole(sPath, sContent) || stat(sPath.c_str(), &st) != 0) {
        mapWritten.erase(sPath);
        return;
    }
    mapWritten[sPath] = SWrittenFile{sContent, st};
}

}  // namespace

std::string LynxQuotedText(const char* szText) { return CleanText(szText, '"', '\''); }
std::string LynxPlainText(const char* szText) { return CleanText(szText, ',', ' '); }

std::string GetLynxDefaultFolder(const char* szMeetFolder, const char* szSub) {
    std::string s = std::string(szMeetFolder ? szMeetFolder : "") + "/Lynx";
    if (szSub && *szSub) s += std::string("/") + szSub;
    return s;
}

std::string GetLynxRunningEventsDir(const CDatabase* pMeet) {
    if (pMeet->m_szRunningFolder[0]) return pMeet->m_szRunningFolder;
    return GetLynxDefaultFolder(pMeet->m_szFolder, "Running Events");
}

std::string GetLynxFieldEventsDir(const CDatabase* pMeet) {
    if (pMeet->m_szFieldFolder[0]) return pMeet->m_szFieldFolder;
    return GetLynxDefaultFolder(pMeet->m_szFolder, "Field Events");
}

SLynxEventFiles BuildLynxEventFiles(CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    SLynxEventFiles out;
    BuildRunning(pMeet, out, &lock);
    BuildField(pMeet, out, &lock);
    BuildPeople(pMeet, out, &lock);
    return out;
}

void WriteLynxEventFiles(CDatabase* pMeet, CLock* pLock) {
    // The texts are built under the meet lock and numbered there, in the
    // order of the changes; the files are written once the lock is released.
    // One writer at a time, and a set older than one already written is
    // dropped, so two changes close together end with the newer on disk.
    static std::mutex s_writeMutex;
    static uint64_t s_nBuilt = 0;    // under the meet lock
    static uint64_t s_nWritten = 0;  // under s_writeMutex
    CLock lock(pLock, -1);
    auto pFiles = std::make_shared<const SLynxEventFiles>(BuildLynxEventFiles(pMeet, &lock));
    const uint64_t nNumber = ++s_nBuilt;
    CLock::RunAfterRelease([pFiles, nNumber, sRunning = GetLynxRunningEventsDir(pMeet),
                            sField = GetLynxFieldEventsDir(pMeet)] {
        std::lock_guard<std::mutex> guard(s_writeMutex);
        if (nNumber <= s_nWritten) return;
        s_nWritten = nNumber;
        static std::unordered_map<std::string, SWrittenFile> s_mapWritten;
        WriteIfChanged(s_mapWritten, sRunning + "/lynx.evt", pFiles->sRunningEvt);
        WriteIfChanged(s_mapWritten, sRunning + "/lynx.sch", pFiles->sSchedule);
        WriteIfChanged(s_mapWritten, sField + "/lynx.evt", pFiles->sFieldEvt);
        WriteIfChanged(s_mapWritten, sRunning + "/lynx.ppl", pFiles->sPeople);
    });
}
