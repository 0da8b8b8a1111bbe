// The classic results entry page.
#include "pages/operations/classicentry.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/comparators.h"
#include "core/counts.h"
#include "core/database.h"
#include "core/lock.h"
#include "core/mark.h"
#include "core/shownmarks.h"
#include "core/team.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// Builds the entry page for one round: controls, script, and a script call with the data of each
// listed competitor. WriteEnterResultsPage settles the round's kind, columns and heats once in an
// SEntryKind, and the writing functions share it, so buttons, globals and data agree. Marks travel
// as text with a unit letter; the browser keeps them in that form, converts them for display and
// posts them to enterresults.html on Save. Globals and script have to precede the data, because
// the data calls run while the page is being read. Writing can change the meet, as mark lists grow
// to the columns shown.
constexpr int kDefaultFieldColumns = 6;

// What the page is built for, decided once from the event and round.
struct SEntryKind {
    int nKind;     // the event's type bits, or a combined event's part bits
    bool bWind;    // winds are recorded
    int nColumns;  // attempt columns
    int nHeats;    // heats to filter by
    // True when at least one of the given bits is set, so several kinds can be asked for in one
    // call, as IsRunning does with running and relay.
    bool Has(int nBits) const { return (nKind & nBits) != 0; }
    bool IsRunning() const { return Has(ET_RUNNING | ET_RELAY); }
    bool IsField() const { return Has(ET_HORIZONTAL | ET_VERTICAL); }
    // In a running event with wind, the first row of a heat alone carries the heat's wind box, and
    // that position means something only in heat order. Sorting by name is therefore not offered,
    // and the script falls back to heat and lane when bSortButtons is false.
    bool HasSortButtons() const { return !(IsRunning() && bWind); }
};

// A mark as the page carries it: its own text followed by its unit letter
// ("i" alone for an empty mark without a unit).
std::string MarkText(const CMark& mark) {
    char szMark[kMarkTextSize];
    std::string sText = mark.Format(szMark);
    // The unit letter has to be the last character. The script treats a text of just "i" as empty,
    // and cuts one character off the end when it quotes an unreadable mark to the user.
    sText += mark.GetTypeChar();
    return sText;
}

// A text inside a single-quoted script string.
void AppendQuoted(CWebBuffer* pPage, std::string_view text) {
    // The escaped text is handed over as an argument, so a percent sign in a name is not taken for
    // a format.
    pPage->Printf("'%s'", ScriptEscape(text).c_str());
}

// The round's header list, grown to nColumns marks (null when there are
// no columns and no list yet: nothing is made for a race).  The header's
// columns take part in breaking ties: growing it is a change of the meet.
CDataArray<CMark>* HeaderList(CRound* pRound, int nColumns, CLock* pLock) {
    // A round without columns that already has a list goes on and gets that list back; null is
    // kept for the case where a list would have to be created for nothing.
    if (nColumns <= 0 && pRound->m_aMarkLists.GetSize() == 0) return nullptr;
    const CDataArray<CMark>* pBefore = pRound->m_aMarkLists.GetAt(0);
    // The size is read now because the calls below may grow the very list pBefore points to. -1
    // stands for no list, so that creating even an empty one counts as a difference.
    const int nBefore = pBefore ? pBefore->GetSize() : -1;
    CDataArray<CMark>* pHeader = pRound->m_aMarkLists.ElementAt(0, pLock);
    // Grows the list to at least nColumns marks; a longer one keeps its length.
    if (nColumns > 0) pHeader->ElementAt(nColumns - 1, pLock);
    // Noted just when the size moved. The first view of a round with no list and six columns goes
    // from -1 to 6 and is noted; the next view finds 6 and 6 and is not, so repeated viewing does
    // not count as changing the meet.
    if (pHeader->GetSize() != nBefore) CLock::NoteContentChange();
    return pHeader;
}

// "[ 'a', 'b', ]": the first nColumns marks of a list (grown to hold them).
void AppendMarkList(CWebBuffer* pPage, CDataArray<CMark>& aList, int nColumns, CLock* pLock) {
    pPage->Printf("[");
    // Growing first guarantees that GetAt in the loop finds a mark for each column. The test keeps
    // a race with no columns from asking for index -1.
    if (nColumns > 0) GrownMarkAt(aList, nColumns - 1, pLock);
    for (int c = 0; c < nColumns; ++c) {
        AppendQuoted(pPage, MarkText(*aList.GetAt(c)));
        // The comma after the last mark is harmless: a script array literal ignores one trailing
        // comma, so two marks still give a length of 2.
        pPage->Printf(",");
    }
    pPage->Printf("]");
}

