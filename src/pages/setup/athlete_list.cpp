// The athlete list page.
#include "pages/setup/athlete_list.h"

#include <cstdlib>
#include <functional>
#include <string>

#include "core/database.h"
#include "core/team.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/kepttexts.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The head up to the style rules that differ between the two renderings.
constexpr const char* kHeadStart = R"HTML(<html>
<head>
<title>Lorvane Track &amp; Field - Athlete List</title>
<link href="/main.css" rel="stylesheet" type="text/css" />
<style type="text/css">
.athleteLookup { position: absolute; top: 115px; left: 5px; width: 180px; }
.CountContainer { position: absolute; top: 115px; left: 305px; width: 80px; text-align: right; }
.GenderContainer { position: absolute; top: 115px; left: 400px; width: 140px; height: 150px; }
.DivisionContainer { position: absolute; top: 115px; left: 560px; width: 140px; height: 150px; overflow: auto; }
#regHelp { position: absolute; top: 115px; left: 834px; width: 16px; height: 16px; border: none; cursor: pointer; }
.TeamContainer { position: absolute; top: 285px; left: 400px; width: 450px; overflow: auto; }
.AddAthleteBtn { position: absolute; bottom: 5px; left: 95px; width: 200px; }
.AddTeamBtn { position: absolute; bottom: 5px; left: 450px; width: 200px; }
table.selectTable tr { cursor: pointer; }
)HTML";

// The list page: every box bordered, the athlete pane sized by the script.
constexpr const char* kListStyle =
    "div { border: 1px solid; }\n"
    ".AthleteContainer { position: absolute; top: 140px; left: 5px; width: 380px; height: 500px; overflow: auto; }\n";

// The variant: the athlete pane 90 % high with its scroll bar always shown;
// only the panes bordered.
constexpr const char* kVariantStyle =
    ".AthleteContainer { position: absolute; top: 140px; left: 5px; width: 380px; height: 90%; overflow-y: scroll; "
    "border: 1px solid black; }\n"
    ".GenderContainer, .DivisionContainer, .TeamContainer, .CountContainer { border: 1px solid black; }\n";

// Starts at the brace because it is printed straight after a selector: "div.Team9" followed by
// this text gives one complete rule. The closing newline puts the next rule on its own line.
constexpr const char* kBlockRule = " { display: block; border: none; margin: 0; padding: 0; }\n";

// The script functions both athlete lists and the client-side registration
// pages share: the filters' state, the editors' links with the filters, the
// pane sizes, the gender filter and the name comparison.
constexpr const char* kScriptCommon = R"JS(
var iGenderFilter = 3;
var iDivisionFilter = -1;
var iTeamFilter = -1;
var ACD = document.getElementById("AthleteContainerDiv");
var TCD = document.getElementById("TeamContainerDiv");

function FilterQuery()
{
	return "&fg=" + iGenderFilter + "&fd=" + iDivisionFilter + "&ft=" + iTeamFilter;
}

function EditAthlete(iId)
{
	window.location.href = "/EditAthlete.html?Id=" + iId + FilterQuery();
}

function EditTeam(iId)
{
	window.location.href = "/EditTeam.html?Id=" + iId + FilterQuery();
}

function TeamRelays(iId)
{
	window.location.href = "/TeamRelays.html?teamid=" + iId + FilterQuery();
}

function focusAthleteText()
{
	var oText = document.getElementById("AthleteText");
	if (oText)
		oText.focus();
}

function InnerHeight()
{
	if (window.innerHeight)
		return window.innerHeight;
	if (document.documentElement && document.documentElement.clientHeight)
		return document.documentElement.clientHeight;
	return document.body.clientHeight;
}

function SetDivSizes()
{
	var iHeight = InnerHeight();
	if (bSizeAthletePane)
		ACD.style.height = Math.max(0, iHeight - 140 - 40) + "px";
	TCD.style.height = Math.max(0, iHeight - 285 - 40) + "px";
}

function SetGenderFilter(iGender, bUpdate)
{
	iGenderFilter = iGender;
	var aButtons = [["GenderBoth", 3], ["GenderMale", 2], ["GenderFemale", 1]];
	for (var i = 0; i < aButtons.length; i++)
		document.getElementById(aButtons[i][0]).style.backgroundColor = aButtons[i][1] == iGender ? "#CCCCCC" : "";
	FilterChanged(bUpdate);
}

function FilterChanged(bUpdate)
{
	if (bUpdate)
	{
		BuildAthleteList();
		focusAthleteText();
	}
}

function compare(str1, str2)
{
	var s1 = String(str1).toUpperCase();
	var s2 = String(str2).toUpperCase();
	var n = Math.min(s1.length, s2.length);
	for (var i = 0; i < n; i++)
	{
		var d = s1.charCodeAt(i) - s2.charCodeAt(i);
		if (d != 0)
			return d;
	}
	if (s1.length == s2.length)
		return 0;
	return s1.length < s2.length ? -1 : 1;
}

)JS";

// The server-written list's functions, keyed by row; BuildAthleteList and
// the start-up follow.
constexpr const char* kScriptRows = R"JS(
var iCount = 0;
var iLastAthleteSelect = -1;
var aAthleteNames = new Array();

function HtmlText(szText)
{
	return String(szText).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
		.replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}

function SetDivisionFilter(iId, iLine, bUpdate)
{
	iDivisionFilter = iId;
	PaintRows("DivisionsList", iLine);
	FilterChanged(bUpdate);
}

function SetTeamFilter(iId, iLine, bUpdate)
{
	iTeamFilter = iId;
	PaintRows("TeamsList", iLine);
	FilterChanged(bUpdate);
}

