// The team relays page.
#include "pages/setup/team_relays.h"

#include <algorithm>

#include "core/database.h"
#include "core/vocabulary.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The styles of the relay pages' blocks.
constexpr const char* kRelayStyles = R"HTML(<style type="text/css">
.teamTitle { font-size: 25px; font-weight: bolder; text-align: center; color: #999999; }
.event { font-size: 20px; font-weight: bold; text-decoration: none; width: 250px; text-align: center;
         margin-left: auto; margin-right: auto; color: #999999; }
.relayTeam { font-size: 19px; text-align: center; padding-left: 15px; padding-right: 15px;
             border: 2px solid #999999; }
.seedMark { padding-left: 15px; padding-right: 15px; border-left: 2px solid #999999;
            border-right: 2px solid #999999; border-bottom: 2px solid #999999; }
.relayAthlete { padding-left: 15px; padding-right: 15px; border-left: 2px solid #999999;
                border-right: 2px solid #999999; }
.bottomLine { border-top: 2px solid #999999; width: 100%; text-align: center; padding-top: 3px; }
</style>
)HTML";

// Writes one relay team as a stack of table rows: letter, seed mark, one row per leg, then the
// buttons. The Delete button calls the script function DeleteTeam, which is not written here, so
// the page around it has to define it.
void WriteRelayTeam(CDatabase* pMeet, CWebBuffer* pPage, const CEvent& event, const CRelayTeam& team,
                    CLock* pLock) {
    char szMark[kMarkTextSize];
    // A zero letter gives an empty view and thus an empty title; without that test the view would
    // hold a NUL character.
    pPage->Printf("<tr><td><div class=\"relayTeam\">%s</div></td></tr>\n",
                  HtmlEscape(std::string_view(&team.m_cLetter, team.m_cLetter ? 1 : 0)).c_str());
    pPage->Printf("<tr><td><div class=\"seedMark\">Seed Mark:&nbsp;<b>%s</b></div></td></tr>\n",
                  team.m_entry.m_markSeed.Format(szMark, kMarkTime, 0));
    // The count comes from the event, not from the team, so members stored beyond the event's legs
    // are not shown. The clamp in RelayLegCount keeps the index inside m_anMembers.
    const int nLegs = RelayLegCount(event);
    for (int i = 0; i < nLegs; ++i) {
        // A member id of 0 is an open place and is not looked up. The numbered row is written all
        // the same, also when the athlete is not found, so the members 7, 0, 9, 0 of a four-leg
        // event give rows 1 to 4 with 2 and 4 blank.
        const CAthlete* pRunner = team.m_anMembers[i] ? pMeet->GetAthlete(team.m_anMembers[i], pLock) : nullptr;
        pPage->Printf("<tr><td><div class=\"relayAthlete\">%d) ", i + 1);
        if (pRunner)
            pPage->Printf("%s %s", HtmlEscape(pRunner->m_szFirstName).c_str(),
                          HtmlEscape(pRunner->m_szLastName).c_str());
        pPage->Printf("</div></td></tr>\n");
    }
    // The doubled percent sign prints as one, leaving "%3f", an encoded question mark. It keeps
    // the team id inside the return argument: for relay team 12 of team 5 the address ends in
    // "relayteamid=12&return=TeamRelays.html%3fteamid=5".
    pPage->Printf(
        "<tr><td><div class=\"bottomLine\"><input type=\"button\" value=\"Modify\" "
        "onclick=\"location.href='EditRelayTeam.html?relayteamid=%d&return=TeamRelays.html%%3fteamid=%d'\" />"
        "&nbsp;&nbsp;&nbsp;<input type=\"button\" value=\"Delete\" onclick=\"DeleteTeam(%d);\" /></div></td></tr>\n",
        team.m_nId, team.m_nTeamId, team.m_nId);
    pPage->Printf("<tr><td>&nbsp;</td></tr>\n");
}

// Writes one cell of the outer row, holding the event's title, its relay teams of this team in
// CompareRelayTeam order, and a last box for a new one. With no teams yet, the title and that box
// remain, so a first team can be added.
void WriteEventColumn(CDatabase* pMeet, CWebBuffer* pPage, const CEvent& event, int nTeamId, CLock* pLock) {
    pPage->Printf("<td valign=\"top\"><table cellpadding=\"0\" cellspacing=\"0\">\n");
    pPage->Printf("<tr><td><div class=\"event\">%s %s</div></td></tr>\n",
                  GetGenderName(*pMeet, event.m_nGender, pMeet->m_nGenderWording, true),
                  HtmlEscape(event.m_szName).c_str());
    pPage->Printf("<tr><td>&nbsp;</td></tr>\n");
    CDataArray<CRelayTeam*> aTeams;
    pMeet->GetRelayTeamList(aTeams, event.m_nId, -1, nTeamId, CompareRelayTeam, nullptr, pLock);
    // The list holds pointers and GetAt gives the address of an element, hence the two
    // dereferences.
    for (int i = 0; i < aTeams.GetSize(); ++i) WriteRelayTeam(pMeet, pPage, event, **aTeams.GetAt(i), pLock);
    // Relay team id 0 stands for a new team here, so the event and team ids are sent along; the
    // Modify link sends only the relay team's own id.
    pPage->Printf(
        "<tr><td><div class=\"relayTeam\">&nbsp;<br /><input type=\"button\" value=\"New Relay Team\" "
        "onclick=\"location.href='EditRelayTeam.html?relayteamid=0&eventid=%d&teamid=%d"
        "&return=TeamRelays.html%%3fteamid=%d'\" /><br />&nbsp;</div></td></tr>\n",
        event.m_nId, nTeamId, nTeamId);
    pPage->Printf("</table></td>\n");
}

}  // namespace

// Limits the stored count to the places a relay team has, so loops over m_anMembers can rely on
// it. A negative count gives 0 and therefore no leg rows.
int RelayLegCount(const CEvent& event) { return std::clamp(event.m_nRelayLegs, 0, CRelayTeam::kMaxMembers); }

// The text is a complete style element, so it has to be written while the page's head is still
// open.
void WriteRelayStyles(CWebBuffer* pPage) { pPage->Printf("%s", kRelayStyles); }

// Writes cells into a table row that the caller has already opened and must close afterwards. The
// caller also supplies the styles and the DeleteTeam script that the cells use. Returns the number
// of event columns written, 0 when there are none.
int WriteTeamRelayColumns(CDatabase* pMeet, CWebBuffer* pPage, int nTeamId, CLock* pLock) {
    CLock lock(pLock);
    CDataArray<SEventRound> aRounds;
    pMeet->GetEventRoundList(aRounds, ET_RELAY, &lock);
    int nColumns = 0;
    for (int i = 0; i < aRounds.GetSize(); ++i) {
        const SEventRound& round = *aRounds.GetAt(i);
        // The list has an entry per round, so taking only round index 0 shows an event with
        // several rounds once.
        if (round.m_nRound != 0) continue;
        const CEvent* pEvent = pMeet->GetEvent(round.m_nEventId, &lock);
        if (!pEvent) continue;
        WriteEventColumn(pMeet, pPage, *pEvent, nTeamId, &lock);
        // After each fourth column the row is closed, a blank row and a rule follow, and a new row
        // is opened; otherwise a gap cell is written. Six events give a row of four and a row of
        // two. After exactly four the new row stays empty, but it is open, so the caller's closing
        // tag still matches.
        if (++nColumns % 4 == 0)
            pPage->Printf(
                "</tr>\n<tr><td colspan=\"50\">&nbsp;</td></tr>\n<tr><td colspan=\"50\"><hr></td></tr>\n<tr>\n");
        else
            pPage->Printf("<td width=\"50\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td>\n");
    }
    return nColumns;
}

namespace {

const char* WriteTeamRelaysPage(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock);
    const int nTeamId = GetIntArg(pArgs, "teamid", 0);
    const CTeam* pTeam = nTeamId > 0 ? pMeet->GetTeam(nTeamId, &lock) : nullptr;
    // Decided before the first write, so pPage is still untouched when the error address is
    // returned. An id of 0 or below, or an absent one, ends here without a lookup.
    if (!pTeam) return "Error.html?error=Unable+to+find+Team";

    WritePageHead(pPage);
    WriteRelayStyles(pPage);
    // The team id is fixed in the script when the page is written, while the relay team id is
    // joined on when the button is clicked. This text is a Printf format, so a literal percent
    // sign in it must be doubled.
    pPage->Printf(
        "<script type=\"text/javascript\">\n"
        "function DeleteTeam(iRelayTeamId)\n"
        "{\n"
        "\tif (confirm(\"Are you sure you want to delete this team?\"))\n"
        "\t\tlocation.href = \"DeleteRelayTeam.html?relayteamid=\" + iRelayTeamId + "
        "\"&return=TeamRelays.html%%3fteamid=%d\";\n"
        "}\n"
        "</script>\n"
        "</head>\n<body>\n",
        nTeamId);
    WriteMeetHeader(pPage, pArgs, pMeet, &lock);
    pPage->Printf("<table cellpadding=\"0\" cellspacing=\"0\">\n");
    pPage->Printf("<tr><td colspan=\"50\"><div class=\"teamTitle\">%s&nbsp;&nbsp;",
                  HtmlEscape(pTeam->m_szName).c_str());
    WriteHelpIcon(pPage, "Relays");
    pPage->Printf("</div></td></tr>\n");
    pPage->Printf("<tr><td colspan=\"50\"><hr></td></tr>\n<tr>\n");
    // The row opened just above is the one the columns start in, and the closing tag below ends
    // whichever row they leave open. The returned count is not needed here.
    WriteTeamRelayColumns(pMeet, pPage, nTeamId, &lock);
    pPage->Printf("</tr>\n</table>\n</body>\n</html>\n");
    return nullptr;
}

}  // namespace

// The lambda passes on the page writer's result: null when the page is in pPage, or the error
// address when the team is not found. It captures by reference, and the writer gets the address of
// this function's lock.
const char* OnGetTeamRelays(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // It only reads (a round made on first use needs an exclusive hold).
    return GetPageCache().Answer(
        lock, PageCacheKey("/TeamRelays.html", pArgs, pMeet), pPage,
        [&] { return WriteTeamRelaysPage(pPage, pArgs, pMeet, &lock); }, EPageWriting::kOnlyReads);
}
