// The team editor page, its save, team-wide scratching and the combine of
// two teams.
#include "pages/setup/team_editor.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/comparators.h"
#include "core/database.h"
#include "core/recordimage.h"
#include "core/textutil.h"
#include "rules/keptscoring.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

constexpr const char kNotFound[] = "/error.html?error=Team+ID+Not+Found.";
constexpr const char kScratch[] = "Scratch Entire Team";
constexpr const char kUnscratch[] = "Unscratch Entire Team";

// One text box of the form: its label, argument name, the team's field
// with its width, and how many characters the editor takes into it.
struct STextField {
    const char* szLabel;
    const char* szName;
    char* (*pField)(CTeam&);
    size_t nWidth;
    size_t nTaken;
};
const STextField kTextFields[] = {
    {"Full Team Name", "name", [](CTeam& t) { return t.m_szName; }, sizeof(CTeam::m_szName), 31},
    {"Short Team Name", "short", [](CTeam& t) { return t.m_szShortName; }, sizeof(CTeam::m_szShortName), 15},
    {"Abbreviation", "abb", [](CTeam& t) { return t.m_szAbbrev; }, sizeof(CTeam::m_szAbbrev), 7},
    {"Coach Name", "coach", [](CTeam& t) { return t.m_szCoach; }, sizeof(CTeam::m_szCoach), 31},
    {"City", "city", [](CTeam& t) { return t.m_szCity; }, sizeof(CTeam::m_szCity), 31},
    {"State", "state", [](CTeam& t) { return t.m_szState; }, sizeof(CTeam::m_szState), 7},
};

constexpr const char* kEditorScript = R"JS(<script type="text/javascript">
function submitScratch(szQuestion, szAction)
{
	if (!confirm(szQuestion))
		return;
	document.myForm.scratch.value = szAction;
	document.myForm.submit();
}

function scratchTeam()
{
	submitScratch("Are you sure you want to scratch the entire team?", "Scratch Entire Team");
}

function unscratchTeam()
{
	submitScratch("Are you sure you want to unscratch the entire team?", "Unscratch Entire Team");
}
</script>
)JS";

bool IsGiven(const char* szValue) { return szValue != nullptr && *szValue != '\0'; }

// The team to show or save: the stored team for an id above 0 (null when
// there is none), else the caller's new team.
CTeam* FindEditedTeam(CDatabase* pMeet, int nId, CTeam* pNew, CLock* pLock) {
    return nId > 0 ? pMeet->GetTeam(nId, pLock) : pNew;
}

void WriteTextRows(CWebBuffer* pPage, CTeam& team) {
    for (const STextField& field : kTextFields)
        pPage->Printf(
            "<tr><td>%s</td><td><input type=\"text\" name=\"%s\" size=\"35\" maxlength=\"%zu\" value=\"%s\" /></td>"
            "</tr>\n",
            field.szLabel, field.szName, field.nTaken, HtmlEscape(field.pField(team)).c_str());
    pPage->Printf(
        "<tr><td>Non-Scoring</td><td><input type=\"checkbox\" name=\"nonscore\"%s /></td></tr>\n",
        team.m_nNonScoring ? " checked=\"checked\"" : "");
}

void WriteStats(CDatabase* pMeet, CWebBuffer* pPage, int nTeamId, CLock* pLock) {
    // A new team has no athletes yet (id 0 would count the unattached ones).
    int nAthletes = 0, nRegistered = 0, nEntries = 0, nScratched = 0;
    if (nTeamId > 0) CountTeamEntries(pMeet, nTeamId, &nAthletes, &nRegistered, &nEntries, &nScratched, pLock);
    pPage->Printf("<fieldset><legend>Stats ");
    WriteHelpIcon(pPage, "Edit Team- Stats");
    pPage->Printf(
        "</legend>\n<table>\n"
        "<tr><td>Total Athletes:</td><td id=\"totalAthletes\">%d</td></tr>\n"
        "<tr><td>Athletes Registered:</td><td id=\"registered\">%d</td></tr>\n"
        "<tr><td>Participations:</td><td id=\"participations\">%d</td></tr>\n"
        "<tr><td>Scratched:</td><td id=\"scratched\">%d</td></tr>\n"
        "</table>\n</fieldset>\n",
        nAthletes, nRegistered, nEntries, nScratched);
}

// Cancel goes back to the list with its filters when all three were given.
std::string CancelTarget(const CWebParams* pArgs) {
    const char* szGender = pArgs->Get("fg");
    const char* szDivision = pArgs->Get("fd");
    const char* szTeam = pArgs->Get("ft");
    if (!IsGiven(szGender) || !IsGiven(szDivision) || !IsGiven(szTeam)) return "/athletelist.html";
    char szTarget[96];
    snprintf(szTarget, sizeof szTarget, "/athletelist.html?fg=%d&fd=%d&ft=%d", TextToInt(szGender),
             TextToInt(szDivision), TextToInt(szTeam));
    return szTarget;
}

