// Cross-country and road-race results entry.
#include "pages/operations/cc_entry.h"

#include <string>
#include <vector>

#include "core/database.h"
#include "core/mark.h"
#include "core/shownmarks.h"
#include "core/textutil.h"
#include "rules/crosscountry.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/pagecache.h"
#include "web/racescores.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// Takes the finish lines of a cross-country or road race, typed as bibs and times, and answers
// with the race rescored. The entry page goes out with an empty table; its script then asks
// UpdateCCResults.html for the present lines without naming a row, and again with a row id when a
// cell changes. Such a request runs through WriteCCResultsData: store the cell, score the round,
// write the lines out. A line's index in round 0 is both its row id and its place in the typed
// finish order, so storing has to come before scoring and scoring before writing.
constexpr const char kEventNotFound[] = "error.html?error=Event+not+found";
constexpr const char kInvalidRowId[] = "error.html?error=Invalid+row+id";

// The event, when it is a cross-country race or road race.  The finish
// lines live in round 0, which no other kind of event may have rewritten.
CEvent* FindRaceEvent(CDatabase* pMeet, const char* szEventId, CLock* pLock) {
    // A missing id, an unknown id and an event of another kind all end as null, so the callers
    // need one test and one error path.
    CEvent* pEvent = szEventId ? pMeet->GetEvent(TextToInt(szEventId), pLock) : nullptr;
    if (!pEvent || !pEvent->IsType(kFinishLineRace)) return nullptr;
    return pEvent;
}

// Stores the bib and the time of finish line nRow, then drops trailing
// lines that hold neither.
void StoreFinishLine(CRound* pRound, int nRow, const char* szBib, const char* szTime, CLock* pLock) {
    // ElementAt grows the list when nRow equals its size, which is how a new finisher is appended.
    // The caller has already refused anything beyond that, so no gap of blank lines can arise
    // here.
    CResult* pRow = pRound->m_aResults.ElementAt(nRow, pLock);
    // Null means the request did not carry this cell: the script sends either the bib or the time,
    // and the other value of the line has to stay as stored.
    if (szBib) pRow->m_nBib = TextToInt(szBib);
    if (szTime) pRow->m_markResult.Parse(szTime, kMarkTime, 1, 0);
    for (int r = nRow; r >= 0 && r == pRound->m_aResults.GetSize() - 1; --r) {
        const CResult* pLast = pRound->m_aResults.GetAt(r);
        if (pLast->m_nBib != 0 || pLast->m_markResult.m_nValue != 0) break;
        pRound->m_aResults.RemoveAt(r, pLock);
    }
}

// The runners of the finish lines in their order, when the race is also a
// track or field event and so stands in the timing system's files with its
// lines as rows (an imported event may carry both kinds); else none.
std::vector<int> TimedRunners(const CEvent* pEvent, const CRound* pRound, CLock* pLock) {
    std::vector<int> aIds;
    // Returning an empty list here makes the later before-and-after comparison equal for a plain
    // race, so the timing system's files are left alone.
    if (!pEvent->IsType(ET_RUNNING | ET_RELAY | ET_HORIZONTAL | ET_VERTICAL | ET_COMBINED)) return aIds;
    CLock lock(pLock, -1);
    // The ids are taken in line order, so two runners changing places make the lists differ, while
    // a corrected time does not.
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) aIds.push_back(pRound->m_aResults.GetAt(i)->m_nAthleteId);
    return aIds;
}

