// The meet-export import: reading and checking the text into records of its
// own, then adding them to the meet.
#include "links/meetimport.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/counts.h"
#include "core/database.h"
#include "core/recordimage.h"
#include "core/textutil.h"
#include "core/vocabulary.h"
#include "platform/memory.h"

namespace {

// The format version this reader knows (field 0 of the header).
constexpr int kExportVersion = 1;
// Reading asks whether to stop once every this many lines.
constexpr int kStopCheckLines = 4096;

const char* Field(char** apFields, int nFields, int i) {
    return i < nFields && apFields[i] != nullptr ? apFields[i] : "";
}

int IntField(char** apFields, int nFields, int i) { return TextToInt(Field(apFields, nFields, i)); }

// Copies field i into a fixed text of nWidth bytes (nWidth - 1 characters).
template <size_t N>
void TakeText(char (&szTarget)[N], char** apFields, int nFields, int i) {
    CopyFixedText(szTarget, Field(apFields, nFields, i), N);
}

// "E"/"e" English, "M"/"m" metric, anything else time.  Running and relay
// events always take time: the event decides when the record is applied.
int MarkUnit(const char* szLetter) {
    if (szLetter[0] == 'E' || szLetter[0] == 'e') return kMarkEnglish;
    if (szLetter[0] == 'M' || szLetter[0] == 'm') return kMarkMetric;
    return kMarkTime;
}

// A seed mark in the unit its letter names, and in time for a running or
// relay event.
struct SSeedMarks {
    CMark markInUnit;
    CMark markInTime;
    const CMark& For(const CEvent& event) const {
        return event.IsType(ET_RUNNING | ET_RELAY) ? markInTime : markInUnit;
    }
};

SSeedMarks ParseSeedMarks(const char* szText, const char* szUnit) {
    SSeedMarks marks;
    const int nUnit = MarkUnit(szUnit);
    marks.markInTime.Parse(szText, kMarkTime);
    if (nUnit == kMarkTime)
        marks.markInUnit = marks.markInTime;
    else
        marks.markInUnit.Parse(szText, nUnit);
    return marks;
}

// The parts of the combined events, in round order.
struct SPart {
    const char* szCode;
    const char* szName;
};
struct SCombinedParts {
    const char* aszCodes[2];
    bool bWind;  // the parts measure wind where their code does
    int nParts;
    SPart aParts[10];
};
const SCombinedParts kCombinedParts[] = {
    {{"IHEP", nullptr},
     false,
     7,
     {{"60", "60 Meters"},
      {"LJ", "Long Jump"},
      {"SP", "Shot Put"},
      {"HJ", "High Jump"},
      {"60H", "60 Meter Hurdles"},
      {"PV", "Pole Vault"},
      {"1000", "1000 Meters"}}},
    {{"PENT", "IPENT"},
     false,
     5,
     {{"60H", "60 Meter Hurdles"}, {"HJ", "High Jump"}, {"SP", "Shot Put"}, {"LJ", "Long Jump"}, {"800", "800 Meters"}}},
    {{"DEC", "ODEC"},
     true,
     10,
     {{"100", "100 Meters"},
      {"LJ", "Long Jump"},
      {"SP", "Shot Put"},
      {"HJ", "High Jump"},
      {"400", "400 Meters"},
      {"110H", "110 Meter Hurdles"},
      {"DT", "Discus Throw"},
      {"PV", "Pole Vault"},
      {"JAV", "Javelin Throw"},
      {"1500", "1500 Meters"}}},
    {{"HEP", "OHEP"},
     true,
     7,
     {{"100H", "100 Meter Hurdles"},
      {"HJ", "High Jump"},
      {"SP", "Shot Put"},
      {"200", "200 Meters"},
      {"LJ", "Long Jump"},
      {"JAV", "Javelin Throw"},
      {"800", "800 Meters"}}},
};

const SCombinedParts* FindCombinedParts(const char* szCode) {
    for (const SCombinedParts& parts : kCombinedParts)
        for (const char* szKnown : parts.aszCodes)
            if (szKnown != nullptr && strcasecmp(szKnown, szCode) == 0) return &parts;
    return nullptr;
}

// The header's format: -1 too few fields, 1 another version, else 0.
int HeaderFormatCode(char** apFields, int nFields) {
    if (nFields < 7) return -1;
    return IntField(apFields, nFields, 0) != kExportVersion ? 1 : 0;
}

// A key field: empty, or a whole number (a sign, digits, trailing blanks).
// Anything else is not a key the exporting side wrote.
bool IsKeyText(const char* szText) {
    const char* p = szText;
    if (*p == '-') ++p;
    const char* pDigits = p;
    while (*p >= '0' && *p <= '9') ++p;
    if (p == pDigits && p != szText) return false;
    while (*p == ' ') ++p;
    return *p == 0;
}

// The fields of each record kind that hold keys.
bool KeysAreWhole(char cKind, char** apFields, int nFields) {
    const int nKeys = cKind == 'D' || cKind == 'R' ? 2 : 1;
    for (int i = 1; i <= nKeys; ++i)
        if (!IsKeyText(Field(apFields, nFields, i))) return false;
    return true;
}

bool IsRecordKind(char c) { return strchr("ADERTV", c) != nullptr && c != 0; }

// A byte no export text holds: a control character other than TAB.  Such
// bytes come from a damaged file or transfer, never from an exporter.
bool IsControlByte(char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; }

bool HasControlByte(const char* p, size_t n) { return std::any_of(p, p + n, IsControlByte); }

// A line quoted in a message about damage: its control bytes as '?', so the
// message stays one readable text.
std::string Printable(const char* p, size_t n) {
    std::string s(p, n);
    std::replace_if(s.begin(), s.end(), IsControlByte, '?');
    return s;
}

// One message: at most kMaxExportLine characters.
std::string FormatMessage(const char* szFormat, va_list args) {
    char szMessage[kMaxExportLine + 1];
    vsnprintf(szMessage, sizeof szMessage, szFormat, args);
    return szMessage;
}

std::string Format(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* szFormat, ...) {
    va_list args;
    va_start(args, szFormat);
    std::string sMessage = FormatMessage(szFormat, args);
    va_end(args);
    return sMessage;
}

// The bytes the records that the text's lines make take, about: the size
// of the record region they are made in.  A region spares growing the heap
// one record at a time, as it spares a meet file's load.
size_t RecordBytes(const char* p, const char* pEnd) {
    size_t nBytes = 0;
    while (p < pEnd) {
        switch (*p) {
            case 'A':
                nBytes += sizeof(CAthlete);
                break;
            case 'D':
                nBytes += sizeof(CEntry);
                break;
            case 'E':
                nBytes += sizeof(CEvent) + 4 * sizeof(CRound);
                break;
            case 'R':
                nBytes += sizeof(CRelayTeam);
                break;
            case 'T':
                nBytes += sizeof(CTeam);
                break;
            case 'V':
                nBytes += sizeof(CDivision);
                break;
            default:
                break;
        }
        const char* pFeed = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(pEnd - p)));
        p = pFeed != nullptr ? pFeed + 1 : pEnd;
    }
    return nBytes;
}

