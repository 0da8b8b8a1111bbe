// The relay team editor page, its save and leg moves, and the delete.
#include "pages/setup/relay_editor.h"

#include <strings.h>

#include <cctype>
#include <string>
#include <utility>

#include "core/comparators.h"
#include "core/counts.h"
#include "core/database.h"
#include "core/textutil.h"
#include "core/vocabulary.h"
#include "pages/setup/team_relays.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/responses.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

constexpr const char kNoRelayTeam[] = "Error.html?error=Unable+to+find+relay+team.";
constexpr const char kNoTeam[] = "Error.html?error=Unable+to+find+team.";
constexpr const char kNoEvent[] = "Error.html?error=Unable+to+find+event.";
constexpr const char kNoSeedMark[] = "Error.html?error=Unable+to+read+seed+mark.";

constexpr const char* kEditorScript = R"JS(<script type="text/javascript">
function submitAction(szAction, szLeg)
{
	document.getElementById("action").value = szAction;
	document.getElementById("runnerid").value = szLeg;
	document.getElementById("rTeamEdit").submit();
}

function buttonDown(iLeg)
{
	submitAction("movedown", iLeg);
}

function buttonUp(iLeg)
{
	submitAction("moveup", iLeg);
}

function save()
{
	submitAction("save", "none");
}
</script>
)JS";

// May the athlete run for the relay team in the event: the team's own,
// of the event's gender unless it is for both, and, with divisions by
// athlete, of the event's division unless it has none.
bool IsCandidate(const CDatabase* pMeet, const CEvent& event, const CRelayTeam& team, const CAthlete& athlete) {
    if (athlete.m_nTeamId != team.m_nTeamId) return false;
    if (event.m_nGender != 3 && athlete.m_nGender != event.m_nGender) return false;
    if (pMeet->m_nDivisionType == 1 && event.m_nDivisionId != 0 && athlete.m_nDivisionId != event.m_nDivisionId)
        return false;
    return true;
}

void WriteOption(CWebBuffer* pPage, const CAthlete& athlete, bool bSelected) {
    pPage->Printf("<option value=\"%d\"%s>%s, %s</option>", athlete.m_nId, bSelected ? " selected=\"selected\"" : "",
                  HtmlEscape(athlete.m_szLastName).c_str(), HtmlEscape(athlete.m_szFirstName).c_str());
}

void WriteLeg(CDatabase* pMeet, CWebBuffer* pPage, const CRelayTeam& team, int nLeg, int nLegs,
              const CDataArray<CAthlete*>& aCandidates, CLock* pLock) {
    const int nRunner = team.m_anMembers[nLeg];
    pPage->Printf("<tr><td><div class=\"relayAthlete\">%d) <select name=\"runner%d\" id=\"runner%d\">", nLeg + 1,
                  nLeg, nLeg);
    pPage->Printf("<option value=\"0\"%s>(none)</option>", nRunner == 0 ? " selected=\"selected\"" : "");
    bool bListed = nRunner == 0;
    for (int i = 0; i < aCandidates.GetSize(); ++i) bListed |= (*aCandidates.GetAt(i))->m_nId == nRunner;
    // A runner who no longer fits the event (gender or division changed)
    // stays listed, so that saving the team does not drop him unasked.
    if (!bListed)
        if (const CAthlete* pRunner = pMeet->GetAthlete(nRunner, pLock)) WriteOption(pPage, *pRunner, true);
    for (int i = 0; i < aCandidates.GetSize(); ++i) {
        const CAthlete& athlete = **aCandidates.GetAt(i);
        WriteOption(pPage, athlete, athlete.m_nId == nRunner);
    }
    pPage->Printf("</select>");
    if (nLeg < nLegs - 1)
        pPage->Printf(" <input type=\"button\" value=\"&#8595;\" onclick=\"buttonDown(%d);\" />", nLeg);
    if (nLeg > 0) pPage->Printf(" <input type=\"button\" value=\"&#8593;\" onclick=\"buttonUp(%d);\" />", nLeg);
    pPage->Printf("</div></td></tr>\n");
}

// A letter the form may give a new team: one of A to Z.
char PostedLetter(const char* szLetter) {
    if (!szLetter || !*szLetter) return 0;
    const char c = static_cast<char>(toupper(static_cast<unsigned char>(*szLetter)));
    return c >= 'A' && c <= 'Z' ? c : 0;
}

// Takes the posted runners of the event's legs: an id that is 0 or names
// an athlete of the meet.
void TakeRunners(CDatabase* pMeet, CRelayTeam& team, const CWebParams* pArgs, int nLegs, CLock* pLock) {
    for (int i = 0; i < nLegs; ++i) {
        const std::string sName = "runner" + std::to_string(i);
        const char* szRunner = pArgs->Get(sName.c_str());
        if (!szRunner) continue;
        const int nRunner = TextToInt(szRunner);
        if (nRunner == 0 || pMeet->GetAthlete(nRunner, pLock)) team.m_anMembers[i] = nRunner;
    }
}

}  // namespace

