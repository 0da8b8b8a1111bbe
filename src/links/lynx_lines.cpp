// The lines of the timing system's files.
#include "links/lynx_lines.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/comparators.h"
#include "core/database.h"
#include "core/lock.h"
#include "core/vocabulary.h"

namespace {

// Appends the fragments of a timing file's lines to a text: no format string
// is parsed and no fragment copied twice, since every change to the meet makes
// lines again.
class CText {
public:
    // Holds a reference only, so the string must outlive the CText. Each operation appends, so
    // several CText objects made in turn on one string continue where the last one stopped.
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
        // An int takes at most 11 characters ("-2147483648"), so 16 bytes are enough and the
        // result needs no error check.
        char szDigits[16];
        const auto result = std::to_chars(szDigits, szDigits + sizeof(szDigits), n);
        m_s.append(szDigits, result.ptr);
        return *this;
    }
    // Every line ends with CR LF.
    void EndLine() { m_s.append("\r\n", 2); }
    // A text in a field of exactly nWidth bytes: cut, or filled with blanks.
    CText& Fixed(const std::string& s, size_t nWidth) {
        // The width counts bytes, not characters. With nWidth 20, a 9-byte text gets 11 blanks and
        // a 25-byte text loses its last 5. As n is at most nWidth, the unsigned subtraction below
        // cannot wrap.
        const size_t n = s.size() < nWidth ? s.size() : nWidth;
        m_s.append(s, 0, n);
        m_s.append(nWidth - n, ' ');
        return *this;
    }
    // A text for a quoted field ('"' becomes '\'') and for an unquoted one
    // (',' becomes a blank); CR and LF are dropped from both.
    CText& Quoted(const char* sz) { return Cleaned(sz, '"', '\''); }
    CText& Plain(const char* sz) { return Cleaned(sz, ',', ' '); }

private:
    // Runs of plain characters go over at once.
    CText& Cleaned(const char* sz, char cFrom, char cTo) {
        if (!sz) return *this;
        // Each pass copies the run up to the next special character, then steps over it. Quoted
        // turns Al "Bo" into Al 'Bo' in three passes: "Al ", then "Bo", then an empty run that
        // ends at the terminator. CR and LF are stepped over with nothing put in their place.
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

// The pointer leads into the event's own buffers, so it is good only as long as the event is.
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
    // Nine digits reach 999999999 at most, so n cannot overflow. "12A" stops at i = 2 and gives
    // 12, as atoi would.
    for (; i < 9 && sz[i] >= '0' && sz[i] <= '9'; ++i) n = n * 10 + (sz[i] - '0');
    if (i == 0) return sz[0] ? atoi(sz) : 0;  // blanks or a sign first
    // sz[9] is looked at only after nine digits, so the read never goes past the terminator. A
    // tenth digit hands the whole text to atoi.
    if (i == 9 && sz[9] >= '0' && sz[9] <= '9') return atoi(sz);
    return n;
}

const char* TeamAbbrev(CDatabase* pMeet, int nTeamId, CLock* pLock) {
    CTeam* pTeam = pMeet->GetTeam(nTeamId, pLock);
    return pTeam ? pTeam->m_szAbbrev : "UNAT";
}

// A round on its way into a file, filled in two steps: LoadRound finds the event, round and kind,
// which is enough to decide on the file, and LoadRows then fetches the rows and heat count. The
// pointers are borrowed from the meet. nRound counts from 0, while the files print it from 1.
struct SRoundRows {
    CEvent* pEvent = nullptr;
    CRound* pRound = nullptr;
    int nRound = 0;
    int nKind = 0;
    CDataArray<CResult*> aRows;
    int nHeats = 0;
};

// On false, rr may be half filled (the event without the round) and must not be used.
bool LoadRound(CDatabase* pMeet, const SEventRound& round, SRoundRows& rr, CLock* pLock) {
    rr.pEvent = pMeet->GetEvent(round.m_nEventId, pLock);
    if (!rr.pEvent) return false;
    rr.pRound = rr.pEvent->GetRound(round.m_nRound, pLock);
    if (!rr.pRound) return false;
    rr.nRound = round.m_nRound;
    // A combined event's round takes the type of its part, so one such event can have rounds in
    // both the running and the field file.
    rr.nKind = rr.pEvent->IsType(ET_COMBINED) ? rr.pRound->m_nPartType : rr.pEvent->m_nType;
    return true;
}

// By heat, lane and athlete; relay teams that share a heat and lane by
// their id, so that the files never depend on where the rows lie in their
// round (results entry may sort a round's rows in place).
int CompareRowsForFiles(CResult* const* a, CResult* const* b, void* pContext, CLock* pLock) {
    // Relay ids decide only between rows the first comparison finds equal: teams 7 and 3 in the
    // same heat and lane come out as 3, 7.
    if (int n = CompareResultByHeatLane(a, b, pContext, pLock)) return n;
    const int nA = (*a)->m_nRelayTeamId, nB = (*b)->m_nRelayTeamId;
    return nA < nB ? -1 : (nA > nB ? 1 : 0);
}

void LoadRows(CDatabase* pMeet, SRoundRows& rr, CLock* pLock) {
    pMeet->GetRoundResults(rr.aRows, rr.pEvent->m_nId, rr.nRound, -1, pLock);
    // The line makers start a new heat wherever m_nHeat differs from the row before, so the rows
    // of a heat must lie together.
    rr.aRows.Sort(CompareRowsForFiles, nullptr, pLock);
    // Heats count from 0, so the next number serves as their count: 3 after heats 0, 1 and 2.
    rr.nHeats = pMeet->GetNextHeatNumber(rr.pEvent->m_nId, rr.nRound, pLock);
}

constexpr int kFieldFileTypes = ET_HORIZONTAL | ET_VERTICAL | ET_COMBINED;

bool InFile(ELynxEventFile eFile, const SRoundRows& rr) {
    if (eFile == ELynxEventFile::kRunning)
        return (rr.nKind & (ET_RUNNING | ET_RELAY)) && rr.pRound->m_nHostEventId == 0;
    // The mask lets every combined event through, so the line below must also ask whether this
    // round's part is a horizontal or vertical one.
    if (!rr.pEvent->IsType(kFieldFileTypes)) return false;
    return !rr.pEvent->IsType(ET_COMBINED) || (rr.pRound->m_nPartType & (ET_HORIZONTAL | ET_VERTICAL));
}

void SortUnique(std::vector<int>& a) {
    // std::unique drops only equal neighbours, hence the sort first: 5, 2, 5 becomes 2, 5.
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
}

// One running or relay round's lines in the running-events file and in the
// schedule.
void MakeRunningRound(CDatabase* pMeet, SRoundRows& rr, std::optional<CLynxRelaySiblings>& siblings,
                      SLynxRoundLines& out, CLock* pLock) {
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
    // A combined event's heats are titled by event and part, without the gender. The lines of an
    // unseeded round use sGenderName all the same.
    if (bCombined) {
        sName.clear();
        CText(sName).Quoted(DisplayName(pEvent)) << ' ';
        CText(sName).Quoted(rr.pRound->m_noteName.GetText(pLock).c_str());
    }
    CText evt(out.sLines);
    CText sch(out.sSchedule);
    LoadRows(pMeet, rr, pLock);
    // A round without rows still gets a heat 1 in both texts, so the schedule names no heat that
    // the event lines lack. aNamed stays empty.
    if (rr.aRows.GetSize() == 0) {
        (evt << ';' << sGenderName << " -- Not Seeded").EndLine();
        (evt << nId << ',' << nRoundNo << ",1,\"").Fixed(sGenderName, 20);
        (evt << " Not Seeded\",,,,,,\"" << sCode << '"').EndLine();
        (sch << nId << ',' << nRoundNo << ",1").EndLine();
        return;
    }
    std::string sTitle;
    {
        char szTitle[CDatabase::kEventNameSize];
        pMeet->GetEventName(nId, rr.nRound, szTitle, pLock);
        // Cleaned although it goes into a ';' line without quotes: a CR or LF in the title would
        // split that line in two.
        CText(sTitle).Quoted(szTitle);
    }
    // The count walks every relay team, so it is made for the first seeded relay round and reused
    // through the caller's optional. It shows the teams as they were then; a caller that keeps it
    // past a change to them gets letters by the old count.
    if (bRelay && !siblings) siblings.emplace(pMeet, pLock);
    for (int r = 0; r < rr.aRows.GetSize(); ++r) {
        CResult* pRow = *rr.aRows.GetAt(r);
        const int nHeatNo = pRow->m_nHeat + 1;
        if (r == 0 || pRow->m_nHeat != (*rr.aRows.GetAt(r - 1))->m_nHeat) {
            char szRound[64];
            // With three heats, the last round or a combined part reads "Section 2 of 3" and an
            // earlier round "Heat 2 of 3". A last round with a single heat is just "Final".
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
            // Noted before the lookup, so the id is listed even when no athlete is found and the
            // row gets no line.
            out.aNamed.push_back(pRow->m_nAthleteId);
            CAthlete* pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, pLock);
            if (!pAthlete) continue;
            // An entrant's line begins with an empty field, where a heat's line has the event id.
            evt << ',' << BibNumber(pAthlete) << ',' << (pRow->m_nLane + 1) << ",\"";
            evt.Quoted(pAthlete->m_szLastName) << "\",\"";
            evt.Quoted(pAthlete->m_szFirstName) << "\",\"";
            evt.Quoted(TeamAbbrev(pMeet, pAthlete->m_nTeamId, pLock))
                << "\",,,,,,," << pAthlete->m_nId << ",\"";
            evt.Quoted(pAthlete->m_szCity) << "\",\"";
            evt.Quoted(pAthlete->m_szState) << '"';
            evt.EndLine();
        } else {
            // For a relay, aNamed holds relay team ids, not athlete ids.
            out.aNamed.push_back(pRow->m_nRelayTeamId);
            CRelayTeam* pRelay = pMeet->GetRelayTeam(pRow->m_nRelayTeamId, pLock);
            if (!pRelay) continue;
            CTeam* pTeam = pMeet->GetTeam(pRelay->m_nTeamId, pLock);
            // Team 0 stands in for a team that is not found. If it is missing too, the names are
            // empty and the id is 0.
            if (!pTeam) pTeam = pMeet->GetTeam(0, pLock);
            // siblings is always filled here, since the relay check above ran before the loop. The
            // letter shows only when the team has two or more relay teams in the event; otherwise
            // a blank keeps its place.
            const char cLetter = siblings->HasSibling(pRelay) && pRelay->m_cLetter ? pRelay->m_cLetter : ' ';
            evt << ",0," << (pRow->m_nLane + 1) << ",\"";
            evt.Quoted(pTeam ? pTeam->m_szName : "") << ' ' << cLetter << "\",,\"";
            evt.Quoted(pTeam ? pTeam->m_szAbbrev : "") << "\",,,,,,," << (pTeam ? pTeam->m_nId : 0);
            evt.EndLine();
        }
    }
}

