// The team standings tables and "/ViewTeamResults.html".
#include "reports/team_scores.h"

#include <string>

#include "core/comparators.h"
#include "core/database.h"
#include "reports/points_text.h"
#include "reports/team_scores_data.h"
#include "rules/crosscountry.h"
#include "rules/teamstandings.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/pagecache.h"
#include "web/racescores.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// One table of a layout cell: the arguments cleared, then `gender` and,
// when it is not 0, `divisionid`.
void WriteFilteredTable(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb, const char* szGender,
                        int nDivisionId) {
    // An `eventid` left from the request would override the gender and division set here, and the
    // previous table's `divisionid` would carry over into a table for all divisions.
    pArgs->RemoveAll();
    pArgs->Set("gender", szGender);
    if (nDivisionId != 0) pArgs->Set("divisionid", std::to_string(nDivisionId).c_str());
    WriteTeamScoresHtml(pPage, pArgs, pDb);
}

// Shared by the standings and the race tables. Its "break" class sets the width of the gap between
// place and team name.
constexpr const char kTableHead[] =
    "<head>\n<title>Lorvane Track & Field</title>\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"/main.css\">\n"
    "<style type=\"text/css\">td.break { width: 15px; }</style>\n</head>\n<body>\n<br><br>\n";

}  // namespace

int WriteTeamScoresHtml(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    CLock lock(nullptr, -1);
    // Leaves before anything is written, so the page stays as it was.
    if (pDb->m_nScoringType == 0) return 0;
    // A cross-country race's own team scores.
    if (const CEvent* pEvent =
            pArgs->Get("eventid") ? pDb->GetEvent(GetIntArg(pArgs, "eventid", 0), &lock) : nullptr;
        pEvent && pEvent->IsType(ET_CROSS_COUNTRY)) {
        // Answered ahead of ChooseTeamScoresFilter, which would take just the race's gender and
        // division and so lead to the meet standings instead of the race's teams.
        WriteRaceScoresHtml(pPage, pDb, pEvent->m_nId, kTableHead, "</body>\n", &lock);
        return 0;
    }
    int nGender = 0;
    int nDivisionId = 0;
    ChooseTeamScoresFilter(pDb, pArgs, &nGender, &nDivisionId, &lock);

    const std::vector<STeamStanding> aStandings = GetTeamStandings(pDb, nGender, nDivisionId, &lock);
    const int nScored = CountScoredEvents(pDb, nGender, nDivisionId, &lock);
    // Both results are worked out before the first Printf, so a filter without scored events or
    // teams adds nothing, not even the table head.
    if (nScored < 1 || aStandings.empty()) return 0;
    // The division name is escaped here because the prefix goes into the page as it stands further
    // down.
    const std::string sPrefix =
        TeamScoresTitlePrefix(nGender, HtmlEscape(TeamScoresDivisionName(pDb, nDivisionId, &lock)));

    pPage->Printf("%s<table align=\"center\" cellpadding=\"0\">\n", kTableHead);
    pPage->Printf("<tr><td colspan=\"5\" align=\"center\"><font size=\"6\">%sTeam Scores</font></td></tr>\n",
                  sPrefix.c_str());
    pPage->Printf("<tr><td colspan=\"5\" align=\"center\"><font size=\"4\">After %d Event%s</font></td></tr>\n",
                  nScored, nScored == 1 ? "" : "s");
    // Events that give no points yet: the total is not final.
    for (const std::string& sLine : WaitingEventLines(pDb, nGender, nDivisionId, &lock))
        pPage->Printf("<tr><td colspan=\"5\" align=\"center\">%s</td></tr>\n", HtmlEscape(sLine).c_str());
    pPage->Printf("<tr><td>&nbsp;</td></tr>\n");
    pPage->Printf(
        "<tr><td align=\"right\">Overall&nbsp;</td><td class=\"break\">&nbsp;</td><td>Team</td>"
        "<td colspan=\"2\" align=\"right\">Score</td></tr>\n");
    pPage->Printf("<tr><td colspan=\"5\"><hr></td></tr>\n");
    for (const STeamStanding& standing : aStandings) {
        const CTeam* pTeam = standing.m_pTeam;
        // The whole part is right-aligned in one cell and the fraction left-aligned in the next,
        // so scores of different lengths line up at the point. That is why the "Score" heading
        // spans two columns.
        const SPointsText points = FormatPoints(standing.m_fPoints, false);
        pPage->Printf("<tr><td align=\"right\">%d.&nbsp;</td><td class=\"break\">&nbsp;</td><td>%s</td>",
                      standing.m_nPlace, HtmlEscape(pTeam->m_szName).c_str());
        pPage->Printf("<td align=\"right\">&nbsp;%s</td><td align=\"left\">%s</td></tr>\n", points.sInteger.c_str(),
                      points.sFraction.c_str());
    }
    pPage->Printf("</table>\n</body>\n");
    return 0;
}

