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

// A round's lines in one event file, and the athletes whose records they
// are made of (sorted, each once).
struct SRoundPiece {
    int nEventId = 0;
    int nRound = 0;
    std::string sLines;
    std::vector<int> aAthletes;
};

void SortAthletes(std::vector<int>& aIds) {
    std::sort(aIds.begin(), aIds.end());
    aIds.erase(std::unique(aIds.begin(), aIds.end()), aIds.end());
}

// An event file as its rounds' pieces in the file's order, with the pieces
// that name each athlete: after a change of athletes only theirs are made
// again.  (An athlete may be listed with a piece that no longer names it;
// that piece is then made again for nothing.)
struct SEventFile {
    std::vector<SRoundPiece> aRounds;
    std::unordered_map<int, std::vector<size_t>> mapPiecesOf;

    void Add(SRoundPiece piece) {
        for (int nId : piece.aAthletes) mapPiecesOf[nId].push_back(aRounds.size());
        aRounds.push_back(std::move(piece));
    }
    std::string Text() const {
        return Joined(aRounds, [](const SRoundPiece& piece) -> const std::string& { return piece.sLines; });
    }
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

// One running or relay round: its lines in the running-events file (into
// pPiece, when given) and in the schedule (appended to pSchedule, when
// given).  siblings is made the first time a relay round needs it.
void MakeRunningRound(CDatabase* pMeet, SRoundRows& rr, std::optional<CRelaySiblings>& siblings, SRoundPiece* pPiece,
                      std::string* pSchedule, CLock* pLock) {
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
    std::string sUnused;
    CText evt(pPiece ? pPiece->sLines : sUnused);
    CText sch(pSchedule ? *pSchedule : sUnused);
    const bool bLines = pPiece != nullptr;
    const bool bSchedule = pSchedule != nullptr;
    LoadRows(pMeet, rr, pLock);
    if (rr.aRows.GetSize() == 0) {
        if (bLines) {
            (evt << ';' << sGenderName << " -- Not Seeded").EndLine();
            (evt << nId << ',' << nRoundNo << ",1,\"").Fixed(sGenderName, 20);
            (evt << " Not Seeded\",,,,,,\"" << sCode << '"').EndLine();
        }
        if (bSchedule) (sch << nId << ',' << nRoundNo << ",1").EndLine();
        return;
    }
    std::string sTitle;
    if (bSchedule) {
        char szTitle[CDatabase::kEventNameSize];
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
            pPiece->aAthletes.push_back(pRow->m_nAthleteId);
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
    if (bLines) SortAthletes(pPiece->aAthletes);
}

// The running-events file and the schedule, built in one pass over the
// rounds: those of the two that are given.
void BuildRunning(CDatabase* pMeet, SEventFile* pEvents, std::string* pSchedule, CLock* pLock) {
    std::optional<CRelaySiblings> siblings;
    CDataArray<SEventRound> aPairs;
    pMeet->GetEventRoundList(aPairs, 0, pLock);
    for (int i = 0; i < aPairs.GetSize(); ++i) {
        SRoundRows rr;
        if (!LoadRound(pMeet, *aPairs.GetAt(i), rr, pLock) || !InRunningFile(rr)) continue;
        SRoundPiece piece{rr.pEvent->m_nId, rr.nRound, {}, {}};
        MakeRunningRound(pMeet, rr, siblings, pEvents ? &piece : nullptr, pSchedule, pLock);
        if (pEvents) pEvents->Add(std::move(piece));
    }
}

void MakeFieldRound(CDatabase* pMeet, SRoundRows& rr, SRoundPiece* pPiece, CLock* pLock) {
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
    CText evt(pPiece->sLines);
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
        pPiece->aAthletes.push_back(pRow->m_nAthleteId);
        CAthlete* pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, pLock);
        if (!pAthlete) continue;
        evt << ',' << BibNumber(pAthlete) << ',' << (pRow->m_nLane + 1) << ',';
        evt.Plain(pAthlete->m_szLastName) << ',';
        evt.Plain(pAthlete->m_szFirstName) << ',';
        evt.Plain(TeamAbbrev(pMeet, pAthlete->m_nTeamId, pLock)) << ",,,,,,," << pAthlete->m_nId;
        evt.EndLine();
    }
    SortAthletes(pPiece->aAthletes);
}

