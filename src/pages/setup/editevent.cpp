// The event editor page and its save.
#include "pages/setup/editevent.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/comparators.h"
#include "core/counts.h"
#include "core/database.h"
#include "core/meetfile.h"
#include "core/textutil.h"
#include "rules/crosscountry.h"
#include "rules/keptscoring.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// Widths of the texts the form writes (the record's array sizes minus 1).
constexpr size_t kNameWidth = sizeof(SEventImage::m_szName);
constexpr size_t kShortNameWidth = sizeof(SEventImage::m_szShortName);
constexpr size_t kCodeWidth = sizeof(SEventImage::m_szCode);
constexpr size_t kTfrrsWidth = sizeof(SEventImage::m_szTfrrsCode);

// Relay runners a relay team can hold on the form; a relay team has more
// member slots, but no relay has more legs.
constexpr int kMaxRelayRunners = 8;
// Parts of a combined event the form offers.
constexpr int kMaxParts = 10;

// Heat orders (the round's codes).
constexpr int kOrderRandom = 1;
constexpr int kOrderSerpentine = 4;
constexpr int kOrderMax = 3;  // the largest code every order select offers

// The tie-breaker select: "None", "All", then the 1st to the 10th place.
constexpr int kTieBreakerPlaces = 10;

bool IsRunning(int nType) { return (nType & (ET_RUNNING | ET_RELAY)) != 0; }
bool IsField(int nType) { return (nType & (ET_HORIZONTAL | ET_VERTICAL)) != 0; }
bool IsCombined(int nType) { return (nType & ET_COMBINED) != 0; }

// ---- The form (GET) -------------------------------------------------------

// The rest of the page's head, after the common start.
constexpr const char* kHead = R"HTML(<style type="text/css">
td.label { text-align: right; }
td.blank { width: 15px; }
table.roundTable { width: 400px; }
fieldset.roundBox { width: 400px; }
</style>
<script type="text/javascript" src="ajax.js"></script>
)HTML";

// The page script after its flags: shows the boxes of the round scheme,
// builds their contents (keeping what was typed when the type or scheme
// changes) and asks before a delete.
constexpr const char* kScript = R"JS(var aBoxes = ["tf", "h", "qf", "sf", "f"];

function E(szName)
{
	return document.mainForm.elements[szName];
}

function ShowId(szId, bShow)
{
	var o = document.getElementById(szId);
	if (o)
		o.style.display = bShow ? "" : "none";
}

function SetRounds(iRounds)
{
	var i, oShow = {};
	iRounds = parseInt(iRounds, 10);
	for (i = 0; i < 10; i++)
		ShowId("DivRound" + i, bMulti && i < iRounds);
	ShowId("ccDiv", !bMulti && bCrossCountry);
	ShowId("rrDiv", !bMulti && !bCrossCountry && bRoadRace);
	if (!bMulti && !bCrossCountry && !bRoadRace)
	{
		if (iRounds == 1)
			oShow = {tf: 1};
		else if (iRounds == 2)
			oShow = bTrack ? {h: 1, f: 1} : {sf: 1, f: 1};
		else if (iRounds == 3)
			oShow = bTrack ? {h: 1, sf: 1, f: 1} : {qf: 1, sf: 1, f: 1};
		else if (iRounds == 4 && bTrack)
			oShow = {h: 1, qf: 1, sf: 1, f: 1};
		else
			oShow = {tf: 1};
	}
	for (i = 0; i < aBoxes.length; i++)
		ShowId(aBoxes[i] + "Div", oShow[aBoxes[i]] == 1);
}

function SaveValues(oDiv)
{
	var oSaved = {}, aEls = oDiv.getElementsByTagName("*"), i, o;
	for (i = 0; i < aEls.length; i++)
	{
		o = aEls[i];
		if (!o.name)
			continue;
		if (o.tagName == "SELECT")
			oSaved[o.name] = {iIndex: o.selectedIndex};
		else if (o.type == "checkbox")
			oSaved[o.name] = {bChecked: o.checked};
		else if (o.tagName == "INPUT")
			oSaved[o.name] = {szValue: o.value};
	}
	return oSaved;
}

function RestoreValues(oDiv, oSaved)
{
	var aEls = oDiv.getElementsByTagName("*"), i, o, s;
	for (i = 0; i < aEls.length; i++)
	{
		o = aEls[i];
		s = o.name ? oSaved[o.name] : null;
		if (!s)
			continue;
		if (o.tagName == "SELECT")
		{
			if (s.iIndex >= 0)
				o.selectedIndex = Math.min(s.iIndex, o.options.length - 1);
		}
		else if (o.type == "checkbox")
			o.checked = s.bChecked;
		else
			o.value = s.szValue;
	}
}

function Options(aOptions)
{
	var s = "", i;
	for (i = 0; i < aOptions.length; i++)
		s += "<option value=\"" + aOptions[i][1] + "\">" + aOptions[i][0] + "</option>";
	return s;
}

function Row(szLabel, szField, bHidden)
{
	return "<tr" + (bHidden ? " style=\"display:none\"" : "") + "><td class=\"label\">" + szLabel +
		"</td><td class=\"blank\"></td><td>" + szField + "</td></tr>";
}

function Select(szName, aOptions)
{
	return "<select name=\"" + szName + "\">" + Options(aOptions) + "</select>";
}

