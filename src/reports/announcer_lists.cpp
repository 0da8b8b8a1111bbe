// The older announcer page and its lists.
#include "reports/announcer_lists.h"

#include <algorithm>
#include <vector>

#include "core/database.h"
#include "core/textutil.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/pagecache.h"
#include "web/settings.h"
#include "web/webbuffer.h"

namespace {

// The round's name ("Girl's Long Jump Finals"), HTML-escaped.
std::string RoundName(CDatabase* pDb, int nEventId, int nRound, CLock* pLock) {
    // The name is built in a local buffer that dies on return, so the escaped text leaves as a
    // std::string of its own. Passing -1 as the round, as the Overview row does, goes straight
    // through to GetEventName.
    char szName[CDatabase::kEventNameSize];
    return HtmlEscape(pDb->GetEventName(nEventId, nRound, szName, sizeof szName, pLock));
}

// One heading of the results list. The mask is an OR of event type bits handed to
// GetEventRoundList to choose the rounds that go under the heading.
struct SResultsSection {
    const char* szTitle;
    const char* szHelpTopic;
    int nMask;
};

// The array order is the order on screen. WriteResultsList asks for rounds once per entry, so a
// type whose bit is in none of these masks gets no row, and a bit put in two masks would list its
// rounds twice.
constexpr SResultsSection kResultsSections[] = {
    {"Running Events Results", "Announcer- Running Events", ET_RUNNING | ET_RELAY},
    {"Field Events Results", "Announcer- Field Events", ET_HORIZONTAL | ET_VERTICAL},
    {"Combined Events Results", "Announcer- Combined Events", ET_COMBINED},
};

// Writes one two-cell table row. The name goes into the page as it is, so the caller must pass
// text that is already HTML-escaped. The call must name a function of the old page's script that
// takes an event and a round: "ViewEvent" with 12 and 0 becomes onclick="ViewEvent(12, 0)". A row
// that is not enabled still shows its name, but its button cannot be pressed.
void WriteViewRow(CWebBuffer* pPage, const std::string& sName, const char* szCall, int nEventId, int nRound,
                  bool bEnabled) {
    pPage->Printf("<tr><td>%s</td><td align=\"right\"><input type=\"button\" value=\"View\" onclick=\"%s(%d, %d)\"%s>"
                  "</td></tr>\n",
                  sName.c_str(), szCall, nEventId, nRound, bEnabled ? "" : " disabled");
}

// Writes a fragment with no html or body tags, because the old page's script puts such answers
// into a pane through innerHTML. The null it returns is passed on by the handlers as their own
// result.
const char* WriteConstructionNotice(CWebBuffer* pPage) {
    pPage->Printf(
        "<p align=\"center\"><font size=\"7\">This page is under </font></p>\n"
        "<p align=\"center\"><font size=\"7\">construction</font></p>\n"
        "<p align=\"center\"></p>\n"
        "<p align=\"center\"><img src=\"Images/construction.jpg\" border=\"0\"></p>\n");
    return nullptr;
}

// The page script up to the end of ViewResults, where the send button is
// written when the scoreboard is enabled.
constexpr const char kOldPageScript[] =
    "function AjaxListReturn(szReturn)\n{\n\tdocument.getElementById(\"divList\").innerHTML = szReturn;\n}\n"
    "function AjaxBodyReturn(szReturn)\n{\n\tdocument.getElementById(\"divBody\").innerHTML = szReturn;\n}\n"
    "function SendScoreBoard(iEventId, iRoundId)\n{\n"
    "\tajaxFunction(\"GET\", \"ScoreBoardSend.html?command=eventresults&eventid=\" + iEventId + \"&roundid=\" + "
    "iRoundId, null, null);\n}\n"
    "function sendTeamScores(iGender, iDivision, iEventId)\n{\n"
    "\tajaxFunction(\"GET\", \"/ScoreBoardSendTeamScores.html?gender=\" + iGender + \"&division=\" + iDivision + "
    "(iEventId > 0 ? \"&eventid=\" + iEventId : \"\"), null, null);\n}\n"
    "function ViewTeamScores()\n{\n"
    "\tvar aEntries = null;\n"
    "\ttry\n\t{\n\t\taEntries = eval('(' + ijaxFunction(\"GET\", \"GetTeamScores.json?meetid=\" + 0, null) + ')');\n"
    "\t}\n\tcatch (e)\n\t{\n\t\taEntries = null;\n\t}\n"
    "\tif (!(aEntries instanceof Array))\n"
    "\t\taEntries = aEntries != null && typeof aEntries == \"object\" ? [aEntries] : [];\n"
    "\tvar sHtml = \"\";\n"
    "\tvar bOpen = false;\n"
    "\tfor (var i = 0; i < aEntries.length; i++)\n\t{\n"
    "\t\tvar oEntry = aEntries[i];\n"
    "\t\tif (oEntry == null || typeof oEntry != \"object\")\n\t\t\tcontinue;\n"
    "\t\tvar sButton = '<input type=\"button\" value=\"Send Results to Score Board\" onclick=\"sendTeamScores(' +\n"
    "\t\t\tparseInt(oEntry.iGender, 10) + ', ' + parseInt(oEntry.iDivision, 10) +\n"
    "\t\t\t(oEntry.iEventId > 0 ? ', ' + parseInt(oEntry.iEventId, 10) : '') + ')\">';\n"
    "\t\tif (oEntry.iAlign < 3)\n\t\t{\n"
    "\t\t\tif (!bOpen)\n\t\t\t{\n\t\t\t\tsHtml += '<table class=\"mainTable\" width=\"100%\"><tr>';\n"
    "\t\t\t\tbOpen = true;\n\t\t\t}\n"
    "\t\t\tsHtml += '<td width=\"49%\" valign=\"top\">' + CreateTeamResults(oEntry) + '<div align=\"center\">' +\n"
    "\t\t\t\tsButton + '</div></td>';\n"
    "\t\t}\n\t\telse\n\t\t{\n"
    "\t\t\tif (bOpen)\n\t\t\t{\n\t\t\t\tsHtml += '</tr></table><br>';\n\t\t\t\tbOpen = false;\n\t\t\t}\n"
    "\t\t\tsHtml += CreateTeamResults(oEntry) + '<br>' + sButton;\n"
    "\t\t}\n\t}\n"
    "\tif (bOpen)\n\t\tsHtml += '</tr></table>';\n"
    "\tAjaxBodyReturn('<center>' + sHtml + '</center>');\n}\n"
    "function ViewResults(iEventId, iRoundId)\n{\n"
    "\tvar sAnswer = ijaxFunction(\"GET\", \"GetEvent.json?meetid=0&eventid=\" + iEventId + \"&roundid=\" + iRoundId, "
    "null);\n"
    "\tvar jsonEvent;\n"
    "\ttry\n\t{\n\t\tjsonEvent = eval('(' + sAnswer + ')');\n\t}\n"
    "\tcatch (e)\n\t{\n"
    "\t\tAjaxBodyReturn(\"error: \" + ResultsEscape(e.message ? e.message : String(e)) + \"<br>EventId: \" +\n"
    "\t\t\tResultsEscape(iEventId) + \"<br>RoundId: \" + ResultsEscape(iRoundId) + \"<br>\" + ResultsEscape(sAnswer));\n"
    "\t\treturn;\n\t}\n"
    "\tvar sHtml = jsonEvent != null && typeof jsonEvent == \"object\" ? CreateResultsBody(jsonEvent) : \"\";\n"
    ;
// The rest of the page script, after ViewResults' send button.
constexpr const char kOldPageScriptEnd[] =
    "\tAjaxBodyReturn(sHtml);\n}\n"
    "function ViewTeam(iTeamId)\n{\n"
    "\tajaxFunction(\"GET\", \"AnnouncerTeamView.html?teamid=\" + iTeamId, null, AjaxBodyReturn);\n}\n"
    "function ViewAthlete(iAthleteId)\n{\n"
    "\tajaxFunction(\"GET\", \"AnnouncerAthleteView.html?athleteid=\" + iAthleteId, null, AjaxBodyReturn);\n}\n"
    "function ViewEvent(iEventId, iRoundId)\n{\n"
    "\tajaxFunction(\"GET\", \"AnnouncerEventView.html?eventid=\" + iEventId + \"&roundid=\" + iRoundId, null, "
    "AjaxBodyReturn);\n}\n"
    "function SwitchResults()\n{\n\tajaxFunction(\"GET\", \"AnnouncerResultsList.html\", null, AjaxListReturn);\n}\n"
    "function SwitchTeams()\n{\n\tajaxFunction(\"GET\", \"AnnouncerTeamsList.html\", null, AjaxListReturn);\n}\n"
    "function SwitchAthletes()\n{\n\tajaxFunction(\"GET\", \"AnnouncerAthletesList.html\", null, AjaxListReturn);\n}\n";

// These lines run inside ViewResults and use its sHtml, iEventId and iRoundId, so they fit only
// between kOldPageScript, which declares sHtml, and kOldPageScriptEnd, which shows it. For event
// 12 and round 1 the button's call is SendScoreBoard(12, 1). parseInt makes sure that only numbers
// reach the onclick text.
constexpr const char kSendRoundButton[] =
    "\tsHtml += '<br><br><input type=\"button\" value=\"Send Results to Score Board\" onclick=\"SendScoreBoard(' +\n"
    "\t\tparseInt(iEventId, 10) + ', ' + parseInt(iRoundId, 10) + ')\">';\n";

}  // namespace