// One field round's lines in the field-events file.
void MakeFieldRound(CDatabase* pMeet, SRoundRows& rr, SLynxRoundLines& out, CLock* pLock) {
    const CEvent* pEvent = rr.pEvent;
    const bool bCombined = pEvent->IsType(ET_COMBINED);
    std::string sCode;
    CText(sCode).Plain(bCombined ? rr.pRound->m_szPartCode : pEvent->m_szCode);
    // Done before the flight number is appended, so flight 2 of a "jav" event ends in "JT2".
    if (strcasecmp(sCode.c_str(), "JAV") == 0) sCode = "JT";
    std::string sGender, sName, sTitle;
    // For genders 0 and 3 sGender stays empty, and the name field then starts with the blank that
    // separates the two.
    if (pEvent->m_nGender != 0 && pEvent->m_nGender != 3)
        CText(sGender).Plain(GetGenderName(*pMeet, pEvent->m_nGender, 1, true));
    CText(sName).Plain(DisplayName(pEvent));
    char szTitle[CDatabase::kEventNameSize];
    pMeet->GetEventName(pEvent->m_nId, rr.nRound, szTitle, pLock);
    CText(sTitle).Plain(szTitle);
    CText evt(out.sLines);
    LoadRows(pMeet, rr, pLock);
    auto flight = [&](int nFlight) {
        (evt << ';' << sTitle << " -- Flight " << nFlight).EndLine();
        (evt << pEvent->m_nId << ',' << (rr.nRound + 1) << ',' << nFlight << ',' << sGender << ' ' << sName
             << ',' << sCode << nFlight)
            .EndLine();
    };
    // An unseeded round gets the heading of flight 1 and no entrants; the loop below then has
    // nothing to do.
    if (rr.aRows.GetSize() == 0) flight(1);
    for (int r = 0; r < rr.aRows.GetSize(); ++r) {
        CResult* pRow = *rr.aRows.GetAt(r);
        if (r == 0 || pRow->m_nHeat != (*rr.aRows.GetAt(r - 1))->m_nHeat) flight(pRow->m_nHeat + 1);
        out.aNamed.push_back(pRow->m_nAthleteId);
        CAthlete* pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, pLock);
        if (!pAthlete) continue;
        evt << ',' << BibNumber(pAthlete) << ',' << (pRow->m_nLane + 1) << ',';
        evt.Plain(pAthlete->m_szLastName) << ',';
        evt.Plain(pAthlete->m_szFirstName) << ',';
        evt.Plain(TeamAbbrev(pMeet, pAthlete->m_nTeamId, pLock)) << ",,,,,,," << pAthlete->m_nId;
        evt.EndLine();
    }
}

