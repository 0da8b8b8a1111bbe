// The seeding adjustment editor and its save.
#include "pages/operations/seed_adjust.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/comparators.h"
#include "core/database.h"
#include "core/mark.h"
#include "core/shownmarks.h"
#include "core/team.h"
#include "core/textutil.h"
#include "rules/keptscoring.h"
#include "rules/seedadjust.h"
#include "web/appservices.h"
#include "web/dispatcher.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The refusal of a grid that would put two competitors in one box: "Heat 1
// / Lane 4 would hold both A and B. Nothing was saved." (a field event:
// "Flight 1 / Position 4"; a combined event goes by the round's part).
void WriteClash(CWebBuffer* pPage, const CEvent* pEvent, const CRound* pRound, const SGridClash& clash) {
    const int nKind = pEvent->IsType(ET_COMBINED) ? pRound->m_nPartType : pEvent->m_nType;
    const bool bField = (nKind & (ET_HORIZONTAL | ET_VERTICAL)) != 0;
    std::string sNames;
    const size_t n = clash.asNames.size();
    // The separator goes before each name but the first, and the last one gets " and ": two names
    // give "A and B", three give "A, B and C".
    for (size_t i = 0; i < n; ++i) sNames += (i == 0 ? "" : i + 1 == n ? " and " : ", ") + clash.asNames[i];
    // Heats and lanes are counted from 0 in the grid and from 1 in the text, so heat 0, lane 3
    // reads "Heat 1 / Lane 4". The word "both" is added for exactly two names.
    pPage->Printf("%s %d / %s %d would hold %s%s. Nothing was saved.", bField ? "Flight" : "Heat", clash.nHeat + 1,
                  bField ? "Position" : "Lane", clash.nLane + 1, n == 2 ? "both " : "", sNames.c_str());
}

}  // namespace

// Stores a posted grid and its settings in a fixed order: find the round, read the lists, apply
// the grid, and only then the settings. The outcome is told by the page text alone, since each
// path returns 0. The page's script takes an answer that starts with "OK" as success and shows
// other text in an alert, so that word must stay at the front.
int ApplyAdjustedSeeding(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    const int nRound = GetIntArg(pArgs, "roundid", -1);
    CEvent* pEvent = pMeet->GetEvent(GetIntArg(pArgs, "eventid", 0), &lock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, &lock) : nullptr;
    if (!pRound) {
        pPage->Printf("Event Id or Round Id not found.");
        return 0;
    }

    const CListArg ids(pArgs, "id");
    const CListArg heats(pArgs, "heat");
    const CListArg lanes(pArgs, "lane");
    // The three lists run in parallel: entry i of each describes one box. With ids 12,15, heats
    // 0,0 and lanes 3,4, competitor 12 goes to heat 0, lane 3. Lists of unequal length cannot be
    // paired, so none of their entries is used.
    const bool bListed = ids.IsPresent() && heats.IsPresent() && lanes.IsPresent() &&
                         ids.GetCount() == heats.GetCount() && ids.GetCount() == lanes.GetCount();
    SGridApplied applied;
    // An empty grid is kept out of ApplySeedingGrid; it means "unseed the round" and is handled by
    // ClearSeedingGrid further down.
    if (bListed && ids.GetCount() > 0) {
        std::vector<SGridBox> aBoxes;
        for (int i = 0; i < ids.GetCount(); ++i)
            aBoxes.push_back({TextToInt(ids.Item(i)), TextToInt(heats.Item(i)), TextToInt(lanes.Item(i))});
        applied = ApplySeedingGrid(pMeet, pEvent, nRound, aBoxes, &lock);
        // A refused grid stores nothing, not even the settings posted with it.
        if (applied.clash) {
            WriteClash(pPage, pEvent, pRound, *applied.clash);
            return 0;
        }
    }

    // From here on the grid was not refused. The settings do not depend on the lists: they are
    // stored even when the answer below reports a missing list or unequal counts. An argument that
    // is absent leaves its setting alone.
    if (pArgs->Get("qualtype")) pRound->m_nQualifyByPlace = GetIntArg(pArgs, "qualtype", 0);
    if (pArgs->Get("heatlanes")) {
        // A lane count the grid could not draw is not taken.
        const int nLanes = GetIntArg(pArgs, "heatlanes", 0);
        if (InSeedingGrid(nLanes)) pEvent->m_nLanes = nLanes;
    }

    // The order of these tests matters. bListed is false for a missing list as well as for unequal
    // counts, so the missing lists must be tested first to get their own message.
    if (!ids.IsPresent() || !heats.IsPresent() || !lanes.IsPresent()) {
        pPage->Printf("Id, Heat, or Lane is missing");
    } else if (!bListed) {
        pPage->Printf("Count Missmatch");
    } else if (ids.GetCount() == 0) {
        // An empty grid unseeds the round; entries stay as they are.
        ClearSeedingGrid(pMeet, pEvent, nRound, &lock);
        pPage->Printf("OK");
    } else {
        pPage->Printf("OK");
    }

    // A missing round and a refused grid have already returned, so neither marks the meet
    // modified.
    GetApp().SetModified();
    GetApp().UpdateLynxEvents(SLynxChange::Round(pEvent->m_nId, nRound));
    // The round's status is set only when applying the grid reported a change, so saving a grid as
    // it stood does not touch it.
    if (applied.bChanged) pMeet->SetRoundStatus(pEvent->m_nId, nRound, SRoundStatus::kRequestAllDone, &lock);
    return 0;
}

