// The meet-export import's reading: checking the text and building its
// records, without any meet.
#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/counts.h"
#include "core/database.h"
#include "core/recordimage.h"
#include "core/textutil.h"
#include "core/vocabulary.h"
#include "links/meetimport.h"
#include "links/meetimport_records.h"
#include "platform/memory.h"

namespace {

// The format version this reader knows (field 0 of the header).
constexpr int kExportVersion = 1;
// Reading asks whether to stop once every this many lines.
constexpr int kStopCheckLines = 4096;

// "E"/"e" English, "M"/"m" metric, anything else time.  Running and relay
// events always take time: the event decides when the record is applied.
int MarkUnit(const char* szLetter) {
    // Only the first letter counts, so "English" and "e" read alike, and an empty field falls
    // through to time.
    if (szLetter[0] == 'E' || szLetter[0] == 'e') return kMarkEnglish;
    if (szLetter[0] == 'M' || szLetter[0] == 'm') return kMarkMetric;
    return kMarkTime;
}

// An entry or relay line names its event by key alone, so the event's type is not known here. The
// text is therefore read both ways, and SSeedMarks::For picks one once the event is at hand. With
// the unit "M", markInUnit holds the metric reading and markInTime the time reading of the same
// text; with an empty unit both hold the time.
SSeedMarks ParseSeedMarks(const char* szText, const char* szUnit, int nTimeEntryMode) {
    SSeedMarks marks;
    const int nUnit = MarkUnit(szUnit);
    marks.markInTime.Parse(szText, kMarkTime, nTimeEntryMode, 0);
    if (nUnit == kMarkTime)
        marks.markInUnit = marks.markInTime;
    else
        marks.markInUnit.Parse(szText, nUnit, nTimeEntryMode, 0);
    return marks;
}

// The parts of the combined events, in round order.
struct SPart {
    const char* szCode;
    const char* szName;
};
// nParts must equal the number of rows filled in aParts, since ReadEvent walks exactly that many
// and a surplus one would carry null texts. An event of more than ten parts needs a larger array.
struct SCombinedParts {
    const char* aszCodes[2];
    bool bWind;  // the parts measure wind where their code does
    int nParts;
    SPart aParts[10];
};
// A part's place in its row is its round: entry 0 becomes round 0. Reordering a row changes the
// order in which the event is contested.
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
     {{"60H", "60 Meter Hurdles"},
      {"HJ", "High Jump"},
      {"SP", "Shot Put"},
      {"LJ", "Long Jump"},
      {"800", "800 Meters"}}},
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

// Codes are matched whole and without regard to case, so "dec" finds the ten-part row. The null
// test skips the unused second code of a row, which strcasecmp could not take. The result points
// into the static table; null means that ReadEvent keeps the rounds the export's scheme gave.
const SCombinedParts* FindCombinedParts(const char* szCode) {
    for (const SCombinedParts& parts : kCombinedParts)
        for (const char* szKnown : parts.aszCodes)
            if (szKnown != nullptr && strcasecmp(szKnown, szCode) == 0) return &parts;
    return nullptr;
}

// The header's format: -1 too few fields, 1 another version, else 0.
int HeaderFormatCode(char** apFields, int nFields) {
    // The field count is tested before the version, so a short header is reported as a reading
    // error even if its first field names another version.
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
    // A bare "-" is refused here, while an empty text passes because p has not moved from its
    // start. So "", "12", "-3" and "12  " are keys; "12a" and " 12" are not.
    if (p == pDigits && p != szText) return false;
    while (*p == ' ') ++p;
    return *p == 0;
}

// The fields of each record kind that hold keys.
bool KeysAreWhole(char cKind, char** apFields, int nFields) {
    // Entries and relays name two records, the event and then the athlete or team; the other kinds
    // carry just their own key in field 1.
    const int nKeys = cKind == 'D' || cKind == 'R' ? 2 : 1;
    for (int i = 1; i <= nKeys; ++i)
        if (!IsKeyText(Field(apFields, nFields, i))) return false;
    return true;
}

