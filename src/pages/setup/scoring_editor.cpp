// The scoring tables editor and its save.
#include "pages/setup/scoring_editor.h"

#include <strings.h>

#include "core/database.h"
#include "pages/setup/scoring_editor_js.h"
#include "web/appservices.h"
#include "web/htmlhelper.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// Serves the form for a meet's scoring settings and stores what it posts. OnGetEditScoring writes
// the controls from the CDatabase members, then a closing script that checks the stored radio
// choices and sets up the two points tables. OnPostEditScoring reads the same fields back into the
// same members, each call holding one CLock from its first access to its last. The two halves are
// joined only by the field names, such as "type", "place0" or "relayPlace0", so a name changed in
// one must be changed in the other.
constexpr int kPlaces = CMeet::kPointPlaces;
constexpr int kMaxIndividualScorers = 10;
constexpr int kMaxRelayScorers = 6;

// One radio row of a choice group: its value and its caption lines.
struct SChoice {
    const char* szCaption;
    const char* szSecondLine;  // null for none
};

// The position in the table is the value that is posted and stored in m_nScoringType, so moving or
// removing a row changes what an existing meet's number means. Captions go to the page unescaped,
// which is why they spell out "&amp;".
constexpr SChoice kScoringTypes[] = {{"None", nullptr},
                                     {"Male / Female / Male &amp; Female", nullptr},
                                     {"Male &amp; Female", nullptr},
                                     {"Male / Female / Male &amp; Female", "By Division"},
                                     {"Male &amp; Female", "By Division"}};
// The position is the stored m_nDivisionType here too: 1 is "Divisions by Athlete", the value the
// relay editor compares with when it filters runners by division.
constexpr SChoice kDivisionTypes[] = {
    {"Divisions by Event", nullptr}, {"Divisions by Athlete", nullptr}, {"Age Divisions", nullptr}};
constexpr SChoice kGenderTypes[] = {{"Men's / Women's", nullptr}, {"Boy's / Girl's", nullptr}};

// Takes the array by reference so that its length is deduced; a pointer would not compile. A
// choice added to a table thus reaches both the radio rows and the range test in CheckChoice.
template <int N>
constexpr int CountOf(const SChoice (&)[N]) {
    return N;
}

// Leaves the fieldset and its table open: the caller writes table rows next and ends with
// CloseFieldset.
void OpenFieldset(CWebBuffer* pPage, int nWidth, const char* szLegend, const char* szTopic) {
    pPage->Printf("<fieldset style=\"width: %dpx\">\n<legend>%s ", nWidth, szLegend);
    WriteHelpIcon(pPage, szTopic);
    pPage->Printf("</legend>\n<table>\n");
}

void CloseFieldset(CWebBuffer* pPage) { pPage->Printf("</table>\n</fieldset>\n<br />\n"); }

// Writes the buttons unchecked, with values counting up from 0 in page order. CheckChoice depends
// on that order when it picks a button by index.
void WriteChoices(CWebBuffer* pPage, const char* szName, const SChoice* aChoices, int nChoices) {
    for (int i = 0; i < nChoices; ++i) {
        pPage->Printf("<tr><td><input type=\"radio\" name=\"%s\" value=\"%d\" /></td><td>%s", szName, i,
                      aChoices[i].szCaption);
        if (aChoices[i].szSecondLine) pPage->Printf("<br />%s", aChoices[i].szSecondLine);
        pPage->Printf("</td></tr>\n");
    }
}

// "All" (0), then 1 to nMax; the stored value's option is selected.
void WriteLimitSelect(CWebBuffer* pPage, const char* szName, int nMax, int nStored) {
    pPage->Printf("<select name=\"%s\">\n", szName);
    pPage->Printf("<option value=\"0\"%s>All</option>\n", nStored == 0 ? " selected" : "");
    for (int i = 1; i <= nMax; ++i)
        pPage->Printf("<option value=\"%d\"%s>%d</option>\n", i, nStored == i ? " selected" : "", i);
    pPage->Printf("</select>");
}

