// The athlete editor page and the older form.
#include "pages/setup/athlete_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "core/database.h"
#include "core/markformat.h"
#include "core/textutil.h"
#include "core/vocabulary.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The registration sections of the editor, in page order.
struct SSection {
    // Event type bits, joined by "or", that GetEventRoundList takes to collect the events of the
    // section.
    int nMask;
    const char* szTitle;
    // Handed to WriteSubTitleBar as its last argument, next to the title that is shown.
    const char* szTopic;
};
// The position in this table is the section number kept in SListedEvent, and the table's order is
// the order of the sections on the page. A new row is picked up by both loops through std::size.
constexpr SSection kSections[] = {
    {ET_RUNNING | ET_RELAY, "Running Events Registration", "Edit Athlete- Running Events Registration"},
    {ET_HORIZONTAL | ET_VERTICAL, "Field Events Registration", "Edit Athlete- Field Events Registration"},
    {ET_COMBINED, "Combined Events Registration", "Edit Athlete- Combined Events Registration"},
    {ET_CROSS_COUNTRY, "Cross Country Registration", "Edit Athlete- Cross Country Registration"},
    {ET_ROAD, "Road Race Registration", "Edit Athlete- Road Race Registration"},
};

constexpr const char* kSubTitleStyles = R"HTML(<style type="text/css">
.titleSubBig { background-image: url(Images/subbig.gif); height: 30px; width: 250px; }
.titleSubMid { background-image: url(Images/submid.GIF); height: 30px; width: 25px; }
.titleSubSmall { background-image: url(Images/subsmall.gif); height: 30px; }
</style>
)HTML";

// Works on parallel arrays: entry i of iEventIds, iGenders and iDivisions describes the row "line"
// + i. They start empty and WriteEntryLines replaces them further down the page. The variable
// bDivisionByAthlete is not declared here, so the page must write it first. An event of gender 3
// fits both genders, and division 0 on either side fits every division. A checked event that no
// longer fits stays visible with a red label, so a registration cannot vanish from view when the
// gender or division is changed.
constexpr const char* kEditorScript = R"JS(<script type="text/javascript">
var iEventIds = new Array();
var iGenders = new Array();
var iDivisions = new Array();
var iEventCount = 0;
var iAthleteGender = 0;
var iAthleteDivision = 0;
var bValidateBib = true;

function ToggleEventLines()
{
	var oFemale = document.getElementById("female");
	var oMale = document.getElementById("male");
	if (!oFemale || !oMale)
		return;
	iAthleteGender = oFemale.checked ? "1" : (oMale.checked ? "2" : "0");
	iAthleteDivision = document.getElementById("division").value;
	for (var i = 0; i < iEventCount; i++)
	{
		var oLine = document.getElementById("line" + i);
		var oCheck = document.getElementById("check" + iEventIds[i]);
		var oLabel = document.getElementById("event" + iEventIds[i]);
		var bDivision = !bDivisionByAthlete || iDivisions[i] == 0 || iDivisions[i] == iAthleteDivision ||
			iAthleteDivision == 0;
		var bGender = iGenders[i] == 3 || iGenders[i] == iAthleteGender;
		if (bDivision && bGender)
		{
			oLine.style.display = "";
			oLabel.style.color = "black";
		}
		else if (oCheck && oCheck.checked)
		{
			oLine.style.display = "";
			oLabel.style.color = "red";
		}
		else
			oLine.style.display = "none";
	}
}

function BirthdayBlur()
{
	validateBithday(document.getElementById("birthdate"), document.getElementById("age"));
}

function bibReturn(szReturn)
{
	bValidateBib = szReturn.toLowerCase().indexOf("red") < 0;
	document.getElementById("bibStatusDiv").innerHTML = "&nbsp;" + szReturn;
}

var nBibCheck = 0;

function VerifyBib(iAthleteId)
{
	// Every key asks again and the answers may come back in any order: only
	// the answer to the latest bib typed may show.
	var nCheck = ++nBibCheck;
	var szBib = document.getElementById("bib").value;
	ajaxFunction("GET", "VerifyBib.html?bib=" + encodeURIComponent(szBib) + "&athleteid=" + iAthleteId, null,
		function(szReturn) { if (nCheck == nBibCheck) bibReturn(szReturn); });
}

function UpdateLine(iEventId)
{
	var oCheck = document.getElementById("check" + iEventId);
	var oSeed = document.getElementById("seed" + iEventId);
	var oInfo = document.getElementById("info" + iEventId);
	var bChecked = oCheck != null && oCheck.checked;
	if (oSeed)
		oSeed.style.visibility = bChecked ? "visible" : "hidden";
	if (oInfo)
		oInfo.style.visibility = (bChecked || oCheck == null) ? "visible" : "hidden";
}

function SeedMarkBlur(iEventId, szType)
{
	var oSeed = document.getElementById("seed" + iEventId);
	if (oSeed.value == "")
	{
		oSeed.style.backgroundColor = "";
		oSeed.title = "";
		return;
	}
	getMarkInp(oSeed.value, szType, oSeed);
}

function AutoCap(obj)
{
	if (obj.value == "")
		return;
	ajaxFunction("GET", "AutoCap.html?text=" + encodeURIComponent(obj.value), null, function(szAnswer)
	{
		if (szAnswer != "")
			obj.value = szAnswer;
	});
}
</script>
)JS";

// Used both as keys of the request and as names of the hidden inputs. The order fixes which slot
// of the array each number lands in, and FilterQuery prints the slots in that order.
constexpr const char* kFilterNames[] = {"fg", "fd", "ft"};

// The three filters, as numbers, when each was given and is not empty.
bool GetFilters(const CWebParams* pArgs, int anFilters[3]) {
    // Stops at the first filter that is missing or empty, with the later slots left unset, so the
    // array may be read only after a true result.
    for (int i = 0; i < 3; ++i) {
        const char* szValue = pArgs->Get(kFilterNames[i]);
        if (!szValue || !*szValue) return false;
        anFilters[i] = IntOfText(szValue);
    }
    return true;
}

}  // namespace