function AddAthlete(szName, szTeam, iEventCount, iAthleteId, iTeamId, iDivisionId, iGenderId)
{
	if (!(iGenderId == iGenderFilter || iGenderFilter == 3))
		return "";
	if (!(iDivisionId == iDivisionFilter || iDivisionFilter == -1))
		return "";
	if (!(iTeamId == iTeamFilter || iTeamFilter == -1))
		return "";
	var iRow = iCount;
	aAthleteNames[iRow] = szName;
	iCount++;
	var szGender = iGenderId == 1 ? "(F)" : (iGenderId == 2 ? "(M)" : "");
	return "<tr style=\"height:25px\" onclick=\"SelectAthlete(" + iRow + ", true);\">" +
		"<td align=\"center\">" + szGender + "</td><td>" + HtmlText(szName) + "</td><td>" + HtmlText(szTeam) +
		"</td><td>" + HtmlText(iEventCount) + "</td><td><input type=\"button\" value=\"Edit\" style=\"height:20px\" " +
		"onclick=\"EditAthlete(" + iAthleteId + ");\" /></td></tr>";
}

function UpdateCount(iSel)
{
	document.getElementById("CountDiv").innerHTML = "<font>" + (iSel > 0 ? iSel + "&nbsp;/&nbsp;" : "") + iCount +
		"&nbsp;</font>";
}

function ScrollToAthlete(iLine)
{
	ACD.scrollTop = iLine * 27;
}

function SelectAthlete(iLine, bUpdate)
{
	var oTable = document.getElementById("AthletesList");
	if (!oTable || iLine < 0 || iLine >= oTable.rows.length)
		return;
	if (iLastAthleteSelect >= 0 && iLastAthleteSelect < oTable.rows.length)
		oTable.rows[iLastAthleteSelect].style.backgroundColor = "white";
	oTable.rows[iLine].style.backgroundColor = "#CCCCCC";
	iLastAthleteSelect = iLine;
	focusAthleteText();
	if (bUpdate)
		document.getElementById("AthleteText").value = aAthleteNames[iLine];
	UpdateCount(iLine + 1);
}

function SelectAthleteName(szText)
{
	if (iCount == 0 || !document.getElementById("AthletesList"))
		return;
	var iLine = iCount - 1;
	for (var i = 0; i < iCount; i++)
	{
		if (compare(aAthleteNames[i], szText) >= 0)
		{
			iLine = i;
			break;
		}
	}
	SelectAthlete(iLine, false);
	ScrollToAthlete(iLine);
}

function AthleteKeyDown(e)
{
	if (e.shiftKey)
		return true;
	var iKey = e.keyCode;
	if (iKey != 38 && iKey != 40)
		return true;
	if (iCount == 0 || !document.getElementById("AthletesList"))
		return false;
	var iLine;
	if (iKey == 38)
		iLine = iLastAthleteSelect <= 0 ? 0 : iLastAthleteSelect - 1;
	else
		iLine = iLastAthleteSelect < 0 ? 0 : Math.min(iLastAthleteSelect + 1, iCount - 1);
	SelectAthlete(iLine, true);
	ScrollToAthlete(iLine);
	return false;
}

function AthleteKeyPress(e)
{
	var iKey = e.keyCode ? e.keyCode : e.which;
	return iKey != 13;
}

function PaintRows(szTable, iLine)
{
	var oTable = document.getElementById(szTable);
	for (var i = 0; i < oTable.rows.length; i++)
		oTable.rows[i].style.backgroundColor = i == iLine ? "#CCCCCC" : "white";
}
)JS";

// An argument's number, or the default when it is absent or empty.
int FilterArg(const CWebParams* pArgs, const char* szName, int nDefault) {
    const char* szValue = pArgs->Get(szName);
    // An argument that is present but empty counts as absent, and the null test has to come first
    // because the second test reads the text. A zero is a real value, not a missing one: "fd=0"
    // gives 0, which selects athletes without a division, while a missing fd gives the caller's
    // default of -1, which means all divisions.
    return szValue && *szValue ? IntOfText(szValue) : nDefault;
}

// The order of the rows is a contract with the script. Each row passes its own position as the
// second argument of SetDivisionFilter, and PaintRows highlights the row at that index.
// WriteAthleteListPage computes the same positions for the filter it starts with, so a row added
// or moved here must be matched there.
void WriteDivisionTable(CWebBuffer* pPage, const CDataArray<CDivision*>& aDivisions, CLock* pLock) {
    pPage->Printf("<table id=\"DivisionsList\" class=\"selectTable\" width=\"100%%\">\n");
    pPage->Printf("<tr onclick=\"SetDivisionFilter(-1, 0, true);\"><td>All Divisions</td></tr>\n");
    pPage->Printf("<tr onclick=\"SetDivisionFilter(0, 1, true);\"><td>(None)</td></tr>\n");
    for (int i = 0; i < aDivisions.GetSize(); ++i) {
        const CDivision* p = *aDivisions.GetAt(i);
        // Two fixed rows stand above the divisions, so the division at index 0 is table row 2 and
        // the one at index 3 is row 5. The id drives the filter and the position drives only the
        // highlight; the two must not be swapped.
        pPage->Printf("<tr onclick=\"SetDivisionFilter(%d, %d, true);\"><td>%s</td></tr>\n", p->m_nId, i + 2,
                      HtmlEscape(p->m_noteName.GetText(pLock)).c_str());
    }
    pPage->Printf("</table>\n");
}