// ---- What reading builds ---------------------------------------------------

struct SDivisionPlan {
    RecordPtr<CDivision> pDivision;  // key, key state, name, ages
};
struct SEventPlan {
    RecordPtr<CEvent> pEvent;  // all but the division and the round numbers
    std::string sDivision;
    std::vector<int> anRoundNumbers;  // one per round, as the export gives it
};
struct STeamPlan {
    RecordPtr<CTeam> pTeam;
};
struct SAthletePlan {
    RecordPtr<CAthlete> pAthlete;  // all but the division, the team and an age from the birth date
    std::string sDivision;
    int nTeamKey = 0;
    std::string sTeamName;
    bool bBorn = false;  // the birth date is a date: the age comes from it
};
struct SEntryPlan {
    int nEventKey = 0;
    int nAthleteKey = 0;
    RecordPtr<CEntry> pEntry;  // its seed note
    SSeedMarks marks;
};
struct SRelayPlan {
    int nEventKey = 0;
    int nTeamKey = 0;
    RecordPtr<CRelayTeam> pRelay;  // its letter, round and seed note
    SSeedMarks marks;
    int nLegKeys = 0;
    int anLegKeys[kMaxImportRelayLegs] = {};
};

// One record in the order of the text: its kind, its place in the list of
// its kind, and its line as it stood (for messages).
struct SRecordPlace {
    char cKind;
    uint32_t nIndex;
    size_t nAt;
    uint32_t nLength;
};

// ---- The meet's names, for the records being added -------------------------

// The lookups that applying makes besides those by key, each an index made
// from the meet at its first use and kept up as records are added, so that
// no record costs a walk over the meet.  Each gives what the meet's own
// lookup would (FindDivisionByName, FindTeamByName, CAthlete::HasEntry,
// FindRelayTeam for every round, GetNextRelayLetter).
class CImportIndex {
public:
    CImportIndex(CDatabase* pMeet, CLock* pLock) : m_pMeet(pMeet), m_pLock(pLock) {}

    // The division of that name, made when the meet has none; 0 for an
    // empty name or one the meet refuses.
    int DivisionByName(const std::string& sName) {
        if (sName.empty()) return 0;
        FillDivisions();
        const auto it = m_mapDivisions.find(sName);
        if (it != m_mapDivisions.end()) return it->second;
        if (const char* szNumber = GradeNumberFor(sName.c_str())) {
            const auto number = m_mapDivisions.find(szNumber);
            if (number != m_mapDivisions.end()) return number->second;
        }
        if (m_setRefusedDivisions.count(sName) != 0) return 0;
        const CDivision* pDivision = m_pMeet->AddDivisionByName(sName.c_str(), m_pLock);
        if (pDivision->m_nId == 0) {
            m_setRefusedDivisions.insert(sName);
            return 0;
        }
        NoteDivision(pDivision);
        return pDivision->m_nId;
    }
    void NoteDivision(const CDivision* pDivision) {
        // A later division never comes before an earlier one of its name.
        if (m_bDivisions) m_mapDivisions.emplace(pDivision->m_noteName.GetText(m_pLock), pDivision->m_nId);
    }

    // The team of that name (without regard to case), made when the meet
    // has none.  The name is cut to what a team's name holds first, so that
    // a longer name finds the team it made before.
    int TeamByName(const char* szName) {
        char szCut[sizeof(CTeam::m_szName)];
        CopyFixedText(szCut, szName, sizeof szCut);
        FillTeams();
        const auto it = m_mapTeams.find(Folded(szCut));
        if (it != m_mapTeams.end()) return it->second;
        const CTeam* pTeam = m_pMeet->AddTeamByName(szCut, m_pLock);
        NoteTeam(pTeam);
        return pTeam->m_nId;
    }
    void NoteTeam(const CTeam* pTeam) {
        if (m_bTeams) m_mapTeams.emplace(Folded(pTeam->m_szName), pTeam->m_nId);
    }

