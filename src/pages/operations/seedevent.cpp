// The seeding page, its submit and its two previews.
#include "pages/operations/seedevent.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/counts.h"
#include "core/database.h"
#include "core/lock.h"
#include "core/mark.h"
#include "core/shownmarks.h"
#include "core/team.h"
#include "core/textutil.h"
#include "core/vocabulary.h"
#include "rules/keptscoring.h"
#include "rules/qualifiers.h"
#include "rules/roundscoring.h"
#include "rules/sections.h"
#include "rules/seeding.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The highest lane count /LanePrefs.html answers: its numbers have four
// digits.
constexpr int kMaxPreviewLanes = 9999;

// A "maxfast" value sets the flag when it begins with T or t.
bool IsTrueText(const char* szValue) { return szValue && (szValue[0] == 'T' || szValue[0] == 't'); }

// The markers of a posted break list: marker 0 (before the first
// competitor) is 0, marker i + 1 is item i.  Values outside the known
// markers count as no marker, as seeding reads them.
std::vector<int> ReadBreakMarkers(const CListArg& breaks) {
    std::vector<int> anMarkers(static_cast<size_t>(breaks.GetCount()) + 1, kBreakNone);
    for (int i = 0; i < breaks.GetCount(); ++i) {
        const int nMarker = TextToInt(breaks.Item(i));
        anMarkers[static_cast<size_t>(i) + 1] = nMarker >= kBreakNone && nMarker <= kBreakScratch ? nMarker : kBreakNone;
    }
    return anMarkers;
}

// One competitor of the page.
struct SCompetitor {
    int nId;
    bool bRelay;
    const CEntry* pEntry;
};

// The competitors to seed, in seeding order; those whose athlete or relay
// team is gone are left out, and so are those taken out (ids of anOut).
std::vector<SCompetitor> ListCompetitors(CDatabase* pMeet, const CEvent* pEvent, int nRound,
                                         const std::vector<int>& anOut, CLock* pLock) {
    std::vector<SCompetitor> aList;
    CDataArray<CEntry*> aEntries;
    pMeet->GetEventEntries(aEntries, pEvent->m_nId, nRound, pLock);
    const bool bRelay = pEvent->IsType(ET_RELAY);
    for (int i = 0; i < aEntries.GetSize(); ++i) {
        const CEntry* pEntry = *aEntries.GetAt(i);
        if (!pEntry) continue;
        const int nId = bRelay && pEntry->m_nRelayTeamId ? pEntry->m_nRelayTeamId : pEntry->m_nOwnerId;
        const bool bFound = bRelay ? pMeet->GetRelayTeam(nId, pLock) != nullptr : pMeet->GetAthlete(nId, pLock) != nullptr;
        if (bFound && std::find(anOut.begin(), anOut.end(), nId) == anOut.end()) aList.push_back({nId, bRelay, pEntry});
    }
    return aList;
}

// A competitor's name as the page shows it: the athlete's names, or the
// relay's team name with its letter; and the team's abbreviation.
struct SCompetitorName {
    std::string sWho;
    std::string sLetter;  // a relay: a blank and its letter
    std::string sTeam;
    std::string Full() const { return sWho + sLetter + (sTeam.empty() ? "" : " " + sTeam); }
};

SCompetitorName NameOf(CDatabase* pMeet, int nId, bool bRelay, CLock* pLock) {
    SCompetitorName name;
    if (bRelay) {
        if (const CRelayTeam* pRelay = pMeet->GetRelayTeam(nId, pLock)) {
            name.sWho = TeamNameText(FindCompetitorTeam(pMeet, pRelay->m_nTeamId, pLock));
            name.sLetter = std::string(" ") + (pRelay->m_cLetter ? pRelay->m_cLetter : ' ');
        }
    } else if (const CAthlete* pAthlete = pMeet->GetAthlete(nId, pLock)) {
        name.sWho = std::string(pAthlete->m_szFirstName) + " " + pAthlete->m_szLastName;
        name.sTeam = TeamAbbrevText(FindCompetitorTeam(pMeet, pAthlete->m_nTeamId, pLock));
    }
    return name;
}

// The competitors taken out of a later round after the referee's draw
// ("out", a bracketed list of athlete or relay team ids); at most as many
// as the round has qualifiers.
std::vector<int> ReadTakenOut(const CWebParams* pArgs, const CEvent* pEvent, int nRound, CDatabase* pMeet,
                              CLock* pLock) {
    std::vector<int> anOut;
    const CListArg out(pArgs, "out");
    if (!out.IsPresent() || nRound < 1 || pEvent->IsType(ET_SECTIONED)) return anOut;
    const int nMax = pMeet->GetEventEntries(pEvent->m_nId, nRound, pLock).GetSize();
    for (int i = 0; i < out.GetCount() && static_cast<int>(anOut.size()) < nMax; ++i) {
        const int nId = TextToInt(out.Item(i));
        if (nId > 0 && std::find(anOut.begin(), anOut.end(), nId) == anOut.end()) anOut.push_back(nId);
    }
    return anOut;
}

// The link to this seeding page with the given competitors taken out.
std::string SeedPageLink(const CEvent* pEvent, int nRound, const std::vector<int>& anOut) {
    std::string sLink = "/SeedEvent.html?eventid=" + std::to_string(pEvent->m_nId) + "&amp;roundid=" +
                        std::to_string(nRound);
    if (anOut.empty()) return sLink;
    sLink += "&amp;out=%5B";
    for (size_t i = 0; i < anOut.size(); ++i) sLink += (i ? "," : "") + std::to_string(anOut[i]);
    return sLink + "%5D";
}

