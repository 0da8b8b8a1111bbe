// Team-score data: "/GetTeamScores.json" and its object writer.
#include "reports/team_scores_data.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "core/database.h"
#include "core/textutil.h"
#include "rules/crosscountry.h"
#include "rules/teamstandings.h"
#include "web/escape.h"
#include "web/pagecache.h"
#include "web/racescores.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The handler returns one of these texts for a request it cannot answer, and null once it has
// written its answer.
constexpr const char kNoDivision[] = "Error.html?error=Unable+to+find+division.";
constexpr const char kDivisionRequired[] =
    "Error.html?error=Division+field+is+requred+with+the+Gender+field.";

// The longest division name the endpoint takes from a request.
constexpr size_t kMaxDivisionName = 127;

// Looks only at the first character, so "Women" gives 1 when W is among szWomen. Text that matches
// no set is read as a number, "2" giving 2. The test for 0 is needed because strchr also finds the
// terminating zero, which would turn an empty text into 1.
int ParseGender(const char* szText, const char* szWomen, const char* szMen, const char* szMixed) {
    const char c = szText ? szText[0] : 0;
    if (c != 0 && strchr(szWomen, c)) return 1;
    if (c != 0 && strchr(szMen, c)) return 2;
    if (c != 0 && strchr(szMixed, c)) return 3;
    return szText ? TextToInt(szText) : 0;
}

// Each format takes exactly two strings, the division name and the blank after it; a new case must
// keep both, as TeamScoresTitlePrefix passes them regardless of gender.
const char* TitlePrefixFormat(int nGender) {
    switch (nGender) {
        case 1:
            return "Women's %s%s";
        case 2:
            return "Men's %s%s";
        case 3:
            return "Men & Women's %s%s";
        default:
            return "%s%s";
    }
}

// One object for the gender (0: none set) and division (0: none set).
void WriteObject(CWebBuffer* pPage, CDatabase* pMeet, int nGender, int nDivisionId, const char* szExtra) {
    // The filters travel as arguments because WriteTeamScoresJson reads them from there. A set of
    // its own leaves the request's arguments untouched.
    CWebParams args;
    char szNumber[16];
    // Negative values are left out like 0, so the -1 and -2 that WriteTeamScoresAnswer starts from
    // mean no gender filter.
    if (nGender > 0) {
        snprintf(szNumber, sizeof szNumber, "%d", nGender);
        args.Set("gender", szNumber);
    }
    if (nDivisionId > 0) {
        snprintf(szNumber, sizeof szNumber, "%d", nDivisionId);
        args.Set("divisionid", szNumber);
    }
    // The text has to begin with a comma, since it is written directly after the "iDivision"
    // number.
    if (szExtra) args.Set("extra", szExtra);
    WriteTeamScoresJson(pPage, &args, pMeet);
}

// The objects of one division (0: all): the women's, men's and combined
// tables when the meet scores by gender, else the combined table.
void WriteDivisionObjects(CWebBuffer* pPage, CDatabase* pMeet, int nDivisionId, bool bByGender) {
    // Writes commas between its own objects but none at the end; a caller with several divisions
    // adds those in between.
    if (bByGender) {
        WriteObject(pPage, pMeet, 1, nDivisionId, ", \"iAlign\": 1");
        pPage->Printf(",");
        WriteObject(pPage, pMeet, 2, nDivisionId, ", \"iAlign\": 2");
        pPage->Printf(",");
    }
    WriteObject(pPage, pMeet, 0, nDivisionId, ", \"iAlign\": 3");
}

// The object of every scored race of the division (0: all), after the
// objects of the standings, if any were written.
void WriteRaceObjects(CWebBuffer* pPage, CDatabase* pMeet, int nDivisionId, bool bAfterOthers, CLock* pLock) {
    for (int nEventId : ScoredRaces(pMeet, nDivisionId, pLock)) {
        if (bAfterOthers) pPage->Printf(",");
        // From the second race on a comma is always due. With two races and nothing before them
        // the output is object, comma, object.
        bAfterOthers = true;
        WriteRaceScoresJson(pPage, pMeet, nEventId, pLock);
    }
}

}  // namespace

int ParseTeamScoresGender(const char* szText) { return ParseGender(szText, "FGWfgw", "BMbm", "CXcx"); }