// Finds the event and round itself before ApplyAdjustedSeeding looks them up again, because the
// extent of the change has to be noted before anything is stored. One lock spans both lookups, so
// both see the same meet.
const char* OnPostAdjustSeeding(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    // A save alters the event alone: the rows of the round and its
    // settings and the event's, which each round's scoring reads, and
    // entries, which none reads.  A round in a combined seeding alters its
    // host's and guests' rounds too: then the save says nothing.
    CEvent* pEvent = pMeet->GetEvent(GetIntArg(pArgs, "eventid", 0), &lock);
    CRound* pRound = pEvent ? pEvent->GetRound(GetIntArg(pArgs, "roundid", -1), &lock) : nullptr;
    if (!pRound) {
        lock.DeclareChangesNoted();  // none made
    } else if (!InCombinedSeeding(*pEvent, *pRound)) {
        // The whole event is noted, not only the round, because the save can also set the event's
        // lane count.
        NoteEventChange(pEvent);
        lock.DeclareChangesNoted();
    }
    // This runs for a missing round too, since it writes the message for that case. An empty
    // answer would make the page's script report a failed submit instead.
    ApplyAdjustedSeeding(pPage, pArgs, pMeet, &lock);
    // Plain text: the answer names athletes as typed, and the page's script
    // shows it in an alert.
    return kPlainTextAnswer;
}