// Room the notice below takes above the competitor list, in pixels: the
// list stands at fixed places that the page script also uses.
constexpr int kNoticeRoom = 80;

// How many round nRound's heats hold (the event's lane count times the
// heats the round was given) where a tie at the last qualifying place may
// bring more: a later round of a race that is not sectioned; 0 otherwise.
int64_t HeatsRoom(const CEvent* pEvent, const CRound* pRound, int nRound) {
    if (nRound < 1 || !pEvent->IsType(ET_RUNNING | ET_RELAY) || pEvent->IsType(ET_SECTIONED)) return 0;
    return static_cast<int64_t>(std::max(pRound->m_nQualify, 0)) * std::max(pEvent->m_nLanes, 0);
}

// "9 qualifiers for 8 lanes", or "for 2 heats of 8 lanes".
std::string TooManyText(int64_t nCompetitors, const CEvent* pEvent, const CRound* pRound) {
    char sz[128];
    if (pRound->m_nQualify == 1)
        std::snprintf(sz, sizeof sz, "%lld qualifiers for %d lanes", static_cast<long long>(nCompetitors),
                      pEvent->m_nLanes);
    else
        std::snprintf(sz, sizeof sz, "%lld qualifiers for %d heats of %d lanes", static_cast<long long>(nCompetitors),
                      pRound->m_nQualify, pEvent->m_nLanes);
    return sz;
}

// What the officials can do then.
constexpr char kTooManyChoices[] = "take one out after the referee's draw, or seed another heat.";

// A later round of a race with more qualifiers than its heats have lanes
// (a tie at the last qualifying place puts them all through): the page
// says so, names the tied competitors and offers what the officials can
// do: take out the one who lost the referee's draw, or seed another heat.
// Until they do, the submit seeds nothing.  Competitors taken out are
// named with a way back.  Returns whether it wrote the notice.
bool WriteQualifierNotice(CWebBuffer* pPage, CDatabase* pMeet, CEvent* pEvent, const CRound* pRound, int nRound,
                          size_t nCompetitors, const std::vector<int>& anOut, CLock* pLock) {
    const int64_t nRoom = HeatsRoom(pEvent, pRound, nRound);
    const bool bOver = nRoom > 0 && static_cast<int64_t>(nCompetitors) > nRoom;
    if (!bOver && anOut.empty()) return false;
    const bool bRelay = pEvent->IsType(ET_RELAY);
    pPage->Printf("<div class=\"seedNotice\">");
    if (bOver) {
        pPage->Printf("<b>%s:</b> %s", TooManyText(static_cast<int64_t>(nCompetitors), pEvent, pRound).c_str(),
                      kTooManyChoices);
        // The tied ones, from the round before as its scoring placed them.
        const CDataArray<CResult*> aBefore = ScoreRound(pMeet, pEvent->m_nId, nRound - 1, pLock);
        std::vector<int> anTied;
        if (const CRound* pBefore = pEvent->GetRound(nRound - 1, pLock))
            for (const CResult* pRow : GetTiedAtTheLine(*pBefore, aBefore)) {
                const int nId = bRelay ? pRow->m_nRelayTeamId : pRow->m_nAthleteId;
                if (std::find(anOut.begin(), anOut.end(), nId) == anOut.end()) anTied.push_back(nId);
            }
        if (!anTied.empty()) {
            pPage->Printf(" Tied at the last qualifying place of the round before: ");
            for (size_t i = 0; i < anTied.size(); ++i)
                pPage->Printf("%s%s", i == 0 ? "" : i + 1 == anTied.size() ? " and " : ", ",
                              HtmlEscape(NameOf(pMeet, anTied[i], bRelay, pLock).Full()).c_str());
            pPage->Printf(".<br />");
            for (int nId : anTied) {
                std::vector<int> anWith = anOut;
                anWith.push_back(nId);
                pPage->Printf("<a class=\"takeOut\" href=\"%s\">Take out %s</a> ",
                              SeedPageLink(pEvent, nRound, anWith).c_str(),
                              HtmlEscape(NameOf(pMeet, nId, bRelay, pLock).sWho).c_str());
            }
        } else {
            pPage->Printf("<br />");
        }
        // The heats the page shows become the officials' own breaks.
        pPage->Printf("<input type=\"button\" value=\"Seed Another Heat\" onclick=\"seedAnotherHeat()\" />\n");
    }
    if (!anOut.empty()) {
        pPage->Printf("%sTaken out after the referee's draw:", bOver ? "<br />" : "");
        for (int nId : anOut) {
            std::vector<int> anBack;
            for (int nOther : anOut)
                if (nOther != nId) anBack.push_back(nOther);
            pPage->Printf(" %s (<a class=\"putBack\" href=\"%s\">put back</a>)",
                          HtmlEscape(NameOf(pMeet, nId, bRelay, pLock).Full()).c_str(),
                          SeedPageLink(pEvent, nRound, anBack).c_str());
        }
        pPage->Printf("\n");
    }
    pPage->Printf("</div>\n");
    return true;
}