    bool HasEntry(int nAthleteId, int nEventId) {
        FillEntries();
        return m_setEntries.count(Pair(nAthleteId, nEventId)) != 0;
    }
    void NoteEntry(int nAthleteId, int nEventId) {
        if (m_bEntries) m_setEntries.insert(Pair(nAthleteId, nEventId));
    }

    // A relay team of the team with that letter that runs every round of
    // the event.
    bool HasRelay(int nEventId, int nTeamId, char cLetter) {
        FillRelays();
        return m_setRelays.count(RelayKey(nEventId, nTeamId, cLetter)) != 0;
    }
    // The letter after the highest of the team's relay teams in the event.
    char NextRelayLetter(int nEventId, int nTeamId) {
        FillRelays();
        const auto it = m_mapHighestLetters.find(Pair(nEventId, nTeamId));
        const signed char cHighest = it != m_mapHighestLetters.end() ? it->second : 'A' - 1;
        return static_cast<char>(cHighest + 1);
    }
    void NoteRelay(const CRelayTeam* pRelay) {
        if (!m_bRelays) return;
        if (pRelay->m_nRound == -1)
            m_setRelays.insert(RelayKey(pRelay->m_nEventId, pRelay->m_nTeamId, pRelay->m_cLetter));
        const auto [it, bNew] = m_mapHighestLetters.emplace(Pair(pRelay->m_nEventId, pRelay->m_nTeamId),
                                                            static_cast<signed char>(pRelay->m_cLetter));
        if (!bNew) it->second = std::max(it->second, static_cast<signed char>(pRelay->m_cLetter));
    }

private:
    static uint64_t Pair(int a, int b) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
    }
    // Ids stay below 2^24 (CDatabase::kMaxExplicitId): the team and the
    // letter share the low word.
    static uint64_t RelayKey(int nEventId, int nTeamId, char cLetter) {
        return Pair(nEventId, (nTeamId << 8) | static_cast<unsigned char>(cLetter));
    }
    // strcasecmp's equality in the C locale.
    static std::string Folded(const char* szText) {
        std::string s(szText);
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    }

    void FillDivisions() {
        if (m_bDivisions) return;
        m_bDivisions = true;
        int nCursor = -1;
        for (CDivision* p = m_pMeet->GetFirstDivision(&nCursor, m_pLock); p;
             p = m_pMeet->GetNextDivision(&nCursor, m_pLock))
            NoteDivision(p);
    }
    void FillTeams() {
        if (m_bTeams) return;
        m_bTeams = true;
        int nCursor = -1;
        for (CTeam* p = m_pMeet->GetFirstTeam(&nCursor, m_pLock); p;
             p = m_pMeet->GetNextTeam(&nCursor, m_pLock))
            NoteTeam(p);
    }
    void FillEntries() {
        if (m_bEntries) return;
        m_bEntries = true;
        int nCursor = -1;
        for (CAthlete* p = m_pMeet->GetFirstAthlete(&nCursor, m_pLock); p;
             p = m_pMeet->GetNextAthlete(&nCursor, m_pLock))
            for (int i = 0; i < p->m_aEntries.GetSize(); ++i)
                NoteEntry(p->m_nId, p->m_aEntries.GetAt(i)->m_nEventId);
    }
    void FillRelays() {
        if (m_bRelays) return;
        m_bRelays = true;
        int nCursor = -1;
        for (CRelayTeam* p = m_pMeet->GetFirstRelayTeam(&nCursor, m_pLock); p;
             p = m_pMeet->GetNextRelayTeam(&nCursor, m_pLock))
            NoteRelay(p);
    }

    CDatabase* m_pMeet;
    CLock* m_pLock;
    bool m_bDivisions = false;
    bool m_bTeams = false;
    bool m_bEntries = false;
    bool m_bRelays = false;
    std::unordered_map<std::string, int> m_mapDivisions;  // exact name: the first division by id
    std::unordered_set<std::string> m_setRefusedDivisions;
    std::unordered_map<std::string, int> m_mapTeams;                // folded name: the first team by id
    std::unordered_set<uint64_t> m_setEntries;                      // (athlete, event)
    std::unordered_set<uint64_t> m_setRelays;                       // (event, team, letter) of every round
    std::unordered_map<uint64_t, signed char> m_mapHighestLetters;  // (event, team)
};

}  // namespace

// ---- The export -------------------------------------------------------------

struct CMeetExport::SImpl {
    const char* pText = nullptr;
    std::vector<std::string> asMessages;
    std::vector<std::string> asHeader;
    std::vector<SRecordPlace> aOrder;
    std::vector<SDivisionPlan> aDivisions;
    std::vector<SEventPlan> aEvents;
    std::vector<STeamPlan> aTeams;
    std::vector<SAthletePlan> aAthletes;
    std::vector<SEntryPlan> aEntries;
    std::vector<SRelayPlan> aRelays;
    int nEntriesAdded = 0;
    bool bApplied = false;

    // The records are the reader's own until applied: nothing here takes
    // the meet lock.
    COwnDataLock own;

    ~SImpl() {
        // Records not handed to a meet go without the meet lock their lists
        // would take.
        for (SEventPlan& plan : aEvents)
            if (plan.pEvent) plan.pEvent->m_aRounds.RemoveAll(&own);
    }

    void Refuse(const std::string& sMessage) { asMessages.push_back(sMessage); }

    void ReadDivision(char** apFields, int nFields);
    void ReadEvent(char** apFields, int nFields);
    void ReadTeam(char** apFields, int nFields);
    void ReadAthlete(char** apFields, int nFields);
    void ReadEntry(char** apFields, int nFields);
    void ReadRelay(char** apFields, int nFields);
    uint32_t Place(char cKind) const;
};