function RoundBox(szPrefix, szLegend, szHeatFlight, iRounds)
{
	var s = "<fieldset class=\"roundBox\"><legend>" + szLegend + "</legend><table class=\"roundTable\">";
	if (szPrefix == "qf" || szPrefix == "sf" || szPrefix == "f")
	{
		var szQual = "";
		if (bTrack)
			szQual = "Qualifying Heats";
		else if (szPrefix == "f" || (szPrefix == "sf" && iRounds == 3))
			szQual = "Qualifying Athletes";
		s += Row(szQual, "<input type=\"text\" name=\"" + szPrefix + "qual\" size=\"3\" />", szQual == "");
	}
	var aTo = bTrack ? [["Fast Heat First", 3], ["Fast Heat Last", 2], ["Random", 1]] :
		[["Best Flight First", 3], ["Best Flight Last", 2], ["Random", 1]];
	if (bTrack && (szPrefix == "tf" || szPrefix == "h"))
		aTo.push(["Serpentine", 4]);
	var aIn = bTrack ? [["Fast to Slow", 3], ["Slow to Fast", 2], ["Random", 1]] :
		[["Best Athlete First", 3], ["Best Athlete Last", 2], ["Random", 1]];
	s += Row(szHeatFlight + " Order", Select(szPrefix + "to", aTo));
	s += Row("Athlete Order", Select(szPrefix + "in", aIn));
	s += Row("Place Maximum in Best " + szHeatFlight, "<input type=\"checkbox\" name=\"" + szPrefix + "maxfast\" />");
	return s + "</table></fieldset>";
}

function PartBox(i)
{
	var s = "<fieldset class=\"roundBox\"><legend>SubEvent " + (i + 1) + "</legend><table class=\"roundTable\">";
	s += Row("SubEvent Name", "<input type=\"text\" name=\"subeventname" + i + "\" size=\"30\" maxlength=\"63\" />");
	s += Row("EubEvent Type", Select("subeventtype" + i,
		[["Track Event", 4], ["Relay Event", 8], ["Horizontal Field Event", 1], ["Vertical Field Event", 2]]));
	s += Row("Heat / Flight Order", Select("subevent" + i + "to",
		[["Best Heat/Flight First", 3], ["Best Heat/Flight Last", 2], ["Random", 1]]));
	s += Row("Athlete Order", Select("subevent" + i + "in",
		[["Best Athlete First", 3], ["Best Athlete Last", 2], ["Random", 1]]));
	s += Row("Place Maximum in Best Heat/Flight", "<input type=\"checkbox\" name=\"subevent" + i + "maxfast\" />");
	return s + "</table></fieldset>";
}

function Rebuild(szId, szHtml)
{
	var oDiv = document.getElementById(szId);
	var oSaved = SaveValues(oDiv);
	oDiv.innerHTML = szHtml;
	RestoreValues(oDiv, oSaved);
}

function CreateRounds(bUpdate)
{
	var i, iRounds = iFormRounds, oRounds = E("rounds");
	if (bUpdate)
	{
		var iType = E("type").selectedIndex;
		bTrack = iType == 0 || iType == 1;
		bRelay = iType == 1;
		bMulti = iType == 4;
		bCrossCountry = iType == 5;
		bRoadRace = iType == 6;
		iRounds = parseInt(oRounds.value, 10);
		if (isNaN(iRounds))
			iRounds = 1;
	}
	var szHeatFlight = (bCrossCountry || bRoadRace) ? "" : bTrack ? "Heat" : bMulti ? "Heat / Flight" : "Flight";

	ShowId("aphType", szHeatFlight != "");
	document.getElementById("aphLabel").innerHTML = "Athletes Per " + szHeatFlight;
	if (bCrossCountry || bRoadRace)
	{
		ShowId("MeasureType", false);
		ShowId("LaneType", false);
	}
	else if (bMulti)
	{
		ShowId("MeasureType", true);
		ShowId("LaneType", true);
	}
	else
	{
		ShowId("MeasureType", !bTrack);
		ShowId("LaneType", bTrack);
	}
	ShowId("RelayRunnersTr", bRelay);

	if (bCrossCountry || bRoadRace)
	{
		ShowId("roundType", false);
		ShowId("windType", false);
		oRounds.innerHTML = Options([["", 1]]);
		iRounds = 1;
	}
	else
	{
		ShowId("roundType", true);
		ShowId("windType", true);
		var aRounds = [];
		if (bMulti)
			for (i = 1; i <= 10; i++)
				aRounds.push([i, i]);
		else if (bTrack)
			aRounds = [["Timed Finals", 1], ["Heats / Final", 2], ["Heats / Semi-Finals / Final", 3],
				["Heats / Quarter-Finals / Semi-Finals / Final", 4], ["Open Sections / Seeded Sections", 5]];
		else
			aRounds = [["Finals", 1], ["Trials / Finals", 2], ["Qualifying / Trials / Finals", 3],
				["Open Sections / Seeded Sections", 5]];
		document.getElementById("roundLabel").innerHTML = bMulti ? "Number Of SubEvents" : "Type Of Rounds";
		oRounds.innerHTML = Options(aRounds);
		if (bUpdate)
		{
			if (!bMulti && iRounds > 5)
				iRounds = 1;
			if (!bMulti && !bTrack && iRounds == 4)
				iRounds = 3;
			oRounds.value = String(iRounds);
			if (oRounds.selectedIndex < 0)
			{
				oRounds.selectedIndex = 0;
				iRounds = 1;
			}
		}
	}

	var aLegends = bTrack ? ["Timed Finals", "Heats", "Quarter-Finals", "Semi-Finals", "Final"] :
		["Finals", "", "Qualifying", "Trials", "Finals"];
	if (iRounds == 5 && !bMulti)
		aLegends = ["Seeding", "", "", "", ""];
	for (i = 0; i < aBoxes.length; i++)
		Rebuild(aBoxes[i] + "Div", RoundBox(aBoxes[i], aLegends[i], szHeatFlight, iRounds));
	for (i = 0; i < 10; i++)
		Rebuild("DivRound" + i, PartBox(i));
	if (bUpdate)
		SetRounds(iRounds);
}