// Writes the head with the page's fixed layout. The columns have set widths because the heading
// and the competitors stand in separate tables, which line up only if their cells agree.
void WriteHead(CWebBuffer* pPage, const char* szEventName, const SEntryKind& kind) {
    pPage->Printf("<!DOCTYPE html>\n<html>\n<head>\n<title>%s - Lorvane Track & Field</title>\n",
                  HtmlTextEscape(szEventName).c_str());
    pPage->Printf("<link rel=\"stylesheet\" type=\"text/css\" href=\"/main.css\" />\n");
    // The heading block starts at 200 pixels, or at 300 for a vertical event, whose controls carry
    // an extra paragraph of instructions. The script's iTop, 250 or 350, places the first
    // competitor 50 pixels below it, so the two pairs of numbers have to move together.
    pPage->Printf("<style type=\"text/css\">\n"
                  "div.lane { left: 15px; position: absolute; border: thin solid; }\n"
                  "div.header { left: 15px; position: absolute; top: %dpx; }\n"
                  "td.break { width: 5px; }\n"
                  "td.athlete { width: 175px; font-weight: bold; }\n"
                  "td.teamAbb { width: 50px; font-weight: normal; font-style: italic; font-size: smaller; }\n"
                  "td.seedMark { width: 150px; }\n"
                  "td.heatLane { width: 75px; }\n"
                  "td.fieldSeries { width: 75px; }\n"
                  "</style>\n",
                  kind.Has(ET_VERTICAL) ? 300 : 200);
    // These are set ahead of the body because the heat filter hands bLastSort to orderDivs, to
    // keep the present order when the heat changes.
    pPage->Printf("<script type=\"text/javascript\">\nvar bLastSort = false;\nvar bFocus = false;\n</script>\n</head>\n");
}

// Opens the body and writes the form above the competitors. Its handlers name functions that the
// page defines further down, which works because they run on user actions and not while the form
// is read.
void WriteControls(CWebBuffer* pPage, const char* szEventName, const SEntryKind& kind) {
    pPage->Printf("<body onkeydown=\"return suppressBack(event)\">\n");
    // The form itself is not submitted: its action does nothing and the Enter key is suppressed.
    // Saving goes through submitFunction, which first checks that the typed marks can be read.
    pPage->Printf("<form name=\"mainForm\" action=\"javascript:void(0)\" onkeypress=\"return suppressEnter(event)\">\n");
    pPage->Printf("<table id=\"headerTable\" width=\"600\">\n<tr>\n<td colspan=\"4\"><b>");
    AppendHtmlEscaped(pPage, szEventName);
    pPage->Printf("</b>\n");
    const struct {
        int nBit;
        const char* szTopic;
    } kTopics[] = {{ET_RUNNING, "Enter Results- Running"},
                   {ET_HORIZONTAL, "Enter Results- Field Distand"},
                   {ET_VERTICAL, "Enter Results- Field Height"},
                   {ET_RELAY, "Enter Results- Relay"}};
    // The bits are tested one by one, so a round whose kind has more than one of them gets a help
    // icon for each.
    for (const auto& t : kTopics)
        if (kind.Has(t.nBit)) WriteHelpIcon(pPage, t.szTopic);
    pPage->Printf("</td>\n</tr>\n<tr>\n<td>");
    // orderDivs colours these two buttons whenever bSortButtons is true, so this condition has to
    // be the one printed into that global.
    if (kind.HasSortButtons())
        pPage->Printf("Sort by: <input type=\"button\" name=\"hSort\" value=\"Heat / Lane\" onclick=\"orderDivs(false)\" />"
                      " <input type=\"button\" name=\"nSort\" value=\"Name\" onclick=\"orderDivs(true)\" />");
    pPage->Printf("</td>\n<td>");
    // The script looks for eButton before colouring the view buttons, so they can be left out here
    // for races.
    if (kind.IsField())
        pPage->Printf("View: <input type=\"button\" name=\"eButton\" value=\"English\" onclick=\"changeView('english')\" />"
                      " <input type=\"button\" name=\"mButton\" value=\"Metric\" onclick=\"changeView('metric')\" />");
    pPage->Printf("</td>\n<td>");
    // A horizontal event sets its number of attempts here. A vertical one gets further heights
    // from the Add button in its heading line instead.
    if (kind.Has(ET_HORIZONTAL))
        pPage->Printf("Attempts: <input type=\"text\" name=\"attempts\" size=\"3\" value=\"%d\" "
                      "onchange=\"updateAttempts(parseInt(this.value, 10))\" />",
                      kind.nColumns);
    pPage->Printf("</td>\n<td><input type=\"button\" name=\"save\" value=\"Save\" onclick=\"submitFunction()\" /></td>\n");
    pPage->Printf("</tr>\n<tr><td colspan=\"4\"><hr />Heat: <select name=\"filter\" onchange=\"orderDivs(bLastSort)\">"
                  "<option value=\"-1\">All</option>");
    // The value counts from 0, as the heats are stored, and the label from 1: the option shown as
    // 3 has the value 2, which orderDivs compares with iHeat. The value -1 above stands for no
    // filter.
    for (int h = 0; h < kind.nHeats; ++h) pPage->Printf("<option value=\"%d\">%d</option>", h, h + 1);
    pPage->Printf("</select> of %d</td></tr>\n", kind.nHeats);
    if (kind.Has(ET_VERTICAL))
        pPage->Printf("<tr><td colspan=\"4\">Please enter the vertical heights in the fields at the top.<br />\n"
                      "For each athlete for each height, enter x for miss, o for make, and p for pass, such as "
                      "xxo.</td></tr>\n");
    pPage->Printf("</table>\n</form>\n");
}