void SetEntriesScratched(CDatabase* pMeet, int nTeamId, int nScratched, CLock* pLock) {
    CLock lock(pLock);
    int nCursor = -1;
    for (CAthlete* p = pMeet->GetFirstAthlete(&nCursor, &lock); p; p = pMeet->GetNextAthlete(&nCursor, &lock)) {
        if (p->m_nTeamId != nTeamId) continue;
        for (int i = 0; i < p->m_aEntries.GetSize(); ++i) p->m_aEntries.GetAt(i)->m_nScratched = nScratched;
    }
    // Only seeding takes scratches into the rounds the timing files show.
    GetApp().SetModified();
}

// The non-scoring checkbox: "on" (a ticked box), or a word whose first
// letter says true (t, x) or not.
int NonScoringValue(const char* szValue) {
    if (!szValue) return 0;
    if (strcasecmp(szValue, "on") == 0) return 1;
    switch (*szValue) {
        case 't': case 'T': case 'x': case 'X': return 1;
        default: return 0;
    }
}

// The athlete list after a save: with the posted filters and the team
// (0 for a team that was new) when gender and division were given.
std::string SaveTarget(const CWebParams* pArgs, int nTeamId) {
    const char* szGender = pArgs->Get("fg");
    const char* szDivision = pArgs->Get("fd");
    if (!IsGiven(szGender) || !IsGiven(szDivision)) return "/AthleteList.html";
    char szTarget[96];
    snprintf(szTarget, sizeof szTarget, "/AthleteList.html?fg=%d&fd=%d&ft=%d", TextToInt(szGender),
             TextToInt(szDivision), nTeamId);
    return szTarget;
}

// The first other team, in name order, with the same full name and
// abbreviation (ignoring case).  The unattached team is never one: it
// cannot take another team's athletes.
const CTeam* FindDuplicate(CDatabase* pMeet, const CTeam& team, CLock* pLock) {
    CDataArray<CTeam*> aTeams = pMeet->GetSortedTeams(CompareTeamByName, pMeet, pLock);
    for (int i = 0; i < aTeams.GetSize(); ++i) {
        const CTeam* p = *aTeams.GetAt(i);
        if (p->m_nId == team.m_nId || p->m_nId == 0) continue;
        if (strcasecmp(p->m_szName, team.m_szName) == 0 && strcasecmp(p->m_szAbbrev, team.m_szAbbrev) == 0)
            return p;
    }
    return nullptr;
}

// The prompt first tells of the texts the save cut, when there are any.
void WriteCombinePrompt(CWebBuffer* pPage, const CTeam& team, const CTeam& other, const std::string& sTarget,
                        const CCutTexts& cuts) {
    WritePageHead(pPage);
    pPage->Printf(
        "<script type=\"text/javascript\" src=\"ajax.js\"></script>\n"
        "<script type=\"text/javascript\">\n");
    if (!cuts.empty()) pPage->Printf("alert(\"%s\");\n", ScriptEscape(CutTextsNote(cuts)).c_str());
    pPage->Printf(
        "if (confirm(\"There is a duplicated team\\n\\\"%s\\\" (%s)\\nWould you like to combine these two teams?\"))\n"
        "\tijaxFunction(\"GET\", \"CombineTeams.html?team2=%d&team1=%d\", null);\n"
        "location.href = \"%s\";\n"
        "</script>\n</head>\n<body>\n</body>\n</html>\n",
        ScriptEscape(team.m_szName).c_str(), ScriptEscape(team.m_szAbbrev).c_str(), team.m_nId, other.m_nId,
        ScriptEscape(sTarget).c_str());
}

}  // namespace

void SetTeamEntriesFlag(CDatabase* pMeet, int nTeamId, CLock* pLock) { SetEntriesScratched(pMeet, nTeamId, 1, pLock); }

void ClearTeamEntriesFlag(CDatabase* pMeet, int nTeamId, CLock* pLock) {
    SetEntriesScratched(pMeet, nTeamId, 0, pLock);
}