function DeleteEvent()
{
	if (!confirm("Are you sure you want to delete this event?"))
		return;
	if (iEntries > 0 && !confirm("There are " + iEntries +
			" Athletes in this event.\nThis delete cannot be undone!\nAre you sure you want to continue?"))
		return;
	alert(ijaxFunction("POST", "EditEvent.html", szDeleteBody));
	location.href = "SetupEvents.html";
}
</script>
</head>
<body>
)JS";

// The form itself; the closing script fills it.
constexpr const char* kFormTop = R"HTML(<form name="mainForm" method="post" action="EditEvent.html">
<input type="hidden" name="eventid" />
<table>
<tr><td class="label">Event Name</td><td class="blank"></td><td><input type="text" name="name" size="40" maxlength="63" /></td></tr>
<tr><td class="label">Short Name</td><td class="blank"></td><td><input type="text" name="shortname" size="31" maxlength="31" /></td></tr>
<tr><td class="label">Event Code</td><td class="blank"></td><td><input type="text" name="code" size="15" maxlength="15" /></td></tr>
<tr><td class="label">TFRRS Code</td><td class="blank"></td><td><input type="text" name="tfrrscode" size="15" maxlength="15" /></td></tr>
<tr><td class="label">Gender</td><td class="blank"></td><td><select name="gender"><option value="1">Female</option><option value="2">Male</option><option value="3">Coed</option></select></td></tr>
<tr><td class="label">Division</td><td class="blank"></td><td><select name="division"><option value="0">(None)</option>
)HTML";

constexpr const char* kFormMiddle = R"HTML(</select></td></tr>
<tr><td class="label">Event Type</td><td class="blank"></td><td><select name="type" onchange="CreateRounds(true);"><option value="4">Track Event</option><option value="8">Relay Event</option><option value="1">Horizontal Field Event</option><option value="2">Vertical Field Event</option><option value="16">Combined Event</option><option value="128">Cross Country</option><option value="64">Road Race</option></select></td></tr>
<tr id="aphType"><td class="label" id="aphLabel">Athletes Per Heat/Flight</td><td class="blank"></td><td><input type="text" name="lanes" size="3" /></td></tr>
<tr id="RelayRunnersTr"><td class="label">Runners on Relay</td><td class="blank"></td><td><select name="relayrunners"><option value="1">1</option><option value="2">2</option><option value="3">3</option><option value="4">4</option><option value="5">5</option><option value="6">6</option><option value="7">7</option><option value="8">8</option></select></td></tr>
<tr id="MeasureType"><td class="label">Measure Type</td><td class="blank"></td><td><select name="measure"><option value="1">English</option><option value="2">Metric</option></select></td></tr>
<tr id="LaneType"><td class="label">Lane Type</td><td class="blank"></td><td><select name="lanetype"><option value="2">Waterfall</option><option value="1">Standard Lanes</option></select></td></tr>
<tr id="roundType"><td class="label" id="roundLabel">Type Of Rounds</td><td class="blank"></td><td><select name="rounds" onchange="CreateRounds(true);"></select></td></tr>
<tr><td class="label">Non-Scoring</td><td class="blank"></td><td><input type="checkbox" name="nonscoring" /></td></tr>
<tr id="windType"><td class="label">Use Wind</td><td class="blank"></td><td><input type="checkbox" name="getwind" /></td></tr>
</table>
<div id="ccDiv"><fieldset class="roundBox"><legend>Cross Country</legend><table class="roundTable">
<tr><td class="label">Scoring Places</td><td class="blank"></td><td><input type="text" name="ccscoringplaces" size="3" /> (Default 5)</td></tr>
<tr><td class="label">Displacing Places</td><td class="blank"></td><td><input type="text" name="ccdisplacingplaces" size="3" /> (Default 7)</td></tr>
<tr><td class="label">Tie Breaker</td><td class="blank"></td><td><select name="cctiebreaker"><option value="0">None</option><option value="-1">All</option><option value="1">1st Place</option><option value="2">2nd Place</option><option value="3">3rd Place</option><option value="4">4th Place</option><option value="5">5th Place</option><option value="6">6th Place</option><option value="7">7th Place</option><option value="8">8th Place</option><option value="9">9th Place</option><option value="10">10th Place</option></select></td></tr>
</table></fieldset></div>
<div id="rrDiv"><fieldset class="roundBox"><legend>Road Race</legend>No Settings</fieldset></div>
<div id="tfDiv"></div>
<div id="hDiv"></div>
<div id="qfDiv"></div>
<div id="sfDiv"></div>
<div id="fDiv"></div>
<div id="DivRound0"></div>
<div id="DivRound1"></div>
<div id="DivRound2"></div>
<div id="DivRound3"></div>
<div id="DivRound4"></div>
<div id="DivRound5"></div>
<div id="DivRound6"></div>
<div id="DivRound7"></div>
<div id="DivRound8"></div>
<div id="DivRound9"></div>
<br />
<input type="submit" value="Save" />&nbsp;&nbsp;<input type="button" value="Delete" onclick="DeleteEvent();" />
</form>
)HTML";

// One round box's values as the form shows them: select positions (3 minus
// the code), the place-maximum flag and the qualifying size.
struct SBoxValues {
    int nToPos = 2;
    int nInPos = 2;
    bool bMaxFast = false;
    int nQual = 1;
};

