/*
 * Lays out scored rounds and team standings as rows of text in three columns on a print page.
 * PrintMeetResultsJob drives a whole job: PrintMeetResults starts the page, prints the heading and
 * sends the chosen rounds through PrintRoundResults, then PrintTeamScores adds the team tables
 * where the rounds stopped, and the page is ended last. A row is built from fixed-width cells
 * drawn left to right and closed with NewLine, so the order of the DrawText calls is the layout.
 * The position and the selected font live in the document object and carry over between blocks, so
 * the printing functions select their fonts before they draw.
 */
#include "reports/meet_results.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/database.h"
#include "core/mark.h"
#include "core/round.h"
#include "core/shownmarks.h"
#include "core/textutil.h"
#include "reports/doc_base.h"
#include "reports/points_text.h"
#include "reports/print_doc.h"
#include "reports/team_scores_data.h"
#include "rules/crosscountry.h"
#include "rules/roundscoring.h"
#include "rules/teamstandings.h"
#include "web/racescores.h"

namespace {

constexpr int kColumns = 3;
// Checks room for the start of a block, not for its whole length: a round of 30 rows still begins
// in a column that has ten lines left.
constexpr int kRoomLines = 10;
// Equals the cells of a standings row, 300 + 1550 + 300 + 200, so titles are centred over the
// table.
constexpr int kTitleWidth = 2350;
// A windy round's row: the qualifier and the wind after the mark.
constexpr int kQualifierWindWidth = 150;
// With wind a row takes 300 + 800 + 50 + 450 + 500 + 150 + 250 = 2500, within the 2600 of a row
// without wind.
constexpr int kWindWidth = 250;

// Pairs a reserved mark value with the text that stands in the place column instead of a number.
struct SStatusText {
    int nValue;
    const char* szPlace;  // null: the row is not printed
};

// Searched by GetResultTexts; a value that is not listed here is treated as a real mark and
// printed with its place number.
const SStatusText kStatusTexts[] = {
    {kMarkNoMark, "NM"}, {-9, nullptr}, {-8, "NS"}, {-7, "P"}, {-6, "DQ"},
    {-5, "FS"},          {-4, "NF"},    {-3, "NH"}, {-2, "F"}, {kMarkInvalid, nullptr},
};

// The end of a team scores title, kept when the title is cut.
constexpr const char* kTeamScores = " Team Scores";

// Blank line or column break before a block that wants room.
void MakeRoom(CDocBase& doc) {
    // At the top of a column neither branch runs, since a blank line there would only waste space.
    if (!doc.HasRoom(kRoomLines))
        doc.NextColumn();
    else if (!doc.AtColumnTop())
        doc.NewLine();
}

// Prints the standings of one group. Division 0 comes from a meet not scored by division; gender 0
// is either the single group of a meet not split by gender or the "Men & Women's" table of one
// that is.
void PrintStandingsTable(CDatabase* pMeet, int nGender, int nDivisionId, const std::string& sTitle, CDocBase& doc,
                         CLock* pLock) {
    const std::vector<STeamStanding> aTeams = GetTeamStandings(pMeet, nGender, nDivisionId, pLock);
    const int nEvents = CountScoredEvents(pMeet, nGender, nDivisionId, pLock);
    // Leaves before MakeRoom, so a group with no teams or no scored events leaves neither a title
    // nor a gap.
    if (aTeams.empty() || nEvents == 0) return;
    MakeRoom(doc);
    doc.SelectBodyBoldFont();
    // Counts the 12 characters of the suffix. The call concerns the next text drawn, so it has to
    // stay directly before the title's DrawText.
    doc.KeepEndOfNextText(static_cast<int>(strlen(kTeamScores)));
    doc.DrawText(kTitleWidth, kAlignCentre, "%s", sTitle.c_str());
    doc.NewLine();
    doc.SelectBodyFont();
    doc.DrawText(kTitleWidth, kAlignCentre, "After %d Event%s", nEvents, nEvents == 1 ? "" : "s");
    doc.NewLine();
    // Events that give no points yet: the total is not final.
    for (const std::string& sLine : WaitingEventLines(pMeet, nGender, nDivisionId, pLock)) {
        doc.DrawText(kTitleWidth, kAlignCentre, "%s", sLine.c_str());
        doc.NewLine();
    }
    for (const STeamStanding& standing : aTeams) {
        const CTeam* pTeam = standing.m_pTeam;
        int nWhole = 0;
        std::string sDecimals;
        // The whole part is right-aligned and the decimals follow in their own left-aligned cell,
        // so the units digits of 12.5 and 7 line up.
        SplitTeamPoints(standing.m_fPoints, nWhole, sDecimals);
        doc.DrawText(300, kAlignRight, "%d)  ", standing.m_nPlace);
        doc.DrawText(1550, kAlignLeft, "%s", pTeam->m_szName);
        doc.DrawText(300, kAlignRight, "%d", nWhole);
        // This is the last cell of the row, so leaving it out for whole points shifts nothing.
        if (!sDecimals.empty()) doc.DrawText(200, kAlignLeft, "%s", sDecimals.c_str());
        doc.NewLine();
    }
}

// A cross-country race's team scores: place, team, sum and team places.
void PrintRaceTable(CDatabase* pMeet, int nEventId, CDocBase& doc, CLock* pLock) {
    const std::vector<SCrossCountryTeam> aTeams = GetCrossCountryTeams(pMeet, nEventId, pLock);
    if (aTeams.empty()) return;
    MakeRoom(doc);
    doc.SelectBodyBoldFont();
    doc.KeepEndOfNextText(static_cast<int>(strlen(kTeamScores)));
    doc.DrawText(kTitleWidth, kAlignCentre, "%s", RaceScoresTitle(pMeet, nEventId, pLock).c_str());
    doc.NewLine();
    doc.SelectBodyFont();
    for (const SCrossCountryTeam& team : aTeams) {
        // An incomplete team stands without place and sum.
        const bool bScored = !team.IsIncomplete();
        // The cell is drawn even when its text is empty, because it moves the team name to its
        // column.
        doc.DrawText(300, kAlignRight, "%s", bScored ? FormatString("%d)  ", team.m_nPlace).c_str() : "");
        doc.DrawText(1550, kAlignLeft, "%s", team.m_pTeam->m_szName);
        doc.DrawText(300, kAlignRight, "%s", bScored ? std::to_string(team.m_nScore).c_str() : "");
        doc.NewLine();
        // The team places under the team: seven of them take the column.
        doc.DrawText(300, kAlignLeft, "%s", "");
        doc.DrawText(kTitleWidth - 300, kAlignLeft, "%s", RaceTeamPlacesText(team).c_str());
        doc.NewLine();
    }
}

}  // namespace

