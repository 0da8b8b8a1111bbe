// The timing system's event, schedule and people files.
#include "links/lynx_event_files.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <strings.h>
#include <sys/stat.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/database.h"
#include "core/lock.h"
#include "core/textutil.h"
#include "core/vocabulary.h"
#include "platform/atomicfile.h"

namespace {

// Appends the pieces of a timing file's lines to a text: no format string
// is parsed and no piece copied twice, since every change to the meet builds
// the files again.
class CText {
public:
    explicit CText(std::string& s) : m_s(s) {}

    CText& operator<<(const char* sz) {
        m_s.append(sz);
        return *this;
    }
    CText& operator<<(const std::string& s) {
        m_s.append(s);
        return *this;
    }
    CText& operator<<(char c) {
        m_s.push_back(c);
        return *this;
    }
    CText& operator<<(int n) {
        char szDigits[16];
        const auto result = std::to_chars(szDigits, szDigits + sizeof(szDigits), n);
        m_s.append(szDigits, result.ptr);
        return *this;
    }
    // Every line ends with CR LF.
    void EndLine() { m_s.append("\r\n", 2); }
    // A text in a field of exactly nWidth bytes: cut, or filled with blanks.
    CText& Fixed(const std::string& s, size_t nWidth) {
        const size_t n = s.size() < nWidth ? s.size() : nWidth;
        m_s.append(s, 0, n);
        m_s.append(nWidth - n, ' ');
        return *this;
    }
    // A text cleaned as LynxQuotedText and LynxPlainText clean it.
    CText& Quoted(const char* sz) { return Cleaned(sz, '"', '\''); }
    CText& Plain(const char* sz) { return Cleaned(sz, ',', ' '); }

private:
    // Runs of plain characters go over in one piece.
    CText& Cleaned(const char* sz, char cFrom, char cTo) {
        if (!sz) return *this;
        for (;;) {
            const char* pEnd = sz;
            while (*pEnd && *pEnd != cFrom && *pEnd != '\r' && *pEnd != '\n') ++pEnd;
            m_s.append(sz, static_cast<size_t>(pEnd - sz));
            if (*pEnd == '\0') return *this;
            if (*pEnd == cFrom) m_s.push_back(cTo);
            sz = pEnd + 1;
        }
    }

    std::string& m_s;
};

const char* DisplayName(const CEvent* pEvent) {
    return pEvent->m_szShortName[0] ? pEvent->m_szShortName : pEvent->m_szName;
}

// The bib as the timing system numbers it (as atoi reads it): 0 when the
// text is no number.  A bib of up to nine plain digits, the usual case, is
// read here without the library's locale-aware parse.
int BibNumber(const CAthlete* pAthlete) {
    const char* sz = pAthlete->m_szBib;
    int n = 0;
    int i = 0;
    for (; i < 9 && sz[i] >= '0' && sz[i] <= '9'; ++i) n = n * 10 + (sz[i] - '0');
    if (i == 0) return sz[0] ? atoi(sz) : 0;  // blanks or a sign first
    if (i == 9 && sz[9] >= '0' && sz[9] <= '9') return atoi(sz);
    return n;
}

const char* TeamAbbrev(CDatabase* pMeet, int nTeamId, CLock* pLock) {
    CTeam* pTeam = pMeet->GetTeam(nTeamId, pLock);
    return pTeam ? pTeam->m_szAbbrev : "UNAT";
}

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

// Who is in a round, and in which heat and lane, in the order the round
// holds its rows: with the round's heading texts, what a round's lines in an
// event file are made of besides the athletes', teams' and relay teams' own
// records.
struct SRowKey {
    int nAthleteId = 0;
    int nRelayTeamId = 0;
    int nHeat = 0;
    int nLane = 0;
    bool operator==(const SRowKey&) const = default;
};

std::vector<SRowKey> RowKeys(CDatabase* pMeet, const SRoundRows& rr, CLock* pLock) {
    std::vector<SRowKey> aKeys;
    pMeet->FindRoundRow(rr.pEvent->m_nId, rr.nRound, pLock, [&](const CResult& row) {
        aKeys.push_back(SRowKey{row.m_nAthleteId, row.m_nRelayTeamId, row.m_nHeat, row.m_nLane});
        return false;
    });
    return aKeys;
}

// A round's lines in one event file, kept with what they were made from.
struct SRoundLines {
    std::string sHead;
    std::vector<SRowKey> aRows;
    std::string sLines;
};

uint64_t RoundKey(int nEventId, int nRound) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(nEventId)) << 32) | static_cast<uint32_t>(nRound);
}