void BuildField(CDatabase* pMeet, SEventFile& field, CLock* pLock) {
    CDataArray<SEventRound> aPairs;
    pMeet->GetEventRoundList(aPairs, kFieldFileTypes, pLock);
    for (int i = 0; i < aPairs.GetSize(); ++i) {
        SRoundRows rr;
        if (!LoadRound(pMeet, *aPairs.GetAt(i), rr, pLock) || !InFieldFile(rr)) continue;
        SRoundPiece piece{rr.pEvent->m_nId, rr.nRound, {}, {}};
        MakeFieldRound(pMeet, rr, &piece, pLock);
        field.Add(std::move(piece));
    }
}

// Makes again every piece of the file that names one of aChanged (sorted
// athlete ids); *pbChanged is set when the lines of one changed.  False when
// one of those rounds is no longer one of the file's: the file must then be
// built whole.  Making a piece again from the meet is all it does, so it may
// run twice.
bool MendRounds(CDatabase* pMeet, SEventFile& file, bool bField, const std::vector<int>& aChanged, bool* pbChanged,
                CLock* pLock) {
    std::vector<size_t> aPieces;
    for (int nId : aChanged) {
        auto it = file.mapPiecesOf.find(nId);
        if (it != file.mapPiecesOf.end()) aPieces.insert(aPieces.end(), it->second.begin(), it->second.end());
    }
    std::sort(aPieces.begin(), aPieces.end());
    aPieces.erase(std::unique(aPieces.begin(), aPieces.end()), aPieces.end());
    std::optional<CRelaySiblings> siblings;
    for (size_t nAt : aPieces) {
        SRoundPiece& kept = file.aRounds[nAt];
        SRoundRows rr;
        if (!LoadRound(pMeet, SEventRound{kept.nEventId, kept.nRound}, rr, pLock) ||
            !(bField ? InFieldFile(rr) : InRunningFile(rr)))
            return false;
        SRoundPiece piece{kept.nEventId, kept.nRound, {}, {}};
        if (bField)
            MakeFieldRound(pMeet, rr, &piece, pLock);
        else
            MakeRunningRound(pMeet, rr, siblings, &piece, nullptr, pLock);
        if (piece.sLines != kept.sLines) *pbChanged = true;
        for (int nId : piece.aAthletes)
            if (!std::binary_search(kept.aAthletes.begin(), kept.aAthletes.end(), nId))
                file.mapPiecesOf[nId].push_back(nAt);
        kept = std::move(piece);
    }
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

void BuildPeople(CDatabase* pMeet, SPeople& people, CLock* pLock) {
    int nCursor = -1;
    for (CAthlete* p = pMeet->GetFirstAthlete(&nCursor, pLock); p; p = pMeet->GetNextAthlete(&nCursor, pLock))
        people.aLines.emplace_back(p->m_nId, PersonLine(pMeet, p, pLock));
}

// The lines of the changed athletes made again: a new athlete's line goes
// in at its place, a missing athlete's line goes.  *pbChanged is set when a
// line changed.
void MendPeople(CDatabase* pMeet, SPeople& people, const std::vector<int>& aChanged, bool* pbChanged, CLock* pLock) {
    auto& aLines = people.aLines;
    for (int nId : aChanged) {
        auto it = std::lower_bound(aLines.begin(), aLines.end(), nId,
                                   [](const std::pair<int, std::string>& line, int n) { return line.first < n; });
        const bool bListed = it != aLines.end() && it->first == nId;
        const CAthlete* p = pMeet->GetAthlete(nId, pLock);
        if (!p) {
            if (bListed) {
                *pbChanged |= !it->second.empty();
                aLines.erase(it);
            }
            continue;
        }
        std::string sLine = PersonLine(pMeet, p, pLock);
        if (!bListed) {
            *pbChanged |= !sLine.empty();
            aLines.emplace(it, nId, std::move(sLine));
        } else if (it->second != sLine) {
            *pbChanged = true;
            it->second = std::move(sLine);
        }
    }
}

// The files as the last build left them, piece by piece, for the next build
// to make again only what its changes can reach.  Used by the running build
// only.
struct SLynxPieces {
    const CDatabase* pMeet = nullptr;
    unsigned nValid = 0;    // the files (ELynxFiles) whose pieces follow the meet
    unsigned nChanged = 0;  // those whose pieces changed since they were written
    SEventFile running, field;
    std::string sSchedule;
    SPeople people;

    std::string Text(unsigned nFile) const {
        switch (nFile) {
        case kLynxRunningEvents: return running.Text();
        case kLynxSchedule: return sSchedule;
        case kLynxFieldEvents: return field.Text();
        default: return people.Text();
        }
    }
};

// Brings the pieces of the files in nFiles up to the meet: those in nWhole,
// and those not yet built, are built whole; in the others only the pieces
// that name one of aChanged (sorted athlete ids) are made again.  What is
// built whole is kept only once it is made, so a run cut short (a retry
// with the meet alone) may simply run again.
void BuildFiles(CDatabase* pMeet, CLock* pLock, unsigned nFiles, unsigned nWhole, const std::vector<int>& aChanged,
                SLynxPieces& kept) {
    CLock lock(pLock, -1);
    if (kept.pMeet != pMeet) {
        kept = SLynxPieces();
        kept.pMeet = pMeet;
    }
    nFiles &= kLynxAllFiles;
    unsigned nBuild = nFiles & (nWhole | ~kept.nValid | kLynxSchedule);
    auto mendRounds = [&](unsigned nFile, SEventFile& file) {
        if (!(nFiles & nFile) || (nBuild & nFile)) return;
        bool bChanged = false;
        if (!MendRounds(pMeet, file, nFile == kLynxFieldEvents, aChanged, &bChanged, &lock))
            nBuild |= nFile;
        else if (bChanged)
            kept.nChanged |= nFile;
    };
    mendRounds(kLynxRunningEvents, kept.running);
    mendRounds(kLynxFieldEvents, kept.field);
    if ((nFiles & kLynxPeople) && !(nBuild & kLynxPeople)) {
        bool bChanged = false;
        MendPeople(pMeet, kept.people, aChanged, &bChanged, &lock);
        if (bChanged) kept.nChanged |= kLynxPeople;
    }
    if (nBuild & (kLynxRunningEvents | kLynxSchedule)) {
        SEventFile running;
        std::string sSchedule;
        BuildRunning(pMeet, (nBuild & kLynxRunningEvents) ? &running : nullptr,
                     (nBuild & kLynxSchedule) ? &sSchedule : nullptr, &lock);
        if (nBuild & kLynxRunningEvents) kept.running = std::move(running);
        if (nBuild & kLynxSchedule) kept.sSchedule = std::move(sSchedule);
    }
    if (nBuild & kLynxFieldEvents) {
        SEventFile field;
        BuildField(pMeet, field, &lock);
        kept.field = std::move(field);
    }
    if (nBuild & kLynxPeople) {
        SPeople people;
        BuildPeople(pMeet, people, &lock);
        kept.people = std::move(people);
    }
    kept.nValid |= nBuild;
    kept.nChanged |= nBuild;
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

void WriteIfChanged(std::unordered_map<std::string, SWrittenFile>& mapWritten, const std::string& sPath,
                    std::string sContent) {
    auto it = mapWritten.find(sPath);
    if (it != mapWritten.end() && it->second.sContent == sContent && WrittenAndUnchanged(mapWritten, sPath)) return;
    struct stat st {};
    if (!WriteWhole(sPath, sContent) || stat(sPath.c_str(), &st) != 0) {
        mapWritten.erase(sPath);
        return;
    }
    SWrittenFile& written = mapWritten[sPath];
    written.sContent = std::move(sContent);
    written.st = st;
}

// The builds asked for and made.  A change asks under its hold of the meet
// lock, and the builder's thread is woken once that hold has ended; no more
// than one build runs at a time, and it takes every file asked for so far,
// so a burst of changes costs one or two builds, and no build writes over a
// newer one's files.
struct SBuilds {
    std::mutex mutex;
    std::condition_variable changed;
    unsigned nPending = 0;  // files asked for that no build has taken yet
    // Of those, the files some change asked for without saying what it
    // touched (they are built whole), and the athletes the others changed.
    unsigned nWhole = 0;
    std::vector<int> aChanged;
    uint64_t nAsked = 0;     // the number of the latest request
    uint64_t nReleased = 0;  // every request up to this one was made in a hold that has ended
    uint64_t nDone = 0;      // every request up to this one is on disk
    bool bBuilding = false;
    // Used by the running build only.
    std::unordered_map<std::string, SWrittenFile> mapWritten;
    SLynxPieces pieces;
};

SBuilds& Builds() {
    static SBuilds s_builds;
    return s_builds;
}

// One build: the pieces of the files in nFiles brought up to the meet in a
// shared hold of the meet lock (pages go on meanwhile; a round that must
// first be made runs the build again exclusively), and the files whose
// bytes changed written once the hold has ended.  False when fnKeep said to
// give up while waiting for the lock (nothing was written).
bool BuildAndWrite(CDatabase* pMeet, unsigned nFiles, unsigned nWhole, const std::vector<int>& aChanged,
                   const std::function<bool()>& fnKeep) {
    SLynxPieces& pieces = Builds().pieces;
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
                BuildFiles(pMeet, &lock, nFiles, nWhole, aChanged, pieces);
                sRunning = GetLynxRunningEventsDir(pMeet);
                sField = GetLynxFieldEventsDir(pMeet);
                return EHold::kBuilt;
            },
            [] {});
        if (eHold == EHold::kGaveUp && !fnKeep()) return false;
    } while (eHold == EHold::kGaveUp);
    if (eHold == EHold::kNoMeet) {
        pieces = SLynxPieces();
        return true;
    }
    // In the order the timing system reads them.  A file none of whose
    // pieces changed is only looked at on disk.
    auto& mapWritten = Builds().mapWritten;
    const std::pair<unsigned, std::string> aFiles[] = {{kLynxRunningEvents, sRunning + "/lynx.evt"},
                                                       {kLynxSchedule, sRunning + "/lynx.sch"},
                                                       {kLynxFieldEvents, sField + "/lynx.evt"},
                                                       {kLynxPeople, sRunning + "/lynx.ppl"}};
    for (const auto& [nFile, sPath] : aFiles) {
        if (!(nFiles & nFile)) continue;
        if (!(pieces.nChanged & nFile) && WrittenAndUnchanged(mapWritten, sPath)) continue;
        WriteIfChanged(mapWritten, sPath, pieces.Text(nFile));
        pieces.nChanged &= ~nFile;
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
    SLynxPieces pieces;
    BuildFiles(pMeet, pLock, nFiles, kLynxAllFiles, {}, pieces);
    SLynxEventFiles out;
    out.nFiles = nFiles & kLynxAllFiles;
    if (out.nFiles & kLynxRunningEvents) out.sRunningEvt = pieces.running.Text();
    if (out.nFiles & kLynxSchedule) out.sSchedule = std::move(pieces.sSchedule);
    if (out.nFiles & kLynxFieldEvents) out.sFieldEvt = pieces.field.Text();
    if (out.nFiles & kLynxPeople) out.sPeople = pieces.people.Text();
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
        SortAthletes(aChanged);
        // Every request up to nUpTo was made under a hold of the meet lock
        // that has ended before this build's hold begins, so the build sees
        // every change those requests follow.
        const bool bBuilt = BuildAndWrite(pMeet, nFiles, nWhole, aChanged, fnKeep);
        guard.lock();
        builds.bBuilding = false;
        if (bBuilt) {
            builds.nDone = std::max(builds.nDone, nUpTo);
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

uint64_t WriteLynxEventFiles(unsigned nFiles, int nAthleteId) {
    const uint64_t nAsked = AskLynxEventFiles(nFiles, nAthleteId);
    CLock::RunAfterRelease([nAsked] { Release(nAsked); });
    return nAsked;
}

void WaitForLynxEventFiles(uint64_t nAsked) {
    Release(nAsked);
    SBuilds& builds = Builds();
    std::unique_lock<std::mutex> guard(builds.mutex);
    builds.changed.wait(guard, [&] { return builds.nDone >= nAsked; });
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