// strchr also finds the terminating zero of its list, so a zero character has to be ruled out
// separately.
bool IsRecordKind(char c) { return strchr("ADERTV", c) != nullptr && c != 0; }

// A byte no export text holds: a control character other than TAB.  Such
// bytes come from a damaged file or transfer, never from an exporter.
bool IsControlByte(char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; }

// A zero byte counts as a control byte too, so a line that passes this test can be handled as a C
// string without losing its tail. Bytes of UTF-8 letters pass, since the test compares them
// unsigned.
bool HasControlByte(const char* p, size_t n) { return std::any_of(p, p + n, IsControlByte); }

// A line quoted in a message about damage: its control bytes as '?', so the
// message stays one readable text.
std::string Printable(const char* p, size_t n) {
    // Bytes are replaced one for one, so the quoted line keeps its length and its field
    // separators, and its key can still be looked for.
    std::string s(p, n);
    std::replace_if(s.begin(), s.end(), IsControlByte, '?');
    return s;
}

// The attribute has the compiler check the arguments against the format text. It stands on a
// declaration of its own because GCC does not take it in this place on a definition.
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
    // Only the first byte of each line is looked at, so this is an estimate made before any line
    // is checked. Lines that later prove unreadable are counted as well, and the header, empty
    // lines and unknown kinds add nothing. A null text arrives with both pointers equal and gives
    // 0.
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
                // Four is the most rounds the scheme in field 16 can give; a combined event has
                // five to ten and takes more than is counted here.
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

}  // namespace

// Lines whose kind or key could not be read keep the kind 0 and so match none of the kinds asked
// for. Several unreadable lines with one key give a single member.
std::unordered_set<int> CMeetExport::SImpl::UnreadableKeys(char cKind) const {
    std::unordered_set<int> setKeys;
    for (const SUnreadable& line : aUnreadable)
        if (line.cKind == cKind) setKeys.insert(line.nKey);
    return setKeys;
}