// Builds the query that leads back to the same filtered list, with the athlete's id as "fa".
// Filters 1, 0 and 12 with athlete 57 give "?fg=1&fd=0&ft=12&fa=57". It is all or nothing: with
// one filter missing the result is empty and the link has no query at all.
std::string FilterQuery(const CWebParams* pArgs, int nAthleteId) {
    int anFilters[3];
    if (!GetFilters(pArgs, anFilters)) return "";
    // Four names with their signs take 16 characters and four 32-bit numbers at most 11 each, so
    // 60 characters and the terminator fit.
    char szQuery[96];
    snprintf(szQuery, sizeof(szQuery), "?fg=%d&fd=%d&ft=%d&fa=%d", anFilters[0], anFilters[1], anFilters[2],
             nAthleteId);
    return szQuery;
}

namespace {

// The filters the page was given, passed on as numbers.
void WriteHiddenFilters(CWebBuffer* pPage, const CWebParams* pArgs) {
    // Each filter is passed on by itself here, while FilterQuery needs all three.
    for (const char* szName : kFilterNames) {
        const char* szValue = pArgs->Get(szName);
        // An empty filter is left out, since a number written in its place would count as given
        // the next time GetFilters looks at it.
        if (szValue && *szValue)
            pPage->Printf("<input type=\"hidden\" name=\"%s\" value=\"%d\" />\n", szName, IntOfText(szValue));
    }
}

// The query stands inside a quoted script string within an attribute. It needs no escaping because
// FilterQuery prints nothing but fixed names and numbers.
void WriteCancelAndSave(CWebBuffer* pPage, const CWebParams* pArgs, int nAthleteId) {
    pPage->Printf(
        "<input type=\"button\" value=\"Cancel\" onclick=\"window.location.href='/athletelist.html%s';\" />\n"
        "<input type=\"submit\" name=\"submit\" value=\"Save\" />\n",
        FilterQuery(pArgs, nAthleteId).c_str());
}

// Tells the events whose marks are times. SeedBoxText, ReadSeedMark and the type given to the
// page's SeedMarkBlur all rest on this test, so what is shown, checked and saved follows one rule.
bool IsRunningOrRelay(const CEvent& event) { return event.IsType(ET_RUNNING | ET_RELAY); }

// The seed mark as the seed box shows it: the mark's own text; a distance
// of an event that is not timed gets its unit letter when the text shows
// none, so that the save reads it back in the same unit.
std::string SeedBoxText(const CEvent& event, const CMark& mark) {
    char szMark[kMarkTextSize];
    std::string s = mark.Format(szMark);
    // ReadSeedMark takes bare digits with a point as metric in a field event, so a distance in
    // another unit must carry its letter to survive a save without edits. A zero mark gets no
    // letter, which keeps text without a real mark from gaining a unit.
    if (!IsRunningOrRelay(event) && mark.m_nValue > 0 && !s.empty() && ClassifyMarkText(s.c_str(), 0) == 0)
        s += mark.GetTypeChar();
    return s;
}

// The events listed on the editor: the first round of each event of every
// section, hosts of a combined seeding left out.  An event of two sections
// comes twice.
struct SListedEvent {
    // Index into kSections.
    int nSection;
    // Not owned by the list; the callers use it under the lock they passed in.
    CEvent* pEvent;
};

// Gives the events section by section, each section in the order of the round list. Both the page
// and GetCheckboxEvents draw on it, so the boxes offered and the ids reported come from the same
// choice of events.
std::vector<SListedEvent> ListEditorEvents(CDatabase* pMeet, CLock* pLock) {
    std::vector<SListedEvent> aListed;
    for (int s = 0; s < static_cast<int>(std::size(kSections)); ++s) {
        CDataArray<SEventRound> aRounds;
        pMeet->GetEventRoundList(aRounds, kSections[s].nMask, pLock);
        for (int i = 0; i < aRounds.GetSize(); ++i) {
            const SEventRound& round = *aRounds.GetAt(i);
            // The list has an item for each round, so keeping just round 0 lets an event appear
            // once within a section.
            if (round.m_nRound != 0) continue;
            CEvent* pEvent = pMeet->GetEvent(round.m_nEventId, pLock);
            if (!pEvent || pEvent->m_bCombinedHost) continue;
            aListed.push_back({s, pEvent});
        }
    }
    return aListed;
}

// The relay team the athlete runs on in the event, as the info cell finds
// it: relay teams of this event for every round or round 0 that hold the
// athlete among their legs; the first with a row in round 0 wins, or the
// first found at all when round 0 is not seeded.
struct SRelayFind {
    // Null when the athlete is on no fitting team, in which case the other fields mean nothing.
    const CRelayTeam* pTeam = nullptr;
    // Counted from 0; the text shown adds 1.
    int nLeg = 0;
    // The team's row in round 0, or null when it has none.
    const CResult* pRow = nullptr;
};

SRelayFind FindAthleteRelayTeam(CDatabase* pMeet, const CEvent& event, int nAthleteId, bool bSeeded,
                                CLock* pLock) {
    SRelayFind found;
    // An athlete not stored yet has no id to look for, and an id of 0 must not be compared with
    // the leg slots.
    if (nAthleteId < 1) return found;
    // Slots past the event's number of legs are ignored: with 4 legs members 0 to 3 are searched.
    // The clamp keeps a wrong leg count from running the loop past the largest team or below zero.
    const int nLegs = std::clamp(event.m_nRelayLegs, 0, CRelayTeam::kMaxMembers);
    int nCursor = -1;
    for (CRelayTeam* p = pMeet->GetFirstRelayTeam(&nCursor, pLock); p;
         p = pMeet->GetNextRelayTeam(&nCursor, pLock)) {
        // Skips teams of other events and teams made for a later round; round 0 and negative
        // rounds pass.
        if (p->m_nEventId != event.m_nId || p->m_nRound >= 1) continue;
        int nLeg = -1;
        for (int i = 0; i < nLegs; ++i)
            if (p->m_anMembers[i] == nAthleteId) {
                // The first slot that holds the athlete counts, should the id stand in two of
                // them.
                nLeg = i;
                break;
            }
        if (nLeg < 0) continue;
        found.pTeam = p;
        found.nLeg = nLeg;
        // In a relay the row is looked up by the team's id, where other events use the athlete's
        // id.
        found.pRow = pMeet->FindRoundEntry(event.m_nId, 0, p->m_nId, pLock);
        // Before seeding there are no rows to wait for, so the first team is the answer. After
        // seeding a team without a row is passed over and the search goes on.
        if (found.pRow || !bSeeded) return found;
        // Clears the rejected team, so that running out of teams returns an empty find and not the
        // last one tried.
        found = SRelayFind();
    }
    return found;
}

// "Heat 2 / " (or "Section" or "Flight"): only when round 0 has more than
// one heat.
std::string HeatPart(CDatabase* pMeet, const CEvent& event, const char* szWord, const CResult& row,
                     CLock* pLock) {
    // Heats count from 0, so the next free number equals the number of heats. With a single heat
    // naming it would tell nothing. A row with m_nHeat 1 is shown as "Heat 2 / ".
    if (pMeet->GetNextHeatNumber(event.m_nId, 0, pLock) <= 1) return "";
    return std::string(szWord) + " " + std::to_string(row.m_nHeat + 1) + " / ";
}

// Holds a line break tag, so it must reach the page without escaping.
constexpr const char* kSeededWithout =
    "This event has already been seeded without this athlete.<br />To include this athlete, you must either "
    "reseed the event, or you can add the athlete manually using the seeding menu.";

// Neither this nor Blue escapes its text, because callers pass markup through them. Stored text
// has to be escaped before it gets here.
std::string Red(const std::string& s) { return "<font color=\"red\">" + s + "</font>"; }
std::string Blue(const std::string& s) { return "<font color=\"blue\">" + s + "</font>"; }

}  // namespace

