// The meet-export import: lines, the header and the six record kinds.
#include "links/meetimport.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/counts.h"
#include "core/database.h"
#include "core/recordimage.h"
#include "core/textutil.h"
#include "core/vocabulary.h"

namespace {

// The format version this reader knows (field 0 of the header).
constexpr int kExportVersion = 1;

const char* Field(char** apFields, int nFields, int i) {
    return i < nFields && apFields[i] != nullptr ? apFields[i] : "";
}

int IntField(char** apFields, int nFields, int i) { return TextToInt(Field(apFields, nFields, i)); }

// Copies field i into a fixed text of nWidth bytes (nWidth - 1 characters).
template <size_t N>
void TakeText(char (&szTarget)[N], char** apFields, int nFields, int i) {
    CopyFixedText(szTarget, Field(apFields, nFields, i), N);
}

// "E"/"e" English, "M"/"m" metric, anything else time; running and relay
// events always take time.
int MarkUnit(const char* szLetter, const CEvent& event) {
    if (event.IsType(ET_RUNNING | ET_RELAY)) return kMarkTime;
    if (szLetter[0] == 'E' || szLetter[0] == 'e') return kMarkEnglish;
    if (szLetter[0] == 'M' || szLetter[0] == 'm') return kMarkMetric;
    return kMarkTime;
}

// The division of that name, made when the meet has none; 0 for an empty
// name or one the meet refuses.
int DivisionByName(CDatabase* pMeet, const char* szName, CLock* pLock) {
    if (!szName[0]) return 0;
    CDivision* pDivision = pMeet->FindDivisionByName(szName, pLock);
    if (pDivision == nullptr) pDivision = pMeet->AddDivisionByName(szName, pLock);
    return pDivision != nullptr ? pDivision->m_nId : 0;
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

// Round numbers: the export's number raises the meet's counter; a round
// without one takes the next, like a round the editor makes.  A number
// beyond the ids a meet gives out counts as none: the counter must stay
// able to give the next one.
void TakeRoundNumbers(CRound* pRound, char** apFields, int nFields, int r, CDatabase* pMeet, CLock* pLock) {
    const int nNumber = IntField(apFields, nFields, 25 + 3 * r);
    if (nNumber > 0 && nNumber <= CDatabase::kMaxExplicitId) {
        pRound->m_nRoundId = nNumber;
        pMeet->RaiseRoundCounter(nNumber, pLock);
    } else {
        pRound->m_nRoundId = pMeet->NextRoundId(pLock);
    }
    pRound->m_nRoundSetting = IntField(apFields, nFields, 27 + 3 * r);
}

// Lines of the text: a line feed ends one, a carriage return before it is
// dropped, empty lines are skipped, and a line longer than kMaxExportLine is
// cut there (its rest is skipped).
class CLineReader {
public:
    CLineReader(char* pText, size_t nLength) : m_p(pText), m_pEnd(pText + nLength) {}

    // The next non-empty line, terminated in place; null at the end.
    char* Next() {
        while (m_p < m_pEnd) {
            char* pLine = m_p;
            char* pFeed = static_cast<char*>(memchr(m_p, '\n', static_cast<size_t>(m_pEnd - m_p)));
            char* pLineEnd = pFeed != nullptr ? pFeed : m_pEnd;
            m_p = pFeed != nullptr ? pFeed + 1 : m_pEnd;
            if (pLineEnd > pLine && pLineEnd[-1] == '\r') --pLineEnd;
            if (pLineEnd - pLine > kMaxExportLine) pLineEnd = pLine + kMaxExportLine;
            // The line's end is overwritten: a line feed, a carriage return,
            // or a character of a cut line's rest.  At the very end of the
            // text there is no byte to overwrite: the line is copied.
            if (pLineEnd == m_pEnd) {
                m_sLast.assign(pLine, static_cast<size_t>(pLineEnd - pLine));
                pLine = m_sLast.data();
            } else {
                *pLineEnd = 0;
            }
            if (pLine[0] != 0) return pLine;
        }
        return nullptr;
    }

private:
    char* m_p;
    char* m_pEnd;
    std::string m_sLast;
};

}  // namespace

char* StripTabsAndQuotes(char* szLine) {
    char* pOut = szLine;
    for (const char* p = szLine; *p; ++p)
        if (*p != '\t' && *p != '"' && *p != '\'') *pOut++ = *p;
    *pOut = 0;
    return szLine;
}

void ImportError(CMessageList& aMessages, CLock* pLock, const char* szFormat, ...) {
    char szMessage[kMaxExportLine + 1];
    va_list args;
    va_start(args, szFormat);
    vsnprintf(szMessage, sizeof szMessage, szFormat, args);
    va_end(args);
    CLock lock(pLock, -1);
    CNoteArray* pNote = aMessages.ElementAt(aMessages.GetSize(), &lock);
    *pNote = szMessage;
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

int ImportExportHeader(char** apFields, int nFields, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    if (nFields < 7) return -1;
    if (IntField(apFields, nFields, 0) != kExportVersion) return 1;
    char szSiteId[sizeof pMeet->m_szSiteId];
    char szMeetNumber[sizeof pMeet->m_szMeetNumber];
    TakeText(szSiteId, apFields, nFields, 1);
    TakeText(szMeetNumber, apFields, nFields, 2);
    if ((pMeet->m_szSiteId[0] && strcmp(pMeet->m_szSiteId, szSiteId) != 0) ||
        (pMeet->m_szMeetNumber[0] && strcmp(pMeet->m_szMeetNumber, szMeetNumber) != 0))
        return 2;
    if (!pMeet->m_szSiteId[0]) CopyFixedText(pMeet->m_szSiteId, szSiteId, sizeof pMeet->m_szSiteId);
    if (!pMeet->m_szMeetNumber[0]) CopyFixedText(pMeet->m_szMeetNumber, szMeetNumber, sizeof pMeet->m_szMeetNumber);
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
    return 0;
}

int ImportExportDivision(char** apFields, int nFields, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    const int nKey = IntField(apFields, nFields, 1);
    if (pMeet->FindDivisionByKey(nKey, &lock) != nullptr) return 0;
    CDivision division;
    division.m_nExtKey = nKey;
    division.m_nExtKeyState = 1;
    division.m_noteName = Field(apFields, nFields, 2);
    division.m_nMinAge = IntField(apFields, nFields, 3);
    division.m_nMaxAge = IntField(apFields, nFields, 4);
    pMeet->AddDivision(division, &lock);
    return 0;
}

int ImportExportEvent(char** apFields, int nFields, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    const int nKey = IntField(apFields, nFields, 1);
    if (pMeet->FindEventByKey(nKey, &lock) != nullptr) return 0;
    CEvent event;
    event.m_nExtKey = nKey;
    event.m_nExtKeyState = 1;
    TakeText(event.m_szName, apFields, nFields, 2);
    TakeText(event.m_szCode, apFields, nFields, 3);
    TakeText(event.m_szTfrrsCode, apFields, nFields, 4);
    event.m_nType = IntField(apFields, nFields, 5);
    if (event.m_nType == 0) event.m_nType = GetEventTypeFromCode(event.m_szCode);
    event.m_nDivisionId = DivisionByName(pMeet, Field(apFields, nFields, 6), &lock);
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
        CRound* pRound = event.GetRound(r, &lock);
        const bool bFirstOrders = r == 0 && nRounds > 1;
        pRound->m_nHeatOrder = bFirstOrders ? nFirstOrder : nLaterOrder;
        pRound->m_nInHeatOrder = bFirstOrders ? nFirstInHeat : nLaterInHeat;
    }
    event.GetRound(0, &lock)->m_nMaxFast = IntField(apFields, nFields, 11);

    // The final qualifies field 14's number; each round before it twice as
    // many as the round after it (held at INT_MAX).
    int nQualify = IntField(apFields, nFields, 14);
    if (nQualify <= 0) nQualify = event.IsType(ET_RUNNING | ET_RELAY) ? 1 : 8;
    for (int r = nRounds - 1; r >= 1; --r) {
        event.GetRound(r, &lock)->m_nQualify = nQualify;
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
                CRound* pRound = event.GetRound(r, &lock);
                CopyFixedText(pRound->m_szPartCode, part.szCode, sizeof pRound->m_szPartCode);
                pRound->m_nPartType = GetEventTypeFromCode(part.szCode);
                pRound->m_noteName = part.szName;
                pRound->m_abPageFlags[0] = pParts->bWind && IsWindEvent(part.szCode) ? 1 : 0;
                pRound->m_nHeatOrder = 1;
                pRound->m_nInHeatOrder = 1;
                pRound->m_nMaxFast = 0;
            }
        }
    }
    for (int r = 0; r < event.m_nRounds; ++r)
        TakeRoundNumbers(event.GetRound(r, &lock), apFields, nFields, r, pMeet, &lock);
    pMeet->AddEvent(event, &lock);
    return 0;
}