// The 150 rows of a points table.  The relay inputs carry the individual
// inputs' ids, as they always have; the script finds them by name.
void WritePointRows(CWebBuffer* pPage, const float* afPoints, const char* szLine, const char* szInput,
                    const char* szCheck) {
    // Ids and names count from 0 while the caption counts from 1: i = 0 gives the input "place0"
    // captioned "1.". The value is printed without decimals, matching the whole numbers TakePoints
    // reads.
    for (int i = 0; i < kPlaces; ++i)
        pPage->Printf(
            "<tr id=\"%s%d\"><td>%d.</td><td><input type=\"text\" size=\"5\" name=\"%s%d\" id=\"place%d\" "
            "value=\"%1.0f\" onchange=\"%s(this.value, %d);\" /></td></tr>\n",
            szLine, i, i + 1, szInput, i, i, static_cast<double>(afPoints[i]), szCheck, i);
}

// The index after the last place worth points; 1 when none is.
int ShownRows(const float* afPoints) {
    // Points 10, 8, 6 and then zeros leave nLast at 2 and return 3, the index of the first empty
    // row. The scan runs to the end of the table, so a zero between two scoring places does not
    // stop it.
    int nLast = 0;
    for (int i = 0; i < kPlaces; ++i)
        if (afPoints[i] != 0.0f) nLast = i;
    return nLast + 1;
}

// Writes a script line, not markup, so the caller must have a script element open, placed after
// the form whose buttons it names. The value serves as the index into the radio group.
void CheckChoice(CWebBuffer* pPage, const char* szName, int nValue, int nChoices) {
    // A stored value outside the choices checks nothing.
    if (nValue >= 0 && nValue < nChoices)
        pPage->Printf("document.mainForm.%s[%d].checked = true;\n", szName, nValue);
}

// A field that was not posted leaves the setting alone. A browser posts nothing for a radio group
// with no button checked, so a stored type that CheckChoice could not show survives a save.
void TakeInt(const CWebParams* pArgs, const char* szName, int32_t* pnValue) {
    if (pArgs->Get(szName)) *pnValue = GetIntArg(pArgs, szName, 0);
}

// A points table: each place as posted (a whole number), kept when not
// posted; from the first place worth 0 on, every place is 0.
void TakePoints(const CWebParams* pArgs, const char* szInput, float* afPoints) {
    // Posted values 10, 8, 0, 5 store 10 and 8; the 0 sets bEnded, and the 5 is never read because
    // that place and the later ones are cleared.
    bool bEnded = false;
    for (int i = 0; i < kPlaces; ++i) {
        if (bEnded) {
            afPoints[i] = 0.0f;
            continue;
        }
        // The longest name, "relayPlace149" for 150 places, takes 14 bytes with its terminator.
        char szName[32];
        snprintf(szName, sizeof(szName), "%s%d", szInput, i);
        if (pArgs->Get(szName)) afPoints[i] = static_cast<float>(GetIntArg(pArgs, szName, 0));
        // Tests the value now in the table, not the posted text, so a place that was not posted
        // and already holds 0 ends the table as well.
        bEnded = afPoints[i] == 0.0f;
    }
}

}  // namespace