uint32_t CMeetExport::SImpl::Place(char cKind) const {
    switch (cKind) {
        case 'V':
            return static_cast<uint32_t>(aDivisions.size());
        case 'E':
            return static_cast<uint32_t>(aEvents.size());
        case 'T':
            return static_cast<uint32_t>(aTeams.size());
        case 'A':
            return static_cast<uint32_t>(aAthletes.size());
        case 'D':
            return static_cast<uint32_t>(aEntries.size());
        default:
            return static_cast<uint32_t>(aRelays.size());
    }
}

void CMeetExport::SImpl::ReadDivision(char** apFields, int nFields) {
    SDivisionPlan& plan = aDivisions.emplace_back();
    plan.pDivision = MakeRecord<CDivision>();
    CDivision& division = *plan.pDivision;
    division.m_nExtKey = IntField(apFields, nFields, 1);
    division.m_nExtKeyState = 1;
    division.m_noteName.SetText(Field(apFields, nFields, 2), &own);
    division.m_nMinAge = IntField(apFields, nFields, 3);
    division.m_nMaxAge = IntField(apFields, nFields, 4);
}

void CMeetExport::SImpl::ReadEvent(char** apFields, int nFields) {
    SEventPlan& plan = aEvents.emplace_back();
    plan.pEvent = MakeRecord<CEvent>();
    CEvent& event = *plan.pEvent;
    event.m_nExtKey = IntField(apFields, nFields, 1);
    event.m_nExtKeyState = 1;
    TakeText(event.m_szName, apFields, nFields, 2);
    TakeText(event.m_szCode, apFields, nFields, 3);
    TakeText(event.m_szTfrrsCode, apFields, nFields, 4);
    event.m_nType = IntField(apFields, nFields, 5);
    if (event.m_nType == 0) event.m_nType = GetEventTypeFromCode(event.m_szCode);
    plan.sDivision = Field(apFields, nFields, 6);
    const char* szGender = Field(apFields, nFields, 7);
    if (strcasecmp(szGender, "B") == 0 || strcasecmp(szGender, "M") == 0)
        event.m_nGender = 2;
    else if (strcasecmp(szGender, "F") == 0 || strcasecmp(szGender, "G") == 0)
        event.m_nGender = 1;
    // Held as the editor and the loader hold it: pages loop over the lanes.
    event.m_nLanes = counts::Hold(IntField(apFields, nFields, 8), 0, counts::kMaxPositions);

    const int nScheme = IntField(apFields, nFields, 16);
    int nRounds = 1;
    if (nScheme >= 0 && nScheme <= 3) {
        nRounds = nScheme + 1;
    } else if (nScheme == 4) {
        nRounds = 2;
        event.m_nType |= ET_SECTIONED;
    }
    event.m_nRounds = nRounds;

    const int nFirstOrder = IntField(apFields, nFields, 9);
    const int nFirstInHeat = IntField(apFields, nFields, 10);
    const int nLaterOrder = IntField(apFields, nFields, 12);
    const int nLaterInHeat = IntField(apFields, nFields, 13);
    for (int r = 0; r < nRounds; ++r) {
        CRound* pRound = event.m_aRounds.ElementAt(r, &own);
        const bool bFirstOrders = r == 0 && nRounds > 1;
        pRound->m_nHeatOrder = bFirstOrders ? nFirstOrder : nLaterOrder;
        pRound->m_nInHeatOrder = bFirstOrders ? nFirstInHeat : nLaterInHeat;
    }
    event.m_aRounds.ElementAt(0, &own)->m_nMaxFast = IntField(apFields, nFields, 11);

    // The final qualifies field 14's number; each round before it twice as
    // many as the round after it (held at INT_MAX).
    int nQualify = IntField(apFields, nFields, 14);
    if (nQualify <= 0) nQualify = event.IsType(ET_RUNNING | ET_RELAY) ? 1 : 8;
    for (int r = nRounds - 1; r >= 1; --r) {
        event.m_aRounds.ElementAt(r, &own)->m_nQualify = nQualify;
        nQualify = nQualify > INT_MAX / 2 ? INT_MAX : nQualify * 2;
    }

    event.m_nLaneType = IntField(apFields, nFields, 15);
    event.m_nRelayLegs = std::clamp(IntField(apFields, nFields, 17), 0, kMaxImportRelayLegs);
    event.m_nNonScoring = strcmp(Field(apFields, nFields, 18), "1") == 0 ? 0 : 1;
    event.m_nWind = strcmp(Field(apFields, nFields, 19), "1") == 0 ? 1 : 0;

    if (event.IsType(ET_COMBINED)) {
        event.m_nWind = 0;
        if (const SCombinedParts* pParts = FindCombinedParts(event.m_szCode)) {
            event.m_nRounds = pParts->nParts;
            for (int r = 0; r < pParts->nParts; ++r) {
                const SPart& part = pParts->aParts[r];
                CRound* pRound = event.m_aRounds.ElementAt(r, &own);
                CopyFixedText(pRound->m_szPartCode, part.szCode, sizeof pRound->m_szPartCode);
                pRound->m_nPartType = GetEventTypeFromCode(part.szCode);
                pRound->m_noteName.SetText(part.szName, &own);
                pRound->m_abPageFlags[0] = pParts->bWind && IsWindEvent(part.szCode) ? 1 : 0;
                pRound->m_nHeatOrder = 1;
                pRound->m_nInHeatOrder = 1;
                pRound->m_nMaxFast = 0;
            }
        }
    }
    // Round numbers: the export's number raises the meet's counter; a round
    // without one takes the next (both when applied).
    for (int r = 0; r < event.m_nRounds; ++r) {
        plan.anRoundNumbers.push_back(IntField(apFields, nFields, 25 + 3 * r));
        event.m_aRounds.ElementAt(r, &own)->m_nRoundSetting = IntField(apFields, nFields, 27 + 3 * r);
    }
}