void ChooseTeamScoresFilter(CDatabase* pMeet, const CWebParams* pArgs, int* pGender, int* pDivisionId,
                            CLock* pLock) {
    CLock lock(pLock, -1);
    const int nScoringType = pMeet->m_nScoringType;
    *pGender = 0;
    *pDivisionId = 0;
    // Type 2 has one table for the whole meet, so both filters stay 0 and the arguments are not
    // read.
    if (nScoringType == 2) return;
    // An `eventid` that finds no event leaves this null, and the choice falls back to the `gender`
    // and `divisionid` arguments.
    const CEvent* pEvent =
        pArgs->Get("eventid") ? pMeet->GetEvent(GetIntArg(pArgs, "eventid", 0), &lock) : nullptr;
    if (pEvent) {
        *pGender = pEvent->m_nGender;
        *pDivisionId = pEvent->m_nDivisionId;
    } else {
        *pGender = ParseTeamScoresGender(pArgs->Get("gender"));
        *pDivisionId = nScoringType == 1 ? 0 : GetIntArg(pArgs, "divisionid", 0);
    }
}

std::string TeamScoresDivisionName(CDatabase* pMeet, int nDivisionId, CLock* pLock) {
    CLock lock(pLock, -1);
    const CDivision* pDivision = nDivisionId ? pMeet->GetDivision(nDivisionId, &lock) : nullptr;
    // The name is copied into the result while the lock is still held.
    return pDivision ? std::string(pDivision->m_noteName.GetText(&lock)) : std::string();
}

std::string TeamScoresTitlePrefix(int nGender, const std::string& sDivisionName) {
    char szPrefix[512];
    // Gender 1 with "Varsity" gives "Women's Varsity ", and with an empty name "Women's ", so
    // "Team Scores" can follow directly either way. Text beyond the buffer is cut.
    snprintf(szPrefix, sizeof szPrefix, TitlePrefixFormat(nGender), sDivisionName.c_str(),
             sDivisionName.empty() ? "" : " ");
    return szPrefix;
}

std::vector<std::string> WaitingEventLines(CDatabase* pMeet, int nGender, int nDivisionId, CLock* pLock) {
    std::vector<std::string> aLines;
    for (const SWaitingEvent& waiting : GetWaitingEvents(pMeet, nGender, nDivisionId, pLock)) {
        char szName[CDatabase::kEventNameSize];
        pMeet->GetEventName(waiting.m_nEventId, -1, szName, pLock);
        const int nRows = waiting.m_nRowsWithoutMark;
        // One row reads "1 row without a mark", three read "3 rows without a mark".
        aLines.push_back(FormatString("%s: %d row%s without a mark", szName, nRows, nRows == 1 ? "" : "s"));
    }
    return aLines;
}

std::vector<int> ScoredRaces(CDatabase* pMeet, int nDivisionId, CLock* pLock) {
    std::vector<int> anRaces;
    // The cursor holds the position between the two calls, so both must be given the same
    // variable.
    int nCursor = -1;
    for (CEvent* pEvent = pMeet->GetFirstEvent(ET_CROSS_COUNTRY, &nCursor, pLock); pEvent;
         pEvent = pMeet->GetNextEvent(ET_CROSS_COUNTRY, &nCursor, pLock)) {
        if (nDivisionId != 0 && pEvent->m_nDivisionId != nDivisionId) continue;
        // The teams are worked out here just to see whether there are any; the writers fetch them
        // again by event id. A race without teams thus never gets an object or a table.
        if (!GetCrossCountryTeams(pMeet, pEvent->m_nId, pLock).empty()) anRaces.push_back(pEvent->m_nId);
    }
    return anRaces;
}

void WriteRaceScoresJson(CWebBuffer* pPage, CDatabase* pMeet, int nEventId, CLock* pLock) {
    CLock lock(pLock, -1);
    const std::vector<SCrossCountryTeam> aTeams = GetCrossCountryTeams(pMeet, nEventId, &lock);
    // The event may be missing: gender and division are then written as 0.
    const CEvent* pEvent = pMeet->GetEvent(nEventId, &lock);
    pPage->Printf(
        "{\"sTitle\": \"%s\", \"iCount\": 1, \"iGender\": %d, \"iDivision\": %d, \"iEventId\": %d, "
        "\"bCrossCountry\": true, \"iAlign\": 3, \"aScores\": [",
        JsonEscape(RaceScoresTitle(pMeet, nEventId, &lock)).c_str(), pEvent ? pEvent->m_nGender : 0,
        pEvent ? pEvent->m_nDivisionId : 0, nEventId);
    // Races use the same keys as the standings, so a reader can treat both alike, with "iCount"
    // fixed at 1 for the single race.
    for (size_t i = 0; i < aTeams.size(); ++i) {
        const SCrossCountryTeam& team = aTeams[i];
        // An incomplete team: place 0, no score, no team places.
        pPage->Printf(
            "%s{\"iPlace\": %d, \"sTeamName\": \"%s\", \"sTeamScore\": \"%s\", \"iScorers\": %d, "
            "\"iRunners\": %d, \"aPlaces\": [",
            i > 0 ? "," : "", team.m_nPlace, JsonEscape(team.m_pTeam->m_szName).c_str(),
            team.IsIncomplete() ? "" : std::to_string(team.m_nScore).c_str(), team.m_nScorers,
            team.m_nRunners);
        // Places 1, 4 and 6 are written as "1, 4, 6"; an empty list leaves the brackets empty.
        for (size_t n = 0; n < team.m_anPlaces.size(); ++n)
            pPage->Printf("%s%d", n > 0 ? ", " : "", team.m_anPlaces[n]);
        pPage->Printf("]}");
    }
    pPage->Printf("]}");
}

