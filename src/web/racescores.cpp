// A cross-country race's team scores as page text.
#include "web/racescores.h"

#include <vector>

#include "core/database.h"
#include "core/textutil.h"
#include "rules/crosscountry.h"
#include "web/escape.h"
#include "web/webbuffer.h"

// Builds the HTML table of a race's team scores, one row per team in the order
// GetCrossCountryTeams returns them. The title and places helpers return unescaped text; the table
// writer escapes the title and team names as it prints them. It passes one lock to both the team
// lookup and the title lookup.
std::string RaceScoresTitle(CDatabase* pMeet, int nEventId, CLock* pLock) {
    char szName[CDatabase::kEventNameSize];
    return std::string(pMeet->GetEventName(nEventId, -1, szName, pLock)) + " Team Scores";
}

std::string RaceTeamPlacesText(const SCrossCountryTeam& team) {
    if (team.IsIncomplete())
        return FormatString("incomplete: %d of %d runners", team.m_nRunners, team.m_nScorers);
    std::string sText;
    for (size_t i = 0; i < team.m_anPlaces.size(); ++i) {
        if (i > 0) sText += ' ';
        // Decided by position, not by the place's value: with 5 scorers and 7 places, indexes 0 to
        // 4 print plain, 5 and 6 in brackets.
        const bool bScorer = static_cast<int>(i) < team.m_nScorers;
        sText += FormatString(bScorer ? "%d" : "(%d)", team.m_anPlaces[i]);
    }
    return sText;
}

void WriteRaceScoresHtml(CWebBuffer* pPage, CDatabase* pMeet, int nEventId, const char* szBefore,
                         const char* szAfter, CLock* pLock) {
    // Lives until the function returns, as the rows still read names through m_pTeam after the
    // lookup.
    CLock lock(pLock, -1);
    const std::vector<SCrossCountryTeam> aTeams = GetCrossCountryTeams(pMeet, nEventId, &lock);
    // Returns before the first Printf, so szBefore and szAfter are left out too.
    if (aTeams.empty()) return;
    pPage->Printf("%s<table align=\"center\" cellpadding=\"0\">\n", szBefore);
    pPage->Printf("<tr><td colspan=\"6\" align=\"center\"><font size=\"6\">%s</font></td></tr>\n",
                  HtmlEscape(RaceScoresTitle(pMeet, nEventId, &lock)).c_str());
    pPage->Printf("<tr><td>&nbsp;</td></tr>\n");
    pPage->Printf(
        "<tr><td align=\"right\">Overall&nbsp;</td><td class=\"break\">&nbsp;</td><td>Team</td>"
        "<td align=\"right\">Score</td><td class=\"break\">&nbsp;</td><td>Runners</td></tr>\n");
    pPage->Printf("<tr><td colspan=\"6\"><hr></td></tr>\n");
    for (const SCrossCountryTeam& team : aTeams) {
        const bool bScored = !team.IsIncomplete();
        // The temporary strings behind these c_str() pointers last until the whole Printf
        // statement ends.
        pPage->Printf(
            "<tr><td align=\"right\">%s&nbsp;</td><td class=\"break\">&nbsp;</td><td>%s</td>"
            "<td align=\"right\">%s</td><td class=\"break\">&nbsp;</td><td>%s</td></tr>\n",
            bScored ? FormatString("%d.", team.m_nPlace).c_str() : "",
            HtmlEscape(team.m_pTeam->m_szName).c_str(), bScored ? std::to_string(team.m_nScore).c_str() : "",
            RaceTeamPlacesText(team).c_str());
    }
    pPage->Printf("</table>\n%s", szAfter);
}