namespace {

// The grid script of the adjustment page.  Box contents are HTML (the
// server escapes what it writes; texts fetched from the lookups are escaped
// here).
constexpr const char kAdjustScript[] = R"JS(
var oCells = {};      // "heat,lane" -> { id, name, abbr, seed }
var aBoxes = [];      // box index -> { heat, lane, div }
var iHeats = 0;
var iOpenBox = -1;
var oDragStart = null;

function EscapeHtml(szText)
{
	return String(szText).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
		.replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}

function CellKey(iHeat, iLane)
{
	return iHeat + "," + iLane;
}

function addAthleteToTable(iHeat, iLane, szId, szName, szAbbr, szSeed)
{
	oCells[CellKey(iHeat, iLane)] = { id: szId, name: szName, abbr: szAbbr, seed: szSeed };
	if (iHeat + 1 > iHeats)
		iHeats = iHeat + 1;
}

function GetLanes()
{
	var iLanes = parseInt(document.getElementById("lanes").value, 10);
	return isNaN(iLanes) || iLanes < 0 ? 0 : (iLanes > 999 ? 999 : iLanes);
}

function BoxIndex(iHeat, iLane)
{
	for (var i = 0; i < aBoxes.length; i++)
		if (aBoxes[i].heat == iHeat && aBoxes[i].lane == iLane)
			return i;
	return -1;
}

function FillBox(i)
{
	var oBox = aBoxes[i];
	var oCell = oCells[CellKey(oBox.heat, oBox.lane)];
	var szHtml = "<span class=\"lane\">Lane " + (oBox.lane + 1) + "</span> ";
	oBox.div.title = "";
	if (oCell)
	{
		// A long name is cut at its end with an ellipsis, never the team,
		// the seed mark or a relay's letter; the box's tooltip holds it all.
		var szName = oCell.name;
		var szLetter = "";
		if (bRelay && oCell.id > 0 && /^.+ .$/.test(szName))
		{
			szLetter = szName.substr(szName.length - 2);
			szName = szName.substr(0, szName.length - 2);
		}
		szHtml += "<span class=\"name\"><span class=\"who\">" + szName + "</span>" +
			(szLetter != "" ? "<span class=\"letter\">" + szLetter + "</span>" : "") + "</span>" +
			" <span class=\"abbr\">" + oCell.abbr + "</span> <span class=\"seed\">" + oCell.seed + "</span>";
		if (bRelay && oCell.id > 0)
			szHtml += " <input type=\"button\" value=\"Modify Relay\" onclick=\"ModifyRelay(" + oCell.id + ");\" />";
	}
	oBox.div.innerHTML = szHtml;
	if (oCell)
		oBox.div.title = oBox.div.textContent.replace(/^Lane [0-9]+ /, "");
	oBox.div.setAttribute("competitor", oCell ? oCell.id : "");
}

function ModifyRelay(iId)
{
	window.open("EditRelayTeam.html?relayteamid=" + iId + "&return=Close.html", "EditRelay", "width=450,height=600");
}

function MakeBox(iHeat, iLane)
{
	var oDiv = document.createElement("div");
	oDiv.id = "Lane" + (iHeat + 1) + "h" + (iLane + 1);
	oDiv.className = "seedBox";
	oDiv.style.position = "absolute";
	oDiv.style.left = (iHeat * 240) + "px";
	oDiv.style.top = (25 * (iLane + 1)) + "px";
	oDiv.style.width = "230px";
	oDiv.style.height = "22px";
	oDiv.style.overflow = "hidden";
	oDiv.style.border = "1px solid #808080";
	oDiv.style.backgroundColor = iHeat % 2 == 0 ? "#ADD8E6" : "#90EE90";
	document.getElementById("grid").appendChild(oDiv);
	var i = aBoxes.length;
	aBoxes.push({ heat: iHeat, lane: iLane, div: oDiv });
	oDiv.ondblclick = function() { BoxDoubleClick(i); };
	dragAddElement(oDiv.id);
	return i;
}

function MakeHeader(iHeat)
{
	var szId = "Heat" + (iHeat + 1);
	if (document.getElementById(szId))
		return;
	var oDiv = document.createElement("div");
	oDiv.id = szId;
	oDiv.style.position = "absolute";
	oDiv.style.left = (iHeat * 240) + "px";
	oDiv.style.top = "0px";
	oDiv.style.fontWeight = "bold";
	oDiv.innerHTML = "Heat " + (iHeat + 1);
	document.getElementById("grid").appendChild(oDiv);
}

function DrawGrid()
{
	var iLanes = GetLanes();
	var iRows = iLanes;
	for (var szKey in oCells)
	{
		var aParts = szKey.split(",");
		var iHeat = parseInt(aParts[0], 10);
		var iLane = parseInt(aParts[1], 10);
		if (iHeat + 1 > iHeats)
			iHeats = iHeat + 1;
		if (iLane + 1 > iRows)
			iRows = iLane + 1;
	}
	for (var h = 0; h < iHeats; h++)
	{
		MakeHeader(h);
		for (var l = 0; l < iRows; l++)
		{
			var bShown = l < iLanes || oCells[CellKey(h, l)];
			var i = BoxIndex(h, l);
			if (i < 0 && !bShown)
				continue;
			if (i < 0)
				i = MakeBox(h, l);
			aBoxes[i].div.style.display = bShown ? "" : "none";
			FillBox(i);
		}
	}
	document.getElementById("grid").style.height = (25 * (iRows + 1) + 10) + "px";
	DrawQual();
}

function AddHeat()
{
	iHeats++;
	DrawGrid();
}

function DrawQual()
{
	var oQual = document.getElementById("QualOptions");
	if (iAdvance < 0 || !oQual)
		return;
	var iChecked = iQualType;
	var aRadios = document.getElementsByName("qualtype");
	for (var r = 0; r < aRadios.length; r++)
		if (aRadios[r].checked)
			iChecked = parseInt(aRadios[r].value, 10);
	var N = iAdvance;
	var szHtml = "Advancement: <input type=\"radio\" name=\"qualtype\" value=\"0\"" + (iChecked == 0 ? " checked" : "") +
		" />Top " + N + " On Time";
	for (var i = 1; i <= 4 && iHeats * i <= N; i++)
	{
		var iRest = N - iHeats * i;
		szHtml += " <input type=\"radio\" name=\"qualtype\" value=\"" + i + "\"" + (iChecked == i ? " checked" : "") +
			" />Top " + i + " Finisher" + (i > 1 ? "s" : "") + " + Next " + iRest + " Best Time" + (iRest > 1 ? "s" : "");
	}
	oQual.innerHTML = szHtml;
}

function BoxDoubleClick(i)
{
	var oBox = aBoxes[i];
	var szKey = CellKey(oBox.heat, oBox.lane);
	if (oCells[szKey])
	{
		var oName = oBox.div.getElementsByTagName("span")[1];
		var szName = oName ? (oName.textContent || oName.innerText) : "";
		if (confirm("Are you sure you want to remove " + szName + " from " + szRoundName + "?"))
		{
			delete oCells[szKey];
			FillBox(i);
		}
		return;
	}
	iOpenBox = i;
	window.open("AthleteSeedList.html?eventid=" + iEventId + "&roundid=" + iRoundId + "&myid=" + i, "AthleteSeedList",
		"width=400,height=650,toolbar=no,menubar=no,scrollbars=no,status=no,location=no");
}

function isAthleteInEvent(iId)
{
	for (var szKey in oCells)
		if (oCells[szKey].id == iId)
			return true;
	return false;
}

function addAthleteReturn(myId, iId)
{
	if (myId != iOpenBox || !aBoxes[myId])
	{
		alert("Error: Unable to prosses command");
		return;
	}
	var oBox = aBoxes[myId];
	var oCell;
	if (bRelay)
		oCell = { id: -iId, name: EscapeHtml(getRelayTeamName(-iId, iEventId)), abbr: EscapeHtml(getRelayTeamAbb(-iId)),
			seed: "" };
	else
		oCell = { id: iId, name: EscapeHtml(getAthleteName(iId)), abbr: EscapeHtml(getAthleteTeamAbb(iId)),
			seed: EscapeHtml(getAthleteSeed(iId, iEventId, iRoundId)) };
	oCells[CellKey(oBox.heat, oBox.lane)] = oCell;
	iOpenBox = -1;
	FillBox(myId);
}

function DragIndex(oDrag)
{
	for (var i = 0; i < aBoxes.length; i++)
		if (aBoxes[i].div == oDrag.div)
			return i;
	return -1;
}

function my_PickFunc()
{
	oDragStart = { x: dragCurrent.x, y: dragCurrent.y };
	dragCurrent.raise();
}

function my_DropFunc()
{
	var oTarget = dragElementAt(dragCurrent.x + dragCurrent.w / 2, dragCurrent.y + dragCurrent.h / 2);
	var iFrom = DragIndex(dragCurrent);
	dragCurrent.moveTo(oDragStart.x, oDragStart.y);
	if (oTarget == null || iFrom < 0)
		return;
	var iTo = DragIndex(oTarget);
	if (iTo < 0 || iTo == iFrom)
		return;
	var szFrom = CellKey(aBoxes[iFrom].heat, aBoxes[iFrom].lane);
	var szTo = CellKey(aBoxes[iTo].heat, aBoxes[iTo].lane);
	var oFrom = oCells[szFrom];
	var oTo = oCells[szTo];
	delete oCells[szFrom];
	delete oCells[szTo];
	if (oTo)
		oCells[szFrom] = oTo;
	if (oFrom)
		oCells[szTo] = oFrom;
	FillBox(iFrom);
	FillBox(iTo);
}

function submitFunction()
{
	var szIds = "", szHeats = "", szLanes = "";
	for (var i = 0; i < aBoxes.length; i++)
	{
		var oCell = oCells[CellKey(aBoxes[i].heat, aBoxes[i].lane)];
		if (!oCell)
			continue;
		szIds += oCell.id + ",";
		szHeats += aBoxes[i].heat + ",";
		szLanes += aBoxes[i].lane + ",";
	}
	var szQual = "";
	var aRadios = document.getElementsByName("qualtype");
	for (var r = 0; r < aRadios.length; r++)
		if (aRadios[r].checked)
			szQual = aRadios[r].value;
	var szBody = "eventid=" + iEventId + "&heatlanes=" + encodeURIComponent(document.getElementById("lanes").value) +
		"&roundid=" + iRoundId + "&qualtype=" + szQual + "&id=[" + szIds + "]" + "&heat=[" + szHeats + "]" +
		"&lane=[" + szLanes + "]";
	ajaxFunction("POST", "/AdjustSeeding.html", szBody, function(szAnswer)
	{
		if (szAnswer == "")
			alert("Submit failed.\nPlease try again.");
		else if (szAnswer.substr(0, 2) == "OK")
			window.location = "events.html";
		else
			alert("Submit Error: " + szAnswer);
	});
}
)JS";

