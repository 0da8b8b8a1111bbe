// The combined-event results page.
#include "reports/multi_results.h"

#include "core/database.h"

#include "reports/team_scores.h"
#include "rules/combinedstandings.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// Answers the combined-event page by handing the page cache a callback that writes it under a
// shared lock. The writer turns the standings into pairs of parts and whole points, has the places
// worked out from them, and prints a row for each entry that got a place. Standings, entries and
// places run in step by index, so none of them may be filtered or sorted alone. The writer returns
// null once the page is in the buffer; an unknown event returns an error address before anything
// is written.
constexpr const char kEventNotFound[] = "Error.html?error=Event+Not+Found.";

}  // namespace

std::vector<int> CombinedStandingPlaces(const std::vector<SCombinedEntry>& aEntries) {
    std::vector<int> anPlaces(aEntries.size(), 0);
    if (aEntries.empty()) return anPlaces;
    const int nLeaderParts = aEntries.front().nParts;
    int nListed = 0;
    const SCombinedEntry* pPrevious = nullptr;
    int nPreviousPlace = 0;
    for (size_t i = 0; i < aEntries.size(); ++i) {
        if (aEntries[i].nParts < nLeaderParts) continue;
        // The comparison is with the last listed entry, so a skipped entry between two equal
        // totals does not part them. Totals 900, 850, 850 and 800 with equal parts give places 1,
        // 2, 2 and 4.
        const int nPlace = pPrevious && pPrevious->nTotal == aEntries[i].nTotal ? nPreviousPlace : nListed + 1;
        anPlaces[i] = nPlace;
        pPrevious = &aEntries[i];
        nPreviousPlace = nPlace;
        ++nListed;
    }
    return anPlaces;
}

namespace {

const char* WriteMultiResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb, CLock* pLock) {
    CLock lock(pLock);
    const int nEventId = GetIntArg(pArgs, "eventid", 0);
    if (!pDb->GetEvent(nEventId, &lock)) return kEventNotFound;

    const std::vector<SCombinedStanding> aStanding = GetCombinedStandings(pDb, nEventId, &lock, -1);
    std::vector<SCombinedEntry> aEntries;
    // The cast drops the fraction of the points, so 5120.2 and 5120.9 both become 5120 and share a
    // place when listed one after the other.
    for (const SCombinedStanding& standing : aStanding)
        aEntries.push_back({standing.m_nParts, static_cast<int>(standing.m_fPoints)});
    const std::vector<int> anPlaces = CombinedStandingPlaces(aEntries);
    const int nCounted = aEntries.empty() ? 0 : aEntries.front().nParts;

    char szTitle[CDatabase::kEventNameSize];
    pDb->GetEventName(nEventId, -1, szTitle, sizeof szTitle, &lock);
    pPage->Printf(
        "<html>\n<head>\n<title>Lorvane Track & Field</title>\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"/main.css\">\n</head>\n<body>\n");
    WriteMeetTitleBlock(pPage, pArgs, pDb, &lock);
    pPage->Printf("<br><br>\n<table width=\"100%%\"><tr><td align=\"center\"><font size=\"5\"><b>%s</b></font>"
                  "</td></tr></table>\n",
                  HtmlEscape(szTitle).c_str());
    pPage->Printf("<table align=\"center\"><tr><td>After %d Events</td></tr></table>\n<br>\n", nCounted);
    pPage->Printf("<table align=\"center\">\n");
    for (size_t i = 0; i < aStanding.size(); ++i) {
        if (anPlaces[i] == 0) continue;
        const CAthlete& athlete = *aStanding[i].m_pAthlete;
        const CTeam* pTeam = pDb->GetTeam(athlete.m_nTeamId, &lock);
        // The strings made by HtmlEscape live until this Printf call ends, so their c_str()
        // pointers hold for the call but must not be kept.
        pPage->Printf("<tr><td align=\"right\">%d.</td><td></td><td>%s %s</td><td></td><td>%s</td>"
                      "<td width=\"50\"></td><td align=\"right\">%d</td></tr>\n",
                      anPlaces[i], HtmlEscape(athlete.m_szFirstName).c_str(),
                      HtmlEscape(athlete.m_szLastName).c_str(), pTeam ? HtmlEscape(pTeam->m_szName).c_str() : "",
                      aEntries[i].nTotal);
    }
    pPage->Printf("</table>\n<br><br>\n</body>\n");
    WriteTeamScoresHtml(pPage, pArgs, pDb);
    pPage->Printf("</html>\n");
    return nullptr;
}

}  // namespace

const char* OnGetMultiResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // The parts' scoring is kept once per change and the standings are handed
    // back: it only reads, in a shared hold.
    return GetPageCache().Answer(
        lock, PageCacheKey("/MultiResults.html", pArgs, pDb), pPage,
        [&] { return WriteMultiResults(pPage, pArgs, pDb, &lock); }, EPageWriting::kOnlyReads);
}
