// The timing system's event, schedule and people files.
#include "links/lynx_event_files.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/comparators.h"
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

// By heat, lane and athlete; relay teams that share a heat and lane by
// their id, so that the files never depend on where the rows lie in their
// round (results entry may sort a round's rows in place).
int CompareRowsForFiles(CResult* const* a, CResult* const* b, void* pContext, CLock* pLock) {
    if (int n = CompareResultByHeatLane(a, b, pContext, pLock)) return n;
    const int nA = (*a)->m_nRelayTeamId, nB = (*b)->m_nRelayTeamId;
    return nA < nB ? -1 : (nA > nB ? 1 : 0);
}

void LoadRows(CDatabase* pMeet, SRoundRows& rr, CLock* pLock) {
    pMeet->GetRoundResults(rr.aRows, rr.pEvent->m_nId, rr.nRound, -1, pLock);
    rr.aRows.Sort(CompareRowsForFiles, nullptr, pLock);
    rr.nHeats = pMeet->GetNextHeatNumber(rr.pEvent->m_nId, rr.nRound, pLock);
}

// The rounds each event file lists: running and relay rounds not seeded
// into another event's round (their rows are listed with that round), and
// field rounds, of combined events only the field parts.
constexpr int kFieldFileTypes = ET_HORIZONTAL | ET_VERTICAL | ET_COMBINED;

bool InRunningFile(const SRoundRows& rr) {
    return (rr.nKind & (ET_RUNNING | ET_RELAY)) && rr.pRound->m_nHostEventId == 0;
}

bool InFieldFile(const SRoundRows& rr) {
    if (!rr.pEvent->IsType(kFieldFileTypes)) return false;
    return !rr.pEvent->IsType(ET_COMBINED) || (rr.pRound->m_nPartType & (ET_HORIZONTAL | ET_VERTICAL));
}

// The texts of a file's pieces (text(piece) of each), one after the other.
template <class Pieces, class Text>
std::string Joined(const Pieces& aPieces, Text text) {
    size_t nSize = 0;
    for (const auto& piece : aPieces) nSize += text(piece).size();
    std::string s;
    s.reserve(nSize);
    for (const auto& piece : aPieces) s += text(piece);
    return s;
}

// The two event files, each kept as one piece per round.
enum class EFile { kRunning, kField };

bool InFile(EFile eFile, const SRoundRows& rr) {
    return eFile == EFile::kField ? InFieldFile(rr) : InRunningFile(rr);
}

// A round as the kept pieces know it: its event id and its index.
using RoundKey = uint64_t;

RoundKey KeyOf(int nEventId, int nRound) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(nEventId)) << 32) | static_cast<uint32_t>(nRound);
}

SEventRound RoundOf(RoundKey key) {
    return SEventRound{static_cast<int>(static_cast<uint32_t>(key >> 32)),
                       static_cast<int>(static_cast<uint32_t>(key))};
}

template <class T>
void SortUnique(std::vector<T>& a) {
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
}

// A round's lines in one event file (and, in the running-events file, its
// lines in the schedule), with the athletes and relay teams (one id space)
// its rows name, sorted, each once.  A round new to the file has an empty
// piece until it is made.
struct SRoundPiece {
    RoundKey key = 0;
    bool bMade = false;
    std::string sLines;
    std::string sSchedule;
    std::vector<int> aNamed;
};

// An event file as its rounds' pieces in the file's order, with the pieces
// that name each athlete or relay team: after a change of those only
// theirs are made again.  (An id may stay listed with a piece that no
// longer names it; that piece is then made again for nothing.)
struct SEventFile {
    std::vector<SRoundPiece> aRounds;
    std::unordered_map<RoundKey, size_t> mapAt;
    std::unordered_map<int, std::vector<RoundKey>> mapPiecesOf;

    SRoundPiece* Find(RoundKey key) {
        auto it = mapAt.find(key);
        return it == mapAt.end() ? nullptr : &aRounds[it->second];
    }
    // The file's rounds become aKeys, in that order: each keeps its piece
    // (unless bAnew), and a round new to the file gets one still to be
    // made.  True when the rounds or their order changed.
    bool SetRounds(const std::vector<RoundKey>& aKeys, bool bAnew) {
        bool bChanged = bAnew || aKeys.size() != aRounds.size();
        std::vector<SRoundPiece> aNew(aKeys.size());
        for (size_t i = 0; i < aKeys.size(); ++i) {
            if (!bChanged && aRounds[i].key != aKeys[i]) bChanged = true;
            SRoundPiece* pKept = bAnew ? nullptr : Find(aKeys[i]);
            if (pKept) aNew[i] = std::move(*pKept);
            aNew[i].key = aKeys[i];
        }
        aRounds = std::move(aNew);
        mapAt.clear();
        for (size_t i = 0; i < aRounds.size(); ++i) mapAt[aRounds[i].key] = i;
        if (bAnew) mapPiecesOf.clear();
        return bChanged;
    }
    std::string Text() const {
        return Joined(aRounds, [](const SRoundPiece& piece) -> const std::string& { return piece.sLines; });
    }
    std::string Schedule() const {
        return Joined(aRounds,
                      [](const SRoundPiece& piece) -> const std::string& { return piece.sSchedule; });
    }
};

