// The scoreboard pages.
#include "links/scoreboard_pages.h"

#include <strings.h>

#include "core/counts.h"
#include "core/database.h"
#include "core/lock.h"
#include "core/recordimage.h"
#include "core/textutil.h"
#include "links/scoreboard.h"
#include "links/scoreboardstate.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/settings.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The browser board's status rows and the flags that keep them.
struct SShowFlag {
    const char* szName;  // "Display_" + szName
    bool SScoreboardState::*pbFlag;
};
// The setup form and the handler that saves it both walk this table, so a row added here becomes a
// checkbox named "Display_" plus its name and is stored in the same field, with no other change in
// either handler.
constexpr SShowFlag kShowFlags[] = {
    {"DQ", &SScoreboardState::m_bShowDQ},   {"FOUL", &SScoreboardState::m_bShowFOUL},
    {"NH", &SScoreboardState::m_bShowNH},   {"DNF", &SScoreboardState::m_bShowDNF},
    {"FS", &SScoreboardState::m_bShowFS},   {"PASS", &SScoreboardState::m_bShowPASS},
    {"DNS", &SScoreboardState::m_bShowDNS}, {"NM", &SScoreboardState::m_bShowNM},
};

// A browser sends nothing for an unticked checkbox, so a missing argument reads as off. So does
// any value other than "on" in any case: "ON" is on, "1" is off.
bool ArgIsOn(const CWebParams* pArgs, const char* szName) {
    const char* szValue = pArgs->Get(szName);
    return szValue && strcasecmp(szValue, "on") == 0;
}

}  // namespace

const char* OnGetScoreBoardSend(CWebBuffer* /*pPage*/, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // the board's own state, none of the meet's
    const char* szCommand = pArgs->Get("command");
    if (!szCommand || strcasecmp(szCommand, "EventResults") != 0) return nullptr;
    CEvent* pEvent = pMeet->GetEvent(GetIntArg(pArgs, "eventid", 0), &lock);
    if (!pEvent) return "Error.html?error=Event not found.";
    // A missing round index is a round that is not found.
    const int nRound = GetIntArg(pArgs, "roundid", -1);
    // The standings sit one past the round count: in a combined event with m_nRounds 10, roundid
    // 11 means the standings. That index is let through without GetRound, which every other index
    // has to satisfy.
    const bool bStandings = pEvent->IsType(ET_COMBINED) && nRound == pEvent->m_nRounds + 1;
    if (!bStandings && !pEvent->GetRound(nRound, &lock)) return "Error.html?error=round not found.";
    // The event and round have been checked by now, so a bad request leaves both boards as they
    // were. Each board may be absent on its own, and the other is still told.
    if (CScoreBoard* pBoard = GetApp().GetScoreBoard()) pBoard->ShowEvent(pEvent->m_nId, nRound);
    if (SScoreboardState* pState = GetApp().GetScoreboardState()) {
        pState->m_nEventId = pEvent->m_nId;
        pState->m_nRound = nRound;
        pState->m_nHeat = -1;
        pState->m_bRestart = true;
        // The handlers that choose a screen share one state, so both mode flags are cleared here.
        // One left on by an earlier request would still ask for the timing system's heat or the
        // team scores in place of this round.
        pState->m_bFollowTiming = false;
        pState->m_bTeamScores = false;
    }
    return nullptr;
}

const char* OnGetScoreBoardSendTeamScores(CWebBuffer* /*pPage*/, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // the board's own state, none of the meet's
    const int nGender = GetIntArg(pArgs, "gender", 0);
    const int nDivision = GetIntArg(pArgs, "division", 0);
    // A cross-country race's own team scores, when `eventid` names one.
    const CEvent* pRace =
        pArgs->Get("eventid") ? pMeet->GetEvent(GetIntArg(pArgs, "eventid", 0), &lock) : nullptr;
    // An eventid that names no event, or an event of another kind, is no error here: the race id
    // becomes 0 and the gender and division alone choose the team scores.
    const int nRaceId = pRace && pRace->IsType(ET_CROSS_COUNTRY) ? pRace->m_nId : 0;
    if (CScoreBoard* pBoard = GetApp().GetScoreBoard()) pBoard->ShowTeamScores(nGender, nDivision, nRaceId);
    if (SScoreboardState* pState = GetApp().GetScoreboardState()) {
        // The event, round and heat go back to their starting values, so nothing of the round
        // shown before stays behind in the state.
        pState->m_nEventId = 0;
        pState->m_nRound = 0;
        pState->m_nHeat = -1;
        pState->m_bRestart = true;
        pState->m_bFollowTiming = false;
        pState->m_bTeamScores = true;
        pState->m_nGender = nGender;
        pState->m_nDivision = nDivision;
        pState->m_nRaceId = nRaceId;
    }
    return nullptr;
}

const char* OnGetFourceLynxScoreboard(CWebBuffer* /*pPage*/, CWebParams* pArgs, CDatabase* /*pMeet*/) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // the board's own state, none of the meet's
    SScoreboardState* pState = GetApp().GetScoreboardState();
    if (!pState) return nullptr;
    const int nEventId = GetIntArg(pArgs, "eventid", 0);
    if (nEventId > 0) {
        // The timing heat has fields of its own beside m_nEventId, m_nRound and m_nHeat. A round
        // chosen by hand in between does not overwrite it, and a later request without an eventid
        // takes up the same heat again.
        pState->m_nTimingEventId = nEventId;
        pState->m_nTimingRound = GetIndexArg(pArgs, "roundid", -1);
        pState->m_nTimingHeat = GetIndexArg(pArgs, "heat", -1);
    }
    pState->m_bFollowTiming = true;
    pState->m_bTeamScores = false;
    pState->m_bRestart = true;
    return nullptr;
}