// Returns finished HTML for the info cell of one event line. The tests run from the strongest
// statement to the weakest: left out of the seeding, scratched, then the place in the heat. Relays
// take a separate path, since there the athlete is found through a team and pEntry and pRow are
// not used for the text.
std::string EditorInfoText(CDatabase* pMeet, CEvent& event, const CAthlete& athlete, const CEntry* pEntry,
                           const CResult* pRow, CLock* pLock) {
    if (event.IsType(ET_CROSS_COUNTRY | ET_ROAD)) return "";
    const CRound* pRound = event.GetRound(0, pLock);
    const bool bSeeded = pRound && (pRound->m_nStatus & SRoundStatus::kSeeded);
    // A row in round 0 counts as entered even when the athlete has no entry for the event.
    const bool bEntered = pEntry || pRow;
    if (!event.IsType(ET_RELAY)) {
        // Must come before the tests for a scratch: a seeded round without entry and row means the
        // athlete was never in it.
        if (!bEntered && bSeeded) return Red(kSeededWithout);
        // Once the round is seeded, an entry that has no row is reported as scratched, whatever
        // its own flag says.
        if (bEntered && bSeeded && !pRow) return Red("Scratched");
        // The entry's own flag counts as well, before seeding and even when a row still exists.
        if (bEntered && pEntry && pEntry->m_nScratched) return Red("Scratched");
        if (!pRow) return "";
        // Lanes are stored from 0, so m_nLane 2 in a single flight reads "Position 3".
        if (event.IsType(ET_HORIZONTAL | ET_VERTICAL))
            return Blue(HeatPart(pMeet, event, "Flight", *pRow, pLock) + "Position " +
                        std::to_string(pRow->m_nLane + 1));
        // With one round there is nothing to qualify for, and the heats are called sections.
        if (event.IsType(ET_RUNNING))
            return Blue(HeatPart(pMeet, event, event.m_nRounds == 1 ? "Section" : "Heat", *pRow, pLock) +
                        "Lane " + std::to_string(pRow->m_nLane + 1));
        return "";
    }
    const SRelayFind found = FindAthleteRelayTeam(pMeet, event, athlete.m_nId, bSeeded, pLock);
    // FindAthleteRelayTeam may return a team without a row when round 0 is not seeded. Stopping
    // here for a seeded round without a row makes it valid to use found.pRow below.
    if (!found.pTeam || (bSeeded && !found.pRow)) return "";
    // A team without a letter holds a zero character, which becomes an empty text here and not a
    // null byte in the page.
    const std::string sRunner = "Runner " + std::to_string(found.nLeg + 1) + " on Relay-Team " +
                                HtmlEscape(std::string_view(&found.pTeam->m_cLetter, found.pTeam->m_cLetter ? 1 : 0));
    if (!bSeeded) return Blue(sRunner);
    // Gives for example "Heat 2 / Lane 4" and, on the next line, "Runner 3 on Relay-Team A".
    return Blue(HeatPart(pMeet, event, event.m_nRounds == 1 ? "Section" : "Heat", *found.pRow, pLock) + "Lane " +
                std::to_string(found.pRow->m_nLane + 1) + "<br />" + sRunner);
}

// Browsers send nothing for an unchecked box, so a post alone cannot tell a removed event from one
// that was never offered. This gives the ids of the events that have a box on the editor. Relays
// are left out because WriteEntryLine gives them none.
std::vector<int> GetCheckboxEvents(CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock);
    // An event listed in two sections must be handled once; the set drops the repeat and sorts the
    // ids.
    std::set<int> ids;
    for (const SListedEvent& listed : ListEditorEvents(pMeet, &lock))
        if (!listed.pEvent->IsType(ET_RELAY)) ids.insert(listed.pEvent->m_nId);
    return std::vector<int>(ids.begin(), ids.end());
}

// Reads the text of a seed box, the counterpart of SeedBoxText. It returns false for text that is
// no mark and writes to pMark only on success, so the caller's mark survives bad input. The text
// must not be null, since it goes straight into strchr and strspn.
bool ReadSeedMark(const CMeet& meet, const CEvent& event, const char* szText, CMark* pMark) {
    int nType = IsRunningOrRelay(event) ? kMarkTime : kMarkNone;
    // In a field event "5.25" has digits and a point but no unit, so it is read as metric. "18-6"
    // fails the character test and "525" has no point, so both go to Parse with no type set.
    // Events that are neither timed nor field events are not given a default unit.
    if (nType == kMarkNone && event.IsType(ET_HORIZONTAL | ET_VERTICAL) && ClassifyMarkText(szText, 0) == 0 &&
        strchr(szText, '.') != nullptr && strspn(szText, "0123456789. ") == strlen(szText))
        nType = kMarkMetric;
    // Parsed into a local mark, so that a failure below leaves the caller's value alone.
    CMark mark;
    if (!mark.Parse(szText, nType, meet)) return false;
    // A text that gave nothing must have said nothing.
    if (mark.m_nValue == 0 && strspn(szText, "0.:- ") != strlen(szText)) return false;
    *pMark = mark;
    return true;
}