// One line's object of the answer.
void WriteFinishLine(CWebBuffer* pPage, CDatabase* pMeet, const CResult* pRow, CLock* pLock) {
    // The athlete can be missing, as with a bib nobody holds; the names then stay empty and the
    // line is still written, so the row ids in the browser keep matching the stored ones.
    const CAthlete* pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, pLock);
    // The names are escaped here, before any markup is put round them, because the browser
    // evaluates the answer as script and then sets the name through innerHTML.
    const std::string sFirst = pAthlete ? HtmlScriptEscape(pAthlete->m_szFirstName) : "";
    const std::string sLast = pAthlete ? HtmlScriptEscape(pAthlete->m_szLastName) : "";
    char szPlace[16] = "";
    char szScore[16] = "";
    std::string sName;
    // Place and score are filled in for a line with the OK flag. A flagged line leaves both empty
    // and explains itself in the name column instead.
    if (pRow->m_nFinishStatus & kAthleteSeedOk) {
        snprintf(szPlace, sizeof(szPlace), "%d)", pRow->m_nPlace);
        sName = sFirst + " " + sLast;
        // Points are cut to a whole number, so 3.0 shows as 3; a counted finisher without points
        // shows two dashes, which sets him apart from a line that was not counted at all.
        if (pRow->m_fPoints > 0.0f)
            snprintf(szScore, sizeof(szScore), "%d", static_cast<int>(pRow->m_fPoints));
        else
            snprintf(szScore, sizeof(szScore), "--");
    } else {
        // A runner both of another race and listed twice is shown as the
        // duplicate.
        if ((pRow->m_nFinishStatus & kAthleteSeedNotRegistered) && pRow->m_nBib != 0)
            sName = "<font color=\"red\">(Not Registered)</font>";
        // The markup goes into the answer as it stands. Its attribute uses double quotes because
        // the answer's strings are delimited by single ones.
        if (pRow->m_nFinishStatus & kAthleteSeedWrongRace)
            sName = "<font color=\"red\">" + sFirst + " " + sLast + " (Wrong Race)</font>";
        if (pRow->m_nFinishStatus & kAthleteSeedDuplicate)
            sName = "<font color=\"red\">" + sFirst + " " + sLast + " (Duplicate)</font>";
    }
    std::string sTeam, sYear;
    if (pAthlete) {
        // The team and the year are looked up whatever the status, so a runner of the wrong race
        // is still shown with his team.
        const CTeam* pTeam = pMeet->GetTeam(pAthlete->m_nTeamId, pLock);
        if (pTeam) sTeam = HtmlScriptEscape(pTeam->m_szName);
        sYear = HtmlScriptEscape(pAthlete->m_szYear);
    }
    char szBib[16] = "";
    // A line without a bib is sent with an empty text, not with 0, so the input box stays blank
    // for typing.
    if (pRow->m_nBib >= 1) snprintf(szBib, sizeof(szBib), "%d", pRow->m_nBib);
    // A mark kept in another unit shows no time, never "Invalid Request.".
    const std::string sTime =
        pRow->m_markResult.m_nValue >= 1 ? MarkTextIn(pRow->m_markResult, kMarkTime, 0) : "";
    // The property names have to match those of lineObj in the script, which reads them by name.
    // The status goes out as a bare hexadecimal number, at least two digits wide, so the script
    // can test its bits. The trailing comma relies on another object following, which the caller's
    // closing blank line provides.
    pPage->Printf(
        "{szPlace: '%s', szName: '%s', szBib: '%s', szTime: '%s', szTeam: '%s', szYear:'%s', szScore: '%s', "
        "uiStatus: 0x%2.2x},",
        szPlace, sName.c_str(), szBib, ScriptEscape(sTime).c_str(), sTeam.c_str(), sYear.c_str(), szScore,
        static_cast<unsigned>(pRow->m_nFinishStatus));
}

}  // namespace

// Works in two ways, depending on the row id. Without one it rescores and lists the race but does
// not mark the meet as modified; with one it first stores the bib or time that was sent. Errors
// return before anything is stored or written to the page, so a redirect does not follow half an
// answer.
const char* WriteCCResultsData(CWebBuffer* pPage, CDatabase* pMeet, const char* szEventId, const char* szRowId,
                               const char* szBib, const char* szTime, CLock* pLock) {
    CLock lock(pLock, -1);
    CEvent* pEvent = FindRaceEvent(pMeet, szEventId, &lock);
    CRound* pRound = pEvent ? pEvent->GetRound(0, &lock) : nullptr;
    if (!pRound) return kEventNotFound;

    // The runners have to be noted before the store and the scoring, since either step may change
    // who stands on which line.
    const std::vector<int> aRunnersBefore = TimedRunners(pEvent, pRound, &lock);
    const bool bStore = szRowId && *szRowId;
    if (bStore) {
        const int nRow = TextToInt(szRowId);
        // A row equal to the size is valid and appends. With three lines, rows 0 to 2 change a
        // line, row 3 adds one, and row 4 is refused.
        if (nRow < 0 || nRow > pRound->m_aResults.GetSize()) return kInvalidRowId;
        StoreFinishLine(pRound, nRow, szBib, szTime, &lock);
        GetApp().SetModified();
    }

    // The whole race is scored again, not just the changed line, because one bib can alter the
    // places and the duplicate flags of other lines. It also runs on a plain read, so the answer
    // does not depend on flags left from earlier.
    ScoreFinishLines(pMeet, pEvent, pRound, &lock);
    // The events page and the report choosers show the race done once its
    // lines are all counted finishers.
    pMeet->UpdateCombinedRoundDone(pEvent->m_nId, 0, &lock, pRound);
    if (bStore) GetApp().RefreshScoreBoard(pEvent->m_nId, 0);
    // Compared after scoring, when the lines hold their present runners. The event files are
    // written anew if a runner came, went or moved; a changed time alone does not cause it.
    if (TimedRunners(pEvent, pRound, &lock) != aRunnersBefore) GetApp().UpdateLynxEvents(SLynxChange::Round(pEvent->m_nId, 0));

    pPage->Printf("[");
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i)
        WriteFinishLine(pPage, pMeet, pRound->m_aResults.GetAt(i), &lock);
    // This last object is not stored in the round. Its index equals the number of stored lines,
    // which is the row id the check above accepts for appending, so a bib typed there becomes the
    // next finisher. It also closes the array after the commas of the lines before it, and keeps
    // the answer from being empty for a race without lines.
    pPage->Printf(
        "{szPlace: '', szName: '', szBib: '', szTime: '', szTeam: '', szYear:'', szScore: '', uiStatus: "
        "0x%2.2x}]",
        kAthleteSeedOk);
    return nullptr;
}