// Works like the division table, but with a single fixed row on top, so the team at index 0 is row
// 1. There is no row for athletes without a team. The first row spans five columns because each
// team row has five cells: name, abbreviation, athlete count and two buttons.
void WriteTeamTable(CWebBuffer* pPage, const CDataArray<CTeam*>& aTeams) {
    pPage->Printf("<table id=\"TeamsList\" class=\"selectTable\" width=\"100%%\">\n");
    pPage->Printf("<tr onclick=\"SetTeamFilter(-1, 0, true);\"><td colspan=\"5\">&nbsp;All Teams</td></tr>\n");
    for (int i = 0; i < aTeams.GetSize(); ++i) {
        const CTeam* p = *aTeams.GetAt(i);
        // The buttons lie inside a row that has its own click handler. A click on one runs
        // EditTeam or TeamRelays first, with the filters as they stood before the click, and then
        // bubbles up to the row's SetTeamFilter. The id is therefore passed three times, once for
        // the row and once for each button.
        pPage->Printf(
            "<tr onclick=\"SetTeamFilter(%d, %d, true);\"><td>&nbsp;%s</td><td>&nbsp;%s</td><td>&nbsp;%d</td>"
            "<td>&nbsp;<input type=\"button\" value=\"Edit\" style=\"height:20px\" onclick=\"EditTeam(%d);\" /></td>"
            "<td>&nbsp;<input type=\"button\" value=\"Relays\" style=\"height:20px\" onclick=\"TeamRelays(%d);\" />"
            "</td></tr>\n",
            p->m_nId, i + 1, HtmlEscape(p->m_szName).c_str(), HtmlEscape(p->m_szAbbrev).c_str(), p->m_nAthletes,
            p->m_nId, p->m_nId);
    }
    pPage->Printf("</table>\n");
}

// Gives "Last, First" as plain text, so callers must escape it for the place it goes to. The same
// form fills the rows and the lookup box; the script finds a preselected athlete by comparing the
// two, so both have to come from here.
std::string AthleteName(const CAthlete& athlete) {
    return std::string(athlete.m_szLastName) + ", " + athlete.m_szFirstName;
}

const char* AthleteTeamText(CDatabase* pMeet, const CAthlete& athlete, CLock* pLock) {
    // The team is looked up afresh for each athlete by its id. The text comes back unescaped: the
    // script rows pass it through ScriptEscape and the variant's blocks through HtmlEscape.
    return TeamAbbrevText(FindCompetitorTeam(pMeet, athlete.m_nTeamId, pLock));
}

// BuildAthleteList(): the list page's adds one AddAthlete line per athlete;
// the variant's puts nothing into the athlete pane.
void WriteBuildAthleteList(CDatabase* pMeet, CWebBuffer* pPage, const CDataArray<CAthlete*>& aAthletes,
                           bool bVariant, CLock* pLock) {
    // The generated function runs again after each filter change, so it first clears what the
    // previous run left behind. AddAthlete uses iCount as the next row number and as the index
    // into aAthleteNames; without the reset the new rows would carry on from the old numbers and
    // their clicks would select the wrong lines. The old selection goes too, since its row is
    // about to be replaced.
    pPage->Printf(
        "\nfunction BuildAthleteList()\n{\n"
        "\tvar aRows = new Array();\n"
        "\tiLastAthleteSelect = -1;\n"
        "\tiCount = 0;\n"
        "\taAthleteNames = new Array();\n");
    // The variant's athletes are already in the page as blocks, so its function ends here, having
    // only reset the state and shown a count of 0. The closing brace must be written in this
    // branch because the return skips the one below.
    if (bVariant) {
        pPage->Printf("\tUpdateCount(0);\n}\n");
        return;
    }
    // The text passes through three readers. In this literal \\\" becomes \" in the script, which
    // becomes a plain quote in the table's markup, and %% becomes one percent sign because Printf
    // treats the literal as its format.
    pPage->Printf("\taRows.push(\"<table id=\\\"AthletesList\\\" class=\\\"selectTable\\\" width=\\\"100%%\\\">\");\n");
    // All athletes are written whatever the request's filters are; AddAthlete returns an empty
    // string for those the current filters exclude. This lets the browser refilter without a new
    // request, and it lets the text be kept and reused for requests with other filters. The order
    // must stay by name, because SelectAthleteName stops at the first name at or after the typed
    // text.
    for (int i = 0; i < aAthletes.GetSize(); ++i) {
        const CAthlete* p = *aAthletes.GetAt(i);
        // Escaping happens in two stages. ScriptEscape here only makes the name and team fit a
        // script string; AddAthlete then applies HtmlText when it builds the cell. Escaping for
        // HTML here as well would show character references on the page and would spoil the names
        // that the lookup compares.
        pPage->Printf("\taRows.push(AddAthlete(\"%s\", \"%s\", \"%d\", %d, %d, %d, %d));\n",
                      ScriptEscape(AthleteName(*p)).c_str(), ScriptEscape(AthleteTeamText(pMeet, *p, pLock)).c_str(),
                      p->m_aEntries.GetSize(), p->m_nId, p->m_nTeamId, p->m_nDivisionId, p->m_nGender);
    }
    // The rows are joined and assigned in one go, because a browser would close an unfinished
    // table by itself if it were assigned in parts. The lookup comes last: SelectAthleteName needs
    // the new table in place and iCount final. It selects the first name at or after the text in
    // the box, or the last row if there is none, and replaces the count of 0 with, for example, "3
    // / 40".
    pPage->Printf(
        "\taRows.push(\"</table>\");\n"
        "\tACD.innerHTML = aRows.join(\"\");\n"
        "\tUpdateCount(0);\n"
        "\tvar szText = document.getElementById(\"AthleteText\").value;\n"
        "\tif (szText != \"\")\n"
        "\t\tSelectAthleteName(szText);\n"
        "}\n");
}