namespace {

// The maxlength attribute of a box whose text goes into a fixed field: the
// characters the field holds (a meet text is Latin-1, a byte a character).
// Empty for a box without such a bound (0).
std::string MaxLength(size_t nField) {
    // One character is kept for the terminator: a field of 31 bytes gives maxlength 30. The size
    // must come from sizeof on the array itself, as sizeof on a pointer would give an unrelated
    // number.
    return nField > 0 ? " maxlength=\"" + std::to_string(nField - 1) + "\"" : std::string();
}

// Writes two cells, label and box. The value is escaped here, but the label and the event
// attributes go out as they stand, so a label taken from the meet must be escaped by the caller.
// The name doubles as the element id by which the page's script finds the box.
void WriteTextBox(CWebBuffer* pPage, const char* szLabel, const char* szName, const std::string& sValue,
                  const char* szEvents = "", size_t nField = 0) {
    pPage->Printf("<td align=\"right\">%s</td><td><input type=\"text\" name=\"%s\" id=\"%s\" value=\"%s\"%s%s /></td>",
                  szLabel, szName, szName, HtmlEscape(sValue).c_str(), szEvents, MaxLength(nField).c_str());
}

// The column between the left and right halves of the athlete table. Each full row is label, box,
// gap, label, box.
constexpr const char* kGap = "<td width=\"30\"></td>";

// Falls back to a numbered label counted from 1, so index 0 gives "Special Field 1". The text is
// returned unescaped.
std::string SpecialLabel(const CDatabase* pMeet, int i, CLock* pLock) {
    std::string s = pMeet->m_aNoteSpecialLabels[i].GetText(pLock);
    return s.empty() ? "Special Field " + std::to_string(i + 1) : s;
}

// Lists the divisions sorted by name for the older form, or in the order the meet's cursor yields
// them for the editor.
void WriteDivisionOptions(CDatabase* pMeet, CWebBuffer* pPage, int nSelected, bool bByName, CLock* pLock) {
    // Value 0 stands for no division; the scripts let it fit the events of every division.
    pPage->Printf("<option value=\"0\"%s>(None)</option>", nSelected == 0 ? " selected" : "");
    CDataArray<CDivision*> aDivisions;
    if (bByName) {
        pMeet->GetSortedDivisions(aDivisions, CompareDivisionByName, pMeet, pLock);
    } else {
        int nCursor = -1;
        for (CDivision* p = pMeet->GetFirstDivision(&nCursor, pLock); p; p = pMeet->GetNextDivision(&nCursor, pLock))
            aDivisions.Add(p, pLock);
    }
    for (int i = 0; i < aDivisions.GetSize(); ++i) {
        // When the selected id is no longer among the divisions, no option is marked and the
        // browser shows the first one, "(None)".
        const CDivision* p = *aDivisions.GetAt(i);
        pPage->Printf("<option value=\"%d\"%s>%s</option>", p->m_nId, p->m_nId == nSelected ? " selected" : "",
                      HtmlEscape(p->m_noteName.GetText(pLock)).c_str());
    }
}

// Sorted by name. Unlike the division list, it has no "(None)" option.
void WriteTeamOptions(CDatabase* pMeet, CWebBuffer* pPage, int nSelected, CLock* pLock) {
    CDataArray<CTeam*> aTeams;
    pMeet->GetSortedTeams(aTeams, CompareTeamByName, pMeet, pLock);
    for (int i = 0; i < aTeams.GetSize(); ++i) {
        const CTeam* p = *aTeams.GetAt(i);
        pPage->Printf("<option value=\"%d\"%s>%s</option>", p->m_nId, p->m_nId == nSelected ? " selected" : "",
                      HtmlEscape(p->m_szName).c_str());
    }
}

std::string BirthText(const CAthlete& athlete) {
    // Starts out empty, so a missing or invalid date gives an empty box.
    char szDate[kDateTextSize] = "";
    if (athlete.m_dtBirth.IsValid(kDateNumeric)) athlete.m_dtBirth.Format(kDateNumeric, szDate);
    return szDate;
}

// Age 0 stands for not known and is shown as an empty box.
std::string AgeText(const CAthlete& athlete) { return athlete.m_nAge ? std::to_string(athlete.m_nAge) : ""; }

// Writes the athlete's own fields. The ids "female", "male", "division", "birthdate", "age", "bib"
// and "bibStatusDiv" are looked up by kEditorScript, so a change of name here needs the same
// change there.
void WriteAthleteBlock(CDatabase* pMeet, CWebBuffer* pPage, const CAthlete& athlete, int nAthleteId,
                       CLock* pLock) {
    WriteSubTitleBar(pPage, "Athlete Info", "", "Edit Athlete- Athlete Info");
    pPage->Printf("<table>\n<tr>");
    WriteTextBox(pPage, "First", "fname", athlete.m_szFirstName, " onblur=\"AutoCap(this);\"",
                 sizeof athlete.m_szFirstName);
    pPage->Printf("%s", kGap);
    WriteTextBox(pPage, "Last", "lname", athlete.m_szLastName, " onblur=\"AutoCap(this);\"",
                 sizeof athlete.m_szLastName);
    // A new athlete may have neither gender set. Then both buttons stay clear and ToggleEventLines
    // shows just the events of gender 3 and those already checked.
    pPage->Printf(
        "</tr>\n<tr><td align=\"right\"><input type=\"radio\" name=\"gender\" value=\"1\" id=\"female\"%s "
        "onclick=\"ToggleEventLines();\" /></td><td><label for=\"female\">Female</label></td>%s",
        athlete.m_nGender == 1 ? " checked" : "", kGap);
    WriteTextBox(pPage, "Year in School", "year", athlete.m_szYear, "", sizeof athlete.m_szYear);
    pPage->Printf(
        "</tr>\n<tr><td align=\"right\"><input type=\"radio\" name=\"gender\" value=\"2\" id=\"male\"%s "
        "onclick=\"ToggleEventLines();\" /></td><td><label for=\"male\">Male</label></td>%s",
        athlete.m_nGender == 2 ? " checked" : "", kGap);
    pPage->Printf("<td align=\"right\">Division</td><td><select name=\"division\" id=\"division\" "
                  "onchange=\"ToggleEventLines();\">");
    WriteDivisionOptions(pMeet, pPage, athlete.m_nDivisionId, false, pLock);
    pPage->Printf("</select></td></tr>\n<tr>");
    // Birthday and age have no length limit because their text is not copied into a fixed
    // character field.
    WriteTextBox(pPage, "Birthday", "birthdate", BirthText(athlete), " onblur=\"BirthdayBlur();\"");
    pPage->Printf("%s", kGap);
    WriteTextBox(pPage, "Age", "age", AgeText(athlete));
    pPage->Printf("</tr>\n<tr>");
    WriteTextBox(pPage, "e-Mail", "email", athlete.m_szEmail, "", sizeof athlete.m_szEmail);
    pPage->Printf("%s<td align=\"right\">Team</td><td><select name=\"team\" id=\"team\">", kGap);
    WriteTeamOptions(pMeet, pPage, athlete.m_nTeamId, pLock);
    pPage->Printf("</select></td></tr>\n");
    // Two special fields share a row, and their names count from 1: fields 0 and 1 become "sp1"
    // and "sp2".
    for (int i = 0; i < CAthlete::kSpecialFields; i += 2) {
        pPage->Printf("<tr>");
        const std::string sName = "sp" + std::to_string(i + 1);
        WriteTextBox(pPage, HtmlEscape(SpecialLabel(pMeet, i, pLock)).c_str(), sName.c_str(),
                     athlete.m_aNoteSpecial[i].GetText(pLock));
        pPage->Printf("%s", kGap);
        // With an odd number of special fields the last one has no partner, and City takes the
        // free right half. The City box is written in this case alone.
        if (i + 1 < CAthlete::kSpecialFields) {
            const std::string sNext = "sp" + std::to_string(i + 2);
            WriteTextBox(pPage, HtmlEscape(SpecialLabel(pMeet, i + 1, pLock)).c_str(), sNext.c_str(),
                         athlete.m_aNoteSpecial[i + 1].GetText(pLock));
        } else {
            WriteTextBox(pPage, "City", "city", athlete.m_szCity, "", sizeof athlete.m_szCity);
        }
        pPage->Printf("</tr>\n");
    }
    pPage->Printf("<tr>");
    // The athlete's id goes along so that the check can tell the athlete's own bib from one held
    // by somebody else.
    const std::string sBibEvents = " onkeyup=\"VerifyBib(" + std::to_string(nAthleteId) + ");\"";
    WriteTextBox(pPage, "Bib", "bib", athlete.m_szBib, sBibEvents.c_str(), sizeof athlete.m_szBib);
    pPage->Printf("%s", kGap);
    WriteTextBox(pPage, "State", "state", athlete.m_szState, "", sizeof athlete.m_szState);
    pPage->Printf("</tr>\n<tr><td></td><td></td>%s<td></td><td><div id=\"bibStatusDiv\"></div></td></tr>\n</table>\n",
                  kGap);
}

// Writes one event row. The row id uses the running line number, which matches the index in the
// script's arrays, while the box, label, seed and info ids use the event id. ToggleEventLines
// needs both kinds.
void WriteEntryLine(CDatabase* pMeet, CWebBuffer* pPage, CEvent& event, const CAthlete& athlete, int nLine,
                    CLock* pLock) {
    const int nId = event.m_nId;
    // FindEntry is not a const method, hence the cast.
    const CEntry* pEntry = const_cast<CAthlete&>(athlete).FindEntry(nId, pLock);
    // A new athlete has no id and so cannot have a row; the lookup is skipped.
    const CResult* pRow = athlete.m_nId >= 1 ? pMeet->FindRoundEntry(nId, 0, athlete.m_nId, pLock) : nullptr;
    const bool bEntered = pEntry || pRow;
    const bool bRelay = event.IsType(ET_RELAY);
    pPage->Printf("<tr id=\"line%d\"><td>", nLine);
    // A relay is entered by team, so there is no box to tick. UpdateLine sees the missing box,
    // hides the seed field and keeps the info text visible.
    if (bRelay)
        pPage->Printf("&nbsp;");
    else
        pPage->Printf("<input type=\"checkbox\" name=\"check%d\" id=\"check%d\"%s onclick=\"UpdateLine(%d);\" />", nId,
                      nId, bEntered ? " checked" : "", nId);
    // The label's id lets ToggleEventLines colour the event red without touching the rest of the
    // row.
    pPage->Printf("</td><td width=\"10\"></td><td nowrap><label for=\"check%d\" id=\"event%d\">%s %s</label></td>"
                  "<td width=\"10\"></td>",
                  nId, nId, GetGenderName(*pMeet, event.m_nGender, 1, true), HtmlEscape(event.m_szName).c_str());
    // The seed comes from the entry alone, so an athlete who has just a row gets an empty box. The
    // type passed to SeedMarkBlur follows the same test as ReadSeedMark.
    pPage->Printf("<td><input type=\"text\" name=\"seed%d\" id=\"seed%d\" size=\"10\" value=\"%s\" "
                  "onblur=\"SeedMarkBlur(%d, '%s');\" /></td><td width=\"10\"></td>",
                  nId, nId, HtmlEscape(pEntry ? SeedBoxText(event, pEntry->m_markSeed) : "").c_str(), nId,
                  IsRunningOrRelay(event) ? "Time" : "None");
    // EditorInfoText returns HTML, so it is written without escaping. The doubled percent sign is
    // how Printf writes a single one.
    pPage->Printf("<td id=\"info%d\" width=\"100%%\">%s</td></tr>\n", nId,
                  EditorInfoText(pMeet, event, athlete, pEntry, pRow, pLock).c_str());
}

// Writes the event rows and, alongside, collects ids, genders and divisions in the same order. The
// script's index i is therefore the number of the row. Events 7 and 12 give rows "line0" and
// "line1" and the list "7,12".
void WriteEntryLines(CDatabase* pMeet, CWebBuffer* pPage, const CAthlete& athlete, CLock* pLock) {
    const std::vector<SListedEvent> aListed = ListEditorEvents(pMeet, pLock);
    std::string sIds, sGenders, sDivisions;
    pPage->Printf("<table width=\"100%%\">\n");
    int nLine = 0;
    for (int s = 0; s < static_cast<int>(std::size(kSections)); ++s) {
        // The heading waits for the section's first event, so a section without events leaves no
        // trace on the page.
        bool bHeading = false;
        for (const SListedEvent& listed : aListed) {
            if (listed.nSection != s) continue;
            if (!bHeading) {
                if (nLine > 0) pPage->Printf("<tr><td colspan=\"7\">&nbsp;</td></tr>\n");
                pPage->Printf("<tr><td colspan=\"7\">\n");
                WriteSubTitleBar(pPage, kSections[s].szTitle, "", kSections[s].szTopic);
                pPage->Printf("</td></tr>\n");
                bHeading = true;
            }
            const CEvent& event = *listed.pEvent;
            // Depends on the line number over all sections, not within one, so the lists run on
            // across headings. It must be taken before nLine is raised below.
            const char* szSep = nLine ? "," : "";
            sIds += szSep + std::to_string(event.m_nId);
            sGenders += szSep + std::to_string(event.m_nGender);
            sDivisions += szSep + std::to_string(event.m_nDivisionId);
            WriteEntryLine(pMeet, pPage, *listed.pEvent, athlete, nLine++, pLock);
        }
    }
    pPage->Printf("</table>\n");
    // With no rows the empty arrays and the count of 0 from kEditorScript stay in force.
    if (nLine > 0)
        pPage->Printf(
            "<script type=\"text/javascript\">\niEventIds = [%s];\niGenders = [%s];\niDivisions = [%s];\n"
            "iEventCount = %d;\n</script>\n",
            sIds.c_str(), sGenders.c_str(), sDivisions.c_str(), nLine);
}

}  // namespace