// The relay teams of each team in each event, counted once per hold of a
// build, so a relay row asks whether its team has another relay team in the
// event without walking every relay team.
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

// One running or relay round's piece: its lines in the running-events file
// and in the schedule.  siblings is made the first time a relay round needs
// it.
// Whether a piece being made should be given up, asked every kRowsPerLook
// rows (empty: never); a piece given up is made again whole later.
using GiveUp = std::function<bool()>;
constexpr int kRowsPerLook = 64;

bool GivesUp(const GiveUp& fnGiveUp, int nRow) {
    return nRow % kRowsPerLook == kRowsPerLook - 1 && fnGiveUp && fnGiveUp();
}

// False when fnGiveUp said to give up.
bool MakeRunningRound(CDatabase* pMeet, SRoundRows& rr, std::optional<CRelaySiblings>& siblings,
                      SRoundPiece& piece, const GiveUp& fnGiveUp, CLock* pLock) {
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
    CText evt(piece.sLines);
    CText sch(piece.sSchedule);
    LoadRows(pMeet, rr, pLock);
    if (rr.aRows.GetSize() == 0) {
        (evt << ';' << sGenderName << " -- Not Seeded").EndLine();
        (evt << nId << ',' << nRoundNo << ",1,\"").Fixed(sGenderName, 20);
        (evt << " Not Seeded\",,,,,,\"" << sCode << '"').EndLine();
        (sch << nId << ',' << nRoundNo << ",1").EndLine();
        return true;
    }
    std::string sTitle;
    {
        char szTitle[CDatabase::kEventNameSize];
        pMeet->GetEventName(nId, rr.nRound, szTitle, pLock);
        CText(sTitle).Quoted(szTitle);
    }
    if (bRelay && !siblings) siblings.emplace(pMeet, pLock);
    for (int r = 0; r < rr.aRows.GetSize(); ++r) {
        if (GivesUp(fnGiveUp, r)) return false;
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
            (evt << ';' << sName << " -- " << szRound).EndLine();
            (evt << nId << ',' << nRoundNo << ',' << nHeatNo << ",\"").Fixed(sName, 20);
            (evt << ' ' << szRound << "\",,,,,,\"" << sCode << '"').EndLine();
            (sch << ';' << sTitle << " -- Heat " << nHeatNo).EndLine();
            (sch << nId << ',' << nRoundNo << ',' << nHeatNo).EndLine();
        }
        if (!bRelay) {
            piece.aNamed.push_back(pRow->m_nAthleteId);
            CAthlete* pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, pLock);
            if (!pAthlete) continue;
            evt << ',' << BibNumber(pAthlete) << ',' << (pRow->m_nLane + 1) << ",\"";
            evt.Quoted(pAthlete->m_szLastName) << "\",\"";
            evt.Quoted(pAthlete->m_szFirstName) << "\",\"";
            evt.Quoted(TeamAbbrev(pMeet, pAthlete->m_nTeamId, pLock)) << "\",,,,,,," << pAthlete->m_nId << ",\"";
            evt.Quoted(pAthlete->m_szCity) << "\",\"";
            evt.Quoted(pAthlete->m_szState) << '"';
            evt.EndLine();
        } else {
            piece.aNamed.push_back(pRow->m_nRelayTeamId);
            CRelayTeam* pRelay = pMeet->GetRelayTeam(pRow->m_nRelayTeamId, pLock);
            if (!pRelay) continue;
            CTeam* pTeam = pMeet->GetTeam(pRelay->m_nTeamId, pLock);
            if (!pTeam) pTeam = pMeet->GetTeam(0, pLock);
            const char cLetter = siblings->HasSibling(pRelay) && pRelay->m_cLetter ? pRelay->m_cLetter : ' ';
            evt << ",0," << (pRow->m_nLane + 1) << ",\"";
            evt.Quoted(pTeam ? pTeam->m_szName : "") << ' ' << cLetter << "\",,\"";
            evt.Quoted(pTeam ? pTeam->m_szAbbrev : "") << "\",,,,,,," << (pTeam ? pTeam->m_nId : 0);
            evt.EndLine();
        }
    }
    SortUnique(piece.aNamed);
    return true;
}