// The variant's style rules by which a script could show and hide the
// athletes' blocks.
void WriteVariantBlockRules(CWebBuffer* pPage, const CDataArray<CTeam*>& aTeams,
                            const CDataArray<CDivision*>& aDivisions) {
    // The ids go into the class names exactly as WriteVariantAthletes writes them, so a division
    // with id 4 gets a rule for div.Division4. Both places must keep the same spelling for the
    // rules to match the blocks.
    for (int i = 0; i < aDivisions.GetSize(); ++i)
        pPage->Printf("div.Division%d%s", (*aDivisions.GetAt(i))->m_nId, kBlockRule);
    for (int i = 0; i < aTeams.GetSize(); ++i) pPage->Printf("div.Team%d%s", (*aTeams.GetAt(i))->m_nId, kBlockRule);
    // Covers the gender codes 0 to 2. In the page's script 1 is female and 2 is male, and any
    // other code is shown without a letter.
    for (int g = 0; g < 3; ++g) pPage->Printf("div.Gender%d%s", g, kBlockRule);
}

// The variant's athlete pane: one block per athlete, tagged by gender,
// division (when the meet has divisions) and team.
void WriteVariantAthletes(CDatabase* pMeet, CWebBuffer* pPage, const CDataArray<CAthlete*>& aAthletes,
                          bool bDivisions, CLock* pLock) {
    // The blocks are nested, gender outside, then division, then team, so hiding any one of the
    // three classes hides the athlete inside it. Gender 2, division 4 and team 9 give Gender2
    // around Division4 around Team9, with the table innermost. The cells hold last name, first
    // name, team and entry count, followed by the athlete, team, division and gender numbers.
    for (int i = 0; i < aAthletes.GetSize(); ++i) {
        const CAthlete* p = *aAthletes.GetAt(i);
        pPage->Printf("<div class=\"Gender%d\">", p->m_nGender);
        if (bDivisions) pPage->Printf("<div class=\"Division%d\">", p->m_nDivisionId);
        pPage->Printf(
            "<div class=\"Team%d\"><table><tr><td>%s</td><td>%s</td><td>%s</td><td>%d</td><td>%d</td><td>%d</td>"
            "<td>%d</td><td>%d</td></tr></table></div>",
            p->m_nTeamId, HtmlEscape(p->m_szLastName).c_str(), HtmlEscape(p->m_szFirstName).c_str(),
            HtmlEscape(AthleteTeamText(pMeet, *p, pLock)).c_str(), p->m_aEntries.GetSize(), p->m_nId, p->m_nTeamId,
            p->m_nDivisionId, p->m_nGender);
        // Must test the same flag as the opening tag above. If the two differed, each athlete
        // would leave one block open or close one too many, and the blocks that follow would nest
        // wrongly.
        if (bDivisions) pPage->Printf("</div>");
        pPage->Printf("</div>\n");
    }
}

// The lookup box's key handlers of the server-written list.
constexpr const char* kRowKeys =
    "onkeyup=\"SelectAthleteName(this.value);\" onkeydown=\"return AthleteKeyDown(event);\" "
    "onkeypress=\"return AthleteKeyPress(event);\"";

// The screen's boxes after the meet header: the lookup box with its key
// handlers, the athlete pane, the count box, the gender buttons, the
// division pane, the help icon, the team pane and the two add buttons with
// their click code.  The callers write the three panes' contents.
void WriteListBody(CWebBuffer* pPage, const char* szLookupKeys, const std::function<void()>& writeAthletes,
                   const std::function<void()>& writeDivisions, const std::function<void()>& writeTeams,
                   const char* szAddAthlete, const char* szAddTeam) {
    // The element ids written in this function are the ones the scripts look up, so renaming one
    // here breaks them. The key handlers go in as ready-made attributes, unescaped. Autocomplete
    // is off because the browser's own suggestion list would compete for the arrow keys that move
    // the selection.
    pPage->Printf("<input type=\"text\" id=\"AthleteText\" class=\"athleteLookup\" value=\"\" autocomplete=\"off\" %s />\n",
                  szLookupKeys);
    pPage->Printf("<div id=\"AthleteContainerDiv\" class=\"AthleteContainer\">");
    // The three callbacks run at once, each between its pane's opening and closing tags, so they
    // may capture the caller's locals by reference. Each must write balanced markup, or the boxes
    // after it would end up inside its pane.
    writeAthletes();
    pPage->Printf("</div>\n<div id=\"CountDiv\" class=\"CountContainer\"></div>\n");
    // The button ids and the numbers 3, 2 and 1 repeat the pairs listed in SetGenderFilter, which
    // uses them to highlight the active button. 3 means both genders and is a filter value only;
    // the rows themselves are compared against 1 and 2.
    pPage->Printf(
        "<div id=\"GenderContainerDiv\" class=\"GenderContainer\"><table width=\"100%%\">\n"
        "<tr><td><input type=\"button\" id=\"GenderBoth\" value=\"Both\" style=\"width:100%%\" "
        "onclick=\"SetGenderFilter(3, true);\" /></td></tr>\n"
        "<tr><td><input type=\"button\" id=\"GenderMale\" value=\"Male\" style=\"width:100%%\" "
        "onclick=\"SetGenderFilter(2, true);\" /></td></tr>\n"
        "<tr><td><input type=\"button\" id=\"GenderFemale\" value=\"Female\" style=\"width:100%%\" "
        "onclick=\"SetGenderFilter(1, true);\" /></td></tr>\n"
        "</table></div>\n");
    pPage->Printf("<div id=\"DivisionContainerDiv\" class=\"DivisionContainer\">\n");
    writeDivisions();
    pPage->Printf("</div>\n<div id=\"regHelp\">");
    WriteHelpIcon(pPage, "Registration Page");
    pPage->Printf("</div>\n<div id=\"TeamContainerDiv\" class=\"TeamContainer\">\n");
    writeTeams();
    pPage->Printf("</div>\n");
    // The click code is placed unescaped inside a double-quoted attribute, so a caller's text must
    // not contain double quotes.
    pPage->Printf("<input type=\"button\" class=\"AddAthleteBtn\" value=\"Add New Athlete\" onclick=\"%s\" />\n",
                  szAddAthlete);
    pPage->Printf("<input type=\"button\" class=\"AddTeamBtn\" value=\"Add New Team\" onclick=\"%s\" />\n",
                  szAddTeam);
}