// Writes the inputs without the surrounding form, which the caller has to open and close. An id
// below 1 gives a blank form for a new athlete, and the hidden "id" carries that number into the
// post.
void WriteEditAthleteForm(CDatabase* pMeet, CWebBuffer* pPage, int nAthleteId, CLock* pLock) {
    CLock lock(pLock);
    // Supplies the default values of a new athlete and lives until the end of the function, so the
    // pointer to it stays good.
    CAthlete athleteNew;
    const CAthlete* pAthlete = &athleteNew;
    if (nAthleteId >= 1) {
        pAthlete = pMeet->GetAthlete(nAthleteId, &lock);
        // For an unknown id no input is written. The rest of the page still works:
        // ToggleEventLines returns when it finds no gender buttons, and the event count stays 0.
        if (!pAthlete) return;
    }
    pPage->Printf("<input type=\"hidden\" name=\"id\" value=\"%d\" />\n", nAthleteId);
    WriteAthleteBlock(pMeet, pPage, *pAthlete, nAthleteId, &lock);
    WriteEntryLines(pMeet, pPage, *pAthlete, &lock);
}

// Writes the whole page under one lock, so the athlete, events and seeding shown belong together.
// The null result stands for a page that was written, where OnGetOldEditAthlete may return an
// address instead.
const char* OnGetEditAthlete(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // the page changes nothing
    const int nAthleteId = GetIntArg(pArgs, "id", 0);
    WritePageHead(pPage);
    // The order in the head matters: bDivisionByAthlete must exist before a function of
    // kEditorScript reads it. Divisions limit the events shown only when the meet's division type
    // is 1.
    pPage->Printf(
        "%s"
        "<script type=\"text/javascript\" src=\"ajax.js\"></script>\n"
        "<script type=\"text/javascript\" src=\"Mark.js\"></script>\n"
        "<script type=\"text/javascript\">\nvar bDivisionByAthlete = %s;\n</script>\n%s</head>\n<body>\n",
        kSubTitleStyles, pMeet->m_nDivisionType == 1 ? "true" : "false", kEditorScript);
    pPage->Printf("<form name=\"mainForm\" id=\"mainForm\" method=\"post\" action=\"EditAthlete.html\">\n");
    WriteHiddenFilters(pPage, pArgs);
    WriteEditAthleteForm(pMeet, pPage, nAthleteId, &lock);
    WriteCancelAndSave(pPage, pArgs, nAthleteId);
    // Runs after the last row so that every element exists. The first call shows or hides whole
    // rows, the loop then sets the seed and info cells of each row by its box.
    pPage->Printf(
        "</form>\n<script type=\"text/javascript\">\nToggleEventLines();\n"
        "for (var i = 0; i < iEventCount; i++)\n\tUpdateLine(iEventIds[i]);\n</script>\n</body>\n</html>\n");
    return nullptr;
}