// Sets a heat order above nMaxHeatOrder (or below 1) and an order within the
// heat outside 1..3 to random; true when that changed the round.
bool NormaliseOrders(CRound* pRound, int nMaxHeatOrder) {
    bool bChanged = false;
    if (pRound->m_nHeatOrder < kOrderRandom || pRound->m_nHeatOrder > nMaxHeatOrder) {
        pRound->m_nHeatOrder = kOrderRandom;
        bChanged = true;
    }
    if (pRound->m_nInHeatOrder < kOrderRandom || pRound->m_nInHeatOrder > kOrderMax) {
        pRound->m_nInHeatOrder = kOrderRandom;
        bChanged = true;
    }
    return bChanged;
}

// A select's index for a stored setting: its option's position, or -1 (no
// option selected: the form posts none, and the setting stays as stored)
// when no option shows it.
int OptionIndex(int nPosition, int nOptions) { return nPosition >= 0 && nPosition < nOptions ? nPosition : -1; }

// The position of an order in its select, codes 3, 2, 1 in that order
// (codes above 3 as 3, below 1 as 1).
int OrderPosition(int nCode) { return 3 - std::clamp(nCode, kOrderRandom, kOrderMax); }

// The position of a heat order in a select: serpentine is the 4th option
// where it is offered, and the last one (random) where it is not.
int HeatOrderPosition(int nCode, bool bSerpentine) {
    if (nCode == kOrderSerpentine) return bSerpentine ? 3 : 2;
    return OrderPosition(nCode);
}

SBoxValues BoxOf(const CRound& round, bool bSerpentine) {
    SBoxValues box;
    box.nToPos = HeatOrderPosition(round.m_nHeatOrder, bSerpentine);
    box.nInPos = OrderPosition(round.m_nInHeatOrder);
    box.bMaxFast = round.m_nMaxFast == 1;
    box.nQual = round.m_nQualify;
    return box;
}

void WriteBox(CWebBuffer* pPage, const char* szPrefix, const SBoxValues& box) {
    pPage->Printf("E(\"%sto\").selectedIndex = %d;\nE(\"%sin\").selectedIndex = %d;\nE(\"%smaxfast\").checked = %s;\n",
                  szPrefix, box.nToPos, szPrefix, box.nInPos, szPrefix, JsonBool(box.bMaxFast));
    if (strcmp(szPrefix, "h") != 0 && strcmp(szPrefix, "tf") != 0)
        pPage->Printf("E(\"%squal\").value = \"%d\";\n", szPrefix, box.nQual);
}

void WriteTextValue(CWebBuffer* pPage, const char* szName, const char* szValue) {
    pPage->Printf("E(\"%s\").value = \"%s\";\n", szName, ScriptEscape(szValue).c_str());
}

// The positions of the selects from the event (3 minus a code, or the
// order of the options).
int GenderPosition(int nGender) { return nGender == 1 ? 0 : nGender == 2 ? 1 : 2; }
int PartTypePosition(int nType) {
    int nPos = 0;
    if (nType & ET_RUNNING) nPos = 0;
    if (nType & ET_RELAY) nPos = 1;
    if (nType & ET_HORIZONTAL) nPos = 2;
    if (nType & ET_VERTICAL) nPos = 3;
    return nPos;
}
// "None" for 0, "All" for every negative value (the scoring reads them so),
// a place beyond the 10th on no option.
int TieBreakerPosition(int nTieBreaker) {
    if (nTieBreaker <= 0) return nTieBreaker < 0 ? 1 : 0;
    return nTieBreaker <= kTieBreakerPlaces ? nTieBreaker + 1 : -1;
}

// Puts right what the form shows of the event as stored: the rounds its
// boxes read are made, orders outside their codes set to random, and a
// cross-country race without scoring places given the defaults.  True when
// something changed.
bool PutFormSettingsRight(CEvent* pEvent, CLock* pLock) {
    const bool bRunning = IsRunning(pEvent->m_nType) && !IsCombined(pEvent->m_nType);
    const int nCount = std::max(pEvent->m_nRounds, 1);
    bool bChanged = pEvent->m_aRounds.GetSize() < nCount;
    // Round 0 of a running event may be serpentine (also as a one-round
    // timed final); every other round takes codes 1 to 3.
    auto maxOrder = [&](int r) { return bRunning && r == 0 ? kOrderSerpentine : kOrderMax; };
    const int anRounds[] = {nCount - 1, nCount - 2, nCount - 3, 0};
    for (int r : anRounds)
        if (r >= 0) bChanged |= NormaliseOrders(pEvent->m_aRounds.ElementAt(r, pLock), maxOrder(r));
    if (pEvent->m_nCcScoringPlaces == 0 && pEvent->m_nCcDisplacingPlaces == 0 &&
        (pEvent->m_nType & ET_CROSS_COUNTRY)) {
        pEvent->m_nCcScoringPlaces = kDefaultCcScoring;
        pEvent->m_nCcDisplacingPlaces = kDefaultCcDisplacing;
        pEvent->m_nCcTieBreaker = kDefaultCcTieBreaker;
        bChanged = true;
    }
    return bChanged;
}