// The row's competitor as addAthleteToTable takes it; false when its
// athlete or relay team is gone.
bool WriteGridRow(CWebBuffer* pPage, CDatabase* pMeet, const CEvent* pEvent, const CResult* pRow, CLock* pLock) {
    // The script draws a box for each heat and lane up to the highest it is given, so a row
    // outside the grid's limits is left out before it can reach the script.
    if (!InSeedingGrid(pRow->m_nHeat) || !InSeedingGrid(pRow->m_nLane)) return false;
    std::string sName;
    const CTeam* pTeam = nullptr;
    int nId = 0;
    if (pEvent->IsType(ET_RELAY)) {
        const CRelayTeam* pRelay = pMeet->GetRelayTeam(pRow->m_nRelayTeamId, pLock);
        if (!pRelay) return false;
        // The id of an existing relay team is sent as it is, a positive number. The script gives a
        // team picked in the pop-up its negated id, and offers "Modify Relay" only for ids above
        // zero.
        nId = pRelay->m_nId;
        pTeam = FindCompetitorTeam(pMeet, pRelay->m_nTeamId, pLock);
        // The name ends in a space and exactly one character, a blank when the relay has no
        // letter. The script relies on this: it cuts the last two characters off, so "Lions B"
        // becomes "Lions" and " B", and a long team name is shortened without losing the letter.
        sName = std::string(TeamNameText(pTeam)) + " " + (pRelay->m_cLetter ? pRelay->m_cLetter : ' ');
    } else {
        const CAthlete* pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, pLock);
        if (!pAthlete) return false;
        nId = pAthlete->m_nId;
        pTeam = FindCompetitorTeam(pMeet, pAthlete->m_nTeamId, pLock);
        sName = std::string(pAthlete->m_szFirstName) + " " + pAthlete->m_szLastName;
    }
    char szSeed[kMarkTextSize];
    // The seed mark is written in the unit chosen from the event and the mark together, not simply
    // in the one it was stored in.
    pRow->m_markSeed.Format(szSeed, EventMarkUnit(*pEvent, pRow->m_markSeed));
    // Heat and lane go out counted from 0; the script adds 1 where it shows them. The texts are
    // escaped twice over, for the script literal they stand in and for the HTML the script builds
    // from them, so a name with an apostrophe or an angle bracket does no harm to either.
    pPage->Printf("addAthleteToTable(%d, %d, '%d', '%s', '%s', '%s');\n", pRow->m_nHeat, pRow->m_nLane, nId,
                  HtmlScriptEscape(sName).c_str(), HtmlScriptEscape(TeamAbbrevText(pTeam)).c_str(),
                  HtmlScriptEscape(szSeed).c_str());
    return true;
}