// One createAthleteLine call per row the page can show.
void WriteRows(CWebBuffer* pPage, CDatabase* pMeet, CEvent* pEvent, int nRound, CRound* pRound,
               const SEntryKind& kind, CLock* pLock) {
    CDataArray<CResult*> aRows;
    pMeet->GetRoundResults(aRows, pEvent->m_nId, nRound, -1, pLock);
    // The sort is needed for more than looks: the wind logic below detects a new heat by comparing
    // neighbouring rows, so the rows of one heat must stand together.
    aRows.Sort(CompareResultByHeatLane, nullptr, pLock);
    // Relays are not included here, although IsRunning counts them as races; their rows take the
    // wind from the row itself.
    const bool bRunningWind = kind.Has(ET_RUNNING);
    // No heat that can have a wind is numbered -1, so the first row of heat 0 already counts as
    // the start of a new heat.
    int nLastHeat = -1;
    for (int i = 0; i < aRows.GetSize(); ++i) {
        CResult* pRow = *aRows.GetAt(i);
        // The wind text: a race's heat wind on the first row of each heat.
        std::string sWind;
        if (bRunningWind) {
            // For rows in heats 0, 0, 1 the first and third get a wind text and the second stays
            // empty, and the script draws a wind box where the text is not empty. A row with a
            // negative heat gets none, which also keeps a negative index away from the wind list.
            if (pRow->m_nHeat != nLastHeat && pRow->m_nHeat >= 0)
                sWind = MarkText(GrownMarkAt(pRound->m_aHeatWinds, pRow->m_nHeat, pLock));
            nLastHeat = pRow->m_nHeat;
        } else {
            // Outside running events the wind belongs to the single result, so each row brings its
            // own.
            sWind = MarkText(pRow->m_markWind);
        }
        if (kind.Has(ET_RELAY)) {
            const CRelayTeam* pRelay = pMeet->GetRelayTeam(pRow->m_nRelayTeamId, pLock);
            const CTeam* pTeam = pRelay ? FindCompetitorTeam(pMeet, pRelay->m_nTeamId, pLock) : nullptr;
            // Left out before the call is begun, so a relay row without its relay team or team
            // leaves no broken script behind.
            if (!pTeam) continue;
            // The letter is made into a text of its own so that it can be quoted like the other
            // arguments.
            const char szLetter[2] = {pRelay->m_cLetter, 0};
            // For a relay the id is that of the relay team. The script keeps it in iAthleteId all
            // the same and posts it back in the ids list.
            pPage->Printf("createAthleteLine(%d, ", pRelay->m_nId);
            AppendQuoted(pPage, pTeam->m_szName);
            pPage->Printf(", ");
            // The team's name and the relay letter fill the places of first and last name, so the
            // line reads like "Central A" and sorting by name orders by team and then by letter.
            AppendQuoted(pPage, szLetter);
            pPage->Printf(", ");
            AppendQuoted(pPage, pTeam->m_szAbbrev);
            // Heat and lane go out counted from 0; the script adds 1 to both when it draws the
            // line.
            pPage->Printf(", %d, %d, ", pRow->m_nHeat, pRow->m_nLane);
            AppendQuoted(pPage, MarkText(pRow->m_markSeed));
            pPage->Printf(", ");
            AppendQuoted(pPage, MarkText(pRow->m_markResult));
            // A relay has no attempt columns, so both lists are empty, in step with iFields being
            // 0 for a race.
            pPage->Printf(", [], [], ");
        } else {
            const CAthlete* pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, pLock);
            // A row whose athlete is not found is skipped whole. Unlike in the relay branch, the
            // team is not a condition for being listed.
            if (!pAthlete) continue;
            pPage->Printf("createAthleteLine(%d, ", pAthlete->m_nId);
            AppendQuoted(pPage, pAthlete->m_szFirstName);
            pPage->Printf(", ");
            AppendQuoted(pPage, pAthlete->m_szLastName);
            pPage->Printf(", ");
            AppendQuoted(pPage, TeamAbbrevText(FindCompetitorTeam(pMeet, pAthlete->m_nTeamId, pLock)));
            pPage->Printf(", %d, %d, ", pRow->m_nHeat, pRow->m_nLane);
            AppendQuoted(pPage, MarkText(pRow->m_markSeed));
            pPage->Printf(", ");
            AppendQuoted(pPage, MarkText(pRow->m_markResult));
            pPage->Printf(", ");
            // Writing exactly nColumns marks makes the script's arrays as long as iFields, which
            // its loops use as the bound for every competitor.
            AppendMarkList(pPage, pRow->m_aAttempts, kind.nColumns, pLock);
            pPage->Printf(", ");
            // The attempt winds are sent even when the round records none, because the script
            // pushes to and shortens both lists together.
            AppendMarkList(pPage, pRow->m_aAttemptWinds, kind.nColumns, pLock);
            pPage->Printf(", ");
        }
        AppendQuoted(pPage, sWind);
        // Last of the twelve arguments of createAthleteLine. They are matched by position, and the
        // relay and athlete branches above must each have written the same ten before the wind.
        pPage->Printf(", %s);\n", JsonBool(pRow->m_nDisqualified != 0));
    }
}