namespace {

// Uses the return value of each ijaxFunction call at once, so submitVerify can still stop the
// submit by returning false. A value set by script fires no blur event, which is why BirthdayBlur
// calls UpdateAgeDivision itself after filling in the age. Division type 2 lets the age choose the
// division, and type 0 makes divisions irrelevant to the event lines. The arrays of event lines
// are written later in the page by WriteOldLines.
constexpr const char* kOldScript = R"JS(<script type="text/javascript">
function submitVerify()
{
	var oBib = document.getElementById("bib");
	var szAnswer = ijaxFunction("GET", "VerifyBib.html?bib=" + StringToQuery(oBib.value) + "&athleteid=" +
		document.getElementById("id").value, null);
	document.getElementById("BibDiv").innerHTML = szAnswer;
	// A bib that is free or the athlete's own is answered in green.
	if (/red/i.test(szAnswer))
	{
		oBib.focus();
		return false;
	}
	return true;
}

function CheckBib()
{
	var oBib = document.getElementById("bib");
	document.getElementById("BibDiv").innerHTML = ijaxFunction("GET", "VerifyBib.html?bib=" +
		StringToQuery(oBib.value) + "&athleteid=" + document.getElementById("id").value, null);
}

function UpdateAgeDivision()
{
	if (iDivisionType != 2)
		return;
	var szAnswer = ijaxFunction("GET", "CalcDivision.html?age=" + StringToQuery(document.getElementById("age").value),
		null);
	if (szAnswer != "")
	{
		var oSelect = document.getElementById("division");
		for (var i = 0; i < oSelect.options.length; i++)
			if (oSelect.options[i].value == szAnswer)
				oSelect.selectedIndex = i;
	}
	ToggleEventLines();
}

function BirthdayBlur()
{
	var oBirth = document.getElementById("birthdate");
	var szDate = ijaxFunction("GET", "CheckDate.html?date=" + StringToQuery(oBirth.value), null);
	if (szDate != "")
		oBirth.value = szDate;
	var szAge = ijaxFunction("GET", "CalcAge.html?date=" + StringToQuery(oBirth.value), null);
	if (szAge != "")
	{
		document.getElementById("age").value = szAge;
		UpdateAgeDivision();
	}
}

function ToggleBox(szSeed, bChecked, iLine)
{
	bEventLineSelected[iLine] = bChecked;
	document.getElementById(szSeed).style.display = bChecked ? "block" : "none";
	var oInfo = document.getElementById("info" + iLine);
	if (oInfo)
		oInfo.style.display = bChecked ? "block" : "none";
	ToggleEventLines();
}

function ToggleEventLines()
{
	var iGender = document.getElementById("male").checked ? 2 : (document.getElementById("female").checked ? 1 : 0);
	var iDivision = document.getElementById("division").value;
	for (var i = 0; i < iEventLineGender.length; i++)
	{
		var bMatch = (iEventLineGender[i] == iGender || iEventLineGender[i] == 3) &&
			!(iDivisionType != 0 && iEventLineDivision[i] != 0 && iDivision != 0 && iEventLineDivision[i] != iDivision);
		var oLine = document.getElementById("EventLine" + i);
		if (bEventLineSelected[i])
		{
			oLine.style.display = "";
			oLine.style.color = bMatch ? "" : "red";
		}
		else
			oLine.style.display = bMatch ? "" : "none";
	}
}
</script>
)JS";