// One field round's piece: its lines in the field-events file.  False when
// fnGiveUp said to give up.
bool MakeFieldRound(CDatabase* pMeet, SRoundRows& rr, SRoundPiece& piece, const GiveUp& fnGiveUp, CLock* pLock) {
    const CEvent* pEvent = rr.pEvent;
    const bool bCombined = pEvent->IsType(ET_COMBINED);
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
    CText evt(piece.sLines);
    LoadRows(pMeet, rr, pLock);
    auto flight = [&](int nFlight) {
        (evt << ';' << sTitle << " -- Flight " << nFlight).EndLine();
        (evt << pEvent->m_nId << ',' << (rr.nRound + 1) << ',' << nFlight << ',' << sGender << ' ' << sName << ','
             << sCode << nFlight)
            .EndLine();
    };
    if (rr.aRows.GetSize() == 0) flight(1);
    for (int r = 0; r < rr.aRows.GetSize(); ++r) {
        if (GivesUp(fnGiveUp, r)) return false;
        CResult* pRow = *rr.aRows.GetAt(r);
        if (r == 0 || pRow->m_nHeat != (*rr.aRows.GetAt(r - 1))->m_nHeat) flight(pRow->m_nHeat + 1);
        piece.aNamed.push_back(pRow->m_nAthleteId);
        CAthlete* pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, pLock);
        if (!pAthlete) continue;
        evt << ',' << BibNumber(pAthlete) << ',' << (pRow->m_nLane + 1) << ',';
        evt.Plain(pAthlete->m_szLastName) << ',';
        evt.Plain(pAthlete->m_szFirstName) << ',';
        evt.Plain(TeamAbbrev(pMeet, pAthlete->m_nTeamId, pLock)) << ",,,,,,," << pAthlete->m_nId;
        evt.EndLine();
    }
    SortUnique(piece.aNamed);
    return true;
}

// The people file's lines athlete by athlete, in the order the athletes are
// walked (by id; an athlete without a bib number has an empty line).
struct SPeople {
    std::vector<std::pair<int, std::string>> aLines;

    std::string Text() const {
        return Joined(aLines, [](const std::pair<int, std::string>& line) -> const std::string& { return line.second; });
    }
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

// The line of one athlete made again: a new athlete's line goes in at its
// place, a missing athlete's line goes (an id of no athlete, a relay
// team's, changes nothing).  True when the text changed.
bool MendPerson(CDatabase* pMeet, SPeople& people, int nId, CLock* pLock) {
    auto& aLines = people.aLines;
    auto it = std::lower_bound(aLines.begin(), aLines.end(), nId,
                               [](const std::pair<int, std::string>& line, int n) { return line.first < n; });
    const bool bListed = it != aLines.end() && it->first == nId;
    const CAthlete* p = pMeet->GetAthlete(nId, pLock);
    if (!p) {
        if (!bListed) return false;
        const bool bChanged = !it->second.empty();
        aLines.erase(it);
        return bChanged;
    }
    std::string sLine = PersonLine(pMeet, p, pLock);
    if (!bListed) {
        const bool bChanged = !sLine.empty();
        aLines.emplace(it, nId, std::move(sLine));
        return bChanged;
    }
    if (it->second == sLine) return false;
    it->second = std::move(sLine);
    return true;
}

// A round's piece of the file made from the meet into piece; empty when the
// round is no longer one of the file's.  False when fnGiveUp said to give
// up (piece is then half made).
bool MakePiece(CDatabase* pMeet, EFile eFile, RoundKey key, std::optional<CRelaySiblings>& siblings,
               SRoundPiece& piece, const GiveUp& fnGiveUp, CLock* pLock) {
    piece.key = key;
    piece.bMade = true;
    SRoundRows rr;
    if (!LoadRound(pMeet, RoundOf(key), rr, pLock) || !InFile(eFile, rr)) return true;
    if (eFile == EFile::kField) return MakeFieldRound(pMeet, rr, piece, fnGiveUp, pLock);
    return MakeRunningRound(pMeet, rr, siblings, piece, fnGiveUp, pLock);
}

// The rounds the file lists, in its order: those of the events it can
// hold, in the order of the schedule.
std::vector<RoundKey> ListRounds(CDatabase* pMeet, EFile eFile, CLock* pLock) {
    CDataArray<SEventRound> aPairs;
    pMeet->GetEventRoundList(aPairs, eFile == EFile::kField ? kFieldFileTypes : 0, pLock);
    std::vector<RoundKey> aKeys;
    aKeys.reserve(static_cast<size_t>(aPairs.GetSize()));
    for (int i = 0; i < aPairs.GetSize(); ++i) {
        SRoundRows rr;
        if (LoadRound(pMeet, *aPairs.GetAt(i), rr, pLock) && InFile(eFile, rr))
            aKeys.push_back(KeyOf(rr.pEvent->m_nId, rr.nRound));
    }
    return aKeys;
}

// A round a change names, with every round whose piece shows its rows or
// its heats: the round that hosts it, or those it hosts (a combined
// seeding), and both rounds of a sectioned race (its seeded sections and
// its open ones).
void AddRoundAndKin(CDatabase* pMeet, int nEventId, int nRound, std::vector<RoundKey>& aKeys, CLock* pLock) {
    aKeys.push_back(KeyOf(nEventId, nRound));
    CEvent* pEvent = pMeet->GetEvent(nEventId, pLock);
    if (!pEvent) return;
    std::vector<int> aRounds{nRound};
    if (pEvent->IsType(ET_SECTIONED)) aRounds = {0, 1};
    for (int r : aRounds) {
        CRound* pRound = pEvent->GetRound(r, pLock);
        if (!pRound) continue;
        aKeys.push_back(KeyOf(nEventId, r));
        if (pRound->m_nHostEventId != 0) aKeys.push_back(KeyOf(pRound->m_nHostEventId, r));
        if (!pEvent->m_bCombinedHost) continue;
        CDataArray<CEvent*> aGuests;
        pMeet->GetCombinedEvents(aGuests, nEventId, r, pLock);
        for (int i = 0; i < aGuests.GetSize(); ++i) aKeys.push_back(KeyOf((*aGuests.GetAt(i))->m_nId, r));
    }
}

// The running-events file and the schedule are kept as one: a round's
// piece holds its lines in both.
constexpr unsigned kRunningFiles = kLynxRunningEvents | kLynxSchedule;

unsigned FileBits(EFile eFile) { return eFile == EFile::kField ? kLynxFieldEvents : kRunningFiles; }

// The files as the builds left them, piece by piece, for the next build to
// make again only what its changes name.  Used by the running build only.
struct SLynxPieces {
    const CDatabase* pMeet = nullptr;
    unsigned nValid = 0;    // the files (ELynxFiles) each of whose pieces was made
    unsigned nChanged = 0;  // those whose text changed since they were written
    SEventFile running, field;
    SPeople people;