// The page script; the server's decisions come before it as globals.
constexpr const char kEntryScript[] = R"JS(
function createDiv(szClass)
{
	var oDiv = document.createElement("div");
	oDiv.className = szClass;
	oDiv.style.position = "absolute";
	document.body.appendChild(oDiv);
	return oDiv;
}

function athleteLine(iAthleteId, szFirstName, szLastName, szTeamAbb, iHeat, iLane, seedMark, finalMark, aField, aWinds, FinalWind, bDQ)
{
	this.divObj = createDiv("lane");
	this.iAthleteId = iAthleteId;
	this.szFirstName = szFirstName;
	this.szLastName = szLastName;
	this.szTeamAbb = szTeamAbb;
	this.iHeat = iHeat == undefined ? -1 : iHeat;
	this.iLane = iLane == undefined ? -1 : iLane;
	this.seedMark = seedMark;
	this.finalMark = finalMark;
	this.aField = aField;
	this.aWinds = aWinds;
	this.FinalWind = FinalWind;
	this.bDQ = bDQ;
}

function headerLine(aField)
{
	this.aField = aField;
}

function createAthleteLine(iAthleteId, szFirstName, szLastName, szTeamAbb, iHeat, iLane, seedMark, finalMark, aField, aWinds, FinalWind, bDQ)
{
	aMem[iMems] = new athleteLine(iAthleteId, szFirstName, szLastName, szTeamAbb, iHeat, iLane, seedMark, finalMark, aField, aWinds, FinalWind, bDQ);
	iMems++;
}

function viewLetter() { return view.charAt(0); }
function hasValue(s) { return s != undefined && s != "" && s != "i"; }
function attemptKind() { return bVertical ? "height" : view; }

function addFieldWithoutHtml()
{
	for (var i = 0; i < iMems; i++)
	{
		aMem[i].aField.push("");
		aMem[i].aWinds.push("");
	}
	head.aField.push("");
	iFields++;
}

function addField()
{
	addFieldWithoutHtml();
	writeAllHtml();
	orderDivs(bLastSort);
}

function compare(a, b)
{
	var x = String(a).toLowerCase();
	var y = String(b).toLowerCase();
	for (var i = 0; i < x.length && i < y.length; i++)
		if (x.charCodeAt(i) != y.charCodeAt(i))
			return x.charCodeAt(i) - y.charCodeAt(i);
	return x.length - y.length;
}

function nameSort(a, b)
{
	var n = compare(aMem[a].szLastName, aMem[b].szLastName);
	return n != 0 ? n : compare(aMem[a].szFirstName, aMem[b].szFirstName);
}

function heatLaneSort(a, b)
{
	if (aMem[a].iHeat != aMem[b].iHeat) return aMem[a].iHeat - aMem[b].iHeat;
	return aMem[a].iLane - aMem[b].iLane;
}

function athleteForm(i) { return document.forms["athlete" + i]; }

function orderDivs(bName)
{
	bLastSort = bName;
	var aOrder = [];
	for (var i = 0; i < iMems; i++) aOrder.push(i);
	aOrder.sort(bName && bSortButtons ? nameSort : heatLaneSort);
	if (bSortButtons)
	{
		document.mainForm.nSort.style.backgroundColor = bName ? "lightgreen" : "transparent";
		document.mainForm.hSort.style.backgroundColor = bName ? "transparent" : "lightgreen";
	}
	var iTab = 1;
	if (bVertical && document.forms["header"])
		for (var f = 0; f < iFields; f++) document.forms["header"]["field" + f].tabIndex = iTab++;
	var iFilter = parseInt(document.mainForm.filter.value, 10);
	var iY = iTop;
	for (var k = 0; k < aOrder.length; k++)
	{
		var oLine = aMem[aOrder[k]];
		var oForm = athleteForm(aOrder[k]);
		if (iFilter == -1 || oLine.iHeat == iFilter)
		{
			oLine.divObj.style.display = "block";
			oLine.divObj.style.top = iY + "px";
			iY += oLine.divObj.offsetHeight;
			for (var f = 0; f < iFields; f++) oForm["field" + f].tabIndex = iTab++;
			oForm.finalMark.tabIndex = iTab++;
		}
		else
		{
			oLine.divObj.style.display = "none";
			oLine.divObj.style.top = "0px";
		}
	}
}