// The lines of one event file round by round: those of the last build, which
// the next one takes over for every round whose heading and rows are as they
// were and in which no athlete changed since; the rest it makes again.
class CRoundPieces {
public:
    // bTakeOver: the last build's lines may be taken over (no change since
    // it was made asked for this file whole).
    CRoundPieces(std::unordered_map<uint64_t, SRoundLines>* pKept, bool bTakeOver,
                 const std::vector<int>& aChangedAthletes)
        : m_pKept(pKept), m_bTakeOver(bTakeOver && pKept), m_aChanged(aChangedAthletes) {}

    // The kept lines of the round when they can be taken over, else null;
    // either way the round's heading and rows are noted for Keep.
    std::string* Find(int nEventId, int nRound, std::string sHead, std::vector<SRowKey> aRows) {
        m_current = SRoundLines{std::move(sHead), std::move(aRows), std::string()};
        m_nKey = RoundKey(nEventId, nRound);
        // (A round listed twice is made again: its kept lines were taken.)
        if (!m_bTakeOver || m_mapNew.count(m_nKey)) return nullptr;
        auto it = m_pKept->find(m_nKey);
        if (it == m_pKept->end() || it->second.sHead != m_current.sHead || it->second.aRows != m_current.aRows)
            return nullptr;
        for (const SRowKey& row : m_current.aRows)
            if (row.nAthleteId != 0 && std::binary_search(m_aChanged.begin(), m_aChanged.end(), row.nAthleteId))
                return nullptr;
        return &it->second.sLines;
    }
    // The round last passed to Find, with its lines (taken over or made).
    void Keep(std::string sLines) {
        if (!m_pKept) return;
        m_current.sLines = std::move(sLines);
        m_mapNew[m_nKey] = std::move(m_current);
    }
    // The build is whole: its rounds replace the kept ones.
    void Finish() {
        if (m_pKept) m_pKept->swap(m_mapNew);
    }

private:
    std::unordered_map<uint64_t, SRoundLines>* m_pKept;
    bool m_bTakeOver;
    const std::vector<int>& m_aChanged;
    std::unordered_map<uint64_t, SRoundLines> m_mapNew;
    SRoundLines m_current;
    uint64_t m_nKey = 0;
};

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

// The heat count of a round from its rows, as GetNextHeatNumber counts it.
int HeatCount(const std::vector<SRowKey>& aRows) {
    int nHighest = 0;
    for (const SRowKey& row : aRows) nHighest = std::max(nHighest, row.nHeat);
    return nHighest + 1;
}