void CMeetExport::SImpl::ReadTeam(char** apFields, int nFields) {
    STeamPlan& plan = aTeams.emplace_back();
    plan.pTeam = MakeRecord<CTeam>();
    CTeam& team = *plan.pTeam;
    team.m_nExtKey = IntField(apFields, nFields, 1);
    team.m_nExtKeyState = 1;
    TakeText(team.m_szName, apFields, nFields, 2);
    TakeText(team.m_szAbbrev, apFields, nFields, 3);
    TakeText(team.m_szCity, apFields, nFields, 4);
    TakeText(team.m_szText124, apFields, nFields, 5);
    TakeText(team.m_szState, apFields, nFields, 6);
    TakeText(team.m_szText1264, apFields, nFields, 7);
    const std::string sCoach = std::string(Field(apFields, nFields, 8)) + " " + Field(apFields, nFields, 9);
    CopyFixedText(team.m_szCoach, sCoach.c_str(), sizeof team.m_szCoach);
    TakeText(team.m_szText1280, apFields, nFields, 10);
    TakeText(team.m_szText1344, apFields, nFields, 11);
    TakeText(team.m_szText1376, apFields, nFields, 12);
}

void CMeetExport::SImpl::ReadAthlete(char** apFields, int nFields) {
    SAthletePlan& plan = aAthletes.emplace_back();
    plan.pAthlete = MakeRecord<CAthlete>();
    CAthlete& athlete = *plan.pAthlete;
    athlete.m_nExtKey = IntField(apFields, nFields, 1);
    athlete.m_nExtKeyState = 1;
    TakeText(athlete.m_szFirstName, apFields, nFields, 2);
    TakeText(athlete.m_szSecondName, apFields, nFields, 3);
    TakeText(athlete.m_szLastName, apFields, nFields, 4);
    plan.sDivision = Field(apFields, nFields, 5);
    const char* szGender = Field(apFields, nFields, 6);
    athlete.m_nGender = szGender[0] == 'F' || szGender[0] == 'f' ? 1 : 2;
    plan.bBorn = athlete.m_dtBirth.Parse(kDateNumeric, Field(apFields, nFields, 7));
    if (!plan.bBorn) athlete.m_nAge = IntField(apFields, nFields, 8);
    TakeText(athlete.m_szEmail, apFields, nFields, 9);
    TakeText(athlete.m_szText424, apFields, nFields, 10);
    TakeText(athlete.m_szText208, apFields, nFields, 11);
    TakeText(athlete.m_szText240, apFields, nFields, 12);
    TakeText(athlete.m_szCity, apFields, nFields, 13);
    TakeText(athlete.m_szState, apFields, nFields, 14);
    TakeText(athlete.m_szText312, apFields, nFields, 15);
    TakeText(athlete.m_szYear, apFields, nFields, 16);
    plan.nTeamKey = IntField(apFields, nFields, 17);
    plan.sTeamName = Field(apFields, nFields, 18);
    for (int i = 0; i < CAthlete::kSpecialFields; ++i)
        athlete.m_aNoteSpecial[i].SetText(Field(apFields, nFields, 20 + i), &own);
}

void CMeetExport::SImpl::ReadEntry(char** apFields, int nFields) {
    SEntryPlan& plan = aEntries.emplace_back();
    plan.nEventKey = IntField(apFields, nFields, 1);
    plan.nAthleteKey = IntField(apFields, nFields, 2);
    plan.marks = ParseSeedMarks(Field(apFields, nFields, 3), Field(apFields, nFields, 4));
    plan.pEntry = MakeRecord<CEntry>();
    plan.pEntry->m_noteSeed.SetText(Field(apFields, nFields, 5), &own);
}

void CMeetExport::SImpl::ReadRelay(char** apFields, int nFields) {
    SRelayPlan& plan = aRelays.emplace_back();
    plan.nEventKey = IntField(apFields, nFields, 1);
    plan.nTeamKey = IntField(apFields, nFields, 2);
    plan.pRelay = MakeRecord<CRelayTeam>();
    CRelayTeam& relay = *plan.pRelay;
    relay.m_cLetter = Field(apFields, nFields, 3)[0];
    relay.m_nRound = -1;
    plan.marks = ParseSeedMarks(Field(apFields, nFields, 5), Field(apFields, nFields, 6));
    relay.m_entry.m_noteSeed.SetText(Field(apFields, nFields, 7), &own);
    plan.nLegKeys = std::clamp(nFields - 9, 0, kMaxImportRelayLegs);
    for (int i = 0; i < plan.nLegKeys; ++i) plan.anLegKeys[i] = IntField(apFields, nFields, 9 + i);
}

CMeetExport::CMeetExport() : m_pImpl(std::make_unique<SImpl>()) {}

CMeetExport::~CMeetExport() = default;

const std::vector<std::string>& CMeetExport::ReadMessages() const { return m_pImpl->asMessages; }

int CMeetExport::EntriesAdded() const { return m_pImpl->nEntriesAdded; }