// Fills the round boxes from the event's rounds (made by
// PutFormSettingsRight): the final from the last round, the semi-final and
// quarter-final from the rounds before it when they exist (else copied from
// the box after them, with twice its qualifying size), heats and timed
// final from round 0.
void WriteRoundBoxes(CWebBuffer* pPage, const CEvent* pEvent) {
    const bool bRunning = IsRunning(pEvent->m_nType) && !IsCombined(pEvent->m_nType);
    const int nCount = std::max(pEvent->m_nRounds, 1);
    auto roundAt = [&](int r) { return pEvent->m_aRounds.GetAt(r); };
    SBoxValues final = BoxOf(*roundAt(nCount - 1), false);
    if (final.nQual <= 0) final.nQual = 1;
    SBoxValues semi = final;
    semi.nQual = 0;
    if (nCount >= 2) semi = BoxOf(*roundAt(nCount - 2), false);
    if (semi.nQual == 0) semi.nQual = final.nQual * 2;
    SBoxValues quarter = semi;
    quarter.nQual = 0;
    if (nCount >= 3) quarter = BoxOf(*roundAt(nCount - 3), false);
    if (quarter.nQual == 0) quarter.nQual = semi.nQual * 2;
    const SBoxValues heats = BoxOf(*roundAt(0), bRunning);
    WriteBox(pPage, "f", final);
    WriteBox(pPage, "sf", semi);
    WriteBox(pPage, "qf", quarter);
    WriteBox(pPage, "h", heats);
    WriteBox(pPage, "tf", heats);
}

// The part boxes of a combined event from its first ten rounds.
void WritePartBoxes(CWebBuffer* pPage, CEvent* pEvent, CLock* pLock) {
    for (int i = 0; i < kMaxParts; ++i) {
        const CRound* pRound = pEvent->GetRound(i, pLock);
        if (!pRound) break;
        const std::string sName = pRound->m_noteName.GetText(pLock);
        pPage->Printf("E(\"subeventname%d\").value = \"%s\";\n", i, ScriptEscape(sName).c_str());
        pPage->Printf("E(\"subeventtype%d\").selectedIndex = %d;\n", i, PartTypePosition(pRound->m_nPartType));
        pPage->Printf("E(\"subevent%dto\").selectedIndex = %d;\n", i, HeatOrderPosition(pRound->m_nHeatOrder, false));
        pPage->Printf("E(\"subevent%din\").selectedIndex = %d;\n", i, OrderPosition(pRound->m_nInHeatOrder));
        pPage->Printf("E(\"subevent%dmaxfast\").checked = %s;\n", i, JsonBool(pRound->m_nMaxFast == 1));
    }
}

void WriteDivisionOptions(CWebBuffer* pPage, CDatabase* pMeet, const CEvent& event, CLock* pLock) {
    CDataArray<CDivision*> aDivisions;
    pMeet->GetSortedDivisions(aDivisions, CompareDivisionByName, nullptr, pLock);
    for (int i = 0; i < aDivisions.GetSize(); ++i) {
        const CDivision* pDivision = *aDivisions.GetAt(i);
        pPage->Printf("<option value=\"%d\"%s>%s</option>\n", pDivision->m_nId,
                      pDivision->m_nId == event.m_nDivisionId ? " selected" : "",
                      HtmlEscape(pDivision->m_noteName.GetText(pLock)).c_str());
    }
}

// ---- The save (POST) ------------------------------------------------------

// Copies a posted text into a record field when it is present and not
// empty, cut to the field and terminated.
void TakeText(const CWebParams* pArgs, const char* szName, char* szField, size_t nWidth) {
    const char* szValue = pArgs->Get(szName);
    if (szValue && szValue[0]) CopyFixedText(szField, szValue, nWidth);
}

void TakeInt(const CWebParams* pArgs, const char* szName, int32_t* pnField) {
    const char* szValue = pArgs->Get(szName);
    if (szValue) *pnField = TextToInt(szValue);
}

// A checkbox posts "on"; a flag is set by any value beginning with 'o'.
int TakeFlag(const CWebParams* pArgs, const char* szName) {
    const char* szValue = pArgs->Get(szName);
    return szValue && szValue[0] == 'o' ? 1 : 0;
}

bool IsOn(const char* szValue) { return szValue && strcasecmp(szValue, "on") == 0; }

// The box prefixes of the rounds of a round scheme, and the number of
// rounds it stores; null prefixes for a scheme the event cannot take.
struct SScheme {
    int nRounds;
    const char* apszPrefixes[4];
};

const SScheme* SchemeOf(int nScheme, bool bField) {
    static const SScheme kRunning[] = {
        {1, {"tf"}}, {2, {"h", "f"}}, {3, {"h", "sf", "f"}}, {4, {"h", "qf", "sf", "f"}}, {2, {"tf", "tf"}}};
    // Field events show their earlier rounds in the trials and qualifying
    // boxes; a four-round field scheme is not on the form and reads as a
    // running one.
    static const SScheme kField[] = {
        {1, {"tf"}}, {2, {"sf", "f"}}, {3, {"qf", "sf", "f"}}, {4, {"h", "qf", "sf", "f"}}, {2, {"tf", "tf"}}};
    if (nScheme < 1 || nScheme > 5) return nullptr;
    return bField ? &kField[nScheme - 1] : &kRunning[nScheme - 1];
}

std::string Arg(const char* szPrefix, const char* szName) { return std::string(szPrefix) + szName; }

void TakeRound(const CWebParams* pArgs, const char* szPrefix, CRound* pRound) {
    const char* szQual = pArgs->Get(Arg(szPrefix, "qual").c_str());
    pRound->m_nQualify = szQual ? TextToInt(szQual) : 0;
    TakeInt(pArgs, Arg(szPrefix, "to").c_str(), &pRound->m_nHeatOrder);
    TakeInt(pArgs, Arg(szPrefix, "in").c_str(), &pRound->m_nInHeatOrder);
    pRound->m_nMaxFast = IsOn(pArgs->Get(Arg(szPrefix, "maxfast").c_str())) ? 1 : 0;
}