int ImportExportTeam(char** apFields, int nFields, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    const int nKey = IntField(apFields, nFields, 1);
    if (pMeet->FindTeamByKey(nKey, &lock) != nullptr) return 0;
    CTeam team;
    team.m_nExtKey = nKey;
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
    pMeet->AddTeam(team, &lock);
    return 0;
}

int ImportExportAthlete(char** apFields, int nFields, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    const int nKey = IntField(apFields, nFields, 1);
    if (CAthlete* pKnown = pMeet->FindAthleteByKey(nKey, &lock)) {
        pKnown->m_aNoteSpecial[1] = Field(apFields, nFields, 21);
        return 0;
    }
    CAthlete athlete;
    athlete.m_nExtKey = nKey;
    athlete.m_nExtKeyState = 1;
    TakeText(athlete.m_szFirstName, apFields, nFields, 2);
    TakeText(athlete.m_szSecondName, apFields, nFields, 3);
    TakeText(athlete.m_szLastName, apFields, nFields, 4);
    athlete.m_nDivisionId = DivisionByName(pMeet, Field(apFields, nFields, 5), &lock);
    const char* szGender = Field(apFields, nFields, 6);
    athlete.m_nGender = szGender[0] == 'F' || szGender[0] == 'f' ? 1 : 2;
    if (athlete.m_dtBirth.Parse(kDateNumeric, Field(apFields, nFields, 7)))
        athlete.m_nAge = athlete.m_dtBirth.YearsUntil(pMeet->m_dtAgeDate);
    else
        athlete.m_nAge = IntField(apFields, nFields, 8);
    TakeText(athlete.m_szEmail, apFields, nFields, 9);
    TakeText(athlete.m_szText424, apFields, nFields, 10);
    TakeText(athlete.m_szText208, apFields, nFields, 11);
    TakeText(athlete.m_szText240, apFields, nFields, 12);
    TakeText(athlete.m_szCity, apFields, nFields, 13);
    TakeText(athlete.m_szState, apFields, nFields, 14);
    TakeText(athlete.m_szText312, apFields, nFields, 15);
    TakeText(athlete.m_szYear, apFields, nFields, 16);
    const int nTeamKey = IntField(apFields, nFields, 17);
    const char* szTeam = Field(apFields, nFields, 18);
    if (nTeamKey >= 1) {
        const CTeam* pTeam = pMeet->FindTeamByKey(nTeamKey, &lock);
        athlete.m_nTeamId = pTeam != nullptr ? pTeam->m_nId : 0;
    } else if (szTeam[0]) {
        const CTeam* pTeam = pMeet->FindTeamByName(szTeam, &lock);
        if (pTeam == nullptr) pTeam = pMeet->AddTeamByName(szTeam, &lock);
        athlete.m_nTeamId = pTeam->m_nId;
    } else {
        athlete.m_nTeamId = 0;
    }
    for (int i = 0; i < CAthlete::kSpecialFields; ++i) athlete.m_aNoteSpecial[i] = Field(apFields, nFields, 20 + i);
    pMeet->AddAthlete(athlete, &lock);
    return 0;
}