EExportRead CMeetExport::Read(const char* pText, size_t nLength, bool bWhole, bool (*pfnStop)()) {
    m_pImpl = std::make_unique<SImpl>();
    SImpl& self = *m_pImpl;
    self.pText = pText;
    if (pText == nullptr) nLength = 0;
    const char* const pEnd = pText + nLength;
    const char* p = pText;
    int nLine = 0;       // lines begun, empty ones included
    int nRecords = 0;    // non-empty lines after the header
    int nLastLine = 0;   // the last non-empty line read whole
    size_t nLastAt = 0;  // and where it stood
    size_t nLastLength = 0;
    std::string sScratch;
    char* apFields[kMaxExportFields];
    const CRecordRegionScope region(RecordBytes(pText, pEnd));

    // Where reading stopped: the line's own message, then what was read.
    auto stop = [&](const std::string& sLineMessage) {
        self.Refuse(sLineMessage);
        if (nRecords == 0)
            self.Refuse(Format("Error: Nothing was imported. Stopped at line %d, the header.", nLine));
        else
            self.Refuse(
                Format("Error: Nothing was imported. Read: the header and %d record%s; stopped at line %d "
                       "(record %d).",
                       nRecords - 1, nRecords == 2 ? "" : "s", nLine, nRecords));
        return EExportRead::kRefused;
    };

    while (p < pEnd) {
        if (pfnStop != nullptr && nLine % kStopCheckLines == 0 && pfnStop()) {
            self.Refuse("Error: The program is stopping: nothing was imported.");
            return EExportRead::kStopped;
        }
        ++nLine;
        const char* pLine = p;
        const char* pFeed = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(pEnd - p)));
        const char* pLineEnd = pFeed != nullptr ? pFeed : pEnd;
        p = pFeed != nullptr ? pFeed + 1 : pEnd;
        if (pFeed != nullptr && pLineEnd > pLine && pLineEnd[-1] == '\r') --pLineEnd;
        if (pLineEnd - pLine > kMaxExportLine) pLineEnd = pLine + kMaxExportLine;
        const size_t nAt = static_cast<size_t>(pLine - pText);
        const size_t nChars = static_cast<size_t>(pLineEnd - pLine);
        if (nChars == 0 && pFeed != nullptr) continue;
        if (nChars > 0 && self.asHeader.size() > 0) ++nRecords;
        // Every line ends with a line feed: a text that ends inside one was
        // cut short there.
        if (pFeed == nullptr) {
            if (nChars == 0) break;  // the cut fell on a line end: the transfer tells (bWhole)
            return stop(Format("Error: Record Cut Short\n\"%s\"", Printable(pLine, nChars).c_str()));
        }
        if (HasControlByte(pLine, nChars))
            return stop(Format("Error: Damaged Record\n\"%s\"", Printable(pLine, nChars).c_str()));

        sScratch.assign(pLine, nChars);
        if (self.asHeader.empty()) {
            // The header is split as it stands.
            const int nFields = SplitFields(apFields, kMaxExportFields, sScratch.data(), '|');
            const int nCode = HeaderFormatCode(apFields, nFields);
            if (nCode != 0) {
                if (nCode == 1)
                    self.Refuse("Error: Cannot Import Format\nPlease Upgrade to new version of Lorvane.");
                else
                    self.Refuse(
                        Format("Error: Error while reading file\n\"%.*s\"", static_cast<int>(nChars), pLine));
                self.Refuse("Error: Unable to continue do to last error.");
                return EExportRead::kRefused;
            }
            self.asHeader.assign(apFields, apFields + nFields);
            nLastLine = nLine;
            nLastAt = nAt;
            nLastLength = nChars;
            continue;
        }
        StripTabsAndQuotes(sScratch.data());
        const int nFields = SplitFields(apFields, kMaxExportFields, sScratch.data(), '|');
        // Messages quote the line as it stood.
        const int nQuoted = static_cast<int>(nChars);
        if (strlen(apFields[0]) != 1)
            return stop(Format("Error: Incorrect Type-Length\n\"%.*s\"", nQuoted, pLine));
        const char cKind = apFields[0][0];
        if (!IsRecordKind(cKind)) return stop(Format("Error: Invalid Record\n\"%.*s\"", nQuoted, pLine));
        if (!KeysAreWhole(cKind, apFields, nFields))
            return stop(Format("Error: Damaged Record\n\"%.*s\"", nQuoted, pLine));
        self.aOrder.push_back({cKind, self.Place(cKind), nAt, static_cast<uint32_t>(nChars)});
        switch (cKind) {
            case 'V':
                self.ReadDivision(apFields, nFields);
                break;
            case 'E':
                self.ReadEvent(apFields, nFields);
                break;
            case 'T':
                self.ReadTeam(apFields, nFields);
                break;
            case 'A':
                self.ReadAthlete(apFields, nFields);
                break;
            case 'D':
                self.ReadEntry(apFields, nFields);
                break;
            default:
                self.ReadRelay(apFields, nFields);
                break;
        }
        nLastLine = nLine;
        nLastAt = nAt;
        nLastLength = nChars;
    }
    if (self.asHeader.empty() && bWhole) {
        self.Refuse("Error: Unable to read from file.");
        return EExportRead::kRefused;
    }
    if (!bWhole) {
        // The transfer ended early, here at a line end: nothing tells how
        // much is missing.
        self.Refuse(
            Format("Error: Export Cut Short\n\"%.*s\"", static_cast<int>(nLastLength), pText + nLastAt));
        if (self.asHeader.empty())
            self.Refuse("Error: Nothing was imported. The export ends early, before its header.");
        else
            self.Refuse(
                Format("Error: Nothing was imported. Read: the header and %d record%s; the export ends "
                       "early, after line %d.",
                       nRecords, nRecords == 1 ? "" : "s", nLastLine));
        return EExportRead::kRefused;
    }
    return EExportRead::kReady;
}