const char* OnGetEditScoring(CWebBuffer* pPage, CWebParams*, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // the page changes nothing
    WritePageHead(pPage);
    pPage->Printf("<script type=\"text/javascript\">\n%s</script>\n</head>\n<body>\n", kScoringEditorJs);
    pPage->Printf("<form name=\"mainForm\" method=\"post\" action=\"EditScoring.html\">\n");

    OpenFieldset(pPage, 325, "Scoring Type", "Edit Scoring- Scoring Type");
    WriteChoices(pPage, "type", kScoringTypes, CountOf(kScoringTypes));
    CloseFieldset(pPage);
    OpenFieldset(pPage, 325, "Division Type", "Edit Scoring- Division Type");
    WriteChoices(pPage, "divisiontype", kDivisionTypes, CountOf(kDivisionTypes));
    CloseFieldset(pPage);
    OpenFieldset(pPage, 325, "Gender Type", "Edit Scoring- Gender Type");
    WriteChoices(pPage, "gendertype", kGenderTypes, CountOf(kGenderTypes));
    CloseFieldset(pPage);

    OpenFieldset(pPage, 300, "Scoring Values", "Edit Scoring- Scoring Values");
    pPage->Printf("<tr><td>Scoring per Team</td><td>");
    WriteLimitSelect(pPage, "iScoringIndiPerTeam", kMaxIndividualScorers, pMeet->m_nScoringIndiPerTeam);
    pPage->Printf("</td></tr>\n<tr><td>Place</td><td>Individual Event Scoring Values</td></tr>\n"
                  "<tr><td colspan=\"2\"><hr /></td></tr>\n");
    WritePointRows(pPage, pMeet->m_afPlacePoints, "line", "place", "checkValue");
    CloseFieldset(pPage);

    OpenFieldset(pPage, 300, "Relay Scoring", "Edit Scoring- Relay Scoring");
    pPage->Printf("<tr><td>Scoring Relays per Team</td><td>");
    WriteLimitSelect(pPage, "ScoringRelaysPerTeam", kMaxRelayScorers, pMeet->m_nScoringRelaysPerTeam);
    pPage->Printf("</td></tr>\n<tr><td colspan=\"2\"><input type=\"checkbox\" name=\"userelayscores\" "
                  "id=\"UseTeamScores\"%s /> Use Separate Scoring Values for Relays</td></tr>\n",
                  pMeet->m_nUseRelayPoints ? " checked" : "");
    pPage->Printf("<tr><td>Place</td><td>Relay Event Scoring Values</td></tr>\n"
                  "<tr><td colspan=\"2\"><hr /></td></tr>\n");
    WritePointRows(pPage, pMeet->m_afRelayPlacePoints, "relayLine", "relayPlace", "checkRelayValue");
    CloseFieldset(pPage);

    pPage->Printf("<input type=\"submit\" value=\"Save\" />\n</form>\n<script type=\"text/javascript\">\n");
    // These lines run as the page loads and look up form elements, so they have to follow the
    // closing form tag.
    CheckChoice(pPage, "type", pMeet->m_nScoringType, CountOf(kScoringTypes));
    CheckChoice(pPage, "divisiontype", pMeet->m_nDivisionType, CountOf(kDivisionTypes));
    CheckChoice(pPage, "gendertype", pMeet->m_nGenderWording, CountOf(kGenderTypes));
    // The arguments are those of the inputs' onchange, the value and then the row. With 10, 8, 6
    // stored the call is checkValue(0, 3), as if the first empty row had just been set to 0.
    pPage->Printf("checkValue(0, %d);\ncheckRelayValue(0, %d);\n</script>\n</body>\n</html>\n",
                  ShownRows(pMeet->m_afPlacePoints), ShownRows(pMeet->m_afRelayPlacePoints));
    return nullptr;
}

const char* OnPostEditScoring(CWebBuffer*, CWebParams* pArgs, CDatabase* pMeet) {
    // Scoring reads these on other threads: a half-stored table must not
    // reach it.
    CLock lock(nullptr, -1);
    TakeInt(pArgs, "type", &pMeet->m_nScoringType);
    TakeInt(pArgs, "divisiontype", &pMeet->m_nDivisionType);
    // Has to be read before the next line overwrites the member; the comparison at the end decides
    // whether the timing files need an update.
    const int nWordingBefore = pMeet->m_nGenderWording;
    TakeInt(pArgs, "gendertype", &pMeet->m_nGenderWording);
    TakeInt(pArgs, "ScoringRelaysPerTeam", &pMeet->m_nScoringRelaysPerTeam);
    TakeInt(pArgs, "iScoringIndiPerTeam", &pMeet->m_nScoringIndiPerTeam);
    TakePoints(pArgs, "place", pMeet->m_afPlacePoints);
    // A browser posts nothing for an unchecked box and "on" for a checked one without a value
    // attribute. Absence therefore means off here, unlike the other settings, where it means
    // unchanged.
    const char* szUseRelay = pArgs->Get("userelayscores");
    pMeet->m_nUseRelayPoints = szUseRelay && strcasecmp(szUseRelay, "on") == 0 ? 1 : 0;
    // Taken whether or not the flag is on, so the relay points are kept while the separate table
    // is switched off.
    TakePoints(pArgs, "relayPlace", pMeet->m_afRelayPlacePoints);
    GetApp().SetModified();
    // The timing system's event and schedule files name the events with
    // their gender words.
    if (pMeet->m_nGenderWording != nWordingBefore)
        GetApp().UpdateLynxEvents(SLynxChange::Whole(kLynxEventFiles));
    return "/SetupMeet.html";
}