int ImportExportEntry(char** apFields, int nFields, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    const CEvent* pEvent = pMeet->FindEventByKey(IntField(apFields, nFields, 1), &lock);
    if (pEvent == nullptr) return 1;
    CAthlete* pAthlete = pMeet->FindAthleteByKey(IntField(apFields, nFields, 2), &lock);
    if (pAthlete == nullptr) return 2;
    if (pAthlete->HasEntry(pEvent->m_nId, &lock, true)) return -1;
    CEntry entry;
    entry.m_nEventId = pEvent->m_nId;
    entry.m_markSeed.Parse(Field(apFields, nFields, 3), MarkUnit(Field(apFields, nFields, 4), *pEvent));
    entry.m_noteSeed = Field(apFields, nFields, 5);
    pAthlete->AddEntry(entry, &lock);
    return 0;
}

int ImportExportRelay(char** apFields, int nFields, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    const CEvent* pEvent = pMeet->FindEventByKey(IntField(apFields, nFields, 1), &lock);
    if (pEvent == nullptr) return 5;
    const CTeam* pTeam = pMeet->FindTeamByKey(IntField(apFields, nFields, 2), &lock);
    if (pTeam == nullptr) return 6;
    const char cLetter = Field(apFields, nFields, 3)[0];
    if (pMeet->FindRelayTeam(pEvent->m_nId, -1, pTeam->m_nId, cLetter, &lock) != nullptr) return -1;
    CRelayTeam relay;
    relay.m_nEventId = pEvent->m_nId;
    relay.m_nTeamId = pTeam->m_nId;
    relay.m_cLetter = cLetter;
    relay.m_nRound = -1;
    const int nLegs = std::clamp(pEvent->m_nRelayLegs, 0, kMaxImportRelayLegs);
    for (int i = 0; i < nLegs && 9 + i < nFields; ++i) {
        const CAthlete* pAthlete = pMeet->FindAthleteByKey(IntField(apFields, nFields, 9 + i), &lock);
        relay.m_anMembers[i] = pAthlete != nullptr ? pAthlete->m_nId : 0;
    }
    relay.m_entry.m_nEventId = pEvent->m_nId;
    relay.m_entry.m_markSeed.Parse(Field(apFields, nFields, 5), MarkUnit(Field(apFields, nFields, 6), *pEvent));
    relay.m_entry.m_noteSeed = Field(apFields, nFields, 7);
    CRelayTeam* pStored = pMeet->AddRelayTeam(relay, &lock);
    pStored->m_entry.m_nOwnerId = pStored->m_nId;
    pStored->m_entry.m_nRelayTeamId = pStored->m_nId;
    return 0;
}