bool CMeetExport::MatchesMeet(CDatabase* pMeet, CLock* pLock) const {
    CLock lock(pLock, -1);
    const std::vector<std::string>& asHeader = m_pImpl->asHeader;
    char szSiteId[sizeof pMeet->m_szSiteId];
    char szMeetNumber[sizeof pMeet->m_szMeetNumber];
    CopyFixedText(szSiteId, asHeader.size() > 1 ? asHeader[1].c_str() : "", sizeof szSiteId);
    CopyFixedText(szMeetNumber, asHeader.size() > 2 ? asHeader[2].c_str() : "", sizeof szMeetNumber);
    return (!pMeet->m_szSiteId[0] || strcmp(pMeet->m_szSiteId, szSiteId) == 0) &&
           (!pMeet->m_szMeetNumber[0] || strcmp(pMeet->m_szMeetNumber, szMeetNumber) == 0);
}

bool CMeetExport::Apply(CMessageList& aMessages, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    SImpl& self = *m_pImpl;
    if (self.bApplied || self.asHeader.empty()) return false;
    if (!MatchesMeet(pMeet, &lock)) {
        ImportError(aMessages, &lock, "Error: Meet information does not match.");
        ImportError(aMessages, &lock, "Error: Unable to continue do to last error.");
        return false;
    }
    self.bApplied = true;

    // The header.
    std::vector<char*> apHeader;
    for (std::string& s : self.asHeader) apHeader.push_back(s.data());
    char** apFields = apHeader.data();
    const int nFields = static_cast<int>(apHeader.size());
    if (!pMeet->m_szSiteId[0]) TakeText(pMeet->m_szSiteId, apFields, nFields, 1);
    if (!pMeet->m_szMeetNumber[0]) TakeText(pMeet->m_szMeetNumber, apFields, nFields, 2);
    TakeText(pMeet->m_szName, apFields, nFields, 3);
    TakeText(pMeet->m_szTitle2, apFields, nFields, 4);
    TakeText(pMeet->m_szCity, apFields, nFields, 5);
    TakeText(pMeet->m_szState, apFields, nFields, 6);
    pMeet->m_dtFirstDay.Parse(kDateLong, Field(apFields, nFields, 7));
    pMeet->m_dtLastDay.Parse(kDateLong, Field(apFields, nFields, 8));
    const char* szVenue = Field(apFields, nFields, 9);
    pMeet->m_nVenueKind = strcmp(szVenue, "I") == 0 ? 0 : strcmp(szVenue, "O") == 0 ? 1 : 2;
    TakeText(pMeet->m_szMeetCode, apFields, nFields, 10);
    pMeet->m_nMeetCodeNumber = IntField(apFields, nFields, 11);
    // A new meet has no age date yet (the loader would make it the first
    // day): without one every birth date would give a nonsense age.
    if (pMeet->m_dtAgeDate.IsEmpty()) pMeet->m_dtAgeDate = pMeet->m_dtFirstDay;

    EnsureUnattachedTeam(pMeet, &lock);

    CImportIndex index(pMeet, &lock);
    for (const SRecordPlace& place : self.aOrder) {
        int nResult = 0;
        switch (place.cKind) {
            case 'V': {
                SDivisionPlan& plan = self.aDivisions[place.nIndex];
                if (pMeet->FindDivisionByKey(plan.pDivision->m_nExtKey, &lock) != nullptr) break;
                const CDivision* pDivision = pMeet->AddDivision(std::move(plan.pDivision), &lock);
                if (pDivision->m_nId != 0) index.NoteDivision(pDivision);
                break;
            }
            case 'E': {
                SEventPlan& plan = self.aEvents[place.nIndex];
                if (pMeet->FindEventByKey(plan.pEvent->m_nExtKey, &lock) != nullptr) break;
                CEvent& event = *plan.pEvent;
                event.m_nDivisionId = index.DivisionByName(plan.sDivision);
                // A number beyond the ids a meet gives out counts as none:
                // the counter must stay able to give the next one.
                for (int r = 0; r < event.m_nRounds; ++r) {
                    CRound* pRound = event.m_aRounds.GetAt(r);
                    const int nNumber = plan.anRoundNumbers[static_cast<size_t>(r)];
                    if (nNumber > 0 && nNumber <= CDatabase::kMaxExplicitId) {
                        pRound->m_nRoundId = nNumber;
                        pMeet->RaiseRoundCounter(nNumber, &lock);
                    } else {
                        pRound->m_nRoundId = pMeet->NextRoundId(&lock);
                    }
                }
                pMeet->AddEvent(std::move(plan.pEvent), &lock);
                break;
            }
            case 'T': {
                STeamPlan& plan = self.aTeams[place.nIndex];
                if (pMeet->FindTeamByKey(plan.pTeam->m_nExtKey, &lock) != nullptr) break;
                index.NoteTeam(pMeet->AddTeam(std::move(plan.pTeam), &lock));
                break;
            }
            case 'A': {
                SAthletePlan& plan = self.aAthletes[place.nIndex];
                CAthlete& athlete = *plan.pAthlete;
                if (CAthlete* pKnown = pMeet->FindAthleteByKey(athlete.m_nExtKey, &lock)) {
                    pKnown->m_aNoteSpecial[1] = athlete.m_aNoteSpecial[1];
                    break;
                }
                athlete.m_nDivisionId = index.DivisionByName(plan.sDivision);
                if (plan.bBorn) athlete.m_nAge = athlete.m_dtBirth.YearsUntil(pMeet->m_dtAgeDate);
                if (plan.nTeamKey >= 1) {
                    const CTeam* pTeam = pMeet->FindTeamByKey(plan.nTeamKey, &lock);
                    athlete.m_nTeamId = pTeam != nullptr ? pTeam->m_nId : 0;
                } else if (!plan.sTeamName.empty()) {
                    athlete.m_nTeamId = index.TeamByName(plan.sTeamName.c_str());
                } else {
                    athlete.m_nTeamId = 0;
                }
                pMeet->AddAthlete(std::move(plan.pAthlete), &lock);
                break;
            }
            case 'D': {
                SEntryPlan& plan = self.aEntries[place.nIndex];
                const CEvent* pEvent = pMeet->FindEventByKey(plan.nEventKey, &lock);
                if (pEvent == nullptr) {
                    nResult = 1;
                    break;
                }
                CAthlete* pAthlete = pMeet->FindAthleteByKey(plan.nAthleteKey, &lock);
                if (pAthlete == nullptr) {
                    nResult = 2;
                    break;
                }
                if (index.HasEntry(pAthlete->m_nId, pEvent->m_nId)) break;
                CEntry* pEntry = pAthlete->m_aEntries.Adopt(std::move(plan.pEntry), &lock);
                pEntry->m_nEventId = pEvent->m_nId;
                pEntry->m_markSeed = plan.marks.For(*pEvent);
                pEntry->m_nOwnerId = pAthlete->m_nId;
                index.NoteEntry(pAthlete->m_nId, pEvent->m_nId);
                ++self.nEntriesAdded;
                break;
            }
            default: {
                SRelayPlan& plan = self.aRelays[place.nIndex];
                const CEvent* pEvent = pMeet->FindEventByKey(plan.nEventKey, &lock);
                if (pEvent == nullptr) {
                    nResult = 5;
                    break;
                }
                const CTeam* pTeam = pMeet->FindTeamByKey(plan.nTeamKey, &lock);
                if (pTeam == nullptr) {
                    nResult = 6;
                    break;
                }
                CRelayTeam& relay = *plan.pRelay;
                if (index.HasRelay(pEvent->m_nId, pTeam->m_nId, relay.m_cLetter)) break;
                relay.m_nEventId = pEvent->m_nId;
                relay.m_nTeamId = pTeam->m_nId;
                if (relay.m_cLetter == 0)
                    relay.m_cLetter = index.NextRelayLetter(pEvent->m_nId, pTeam->m_nId);
                const int nLegs =
                    std::min(std::clamp(pEvent->m_nRelayLegs, 0, kMaxImportRelayLegs), plan.nLegKeys);
                for (int i = 0; i < nLegs; ++i) {
                    const CAthlete* pAthlete = pMeet->FindAthleteByKey(plan.anLegKeys[i], &lock);
                    relay.m_anMembers[i] = pAthlete != nullptr ? pAthlete->m_nId : 0;
                }
                relay.m_entry.m_nEventId = pEvent->m_nId;
                relay.m_entry.m_markSeed = plan.marks.For(*pEvent);
                CRelayTeam* pStored = pMeet->AddRelayTeam(std::move(plan.pRelay), &lock);
                pStored->m_entry.m_nOwnerId = pStored->m_nId;
                pStored->m_entry.m_nRelayTeamId = pStored->m_nId;
                index.NoteRelay(pStored);
                break;
            }
        }
        if (nResult != 0)
            ImportError(aMessages, &lock, "Error: Error in Record (%d)\n\"%.*s\"", nResult,
                        static_cast<int>(place.nLength), self.pText + place.nAt);
    }
    return true;
}