// Event id in the high half, team id in the low: event 3 and team 5 give 0x0000000300000005. The
// inner casts to 32 bits keep a negative team id from spreading its sign over the event's half.
uint64_t SiblingKey(const CRelayTeam* p) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(p->m_nEventId)) << 32) |
           static_cast<uint32_t>(p->m_nTeamId);
}

}  // namespace

CLynxRelaySiblings::CLynxRelaySiblings(CDatabase* pMeet, CLock* pLock) {
    int nCursor = -1;
    for (CRelayTeam* p = pMeet->GetFirstRelayTeam(&nCursor, pLock); p;
         p = pMeet->GetNextRelayTeam(&nCursor, pLock))
        ++m_mapCount[SiblingKey(p)];
}

bool CLynxRelaySiblings::HasSibling(const CRelayTeam* pRelay) const {
    auto it = m_mapCount.find(SiblingKey(pRelay));
    // The count includes pRelay itself, so 2 means there is another. A pair that was not there
    // when the count was made has no sibling.
    return it != m_mapCount.end() && it->second >= 2;
}

bool InLynxEventFile(CDatabase* pMeet, ELynxEventFile eFile, const SEventRound& round, CLock* pLock) {
    SRoundRows rr;
    return LoadRound(pMeet, round, rr, pLock) && InFile(eFile, rr);
}