// The client-side screens' functions, keyed by record id: the rows are
// rendered in the page, each carrying its athlete's gender, division and
// team, and the filters show or hide them.
constexpr const char* kScriptById = R"JS(
var iCount = 0;
var iSelectedAthlete = -1;

function AthleteRows()
{
	var oBody = document.getElementById("athleteTbl");
	return oBody ? oBody.rows : [];
}

function ShownAthleteRows()
{
	var aShown = [];
	var aRows = AthleteRows();
	for (var i = 0; i < aRows.length; i++)
		if (aRows[i].style.display != "none")
			aShown.push(aRows[i]);
	return aShown;
}

function AthleteRowName(oRow)
{
	return oRow.cells[1].textContent;
}

function PaintById(szBody, iId)
{
	var oBody = document.getElementById(szBody);
	if (!oBody)
		return;
	for (var i = 0; i < oBody.rows.length; i++)
		oBody.rows[i].style.backgroundColor = oBody.rows[i].getAttribute("data-id") == String(iId) ? "#CCCCCC" : "white";
}

function SetDivisionFilter(iId)
{
	iDivisionFilter = iId;
	PaintById("divisionTbl", iId);
	FilterChanged(true);
}

function SetTeamFilter(iId)
{
	iTeamFilter = iId;
	PaintById("teamTbl", iId);
	FilterChanged(true);
}

function BuildAthleteList()
{
	var aRows = AthleteRows();
	iCount = 0;
	for (var i = 0; i < aRows.length; i++)
	{
		var oRow = aRows[i];
		var iGender = oRow.getAttribute("data-gender") == "F" ? 1 : 2;
		var bShown = (iGenderFilter == 3 || iGender == iGenderFilter) &&
			(iDivisionFilter == -1 || oRow.getAttribute("data-division") == String(iDivisionFilter)) &&
			(iTeamFilter == -1 || oRow.getAttribute("data-team") == String(iTeamFilter));
		oRow.style.display = bShown ? "" : "none";
		if (bShown)
			iCount++;
		else if (oRow.id == "athlete" + iSelectedAthlete)
		{
			oRow.style.backgroundColor = "white";
			iSelectedAthlete = -1;
		}
	}
	UpdateCount();
}

function UpdateCount()
{
	var iSel = 0;
	var aShown = ShownAthleteRows();
	for (var i = 0; i < aShown.length; i++)
		if (aShown[i].id == "athlete" + iSelectedAthlete)
			iSel = i + 1;
	document.getElementById("CountDiv").innerHTML = "<font>" + (iSel > 0 ? iSel + "&nbsp;/&nbsp;" : "") + iCount +
		"&nbsp;</font>";
}

function ScrollAthleteList(iLine)
{
	ACD.scrollTop = iLine * 27;
}

function SelectAthlete(iId, bKeepText)
{
	var oOld = document.getElementById("athlete" + iSelectedAthlete);
	if (oOld)
		oOld.style.backgroundColor = "white";
	var oRow = document.getElementById("athlete" + iId);
	if (!oRow)
		return;
	oRow.style.backgroundColor = "#CCCCCC";
	iSelectedAthlete = iId;
	if (!bKeepText)
		document.getElementById("AthleteText").value = AthleteRowName(oRow);
	UpdateCount();
	focusAthleteText();
}

function SelectShownRow(aShown, iLine, bKeepText)
{
	SelectAthlete(Number(aShown[iLine].id.substring(7)), bKeepText);
	ScrollAthleteList(iLine);
}

function arrowEvent(e)
{
	if (e.shiftKey)
		return true;
	var iKey = e.keyCode;
	if (iKey != 38 && iKey != 40)
		return true;
	var aShown = ShownAthleteRows();
	if (aShown.length == 0)
		return false;
	var iLine = -1;
	for (var i = 0; i < aShown.length; i++)
		if (aShown[i].id == "athlete" + iSelectedAthlete)
			iLine = i;
	if (iKey == 38)
		iLine = iLine <= 0 ? 0 : iLine - 1;
	else
		iLine = iLine < 0 ? 0 : Math.min(iLine + 1, aShown.length - 1);
	SelectShownRow(aShown, iLine, false);
	return false;
}

function nameChangeDown(e)
{
	var iKey = e.keyCode ? e.keyCode : e.which;
	return iKey != 13;
}

function nameChangeUp(e, szText)
{
	var iKey = e.keyCode;
	if (iKey == 13 || iKey == 16 || iKey == 38 || iKey == 40)
		return;
	var aShown = ShownAthleteRows();
	if (aShown.length == 0 || szText == "")
		return;
	// The rows come in the order the athletes were added: the one chosen is
	// the first in name order at or after the text (else the last by name).
	var iLine = -1;
	var iLast = 0;
	for (var i = 0; i < aShown.length; i++)
	{
		var szName = AthleteRowName(aShown[i]);
		if (compare(szName, AthleteRowName(aShown[iLast])) > 0)
			iLast = i;
		if (compare(szName, szText) >= 0 && (iLine < 0 || compare(szName, AthleteRowName(aShown[iLine])) < 0))
			iLine = i;
	}
	SelectShownRow(aShown, iLine >= 0 ? iLine : iLast, true);
}
)JS";