// ---- The one-call import and the helpers ------------------------------------

char* StripTabsAndQuotes(char* szLine) {
    char* pOut = szLine;
    for (const char* p = szLine; *p; ++p)
        if (*p != '\t' && *p != '"' && *p != '\'') *pOut++ = *p;
    *pOut = 0;
    return szLine;
}

void ImportError(CMessageList& aMessages, CLock* pLock, const char* szFormat, ...) {
    va_list args;
    va_start(args, szFormat);
    const std::string sMessage = FormatMessage(szFormat, args);
    va_end(args);
    CLock lock(pLock, -1);
    aMessages.ElementAt(aMessages.GetSize(), &lock)->SetText(sMessage.c_str(), &lock);
}

void EnsureUnattachedTeam(CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    if (pMeet->GetTeam(0, &lock) != nullptr) return;
    CTeam team;
    team.m_nId = 0;
    CopyFixedText(team.m_szName, "Unattached", sizeof team.m_szName);
    CopyFixedText(team.m_szShortName, "Unattached", sizeof team.m_szShortName);
    CopyFixedText(team.m_szAbbrev, "UNAT", sizeof team.m_szAbbrev);
    team.m_nNonScoring = 1;
    // AddTeam would give the team a new id: it goes into the array as it
    // is, and the index (which enters teams from id 0) is built again.
    pMeet->m_aTeams.Add(team, &lock);
    pMeet->RebuildIndex(&lock);
}

CMessageList& ImportMeetExport(CMessageList& aMessages, CDatabase* pMeet, const char* pText, size_t nLength,
                               CLock* pLock) {
    CLock lock(pLock, -1);
    CMeetExport meetExport;
    if (meetExport.Read(pText, nLength) != EExportRead::kReady) {
        for (const std::string& sMessage : meetExport.ReadMessages())
            ImportError(aMessages, &lock, "%s", sMessage.c_str());
        return aMessages;
    }
    meetExport.Apply(aMessages, pMeet, &lock);
    return aMessages;
}