function writeHeaderHtml()
{
	var s = "<form name=\"header\" action=\"javascript:void(0)\"><table cellspacing=\"0\"><tr><td class=\"heatLane\"></td><td class=\"athlete\"></td><td class=\"teamAbb\"></td>";
	for (var f = 0; f < iFields; f++)
	{
		if (bHorizontal)
			s += "<td class=\"fieldSeries\">Attempt " + (f + 1) + "</td>";
		else
			s += "<td><input type=\"text\" name=\"field" + f + "\" style=\"width: 65px\" onchange=\"updateMemField(this, -1, " + f + ", 1)\" /></td>";
	}
	if (bVertical) s += "<td><input type=\"button\" value=\"Add\" onclick=\"addField()\" /></td>";
	if (bHorizontal || bVertical) s += "<td><input type=\"button\" name=\"calc\" value=\"Calc Best\" onclick=\"calcBest()\" /></td>";
	s += "</tr></table></form>";
	headDiv.innerHTML = s;
}

function escapeHtml(s)
{
	return String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}

function writeAthleteHtml(iMem)
{
	var o = aMem[iMem];
	var szWidth = bVertical ? "40px" : "65px";
	var s = "<form name=\"athlete" + iMem + "\" action=\"javascript:void(0)\"><table cellspacing=\"0\"><tr>";
	s += "<td class=\"heatLane\">H " + (o.iHeat + 1) + " - P " + (o.iLane + 1) + "</td>";
	s += "<td class=\"athlete\">" + escapeHtml(o.szFirstName + " " + o.szLastName) + "</td>";
	s += "<td class=\"teamAbb\">" + escapeHtml(o.szTeamAbb) + "</td>";
	for (var f = 0; f < iFields; f++)
		s += "<td><input type=\"text\" name=\"field" + f + "\" style=\"width: " + szWidth + "\" onchange=\"updateMemField(this, " + iMem + ", " + f + ", 1)\" /></td>";
	if (bVertical) s += "<td></td>";
	s += "<td><input type=\"text\" name=\"finalMark\" size=\"15\" onchange=\"updateMemField(this, " + iMem + ", -1, 1)\"" +
		(bHorizontal || bVertical ? " onfocus=\"updateFinalMark(this, " + iMem + ")\"" : "") + " /></td>";
	s += "<td><input type=\"checkbox\" id=\"dq" + iMem + "\" name=\"dq\"" + (o.bDQ ? " checked=\"checked\"" : "") +
		" onclick=\"aMem[" + iMem + "].bDQ = this.checked\" /><label for=\"dq" + iMem + "\">DQ</label></td>";
	s += "<td><input type=\"button\" value=\"Note\" onclick=\"EditNote(" + o.iAthleteId + ")\" /></td>";
	if (bWind && bRunning && o.FinalWind != "")
		s += "<td>Wind:</td><td><input type=\"text\" name=\"finalwind\" style=\"width: 35px\" onchange=\"updateMemField(this, " + iMem + ", -1, 2)\" /></td>";
	s += "</tr>";
	if (bWind && !bRunning)
	{
		s += "<tr><td class=\"heatLane\"></td><td class=\"athlete\">Wind:</td><td class=\"teamAbb\"></td>";
		for (var f = 0; f < iFields; f++)
			s += "<td><input type=\"text\" name=\"wind" + f + "\" style=\"width: " + szWidth + "\" onchange=\"updateMemField(this, " + iMem + ", " + f + ", 2)\" /></td>";
		if (bVertical) s += "<td></td>";
		s += "<td><input type=\"text\" name=\"finalwind\" style=\"width: " + szWidth + "\" onchange=\"updateMemField(this, " + iMem + ", -1, 2)\" /></td></tr>";
	}
	s += "</table></form>";
	o.divObj.innerHTML = s;
}

// Every value of the page shown in the current view, in one conversion batch.
function showAll()
{
	BuildMarkBatch();
	if (bVertical && document.forms["header"])
		for (var f = 0; f < iFields; f++) showMark(head.aField[f], view, document.forms["header"]["field" + f]);
	for (var i = 0; i < iMems; i++)
	{
		var o = aMem[i];
		var oForm = athleteForm(i);
		showMark(o.finalMark, view, oForm.finalMark);
		if (oForm.finalwind) showMark(o.FinalWind, "w", oForm.finalwind);
		for (var f = 0; f < iFields; f++)
		{
			showMark(o.aField[f], attemptKind(), oForm["field" + f]);
			if (oForm["wind" + f]) showMark(o.aWinds[f], "w", oForm["wind" + f]);
		}
	}
	SendMarkBatch();
}

function showMark(szMark, szKind, oInput)
{
	if (!oInput) return;
	if (hasValue(szMark))
		getMarkInp(szMark, szKind, oInput);
	else
		oInput.value = "";
}