void WriteTeamScoresJson(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    // Nothing at all is written for type 0, not even an empty object. A caller that puts commas
    // between objects has to rule that type out first, as WriteTeamScoresAnswer does.
    if (pMeet->m_nScoringType == 0) return;
    int nGender = 0;
    int nDivisionId = 0;
    ChooseTeamScoresFilter(pMeet, pArgs, &nGender, &nDivisionId, &lock);
    // Unlike the HTML table, an object is written even when no event is scored or no team has
    // points: "aScores" is then an empty list.
    const std::vector<STeamStanding> aStandings = GetTeamStandings(pMeet, nGender, nDivisionId, &lock);
    const int nScored = CountScoredEvents(pMeet, nGender, nDivisionId, &lock);
    const std::string sPrefix =
        TeamScoresTitlePrefix(nGender, TeamScoresDivisionName(pMeet, nDivisionId, &lock));
    const char* szExtra = pArgs->Get("extra");
    pPage->Printf(
        "{\"sTitle\": \"%sTeam Scores\", \"iCount\": %d, \"iGender\": %d, \"iDivision\": %d%s, "
        "\"aScores\": [",
        JsonEscape(sPrefix).c_str(), nScored, nGender, nDivisionId, szExtra ? szExtra : "");
    // The standings' objects put together without a format: a large meet
    // has hundreds of teams, and this page is read after every change.
    std::string sScores;
    // Large enough for any finite float with three decimals: a sign, 39 digits, the point and 3
    // more make 44 characters. std::to_chars adds no terminating zero, so each append takes the
    // range up to the returned pointer.
    char szNumber[64];
    for (size_t i = 0; i < aStandings.size(); ++i) {
        const STeamStanding& standing = aStandings[i];
        sScores += i > 0 ? ",{\"iPlace\": " : "{\"iPlace\": ";
        sScores.append(szNumber, std::to_chars(szNumber, std::end(szNumber), standing.m_nPlace).ptr);
        sScores += ", \"sTeamName\": \"";
        AppendJsonEscaped(sScores, standing.m_pTeam->m_szName);
        // The score is quoted text, not a JSON number: 52.5 is written as "52.500".
        sScores += "\", \"sTeamScore\": \"";
        // As "%.3f" writes it.
        sScores.append(szNumber, std::to_chars(szNumber, std::end(szNumber), static_cast<double>(standing.m_fPoints),
                                               std::chars_format::fixed, 3)
                                     .ptr);
        sScores += "\"}";
    }
    // Passed with its length and not as a format, so a percent sign in a team name is plain text
    // here.
    pPage->Append(sScores.data(), static_cast<int>(sScores.size()));
    pPage->Printf("], \"aWaiting\": [");
    const std::vector<std::string> asWaiting = WaitingEventLines(pMeet, nGender, nDivisionId, &lock);
    for (size_t i = 0; i < asWaiting.size(); ++i)
        pPage->Printf("%s\"%s\"", i > 0 ? ", " : "", JsonEscape(asWaiting[i]).c_str());
    pPage->Printf("]}");
}

namespace {

const char* WriteTeamScoresAnswer(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock);
    const int nScoringType = pMeet->m_nScoringType;
    // Type 0 answers with an empty body, not an empty list.
    if (nScoringType == 0) return nullptr;
    const bool bByGender = nScoringType == 1 || nScoringType == 3;
    const bool bByDivision = nScoringType == 3 || nScoringType == 4;

    enum class EMode { kAllGroups, kSingle, kDivision, kError };
    // Without an event or a division the answer is the list of all groups. The arguments below can
    // only narrow that to one division or one table, or turn it into the error.
    EMode eMode = EMode::kAllGroups;
    int nGender = bByGender ? -1 : -2;
    std::string sDivision;
    bool bDivisionNamed = false;