void WriteAnnouncerEventButtons(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock) {
    // The order of the masks is the order of the buttons. Relays share a mask with running events,
    // and horizontal with vertical field events, so each pair comes from one list instead of two
    // separate runs.
    static constexpr int kKinds[] = {ET_RUNNING | ET_RELAY, ET_HORIZONTAL | ET_VERTICAL, ET_COMBINED,
                                     ET_CROSS_COUNTRY, ET_ROAD};
    for (int nMask : kKinds) {
        CDataArray<SEventRound> aRounds = pDb->GetEventRoundList(nMask, pLock);
        for (int i = 0; i < aRounds.GetSize(); ++i) {
            const SEventRound& pair = *aRounds.GetAt(i);
            char szName[CDatabase::kEventNameSize];
            // Leaves room for six output characters per name byte, the length of a reference such
            // as &#255;, plus the closing null. If the name buffer grows, this one grows with it.
            char szCaption[6 * sizeof szName + 1];
            pDb->GetEventName(pair.m_nEventId, pair.m_nRound, szName, sizeof szName, pLock);
            HtmlEncodeNonAlnum(szName, szCaption, sizeof szCaption);
            // The caption stands inside a double-quoted attribute, so a quote in an event's name
            // has to be encoded or it would end the value early.
            pPage->Printf("<input type=\"button\" value=\"%s\" onclick=\"\"><br>\n", szCaption);
        }
    }
}