// Looks the mark's value up in kStatusTexts first and formats a mark only when no status matched.
// Both strings are cleared at the start, so the caller never sees texts of an earlier row.
bool GetResultTexts(const CEvent& event, const CRound& round, const CResult& row, std::string& sPlace,
                    std::string& sMark) {
    sPlace.clear();
    sMark.clear();
    const CMark result = RowResult(event, round, row);
    const int nValue = result.m_nValue;
    bool bStatus = false;
    for (const SStatusText& status : kStatusTexts) {
        if (status.nValue != nValue) continue;
        // This return comes before the disqualification check, so such a row stays unprinted even
        // when it is flagged as disqualified.
        if (status.szPlace == nullptr) return false;
        sPlace = status.szPlace;
        bStatus = true;
    }
    if (!bStatus) {
        sPlace = std::to_string(row.m_nPlace);
        sMark = EventMarkText(event, result);
    }
    // Overrides whatever was found above: a row placed 3 with a good mark prints "DQ" and no mark.
    if (row.m_nDisqualified != 0) {
        sPlace = "DQ";
        sMark.clear();
    }
    return true;
}

// Works in whole hundredths: 12.5 becomes 1250, giving 12 and a remainder of 50.
void SplitTeamPoints(float fPoints, int& nWhole, std::string& sDecimals) {
    // Rounded to hundredths first: a sum of thirds (0.99999994) is 1, and
    // 20.15f is 20.15, not 20.14.
    const long n = std::lround(static_cast<double>(fPoints) * 100);
    nWhole = static_cast<int>(n / 100);
    sDecimals.clear();
    if (n % 100 <= 0) return;
    // The tenths digit is kept even when it is zero: 7.05 gives 705, tenths 0 and hundredths 5, so
    // ".05" and not ".5".
    const long nTenths = (n / 10) % 10;
    const long nHundredths = n % 10;
    char sz[8];
    if (nHundredths == 0)
        snprintf(sz, sizeof(sz), ".%ld", nTenths);
    else
        snprintf(sz, sizeof(sz), ".%ld%ld", nTenths, nHundredths);
    sDecimals = sz;
}