// The running-events file and the schedule, built in one pass over the
// rounds: only the lines of those of the two that are asked for.
void BuildRunning(CDatabase* pMeet, SLynxEventFiles& out, CLock* pLock, CRoundPieces& pieces) {
    const bool bEvents = (out.nFiles & kLynxRunningEvents) != 0;
    const bool bSchedule = (out.nFiles & kLynxSchedule) != 0;
    if (!bEvents && !bSchedule) return;
    std::optional<CRelaySiblings> siblings;
    CText sch(out.sSchedule);
    CDataArray<SEventRound> aPairs;
    pMeet->GetEventRoundList(aPairs, 0, pLock);
    for (int i = 0; i < aPairs.GetSize(); ++i) {
        SRoundRows rr;
        if (!LoadRound(pMeet, *aPairs.GetAt(i), rr, pLock)) continue;
        if (!(rr.nKind & (ET_RUNNING | ET_RELAY)) || rr.pRound->m_nHostEventId != 0) continue;
        const CEvent* pEvent = rr.pEvent;
        const int nId = pEvent->m_nId;
        const int nRoundNo = rr.nRound + 1;
        std::string sGenderName, sCode;
        CText(sGenderName).Quoted(GetGenderName(*pMeet, pEvent->m_nGender, 1, true)) << ' ';
        CText(sGenderName).Quoted(DisplayName(pEvent));
        CText(sCode).Quoted(pEvent->m_szCode);
        const bool bCombined = pEvent->IsType(ET_COMBINED);
        const bool bLastRound = rr.nRound >= pEvent->m_nRounds - 1;
        const bool bRelay = pEvent->IsType(ET_RELAY);
        std::string sName = sGenderName;
        if (bCombined) {
            sName.clear();
            CText(sName).Quoted(DisplayName(pEvent)) << ' ';
            CText(sName).Quoted(rr.pRound->m_noteName.GetText(pLock).c_str());
        }
        // The round's lines in the events file: taken over from the last
        // build when nothing they are made of changed.
        std::string* pKept = nullptr;
        if (bEvents) {
            std::vector<SRowKey> aKeys = RowKeys(pMeet, rr, pLock);
            std::string sHead;
            CText(sHead) << sGenderName << '\n' << sCode << '\n' << sName << '\n' << HeatCount(aKeys) << '\n'
                         << (bCombined ? 'C' : '-') << (bLastRound ? 'L' : '-') << (bRelay ? 'R' : '-');
            pKept = pieces.Find(nId, rr.nRound, std::move(sHead), std::move(aKeys));
        }
        if (pKept && !bSchedule) {
            out.sRunningEvt += *pKept;
            pieces.Keep(std::move(*pKept));
            continue;
        }
        const bool bLines = bEvents && !pKept;
        std::string sRound;
        CText evt(sRound);
        LoadRows(pMeet, rr, pLock);
        if (rr.aRows.GetSize() == 0) {
            if (bLines) {
                (evt << ';' << sGenderName << " -- Not Seeded").EndLine();
                (evt << nId << ',' << nRoundNo << ",1,\"").Fixed(sGenderName, 20);
                (evt << " Not Seeded\",,,,,,\"" << sCode << '"').EndLine();
            }
            if (bSchedule) (sch << nId << ',' << nRoundNo << ",1").EndLine();
        } else {
            char szTitle[CDatabase::kEventNameSize];
            std::string sTitle;
            if (bSchedule) {
                pMeet->GetEventName(nId, rr.nRound, szTitle, pLock);
                CText(sTitle).Quoted(szTitle);
            }
            if (bRelay && bLines && !siblings) siblings.emplace(pMeet, pLock);
            for (int r = 0; r < rr.aRows.GetSize(); ++r) {
                CResult* pRow = *rr.aRows.GetAt(r);
                const int nHeatNo = pRow->m_nHeat + 1;
                if (r == 0 || pRow->m_nHeat != (*rr.aRows.GetAt(r - 1))->m_nHeat) {
                    if (bLines) {
                        char szRound[64];
                        if (bCombined || bLastRound) {
                            if (rr.nHeats >= 2)
                                snprintf(szRound, sizeof(szRound), "Section %d of %d", nHeatNo, rr.nHeats);
                            else
                                snprintf(szRound, sizeof(szRound), "Final");
                        } else {
                            snprintf(szRound, sizeof(szRound), "Heat %d of %d", nHeatNo, rr.nHeats);
                        }
                        (evt << ';' << sName << " -- " << szRound).EndLine();
                        (evt << nId << ',' << nRoundNo << ',' << nHeatNo << ",\"").Fixed(sName, 20);
                        (evt << ' ' << szRound << "\",,,,,,\"" << sCode << '"').EndLine();
                    }
                    if (bSchedule) {
                        (sch << ';' << sTitle << " -- Heat " << nHeatNo).EndLine();
                        (sch << nId << ',' << nRoundNo << ',' << nHeatNo).EndLine();
                    }
                }
                if (!bLines) continue;
                if (!bRelay) {
                    CAthlete* pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, pLock);
                    if (!pAthlete) continue;
                    evt << ',' << BibNumber(pAthlete) << ',' << (pRow->m_nLane + 1) << ",\"";
                    evt.Quoted(pAthlete->m_szLastName) << "\",\"";
                    evt.Quoted(pAthlete->m_szFirstName) << "\",\"";
                    evt.Quoted(TeamAbbrev(pMeet, pAthlete->m_nTeamId, pLock)) << "\",,,,,,," << pAthlete->m_nId
                                                                             << ",\"";
                    evt.Quoted(pAthlete->m_szCity) << "\",\"";
                    evt.Quoted(pAthlete->m_szState) << '"';
                    evt.EndLine();
                } else {
                    CRelayTeam* pRelay = pMeet->GetRelayTeam(pRow->m_nRelayTeamId, pLock);
                    if (!pRelay) continue;
                    CTeam* pTeam = pMeet->GetTeam(pRelay->m_nTeamId, pLock);
                    if (!pTeam) pTeam = pMeet->GetTeam(0, pLock);
                    const char cLetter =
                        siblings->HasSibling(pRelay) && pRelay->m_cLetter ? pRelay->m_cLetter : ' ';
                    evt << ",0," << (pRow->m_nLane + 1) << ",\"";
                    evt.Quoted(pTeam ? pTeam->m_szName : "") << ' ' << cLetter << "\",,\"";
                    evt.Quoted(pTeam ? pTeam->m_szAbbrev : "") << "\",,,,,,," << (pTeam ? pTeam->m_nId : 0);
                    evt.EndLine();
                }
            }
        }
        if (!bEvents) continue;
        std::string& sLines = pKept ? *pKept : sRound;
        out.sRunningEvt += sLines;
        pieces.Keep(std::move(sLines));
    }
    if (bEvents) pieces.Finish();
}