function writeAllHtml()
{
	writeHeaderHtml();
	for (var i = 0; i < iMems; i++) writeAthleteHtml(i);
	showAll();
	var oTable = headDiv.getElementsByTagName("table")[0];
	if (iMems > 0 && oTable) oTable.style.width = aMem[0].divObj.offsetWidth + "px";
}

function AjaxSubmitReturn(szReturn)
{
	if (szReturn == "")
		alert("Submit failed.\nPlease try again.");
	else if (szReturn.substr(0, 2) == "OK")
		window.location = "events.html";
	else
		alert("Submit Error: " + szReturn);
}

function listOf(aValues)
{
	var s = "[";
	for (var i = 0; i < aValues.length; i++) s += encodeURIComponent(aValues[i] == undefined ? "" : aValues[i]) + ",";
	return s + "]";
}

function column(szWhat, f)
{
	var a = [];
	for (var i = 0; i < iMems; i++)
		a.push(szWhat == "field" ? aMem[i].aField[f] : szWhat == "wind" ? aMem[i].aWinds[f] :
			szWhat == "final" ? aMem[i].finalMark : szWhat == "finalwind" ? aMem[i].FinalWind :
			szWhat == "dq" ? (aMem[i].bDQ ? "t" : "f") : aMem[i].iAthleteId);
	return a;
}

// The first typed value that the program cannot read as the Save would
// store it, named by where it stands on the page; "" when all read.  One
// request checks them all, each in the kind its box shows.
function unreadableValue()
{
	var aItems = [];
	function add(szMark, szKind, szWhere)
	{
		if (hasValue(szMark)) aItems.push({ mark: szMark, kind: szKind, where: szWhere });
	}
	for (var f = 0; f < iFields && bVertical; f++) add(head.aField[f], view, "the heading of column " + (f + 1));
	for (var i = 0; i < iMems; i++)
	{
		var o = aMem[i];
		var szWho = o.szFirstName + " " + o.szLastName;
		for (var f = 0; f < iFields; f++)
		{
			add(o.aField[f], attemptKind(), "attempt " + (f + 1) + " of " + szWho);
			add(o.aWinds[f], "w", "the wind of attempt " + (f + 1) + " of " + szWho);
		}
		add(o.finalMark, view, "the final mark of " + szWho);
		add(o.FinalWind, "w", "the wind of " + szWho);
	}
	if (aItems.length == 0) return "";
	var aMarks = [], aKinds = [];
	for (var k = 0; k < aItems.length; k++)
	{
		aMarks.push(aItems[k].mark);
		aKinds.push(aItems[k].kind);
	}
	var szAnswer = ijaxFunction("POST", "MarkConvert.html", "count=" + aItems.length + "&mark=" + markBatchList(aMarks) +
		"&type=" + markBatchList(aKinds));
	var aLines = szAnswer.split("\n");
	for (var k = 0; k < aItems.length; k++)
		if (aLines[k] == "(Invalid)")
			return "Unreadable mark \"" + aItems[k].mark.slice(0, -1) + "\" in " + aItems[k].where + ".";
	return "";
}

function submitFunction()
{
	var szUnreadable = unreadableValue();
	if (szUnreadable != "")
	{
		alert(szUnreadable + "\nNothing was saved.");
		return;
	}
	var szBody = "eventid=" + iEventId + "&roundid=" + iRoundId + "&fields=" + iFields + "&header=" + listOf(head.aField) +
		"&ids=" + listOf(column("ids", 0));
	for (var f = 0; f < iFields; f++)
		szBody += "&field" + f + "=" + listOf(column("field", f)) + "&wind" + f + "=" + listOf(column("wind", f));
	szBody += "&final=" + listOf(column("final", 0)) + "&finalwind=" + listOf(column("finalwind", 0)) + "&dq=" + listOf(column("dq", 0));
	ajaxFunction("POST", "enterresults.html", szBody, AjaxSubmitReturn);
}

function finalMarkBody(aRecords)
{
	var szBody = "fields=" + iFields + "&athletes=" + aRecords.length;
	if (bVertical) szBody += "&header=" + listOf(head.aField.slice(0, iFields));
	for (var x = 0; x < aRecords.length; x++) szBody += "&field" + x + "=" + listOf(aRecords[x].aField.slice(0, iFields));
	return szBody;
}

function updateFinalMark(oInput, iMem)
{
	if (oInput.value != "") return;
	var szAnswer = ijaxFunction("POST", "FinalMarkCalc.html", finalMarkBody([aMem[iMem]]));
	if (szAnswer != "")
	{
		aMem[iMem].finalMark = szAnswer;
		showMark(szAnswer, view, oInput);
	}
}

function calcBest()
{
	var szAnswer = ijaxFunction("POST", "FinalMarkCalc.html", finalMarkBody(aMem.slice(0, iMems)));
	if (szAnswer == "") return;
	var aLines = szAnswer.split("\n");
	BuildMarkBatch();
	for (var i = 0; i < iMems && i < aLines.length; i++)
	{
		aMem[i].finalMark = aLines[i];
		showMark(aLines[i], view, athleteForm(i).finalMark);
	}
	SendMarkBatch();
}