// A combined event's part i from the part box subevent<i>.
void TakePart(const CWebParams* pArgs, int i, CRound* pRound) {
    const std::string sPart = "subevent" + std::to_string(i);
    const char* szName = pArgs->Get(("subeventname" + std::to_string(i)).c_str());
    if (szName) pRound->m_noteName = szName;
    TakeInt(pArgs, ("subeventtype" + std::to_string(i)).c_str(), &pRound->m_nPartType);
    TakeInt(pArgs, (sPart + "to").c_str(), &pRound->m_nHeatOrder);
    TakeInt(pArgs, (sPart + "in").c_str(), &pRound->m_nInHeatOrder);
    pRound->m_nMaxFast = IsOn(pArgs->Get((sPart + "maxfast").c_str())) ? 1 : 0;
}

// The attempts of a field round that has none: the length of its header
// mark list (made when missing), or the default.
int HeaderAttempts(CRound* pRound, CLock* pLock) {
    const int nMarks = pRound->m_aMarkLists.ElementAt(0, pLock)->GetSize();
    return nMarks > 0 ? nMarks : CEvent::kDefaultAttempts;
}

void SetAttempts(CEvent* pEvent, CLock* pLock) {
    if (pEvent->m_nType & ET_HORIZONTAL) {
        CRound* pFirst = pEvent->GetRound(0, pLock);
        if (pFirst->m_nAttempts == 0) pFirst->m_nAttempts = HeaderAttempts(pFirst, pLock);
        for (int r = 1; r < pEvent->m_nRounds; ++r) {
            CRound* pRound = pEvent->GetRound(r, pLock);
            if (pRound->m_nAttempts == 0) pRound->m_nAttempts = pFirst->m_nAttempts;
        }
    } else if (IsCombined(pEvent->m_nType)) {
        for (int r = 0; r < pEvent->m_nRounds; ++r) {
            CRound* pRound = pEvent->GetRound(r, pLock);
            if ((pRound->m_nPartType & ET_HORIZONTAL) && pRound->m_nAttempts == 0)
                pRound->m_nAttempts = HeaderAttempts(pRound, pLock);
        }
    }
}

// Parts of a combined event without a code get the code of their position.
void SetPartCodes(CEvent* pEvent, CLock* pLock) {
    const int nSize = pEvent->m_aRounds.GetSize();
    for (int r = 0; r < pEvent->m_nRounds; ++r) {
        CRound* pRound = pEvent->GetRound(r, pLock);
        if (pRound->m_szPartCode[0]) continue;
        const char* szCode = DefaultPartCode(pEvent->m_nGender, nSize, r);
        if (szCode) CopyFixedText(pRound->m_szPartCode, szCode, sizeof(pRound->m_szPartCode));
    }
}

// Stores the round scheme; false when the count is one the event cannot
// take (nothing of the scheme is then stored).
bool TakeRounds(CDatabase* pMeet, const CWebParams* pArgs, CEvent* pEvent, CLock* pLock) {
    const char* szRounds = pArgs->Get("rounds");
    const int nScheme = szRounds ? TextToInt(szRounds) : pEvent->m_nRounds;
    if (IsCombined(pEvent->m_nType)) {
        if (nScheme < 1 || nScheme > kMaxParts) return false;
        pEvent->m_nRounds = nScheme;
        for (int r = 0; r < nScheme; ++r) {
            CRound* pRound = pEvent->GetRound(r, pLock);
            if (pRound->m_nRoundId == 0) pRound->m_nRoundId = pMeet->NextRoundId(pLock);
            TakePart(pArgs, r, pRound);
        }
        SetPartCodes(pEvent, pLock);
        return true;
    }
    const SScheme* pScheme = SchemeOf(nScheme, IsField(pEvent->m_nType) && !IsRunning(pEvent->m_nType));
    if (!pScheme) return false;
    pEvent->m_nRounds = pScheme->nRounds;
    if (nScheme == 5)
        pEvent->m_nType |= ET_SECTIONED;
    else
        pEvent->m_nType &= ~ET_SECTIONED;
    for (int r = 0; r < pScheme->nRounds; ++r) {
        CRound* pRound = pEvent->GetRound(r, pLock);
        if (pRound->m_nRoundId == 0) pRound->m_nRoundId = pMeet->NextRoundId(pLock);
        TakeRound(pArgs, pScheme->apszPrefixes[r], pRound);
    }
    return true;
}

// The first other event that shares a type bit with this one and has the
// same name and code (ignoring case), gender, division and round count.
CEvent* FindDuplicate(CDatabase* pMeet, const CEvent& event, CLock* pLock) {
    int nCursor = -1;
    for (CEvent* p = pMeet->GetFirstEvent(event.m_nType, &nCursor, pLock); p;
         p = pMeet->GetNextEvent(event.m_nType, &nCursor, pLock)) {
        if (p->m_nId == event.m_nId) continue;
        if (strcasecmp(p->m_szName, event.m_szName) == 0 && strcasecmp(p->m_szCode, event.m_szCode) == 0 &&
            p->m_nGender == event.m_nGender && p->m_nDivisionId == event.m_nDivisionId &&
            p->m_nRounds == event.m_nRounds)
            return p;
    }
    return nullptr;
}

void WriteCombinePrompt(CWebBuffer* pPage, CDatabase* pMeet, const CEvent& event, const CEvent& twin,
                        CLock* pLock) {
    char szName[CDatabase::kEventNameSize];
    pMeet->GetEventName(twin.m_nId, -1, szName, pLock);
    std::string sDivision;
    if (const CDivision* pDivision = pMeet->GetDivision(twin.m_nDivisionId, pLock))
        sDivision = "(" + pDivision->m_noteName.GetText(pLock) + ")";
    WritePageHead(pPage);
    pPage->Printf(
        "<script type=\"text/javascript\" src=\"ajax.js\"></script>\n"
        "<script type=\"text/javascript\">\n"
        "if (confirm(\"There is a duplicated event\\n\\\"%s\\\" %s\\nWould you like to combine these two events?\"))\n"
        "\tijaxFunction(\"GET\", \"CombineEvents.html?event2=%d&event1=%d\", null);\n"
        "location.href = \"SetupEvents.html\";\n"
        "</script>\n</head>\n<body>\n</body>\n</html>\n",
        ScriptEscape(szName).c_str(), ScriptEscape(sDivision).c_str(), event.m_nId, twin.m_nId);
}