void BuildField(CDatabase* pMeet, SLynxEventFiles& out, CLock* pLock, CRoundPieces& pieces) {
    if (!(out.nFiles & kLynxFieldEvents)) return;
    CDataArray<SEventRound> aPairs;
    pMeet->GetEventRoundList(aPairs, ET_HORIZONTAL | ET_VERTICAL | ET_COMBINED, pLock);
    for (int i = 0; i < aPairs.GetSize(); ++i) {
        SRoundRows rr;
        if (!LoadRound(pMeet, *aPairs.GetAt(i), rr, pLock)) continue;
        const CEvent* pEvent = rr.pEvent;
        const bool bCombined = pEvent->IsType(ET_COMBINED);
        if (bCombined && !(rr.pRound->m_nPartType & (ET_HORIZONTAL | ET_VERTICAL))) continue;
        std::string sCode;
        CText(sCode).Plain(bCombined ? rr.pRound->m_szPartCode : pEvent->m_szCode);
        if (strcasecmp(sCode.c_str(), "JAV") == 0) sCode = "JT";
        std::string sGender, sName, sTitle;
        if (pEvent->m_nGender != 0 && pEvent->m_nGender != 3)
            CText(sGender).Plain(GetGenderName(*pMeet, pEvent->m_nGender, 1, true));
        CText(sName).Plain(DisplayName(pEvent));
        char szTitle[CDatabase::kEventNameSize];
        pMeet->GetEventName(pEvent->m_nId, rr.nRound, szTitle, pLock);
        CText(sTitle).Plain(szTitle);
        std::string sHead;
        CText(sHead) << sCode << '\n' << sGender << '\n' << sName << '\n' << sTitle;
        if (std::string* pKept = pieces.Find(pEvent->m_nId, rr.nRound, std::move(sHead), RowKeys(pMeet, rr, pLock))) {
            out.sFieldEvt += *pKept;
            pieces.Keep(std::move(*pKept));
            continue;
        }
        std::string sRound;
        CText evt(sRound);
        LoadRows(pMeet, rr, pLock);
        auto flight = [&](int nFlight) {
            (evt << ';' << sTitle << " -- Flight " << nFlight).EndLine();
            (evt << pEvent->m_nId << ',' << (rr.nRound + 1) << ',' << nFlight << ',' << sGender << ' ' << sName << ','
                 << sCode << nFlight)
                .EndLine();
        };
        if (rr.aRows.GetSize() == 0) flight(1);
        for (int r = 0; r < rr.aRows.GetSize(); ++r) {
            CResult* pRow = *rr.aRows.GetAt(r);
            if (r == 0 || pRow->m_nHeat != (*rr.aRows.GetAt(r - 1))->m_nHeat) flight(pRow->m_nHeat + 1);
            CAthlete* pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, pLock);
            if (!pAthlete) continue;
            evt << ',' << BibNumber(pAthlete) << ',' << (pRow->m_nLane + 1) << ',';
            evt.Plain(pAthlete->m_szLastName) << ',';
            evt.Plain(pAthlete->m_szFirstName) << ',';
            evt.Plain(TeamAbbrev(pMeet, pAthlete->m_nTeamId, pLock)) << ",,,,,,," << pAthlete->m_nId;
            evt.EndLine();
        }
        out.sFieldEvt += sRound;
        pieces.Keep(std::move(sRound));
    }
    pieces.Finish();
}