namespace {

// Writes the whole page as a frame: styles, script, meet header and two empty panes. The lists and
// views come later through the script's requests, so the only thing here that depends on the
// scoreboard setting is the send button inside ViewResults.
void WriteAnnouncerOld(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb, bool bScoreBoard, CLock* pLock) {
    // This text is a Printf format, so a percent sign meant for the style sheet is doubled: 80%%
    // reaches the browser as 80%.
    pPage->Printf(
        "<html>\n<head>\n<title>Lorvane Track & Field - Announcer View</title>\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"/main.css\">\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"ViewResults.css\">\n"
        "<style type=\"text/css\">\n"
        "div.listView { position: absolute; left: 0px; width: 400px; top: 100px; margin: 5px; height: 80%%; "
        "overflow: auto; }\n"
        "div.bodyView { position: absolute; left: 405px; right: 3px; top: 100px; margin: 5px; height: 80%%; "
        "overflow: auto; }\n"
        "</style>\n"
        "<script type=\"text/javascript\" src=\"ViewResults.js\"></script>\n"
        "<script type=\"text/javascript\" src=\"ajax.js\"></script>\n"
        "<script type=\"text/javascript\">\n");
    // The script pieces are passed as arguments and not as the format, since they hold single
    // percent signs, such as width="100%", that Printf would take for conversions. Their order
    // matters too: the first piece stops in the middle of ViewResults and the last one closes it.
    pPage->Printf("%s%s%s", kOldPageScript, bScoreBoard ? kSendRoundButton : "", kOldPageScriptEnd);
    pPage->Printf("</script>\n</head>\n<body style=\"margin: 0px;\">\n");
    // Both panes are positioned absolutely from 100px down, which leaves the strip above them for
    // this header.
    WriteMeetHeader(pPage, pArgs, pDb, pLock);
    // SwitchResults is called at the end of the body because AjaxListReturn looks up divList by
    // its id, so that element must exist by then. The left pane therefore opens on the event
    // rounds, while the right one stays empty until a button fills it.
    pPage->Printf(
        "<div class=\"listView\">\n<table width=\"100%%\"><tr><td>"
        "<input type=\"button\" value=\"Teams\" onclick=\"SwitchTeams()\">"
        "<input type=\"button\" value=\"Athletes\" onclick=\"SwitchAthletes()\">"
        "<input type=\"button\" value=\"Events\" onclick=\"SwitchResults()\"></td></tr></table>\n<br>\n"
        "<div id=\"divList\"></div>\n</div>\n"
        "<div class=\"bodyView\">\n<div id=\"divBody\"></div>\n</div>\n"
        "<script type=\"text/javascript\">\nSwitchResults();\n</script>\n"
        "</body>\n</html>\n");
}

}  // namespace