struct SOldSection {
    const char* szTitle;
    int nMask;
    bool bRelays;
    // When set, events of the other gender are not written at all. In the other sections they are
    // written and the script hides them, so they can reappear when the gender is changed.
    bool bOwnGender;
};
constexpr SOldSection kOldSections[] = {
    {"Running Events", ET_RUNNING, false, false},
    {"Field Events", ET_HORIZONTAL | ET_VERTICAL, true, false},
    {"Multi Events", ET_COMBINED, true, true},
};

// The older form's info text, as HTML. It stays empty until round 0 is seeded, and it reads no
// scratch flag: an entered athlete without a row is what counts as scratched.
std::string OldInfoText(CEvent& event, bool bEntered, const CResult* pRow, CLock* pLock) {
    const CRound* pRound = event.GetRound(0, pLock);
    if (!pRound || !(pRound->m_nStatus & SRoundStatus::kSeeded)) return "";
    if (!bEntered) return "<font color=\"red\" style=\"display:none\">Scratched</font>";
    if (!pRow) return Red("Scratched");
    // A combined event is shown by flight and position even if it also carries the running type.
    const bool bRunning = event.IsType(ET_RUNNING) && !event.IsType(ET_COMBINED);
    // Heat and lane are stored from 0, so heat 0 and lane 3 give "Heat 1 / Lane 4". The heat is
    // named even when there is just one, unlike in EditorInfoText.
    return Blue(std::string(bRunning ? "Heat " : "Flight ") + std::to_string(pRow->m_nHeat + 1) +
                (bRunning ? " / Lane " : " / Position ") + std::to_string(pRow->m_nLane + 1));
}

// The one-column counterpart of WriteTextBox, with a whole row for each box. The value is escaped
// here, the label and events are not.
void WriteOldTextRow(CWebBuffer* pPage, const char* szLabel, const char* szName, const std::string& sValue,
                     const char* szEvents = "", size_t nField = 0) {
    pPage->Printf("<tr><td align=\"right\">%s</td><td><input type=\"text\" name=\"%s\" id=\"%s\" value=\"%s\"%s%s />"
                  "</td></tr>\n",
                  szLabel, szName, szName, HtmlEscape(sValue).c_str(), szEvents, MaxLength(nField).c_str());
}

// Writes the older form's event rows and four lists in row order. Three become script arrays
// indexed by line number. The fourth goes into the hidden "listed" input, so that the post names
// the events that were offered, including those whose boxes are clear and so are not sent.
void WriteOldLines(CDatabase* pMeet, CWebBuffer* pPage, CAthlete& athlete, CLock* pLock) {
    std::string sGenders, sDivisions, sSelected, sListed;
    int nLine = 0;
    pPage->Printf("<table>\n");
    for (const SOldSection& section : kOldSections) {
        CDataArray<SEventRound> aRounds;
        pMeet->GetEventRoundList(aRounds, section.nMask, pLock);
        bool bHeading = false;
        for (int i = 0; i < aRounds.GetSize(); ++i) {
            const SEventRound& round = *aRounds.GetAt(i);
            // Later rounds yield null here and are dropped by the next test together with ids that
            // have no event.
            CEvent* pEvent = round.m_nRound == 0 ? pMeet->GetEvent(round.m_nEventId, pLock) : nullptr;
            if (!pEvent || pEvent->m_bCombinedHost || pEvent->IsType(ET_RELAY)) continue;
            // Gender 3 is open to both, so it passes for any athlete.
            if (section.bOwnGender && pEvent->m_nGender != 3 && pEvent->m_nGender != athlete.m_nGender) continue;
            if (!bHeading) {
                pPage->Printf("<tr><td colspan=\"3\"><b>%s</b></td></tr>\n", section.szTitle);
                bHeading = true;
            }
            const int nId = pEvent->m_nId;
            const CEntry* pEntry = athlete.FindEntry(nId, pLock);
            const CResult* pRow = pMeet->FindRoundEntry(nId, 0, athlete.m_nId, pLock);
            // The same rule as in the editor: an entry or a row in round 0 is enough.
            const bool bEntered = pEntry || pRow;
            char szName[CDatabase::kEventNameSize];
            pMeet->GetEventName(nId, -1, szName, pLock);
            // Element ids pad the event number to four digits while the posted names do not: event
            // 12 has ids "event0012" and "seed0012" but posts "check12" and "seed12". ToggleBox
            // receives the padded id, so both formats must stay in step.
            pPage->Printf(
                "<tr id=\"EventLine%d\"><td><input type=\"checkbox\" name=\"check%d\" id=\"event%4.4d\"%s "
                "onclick=\"ToggleBox('seed%4.4d', this.checked, %d);\" /></td><td><label for=\"event%4.4d\">%s"
                "</label></td><td><input type=\"text\" name=\"seed%d\" id=\"seed%4.4d\" size=\"10\" value=\"%s\" "
                "style=\"display:%s\" /></td><td><div id=\"info%d\">%s</div></td></tr>\n",
                nLine, nId, nId, bEntered ? " checked" : "", nId, nLine, nId, HtmlEscape(szName).c_str(), nId, nId,
                HtmlEscape(pEntry ? SeedBoxText(*pEvent, pEntry->m_markSeed) : "").c_str(),
                bEntered ? "block" : "none", nLine, OldInfoText(*pEvent, bEntered, pRow, pLock).c_str());
            const char* szSep = nLine ? "," : "";
            sGenders += szSep + std::to_string(pEvent->m_nGender);
            sDivisions += szSep + std::to_string(pEvent->m_nDivisionId);
            // The starting state of bEventLineSelected; from then on ToggleBox keeps it equal to
            // the box.
            sSelected += szSep + std::string(bEntered ? "true" : "false");
            sListed += szSep + std::to_string(nId);
            ++nLine;
        }
    }
    pPage->Printf("</table>\n<input type=\"hidden\" name=\"listed\" value=\"%s\" />\n", sListed.c_str());
    // Has to come before the closing call of ToggleEventLines, which loops over these arrays.
    pPage->Printf(
        "<script type=\"text/javascript\">\nvar iEventLineGender = [%s];\nvar iEventLineDivision = [%s];\n"
        "var bEventLineSelected = [%s];\n</script>\n",
        sGenders.c_str(), sDivisions.c_str(), sSelected.c_str());
}

}  // namespace