// Prints the round's title, then one line per scored row. For an event that isn't found the title
// is still drawn, but pRound stays null and the row loop never runs.
void PrintRoundResults(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock) {
    CLock lock(pLock, -1);
    HDocFont hBold = doc.CreateFont("Times New Roman", 132, kFontBold, &lock);
    HDocFont hNormal = doc.CreateFont("Times New Roman", 132, kFontNormal, &lock);
    char szName[CDatabase::kEventNameSize];
    pMeet->GetEventName(nEventId, nRound, szName, &lock);
    doc.SelectFont(hBold);
    CEvent* pEvent = pMeet->GetEvent(nEventId, &lock);
    if (pEvent != nullptr) doc.KeepEndOfNextTextAfter(szName, pEvent->m_szName);
    doc.DrawText(kTitleWidth, kAlignCentre, "%s", szName);
    doc.NewLine();
    doc.SelectFont(hNormal);
    // Scoring happens here, before any row is read, so the places and points printed below come
    // from this call.
    CDataArray<CResult*> aRows = ScoreRound(pMeet, nEventId, nRound, &lock);
    const CRound* pRound = pEvent ? pEvent->GetRound(nRound, &lock) : nullptr;
    // A round measured with wind prints each mark's wind after it; the
    // name gives up the room.
    const bool bWind = pRound && RoundHasWind(*pEvent, *pRound);
    // A cross-country race's runners print their team places where a
    // qualifier would go; a road race's place points, like every other
    // event's, are not printed.
    const bool bTeamPlaces = pEvent && pEvent->IsType(ET_CROSS_COUNTRY);
    const int nNarrower = bWind ? kWindWidth : 0;
    for (int i = 0; pRound && i < aRows.GetSize(); i++) {
        const CResult& row = **aRows.GetAt(i);
        const CAthlete* pAthlete = pMeet->GetAthlete(row.m_nAthleteId, &lock);
        // The relay team is looked up only when no athlete matched; a row that matches neither is
        // left out.
        const CRelayTeam* pRelay = pAthlete == nullptr ? pMeet->GetRelayTeam(row.m_nRelayTeamId, &lock) : nullptr;
        if (pAthlete == nullptr && pRelay == nullptr) continue;
        std::string sPlace, sMark;
        if (!GetResultTexts(*pEvent, *pRound, row, sPlace, sMark)) continue;
        doc.DrawText(300, kAlignRight, "%s)  ", sPlace.c_str());
        if (pAthlete != nullptr) {
            const CTeam* pTeam = pMeet->GetTeam(pAthlete->m_nTeamId, &lock);
            // Name, gap and team take 1050 + 50 + 450 = 1550, the same as a relay's 1500 + 50, so
            // the marks of both kinds line up.
            doc.DrawText(1050 - nNarrower, kAlignLeft, "%s, %s", pAthlete->m_szLastName,
                         pAthlete->m_szFirstName);
            doc.DrawText(50, kAlignLeft, "%s", "");
            doc.DrawText(450, kAlignLeft, "%s", pTeam != nullptr ? pTeam->m_szAbbrev : "UNAT");
        } else {
            const CTeam* pTeam = pMeet->GetTeam(pRelay->m_nTeamId, &lock);
            // Keeps the blank and the team letter when a long name is cut, so a team's "A" and "B"
            // relays can still be told apart.
            doc.KeepEndOfNextText(2);
            doc.DrawText(1500 - nNarrower, kAlignLeft, "%s %c",
                         pTeam != nullptr ? pTeam->m_szName : "Unattached", pRelay->m_cLetter);
            doc.DrawText(50, kAlignLeft, "%s", "");
        }
        doc.DrawText(500, kAlignRight, "%s", sMark.c_str());
        if (bWind) {
            // A mark's qualifier, then the wind it was made with.
            doc.DrawText(kQualifierWindWidth, kAlignLeft, " %s", row.GetQualifierText());
            // A status or disqualified row has an empty mark and therefore prints no wind.
            const std::string sWind =
                sMark.empty() ? "" : MarkTextIn(RowWind(*pEvent, *pRound, row), kMarkWind, 0);
            doc.DrawText(kWindWidth, kAlignRight, "%s", sWind.c_str());
        } else if (bTeamPlaces) {
            // For cross-country the row's points field holds the runner's team place, so its whole
            // part is enough.
            doc.DrawText(250, kAlignRight, "%s", FormatPoints(row.m_fPoints, false).sInteger.c_str());
        } else {
            doc.DrawText(250, kAlignLeft, "%s", row.GetQualifierText());
        }
        doc.NewLine();
    }
}