// The lookup box's key handlers of the client-side screens.
constexpr const char* kIdKeys =
    "onkeydown=\"return arrowEvent(event);\" onkeypress=\"return nameChangeDown(event);\" "
    "onkeyup=\"nameChangeUp(event, this.value);\"";

// The client-side list: the panes reach 40 px above the window's bottom
// (no script sizes them) and athlete rows are 25 px high.
constexpr const char* kClientStyle =
    "div { border: 1px solid; }\n"
    ".AthleteContainer { position: absolute; top: 140px; left: 5px; width: 380px; bottom: 40px; overflow: auto; }\n"
    ".TeamContainer { bottom: 40px; }\n"
    "tr.AthleteRow { height: 25px; }\n";

// The templates of the client-side list's rows.  The feeds' texts are
// markup already (every byte but letters and blanks a character
// reference), so they go in with {{html}}; numbers and the gender letter
// with ${}.
constexpr const char* kTemplates = R"HTML(<script id="TeamTemplate" type="text/x-jquery-tmpl">
<tr data-id="${iTeamId}" onclick="SetTeamFilter(${iTeamId});"><td>&nbsp;{{html sTeamName}}</td>{{if iTeamId >= 0}}<td>&nbsp;{{html sTeamAbb}}</td><td>&nbsp;${iAthleteCount}</td><td>&nbsp;<input type="button" value="Edit" style="height:20px" onclick="EditTeam(${iTeamId});" /></td><td>&nbsp;<input type="button" value="Relays" style="height:20px" onclick="TeamRelays(${iTeamId});" /></td>{{/if}}</tr>
</script>
<script id="AthleteTemplate" type="text/x-jquery-tmpl">
<tr class="AthleteRow" id="athlete${iAthleteId}" data-gender="${sAthleteGender}" data-division="${iAthleteDivision}" data-team="${iTeamId}" onclick="SelectAthlete(${iAthleteId});"><td align="center">(${sAthleteGender})</td><td>{{html sAthleteName}}</td><td>{{html sTeamAbb}}</td><td>${iEventCount}</td><td><input type="button" value="Edit" style="height:20px" onclick="EditAthlete(${iAthleteId});" /></td></tr>
</script>
<script id="DivisionTemplate" type="text/x-jquery-tmpl">
<tr data-id="${iDivisionId}" onclick="SetDivisionFilter(${iDivisionId});"><td>{{html sDivisionName}}</td></tr>
</script>
)HTML";

// The client-side list's start: the templates compiled once, the three
// feeds asked for, and each answer's rows appended in feed order.
constexpr const char* kLoadFeeds = R"JS(
$.template("TeamTemplate", $("#TeamTemplate").html());
$.template("AthleteTemplate", $("#AthleteTemplate").html());
$.template("DivisionTemplate", $("#DivisionTemplate").html());

function LoadFeed(szUrl, szTemplate, szBody, fnDone)
{
	$.ajax({ url: szUrl, dataType: "text", success: function(szAnswer)
	{
		var aItems = eval("[" + szAnswer + "]");
		$.tmpl(szTemplate, aItems).appendTo("#" + szBody);
		fnDone();
	} });
}

SetGenderFilter(3, false);
LoadFeed("RegTeams.json", "TeamTemplate", "teamTbl", function() { PaintById("teamTbl", iTeamFilter); });
LoadFeed("RegAthletes.json", "AthleteTemplate", "athleteTbl", function() { BuildAthleteList(); });
LoadFeed("RegDivisions.json", "DivisionTemplate", "divisionTbl", function() { PaintById("divisionTbl", iDivisionFilter); });
)JS";

// The pieces of the list pages with a line per athlete, kept once per
// change of the meet.
enum EKeptList { kListScript, kVariantScript, kVariantAthletes };
// One store shared by all requests, created on the first call; the language makes that creation
// happen once even if several threads arrive together. The enumerators serve as its int keys, so
// each kind of text needs its own: two texts under one key would be mistaken for each other.
CKeptTexts<int>& KeptAthleteLists() {
    static CKeptTexts<int> lists;
    return lists;
}