const char* OnGetScoreBoardSetup(CWebBuffer* pPage, CWebParams* /*pArgs*/, CDatabase* /*pMeet*/) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // the page changes nothing
    const CProgramSettings& settings = GetApp().GetSettings();
    // The status rows are read from this state and the other values of the form from the program
    // settings, as the Display flags are not part of CProgramSettings.
    const SScoreboardState* pState = GetApp().GetScoreboardState();
    WritePageHead(pPage);
    pPage->Printf("</head>\n<body>\n");
    pPage->Printf(
        "<form name=\"mainForm\" id=\"mainForm\" action=\"ScoreBoardSetup.html\" method=\"post\">\n");
    pPage->Printf("<h2>Score Board Setup ");
    WriteHelpIcon(pPage, "Score Board Setup");
    pPage->Printf("</h2>\n<table>\n");
    pPage->Printf(
        "<tr><td align=\"right\"><label for=\"enable\">Enable Score Board:&nbsp;</label></td>"
        "<td><input type=\"checkbox\" name=\"enable\" value=\"on\" id=\"enable\"%s /></td></tr>\n",
        settings.m_bEnableScoreBoard ? " checked" : "");
    // The address is free text from an earlier post and goes inside a quoted attribute, so it is
    // escaped on the way out.
    pPage->Printf(
        "<tr><td align=\"right\">Score Board IP / Name:&nbsp;</td>"
        "<td><input type=\"text\" name=\"ip\" value=\"%s\" /></td></tr>\n",
        HtmlEscape(settings.m_szScoreBoardIP).c_str());
    pPage->Printf(
        "<tr><td align=\"right\">Connect Port:&nbsp;</td>"
        "<td><input type=\"text\" name=\"port\" size=\"4\" value=\"%d\" /></td></tr>\n",
        settings.m_nScoreBoardPort);
    // The element id repeats the first box's, as the form always had it.
    pPage->Printf(
        "<tr><td align=\"right\">Auto Resend Updates:&nbsp;</td>"
        "<td><input type=\"checkbox\" name=\"autoResend\" value=\"on\" id=\"enable\"%s /></td></tr>\n",
        settings.m_bScoreBoardAutoResend ? " checked" : "");
    pPage->Printf(
        "<tr><td align=\"right\">Lines:&nbsp;</td>"
        "<td><input type=\"text\" name=\"lines\" size=\"2\" value=\"%d\" /></td></tr>\n",
        settings.m_nScoreBoardLines);
    pPage->Printf(
        "<tr><td align=\"right\">Page Time (In Seconds):&nbsp;</td>"
        "<td><input type=\"text\" name=\"page\" size=\"2\" value=\"%d\" /></td></tr>\n",
        settings.m_nScoreBoardPage);
    // Without a browser board state each of these boxes is drawn unticked; the form itself still
    // works for the settings.
    for (const SShowFlag& flag : kShowFlags)
        pPage->Printf(
            "<tr><td align=\"right\">Display %s:&nbsp;</td>"
            "<td><input type=\"checkbox\" name=\"Display_%s\" value=\"on\"%s /></td></tr>\n",
            flag.szName, flag.szName, pState && pState->*flag.pbFlag ? " checked=\"checked\"" : "");
    pPage->Printf(
        "<tr><td></td><td><input type=\"submit\" value=\"Save\" /> "
        "<input type=\"button\" value=\"Cancel\" onclick=\"location.href='/SetupMeet.html'\" />"
        "</td></tr>\n");
    pPage->Printf("</table>\n</form>\n</body>\n</html>\n");
    return nullptr;
}

const char* OnPostScoreBoardSetup(CWebBuffer* /*pPage*/, CWebParams* pArgs, CDatabase* /*pMeet*/) {
    CLock lock(nullptr, -1);
    CAppServices& app = GetApp();
    CProgramSettings& settings = app.GetSettings();
    settings.m_bEnableScoreBoard = ArgIsOn(pArgs, "enable");
    // Cut to what the setting holds.
    if (const char* szIp = pArgs->Get("ip"))
        CopyFixedText(settings.m_szScoreBoardIP, szIp, sizeof(settings.m_szScoreBoardIP));
    // The text fields change a setting only when the request holds them, so a post without "port"
    // keeps the old port. The checkboxes cannot work that way, because absence is how a browser
    // reports an unticked box.
    if (pArgs->Get("port")) settings.m_nScoreBoardPort = GetIntArg(pArgs, "port", 0);
    // Here the presence of the argument is enough, whatever its value, while "enable" and the
    // Display boxes must say "on". The form sends "on" for all of them.
    settings.m_bScoreBoardAutoResend = pArgs->Get("autoResend") != nullptr;
    if (pArgs->Get("lines")) settings.m_nScoreBoardLines = GetIntArg(pArgs, "lines", 0);
    if (pArgs->Get("page")) settings.m_nScoreBoardPage = GetIntArg(pArgs, "page", 0);
    if (SScoreboardState* pState = app.GetScoreboardState())
        for (const SShowFlag& flag : kShowFlags)
            pState->*flag.pbFlag = ArgIsOn(pArgs, (std::string("Display_") + flag.szName).c_str());
    // Saving and making the sender anew come last, when the whole form has been taken over; done
    // earlier, the saved settings would miss the fields read after that point.
    app.SaveSettings();
    app.CreateScoreBoard();
    return "/SetupMeet.html";
}