const char* WriteEditRelayTeamPage(CDatabase* pMeet, CWebBuffer* pPage, const CRelayTeam& team, int nFormId,
                                   const char* szReturn, CLock* pLock) {
    CLock lock(pLock);
    const CTeam* pTeam = pMeet->GetTeam(team.m_nTeamId, &lock);
    if (!pTeam) return kNoTeam;
    const CEvent* pEvent = pMeet->GetEvent(team.m_nEventId, &lock);
    if (!pEvent) return kNoEvent;
    const std::string sReturn = SafeReturnTarget(szReturn);

    WritePageHead(pPage);
    WriteRelayStyles(pPage);
    pPage->Printf("%s</head>\n<body>\n", kEditorScript);
    pPage->Printf("<form name=\"rTeamEdit\" id=\"rTeamEdit\" method=\"post\" action=\"EditRelayTeam.html\">\n");
    pPage->Printf("<input type=\"hidden\" name=\"relayteamid\" value=\"%d\" />\n", nFormId);
    pPage->Printf("<input type=\"hidden\" name=\"return\" value=\"%s\" />\n", HtmlEscape(sReturn).c_str());
    const char szLetter[2] = {team.m_cLetter, '\0'};
    pPage->Printf("<input type=\"hidden\" name=\"letter\" value=\"%s\" />\n", HtmlEscape(szLetter).c_str());
    pPage->Printf("<input type=\"hidden\" name=\"eventid\" value=\"%d\" />\n", team.m_nEventId);
    pPage->Printf("<input type=\"hidden\" name=\"teamid\" value=\"%d\" />\n", team.m_nTeamId);

    pPage->Printf("<table cellpadding=\"0\" cellspacing=\"0\" align=\"center\">\n");
    pPage->Printf("<tr><td><div class=\"relayTeam\" id=\"heading\">%s %s<br>%s %s</div></td></tr>\n",
                  GetGenderName(*pMeet, pEvent->m_nGender, pMeet->m_nGenderWording, true),
                  HtmlEscape(pEvent->m_szName).c_str(), HtmlEscape(pTeam->m_szName).c_str(),
                  HtmlEscape(szLetter).c_str());
    char szMark[kMarkTextSize];
    pPage->Printf(
        "<tr><td><div class=\"seedMark\">Seed Mark: <input type=\"text\" name=\"seedmark\" id=\"seedmark\" "
        "size=\"10\" value=\"%s\" /></div></td></tr>\n",
        HtmlEscape(team.m_entry.m_markSeed.Format(szMark, kMarkTime, 0)).c_str());

    CDataArray<CAthlete*> aAll;
    pMeet->GetAthletesByName(aAll, &lock);
    CDataArray<CAthlete*> aCandidates;
    for (int i = 0; i < aAll.GetSize(); ++i)
        if (IsCandidate(pMeet, *pEvent, team, **aAll.GetAt(i))) aCandidates.Add(*aAll.GetAt(i), &lock);
    const int nLegs = RelayLegCount(*pEvent);
    for (int i = 0; i < nLegs; ++i) WriteLeg(pMeet, pPage, team, i, nLegs, aCandidates, &lock);

    pPage->Printf("<tr><td><div class=\"bottomLine\">");
    WriteHelpIcon(pPage, "Edit Relay Team");
    pPage->Printf(
        " <input type=\"button\" value=\"Save\" onclick=\"save();\" />"
        " <input type=\"button\" value=\"Cancel\" onclick=\"window.location.href='%s';\" /></div></td></tr>\n",
        HtmlEscape(ScriptEscape(sReturn)).c_str());
    pPage->Printf("</table>\n");
    pPage->Printf(
        "<input type=\"hidden\" name=\"action\" id=\"action\" value=\"none\" />\n"
        "<input type=\"hidden\" name=\"runnerid\" id=\"runnerid\" value=\"none\" />\n"
        "</form>\n</body>\n</html>\n");
    return nullptr;
}