// The people file's lines athlete by athlete, in the meet's order (an
// athlete without a bib number has an empty line).
struct SPeopleLines {
    std::vector<std::pair<int, std::string>> aLines;
    std::unordered_map<int, size_t> mapAt;  // athlete id -> index in aLines
};

std::string PersonLine(CDatabase* pMeet, const CAthlete* p, CLock* pLock) {
    std::string sLine;
    const int nBib = BibNumber(p);
    if (nBib == 0) return sLine;
    CText ppl(sLine);
    ppl << nBib << ",\"";
    ppl.Quoted(p->m_szLastName) << "\",\"";
    ppl.Quoted(p->m_szFirstName) << "\",\"";
    ppl.Quoted(TeamAbbrev(pMeet, p->m_nTeamId, pLock)) << "\"," << (p->m_nGender == 2 ? "M" : "F") << ',' << p->m_nId;
    ppl.EndLine();
    return sLine;
}

// The kept lines of the changed athletes made again, when every one of them
// has a line and still exists; false (nothing changed) otherwise.
bool MendPeople(CDatabase* pMeet, SPeopleLines& kept, const std::vector<int>& aChanged, CLock* pLock) {
    std::vector<std::pair<size_t, std::string>> aMended;
    for (int nId : aChanged) {
        auto it = kept.mapAt.find(nId);
        const CAthlete* p = pMeet->GetAthlete(nId, pLock);
        if (it == kept.mapAt.end() || !p) return false;
        aMended.emplace_back(it->second, PersonLine(pMeet, p, pLock));
    }
    for (auto& [nAt, sLine] : aMended) kept.aLines[nAt].second = std::move(sLine);
    return true;
}

void BuildPeople(CDatabase* pMeet, SLynxEventFiles& out, CLock* pLock, SPeopleLines& kept, bool bTakeOver,
                 const std::vector<int>& aChanged) {
    if (!(out.nFiles & kLynxPeople)) return;
    if (!bTakeOver || !MendPeople(pMeet, kept, aChanged, pLock)) {
        SPeopleLines lines;
        int nCursor = -1;
        for (CAthlete* p = pMeet->GetFirstAthlete(&nCursor, pLock); p; p = pMeet->GetNextAthlete(&nCursor, pLock)) {
            lines.mapAt[p->m_nId] = lines.aLines.size();
            lines.aLines.emplace_back(p->m_nId, PersonLine(pMeet, p, pLock));
        }
        kept = std::move(lines);
    }
    size_t nSize = 0;
    for (const auto& line : kept.aLines) nSize += line.second.size();
    out.sPeople.reserve(nSize);
    for (const auto& line : kept.aLines) out.sPeople += line.second;
}

// What the last build made, for the next one to take over what no change
// since can have reached.  Used by the running build only.
struct SLynxPieces {
    const CDatabase* pMeet = nullptr;
    unsigned nValid = 0;  // the files (ELynxFiles) whose pieces are kept
    std::unordered_map<uint64_t, SRoundLines> mapRunning, mapField;
    SPeopleLines people;
};

// The files in nFiles.  With pKept, what the last build made is taken over
// for the files not in nWhole where none of aChanged (sorted athlete ids)
// can have reached, and what this build makes is kept for the next.
// The texts go into out, whose strings are emptied first (their room is
// used again).
void BuildFiles(CDatabase* pMeet, CLock* pLock, unsigned nFiles, SLynxPieces* pKept, unsigned nWhole,
                const std::vector<int>& aChanged, SLynxEventFiles& out) {
    CLock lock(pLock, -1);
    out.nFiles = nFiles & kLynxAllFiles;
    for (std::string* p : {&out.sRunningEvt, &out.sSchedule, &out.sFieldEvt, &out.sPeople}) p->clear();
    SLynxPieces none;
    SLynxPieces& kept = pKept ? *pKept : none;
    if (kept.pMeet != pMeet) {
        kept = SLynxPieces();
        kept.pMeet = pMeet;
    }
    auto takeOver = [&](unsigned nFile) { return pKept && (kept.nValid & nFile) && !(nWhole & nFile); };
    const bool bRunning = takeOver(kLynxRunningEvents), bField = takeOver(kLynxFieldEvents),
               bPeople = takeOver(kLynxPeople);
    // A build cut short (a retry with the meet alone) leaves pieces half
    // taken over: nothing is kept until it ends.
    const unsigned nWasValid = kept.nValid;
    kept.nValid = 0;
    CRoundPieces running(pKept ? &kept.mapRunning : nullptr, bRunning, aChanged);
    BuildRunning(pMeet, out, &lock, running);
    CRoundPieces field(pKept ? &kept.mapField : nullptr, bField, aChanged);
    BuildField(pMeet, out, &lock, field);
    BuildPeople(pMeet, out, &lock, kept.people, bPeople, aChanged);
    kept.nValid = nWasValid | (out.nFiles & kLynxNameFiles);
}