void WriteRadio(CWebBuffer* pPage, const char* szName, int nPosition, bool bChecked, const char* szLabel,
                const char* szOnClick) {
    pPage->Printf("\t\t\t\t<input type=\"radio\" name=\"%s\" value=\"%d\"%s onclick=\"%s\" />%s<br />\n", szName,
                  nPosition, bChecked ? " checked=\"checked\"" : "", szOnClick, szLabel);
}

// The settings form: orders, lane type, athletes per heat or flight, the
// fill-fast box and the buttons.
void WriteSettingsForm(CWebBuffer* pPage, const CEvent* pEvent, const CRound* pRound, int nRound) {
    const bool bRunning = pEvent->IsType(ET_RUNNING | ET_RELAY);
    const char* szUnit = bRunning ? "Heat" : "Flight";
    pPage->Printf("<form name=\"mainForm\" action=\"javascript:void(0)\" onsubmit=\"submitData(); return false;\">\n");
    pPage->Printf("\t<table class=\"seedSettings\" cellpadding=\"4\">\n\t\t<tr>\n");
    pPage->Printf("\t\t\t<th align=\"left\">%s</th>\n", bRunning ? "Heat Order:" : "Flight Order:");
    pPage->Printf("\t\t\t<th align=\"left\">Athlete Order:</th>\n");
    if (bRunning) pPage->Printf("\t\t\t<th align=\"left\">Lane Type:</th>\n");
    pPage->Printf("\t\t\t<th align=\"left\">Athletes Per %s:</th>\n\t\t</tr>\n\t\t<tr valign=\"top\">\n", szUnit);

    // Heat order: positions 0..3 stand for the stored orders 3, 2, 1 and 4.
    const int nHeatOrder = pRound->m_nHeatOrder;
    const int nToChecked = nHeatOrder >= 1 && nHeatOrder <= 3 ? 3 - nHeatOrder : nHeatOrder == 4 ? 3 : 1;
    pPage->Printf("\t\t\t<td>\n");
    WriteRadio(pPage, "to", 0, nToChecked == 0, bRunning ? "Fast Heat First" : "Best Flight First", "UpdateStats()");
    WriteRadio(pPage, "to", 1, nToChecked == 1, bRunning ? "Fast Heat Last" : "Best Flight Last", "UpdateStats()");
    WriteRadio(pPage, "to", 2, nToChecked == 2, "Random", "UpdateStats()");
    if (nRound == 0) WriteRadio(pPage, "to", 3, nToChecked == 3, "Serpentine", "UpdateStats()");
    pPage->Printf("\t\t\t</td>\n");

    // Order within the heat: positions 0..2 stand for 3, 2 and 1.
    const int nWithin = pRound->m_nInHeatOrder;
    const int nWithinChecked = nWithin >= 1 && nWithin <= 3 ? 3 - nWithin : 0;
    pPage->Printf("\t\t\t<td>\n");
    WriteRadio(pPage, "within", 0, nWithinChecked == 0, bRunning ? "Fast To Slow" : "Best Athlete First",
               "UpdateStats()");
    WriteRadio(pPage, "within", 1, nWithinChecked == 1, bRunning ? "Slow to Fast" : "Best Athlete Last",
               "UpdateStats()");
    WriteRadio(pPage, "within", 2, nWithinChecked == 2, "Random", "UpdateStats()");
    pPage->Printf("\t\t\t</td>\n");

    if (bRunning) {
        const bool bWaterfall = pEvent->m_nLaneType == 2;
        pPage->Printf("\t\t\t<td>\n");
        WriteRadio(pPage, "laneType", 0, bWaterfall, "Waterfall", "UpdateStats()");
        WriteRadio(pPage, "laneType", 1, !bWaterfall, "Lanes", "UpdateStats()");
        pPage->Printf("\t\t\t</td>\n");
    }

    pPage->Printf("\t\t\t<td>\n");
    pPage->Printf("\t\t\t\t<input type=\"text\" name=\"lanes\" size=\"4\" value=\"%d\" onchange=\"UpdateHeats()\" "
                  "onkeypress=\"return lanesKey(event)\" /><br />\n",
                  pEvent->m_nLanes);
    pPage->Printf("\t\t\t\t<input type=\"checkbox\" name=\"max\"%s onclick=\"UpdateHeats()\" />Place Maximum in Fast "
                  "%s<br />\n",
                  pRound->m_nMaxFast == 1 ? " checked=\"checked\"" : "", szUnit);
    pPage->Printf("\t\t\t</td>\n\t\t</tr>\n\t\t<tr>\n\t\t\t<td colspan=\"4\">\n");
    pPage->Printf("\t\t\t\t<input type=\"submit\" name=\"next\" value=\"Next\" />\n");
    if (!pEvent->m_bCombinedHost)
        pPage->Printf("\t\t\t\t<input type=\"button\" value=\"Combine Seeding\" "
                      "onclick=\"window.location='/CombineSeeding.html?eventid=%d&amp;roundid=%d'\" />\n",
                      pEvent->m_nId, nRound);
    if (nRound == 0)
        pPage->Printf("\t\t\t\t<input type=\"button\" value=\"Scratch Pad\" "
                      "onclick=\"window.location='/ScratchList.html?eventid=%d'\" />\n",
                      pEvent->m_nId);
    pPage->Printf("\t\t\t\t<input type=\"hidden\" name=\"eventid\" value=\"%d\" />\n", pEvent->m_nId);
    pPage->Printf("\t\t\t\t<input type=\"hidden\" name=\"roundid\" value=\"%d\" />\n", nRound);
    pPage->Printf("\t\t\t</td>\n\t\t</tr>\n\t</table>\n</form>\n");
}