const char* OnGetEditRelayTeam(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // the page changes nothing
    const char* szId = pArgs->Get("relayteamid");
    // -1 is a move's unsaved copy, which lives only inside the move's answer.
    if (!szId || !*szId) return kNoRelayTeam;
    const int nId = TextToInt(szId);
    CRelayTeam teamNew;
    const CRelayTeam* pTeam = &teamNew;
    if (nId == 0) {
        teamNew.m_nEventId = GetIntArg(pArgs, "eventid", 0);
        teamNew.m_nTeamId = GetIntArg(pArgs, "teamid", 0);
        // A new relay team only for a relay event.
        const CEvent* pEvent = pMeet->GetEvent(teamNew.m_nEventId, &lock);
        if (!pEvent || !pEvent->IsType(ET_RELAY)) return kNoEvent;
        teamNew.m_cLetter = pMeet->GetNextRelayLetter(teamNew.m_nEventId, teamNew.m_nTeamId, &lock);
    } else {
        pTeam = pMeet->GetRelayTeam(nId, &lock);
        if (!pTeam) return kNoRelayTeam;
    }
    return WriteEditRelayTeamPage(pMeet, pPage, *pTeam, pTeam->m_nId, pArgs->Get("return"), &lock);
}

const char* OnPostEditRelayTeam(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    const int nId = GetIntArg(pArgs, "relayteamid", 0);
    const char* szAction = pArgs->Get("action");
    const bool bUp = szAction && strcasecmp(szAction, "moveup") == 0;
    const bool bDown = szAction && strcasecmp(szAction, "movedown") == 0;

    // The team being worked on: a copy for a move, the stored team for a
    // save, or a new team that is added only once the save can succeed.
    CRelayTeam* pStored = nId > 0 ? pMeet->GetRelayTeam(nId, &lock) : nullptr;
    CRelayTeam team;
    if (pStored) {
        team = *pStored;
    } else {
        team.m_cLetter = PostedLetter(pArgs->Get("letter"));
        team.m_nEventId = GetIntArg(pArgs, "eventid", 0);
        team.m_nTeamId = GetIntArg(pArgs, "teamid", 0);
    }
    const CEvent* pEvent = pMeet->GetEvent(team.m_nEventId, &lock);
    if (!pEvent || (!pStored && !pEvent->IsType(ET_RELAY))) return kNoEvent;
    const int nLegs = RelayLegCount(*pEvent);
    TakeRunners(pMeet, team, pArgs, nLegs, &lock);
    const char* szSeed = pArgs->Get("seedmark");
    if (!szSeed) return kNoSeedMark;
    CMark markSeed;
    if (!markSeed.Parse(szSeed, kMarkTime, *pMeet)) markSeed = CMark();
    team.m_entry.m_markSeed = markSeed;

    if (bUp || bDown) {
        if (const char* szLeg = pArgs->Get("runnerid")) {
            const int nLeg = IntOfText(szLeg, -1, counts::kMaxRelayLegs);
            const int nOther = bUp ? nLeg - 1 : nLeg + 1;
            if (nLeg >= 0 && nLeg < nLegs && nOther >= 0 && nOther < nLegs)
                std::swap(team.m_anMembers[nLeg], team.m_anMembers[nOther]);
        }
        // The page keeps the posted id, so that the later save finds the
        // stored team; nothing of the move is stored.
        return WriteEditRelayTeamPage(pMeet, pPage, team, nId, pArgs->Get("return"), &lock);
    }

    if (pStored) {
        // A stored team keeps its letter, event and team.
        for (int i = 0; i < nLegs; ++i) pStored->m_anMembers[i] = team.m_anMembers[i];
        pStored->m_entry.m_markSeed = team.m_entry.m_markSeed;
    } else {
        if (!pMeet->GetTeam(team.m_nTeamId, &lock)) return kNoTeam;
        // Two pages that add a team at once were both offered the same
        // letter: the second takes the next one.
        if (team.m_cLetter && pMeet->HasRelayLetter(team.m_nEventId, team.m_nTeamId, team.m_cLetter, &lock))
            team.m_cLetter = 0;
        team.m_nId = 0;
        if (!pMeet->AddRelayTeam(team, &lock)) return kNoRelayTeam;
        GetApp().UpdateLynxEvents(RelayTeamsChange(pMeet, team.m_nEventId, team.m_nTeamId, &lock));
    }
    // A stored team's runners and seed mark show in no timing file.
    GetApp().SetModified();
    return KeepAnswer(pArgs, SafeReturnTarget(pArgs->Get("return")));
}

const char* OnGetDeleteRelayTeam(CWebBuffer*, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    const char* szId = pArgs->Get("relayteamid");
    const CRelayTeam* pTeam = szId ? pMeet->GetRelayTeam(TextToInt(szId), &lock) : nullptr;
    // Its rows go, and the letters of its team's others in the event.
    const SLynxChange change =
        pTeam ? RelayTeamsChange(pMeet, pTeam->m_nEventId, pTeam->m_nTeamId, &lock) : SLynxChange();
    if (szId && pMeet->DeleteRelayTeam(TextToInt(szId), &lock) == 1) {
        GetApp().SetModified();
        GetApp().UpdateLynxEvents(change);
    }
    return KeepAnswer(pArgs, SafeReturnTarget(pArgs->Get("return")));
}