// Takes the lock without the shared mode, since the request may store a line and rescores the
// round in any case. Parameters that were not sent are passed on as null, which the store reads as
// leave unchanged.
const char* OnGetUpdateCCResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    return WriteCCResultsData(pPage, pMeet, pArgs->Get("eventid"), pArgs->Get("rowid"), pArgs->Get("bib"),
                              pArgs->Get("time"), &lock);
}

namespace {

// The entry page's script: the table grows line by line as bibs are typed;
// every changed cell is sent at once and the answer rewrites every line.
constexpr const char kCcScript[] = R"JS(
function lineObj()
{
	this.szPlace = '';
	this.szName = '';
	this.szBib = '';
	this.szTime = '';
	this.szTeam = '';
	this.szYear = '';
	this.szScore = '';
	this.uiStatus = ATHLETE_SEED_OK;
}

var bChange = false;

function CreateTextDiv(iRowId, szType, szValue, szAlign)
{
	var oDiv = document.createElement("div");
	oDiv.id = szType + iRowId;
	oDiv.style.textAlign = szAlign;
	oDiv.innerHTML = szValue;
	return oDiv;
}

function CreateTextInput(iRowId, szType, szValue, iSize, szExtraStyle)
{
	var oInput = document.createElement("input");
	oInput.type = "text";
	oInput.id = szType + iRowId;
	oInput.value = szValue;
	oInput.style.textAlign = "right";
	oInput.style.width = iSize + "px";
	if (szExtraStyle)
		oInput.style.cssText += ";" + szExtraStyle;
	oInput.onkeydown = function(event) { return KeyCheck(iRowId, szType, event || window.event, oInput); };
	oInput.onblur = function() { bChange = false; };
	oInput.onfocus = function() { oInput.select(); };
	oInput.onchange = function()
	{
		if (szType == "Bib")
			Update(false, iRowId, oInput.value, null);
		else
			Update(false, iRowId, null, oInput.value);
	};
	return oInput;
}

function AddCell(oRow, oContent, szWidth)
{
	var oCell = oRow.insertCell(-1);
	if (szWidth)
		oCell.style.width = szWidth;
	if (oContent)
		oCell.appendChild(oContent);
	return oCell;
}

function TimeStyle(uiStatus)
{
	return (uiStatus & ATHLETE_SEED_BAD_TIME) ? "color: red; font-weight: bold" : "color: black; font-weight: normal";
}

function CreateRow(line)
{
	var iRowId = iCount;
	var oRow = document.getElementById("tbl").insertRow(iCount + 3);
	oRow.id = "tr" + iRowId;
	AddCell(oRow, CreateTextDiv(iRowId, "Place", line.szPlace, "right"));
	AddCell(oRow, null, "15px");
	AddCell(oRow, CreateTextInput(iRowId, "Bib", line.szBib, 45, ""));
	AddCell(oRow, null, "15px");
	AddCell(oRow, CreateTextDiv(iRowId, "Name", line.szName, "left"));
	AddCell(oRow, null, "15px");
	AddCell(oRow, CreateTextDiv(iRowId, "Year", line.szYear, "left"));
	AddCell(oRow, null, "15px");
	AddCell(oRow, CreateTextDiv(iRowId, "Team", line.szTeam, "left"));
	AddCell(oRow, null, "15px");
	AddCell(oRow, CreateTextInput(iRowId, "Time", line.szTime, 75, TimeStyle(line.uiStatus)));
	AddCell(oRow, null, "15px");
	AddCell(oRow, CreateTextDiv(iRowId, "Score", line.szScore, "right"));
	iCount++;
}

function deleteRow()
{
	if (iCount <= 0)
		return;
	iCount--;
	document.getElementById("tbl").deleteRow(iCount + 3);
}

function FocusInput(iRowId, szType)
{
	if (iRowId >= iCount)
	{
		var oBib = document.getElementById("Bib" + (iCount - 1));
		var oTime = document.getElementById("Time" + (iCount - 1));
		if (iCount == 0 || (oBib && oBib.value != "") || (oTime && oTime.value != ""))
			CreateRow(new lineObj());
		iRowId = iCount - 1;
	}
	var oInput = document.getElementById(szType + iRowId);
	if (oInput)
		oInput.focus();
}

function KeyCheck(iRowId, szType, event, obj)
{
	var iKey = event.keyCode;
	if (iKey == 13)
	{
		FocusInput(iRowId + 1, szType);
		return false;
	}
	if (iKey == 38)
	{
		if (iRowId > 0)
			FocusInput(iRowId - 1, szType);
		return false;
	}
	if (iKey == 40)
	{
		if (iRowId < iCount - 1)
			FocusInput(iRowId + 1, szType);
		return false;
	}
	if (iKey == 37 && szType == "Time" && obj.selectionStart == 0 && obj.selectionEnd == 0)
	{
		FocusInput(iRowId, "Bib");
		return false;
	}
	if (iKey == 39 && szType == "Bib" && obj.selectionStart == obj.value.length)
	{
		FocusInput(iRowId, "Time");
		return false;
	}
	if (iKey == 9 && !event.shiftKey && szType == "Time")
	{
		FocusInput(iRowId + 1, "Bib");
		return false;
	}
	bChange = true;
	return true;
}

function UpdateLine(iRowId, line)
{
	while (iRowId > iCount)
		CreateRow(new lineObj());
	if (iRowId == iCount)
	{
		CreateRow(line);
		return;
	}
	document.getElementById("Place" + iRowId).innerHTML = line.szPlace;
	document.getElementById("Name" + iRowId).innerHTML = line.szName;
	document.getElementById("Team" + iRowId).innerHTML = line.szTeam;
	document.getElementById("Year" + iRowId).innerHTML = line.szYear;
	document.getElementById("Score" + iRowId).innerHTML = line.szScore;
	var oBib = document.getElementById("Bib" + iRowId);
	var oTime = document.getElementById("Time" + iRowId);
	var bFocused = document.activeElement == oBib || document.activeElement == oTime;
	if (!(bChange && bFocused))
	{
		oBib.value = line.szBib;
		oTime.value = line.szTime;
	}
	oTime.style.color = (line.uiStatus & ATHLETE_SEED_BAD_TIME) ? "red" : "black";
	oTime.style.fontWeight = (line.uiStatus & ATHLETE_SEED_BAD_TIME) ? "bold" : "normal";
}

function Update(bFocusEnd, iRowId, szBib, szTime)
{
	var szUrl = "UpdateCCResults.html?eventid=" + szEventId;
	if (iRowId >= 0)
	{
		szUrl += "&rowid=" + iRowId;
		if (szBib != null)
			szUrl += "&bib=" + encodeURIComponent(szBib);
		if (szTime != null)
			szUrl += "&time=" + encodeURIComponent(szTime);
	}
	ajaxFunction("GET", szUrl, null, function(szAnswer)
	{
		var aLines;
		try
		{
			aLines = eval(szAnswer);
		}
		catch (e)
		{
			aLines = null;
		}
		if (!aLines || !aLines.length)
			return;
		for (var i = 0; i < aLines.length; i++)
			UpdateLine(i, aLines[i]);
		while (iCount > aLines.length)
			deleteRow();
		if (bFocusEnd)
			FocusInput(iCount - 1, "Bib");
		UpdateTeamScores();
	});
}

/* The race's team scores under the lines, as they now stand: only the
   answer to the latest request is drawn, whatever order answers come in. */
var iTeamScoresAsked = 0;
function UpdateTeamScores()
{
	var iAsked = ++iTeamScoresAsked;
	ajaxFunction("GET", "GetTeamScores.json?eventid=" + szEventId, null, function(szAnswer)
	{
		if (iAsked != iTeamScoresAsked)
			return;
		var oScores = null;
		try
		{
			oScores = eval('(' + szAnswer + ')');
		}
		catch (e)
		{
			oScores = null;
		}
		document.getElementById("teamScores").innerHTML = CreateTeamScores(oScores);
	});
}
)JS";

}  // namespace