// Serves existing athletes alone: an id that is missing, below 1 or unknown leads to the error
// page before anything is written.
const char* OnGetOldEditAthlete(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // the page changes nothing
    const int nId = GetIntArg(pArgs, "id", 0);
    CAthlete* pAthlete = nId >= 1 ? pMeet->GetAthlete(nId, &lock) : nullptr;
    if (!pAthlete) return "/error.html?error=Athlete+not+found.";
    CAthlete& athlete = *pAthlete;
    // Declares iDivisionType ahead of kOldScript, whose functions read it. The names are escaped
    // because they go into the title as HTML.
    pPage->Printf(
        "<html>\n<head>\n<title>%s,&nbsp;%s</title>\n<link href=\"/main.css\" rel=\"stylesheet\" type=\"text/css\" />\n"
        "<script type=\"text/javascript\" src=\"ajax.js\"></script>\n"
        "<script type=\"text/javascript\" src=\"Str2Query.js\"></script>\n"
        "<script type=\"text/javascript\">\nvar iDivisionType = %d;\n</script>\n%s</head>\n<body>\n",
        HtmlEscape(athlete.m_szLastName).c_str(), HtmlEscape(athlete.m_szFirstName).c_str(), pMeet->m_nDivisionType,
        kOldScript);
    pPage->Printf("<form name=\"mainForm\" method=\"post\" action=\"/editathlete.html\" onsubmit=\"return submitVerify();\">\n");
    WriteHiddenFilters(pPage, pArgs);
    // Carries an element id besides its name because submitVerify and CheckBib read the athlete's
    // id from the page.
    pPage->Printf("<input type=\"hidden\" name=\"id\" id=\"id\" value=\"%d\" />\n<table>\n", nId);
    WriteOldTextRow(pPage, "First Name", "fname", athlete.m_szFirstName, "", sizeof athlete.m_szFirstName);
    WriteOldTextRow(pPage, "Last Name", "lname", athlete.m_szLastName, "", sizeof athlete.m_szLastName);
    pPage->Printf(
        "<tr><td></td><td><input type=\"radio\" name=\"gender\" value=\"2\" id=\"male\"%s onclick=\"ToggleEventLines();\" />"
        "<label for=\"male\">Male</label> <input type=\"radio\" name=\"gender\" value=\"1\" id=\"female\"%s "
        "onclick=\"ToggleEventLines();\" /><label for=\"female\">Female</label></td></tr>\n",
        athlete.m_nGender == 2 ? " checked" : "", athlete.m_nGender == 1 ? " checked" : "");
    WriteOldTextRow(pPage, "Year in School", "year", athlete.m_szYear, "", sizeof athlete.m_szYear);
    pPage->Printf("<tr><td align=\"right\">Division</td><td><select name=\"division\" id=\"division\" "
                  "onchange=\"ToggleEventLines();\">");
    WriteDivisionOptions(pMeet, pPage, athlete.m_nDivisionId, true, &lock);
    pPage->Printf("</select></td></tr>\n");
    WriteOldTextRow(pPage, "Birthday", "birthdate", BirthText(athlete), " onblur=\"BirthdayBlur();\"");
    WriteOldTextRow(pPage, "Age", "age", AgeText(athlete), " onblur=\"UpdateAgeDivision();\"");
    WriteOldTextRow(pPage, "E-Mail", "email", athlete.m_szEmail, "", sizeof athlete.m_szEmail);
    pPage->Printf("<tr><td align=\"right\">Team</td><td><select name=\"team\" id=\"team\">");
    WriteTeamOptions(pMeet, pPage, athlete.m_nTeamId, &lock);
    pPage->Printf("</select></td></tr>\n");
    // One field a row, so nothing has to be paired and City gets its own row below for any number
    // of fields.
    for (int i = 0; i < CAthlete::kSpecialFields; ++i) {
        const std::string sName = "sp" + std::to_string(i + 1);
        WriteOldTextRow(pPage, HtmlEscape(SpecialLabel(pMeet, i, &lock)).c_str(), sName.c_str(),
                        athlete.m_aNoteSpecial[i].GetText(&lock));
    }
    // The bib is checked when the box is left, not at each key as in the editor, and once more by
    // submitVerify on saving.
    WriteOldTextRow(pPage, "Bib", "bib", athlete.m_szBib, " onblur=\"CheckBib();\"", sizeof athlete.m_szBib);
    pPage->Printf("<tr><td></td><td><div id=\"BibDiv\" style=\"color:red\"></div></td></tr>\n");
    WriteOldTextRow(pPage, "City", "city", athlete.m_szCity, "", sizeof athlete.m_szCity);
    WriteOldTextRow(pPage, "State", "state", athlete.m_szState, "", sizeof athlete.m_szState);
    pPage->Printf("</table>\n");
    WriteOldLines(pMeet, pPage, athlete, &lock);
    WriteCancelAndSave(pPage, pArgs, nId);
    // Comes last because it reads the gender buttons, the division list, the rows and the arrays
    // written above.
    pPage->Printf("</form>\n<script type=\"text/javascript\">\nToggleEventLines();\n</script>\n</body>\n</html>\n");
    return nullptr;
}