    SEventFile& File(EFile eFile) { return eFile == EFile::kField ? field : running; }
    std::string Text(unsigned nFile) const {
        switch (nFile) {
        case kLynxRunningEvents: return running.Text();
        case kLynxSchedule:
            return running.Schedule();
        case kLynxFieldEvents: return field.Text();
        default: return people.Text();
        }
    }
};

// The pieces and lines one build makes again, in the order it makes them.
struct SJobs {
    std::vector<RoundKey> aRunning, aField;
    std::vector<int> aPeople;
    unsigned nWhole = 0;   // the files built whole: valid once every job is done
    bool bListed = false;  // a file's list of rounds was taken again
    size_t nNext = 0;      // the next job to do

    size_t Size() const { return aRunning.size() + aField.size() + aPeople.size(); }
};

// Works out in one hold what a build makes of what change names, and sets
// the kept files' rounds to it.  A file asked for whole, or not yet built,
// has its rounds (or its athletes) listed anew and every piece is made;
// otherwise the rounds the change names (with their kin), the pieces that
// name the athletes and relay teams it names or those of the teams it
// names, and, when a file's list of rounds was taken again, the rounds new
// to it.  The list is taken again when the change says so or a round it
// names came into the file or left it.  It reads the meet before it changes
// the kept pieces, so a run that needs the meet alone may run again.
SJobs PlanBuild(CDatabase* pMeet, const SLynxChange& change, SLynxPieces& kept, CLock* pLock) {
    CLock lock(pLock, -1);
    if (kept.pMeet != pMeet) {
        kept = SLynxPieces();
        kept.pMeet = pMeet;
    }
    const unsigned nFiles = change.nFiles & kLynxAllFiles;
    auto whole = [&](unsigned nBits) {
        return (nFiles & nBits) && ((change.nWhole & nBits) || (kept.nValid & nBits) != nBits);
    };

    std::vector<RoundKey> aRounds;
    for (const auto& [nEventId, nRound] : change.aRounds)
        AddRoundAndKin(pMeet, nEventId, nRound, aRounds, &lock);
    for (int nEventId : change.aEvents)
        if (CEvent* pEvent = pMeet->GetEvent(nEventId, &lock))
            for (int r = 0; r < pEvent->m_nRounds; ++r) AddRoundAndKin(pMeet, nEventId, r, aRounds, &lock);
    SortUnique(aRounds);

    std::vector<int> aEntrants = change.aEntrants;
    if (!change.aTeams.empty()) {
        std::vector<int> aTeams = change.aTeams;
        SortUnique(aTeams);
        auto named = [&](int nTeamId) { return std::binary_search(aTeams.begin(), aTeams.end(), nTeamId); };
        int nCursor = -1;
        for (CAthlete* p = pMeet->GetFirstAthlete(&nCursor, &lock); p;
             p = pMeet->GetNextAthlete(&nCursor, &lock))
            if (named(p->m_nTeamId)) aEntrants.push_back(p->m_nId);
        // A relay team whose team is gone is shown as the unattached team.
        nCursor = -1;
        for (CRelayTeam* p = pMeet->GetFirstRelayTeam(&nCursor, &lock); p;
             p = pMeet->GetNextRelayTeam(&nCursor, &lock))
            if (named(p->m_nTeamId) || (named(0) && !pMeet->GetTeam(p->m_nTeamId, &lock)))
                aEntrants.push_back(p->m_nId);
    }
    SortUnique(aEntrants);

    struct SFilePlan {
        explicit SFilePlan(EFile e) : eFile(e) {}
        EFile eFile;
        bool bAsked = false;
        bool bWhole = false;
        bool bList = false;
        std::vector<RoundKey> aList;
    };
    SFilePlan aPlans[] = {SFilePlan(EFile::kRunning), SFilePlan(EFile::kField)};
    for (SFilePlan& plan : aPlans) {
        const unsigned nBits = FileBits(plan.eFile);
        plan.bAsked = (nFiles & nBits) != 0;
        if (!plan.bAsked) continue;
        plan.bWhole = whole(nBits);
        plan.bList = plan.bWhole || change.bRoundList;
        SEventFile& file = kept.File(plan.eFile);
        for (size_t i = 0; i < aRounds.size() && !plan.bList; ++i) {
            SRoundRows rr;
            const bool bIn = LoadRound(pMeet, RoundOf(aRounds[i]), rr, &lock) && InFile(plan.eFile, rr);
            plan.bList = bIn != (file.Find(aRounds[i]) != nullptr);
        }
        if (plan.bList) plan.aList = ListRounds(pMeet, plan.eFile, &lock);
    }
    const bool bPeopleWhole = whole(kLynxPeople);
    std::vector<int> aAthletes;
    if (bPeopleWhole) {
        int nCursor = -1;
        for (CAthlete* p = pMeet->GetFirstAthlete(&nCursor, &lock); p;
             p = pMeet->GetNextAthlete(&nCursor, &lock))
            aAthletes.push_back(p->m_nId);
    }

    // From here on only the kept pieces change.
    SJobs jobs;
    for (SFilePlan& plan : aPlans) {
        if (!plan.bAsked) continue;
        const unsigned nBits = FileBits(plan.eFile);
        SEventFile& file = kept.File(plan.eFile);
        std::vector<RoundKey>& aMake = plan.eFile == EFile::kField ? jobs.aField : jobs.aRunning;
        if (plan.bWhole) {
            kept.nValid &= ~nBits;
            jobs.nWhole |= nBits;
        }
        if (plan.bList) {
            jobs.bListed = true;
            if (file.SetRounds(plan.aList, plan.bWhole)) kept.nChanged |= nBits;
            for (const SRoundPiece& piece : file.aRounds)
                if (!piece.bMade) aMake.push_back(piece.key);
        }
        for (RoundKey key : aRounds)
            if (file.Find(key)) aMake.push_back(key);
        for (int nId : aEntrants) {
            auto it = file.mapPiecesOf.find(nId);
            if (it == file.mapPiecesOf.end()) continue;
            for (RoundKey key : it->second)
                if (file.Find(key)) aMake.push_back(key);
        }
        SortUnique(aMake);
    }
    if (nFiles & kLynxPeople) {
        if (bPeopleWhole) {
            kept.nValid &= ~kLynxPeople;
            kept.nChanged |= kLynxPeople;
            jobs.nWhole |= kLynxPeople;
            kept.people.aLines.clear();
            jobs.aPeople = std::move(aAthletes);
        } else {
            jobs.aPeople = std::move(aEntrants);
        }
    }
    return jobs;
}

// Makes the job's piece or line from the meet in place of the kept one,
// and notes the files whose text changed.  Making from the meet is all it
// does, so it may run twice.
bool RunJob(CDatabase* pMeet, const SJobs& jobs, size_t nJob, SLynxPieces& kept,
            std::optional<CRelaySiblings>& siblings, const GiveUp& fnGiveUp, CLock* pLock) {
    if (nJob >= jobs.aRunning.size() + jobs.aField.size()) {
        if (MendPerson(pMeet, kept.people, jobs.aPeople[nJob - jobs.aRunning.size() - jobs.aField.size()],
                       pLock))
            kept.nChanged |= kLynxPeople;
        return true;
    }
    const bool bField = nJob >= jobs.aRunning.size();
    const EFile eFile = bField ? EFile::kField : EFile::kRunning;
    const RoundKey key = bField ? jobs.aField[nJob - jobs.aRunning.size()] : jobs.aRunning[nJob];
    SEventFile& file = kept.File(eFile);
    SRoundPiece* pKept = file.Find(key);
    if (!pKept) return true;
    SRoundPiece piece;
    if (!MakePiece(pMeet, eFile, key, siblings, piece, fnGiveUp, pLock)) return false;
    if (piece.sLines != pKept->sLines) kept.nChanged |= bField ? kLynxFieldEvents : kLynxRunningEvents;
    if (piece.sSchedule != pKept->sSchedule) kept.nChanged |= kLynxSchedule;
    // An entrant who left the round and came back is listed under it once.
    for (int nId : piece.aNamed)
        if (!std::binary_search(pKept->aNamed.begin(), pKept->aNamed.end(), nId)) {
            std::vector<RoundKey>& aPieces = file.mapPiecesOf[nId];
            if (std::find(aPieces.begin(), aPieces.end(), key) == aPieces.end()) aPieces.push_back(key);
        }
    *pKept = std::move(piece);
    return true;
}

// Not synced to the disk: the files are made again from the meet at every
// open, and a sync would only hold up the builds that follow.  The rename
// still keeps each file whole for the timing system.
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

// True when the path holds what was last written to it.
bool WrittenAndUnchanged(const std::unordered_map<std::string, SWrittenFile>& mapWritten, const std::string& sPath) {
    auto it = mapWritten.find(sPath);
    struct stat st {};
    return it != mapWritten.end() && stat(sPath.c_str(), &st) == 0 && SameFileOnDisk(st, it->second.st);
}

// Writes sContent to sPath unless the path holds it already; false when the
// write failed (the path is then written again by the next build).
bool WriteIfChanged(std::unordered_map<std::string, SWrittenFile>& mapWritten, const std::string& sPath,
                    std::string sContent) {
    auto it = mapWritten.find(sPath);
    if (it != mapWritten.end() && it->second.sContent == sContent && WrittenAndUnchanged(mapWritten, sPath))
        return true;
    struct stat st {};
    if (!WriteWhole(sPath, sContent) || stat(sPath.c_str(), &st) != 0) {
        mapWritten.erase(sPath);
        return false;
    }
    SWrittenFile& written = mapWritten[sPath];
    written.sContent = std::move(sContent);
    written.st = st;
    return true;
}

// How a build slices its work (SetLynxBuildSlicing; the defaults outside
// tests).
struct SLynxSlicing {
    int nPiecesPerHold = 0;
    std::function<void()> fnBetweenHolds;
    std::function<bool()> fnChangeWaiting;