// The advancement base N of the page script (the next round's heats filled
// to the lane count), or -1 when the round offers no advancement choice.
int AdvancementBase(CEvent* pEvent, int nRound, CLock* pLock) {
    // An advancement choice exists only from the first round into a second, and only in races. The
    // test on the number of rounds also protects the next line, which uses round 1 without a null
    // check.
    if (nRound != 0 || pEvent->m_nRounds < 2 || !pEvent->IsType(ET_RUNNING | ET_RELAY)) return -1;
    const CRound* pNext = pEvent->GetRound(1, pLock);
    // The product is formed in 64 bits, as two large settings could overflow an int. With 2 heats
    // in the next round and 8 lanes the base is 16. DrawQual then offers, for 3 heats in this
    // round, "Top 1" plus the next 13 times, up to "Top 4" plus the next 4.
    const long long nBase = static_cast<long long>(pNext->m_nQualify) * pEvent->m_nLanes;
    // A negative product becomes 0, not -1, because the script takes a negative base as "no choice
    // to offer". The upper limit keeps the result well inside an int.
    return nBase < 0 ? 0 : static_cast<int>(std::min<long long>(nBase, 1000000));
}

// The label is put into the attribute as it comes, so the caller must have escaped it. The input
// is a plain button that submits no form: submitFunction collects the grid and posts it.
void WriteSaveButton(CWebBuffer* pPage, const char* szName, const std::string& sLabel) {
    pPage->Printf("<input type=\"button\" name=\"%s\" id=\"%s\" value=\"%s\" onclick=\"submitFunction();\" />\n",
                  szName, szName, sLabel.c_str());
}

}  // namespace