// An edit of a stored event alters every round of the event, whose
// settings each round's scoring reads: it says so (NoteEventChange as it
// alters them) unless one of the rounds takes part in a combined seeding,
// which it cannot say.  True when it declared its changes noted.
bool DeclareEventEdit(CLock& lock, CEvent* pEvent) {
    for (int r = 0; r < pEvent->m_aRounds.GetSize(); ++r)
        if (InCombinedSeeding(*pEvent, *pEvent->m_aRounds.GetAt(r))) return false;
    lock.DeclareChangesNoted();
    return true;
}

}  // namespace

int EventTypePosition(int nType) {
    int nPos = 0;
    const int anBits[] = {ET_RUNNING, ET_RELAY, ET_HORIZONTAL, ET_VERTICAL, ET_COMBINED, ET_CROSS_COUNTRY, ET_ROAD};
    for (int i = 0; i < 7; ++i)
        if (nType & anBits[i]) nPos = i;
    return nPos;
}

int RoundSchemePosition(const CEvent& event) {
    const int nType = event.m_nType;
    int nPosition = event.m_nRounds - 1;
    if ((nType & ET_SECTIONED) && !IsCombined(nType)) nPosition = IsField(nType) && !IsRunning(nType) ? 3 : 4;
    // The options the page's script offers for the event's kind.
    int nOptions = 4;
    if (nType & (ET_CROSS_COUNTRY | ET_ROAD))
        nOptions = 1;
    else if (IsCombined(nType))
        nOptions = kMaxParts;
    else if (IsRunning(nType))
        nOptions = 5;
    return OptionIndex(nPosition, nOptions);
}

const char* OnGetEditEvent(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    const int nId = GetIntArg(pArgs, "eventid", 0);
    CEvent newEvent;
    CEvent* pEvent = &newEvent;
    if (nId < 0) {
        newEvent.m_nId = -1;
    } else {
        pEvent = pMeet->GetEvent(nId, &lock);
        if (!pEvent) return "error.html?error=Unable+to+find+event+id.";
    }
    // The form shows a stored event with what it puts right saved with it:
    // an edit, noted as the POST's is.  A form that puts nothing right only
    // reads.
    if (PutFormSettingsRight(pEvent, &lock) && pEvent != &newEvent) {
        DeclareEventEdit(lock, pEvent);
        NoteEventChange(pEvent);
        GetApp().SetModified();
        GetApp().UpdateLynxEvents(SLynxChange::Event(pEvent->m_nId));
    } else {
        lock.DeclareReadOnly();
    }
    const int nType = pEvent->m_nType;
    const bool bSectioned = (nType & ET_SECTIONED) && !IsCombined(nType);
    const int nEntries = pEvent->m_nId > 0 ? pMeet->GetEventEntries(pEvent->m_nId, 0, &lock, false).GetSize() : 0;

    WritePageHead(pPage);
    pPage->Printf("%s", kHead);
    pPage->Printf("<script type=\"text/javascript\">\n");
    pPage->Printf("var bTrack = %s, bRelay = %s, bMulti = %s, bRoadRace = %s, bCrossCountry = %s;\n",
                  JsonBool(nType & (ET_RUNNING | ET_RELAY)), JsonBool(nType & ET_RELAY), JsonBool(nType & ET_COMBINED),
                  JsonBool(nType & ET_ROAD), JsonBool(nType & ET_CROSS_COUNTRY));
    pPage->Printf("var iFormRounds = %d, iEntries = %d, szDeleteBody = \"eventid=%d&delete=true\";\n",
                  bSectioned ? 5 : pEvent->m_nRounds, nEntries, pEvent->m_nId);
    pPage->Printf("%s", kScript);
    pPage->Printf("%s", kFormTop);
    WriteDivisionOptions(pPage, pMeet, *pEvent, &lock);
    pPage->Printf("%s", kFormMiddle);

    pPage->Printf("<script type=\"text/javascript\">\nCreateRounds(false);\n");
    pPage->Printf("E(\"eventid\").value = \"%d\";\n", pEvent->m_nId);
    WriteTextValue(pPage, "name", pEvent->m_szName);
    WriteTextValue(pPage, "shortname", pEvent->m_szShortName);
    WriteTextValue(pPage, "code", pEvent->m_szCode);
    WriteTextValue(pPage, "tfrrscode", pEvent->m_szTfrrsCode);
    pPage->Printf("E(\"type\").selectedIndex = %d;\n", EventTypePosition(nType));
    pPage->Printf("E(\"gender\").selectedIndex = %d;\n", GenderPosition(pEvent->m_nGender));
    pPage->Printf("E(\"measure\").selectedIndex = %d;\n", pEvent->m_nMeasure == 1 ? 0 : 1);
    pPage->Printf("E(\"lanetype\").selectedIndex = %d;\n", pEvent->m_nLaneType == 1 ? 1 : 0);
    pPage->Printf("E(\"rounds\").selectedIndex = %d;\n", RoundSchemePosition(*pEvent));
    pPage->Printf("E(\"relayrunners\").selectedIndex = %d;\n", OptionIndex(pEvent->m_nRelayLegs - 1, kMaxRelayRunners));
    pPage->Printf("E(\"lanes\").value = \"%d\";\n", pEvent->m_nLanes);
    pPage->Printf("E(\"nonscoring\").checked = %s;\n", JsonBool(pEvent->m_nNonScoring != 0));
    pPage->Printf("E(\"getwind\").checked = %s;\n", JsonBool(pEvent->m_nWind != 0));
    WriteRoundBoxes(pPage, pEvent);
    WritePartBoxes(pPage, pEvent, &lock);
    pPage->Printf("E(\"ccscoringplaces\").value = \"%d\";\nE(\"ccdisplacingplaces\").value = \"%d\";\n",
                  pEvent->m_nCcScoringPlaces, pEvent->m_nCcDisplacingPlaces);
    pPage->Printf("E(\"cctiebreaker\").selectedIndex = %d;\n", TieBreakerPosition(pEvent->m_nCcTieBreaker));
    pPage->Printf("SetRounds(%d);\n</script>\n</body>\n</html>\n", bSectioned ? 5 : pEvent->m_nRounds);
    return nullptr;
}