namespace {

// Writes the frame of the page: headings, script and team scores, but no finish lines. Those are
// fetched by the script once the table exists, so the server has one routine that writes lines.
const char* WriteCcEntryPage(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock);
    const char* szEventId = pArgs->Get("eventid");
    CEvent* pEvent = FindRaceEvent(pMeet, szEventId, &lock);
    // Checked before the first output, because a returned path sends the browser elsewhere and
    // needs an empty page.
    if (!pEvent) return "error.html?error=Event+not+found.";
    char szName[CDatabase::kEventNameSize];
    pMeet->GetEventName(pEvent->m_nId, 0, szName, &lock);

    // The status bits are printed from the server's own constants, so the script tests the same
    // values that the answers carry. The event id comes from the event found, not from the
    // request's text.
    pPage->Printf(
        "<html>\n<head>\n<title>Lorvane Track & Field</title>\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"/main.css\" />\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"ViewResults.css\" />\n"
        "<script type=\"text/javascript\" src=\"ajax.js\"></script>\n"
        "<script type=\"text/javascript\" src=\"ViewResults.js\"></script>\n"
        "<script type=\"text/javascript\">\n"
        "var iCount = 0;\n"
        "var szEventId = \"%d\";\n"
        "var ATHLETE_SEED_OK = 0x%2.2x;\n"
        "var ATHLETE_SEED_NOT_REGISTERED = 0x%2.2x;\n"
        "var ATHLETE_SEED_WRONG_RACE = 0x%2.2x;\n"
        "var ATHLETE_SEED_DUPLICATE = 0x%2.2x;\n"
        "var ATHLETE_SEED_BAD_TIME = 0x%2.2x;\n",
        pEvent->m_nId, kAthleteSeedOk, kAthleteSeedNotRegistered, kAthleteSeedWrongRace, kAthleteSeedDuplicate,
        kAthleteSeedBadTime);
    // The script is passed as an argument and not as the format, so a percent sign in it would be
    // written unchanged.
    pPage->Printf("%s</script>\n</head>\n<body>\n", kCcScript);
    WriteMeetHeader(pPage, pArgs, pMeet, &lock);
    pPage->Printf(
        "<form name=\"mainForm\" id=\"MainForm\" onsubmit=\"return false;\">\n"
        "<table id=\"tbl\">\n"
        "<tr><td colspan=\"13\"><font size=\"12\">");
    AppendHtmlEscaped(pPage, szName);
    // The table starts with exactly three rows: title, headings and rule. CreateRow and deleteRow
    // add 3 to the line number for them, so a row added or removed here must be matched there.
    pPage->Printf(
        "</font></td></tr>\n"
        "<tr><td>Place</td><td style=\"width: 15px\"></td><td>Bib</td><td style=\"width: 15px\"></td>"
        "<td>Name</td><td style=\"width: 15px\"></td><td>Year</td><td style=\"width: 15px\"></td>"
        "<td>Team</td><td style=\"width: 15px\"></td><td>Time</td><td style=\"width: 15px\"></td>"
        "<td>Score</td></tr>\n"
        "<tr><td colspan=\"13\"><hr /></td></tr>\n"
        "</table>\n</form>\n"
        "<div id=\"teamScores\">\n");
    // The race's team scores as they stand; the script writes them anew
    // after every change.
    WriteRaceScoresHtml(pPage, pMeet, pEvent->m_nId, "", "", &lock);
    // The call stands after the table and the teamScores block because its answer fills both. Row
    // -1 sends no row id, so nothing is stored, and true puts the cursor in the bib box of the
    // blank last line.
    pPage->Printf(
        "</div>\n"
        "<script type=\"text/javascript\">Update(true, -1);</script>\n"
        "</body>\n</html>\n");
    return nullptr;
}

}  // namespace

// A shared lock is enough, as building the page changes nothing in the meet; storing is left to
// UpdateCCResults.html, which locks differently.
const char* OnGetCcEnterResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    return GetPageCache().Answer(
        lock, PageCacheKey("/ccEnterResults.html", pArgs, pMeet), pPage,
        [&] { return WriteCcEntryPage(pPage, pArgs, pMeet, &lock); }, EPageWriting::kOnlyReads);
}