// Writes the editor in the order the browser needs it: the script's variables and functions, the
// controls, the empty grid, then one call per competitor and a final DrawGrid. The server sends no
// boxes itself; the script makes them from those calls.
const char* OnGetAdjustSeeding(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // the page changes nothing
    const int nRound = GetIntArg(pArgs, "roundid", -1);
    CEvent* pEvent = pMeet->GetEvent(GetIntArg(pArgs, "eventid", 0), &lock);
    // The event and the round are tested apart, each with its own error text, and both before the
    // page is begun.
    if (!pEvent) return "/error.html?error=Event+not+found.";
    CRound* pRound = pEvent->GetRound(nRound, &lock);
    if (!pRound) return "/error.html?error=Round+Id+is+out+of+range.";
    const int nEventId = pEvent->m_nId;

    char szName[CDatabase::kEventNameSize];
    pMeet->GetEventName(nEventId, nRound, szName, &lock);
    const char* szSubmit = pArgs->Get("submitname");
    // A caller can name the save buttons through the request. That text is escaped once here, and
    // both buttons use the result.
    const std::string sSubmit = HtmlEscape(szSubmit ? szSubmit : "Save");

    // The variables written at the end of this block are the ones the grid script reads, so their
    // names must match it. The last, szRoundName, is left with its quote open; the round's name
    // follows, and the next Printf closes the literal.
    pPage->Printf(
        "<html>\n<head>\n<title>Lorvane Track & Field - Seeding</title>\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"/main.css\" />\n"
        "<script type=\"text/javascript\" src=\"kp_dragdrop.js\"></script>\n"
        "<script type=\"text/javascript\" src=\"ajax.js\"></script>\n"
        "<style type=\"text/css\">\n"
        "div.seedBox { display: flex; align-items: center; white-space: nowrap; }\n"
        "div.seedBox > span, div.seedBox > input { flex: none; margin-left: 4px; }\n"
        "div.seedBox > span.lane { margin-left: 2px; }\n"
        "div.seedBox > span.name { flex: 0 1 auto; min-width: 0px; display: flex; }\n"
        "div.seedBox span.who { min-width: 0px; overflow: hidden; text-overflow: ellipsis; }\n"
        "div.seedBox span.letter { flex: none; white-space: pre; }\n"
        "</style>\n"
        "<script type=\"text/javascript\">\n"
        "var iEventId = %d;\nvar iRoundId = %d;\nvar bRelay = %s;\nvar iQualType = %d;\nvar iAdvance = %d;\n"
        "var szRoundName = '",
        nEventId, nRound, JsonBool(pEvent->IsType(ET_RELAY)), pRound->m_nQualifyByPlace,
        AdvancementBase(pEvent, nRound, &lock));
    // The name is written twice with different escaping: here inside a script string, where a
    // quote would end the literal, and below as HTML in the heading.
    AppendScriptEscaped(pPage, szName);
    // The script is passed as an argument and not as the format, because it contains percent signs
    // of its own, as in "iHeat % 2", which Printf would read as conversions.
    pPage->Printf("';\n%s</script>\n</head>\n<body>\n<h3>", kAdjustScript);
    AppendHtmlEscaped(pPage, szName);
    pPage->Printf(" ");
    WriteHelpIcon(pPage, "Adjust Seeding");
    // The script finds these controls by id: GetLanes reads "lanes", and DrawQual fills
    // "QualOptions", which stays empty when the round offers no advancement choice. A new lane
    // count redraws the grid at once but is stored only by a save, under the name heatlanes.
    pPage->Printf(
        "</h3>\n<div>Athlete per Heat/Flight <input type=\"text\" id=\"lanes\" name=\"lanes\" size=\"3\" "
        "value=\"%d\" onchange=\"DrawGrid();\" /></div>\n"
        "<div id=\"QualOptions\"></div>\n<div>\n"
        "<input type=\"button\" value=\"Re-Seed\" onclick=\"if (confirm('Are you sure you want to continue to "
        "Re-Seed?')) window.location = 'SeedEvent.html?eventid=%d&roundid=%d';\" />\n"
        "<input type=\"button\" value=\"Un-Seed\" onclick=\"if (confirm('Are you sure you want to continue to "
        "Un-Seed?')) window.location = 'UnSeedEvent.html?eventid=%d&roundid=%d';\" />\n",
        pEvent->m_nLanes, nEventId, nRound, nEventId, nRound);
    WriteSaveButton(pPage, "submit1", sSubmit);
    // The grid is positioned relative so that the script's boxes, placed absolutely, count their
    // offsets from its corner: heat 1, lane 0 lies 240 pixels across and 25 down.
    pPage->Printf(
        "<input type=\"button\" value=\"Add Heat\" onclick=\"AddHeat();\" />\n</div>\n"
        "<div id=\"grid\" style=\"position: relative; margin-top: 10px;\"></div>\n<div>\n");
    WriteSaveButton(pPage, "submit2", sSubmit);
    // SET_DHTML comes before the first box exists, and MakeBox later adds each box through
    // dragAddElement. The script element stays open, because the calls for the rows are written
    // into it.
    pPage->Printf("</div>\n<script type=\"text/javascript\">\nSET_DHTML(SCROLL);\n");

    CDataArray<CResult*> aRows = pMeet->GetRoundResults(nEventId, nRound, -1, &lock);
    // Sorting puts the calls below in heat and lane order.
    aRows.Sort(CompareResultByHeatLane, nullptr, &lock);
    // These calls only collect the competitors. Drawing waits for the single DrawGrid after them,
    // which needs all of them to know how many heats and rows the grid must have.
    for (int i = 0; i < aRows.GetSize(); ++i) WriteGridRow(pPage, pMeet, pEvent, *aRows.GetAt(i), &lock);
    pPage->Printf("DrawGrid();\n</script>\n</body>\n</html>\n");
    return nullptr;
}