// The round is posted in lists whose items stand between commas, so a typed
// mark keeps none: a time's decimal comma ("10,52": one comma, then two
// digits and nothing more) becomes its point, and any other comma the blank
// that every mark reads as the same separator.
function withoutCommas(szText, bTime)
{
	if (bTime && /^[^,.]*[0-9],[0-9][0-9]$/.test(szText))
		return szText.replace(",", ".");
	return szText.replace(/,/g, " ");
}

function updateMemField(oInput, iMem, iField, iType)
{
	var szText = withoutCommas(oInput.value, iType == 1 && view == "time");
	var szStored = szText;
	var szKind = view;
	if (iType == 2)
	{
		szStored = szText + "w";
		szKind = "w";
		if (iField == -1) aMem[iMem].FinalWind = szStored; else aMem[iMem].aWinds[iField] = szStored;
	}
	else if (iMem == -1)
	{
		szStored = szText + viewLetter();
		head.aField[iField] = szStored;
	}
	else if (iField == -1)
	{
		szStored = szText + viewLetter();
		aMem[iMem].finalMark = szStored;
	}
	else
	{
		szKind = attemptKind();
		szStored = szText + (bVertical ? "h" : viewLetter());
		aMem[iMem].aField[iField] = szStored;
	}
	if (szText != "") getMarkInp(szStored, szKind, oInput);
}

function changeView(newView)
{
	view = newView;
	if (document.mainForm.eButton)
	{
		document.mainForm.eButton.style.backgroundColor = view == "english" ? "lightgreen" : "transparent";
		document.mainForm.mButton.style.backgroundColor = view == "metric" ? "lightgreen" : "transparent";
	}
	showAll();
}

function updateAttempts(n)
{
	if (isNaN(n) || n < 1) n = 1;
	var iOld = iFields;
	if (n < iOld)
	{
		var bData = false;
		for (var f = n; f < iOld; f++)
			for (var i = 0; i < iMems; i++)
				if (hasValue(aMem[i].aField[f]) || hasValue(aMem[i].aWinds[f])) bData = true;
		if (bData && !confirm("There is data that will be lost.\nPress OK to contiune."))
		{
			document.mainForm.attempts.value = iOld;
			return;
		}
		for (var i = 0; i < iMems; i++)
		{
			aMem[i].aField.length = n;
			aMem[i].aWinds.length = n;
		}
		head.aField.length = n;
		iFields = n;
	}
	while (iFields < n) addFieldWithoutHtml();
	document.mainForm.attempts.value = iFields;
	writeAllHtml();
	orderDivs(bLastSort);
}

function suppressBack(e)
{
	var szTag = e.target && e.target.tagName ? e.target.tagName.toUpperCase() : "";
	if (e.keyCode == 8 && szTag != "INPUT" && szTag != "TEXTAREA") { e.preventDefault(); return false; }
	return true;
}

function suppressEnter(e)
{
	if (e.keyCode == 13 || e.which == 13) { e.preventDefault(); return false; }
	return true;
}

function EditNote(id)
{
	window.open("/EditAthleteSeedNote.html?eventid=" + iEventId + "&roundid=" + iRoundId + "&athleteid=" + id, "Lorvane", "width=450,height=200");
}

function entryLoad()
{
	writeAllHtml();
	if (bVertical || bHorizontal) changeView(view);
	orderDivs(false);
}
)JS";

}  // namespace

namespace {

// Finds the round, settles what kind of page it needs, and then writes the parts in the order in
// which the browser has to read them. Returns null once the page is written, or the error path
// before any output.
const char* WriteEnterResultsPage(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock);
    // A missing round number becomes -1 and so fails the range check below instead of opening the
    // first round. Rounds are counted from 0 in this request.
    const int nRound = GetIntArg(pArgs, "roundid", -1);
    CEvent* pEvent = pMeet->GetEvent(GetIntArg(pArgs, "eventid", 0), &lock);
    // The tests run from left to right, so the number of rounds is read only after the event has
    // been found, and GetRound gets an index inside the range.
    CRound* pRound = pEvent && nRound >= 0 && nRound < pEvent->m_nRounds ? pEvent->GetRound(nRound, &lock) : nullptr;
    if (!pRound) return "error.html?error=Event+or+Round+ID+not+found.";