// The list page or its variant, under the meet lock.
void WriteAthleteListPage(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, bool bVariant, CLock* pLock) {
    // Nested under the caller's lock and held until the page is complete, because the arrays
    // filled below hold pointers to the meet's own athletes, teams and divisions. The calls
    // further down receive this lock rather than the outer one.
    CLock lock(pLock, -1);
    CDataArray<CAthlete*> aAthletes;
    pMeet->GetAthletesByName(aAthletes, &lock);
    pMeet->RecountEntries(&lock);
    CDataArray<CTeam*> aTeams;
    pMeet->GetSortedTeams(aTeams, CompareTeamByName, pMeet, &lock);
    CDataArray<CDivision*> aDivisions;
    pMeet->GetSortedDivisions(aDivisions, CompareDivisionByName, pMeet, &lock);

    const int nGender = FilterArg(pArgs, "fg", 3);
    const int nDivision = FilterArg(pArgs, "fd", -1);
    const int nTeam = FilterArg(pArgs, "ft", -1);
    // The athlete to preselect is optional: when fa is missing the id is 0, and a null result
    // simply leaves the lookup box empty. Otherwise the name goes into the box, and the script
    // finds the row from it.
    const CAthlete* pSelected = pMeet->GetAthlete(FilterArg(pArgs, "fa", 0), &lock);
    const std::string sLookup = pSelected ? AthleteName(*pSelected) : "";

    // Turns the division id into the row to highlight, using the layout of WriteDivisionTable: -1
    // is row 0, 0 is row 1, and a real division is its index plus 2. With divisions 5, 8 and 3 in
    // name order, fd=8 gives row 3. The loop is skipped entirely for -1 and 0.
    int nDivisionLine = nDivision == -1 ? 0 : nDivision == 0 ? 1 : 0;
    for (int i = 0; nDivision > 0 && i < aDivisions.GetSize(); ++i)
        if ((*aDivisions.GetAt(i))->m_nId == nDivision) nDivisionLine = i + 2;
    int nTeamLine = 0;
    for (int i = 0; i < aTeams.GetSize(); ++i)
        if ((*aTeams.GetAt(i))->m_nId == nTeam) {
            // Only "All Teams" stands above the teams, so the offset is 1 here and not 2 as for
            // divisions: the team at index 4 is row 5.
            nTeamLine = i + 1;
            break;
        }

    // The styles are passed as arguments, not as the format, because the variant's contains a
    // literal percent sign in its height. The style element is left open so that the variant's
    // block rules can still be added to it.
    pPage->Printf("%s%s", kHeadStart, bVariant ? kVariantStyle : kListStyle);
    if (bVariant) WriteVariantBlockRules(pPage, aTeams, aDivisions);
    pPage->Printf("</style>\n</head>\n");
    pPage->Printf("<body onresize=\"SetDivSizes();\" onload=\"focusAthleteText();\" onclick=\"focusAthleteText();\">\n");
    WriteMeetHeader(pPage, pArgs, pMeet, &lock);
    WriteListBody(
        pPage, kRowKeys,
        [&] {
            // The kept text is shared by requests with different arguments, so the writer inside
            // may depend on the meet alone and never on the filters. The division flag meets this,
            // since it comes from the meet's own list.
            if (bVariant)
                KeptAthleteLists().Append(pMeet, kVariantAthletes, pPage, [&] {
                    WriteVariantAthletes(pMeet, pPage, aAthletes, aDivisions.GetSize() > 0, &lock);
                });
            else
                pPage->Printf("Select a Team");
        },
        [&] { WriteDivisionTable(pPage, aDivisions, &lock); }, [&] { WriteTeamTable(pPage, aTeams); },
        "EditAthlete(-1);", "EditTeam(-1);");

    // The script stands after the body's boxes because kScriptCommon fetches the athlete and team
    // panes as soon as it runs. The flag tells SetDivSizes whether to set the athlete pane's
    // height: the list needs that, while the variant's pane takes 90% from its style.
    pPage->Printf("<script type=\"text/javascript\">\nvar bSizeAthletePane = %s;\n%s", bVariant ? "false" : "true",
                  kScriptCommon);
    pPage->Printf("%s", kScriptRows);
    // The list and the variant have different versions of BuildAthleteList, hence the two keys. As
    // with the athlete blocks, nothing from the request may enter this text; the filters and the
    // lookup name are written separately below, outside the kept part.
    KeptAthleteLists().Append(pMeet, bVariant ? kVariantScript : kListScript, pPage,
                              [&] { WriteBuildAthleteList(pMeet, pPage, aAthletes, bVariant, &lock); });
    // Has to come before the BuildAthleteList call below, which reads the box to decide which
    // athlete to select. The name is escaped for a script string, not for HTML, because it is
    // assigned by script.
    pPage->Printf("\ndocument.getElementById(\"AthleteText\").value = \"%s\";\n", ScriptEscape(sLookup).c_str());
    // The false arguments make these calls set and highlight a filter without rebuilding. The list
    // is then built at most once, after all the filters are in place, instead of once per filter.
    pPage->Printf("SetDivSizes();\nSetGenderFilter(%d, false);\nSetDivisionFilter(%d, %d, false);\n", nGender,
                  nDivision, nDivisionLine);
    // Without a chosen team or athlete the list page builds no rows at the start and shows a
    // prompt instead, which spares the browser the full table. The gender and division filters are
    // already set by then, so the first click on a filter builds the list with them applied.
    if (bVariant || nTeam > 0 || pSelected)
        pPage->Printf("SetTeamFilter(%d, %d, false);\nBuildAthleteList();\n", nTeam, nTeamLine);
    else
        pPage->Printf("ACD.innerHTML = \"Select a Team\";\n");
    pPage->Printf("</script>\n</body>\n</html>\n");
}

// The list page or its variant, kept between requests.  The entry counts
// and the order by name are kept once per change of the meet: the page only
// reads.
const char* AnswerAthleteListPage(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, const char* szPage,
                                  bool bVariant) {
    // Shared mode lets several requests read the meet at the same time. It goes together with
    // kOnlyReads below: a change that made the writer modify the meet would have to revise both.
    CLock lock(nullptr, -1, ELockMode::kShared);
    // The key is made from the page's path, the arguments and the meet, so the list and the
    // variant need different paths or one could be answered with the other's page. The writer uses
    // the lock already taken here as the parent of its own.
    return GetPageCache().Answer(
        lock, PageCacheKey(szPage, pArgs, pMeet), pPage,
        [&] {
            WriteAthleteListPage(pPage, pArgs, pMeet, bVariant, &lock);
            // The cast gives the lambda the return type const char*; a bare nullptr would make it
            // std::nullptr_t.
            return static_cast<const char*>(nullptr);
        },
        EPageWriting::kOnlyReads);
}

}  // namespace

const char* OnGetAthleteList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    return AnswerAthleteListPage(pPage, pArgs, pMeet, "/AthleteList.html", false);
}

const char* OnGetAthleteList2(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    return AnswerAthleteListPage(pPage, pArgs, pMeet, "/AthleteList2.html", true);
}