// ---- The pick-a-competitor pop-up ------------------------------------------

namespace {

// Fills the list frame: one line per candidate that the opener's grid does
// not hold yet; the frame's own script is AthleteSeedList.js.
constexpr const char kSeedListScript[] = R"JS(
function FillList()
{
	var oFrame = window.frames["listFrame"];
	var oDoc = oFrame.document;
	oDoc.open();
	oDoc.write("<html><head></head><body style=\"margin: 0px; font-family: Arial, Helvetica, sans-serif; " +
		"font-size: 10pt;\"></body></html>");
	oDoc.close();
	var oScript = oDoc.createElement("script");
	oScript.type = "text/javascript";
	oScript.src = "/AthleteSeedList.js";
	oDoc.getElementsByTagName("head")[0].appendChild(oScript);
	var aIds = [], aNames = [];
	for (var i = 0; i < aCandIds.length; i++)
	{
		if (window.opener && window.opener.isAthleteInEvent && window.opener.isAthleteInEvent(aCandIds[i]))
			continue;
		var n = aIds.length;
		var oDiv = oDoc.createElement("div");
		oDiv.id = "name" + n;
		oDiv.style.height = "20px";
		oDiv.style.cursor = "pointer";
		oDiv.style.whiteSpace = "nowrap";
		oDiv.innerHTML = aCandNames[i] + (aCandAbbr[i] != "" ? " (" + aCandAbbr[i] + ")" : "") +
			(aCandSeed[i] != "" ? " " + aCandSeed[i] : "");
		oDiv.onclick = (function(k) { return function() { oFrame.selDiv(k); }; })(n);
		oDiv.ondblclick = (function(k) { return function() { oFrame.selDiv(k); oFrame.SubmitName(); }; })(n);
		oDoc.body.appendChild(oDiv);
		var oName = oDoc.createElement("span");
		oName.innerHTML = aCandNames[i];
		aIds.push(aCandIds[i]);
		aNames.push(oName.textContent || oName.innerText || "");
	}
	oFrame.iCount = aIds.length;
	oFrame.aIds = aIds;
	oFrame.aNames = aNames;
	oFrame.myId = myId;
}

function NameKeyUp(event, oInput)
{
	var iKey = event.keyCode;
	if (iKey == 38 || iKey == 40 || iKey == 13)
		return;
	window.frames["listFrame"].selName(oInput.value);
}

function NameKeyDown(event)
{
	var oFrame = window.frames["listFrame"];
	var iKey = event.keyCode;
	if (iKey == 38)
		oFrame.selUp();
	else if (iKey == 40)
		oFrame.selDown();
	else if (iKey == 13 && oFrame.getSel() >= 0)
		oFrame.SubmitName();
	else
		return true;
	return false;
}
)JS";

// Each candidate adds one element to each of four parallel arrays, and FillList reads them by a
// common index, so the four must be pushed together. An empty abbreviation or seed is still pushed
// to keep them in step; the script then leaves that part out of the line.
void WriteCandidate(CWebBuffer* pPage, int nId, const std::string& sName, const char* szAbbr, const char* szSeed) {
    pPage->Printf("aCandIds.push(%d); aCandNames.push('%s'); aCandAbbr.push('%s'); aCandSeed.push('%s');\n", nId,
                  HtmlScriptEscape(sName).c_str(), HtmlScriptEscape(szAbbr).c_str(),
                  HtmlScriptEscape(szSeed).c_str());
}

}  // namespace