constexpr int kListTop = 200;
constexpr int kLineHeight = 20;

// The competitor lines from nListTop down, with a marker box before every
// one but the first, and the end marker after the last.
void WriteCompetitors(CWebBuffer* pPage, CDatabase* pMeet, const CEvent& event,
                      const std::vector<SCompetitor>& aList, int nListTop, CLock* pLock) {
    for (size_t i = 0; i < aList.size(); ++i) {
        const SCompetitor& c = aList[i];
        const int nTop = nListTop + kLineHeight * static_cast<int>(i);
        if (i > 0)
            pPage->Printf("<div id=\"l%4.4d\" class=\"noArrow\" style=\"top: %dpx;\"></div>\n", c.nId,
                          nTop - kLineHeight / 2 - 3);
        pPage->Printf("<div id=\"c%d\" class=\"competitor\" style=\"top: %dpx;\" onclick=\"window.open('%s%d', "
                      "'_blank')\">",
                      static_cast<int>(i), nTop, c.bRelay ? "EditRelayTeam.html?relayteamid=" : "EditAthlete.html?id=",
                      c.nId);
        // The name and team stay left of the seed mark: a long name is cut
        // at its end with an ellipsis (the team or relay letter kept), the
        // whole of it in the line's tooltip.
        const SCompetitorName name = NameOf(pMeet, c.nId, c.bRelay, pLock);
        pPage->Printf("<span class=\"seedName\" title=\"%s\"><span class=\"seedWho\">%s</span>",
                      HtmlEscape(name.Full()).c_str(), HtmlEscape(name.sWho).c_str());
        if (c.bRelay) pPage->Printf("<span class=\"seedLetter\">%s</span>", HtmlEscape(name.sLetter).c_str());
        pPage->Printf("<span class=\"seedTeam\">%s</span></span>", HtmlEscape(name.sTeam).c_str());
        char szMark[kMarkTextSize];
        pPage->Printf("<span class=\"seedMark\">");
        // As typed (its digits), in the event's unit.
        const CMark& seed = c.pEntry->m_markSeed;
        AppendHtmlEscaped(pPage, seed.Format(szMark, EventMarkUnit(event, seed)));
        pPage->Printf("</span><span class=\"seedLane\" id=\"lane%d\"></span></div>\n", static_cast<int>(i));
    }
    if (!aList.empty())
        pPage->Printf("<div id=\"endArrow\" class=\"noArrow\" style=\"top: %dpx;\"></div>\n",
                      nListTop + kLineHeight * static_cast<int>(aList.size()) - kLineHeight / 2 - 3);
}

// The page script: the markers and their behaviour, the live preview of
// heats, counts and lanes, and the submit.
constexpr const char kSeedScript[] = R"JS(
var dragFrom = null;
var dragOver = null;
var dragOverClass = "";
var bDragClick = false;  // the click that ends a drag is not a click on a marker
var groupDivs = [];

function markerDiv(i) { return document.getElementById(aMarkers[i]); }
function markerIndex(szId) { for (var i = 0; i < aMarkers.length; i++) if (aMarkers[i] == szId) return i; return -1; }
function checkedPosition(szName)
{
	var aRadios = document.mainForm[szName];
	if (!aRadios) return -1;
	if (aRadios.length == undefined) return aRadios.checked ? 0 : -1;
	for (var i = 0; i < aRadios.length; i++) if (aRadios[i].checked) return i;
	return -1;
}
function isBreakClass(s) { return s == "compArrow" || s == "solidArrow" || s == "seededArrow" || s == "scratchArrow"; }
function isDraggableClass(s) { return s == "solidArrow" || s == "seededArrow" || s == "scratchArrow"; }
function lanesValue() { var n = parseInt(document.mainForm.lanes.value, 10); return isNaN(n) ? 0 : n; }

function buildBreaksArray()
{
	var s = "[";
	for (var i = 0; i < aMarkers.length; i++)
	{
		var c = markerDiv(i).className;
		s += (i ? "," : "") + (c == "solidArrow" ? "2" : c == "seededArrow" ? "3" : c == "scratchArrow" ? "4" : "0");
	}
	return s + "]";
}

var nHeatsAsk = 0;

function UpdateHeats()
{
	if (aMarkers.length == 0) return;
	// Answers may come back out of order while the lanes are typed: only the
	// latest one is drawn.
	var nAsk = ++nHeatsAsk;
	var szBody = "lanes=" + encodeURIComponent(document.mainForm.lanes.value) + "&maxfast=" +
		(document.mainForm.max.checked ? "true" : "false") + "&break=" + buildBreaksArray() + "&eventid=" + nEventId;
	ajaxFunction("POST", "/CalcBreakPoints.html", szBody, function(szAnswer)
	{
		if (nAsk != nHeatsAsk) return;
		if (szAnswer.length == aMarkers.length)
		{
			var aClasses = ["noArrow", "compArrow", "solidArrow", "seededArrow", "scratchArrow"];
			for (var i = 0; i < aMarkers.length; i++)
			{
				var d = parseInt(szAnswer.charAt(i), 10);
				if (i == aMarkers.length - 1 && d == 2) d = 0;
				markerDiv(i).className = aClasses[d >= 0 && d <= 4 ? d : 0];
			}
		}
		UpdateStats();
	});
}