CMessageList& ImportMeetExport(CMessageList& aMessages, CDatabase* pMeet, char* pText, size_t nLength,
                               CLock* pLock, void (*pfnAccepted)(CDatabase*, CLock*)) {
    CLock lock(pLock, -1);
    CLineReader lines(pText, pText != nullptr ? nLength : 0);
    char* apFields[kMaxExportFields];
    char* szLine = lines.Next();
    if (szLine == nullptr) {
        ImportError(aMessages, &lock, "Error: Unable to read from file.");
        return aMessages;
    }
    const std::string sHeader = szLine;
    const int nHeader = ImportExportHeader(apFields, SplitFields(apFields, kMaxExportFields, szLine, '|'), pMeet,
                                           &lock);
    if (nHeader != 0) {
        if (nHeader == 1)
            ImportError(aMessages, &lock, "Error: Cannot Import Format\nPlease Upgrade to new version of Lorvane.");
        else if (nHeader == 2)
            ImportError(aMessages, &lock, "Error: Meet information does not match.");
        else
            ImportError(aMessages, &lock, "Error: Error while reading file\n\"%s\"", sHeader.c_str());
        ImportError(aMessages, &lock, "Error: Unable to continue do to last error.");
        return aMessages;
    }
    EnsureUnattachedTeam(pMeet, &lock);
    if (pfnAccepted != nullptr) pfnAccepted(pMeet, &lock);

    std::string sLine;
    while ((szLine = lines.Next()) != nullptr) {
        // Messages quote the line as it stood.
        sLine = szLine;
        StripTabsAndQuotes(szLine);
        const int nFields = SplitFields(apFields, kMaxExportFields, szLine, '|');
        if (strlen(apFields[0]) != 1) {
            ImportError(aMessages, &lock, "Error: Incorrect Type-Length\n\"%s\"", sLine.c_str());
            continue;
        }
        int nResult = 0;
        switch (apFields[0][0]) {
            case 'A':
                nResult = ImportExportAthlete(apFields, nFields, pMeet, &lock);
                break;
            case 'D':
                nResult = ImportExportEntry(apFields, nFields, pMeet, &lock);
                break;
            case 'E':
                nResult = ImportExportEvent(apFields, nFields, pMeet, &lock);
                break;
            case 'R':
                nResult = ImportExportRelay(apFields, nFields, pMeet, &lock);
                break;
            case 'T':
                nResult = ImportExportTeam(apFields, nFields, pMeet, &lock);
                break;
            case 'V':
                nResult = ImportExportDivision(apFields, nFields, pMeet, &lock);
                break;
            default:
                ImportError(aMessages, &lock, "Error: Invalid Record\n\"%s\"", sLine.c_str());
                continue;
        }
        if (nResult != 0 && nResult != -1)
            ImportError(aMessages, &lock, "Error: Error in Record (%d)\n\"%s\"", nResult, sLine.c_str());
    }
    return aMessages;
}