namespace {

// Writes the pop-up as data plus script: the candidates become array elements in the head, and
// FillList builds the visible list from them in the browser, leaving out those the opener's grid
// already holds. The filtering is done there because the grid may have changes that are not saved
// yet.
const char* WriteAthleteSeedList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock);
    const int nRound = GetIntArg(pArgs, "roundid", -1);
    CEvent* pEvent = pMeet->GetEvent(GetIntArg(pArgs, "eventid", 0), &lock);
    if (!pEvent) return "/error.html?error=Event+not+found/";
    // The round is only tested for existence; later steps use its index.
    if (!pEvent->GetRound(nRound, &lock)) return "/error.html?error=Round+ID+out+of+range.";

    // The number in myId is the index of the box that was double-clicked in the opener. The opener
    // compares it with the box it is waiting for before it accepts a competitor, so it must pass
    // through unchanged.
    pPage->Printf(
        "<html>\n<head>\n<title>Add Athlete - Lorvane Track & Field</title>\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"/main.css\" />\n"
        "<script type=\"text/javascript\">\nvar myId = %d;\n"
        "var aCandIds = [], aCandNames = [], aCandAbbr = [], aCandSeed = [];\n",
        GetIntArg(pArgs, "myid", -1));
    // A relay event offers teams, not relay teams. The opener negates the chosen id, and a
    // negative id stands for a relay team that is not yet made.
    if (pEvent->IsType(ET_RELAY)) {
        CDataArray<CTeam*> aTeams = pMeet->GetSortedTeams(CompareTeamByName, pMeet, &lock);
        for (int i = 0; i < aTeams.GetSize(); ++i) {
            const CTeam* pTeam = *aTeams.GetAt(i);
            if (pTeam->m_nId <= 0) continue;  // the unattached team fields no relay team
            // A team has no seed mark of its own here, so the text is empty and its line shows
            // only the name and abbreviation.
            WriteCandidate(pPage, pTeam->m_nId, pTeam->m_szName, pTeam->m_szAbbrev, "");
        }
    } else {
        CDataArray<CAthlete*> aAthletes;
        pMeet->GetAthletesByName(aAthletes, &lock);
        for (int i = 0; i < aAthletes.GetSize(); ++i) {
            const CAthlete* pAthlete = *aAthletes.GetAt(i);
            // An event whose gender is 3 skips the comparison and lists all athletes; for other
            // values the athlete's must be equal.
            if (pEvent->m_nGender != 3 && pAthlete->m_nGender != pEvent->m_nGender) continue;
            // The buffer is set empty anew for each athlete, so one without an entry gets no seed
            // text rather than the mark of the athlete before.
            char szSeed[kMarkTextSize] = "";
            // The entry is looked up for this event and round, so the seed shown is the one for
            // the round being edited.
            if (const CEntry* pEntry = pMeet->GetEntry(pAthlete->m_nId, pEvent->m_nId, nRound, &lock))
                pEntry->m_markSeed.Format(szSeed, EventMarkUnit(*pEvent, pEntry->m_markSeed));
            // The last name comes first here, unlike in the grid. FillList keeps these texts as
            // aNames, and what is typed in the name box is passed to the list's selName.
            WriteCandidate(pPage, pAthlete->m_nId,
                           std::string(pAthlete->m_szLastName) + ", " + pAthlete->m_szFirstName,
                           TeamAbbrevText(FindCompetitorTeam(pMeet, pAthlete->m_nTeamId, &lock)), szSeed);
        }
    }
    // FillList is started by onload, not from the script itself, because it writes into the frame,
    // which stands further down the page and would not exist yet.
    pPage->Printf(
        "%s</script>\n</head>\n<body onload=\"FillList(); document.getElementById('name').focus();\">\n"
        "<input type=\"text\" id=\"name\" name=\"name\" size=\"40\" autocomplete=\"off\" "
        "onkeyup=\"NameKeyUp(event, this);\" onkeydown=\"return NameKeyDown(event);\" /><br />\n"
        "<iframe name=\"listFrame\" id=\"listFrame\" width=\"350\" height=\"600\" src=\"about:blank\"></iframe>\n"
        "</body>\n</html>\n",
        kSeedListScript);
    return nullptr;
}

}  // namespace

// The writer runs as a callback inside this call and gets the address of this function's lock, so
// the page is built under the hold taken here.
const char* OnGetAthleteSeedList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // Looking up a later round's entry fills in its row's owner when it
    // lacks it.
    return GetPageCache().Answer(
        lock, PageCacheKey("/AthleteSeedList.html", pArgs, pMeet), pPage,
        [&] { return WriteAthleteSeedList(pPage, pArgs, pMeet, &lock); }, EPageWriting::kReportsItsChanges);
}