// Leaves the page open, because PrintTeamScores continues on it; the caller has to end it.
void PrintMeetResults(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CDocBase& doc, CLock* pLock) {
    CLock lock(pLock, -1);
    doc.StartPage(true);
    doc.PrintMeetHeader(*pMeet);
    doc.PrintTitleLine("%s", "Meet Results");
    doc.NewLine();
    // Set after the heading, which is therefore drawn before the page is split into columns.
    doc.SetColumns(kColumns);
    for (const SEventRound& item : aRounds) {
        MakeRoom(doc);
        PrintRoundResults(pMeet, item.m_nEventId, item.m_nRound, doc, &lock);
    }
}

// Scoring types 1 and 3 split by gender, 3 and 4 by division, and 2 by neither. Any other type
// returns at once, without the cross-country tables too.
void PrintTeamScores(CDatabase* pMeet, CDocBase& doc, CLock* pLock) {
    CLock lock(pLock, -1);
    const int nType = pMeet->m_nScoringType;
    if (nType < 1 || nType > 4) return;
    std::vector<std::pair<int, std::string>> aDivisions;  // id, name
    if (nType == 3 || nType == 4) {
        CDataArray<CDivision*> aSorted = pMeet->GetSortedDivisions(CompareDivisionByName, pMeet, &lock);
        for (int i = 0; i < aSorted.GetSize(); i++)
            aDivisions.emplace_back((*aSorted.GetAt(i))->m_nId, (*aSorted.GetAt(i))->m_noteName.GetText(&lock));
    } else {
        // One unnamed division lets the loops below serve the types without divisions.
        aDivisions.emplace_back(0, "");
    }
    const bool bByGender = nType == 1 || nType == 3;
    // Tables come out as men, women, then mixed within a division; PrintStandingsTable drops the
    // groups that have nothing to show.
    const std::vector<int> aGenders = bByGender ? std::vector<int>{2, 1, 0} : std::vector<int>{0};
    for (const auto& division : aDivisions) {
        for (int nGender : aGenders) {
            std::string sTitle;
            if (bByGender) sTitle = nGender == 2 ? "Men's" : (nGender == 1 ? "Women's" : "Men & Women's");
            if (division.first != 0) sTitle += (sTitle.empty() ? "" : " ") + division.second;
            // Type 3 with a division "Varsity" gives "Men's Varsity Team Scores". With no gender
            // and no division the + 1 skips the suffix's leading blank, giving "Team Scores".
            sTitle += sTitle.empty() ? kTeamScores + 1 : kTeamScores;
            PrintStandingsTable(pMeet, nGender, division.first, sTitle, doc, &lock);
        }
    }
    // The cross-country races score their teams on their own.
    for (int nEventId : ScoredRaces(pMeet, 0, &lock)) PrintRaceTable(pMeet, nEventId, doc, &lock);
}

// The lambda captures the parameters by reference, so it may only run while this call is active.
// Its order matters: the scores need the page and columns PrintMeetResults set up, and EndPage
// closes them both.
SPrintJob PrintMeetResultsJob(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CLock* pLock) {
    return DrawPrintJob("Meet Results", [&](CDocBase& doc) {
        PrintMeetResults(pMeet, aRounds, doc, pLock);
        PrintTeamScores(pMeet, doc, pLock);
        doc.EndPage();
    });
}