// Not synced to the disk: the files are made again from the meet at every
// open and change, and a change's answer should not wait for the disk.  The
// rename still keeps each file whole for the timing system.
bool WriteWhole(const std::string& sPath, const std::string& sContent) {
    return SaveFileAtomic(
               sPath,
               [&sContent](FILE* f) { return fwrite(sContent.data(), 1, sContent.size(), f) == sContent.size(); },
               false) == 1;
}

// What was last written to each path, so a file whose bytes would not change
// is left alone (the timing system then sees no new file).  A file changed
// or removed on disk since is written again.
struct SWrittenFile {
    std::string sContent;
    struct stat st {};
};

bool SameFileOnDisk(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// A file written takes sContent over (sContent is left with the bytes
// written before, for its room to be used again).
void WriteIfChanged(std::unordered_map<std::string, SWrittenFile>& mapWritten, const std::string& sPath,
                    std::string& sContent) {
    struct stat st {};
    auto it = mapWritten.find(sPath);
    if (it != mapWritten.end() && it->second.sContent == sContent && stat(sPath.c_str(), &st) == 0 &&
        SameFileOnDisk(st, it->second.st))
        return;
    if (!WriteWhole(sPath, sContent) || stat(sPath.c_str(), &st) != 0) {
        mapWritten.erase(sPath);
        return;
    }
    SWrittenFile& written = mapWritten[sPath];
    written.sContent.swap(sContent);
    written.st = st;
}

// The builds asked for and made.  A change asks (under its hold of the meet
// lock) and its thread then waits, after the hold, until a build that began
// after the request has written its files; no more than one build runs at a
// time, and it takes every file asked for so far, so a burst of changes
// costs one or two builds, and no build writes over a newer one's files.
struct SBuilds {
    std::mutex mutex;
    std::condition_variable changed;
    unsigned nPending = 0;  // files asked for that no build has taken yet
    // Of those, the files some change asked for without saying what it
    // touched (they are built whole), and the athletes the others changed.
    unsigned nWhole = 0;
    std::vector<int> aChanged;
    uint64_t nAsked = 0;  // the number of the latest request
    uint64_t nDone = 0;   // every request up to this one is on disk
    bool bBuilding = false;
    // Used by the running build only.
    std::unordered_map<std::string, SWrittenFile> mapWritten;
    SLynxPieces pieces;
    SLynxEventFiles texts;  // the texts built, their room used again
};

SBuilds& Builds() {
    static SBuilds s_builds;
    return s_builds;
}

// One build: the texts of the files in nFiles, made in a shared hold of the
// meet lock (pages go on meanwhile; a round that must first be made runs the
// build again exclusively), and written once the hold has ended.  False when
// fnKeep said to give up while waiting for the lock (nothing was written).
bool BuildAndWrite(CDatabase* pMeet, unsigned nFiles, unsigned nWhole, const std::vector<int>& aChanged,
                   const std::function<bool()>& fnKeep) {
    SLynxEventFiles& files = Builds().texts;
    std::string sRunning, sField;
    enum class EHold { kBuilt, kNoMeet, kGaveUp };
    // A thread that must be able to stop tries the lock in short waits.
    const int nTryMs = fnKeep ? 10 : -1;
    EHold eHold = EHold::kGaveUp;
    do {
        eHold = RunSharedOrRetry(
            [&] {
                CLock lock(nullptr, nTryMs, ELockMode::kShared);
                if (!lock.IsLocked()) return EHold::kGaveUp;
                // Building stores nothing: pages kept between requests stay
                // valid.
                lock.DeclareReadOnly();
                // No meet open (it was closed since the request).
                if (pMeet->m_szFolder[0] == '\0') return EHold::kNoMeet;
                BuildFiles(pMeet, &lock, nFiles, &Builds().pieces, nWhole, aChanged, files);
                sRunning = GetLynxRunningEventsDir(pMeet);
                sField = GetLynxFieldEventsDir(pMeet);
                return EHold::kBuilt;
            },
            [] {});  // a build starts from empty texts
        if (eHold == EHold::kGaveUp && !fnKeep()) return false;
    } while (eHold == EHold::kGaveUp);
    if (eHold == EHold::kNoMeet) {
        Builds().pieces = SLynxPieces();
        return true;
    }
    // In the order the timing system reads them.
    auto& mapWritten = Builds().mapWritten;
    if (nFiles & kLynxRunningEvents) WriteIfChanged(mapWritten, sRunning + "/lynx.evt", files.sRunningEvt);
    if (nFiles & kLynxSchedule) WriteIfChanged(mapWritten, sRunning + "/lynx.sch", files.sSchedule);
    if (nFiles & kLynxFieldEvents) WriteIfChanged(mapWritten, sField + "/lynx.evt", files.sFieldEvt);
    if (nFiles & kLynxPeople) WriteIfChanged(mapWritten, sRunning + "/lynx.ppl", files.sPeople);
    return true;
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

SLynxEventFiles BuildLynxEventFiles(CDatabase* pMeet, CLock* pLock, unsigned nFiles) {
    SLynxEventFiles out;
    BuildFiles(pMeet, pLock, nFiles, nullptr, kLynxAllFiles, {}, out);
    return out;
}

uint64_t AskLynxEventFiles(unsigned nFiles, int nAthleteId) {
    SBuilds& builds = Builds();
    std::lock_guard<std::mutex> guard(builds.mutex);
    builds.nPending |= nFiles & kLynxAllFiles;
    if (nAthleteId > 0)
        builds.aChanged.push_back(nAthleteId);
    else
        builds.nWhole |= nFiles & kLynxAllFiles;
    return ++builds.nAsked;
}

uint64_t LastLynxEventFilesAsked() {
    SBuilds& builds = Builds();
    std::lock_guard<std::mutex> guard(builds.mutex);
    return builds.nAsked;
}

bool CompleteLynxEventFiles(CDatabase* pMeet, uint64_t nAsked, const std::function<bool()>& fnKeep) {
    SBuilds& builds = Builds();
    std::unique_lock<std::mutex> guard(builds.mutex);
    while (builds.nDone < nAsked) {
        if (builds.bBuilding) {
            // Another thread builds: its files may not hold this request's
            // change, so wait and look again.
            if (!fnKeep) {
                builds.changed.wait(guard);
            } else if (!builds.changed.wait_for(guard, std::chrono::milliseconds(10), [&] {
                           return !builds.bBuilding || builds.nDone >= nAsked;
                       }) &&
                       !fnKeep()) {
                return false;
            }
            continue;
        }
        builds.bBuilding = true;
        const unsigned nFiles = builds.nPending;
        const unsigned nWhole = builds.nWhole;
        std::vector<int> aChanged = std::move(builds.aChanged);
        const uint64_t nUpTo = builds.nAsked;
        builds.nPending = 0;
        builds.nWhole = 0;
        builds.aChanged.clear();
        guard.unlock();
        std::sort(aChanged.begin(), aChanged.end());
        aChanged.erase(std::unique(aChanged.begin(), aChanged.end()), aChanged.end());
        // Every request up to nUpTo was made under a hold of the meet lock
        // that has ended before this build's hold begins, so the build sees
        // every change those requests follow.
        const bool bBuilt = BuildAndWrite(pMeet, nFiles, nWhole, aChanged, fnKeep);
        guard.lock();
        builds.bBuilding = false;
        if (bBuilt) {
            builds.nDone = nUpTo;
        } else {
            // Left for the next build.
            builds.nPending |= nFiles;
            builds.nWhole |= nWhole;
            builds.aChanged.insert(builds.aChanged.end(), aChanged.begin(), aChanged.end());
        }
        builds.changed.notify_all();
        if (!bBuilt) return false;
    }
    return true;
}

void WriteLynxEventFiles(CDatabase* pMeet, CLock* pLock, unsigned nFiles, int nAthleteId) {
    CLock lock(pLock, -1);
    const uint64_t nAsked = AskLynxEventFiles(nFiles, nAthleteId);
    CLock::RunAfterRelease([pMeet, nAsked] { CompleteLynxEventFiles(pMeet, nAsked); });
}