    bool ChangeWaiting() const { return fnChangeWaiting ? fnChangeWaiting() : CLock::ChangeWaiting(); }
};

// The builds asked for and made.  A change asks under its hold of the meet
// lock, and the builder's thread is woken once that hold has ended; no more
// than one build runs at a time, and it takes every change asked for so
// far, so a burst of changes costs one or two builds, and no build writes
// over a newer one's files.
struct SBuilds {
    std::mutex mutex;
    std::condition_variable changed;
    SLynxChange pending;     // what was asked for that no build has taken yet
    uint64_t nAsked = 0;     // the number of the latest request
    uint64_t nReleased = 0;  // every request up to this one was made in a hold that has ended
    uint64_t nDone = 0;      // every request up to this one is on disk
    bool bBuilding = false;
    // Set by tests (SetLynxBuildSlicing).
    SLynxSlicing slicing;
    // Used by the running build only.
    std::unordered_map<std::string, SWrittenFile> mapWritten;
    SLynxPieces pieces;
};

SBuilds& Builds() {
    static SBuilds s_builds;
    return s_builds;
}

// How long one hold of the meet lock makes pieces at the most; a change
// that comes to wait for the lock meanwhile ends the hold after the piece
// being made, or gives that piece up (see BuildAndWrite).
constexpr auto kHoldTime = std::chrono::milliseconds(2);
// How often one piece may be given up for a change that waits.
constexpr int kMostGivenUp = 2;
// How often a build takes in the changes asked for while it made its
// pieces before it writes: a stream of changes still gets its files.
constexpr int kMostTakenIn = 4;

// Takes the changes asked for since request *pnUpTo into change; false when
// there are none.
bool TakeNewRequests(SLynxChange& change, uint64_t* pnUpTo) {
    SBuilds& builds = Builds();
    std::lock_guard<std::mutex> guard(builds.mutex);
    if (builds.nAsked <= *pnUpTo) return false;
    change = std::move(builds.pending);
    builds.pending = SLynxChange();
    *pnUpTo = builds.nAsked;
    return true;
}

// One build of what change names (every request up to *pnUpTo), then the
// files whose text changed written once no hold is left.
//
// The pieces are made in short holds of the meet lock, shared (pages go on
// meanwhile; a round that must first be made runs that hold again with the
// meet alone), so that no change waits long for a build, however much it
// makes.  The rule that keeps the files true:
//   - each piece (a round's lines with its schedule lines, an athlete's
//     person line) is made whole within one hold, so no piece mixes two
//     states of the meet;
//   - a change that lands between two holds has asked, under its own hold,
//     for every piece it alters, so each piece this build made before that
//     change is named by a request made after the build took its own;
//   - once every piece is made, the build takes those requests in (changes
//     of the number *pnUpTo) and makes their pieces again, in holds that
//     begin after the changes' holds ended, and again while more come, up
//     to kMostTakenIn times; only then it writes.
// So the written files show every round as the meet stood after the last
// change taken in that names it; a change that came too late is left for
// the next build, which the builder runs at once.
//
// False when fnKeep said to give up while waiting for the lock: nothing was
// written, and change then holds everything the build took (for the next
// build to make).
bool BuildAndWrite(CDatabase* pMeet, SLynxChange& change, uint64_t* pnUpTo, const SLynxSlicing& slicing,
                   const std::function<bool()>& fnKeep) {
    SLynxPieces& kept = Builds().pieces;
    enum class EHold { kMade, kNoMeet, kGaveUp };
    // A thread that must be able to stop tries the lock in short waits.
    const int nTryMs = fnKeep ? 10 : -1;
    SLynxChange step = change;  // what the next plan takes
    unsigned nLook = change.nFiles;
    bool bPlanned = false;
    SJobs jobs;
    std::string sRunning, sField;
    // A piece of a large round is given up when a change comes to wait for
    // the lock, and made again in the next hold; twice at the most, so that
    // a stream of changes cannot keep it from ever being made.
    int nGivenUp = 0;
    const GiveUp fnGiveUp = [&] { return nGivenUp < kMostGivenUp && slicing.ChangeWaiting(); };
    for (int nTakenIn = 0;;) {
        size_t nFirst = jobs.nNext;
        const EHold eHold = RunSharedOrRetry(
            [&] {
                CLock lock(nullptr, nTryMs, ELockMode::kShared);
                if (!lock.IsLocked()) return EHold::kGaveUp;
                // Building stores nothing: pages kept between requests stay
                // valid.
                lock.DeclareReadOnly();
                // No meet open (it was closed since the request).
                if (pMeet->m_szFolder[0] == '\0') return EHold::kNoMeet;
                const auto tEnd = std::chrono::steady_clock::now() + kHoldTime;
                if (!bPlanned) {
                    jobs = PlanBuild(pMeet, step, kept, &lock);
                    // Rounds new to a file are made from its list: taken
                    // again by the build that finishes this one's work.
                    change.bRoundList = change.bRoundList || jobs.bListed;
                    sRunning = GetLynxRunningEventsDir(pMeet);
                    sField = GetLynxFieldEventsDir(pMeet);
                    bPlanned = true;
                    nFirst = 0;
                }
                std::optional<CRelaySiblings> siblings;
                for (int nMade = 1; jobs.nNext < jobs.Size(); ++nMade) {
                    if (!RunJob(pMeet, jobs, jobs.nNext, kept, siblings, fnGiveUp, &lock)) {
                        ++nGivenUp;
                        break;
                    }
                    ++jobs.nNext;
                    nGivenUp = 0;
                    if (nMade == slicing.nPiecesPerHold || std::chrono::steady_clock::now() >= tEnd ||
                        slicing.ChangeWaiting())
                        break;
                }
                if (jobs.nNext == jobs.Size()) kept.nValid |= jobs.nWhole;
                return EHold::kMade;
            },
            [&] { jobs.nNext = nFirst; });
        if (eHold == EHold::kGaveUp) {
            if (!fnKeep()) return false;
            continue;
        }
        if (eHold == EHold::kNoMeet) {
            kept = SLynxPieces();
            return true;
        }
        if (jobs.nNext < jobs.Size() || (nTakenIn < kMostTakenIn && TakeNewRequests(step, pnUpTo))) {
            if (jobs.nNext == jobs.Size()) {
                ++nTakenIn;
                change.Add(step);
                nLook |= step.nFiles;
                bPlanned = false;
            }
            if (slicing.fnBetweenHolds) slicing.fnBetweenHolds();
            continue;
        }
        break;
    }
    // In the order the timing system reads them.  A file none of whose
    // pieces changed is only looked at on disk.
    auto& mapWritten = Builds().mapWritten;
    const std::pair<unsigned, std::string> aFiles[] = {{kLynxRunningEvents, sRunning + "/lynx.evt"},
                                                       {kLynxSchedule, sRunning + "/lynx.sch"},
                                                       {kLynxFieldEvents, sField + "/lynx.evt"},
                                                       {kLynxPeople, sRunning + "/lynx.ppl"}};
    for (const auto& [nFile, sPath] : aFiles) {
        if (!(kept.nValid & nFile)) continue;
        if (!(kept.nChanged & nFile) && (!(nLook & nFile) || WrittenAndUnchanged(mapWritten, sPath)))
            continue;
        // A file that could not be written stays changed, so that the next
        // build writes it whatever that build's change names.
        if (WriteIfChanged(mapWritten, sPath, kept.Text(nFile))) kept.nChanged &= ~nFile;
    }
    return true;
}

// Marks every request up to nAsked as made in a hold that has ended, and
// wakes the builder.
void Release(uint64_t nAsked) {
    SBuilds& builds = Builds();
    {
        std::lock_guard<std::mutex> guard(builds.mutex);
        builds.nReleased = std::max(builds.nReleased, nAsked);
    }
    builds.changed.notify_all();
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
    CLock lock(pLock, -1);
    SLynxPieces pieces;
    const SJobs jobs = PlanBuild(pMeet, SLynxChange::Whole(nFiles), pieces, &lock);
    std::optional<CRelaySiblings> siblings;
    for (size_t i = 0; i < jobs.Size(); ++i) RunJob(pMeet, jobs, i, pieces, siblings, GiveUp(), &lock);
    SLynxEventFiles out;
    out.nFiles = nFiles & kLynxAllFiles;
    if (out.nFiles & kLynxRunningEvents) out.sRunningEvt = pieces.running.Text();
    if (out.nFiles & kLynxSchedule) out.sSchedule = pieces.running.Schedule();
    if (out.nFiles & kLynxFieldEvents) out.sFieldEvt = pieces.field.Text();
    if (out.nFiles & kLynxPeople) out.sPeople = pieces.people.Text();
    return out;
}

uint64_t AskLynxEventFiles(const SLynxChange& change) {
    SBuilds& builds = Builds();
    std::lock_guard<std::mutex> guard(builds.mutex);
    builds.pending.Add(change);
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
        SLynxChange change = std::move(builds.pending);
        builds.pending = SLynxChange();
        uint64_t nUpTo = builds.nAsked;
        const SLynxSlicing slicing = builds.slicing;
        guard.unlock();
        // Every request up to nUpTo was made under a hold of the meet lock
        // that has ended before this build's first hold begins, so the build
        // sees every change those requests follow.
        const bool bBuilt = BuildAndWrite(pMeet, change, &nUpTo, slicing, fnKeep);
        guard.lock();
        builds.bBuilding = false;
        if (bBuilt)
            builds.nDone = std::max(builds.nDone, nUpTo);
        else
            builds.pending.Add(change);  // left for the next build
        builds.changed.notify_all();
        if (!bBuilt) return false;
    }
    return true;
}