function groupName(bSeeded)
{
	if (bSectioned) return bSeeded ? "Seeded" : "Open";
	return bRunning ? "Heat" : "Flight";
}

function UpdateStats()
{
	for (var g = 0; g < groupDivs.length; g++) document.body.removeChild(groupDivs[g]);
	groupDivs = [];
	var aGroups = [];
	var nStart = 0;
	var nEnd = aMarkers.length;
	for (var i = 0; i < aMarkers.length; i++)
	{
		var c = markerDiv(i).className;
		if (i == aMarkers.length - 1 || isBreakClass(c))
		{
			aGroups.push({ first: nStart, last: i, seeded: c == "seededArrow" && i < aMarkers.length - 1 });
			nStart = i + 1;
			if (c == "scratchArrow") { nEnd = i + 1; break; }
		}
	}
	// A sectioned race: the groups up to the seeded break are its seeded sections.
	var nSeededGroups = 0;
	for (var g = 0; g < aGroups.length; g++) if (aGroups[g].seeded) nSeededGroups = g + 1;
	var bBackward = checkedPosition("to") == 1;
	for (var g = 0; g < aGroups.length; g++)
	{
		var bInSeeded = bSectioned && g < nSeededGroups;
		var nFirst = bSectioned && !bInSeeded ? nSeededGroups : 0;
		var nLast = bSectioned && bInSeeded ? nSeededGroups - 1 : aGroups.length - 1;
		var nNumber = bBackward ? nLast - g + 1 : g - nFirst + 1;
		aGroups[g].name = groupName(bInSeeded) + " " + nNumber;
		var oDiv = document.createElement("div");
		oDiv.className = "seedGroup";
		oDiv.style.top = (nListTop + nLineHeight * aGroups[g].first) + "px";
		oDiv.style.height = (nLineHeight * (aGroups[g].last - aGroups[g].first + 1) - 4) + "px";
		oDiv.innerHTML = "<span class=\"groupName\">" + aGroups[g].name + "</span><br /><span class=\"groupCount\">Count: " +
			(aGroups[g].last - aGroups[g].first + 1) + "</span>";
		document.body.appendChild(oDiv);
		groupDivs.push(oDiv);
	}
	if (nEnd < aMarkers.length)
	{
		var oDiv = document.createElement("div");
		oDiv.className = "seedGroup";
		oDiv.style.top = (nListTop + nLineHeight * nEnd) + "px";
		oDiv.style.height = (nLineHeight * (aMarkers.length - nEnd) - 4) + "px";
		oDiv.innerHTML = "<span class=\"groupName\">Will Be Scratched</span>";
		document.body.appendChild(oDiv);
		groupDivs.push(oDiv);
	}
	UpdateLanes(aGroups);
}

function setLane(i, szText) { var o = document.getElementById("lane" + i); if (o) o.innerHTML = szText; }

function UpdateLanes(aGroups)
{
	if (!bRunning) return;
	var bRandom = checkedPosition("within") == 2;
	var bReverse = checkedPosition("within") == 1;
	var bWaterfall = checkedPosition("laneType") == 0;
	if (bRandom || bWaterfall)
	{
		for (var g = 0; g < aGroups.length; g++)
		{
			var n = aGroups[g].last - aGroups[g].first + 1;
			for (var k = 0; k < n; k++)
				setLane(bReverse ? aGroups[g].last - k : aGroups[g].first + k, bRandom ? "Lane ?" : "Lane " + (k + 1));
		}
		return;
	}
	var nLanes = lanesValue();
	if (nLanes <= 0) nLanes = aMarkers.length;
	ajaxFunction("GET", "/LanePrefs.html?lanes=" + nLanes, null, function(szAnswer)
	{
		for (var g = 0; g < aGroups.length; g++)
		{
			var n = aGroups[g].last - aGroups[g].first + 1;
			for (var k = 0; k < n; k++)
			{
				var szLane = szAnswer.substr(4 * k, 4);
				setLane(bReverse ? aGroups[g].last - k : aGroups[g].first + k,
					szLane.length == 4 ? "Lane " + parseInt(szLane, 10) : "Lane ?");
			}
		}
	});
}

function lanesKey(e)
{
	if (e.keyCode == 13 || e.which == 13) { UpdateHeats(); return false; }
	return true;
}

function markerClick(e)
{
	var o = e.currentTarget;
	if (bDragClick) return;
	if (o.className == "noArrow" || o.className == "hollowArrow" || o.className == "compArrow")
	{
		o.className = "solidArrow";
		UpdateHeats();
	}
}

function markerDoubleClick(e)
{
	var o = e.currentTarget;
	if (bDragClick) return;
	if (o.className == "solidArrow" || o.className == "scratchArrow")
	{
		o.className = "noArrow";
		UpdateHeats();
	}
}

function markerOver(e) { if (dragFrom == null && e.currentTarget.className == "noArrow") e.currentTarget.className = "hollowArrow"; }
function markerOut(e) { if (dragFrom == null && e.currentTarget.className == "hollowArrow") e.currentTarget.className = "noArrow"; }