std::vector<SEventRound> ListLynxRounds(CDatabase* pMeet, ELynxEventFile eFile, CLock* pLock) {
    CDataArray<SEventRound> aPairs;
    // The running file passes no type mask, so its rounds are picked by InLynxEventFile alone. The
    // list's order is kept.
    pMeet->GetEventRoundList(aPairs, eFile == ELynxEventFile::kField ? kFieldFileTypes : 0, pLock);
    std::vector<SEventRound> aRounds;
    aRounds.reserve(static_cast<size_t>(aPairs.GetSize()));
    for (int i = 0; i < aPairs.GetSize(); ++i)
        if (InLynxEventFile(pMeet, eFile, *aPairs.GetAt(i), pLock)) aRounds.push_back(*aPairs.GetAt(i));
    return aRounds;
}

SLynxRoundLines MakeLynxRoundLines(CDatabase* pMeet, ELynxEventFile eFile, const SEventRound& round,
                                   std::optional<CLynxRelaySiblings>& siblings, CLock* pLock) {
    SLynxRoundLines out;
    SRoundRows rr;
    // A round that is gone or belongs to the other file gives empty texts, unlike an unseeded one,
    // which has its "Not Seeded" or flight 1 lines.
    if (!LoadRound(pMeet, round, rr, pLock) || !InFile(eFile, rr)) return out;
    if (eFile == ELynxEventFile::kField)
        MakeFieldRound(pMeet, rr, out, pLock);
    else
        MakeRunningRound(pMeet, rr, siblings, out, pLock);
    // An athlete or relay team with several rows in the round is named once.
    SortUnique(out.aNamed);
    return out;
}

std::string MakeLynxPersonLine(CDatabase* pMeet, const CAthlete* pAthlete, CLock* pLock) {
    std::string sLine;
    const int nBib = BibNumber(pAthlete);
    // A person whose bib is empty, 0 or not a number gets no line at all, and the caller sees an
    // empty string.
    if (nBib == 0) return sLine;
    CText ppl(sLine);
    ppl << nBib << ",\"";
    ppl.Quoted(pAthlete->m_szLastName) << "\",\"";
    ppl.Quoted(pAthlete->m_szFirstName) << "\",\"";
    // Only gender 2 is written as "M"; every other value becomes "F".
    ppl.Quoted(TeamAbbrev(pMeet, pAthlete->m_nTeamId, pLock))
        << "\"," << (pAthlete->m_nGender == 2 ? "M" : "F") << ',' << pAthlete->m_nId;
    ppl.EndLine();
    return sLine;
}