// The setting is read once, and the same value goes into both the cache key and the writer, so a
// page is always stored under the state it was written for.
const char* OnGetAnnouncerOld(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // Whether the scoreboard is on decides the round's send button.
    const bool bScoreBoard = GetApp().GetSettings().m_bEnableScoreBoard;
    // The last part of the key differs with the scoreboard setting. Without it, a page kept from
    // before the setting changed could be served with the send button wrongly present or absent.
    return GetPageCache().Answer(
        lock, PageCacheKey("/AnnouncerOld.html", pArgs, pDb, bScoreBoard ? "board" : ""), pPage,
        [&] {
            WriteAnnouncerOld(pPage, pArgs, pDb, bScoreBoard, &lock);
            // The cast gives the lambda the return type const char*; a bare nullptr would make it
            // std::nullptr_t.
            return static_cast<const char*>(nullptr);
        },
        EPageWriting::kOnlyReads);
}

namespace {

// Writes a fragment for the left pane. Its buttons call ViewTeamScores, ViewEvent and ViewResults,
// which live in the old page's script, so the fragment works only once loaded there.
void WriteResultsList(CWebBuffer* pPage, CDatabase* pDb, CLock* pLock) {
    pPage->Printf(
        "<table align=\"center\">\n"
        "<tr><td colspan=\"2\"><input type=\"button\" value=\"Team Scores\" onclick=\"ViewTeamScores()\"></td></tr>\n"
        "<tr><td colspan=\"2\">&nbsp;</td></tr>\n");
    // The blank row goes between sections only, as the Team Scores row above has already written
    // one before the first section.
    bool bFirst = true;
    for (const SResultsSection& section : kResultsSections) {
        if (!bFirst) pPage->Printf("<tr><td colspan=\"2\">&nbsp;</td></tr>\n");
        bFirst = false;
        // The heading is written before the rounds are fetched, so a section with no rounds still
        // shows its title and help icon.
        pPage->Printf("<tr><td colspan=\"2\"><font size=\"5\">%s</font>", section.szTitle);
        WriteHelpIcon(pPage, section.szHelpTopic);
        pPage->Printf("</td></tr>\n<tr><td colspan=\"2\"><hr></td></tr>\n");
        CDataArray<SEventRound> aRounds = pDb->GetEventRoundList(section.nMask, pLock);
        for (int i = 0; i < aRounds.GetSize(); ++i) {
            const SEventRound& pair = *aRounds.GetAt(i);
            CEvent* pEvent = pDb->GetEvent(pair.m_nEventId, pLock);
            const CRound* pRound = pEvent ? pEvent->GetRound(pair.m_nRound, pLock) : nullptr;
            // This also covers a missing event, because pRound is null whenever pEvent is. The
            // code below can therefore use pEvent without a test of its own.
            if (!pRound) continue;
            // The button works only once the round's seeded bit is set; until then the row is
            // there but greyed out.
            WriteViewRow(pPage, RoundName(pDb, pair.m_nEventId, pair.m_nRound, pLock), "ViewEvent", pair.m_nEventId,
                         pair.m_nRound, (pRound->m_nStatus & SRoundStatus::kSeeded) != 0);
            // The last round of a combined event is followed by one more row for the event as a
            // whole. With 10 rounds, the row for index 9 adds a name fetched with round -1 and a
            // button calling ViewResults with round 11, which lies beyond the real indexes 0 to 9.
            // This button is enabled whatever the seeding. If the last round is skipped above,
            // this row is left out as well.
            if (pEvent->IsType(ET_COMBINED) && pair.m_nRound == pEvent->m_nRounds - 1)
                WriteViewRow(pPage, RoundName(pDb, pair.m_nEventId, -1, pLock) + " Overview", "ViewResults",
                             pair.m_nEventId, pair.m_nRound + 2, true);
        }
    }
    pPage->Printf("</table>\n");
}

}  // namespace