function dragTarget()
{
	var o = dragElementAt(dragCurrent.x + dragCurrent.w / 2, dragCurrent.y + dragCurrent.h / 2);
	return o != null && markerIndex(o.id) >= 0 ? o : null;
}

function leaveOver()
{
	if (dragOver != null) dragOver.div.className = dragOverClass;
	dragOver = null;
}

function my_PickFunc()
{
	dragFrom = { drag: dragCurrent, x: dragCurrent.x, y: dragCurrent.y, kind: dragCurrent.div.className };
	if (isDraggableClass(dragFrom.kind)) dragCurrent.raise();
}

function my_DragFunc()
{
	if (dragFrom == null) return;
	if (!isDraggableClass(dragFrom.kind)) { dragCurrent.moveTo(dragFrom.x, dragFrom.y); return; }
	dragFrom.moved = true;
	var o = dragTarget();
	if (o == dragOver) return;
	leaveOver();
	if (o != null)
	{
		dragOver = o;
		dragOverClass = o.div.className;
		o.div.className = dragFrom.kind;
	}
}

function my_DropFunc()
{
	if (dragFrom == null) return;
	var o = isDraggableClass(dragFrom.kind) ? dragTarget() : null;
	leaveOver();
	dragCurrent.moveTo(dragFrom.x, dragFrom.y);
	var szKind = dragFrom.kind;
	if (dragFrom.moved)
	{
		bDragClick = true;
		setTimeout(function() { bDragClick = false; }, 0);
	}
	dragFrom = null;
	if (o != null)
	{
		o.div.className = szKind;
		dragCurrent.div.className = "noArrow";
		UpdateHeats();
	}
}

// Another heat for more qualifiers than the heats hold: the heats the
// page shows become the officials' own.
function seedAnotherHeat()
{
	for (var i = 0; i < aMarkers.length - 1; i++)
		if (markerDiv(i).className == "compArrow") markerDiv(i).className = "solidArrow";
	UpdateHeats();
}

function submitData()
{
	var aTo = [3, 2, 1, 4];
	var aIn = [3, 2, 1];
	var nTo = checkedPosition("to");
	var nIn = checkedPosition("within");
	var szBody = "eventid=" + nEventId + "&roundid=" + nRoundId + "&to=" + aTo[nTo < 0 ? 1 : nTo] + "&in=" +
		aIn[nIn < 0 ? 0 : nIn] + "&lanetype=" + (!bRunning || checkedPosition("laneType") == 0 ? 2 : 1) + "&lanes=" +
		encodeURIComponent(document.mainForm.lanes.value) + "&maxfast=" + (document.mainForm.max.checked ? "true" : "false") +
		"&break=" + buildBreaksArray() + "&athleteids=" + szIds;
	ajaxFunction("POST", "/SeedEvent.html", szBody, function(szAnswer)
	{
		if (szAnswer == "")
			alert("Submit failed.\nPlease try again.");
		else if (szAnswer.substr(0, 2) == "OK")
			window.location = "AdjustSeeding.html?eventid=" + nEventId + "&roundid=" + nRoundId;
		else
			alert("Submit Error: " + szAnswer);
	});
}

function seedLoad()
{
	for (var i = 0; i < aMarkers.length; i++)
	{
		var o = markerDiv(i);
		o.addEventListener("click", markerClick, false);
		o.addEventListener("dblclick", markerDoubleClick, false);
		o.addEventListener("mouseover", markerOver, false);
		o.addEventListener("mouseout", markerOut, false);
	}
	UpdateHeats();
}
)JS";