const char* OnGetEditTeam(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // the page changes nothing
    const int nId = GetIntArg(pArgs, "id", 0);
    CTeam teamNew;
    CTeam* pTeam = FindEditedTeam(pMeet, nId, &teamNew, &lock);
    if (!pTeam) return kNotFound;

    pPage->Printf(
        "<html>\n<head>\n<title>Edit Team - %s</title>\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"/main.css\" />\n%s</head>\n<body>\n",
        HtmlTextEscape(pTeam->m_szName).c_str(), kEditorScript);
    pPage->Printf("<h2>Edit Team ");
    WriteHelpIcon(pPage, "Edit Team");
    pPage->Printf("</h2>\n<form name=\"myForm\" id=\"myForm\" method=\"post\" action=\"/editteam.html\">\n");
    pPage->Printf("<input type=\"hidden\" name=\"scratch\" value=\"none\" />\n");
    pPage->Printf("<input type=\"hidden\" name=\"id\" value=\"%d\" />\n", pTeam->m_nId);
    for (const char* szName : {"fg", "fd"})
        if (IsGiven(pArgs->Get(szName)))
            pPage->Printf("<input type=\"hidden\" name=\"%s\" value=\"%d\" />\n", szName,
                          TextToInt(pArgs->Get(szName)));
    pPage->Printf("<table>\n");
    WriteTextRows(pPage, *pTeam);
    pPage->Printf("</table>\n<p>\n");
    pPage->Printf("<input type=\"button\" value=\"%s\" onclick=\"scratchTeam();\" /> ", kScratch);
    WriteHelpIcon(pPage, "Edit Team- Scratch Entire Team");
    pPage->Printf("<br />\n<input type=\"button\" value=\"%s\" onclick=\"unscratchTeam();\" /> ", kUnscratch);
    WriteHelpIcon(pPage, "Edit Team- Unscratch Entire Team");
    pPage->Printf("\n</p>\n");
    WriteStats(pMeet, pPage, pTeam->m_nId, &lock);
    pPage->Printf(
        "<p><input type=\"button\" value=\"Cancel\" onclick=\"window.location.href='%s';\" />\n"
        "<input type=\"submit\" name=\"save\" value=\"Save\" /></p>\n</form>\n</body>\n</html>\n",
        CancelTarget(pArgs).c_str());
    return nullptr;
}

const char* OnPostEditTeam(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    const int nId = GetIntArg(pArgs, "id", 0);
    CTeam teamNew;
    CTeam* pTeam = FindEditedTeam(pMeet, nId, &teamNew, &lock);
    if (!pTeam) return kNotFound;

    // A new team's form has nobody to scratch (id 0 is the unattached team).
    if (const char* szScratch = pArgs->Get("scratch")) {
        const bool bScratch = strcasecmp(szScratch, kScratch) == 0;
        if (bScratch || strcasecmp(szScratch, kUnscratch) == 0) {
            if (nId > 0) {
                if (bScratch)
                    SetTeamEntriesFlag(pMeet, nId, &lock);
                else
                    ClearTeamEntriesFlag(pMeet, nId, &lock);
            }
            return "/athletelist.html";
        }
    }

    // The timing files show a team by its name and abbreviation only.
    const std::string sNameBefore = pTeam->m_szName;
    const std::string sAbbrevBefore = pTeam->m_szAbbrev;
    // Texts longer than the editor takes are cut, and the answer says so.
    CCutTexts cuts;
    for (const STextField& field : kTextFields) {
        const char* szValue = pArgs->Get(field.szName);
        if (!szValue) continue;
        char* pField = field.pField(*pTeam);
        // A longer name that came with an imported meet and was posted back
        // unchanged stays whole.
        if (strcmp(pField, szValue) == 0) continue;
        TakeFieldText(szValue, field.szLabel, pField, field.nWidth, field.nTaken, cuts);
    }
    const int nNonScoringBefore = pTeam->m_nNonScoring;
    const bool bTimingTexts = strcmp(pTeam->m_szName, sNameBefore.c_str()) != 0 ||
                              strcmp(pTeam->m_szAbbrev, sAbbrevBefore.c_str()) != 0;
    pTeam->m_nNonScoring = NonScoringValue(pArgs->Get("nonscore"));
    const std::string sTarget = SaveTarget(pArgs, pTeam->m_nId);

    const bool bNew = pTeam == &teamNew;
    if (bNew) {
        pTeam = pMeet->AddTeam(teamNew, &lock);
        if (!pTeam) return "/error.html?error=Unable+to+add+team+to+database";
    } else {
        // Only the rounds with a row of the team score again, and only when
        // it starts or stops scoring.
        NoteTeamEdit(pMeet, *pTeam, nNonScoringBefore, &lock);
        lock.DeclareChangesNoted();
    }
    GetApp().SetModified();
    // A new team is in no file yet; an edit rewrites the lines of the
    // team's athletes and relay teams only when what they show changed.
    if (!bNew && bTimingTexts) GetApp().UpdateLynxEvents(SLynxChange::Team(pTeam->m_nId));

    if (const CTeam* pOther = FindDuplicate(pMeet, *pTeam, &lock)) {
        WriteCombinePrompt(pPage, *pTeam, *pOther, sTarget, cuts);
        return nullptr;
    }
    if (!cuts.empty()) {
        WriteCutTextsPage(pPage, cuts, sTarget.c_str());
        return nullptr;
    }
    return KeepAnswer(pArgs, sTarget);
}

const char* OnGetCombineTeams(CWebBuffer*, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    const int nKept = GetIntArg(pArgs, "team1", 0);
    const int nMerged = GetIntArg(pArgs, "team2", 0);
    if (nKept <= 0 || nMerged <= 0 || nKept == nMerged) return nullptr;
    if (!pMeet->GetTeam(nKept, &lock) || !pMeet->GetTeam(nMerged, &lock)) return nullptr;
    if (pMeet->MergeTeam(nKept, nMerged, &lock) != 0) return nullptr;
    GetApp().SetModified();
    // The merged team's athletes and relay teams are the kept team's now.
    GetApp().UpdateLynxEvents(SLynxChange::Team(nKept));
    return nullptr;
}