int WriteTeamScoreTables(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    CLock lock(nullptr, -1);
    const int nScoringType = pDb->m_nScoringType;
    pPage->Printf("<table width=\"100%%\" align=\"center\" cellspacing=\"0\">\n");
    CDataArray<CDivision*> aDivisions = pDb->GetSortedDivisions(CompareDivisionByName, pDb, &lock);
    // With two divisions, type 3 gives two blocks of three tables, women, men and combined, and
    // type 4 two blocks of one combined table. Type 1 gives a single block of three, type 2 a
    // single table.
    const bool bByDivision = nScoringType == 3 || nScoringType == 4;
    const bool bByGender = nScoringType == 1 || nScoringType == 3;
    // At least one block, so a meet scored by division but without divisions still gets its
    // tables, with division id 0.
    const int nBlocks = bByDivision && aDivisions.GetSize() > 0 ? aDivisions.GetSize() : 1;
    for (int b = 0; b < nBlocks; ++b) {
        CDivision* const* ppDivision = aDivisions.GetAt(b);
        // For types 1 and 2 the single block can still carry the first division's id. That does no
        // harm: with no `eventid` set, ChooseTeamScoresFilter ignores `divisionid` for both types.
        const int nDivisionId = ppDivision ? (*ppDivision)->m_nId : 0;
        if (bByGender) {
            pPage->Printf("<tr><td align=\"center\" valign=\"top\">\n");
            WriteFilteredTable(pPage, pArgs, pDb, "w", nDivisionId);
            pPage->Printf("</td><td width=\"25px\">&nbsp;</td><td align=\"center\" valign=\"top\">\n");
            WriteFilteredTable(pPage, pArgs, pDb, "m", nDivisionId);
            pPage->Printf("</td></tr>\n");
        }
        pPage->Printf("<tr><td colspan=\"3\" align=\"center\" valign=\"top\">\n");
        // ParseTeamScoresGender reads "x" as 3, both genders, as it reads "w" as 1 and "m" as 2.
        WriteFilteredTable(pPage, pArgs, pDb, "x", nDivisionId);
        pPage->Printf("</td></tr>\n");
    }
    // The cross-country races score their teams on their own.
    if (nScoringType != 0)
        for (int nEventId : ScoredRaces(pDb, 0, &lock)) {
            pPage->Printf("<tr><td colspan=\"3\" align=\"center\" valign=\"top\">\n");
            WriteRaceScoresHtml(pPage, pDb, nEventId, kTableHead, "</body>\n", &lock);
            pPage->Printf("</td></tr>\n");
        }
    pPage->Printf("</table>\n");
    return 0;
}

const char* OnGetViewTeamResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // The standings hand their values back and store nothing in a shared
    // hold: the page only reads.
    return GetPageCache().Answer(
        lock, PageCacheKey("/ViewTeamResults.html", pArgs, pDb), pPage,
        [&] {
            pPage->Printf(
                "<html>\n<head>\n<title>Lorvane Track & Field</title>\n"
                "<link rel=\"stylesheet\" type=\"text/css\" href=\"/main.css\">\n</head>\n<body>\n");
            // Must come before the tables for the same reason: it still needs the arguments as the
            // request sent them.
            WriteMeetTitleBlock(pPage, pArgs, pDb, &lock);
            WriteTeamScoreTables(pPage, pArgs, pDb);
            pPage->Printf("</body>\n</html>\n");
            // The cast makes the lambda's return type const char*, where a bare nullptr would give
            // std::nullptr_t.
            return static_cast<const char*>(nullptr);
        },
        EPageWriting::kOnlyReads);
}