constexpr const char kSeedStyle[] = R"CSS(
<style type="text/css">
div.competitor { position: absolute; left: 40px; width: 520px; height: 18px; cursor: pointer; white-space: nowrap; overflow: hidden; }
div.competitor:hover { background-color: #E0E8F0; }
span.seedName { position: absolute; left: 0px; width: 312px; display: flex; align-items: baseline; }
span.seedWho { overflow: hidden; text-overflow: ellipsis; min-width: 0px; }
span.seedLetter { flex: none; white-space: pre; }
span.seedTeam { flex: none; margin-left: 8px; font-style: italic; font-size: smaller; }
span.seedMark { position: absolute; left: 320px; }
span.seedLane { position: absolute; left: 430px; }
div.noArrow, div.hollowArrow, div.compArrow, div.solidArrow, div.seededArrow, div.scratchArrow
	{ position: absolute; left: 10px; width: 24px; height: 12px; background-repeat: no-repeat; }
div.noArrow { background-image: url(/images/Blank.bmp); }
div.hollowArrow, div.compArrow { background-image: url(/Images/HollowArrow.bmp); }
div.solidArrow { background-image: url(/Images/SolidArrow.bmp); }
div.seededArrow { background-image: url(/Images/SeededArrow.bmp); }
div.scratchArrow { background-image: url(/Images/ScratchArrow.bmp); }
div.seedNotice { box-sizing: border-box; height: 72px; overflow: auto; margin: 4px 0; padding: 4px 8px; border: 1px solid #CC3333; background-color: #FFF4E0; }
div.seedGroup { position: absolute; left: 580px; width: 150px; border-left: 2px solid #336699; padding-left: 6px; overflow: hidden; }
</style>
)CSS";

}  // namespace

namespace {

const char* WriteSeedEventPage(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock);
    CEvent* pEvent = pMeet->GetEvent(GetIntArg(pArgs, "eventid", 0), &lock);
    if (!pEvent) return "/error.html?error=Unable+to+find+event.";
    const bool bSectioned = pEvent->IsType(ET_SECTIONED);
    const int nRound = bSectioned ? 0 : GetIntArg(pArgs, "roundid", -1);
    CRound* pRound = pEvent->GetRound(nRound, &lock);
    if (!pRound) return "/error.html?error=Unable+to+find+round.";
    const bool bRunning = pEvent->IsType(ET_RUNNING | ET_RELAY);
    const std::vector<int> anOut = ReadTakenOut(pArgs, pEvent, nRound, pMeet, &lock);
    const std::vector<SCompetitor> aList = ListCompetitors(pMeet, pEvent, nRound, anOut, &lock);

    pPage->Printf("<!DOCTYPE html>\n<html>\n<head>\n<title>Lorvane Track &amp; Field</title>\n");
    pPage->Printf("<link rel=\"stylesheet\" type=\"text/css\" href=\"/main.css\" />\n%s", kSeedStyle);
    pPage->Printf("<script type=\"text/javascript\" src=\"kp_dragdrop.js\"></script>\n");
    pPage->Printf("<script type=\"text/javascript\" src=\"ajax.js\"></script>\n</head>\n");
    pPage->Printf("<body onload=\"seedLoad()\">\n<h2 class=\"seedTitle\" style=\"margin: 4px 0;\">");
    if (bSectioned) {
        AppendHtmlEscaped(pPage, GetGenderName(*pMeet, pEvent->m_nGender, 1, true));
        pPage->Printf(" ");
        AppendHtmlEscaped(pPage, pEvent->m_szName);
    } else {
        char szName[CDatabase::kEventNameSize];
        AppendHtmlEscaped(pPage, pMeet->GetEventName(pEvent->m_nId, nRound, szName, &lock));
    }
    pPage->Printf(" ");
    WriteHelpIcon(pPage, "Seed Event");
    pPage->Printf("</h2>\n");
    const int nListTop =
        kListTop + (WriteQualifierNotice(pPage, pMeet, pEvent, pRound, nRound, aList.size(), anOut, &lock) ? kNoticeRoom : 0);
    WriteSettingsForm(pPage, pEvent, pRound, nRound);
    WriteCompetitors(pPage, pMeet, *pEvent, aList, nListTop, &lock);

    pPage->Printf("<script type=\"text/javascript\">\n");
    pPage->Printf("var nEventId = %d;\nvar nRoundId = %d;\nvar bRunning = %s;\nvar bSectioned = %s;\n", pEvent->m_nId,
                  nRound, JsonBool(bRunning), JsonBool(bSectioned));
    pPage->Printf("var nListTop = %d;\nvar nLineHeight = %d;\nvar aMarkers = [", nListTop, kLineHeight);
    for (size_t i = 0; i < aList.size(); ++i) {
        if (i + 1 < aList.size())
            pPage->Printf("\"l%4.4d\", ", aList[i + 1].nId);
        else
            pPage->Printf("\"endArrow\"");
    }
    pPage->Printf("];\nvar szIds = \"[");
    for (size_t i = 0; i < aList.size(); ++i) pPage->Printf("%s%d", i ? "," : "", aList[i].nId);
    pPage->Printf("]\";\n");
    pPage->Printf("SET_DHTML(");
    for (size_t i = 0; i < aList.size(); ++i)
        if (i + 1 < aList.size())
            pPage->Printf("%s\"l%4.4d\"", i ? ", " : "", aList[i + 1].nId);
        else
            pPage->Printf("%s\"endArrow\"", i ? ", " : "");
    pPage->Printf(");\n");
    pPage->Printf("for (var i = 0; i < aMarkers.length; i++) setLane(i, %s);\n", bRunning ? "\"Lane ?\"" : "\"\"");
    pPage->Printf("%s</script>\n</body>\n</html>\n", kSeedScript);
    return nullptr;
}

}  // namespace

const char* OnGetSeedEvent(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // Writing lists the entries, which draws their random keys once per
    // change of the meet, and places the round before.
    return GetPageCache().Answer(
        lock, PageCacheKey("/SeedEvent.html", pArgs, pMeet), pPage,
        [&] { return WriteSeedEventPage(pPage, pArgs, pMeet, &lock); }, EPageWriting::kReportsItsChanges);
}