    // An event that is not found counts as no event, so `division` and `gender` are then looked
    // at.
    const CEvent* pEvent =
        pArgs->Get("eventid") ? pMeet->GetEvent(GetIntArg(pArgs, "eventid", 0), &lock) : nullptr;
    if (pEvent && pEvent->IsType(ET_CROSS_COUNTRY)) {
        WriteRaceScoresJson(pPage, pMeet, pEvent->m_nId, &lock);
        return nullptr;
    }
    if (pEvent) {
        eMode = EMode::kSingle;
        // The event's gender and division are used only where the scoring type separates by them;
        // otherwise its table is the unfiltered one.
        if (bByGender) nGender = pEvent->m_nGender;
        if (bByDivision)
            if (const CDivision* pDivision = pMeet->GetDivision(pEvent->m_nDivisionId, &lock)) {
                sDivision = pDivision->m_noteName.GetText(&lock);
                bDivisionNamed = true;
            }
    } else if (const char* szDivision = pArgs->Get("division"); szDivision && bByDivision) {
        // strnlen stops at the limit, so a longer name is looked up by its first 127 characters.
        sDivision.assign(szDivision, strnlen(szDivision, kMaxDivisionName));
        bDivisionNamed = true;
        eMode = EMode::kDivision;
    }
    // Together with a division the gender picks one table out of three. After an event it replaces
    // the event's gender. With neither, the request ends in kError.
    if (pArgs->Get("gender") && bByGender) {
        if (eMode == EMode::kDivision)
            eMode = EMode::kSingle;
        else if (eMode == EMode::kAllGroups)
            eMode = EMode::kError;
        // Takes F, M, C and X only, fewer letters than ParseTeamScoresGender; other text is read
        // as a number. The two are not interchangeable.
        nGender = ParseGender(pArgs->Get("gender"), "fF", "mM", "cCxX");
    }

    switch (eMode) {
        case EMode::kSingle: {
            const CDivision* pDivision =
                bDivisionNamed ? pMeet->FindDivisionByName(sDivision.c_str(), &lock) : nullptr;
            // A single table is a bare object without list brackets or "iAlign". With no division
            // found the id is 0, which WriteObject leaves out.
            WriteObject(pPage, pMeet, nGender, pDivision ? pDivision->m_nId : 0, nullptr);
            return nullptr;
        }
        case EMode::kAllGroups: {
            pPage->Printf("[");
            // Tells WriteRaceObjects whether its first race needs a comma. Only a meet scored by
            // division that has no divisions writes nothing before the races, and a comma straight
            // after the bracket would make the JSON invalid.
            bool bWritten = true;
            if (bByDivision) {
                CDataArray<CDivision*> aDivisions;
                pMeet->GetSortedDivisions(aDivisions, CompareDivisionByName, pMeet, &lock);
                for (int i = 0; i < aDivisions.GetSize(); ++i) {
                    if (i > 0) pPage->Printf(",");
                    WriteDivisionObjects(pPage, pMeet, (*aDivisions.GetAt(i))->m_nId, bByGender);
                }
                bWritten = aDivisions.GetSize() > 0;
            } else if (bByGender) {
                WriteDivisionObjects(pPage, pMeet, 0, true);
            } else {
                // Reached by type 2 alone, the type with neither genders nor divisions.
                WriteObject(pPage, pMeet, 0, 0, ", \"iAlign\": 1");
            }
            WriteRaceObjects(pPage, pMeet, 0, bWritten, &lock);
            pPage->Printf("]");
            return nullptr;
        }
        case EMode::kDivision: {
            const CDivision* pDivision = pMeet->FindDivisionByName(sDivision.c_str(), &lock);
            // The name is tried first, so "12" finds a division named "12" before the one with id
            // 12.
            if (!pDivision) pDivision = pMeet->GetDivision(TextToInt(sDivision.c_str()), &lock);
            // Returns before the opening bracket, so no partial list is left in the page when the
            // error is returned.
            if (!pDivision) return kNoDivision;
            pPage->Printf("[");
            WriteDivisionObjects(pPage, pMeet, pDivision->m_nId, bByGender);
            // True without a check, because WriteDivisionObjects writes at least the combined
            // object.
            WriteRaceObjects(pPage, pMeet, pDivision->m_nId, true, &lock);
            pPage->Printf("]");
            return nullptr;
        }
        case EMode::kError:
            break;
    }
    // Only kError gets here, as every other case returns inside the switch.
    return kDivisionRequired;
}

}  // namespace

const char* OnGetGetTeamScores(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // The rounds' scoring is kept once per change and the standings are
    // handed back: it only reads, in a shared hold.
    return GetPageCache().Answer(
        lock, PageCacheKey("/GetTeamScores.json", pArgs, pMeet), pPage,
        [&] { return WriteTeamScoresAnswer(pPage, pArgs, pMeet, &lock); }, EPageWriting::kOnlyReads);
}