// Sends a page with empty tables that the browser fills from three feeds. It does not read the
// filter arguments, so it always starts with both genders, all divisions and all teams. The panes
// are sized by style alone: in a window 768 px high the athlete pane gets 768 - 140 - 40 = 588 px
// and the team pane 768 - 285 - 40 = 443 px, the same sums SetDivSizes makes.
const char* OnGetAthleteListNew(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    pPage->Printf("<!DOCTYPE html>\n%s%s</style>\n", kHeadStart, kClientStyle);
    // jQuery must load before its template plugin, which extends it, and both before the script at
    // the end of the page, which uses them immediately. The body has no resize handler, since the
    // style's bottom distances follow the window by themselves.
    pPage->Printf(
        "<script type=\"text/javascript\" src=\"jquery-1.7.1.min.js\"></script>\n"
        "<script type=\"text/javascript\" src=\"jquery.tmpl.min.js\"></script>\n"
        "</head>\n<body onload=\"focusAthleteText();\" onclick=\"focusAthleteText();\">\n");
    {
        // The inner block releases the lock as soon as the header is written; the rest of the page
        // is fixed text and needs nothing from the meet.
        CLock lock(nullptr, -1, ELockMode::kShared);  // the rows come from the feeds
        WriteMeetHeader(pPage, pArgs, pMeet, &lock);
    }
    // The templates must precede the final script, which reads their text by element id as soon as
    // it runs. Browsers do not execute them, because their type is not a script type they know.
    pPage->Printf("%s", kTemplates);
    WriteListBody(
        pPage, kIdKeys,
        [&] {
            // The body's id is the link between the parts: LoadFeed appends the rows to
            // athleteTbl, and AthleteRows reads them back from it for filtering, counting and
            // selection. The division and team tables below work the same way with their own ids.
            pPage->Printf(
                "<table id=\"AthletesList\" class=\"selectTable\" width=\"100%%\"><tbody id=\"athleteTbl\"></tbody>"
                "</table>");
        },
        [&] {
            pPage->Printf(
                "<table id=\"DivisionsList\" class=\"selectTable\" width=\"100%%\"><tbody id=\"divisionTbl\"></tbody>"
                "</table>\n");
        },
        [&] {
            pPage->Printf(
                "<table id=\"TeamsList\" class=\"selectTable\" width=\"100%%\"><tbody id=\"teamTbl\"></tbody>"
                "</table>\n");
        },
        "EditAthlete(-1);", "EditTeam(-1);");
    // The order matters: the shared state and functions first, then the functions keyed by id,
    // then the code that starts the feeds. The feeds may answer in any order, since each fills its
    // own table. When the athletes arrive, BuildAthleteList applies whatever filters are set by
    // then, so a click made during loading still counts.
    pPage->Printf("<script type=\"text/javascript\">\nvar bSizeAthletePane = false;\n%s%s%s</script>\n</body>\n</html>\n",
                  kScriptCommon, kScriptById, kLoadFeeds);
    return nullptr;
}

// Uses the id-keyed script with the list page's style, so the script sizes the athlete pane and a
// resize handler is needed. No athlete table is written; AthleteRows then returns an empty array,
// and the count starts at 0.
const char* OnGetRegistration(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    pPage->Printf("%s%s</style>\n</head>\n", kHeadStart, kListStyle);
    pPage->Printf("<body onresize=\"SetDivSizes();\" onload=\"focusAthleteText();\" onclick=\"focusAthleteText();\">\n");
    {
        // Held just for the header, as the remaining output is fixed text.
        CLock lock(nullptr, -1, ELockMode::kShared);  // the rows come from the feeds
        WriteMeetHeader(pPage, pArgs, pMeet, &lock);
    }
    WriteListBody(
        pPage, kIdKeys, [] {},
        [&] {
            // The data-id values are what PaintById compares with the chosen filter to highlight a
            // row. The clicks pass three arguments, but this page's SetDivisionFilter takes the id
            // alone and always refilters; script functions ignore the extra ones. The same holds
            // for the team row below.
            pPage->Printf(
                "<table id=\"DivisionsList\" class=\"selectTable\" width=\"100%%\"><tbody id=\"divisionTbl\">\n"
                "<tr data-id=\"-1\" onclick=\"SetDivisionFilter(-1, 0, true);\"><td>All Divisions</td></tr>\n"
                "<tr data-id=\"0\" onclick=\"SetDivisionFilter(0, 1, true);\"><td>(None)</td></tr>\n"
                "</tbody></table>\n");
        },
        [&] {
            pPage->Printf(
                "<table id=\"TeamsList\" class=\"selectTable\" width=\"100%%\"><tbody id=\"teamTbl\">\n"
                "<tr data-id=\"-1\" onclick=\"SetTeamFilter(-1, 0, true);\"><td colspan=\"5\">&nbsp;All Teams</td></tr>\n"
                "</tbody></table>\n");
        },
        "AddAthlete();", "AddTeam();");
    // AddAthlete here opens the editor for a new athlete, whereas in kScriptRows a function of
    // that name builds a table row. The two scripts must not be put into one page, as the later
    // definition would replace the earlier. Unlike EditAthlete(-1) on the other pages, these links
    // carry no filters. UpdateCount takes no argument here because the id-keyed version works out
    // the selected line itself.
    pPage->Printf(
        "<script type=\"text/javascript\">\nvar bSizeAthletePane = true;\n%s%s"
        "function AddAthlete()\n{\n\twindow.location.href = \"/EditAthlete.html?Id=-1\";\n}\n\n"
        "function AddTeam()\n{\n\twindow.location.href = \"/EditTeam.html?Id=-1\";\n}\n\n"
        "SetDivSizes();\nSetGenderFilter(3, false);\nUpdateCount();\n</script>\n</body>\n</html>\n",
        kScriptCommon, kScriptById);
    return nullptr;
}