// SwitchResults loads this answer into the left pane. Nothing in the list depends on the
// scoreboard setting, so the key needs no extra part for it.
const char* OnGetAnnouncerResultsList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // It only reads (a round made on first use reports itself).
    return GetPageCache().Answer(
        lock, PageCacheKey("/AnnouncerResultsList.html", pArgs, pDb), pPage,
        [&] {
            WriteResultsList(pPage, pDb, &lock);
            return static_cast<const char*>(nullptr);
        },
        EPageWriting::kReportsItsChanges);
}

namespace {

void WriteTeamsList(CWebBuffer* pPage, CDatabase* pDb, CLock* pLock) {
    // Held to the end of the function, because the loop reads the database's team array directly
    // and the vector keeps pointers to its teams until the last row is written.
    CLock lock(pLock);
    std::vector<const CTeam*> apTeams;
    for (int i = 0; i < pDb->m_aTeams.GetSize(); ++i) apTeams.push_back(pDb->m_aTeams.GetAt(i));
    // Sorts a vector of pointers, so the database's own array keeps its order. Teams with ids 7, 3
    // and 5 are listed as 3, 5, 7; equal ids would stay in array order.
    std::stable_sort(apTeams.begin(), apTeams.end(),
                     [](const CTeam* a, const CTeam* b) { return a->m_nId < b->m_nId; });
    pPage->Printf(
        "<table align=\"center\">\n"
        "<tr><td colspan=\"2\" align=\"center\"><font size=\"5\">Teams</font></td></tr>\n"
        "<tr><td colspan=\"2\"><hr></td></tr>\n");
    // The name comes raw from the team, so it is escaped here. With no teams the table holds just
    // its heading and rule.
    for (const CTeam* pTeam : apTeams)
        pPage->Printf("<tr><td>%s</td><td align=\"right\"><input type=\"button\" value=\"View\" "
                      "onclick=\"ViewTeam(%d)\"></td></tr>\n",
                      HtmlEscape(pTeam->m_szName).c_str(), pTeam->m_nId);
    pPage->Printf("</table>\n");
}

}  // namespace

// Answers SwitchTeams with a table for the left pane; the View buttons in it rely on the page's
// ViewTeam.
const char* OnGetAnnouncerTeamsList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    return GetPageCache().Answer(
        lock, PageCacheKey("/AnnouncerTeamsList.html", pArgs, pDb), pPage,
        [&] {
            WriteTeamsList(pPage, pDb, &lock);
            return static_cast<const char*>(nullptr);
        },
        EPageWriting::kOnlyReads);
}

const char* OnGetAnnouncerEventList2(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // It only reads (a round made on first use needs an exclusive hold).
    return GetPageCache().Answer(
        lock, PageCacheKey("/AnnouncerEventList2.html", pArgs, pDb), pPage,
        [&] {
            // Unlike the lists for the left pane, this is a complete document with its own html
            // and body tags, so the writer has to add both ends around the buttons.
            pPage->Printf("<html>\n<head>\n<title>Lorvane Track & Field</title>\n</head>\n<body>\n<table><tr><td>\n");
            WriteAnnouncerEventButtons(pDb, pPage, &lock);
            pPage->Printf("</td></tr></table>\n</body>\n</html>\n");
            return static_cast<const char*>(nullptr);
        },
        EPageWriting::kOnlyReads);
}

// The text is fixed and uses no meet data, so neither a lock nor the page cache is needed.
// SwitchAthletes shows it in the left pane.
const char* OnGetAnnouncerAthletesList(CWebBuffer* pPage, CWebParams*, CDatabase*) {
    return WriteConstructionNotice(pPage);
}
const char* OnGetAnnouncerResultsView(CWebBuffer* pPage, CWebParams*, CDatabase*) {
    return WriteConstructionNotice(pPage);
}
// ViewTeam puts this notice into the right pane when a team's View button is pressed.
const char* OnGetAnnouncerTeamView(CWebBuffer* pPage, CWebParams*, CDatabase*) {
    return WriteConstructionNotice(pPage);
}