// The size of a list is the index its next record will get, so this has to be called before that
// record is appended. A new record kind needs a case of its own here, or its places would be
// counted in the relay list.
uint32_t CMeetExport::SImpl::Place(char cKind) const {
    switch (cKind) {
        case kUnreadableKind:
            return static_cast<uint32_t>(aUnreadable.size());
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
    // The reference stays good only until the next record is appended to the same list, which may
    // move the plans; it must not be kept beyond this call.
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
    plan.cuts.Take(event.m_szName, apFields, nFields, 2, "name");
    plan.cuts.Take(event.m_szCode, apFields, nFields, 3, "code");
    plan.cuts.Take(event.m_szTfrrsCode, apFields, nFields, 4, "results-service code");
    event.m_nType = IntField(apFields, nFields, 5);
    // The code must be in place before this line, as it supplies the type when the export gives
    // none or 0.
    if (event.m_nType == 0) event.m_nType = GetEventTypeFromCode(event.m_szCode);
    plan.sDivision = Field(apFields, nFields, 6);
    const char* szGender = Field(apFields, nFields, 7);
    if (strcasecmp(szGender, "B") == 0 || strcasecmp(szGender, "M") == 0)
        event.m_nGender = 2;
    else if (strcasecmp(szGender, "F") == 0 || strcasecmp(szGender, "G") == 0)
        event.m_nGender = 1;
    // Held as the editor and the loader hold it: pages loop over the lanes.
    event.m_nLanes = counts::Hold(IntField(apFields, nFields, 8), 0, counts::kMaxPositions);

    // Schemes 0 to 3 mean one to four rounds. Scheme 4 means two rounds and marks the type as
    // sectioned, which is why it comes after the type is settled. Any other number leaves a single
    // round.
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
        // A lone round is the final, so it takes the settings of the later rounds. With three
        // rounds, round 0 reads fields 9 and 10, and rounds 1 and 2 read fields 12 and 13; with
        // one round, round 0 reads 12 and 13.
        const bool bFirstOrders = r == 0 && nRounds > 1;
        pRound->m_nHeatOrder = bFirstOrders ? nFirstOrder : nLaterOrder;
        pRound->m_nInHeatOrder = bFirstOrders ? nFirstInHeat : nLaterInHeat;
    }
    event.m_aRounds.ElementAt(0, &own)->m_nMaxFast = IntField(apFields, nFields, 11);

    // The final qualifies field 14's number; each round before it twice as
    // many as the round after it (held at INT_MAX).
    int nQualify = IntField(apFields, nFields, 14);
    // Without a usable number, running and relay events get 1 and the others 8.
    if (nQualify <= 0) nQualify = event.IsType(ET_RUNNING | ET_RELAY) ? 1 : 8;
    // Round 0 has no round before it to qualify from, so the loop stops at 1. With three rounds
    // and 8 in field 14, round 2 gets 8 and round 1 gets 16; an event of one round gets no number
    // here.
    for (int r = nRounds - 1; r >= 1; --r) {
        event.m_aRounds.ElementAt(r, &own)->m_nQualify = nQualify;
        // The comparison comes before the doubling because signed overflow is undefined; INT_MAX /
        // 2 itself still doubles within range.
        nQualify = nQualify > INT_MAX / 2 ? INT_MAX : nQualify * 2;
    }

    event.m_nLaneType = IntField(apFields, nFields, 15);
    event.m_nRelayLegs = std::clamp(IntField(apFields, nFields, 17), 0, kMaxImportRelayLegs);
    // The sense is turned round: exactly "1" makes the event score, and anything else, a missing
    // field included, makes it non-scoring.
    event.m_nNonScoring = strcmp(Field(apFields, nFields, 18), "1") == 0 ? 0 : 1;
    event.m_nWind = strcmp(Field(apFields, nFields, 19), "1") == 0 ? 1 : 0;

    if (event.IsType(ET_COMBINED)) {
        // Wind belongs to the parts of a combined event, so the flag just read from field 19 is
        // dropped and set per part below.
        event.m_nWind = 0;
        if (const SCombinedParts* pParts = FindCombinedParts(event.m_szCode)) {
            // The table's count replaces the scheme's. The scheme makes at most four rounds and
            // the shortest row has five parts, so no round from the scheme is left over behind the
            // parts.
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
        // Each round takes three fields, of which the first and third are read: round 0 uses 25
        // and 27, round 1 uses 28 and 30, and the tenth part of a decathlon 52 and 54. The loop
        // has to follow the combined-event step, which may change the number of rounds.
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
    CCutFields& cuts = plan.cuts;
    cuts.Take(team.m_szName, apFields, nFields, 2, "name");
    cuts.Take(team.m_szAbbrev, apFields, nFields, 3, "abbreviation");
    cuts.Take(team.m_szCity, apFields, nFields, 4, "city");
    cuts.Take(team.m_szText124, apFields, nFields, 5, "field 5");
    cuts.Take(team.m_szState, apFields, nFields, 6, "state");
    cuts.Take(team.m_szText1264, apFields, nFields, 7, "field 7");
    // The two name fields are joined before the cut, so the width applies to the whole name and at
    // most one message line results.
    const std::string sCoach = std::string(Field(apFields, nFields, 8)) + " " + Field(apFields, nFields, 9);
    cuts.Take(team.m_szCoach, sizeof team.m_szCoach, sCoach.c_str(), "contact name");
    cuts.Take(team.m_szText1280, apFields, nFields, 10, "field 10");
    cuts.Take(team.m_szText1344, apFields, nFields, 11, "field 11");
    cuts.Take(team.m_szText1376, apFields, nFields, 12, "field 12");
}

void CMeetExport::SImpl::ReadAthlete(char** apFields, int nFields) {
    SAthletePlan& plan = aAthletes.emplace_back();
    plan.pAthlete = MakeRecord<CAthlete>();
    CAthlete& athlete = *plan.pAthlete;
    athlete.m_nExtKey = IntField(apFields, nFields, 1);
    athlete.m_nExtKeyState = 1;
    CCutFields& cuts = plan.cuts;
    cuts.Take(athlete.m_szFirstName, apFields, nFields, 2, "first name");
    cuts.Take(athlete.m_szSecondName, apFields, nFields, 3, "middle name");
    cuts.Take(athlete.m_szLastName, apFields, nFields, 4, "last name");
    plan.sDivision = Field(apFields, nFields, 5);
    const char* szGender = Field(apFields, nFields, 6);
    // Anything that does not begin with F or f, an empty field included, gives 2.
    athlete.m_nGender = szGender[0] == 'F' || szGender[0] == 'f' ? 1 : 2;
    plan.bBorn = athlete.m_dtBirth.Parse(kDateNumeric, Field(apFields, nFields, 7));
    // The age in field 8 is a fallback, used when field 7 does not parse as a date.
    if (!plan.bBorn) athlete.m_nAge = IntField(apFields, nFields, 8);
    cuts.Take(athlete.m_szEmail, apFields, nFields, 9, "e-mail");
    cuts.Take(athlete.m_szText424, apFields, nFields, 10, "field 10");
    cuts.Take(athlete.m_szText208, apFields, nFields, 11, "field 11");
    cuts.Take(athlete.m_szText240, apFields, nFields, 12, "field 12");
    cuts.Take(athlete.m_szCity, apFields, nFields, 13, "city");
    cuts.Take(athlete.m_szState, apFields, nFields, 14, "state");
    cuts.Take(athlete.m_szText312, apFields, nFields, 15, "field 15");
    cuts.Take(athlete.m_szYear, apFields, nFields, 16, "year in school");
    plan.nTeamKey = IntField(apFields, nFields, 17);
    plan.sTeamName = Field(apFields, nFields, 18);
    // A team found by name holds its name as a team's name field does.
    if (plan.nTeamKey < 1) {
        // One byte is kept back for the terminating zero. The plan keeps the full name and just
        // the message shows the cut one; CImportIndex::TeamByName cuts again when it looks the
        // team up.
        const size_t nKept = FittingLength(plan.sTeamName.c_str(), sizeof(CTeam::m_szName) - 1);
        if (nKept < plan.sTeamName.size()) cuts.Note("team name", plan.sTeamName.substr(0, nKept));
    }
    for (int i = 0; i < CAthlete::kSpecialFields; ++i)
        athlete.m_aNoteSpecial[i].SetText(Field(apFields, nFields, 20 + i), &own);
}

void CMeetExport::SImpl::ReadEntry(char** apFields, int nFields) {
    SEntryPlan& plan = aEntries.emplace_back();
    // Keys are stored as numbers and not resolved, since reading has no meet to look them up in.
    plan.nEventKey = IntField(apFields, nFields, 1);
    plan.nAthleteKey = IntField(apFields, nFields, 2);
    plan.marks = ParseSeedMarks(Field(apFields, nFields, 3), Field(apFields, nFields, 4), nTimeEntryMode);
    plan.pEntry = MakeRecord<CEntry>();
    plan.pEntry->m_noteSeed.SetText(Field(apFields, nFields, 5), &own);
}

void CMeetExport::SImpl::ReadRelay(char** apFields, int nFields) {
    SRelayPlan& plan = aRelays.emplace_back();
    plan.nEventKey = IntField(apFields, nFields, 1);
    plan.nTeamKey = IntField(apFields, nFields, 2);
    plan.pRelay = MakeRecord<CRelayTeam>();
    CRelayTeam& relay = *plan.pRelay;
    // A missing field reads as an empty text, so the letter is then 0.
    relay.m_cLetter = Field(apFields, nFields, 3)[0];
    // -1 stands for a team that runs every round, the value CImportIndex::NoteRelay tests for.
    relay.m_nRound = -1;
    plan.marks = ParseSeedMarks(Field(apFields, nFields, 5), Field(apFields, nFields, 6), nTimeEntryMode);
    relay.m_entry.m_noteSeed.SetText(Field(apFields, nFields, 7), &own);
    // Leg keys fill the line from field 9 on: 13 fields give four legs, and nine or fewer give
    // none. The upper bound is the size of anLegKeys, so further fields are ignored.
    plan.nLegKeys = std::clamp(nFields - 9, 0, kMaxImportRelayLegs);
    for (int i = 0; i < plan.nLegKeys; ++i) plan.anLegKeys[i] = IntField(apFields, nFields, 9 + i);
}

CMeetExport::CMeetExport(int nTimeEntryMode) : m_pImpl(std::make_unique<SImpl>(nTimeEntryMode)) {}

// Defined here and not in the class because unique_ptr needs the complete SImpl to destroy it.
CMeetExport::~CMeetExport() = default;

// The reference points into the current SImpl, which Read replaces, so it must not be held across
// another Read.
const std::vector<std::string>& CMeetExport::ReadMessages() const { return m_pImpl->asMessages; }

std::vector<std::string> CMeetExport::UnreadableLines() const {
    std::vector<std::string> asLines;
    for (const SUnreadable& line : m_pImpl->aUnreadable) asLines.push_back(line.sMessage);
    return asLines;
}

int CMeetExport::EntriesAdded() const { return m_pImpl->nEntriesAdded; }

const SImportCounts& CMeetExport::Counts() const { return m_pImpl->counts; }

// SImpl keeps the pointer and each line's offset, not a copy, so the text must outlive any later
// quoting of its lines. bWhole says whether the transfer completed; pfnStop may be null.
EExportRead CMeetExport::Read(const char* pText, size_t nLength, bool bWhole, bool (*pfnStop)()) {
    // Every Read starts from an empty state and carries over just the time entry mode. The new
    // object is built before the old one is released, so reading the mode from the old one is in
    // order.
    m_pImpl = std::make_unique<SImpl>(m_pImpl->nTimeEntryMode);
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
    // The region has to be open before the first record is made, and its scope lasts until Read
    // returns.
    const CRecordRegionScope region(RecordBytes(pText, pEnd));

    // A text that is cut short is refused whole: the lines that could not
    // be read, the message of the line where it ends, and what was read.
    auto refuse = [&](const std::string& sLineMessage, const std::string& sRead) {
        for (const SUnreadable& line : self.aUnreadable) self.Refuse(line.sMessage);
        self.Refuse(sLineMessage);
        self.Refuse(sRead);
        return EExportRead::kRefused;
    };
    auto stop = [&](const std::string& sLineMessage) {
        if (nRecords == 0)
            return refuse(sLineMessage,
                          Format("Error: Nothing was imported. Stopped at line %d, the header.", nLine));
        return refuse(sLineMessage,
                      Format("Error: Nothing was imported. Read: the header and %d record%s; stopped at line %d "
                             "(record %d).",
                             nRecords - 1, nRecords == 2 ? "" : "s", nLine, nRecords));
    };
    // A record line that cannot be read is listed as it stood and passed
    // over.  When its kind and key can still be read, the records that
    // refer to that key are passed over with it when applied.
    auto unreadable = [&](const char* szHeading, const std::string& sQuoted, size_t nAt, size_t nChars) {
        SUnreadable line;
        line.sMessage = Format("Error: %s\n\"%s\"", szHeading, sQuoted.c_str());
        // This reuses sScratch and apFields, so the caller's fields are gone afterwards; each
        // caller goes straight on to the next line.
        sScratch = sQuoted;
        StripTabsAndQuotes(sScratch.data());
        const int nFields = SplitFields(apFields, kMaxExportFields, sScratch.data(), '|');
        const char* szKind = Field(apFields, nFields, 0);
        const char* szKey = Field(apFields, nFields, 1);
        // Athletes, events and teams are the kinds that other lines name by key. IsKeyText accepts
        // an empty text, so that is excluded first. A damaged "A|12|Jo?n" still yields athlete 12,
        // while "A|1?2|Jon" yields no key.
        if (strlen(szKind) == 1 && strchr("AET", szKind[0]) != nullptr && *szKey && IsKeyText(szKey)) {
            line.cKind = szKind[0];
            line.nKey = TextToInt(szKey);
        }
        // The place is taken before the line joins aUnreadable, so that the index is the one it is
        // about to get.
        self.aOrder.push_back(
            {kUnreadableKind, self.Place(kUnreadableKind), nAt, static_cast<uint32_t>(nChars)});
        self.aUnreadable.push_back(std::move(line));
    };

    while (p < pEnd) {
        // nLine is still 0 on the first pass, so the question is asked once before any line is
        // read.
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
        // The rest of an overlong line is skipped, not read as a line of its own, because p
        // already stands past the line feed.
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
        nLastLine = nLine;
        nLastAt = nAt;
        nLastLength = nChars;
        // Messages quote the line as it stood.
        if (HasControlByte(pLine, nChars)) {
            const std::string sQuoted = Printable(pLine, nChars);
            // Without a header nothing after it can be judged, so damage there ends the reading; a
            // damaged record is merely passed over.
            if (self.asHeader.empty()) return stop(Format("Error: Damaged Record\n\"%s\"", sQuoted.c_str()));
            unreadable("Damaged Record", sQuoted, nAt, nChars);
            continue;
        }

        // Splitting works in place, so it is given a copy and the caller's text stays as it was
        // for quoting.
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
            // The strings are copied because apFields points into sScratch, which the next line
            // overwrites.
            self.asHeader.assign(apFields, apFields + nFields);
            self.nHeaderAt = nAt;
            self.nHeaderLength = static_cast<uint32_t>(nChars);
            continue;
        }
        StripTabsAndQuotes(sScratch.data());
        const int nFields = SplitFields(apFields, kMaxExportFields, sScratch.data(), '|');
        const std::string sQuoted(pLine, nChars);
        // The checks run from coarse to fine: "AB|1" fails on length, "X|1" on kind, "A|1x" on
        // key. KeysAreWhole needs a known kind to tell how many keys to test.
        if (strlen(apFields[0]) != 1) {
            unreadable("Incorrect Type-Length", sQuoted, nAt, nChars);
            continue;
        }
        const char cKind = apFields[0][0];
        if (!IsRecordKind(cKind)) {
            unreadable("Invalid Record", sQuoted, nAt, nChars);
            continue;
        }
        if (!KeysAreWhole(cKind, apFields, nFields)) {
            unreadable("Damaged Record", sQuoted, nAt, nChars);
            continue;
        }
        // This must come before the Read call below, which appends the record and would shift the
        // index by one.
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
    }
    // Reached with an empty text or one of empty lines alone.
    if (self.asHeader.empty() && bWhole) {
        self.Refuse("Error: Unable to read from file.");
        return EExportRead::kRefused;
    }
    if (!bWhole) {
        // The transfer ended early, here at a line end: nothing tells how
        // much is missing.
        const std::string sLast =
            Format("Error: Export Cut Short\n\"%.*s\"", static_cast<int>(nLastLength), pText + nLastAt);
        if (self.asHeader.empty())
            return refuse(sLast, "Error: Nothing was imported. The export ends early, before its header.");
        // Here the last record was read whole, so nRecords is given as it is, unlike in stop,
        // which leaves out the broken one.
        return refuse(sLast, Format("Error: Nothing was imported. Read: the header and %d record%s; the export "
                                    "ends early, after line %d.",
                                    nRecords, nRecords == 1 ? "" : "s", nLastLine));
    }
    // Unreadable record lines do not prevent this result; the caller learns of them through
    // UnreadableLines, not ReadMessages.
    return EExportRead::kReady;
}