    SEntryKind kind{};
    kind.nKind = RoundTypeBits(*pEvent, *pRound);
    kind.bWind = RoundHasWind(*pEvent, *pRound);
    // GetAt is used here, not ElementAt, so that looking for the headings does not create them;
    // null means that the round has none yet.
    const CDataArray<CMark>* pStored = pRound->m_aMarkLists.GetAt(0);
    // The stored headings decide the number of columns, up to the fixed limit.
    kind.nColumns = pStored ? std::min(pStored->GetSize(), counts::kMaxColumns) : 0;
    // The defaults apply to a field event with no stored columns: 6 for a horizontal one, 1 for a
    // vertical one. A long jump with four stored columns falls through the tests and keeps its 4,
    // while a race ends with 0 even if a list is stored.
    if (kind.Has(ET_HORIZONTAL) && kind.nColumns == 0)
        kind.nColumns = kDefaultFieldColumns;
    else if (kind.Has(ET_VERTICAL) && kind.nColumns == 0)
        kind.nColumns = 1;
    else if (kind.IsRunning())
        kind.nColumns = 0;
    // At least one heat is offered, so the filter still has a numbered choice in a round where no
    // heats have been made.
    kind.nHeats = std::max(1, pMeet->GetNextHeatNumber(pEvent->m_nId, nRound, &lock));

    char szName[CDatabase::kEventNameSize];
    pMeet->GetEventName(pEvent->m_nId, nRound, szName, &lock);
    WriteHead(pPage, szName, kind);
    // This opens the body, which has to exist before the script below runs, since createDiv
    // appends to document.body while the page is still loading.
    WriteControls(pPage, szName, kind);

    // The entry script calls functions it does not define itself, such as ajaxFunction and
    // getMarkInp, and relies on these two scripts for them.
    pPage->Printf("<script type=\"text/javascript\" src=\"ajax.js\"></script>\n");
    pPage->Printf("<script type=\"text/javascript\" src=\"Mark.js\"></script>\n");
    pPage->Printf("<script type=\"text/javascript\">\n");
    // The round goes out counted from 0, and the script sends both numbers back unchanged when it
    // saves or opens a note.
    pPage->Printf("var iEventId = %d;\nvar iRoundId = %d;\n", pEvent->m_nId, nRound);
    pPage->Printf("var bHorizontal = %s;\nvar bVertical = %s;\nvar bRunning = %s;\nvar bWind = %s;\n"
                  "var bSortButtons = %s;\n",
                  JsonBool(kind.Has(ET_HORIZONTAL)), JsonBool(kind.Has(ET_VERTICAL)), JsonBool(kind.IsRunning()),
                  JsonBool(kind.bWind), JsonBool(kind.HasSortButtons()));
    // iFields starts at the number of marks written for each list below, so bound and arrays agree
    // from the beginning. The first letter of view also serves as the unit of newly typed marks:
    // "time" gives t and "metric" gives m.
    pPage->Printf("var aMem = [];\nvar iMems = 0;\nvar iTop = %d;\nvar iFields = %d;\nvar view = \"%s\";\n",
                  kind.Has(ET_VERTICAL) ? 350 : 250, kind.nColumns, kind.IsRunning() ? "time" : "metric");
    pPage->Printf("%s", kEntryScript);
    // The data: the headings, then one record per competitor.
    pPage->Printf("var headDiv = createDiv(\"header\");\nvar head = new headerLine(");
    // Called once the kind is settled, so a field round's heading list is grown to the same
    // columns that iFields has just announced.
    CDataArray<CMark>* pHeader = HeaderList(pRound, kind.nColumns, &lock);
    // A race without a stored list gets an empty array, as the script reads head.aField in any
    // case when it saves.
    if (pHeader)
        AppendMarkList(pPage, *pHeader, kind.nColumns, &lock);
    else
        pPage->Printf("[]");
    pPage->Printf(");\n");
    // The rows follow the globals because each call adds its record to aMem and raises iMems while
    // the page is being read.
    WriteRows(pPage, pMeet, pEvent, nRound, pRound, kind, &lock);
    // A vertical event is filled up to six heights in the browser alone: from one stored column
    // this adds five, from eight none, and the meet's lists do not grow for them. It has to follow
    // the rows, because addFieldWithoutHtml extends the competitors that exist when it runs, and
    // one added later would have too few columns.
    if (kind.Has(ET_VERTICAL)) pPage->Printf("while (iFields < 6) addFieldWithoutHtml();\n");
    // Up to here the script has only collected data and empty blocks. entryLoad draws the input
    // boxes, converts the marks and places the lines once the page has loaded.
    pPage->Printf("window.onload = entryLoad;\n</script>\n</body>\n</html>\n");
    return nullptr;
}

}  // namespace

// Runs under a shared lock like a page that only reads, but is declared with kReportsItsChanges
// because writing may lengthen mark lists. HeaderList does its part of that reporting through
// NoteContentChange; new code that alters the meet while writing this page has to report it too.
const char* OnGetEnterResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // Writing grows the round's attempt lists to the columns shown, which
    // is a change only when they grow.
    return GetPageCache().Answer(
        lock, PageCacheKey("/EnterResults.html", pArgs, pMeet), pPage,
        [&] { return WriteEnterResultsPage(pPage, pArgs, pMeet, &lock); }, EPageWriting::kReportsItsChanges);
}