const char* OnPostEditEvent(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    const int nId = GetIntArg(pArgs, "eventid", 0);
    const char* szDelete = pArgs->Get("delete");
    if (szDelete && strcasecmp(szDelete, "true") == 0) {
        // Its rounds go, with the rows they lent to the rounds that host
        // them, and its relay teams with their rows.
        SLynxChange change = SLynxChange::Event(nId);
        change.Add(RelayTeamsChange(pMeet, nId, -1, &lock));
        if (CEvent* pGone = pMeet->GetEvent(nId, &lock))
            for (int r = 0; r < pGone->m_nRounds; ++r)
                if (const CRound* pRound = pGone->GetRound(r, &lock); pRound && pRound->m_nHostEventId != 0)
                    change.Add(SLynxChange::Round(pRound->m_nHostEventId, r));
        if (!pMeet->DeleteEvent(nId, &lock)) {
            pPage->Printf("There was an error deleting the event.");
            return nullptr;
        }
        GetApp().SetModified();
        GetApp().UpdateLynxEvents(change);
        pPage->Printf("Event has been deleted.");
        return nullptr;
    }

    CEvent newEvent;
    CEvent* pEvent = &newEvent;
    if (nId >= 0) {
        pEvent = pMeet->GetEvent(nId, &lock);
        if (!pEvent) return "/error.html?error=Unable+to+find+event.";
        if (DeclareEventEdit(lock, pEvent)) NoteEventChange(pEvent);
    } else {
        newEvent.m_nId = -1;
    }

    TakeText(pArgs, "name", pEvent->m_szName, kNameWidth);
    TakeText(pArgs, "shortname", pEvent->m_szShortName, kShortNameWidth);
    TakeText(pArgs, "code", pEvent->m_szCode, kCodeWidth);
    TakeText(pArgs, "tfrrscode", pEvent->m_szTfrrsCode, kTfrrsWidth);
    TakeInt(pArgs, "gender", &pEvent->m_nGender);
    TakeInt(pArgs, "division", &pEvent->m_nDivisionId);
    TakeInt(pArgs, "type", &pEvent->m_nType);
    const int nLegsBefore = pEvent->m_nRelayLegs;
    TakeInt(pArgs, "relayrunners", &pEvent->m_nRelayLegs);
    pEvent->m_nRelayLegs = std::clamp(pEvent->m_nRelayLegs, 0, kMaxRelayRunners);
    // Who runs a leg counts for the bib warning.
    if (pEvent->m_nRelayLegs != nLegsBefore) pMeet->ForgetEntryTally();
    TakeInt(pArgs, "lanes", &pEvent->m_nLanes);
    pEvent->m_nLanes = counts::Hold(pEvent->m_nLanes, 0, counts::kMaxPositions);
    TakeInt(pArgs, "measure", &pEvent->m_nMeasure);
    TakeInt(pArgs, "lanetype", &pEvent->m_nLaneType);
    pEvent->m_nNonScoring = TakeFlag(pArgs, "nonscoring");
    pEvent->m_nWind = TakeFlag(pArgs, "getwind");

    if (!TakeRounds(pMeet, pArgs, pEvent, &lock)) {
        // The fields read so far stay in a stored event.
        if (pEvent != &newEvent) {
            pMeet->UpdateEventDone(pEvent->m_nId, &lock);
            GetApp().SetModified();
            GetApp().UpdateLynxEvents(SLynxChange::Event(pEvent->m_nId));
        }
        return "Error.html?error=Invalid+Number+Of+Rounds.";
    }
    TakeInt(pArgs, "ccscoringplaces", &pEvent->m_nCcScoringPlaces);
    TakeInt(pArgs, "ccdisplacingplaces", &pEvent->m_nCcDisplacingPlaces);
    TakeInt(pArgs, "cctiebreaker", &pEvent->m_nCcTieBreaker);
    SetAttempts(pEvent, &lock);
    pEvent->HoldCounts();

    if (pEvent == &newEvent) {
        newEvent.m_nId = 0;
        pEvent = pMeet->AddEvent(newEvent, &lock);
    } else {
        // The event's kind decides which marks its rounds count.
        pMeet->UpdateEventDone(pEvent->m_nId, &lock);
    }
    GetApp().SetModified();
    GetApp().UpdateLynxEvents(SLynxChange::Event(pEvent->m_nId));

    const CEvent* pTwin = FindDuplicate(pMeet, *pEvent, &lock);
    if (!pTwin) return "SetupEvents.html";
    WriteCombinePrompt(pPage, pMeet, *pEvent, *pTwin, &lock);
    return nullptr;
}