const char* OnPostSeedEvent(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    // The posted lists are read before the meet is locked: a large round's
    // are thousands of numbers, and nothing of them depends on the meet.
    const CListArg breaks(pArgs, "break");
    std::vector<int> anMarkers;
    if (breaks.IsPresent()) anMarkers = ReadBreakMarkers(breaks);
    const int nMarkers = static_cast<int>(anMarkers.size());
    const CListArg ids(pArgs, "athleteids");
    std::vector<int> anListed;
    anListed.reserve(static_cast<size_t>(ids.GetCount()));
    for (int i = 0; i < ids.GetCount(); ++i) anListed.push_back(TextToInt(ids.Item(i)));

    CLock lock(nullptr, -1);
    CEvent* pEvent = pMeet->GetEvent(GetIntArg(pArgs, "eventid", 0), &lock);
    const int nRound = GetIntArg(pArgs, "roundid", -1);
    CRound* pRound = pEvent && nRound >= 0 && nRound < pEvent->m_nRounds ? pEvent->GetRound(nRound, &lock) : nullptr;
    if (!pRound) {
        lock.DeclareChangesNoted();  // none made
        pPage->Printf("%s", pEvent ? "Round Id is out of range." : "Unable to Find Event.");
        return nullptr;
    }
    // Seeding alters the event alone: its settings, which the scoring of
    // each of its rounds reads, and the rows of the rounds it seeds.  A
    // round in a combined seeding alters its host's and guests' rounds too:
    // then the submit says nothing.
    if (!InCombinedSeeding(*pEvent, *pRound)) {
        NoteEventChange(pEvent);
        lock.DeclareChangesNoted();
    }
    // The settings are stored first and stay stored whatever follows.
    if (pArgs->Get("to")) pRound->m_nHeatOrder = GetIntArg(pArgs, "to", 0);
    if (pArgs->Get("in")) pRound->m_nInHeatOrder = GetIntArg(pArgs, "in", 0);
    if (pArgs->Get("lanetype")) pEvent->m_nLaneType = GetIntArg(pArgs, "lanetype", 0);
    if (pArgs->Get("lanes")) pEvent->m_nLanes = counts::Hold(GetIntArg(pArgs, "lanes", 0), 0, counts::kMaxPositions);
    if (const char* szMaxFast = pArgs->Get("maxfast")) pRound->m_nMaxFast = IsTrueText(szMaxFast) ? 1 : 0;

    std::vector<int> anIds;
    int nCount = nMarkers - 1;
    if (pRound->m_nHeatOrder != 1 && ids.IsPresent()) {
        const int nIds = static_cast<int>(anListed.size());
        if (breaks.IsPresent() && nIds + 1 != nMarkers) {
            pPage->Printf("Count Mismatch.");
            return nullptr;
        }
        if (!breaks.IsPresent() && nIds < 1) {
            pPage->Printf("Invalid AthleteIds Count.");
            return nullptr;
        }
        anIds = std::move(anListed);
        nCount = nIds;
    }
    // More than the heats hold, and no heat break of the officials' own:
    // a final is not split into heats unasked (the page offers the choice).
    const int64_t nRoom = HeatsRoom(pEvent, pRound, nRound);
    if (nRoom > 0) {
        const int64_t n = anIds.empty() ? pMeet->GetEventEntries(pEvent->m_nId, nRound, &lock).GetSize()
                                        : static_cast<int64_t>(anIds.size());
        // Between two competitors: the end marker is no break of theirs.
        bool bHeatBreak = false;
        for (int64_t i = 1; i < n && i < nMarkers; ++i)
            bHeatBreak = bHeatBreak || anMarkers[static_cast<size_t>(i)] == kBreakHard;
        if (n > nRoom && !bHeatBreak) {
            pPage->Printf("%s: %s", TooManyText(n, pEvent, pRound).c_str(), kTooManyChoices);
            GetApp().SetModified();  // the settings are stored
            return nullptr;
        }
    }
    const int nResult = SeedRound(pMeet, pEvent->m_nId, nRound, anIds.empty() ? nullptr : anIds.data(),
                                  anMarkers.empty() ? nullptr : anMarkers.data(), nCount, &lock);
    if (nResult == 0)
        pPage->Printf("OK");
    else
        pPage->Printf("Error: %d", nResult);
    pMeet->SetRoundStatus(pEvent->m_nId, nRound, SRoundStatus::kRequestAllDone, &lock);
    // A sectioned race seeds two rounds.
    pMeet->UpdateEventDone(pEvent->m_nId, &lock);
    GetApp().SetModified();
    GetApp().UpdateLynxEvents(SLynxChange::Round(pEvent->m_nId, nRound));
    return nullptr;
}

const char* OnPostCalcBreakPoints(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // only works out the breaks it answers
    const CEvent* pEvent = pMeet->GetEvent(GetIntArg(pArgs, "eventid", 0), &lock);
    const CListArg breaks(pArgs, "break");
    if (!pEvent || !breaks.IsPresent() || !pArgs->Get("lanes")) return nullptr;
    std::vector<int> anMarkers = ReadBreakMarkers(breaks);
    SplitIntoSections(static_cast<int>(anMarkers.size()), GetIntArg(pArgs, "lanes", 0), anMarkers.data(),
                      IsTrueText(pArgs->Get("maxfast")), pEvent->IsType(ET_SECTIONED));
    for (size_t i = 1; i < anMarkers.size(); ++i) pPage->Printf("%d", anMarkers[i]);
    return nullptr;
}

const char* OnGetLanePrefs(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    const int nLanes = GetIntArg(pArgs, "lanes", 0);
    if (nLanes < 1 || nLanes > kMaxPreviewLanes) return nullptr;
    if (nLanes <= CMeet::kMaxLanes) {
        // The lane table is read without the meet lock: each entry is one
        // plain number that a settings page may be storing at this moment.
        for (int i = 0; i < nLanes; ++i) pPage->Printf("%4.4d", pMeet->LaneOrderAt(nLanes, i) + 1);
        return nullptr;
    }
    const int nMiddle = (nLanes + 1) / 2;
    for (int k = 0; k < nMiddle; ++k) pPage->Printf("%4.4d%4.4d", nMiddle - k, nMiddle + 1 + k);
    return nullptr;
}