uint64_t WriteLynxEventFiles(const SLynxChange& change) {
    const uint64_t nAsked = AskLynxEventFiles(change);
    CLock::RunAfterRelease([nAsked] { Release(nAsked); });
    return nAsked;
}

void WaitForLynxEventFiles(uint64_t nAsked) {
    Release(nAsked);
    SBuilds& builds = Builds();
    std::unique_lock<std::mutex> guard(builds.mutex);
    builds.changed.wait(guard, [&] { return builds.nDone >= nAsked; });
}

void SetLynxBuildSlicing(int nPiecesPerHold, std::function<void()> fnBetweenHolds,
                         std::function<bool()> fnChangeWaiting) {
    SBuilds& builds = Builds();
    std::lock_guard<std::mutex> guard(builds.mutex);
    builds.slicing = SLynxSlicing{nPiecesPerHold, std::move(fnBetweenHolds), std::move(fnChangeWaiting)};
}

CLynxEventFilesBuilder::CLynxEventFilesBuilder(CDatabase* pMeet) : m_pMeet(pMeet) { Start(); }

CLynxEventFilesBuilder::~CLynxEventFilesBuilder() { Finish(); }

void CLynxEventFilesBuilder::Start() {
    if (m_thread.joinable()) return;
    m_bRun = true;
    m_thread = std::thread(&CLynxEventFilesBuilder::Run, this);
}

void CLynxEventFilesBuilder::Run() {
    SBuilds& builds = Builds();
    auto keep = [this] { return m_bRun.load(); };
    std::unique_lock<std::mutex> guard(builds.mutex);
    for (;;) {
        builds.changed.wait(guard, [&] { return !m_bRun || (builds.nReleased > builds.nDone && !builds.bBuilding); });
        if (!m_bRun) return;
        const uint64_t nUpTo = builds.nReleased;
        guard.unlock();
        CompleteLynxEventFiles(m_pMeet, nUpTo, keep);
        guard.lock();
    }
}

void CLynxEventFilesBuilder::Finish() {
    SBuilds& builds = Builds();
    {
        std::lock_guard<std::mutex> guard(builds.mutex);
        m_bRun = false;
    }
    builds.changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
    // What the thread left (or was never woken for) is built here.
    if (m_pMeet) CompleteLynxEventFiles(m_pMeet, LastLynxEventFilesAsked());
}
