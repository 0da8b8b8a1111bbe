// The announcer page, its session tree and its event view.
#include "reports/announcer.h"

#include <cstring>
#include <string>

#include "core/database.h"
#include "core/shownmarks.h"
#include "core/textutil.h"
#include "core/vocabulary.h"

#include "reports/html_tree.h"
#include "reports/points_text.h"
#include "rules/roundscoring.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/pagecache.h"
#include "web/settings.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

constexpr const char kEventNotFound[] = "Error.html?error=Unable+to+find+event.";

// --- The session tree -------------------------------------------------------

struct SEventKind {
    int nMask;
    const char* szId;
    const char* szLabel;
};

constexpr SEventKind kEventKinds[] = {
    {ET_RUNNING | ET_RELAY, "running", "<b>Running Events</b>"},
    {ET_HORIZONTAL | ET_VERTICAL, "field", "<b>Field Events</b>"},
    {ET_COMBINED, "combined", "<b>Combined Events</b>"},
    {ET_CROSS_COUNTRY, "cross", "<b>Cross Country</b>"},
    {ET_ROAD, "road", "<b>Road Race</b>"},
};

// The event's short name when it has one, else its name.
std::string DisplayName(const CEvent& event) {
    const size_t nShort = strnlen(event.m_szShortName, sizeof(event.m_szShortName));
    if (nShort) return std::string(event.m_szShortName, nShort);
    return std::string(event.m_szName, strnlen(event.m_szName, sizeof(event.m_szName)));
}

std::string Format(const char* szFormat, auto... args) {
    const int n = snprintf(nullptr, 0, szFormat, args...);
    std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
    snprintf(s.data(), s.size() + 1, szFormat, args...);
    return s;
}

void AddCombinedEvent(CHTMLTreeBranch* pKind, CEvent* pEvent, const std::string& sName, CLock* pLock) {
    CHTMLTreeBranch* pParts =
        pKind->AddBranch(Format("%s&nbsp;<b>%s</b>", GenderImageTag(pEvent->m_nGender, false), sName.c_str()),
                         Format("E%d", pEvent->m_nId));
    for (int i = 0; i < pEvent->m_nRounds; ++i) {
        const CRound* pRound = pEvent->GetRound(i, pLock);
        if (!pRound) continue;
        pParts->AddLeaf(Format("%d) %s", i + 1, HtmlEscape(pRound->m_noteName.GetText(pLock)).c_str()));
    }
}

void AddRoundEntry(CHTMLTreeBranch* pKind, const CEvent& event, int nRound, const std::string& sName) {
    const char* szKind = GetRoundKindName(nRound, event.m_nRounds, event.m_nType);
    const std::string sLabel = Format("%s&nbsp;%s (<font color='#006699'><b>%1.1s</b></font>)",
                                      GenderImageTag(event.m_nGender, false), sName.c_str(), szKind);
    // The title is HTML in a script string in a double-quoted attribute:
    // the name goes through all three escapes; the program's own text is
    // already written for the script string.
    const std::string sTitleName = HtmlEscape(ScriptEscape(sName));
    const std::string sTitle = Format(
        "%s&nbsp;%s (<font color=\\'#006699\\'><b>%1.1s</b></font>)&nbsp;&nbsp;"
        "<span onclick=\\'removeTab(%d, %d)\\'>X</span>&nbsp;",
        GenderImageTag(event.m_nGender, true), sTitleName.c_str(), szKind, event.m_nId, nRound);
    pKind->AddLeaf(Format("<span class=\"tree\" onclick=\"view(%d, %d, '%s')\">%s</span>", event.m_nId, nRound,
                          sTitle.c_str(), sLabel.c_str()));
}

// --- The event view ----------------------------------------------------------

constexpr const char kSpacer[] = "<td>&nbsp;&nbsp;</td>";

void WriteBlankRows(CWebBuffer* pPage) { pPage->Printf("<tr><td>&nbsp;</td></tr>\n<tr><td>&nbsp;</td></tr>\n"); }

struct SViewTable {
    CEvent* pEvent = nullptr;
    CRound* pRound = nullptr;
    bool bField = false;
    bool bRunning = false;
    bool bRelay = false;
    bool bScoring = false;  // the meet scores teams
    bool bWind = false;     // the round's marks are measured with wind: a wind column

    int Columns() const { return bWind ? 18 : 16; }
};

void WriteHeading(CWebBuffer* pPage, const SViewTable& table, const char* szTag, const std::string& sText) {
    pPage->Printf("<tr><td colspan='%d' align='center'><%s>%s</%s></td></tr>\n", table.Columns(), szTag,
                  sText.c_str(), szTag);
}

// The header row.  The cell after the marks holds a row's qualifier mark
// (Q or q); the wind column follows it when the round measures wind.
void WriteHeaderRow(CWebBuffer* pPage, const SViewTable& table, bool bPlace, bool bLabels, bool bScore) {
    const char* szFirst = table.bField ? "English" : table.bRunning ? "Time" : "";
    const char* szSecond = table.bField ? "Metric" : "";
    if (!bLabels) szFirst = szSecond = "";
    pPage->Printf("<tr><td align='right'>%s</td>%s<td align='right'>Bib</td>%s<td>Name</td>%s%s%s<td>Team</td>%s",
                  bPlace ? "Place" : "Lane", kSpacer, kSpacer, kSpacer, kSpacer, kSpacer, kSpacer);
    pPage->Printf("<td>%s</td>%s<td>%s</td>%s", szFirst, kSpacer, szSecond, kSpacer);
    if (table.bWind) pPage->Printf("<td align='right'>%s</td>%s", bLabels ? "Wind" : "", kSpacer);
    pPage->Printf("<td>%s</td><td></td></tr>\n", bScore ? "Score" : "");
    pPage->Printf("<tr><td colspan='%d'><hr></td></tr>\n", table.Columns());
}

const char* TeamName(CDatabase* pDb, int nTeamId, CLock* pLock) {
    const CTeam* pTeam = pDb->GetTeam(nTeamId, pLock);
    return pTeam ? pTeam->m_szName : nullptr;
}

// The first cell of a row without a place: "DQ" for a disqualified row,
// else its mark (a status such as DNS).
std::string NoPlaceText(const SViewTable& table, const CResult& row) {
    return row.m_nDisqualified
               ? "DQ"
               : HtmlEscape(EventMarkText(*table.pEvent, RowResult(*table.pEvent, *table.pRound, row)));
}

// One competitor row after its first cell.  A disqualified row shows "DQ"
// in place of its marks, never a mark.
void WriteRowCells(CWebBuffer* pPage, CDatabase* pDb, const SViewTable& table, const CResult& row,
                   bool bMarks, CLock* pLock) {
    std::string sBib, sName = "(Error)", sGrade, sTeam;
    if (table.bRelay) {
        if (const CRelayTeam* pRelay = pDb->GetRelayTeam(row.m_nRelayTeamId, pLock)) {
            const char* szTeam = TeamName(pDb, pRelay->m_nTeamId, pLock);
            sName = HtmlEscape(szTeam ? szTeam : "(Error)");
            if (pRelay->m_cLetter) sName += " " + HtmlEscape(std::string(1, pRelay->m_cLetter));
        }
    } else if (const CAthlete* pAthlete = pDb->GetAthlete(row.m_nAthleteId, pLock)) {
        sBib = HtmlEscape(pAthlete->m_szBib);
        sName = HtmlEscape(pAthlete->m_szFirstName) + " " + HtmlEscape(pAthlete->m_szLastName);
        sGrade = HtmlEscape(pAthlete->m_szYear);
        const char* szTeam = TeamName(pDb, pAthlete->m_nTeamId, pLock);
        if (!szTeam) szTeam = TeamName(pDb, 0, pLock);
        sTeam = HtmlEscape(szTeam ? szTeam : "(Error)");
    } else {
        sTeam = "(Error)";
    }
    std::string sFirst, sSecond, sWind;
    if (bMarks) {
        const bool bDq = row.m_nDisqualified != 0;
        const CMark result = RowResult(*table.pEvent, *table.pRound, row);
        if (table.bField) {
            sFirst = bDq ? "" : HtmlEscape(MarkTextIn(result, kMarkEnglish, kPublishedDigits));
            sSecond = bDq ? "DQ" : HtmlEscape(MarkTextIn(result, kMarkMetric, kPublishedDigits));
        } else if (table.bRunning) {
            sFirst = bDq ? "DQ" : HtmlEscape(EventMarkText(*table.pEvent, result));
        }
        if (table.bWind && !bDq)
            sWind = HtmlEscape(MarkTextIn(RowWind(*table.pEvent, *table.pRound, row), kMarkWind, 0));
    }
    const SPointsText points = FormatTruncatedPoints(row.m_fPoints);
    pPage->Printf("%s<td align='right'>%s</td>%s<td>%s</td>%s<td>%s</td>%s<td>%s</td>%s", kSpacer, sBib.c_str(),
                  kSpacer, sName.c_str(), kSpacer, sGrade.c_str(), kSpacer, sTeam.c_str(), kSpacer);
    pPage->Printf("<td>%s</td>%s<td>%s</td><td>&nbsp;%s</td>", sFirst.c_str(), kSpacer, sSecond.c_str(),
                  row.m_nAdvance != 0 ? row.GetQualifierText() : "&nbsp;");
    if (table.bWind) pPage->Printf("<td align='right'>%s</td>%s", sWind.c_str(), kSpacer);
    if (points.sInteger.empty())
        pPage->Printf("<td></td><td></td></tr>\n");
    else
        pPage->Printf("<td align='right'>%s</td><td>%s</td></tr>\n", points.sInteger.c_str(),
                      points.sFraction.c_str());
}

// A heat's table; returns whether the heat has marks.
bool WriteHeat(CWebBuffer* pPage, CDatabase* pDb, const SViewTable& table, int nRound, int nHeat, CLock* pLock) {
    WriteHeading(pPage, table, "h3", "Heat " + std::to_string(nHeat + 1));
    CDataArray<CResult*> aRows = GetHeatResults(pDb, table.pEvent->m_nId, nRound, nHeat, pLock);
    bool bMarks = false;
    for (int i = 0; i < aRows.GetSize(); ++i)
        if (RowResult(*table.pEvent, *table.pRound, **aRows.GetAt(i)).m_nValue > 0) bMarks = true;
    WriteHeaderRow(pPage, table, bMarks, bMarks, bMarks && table.bScoring);
    for (int i = 0; i < aRows.GetSize(); ++i) {
        const CResult& row = **aRows.GetAt(i);
        std::string sFirst;
        if (!bMarks)
            sFirst = RowResult(*table.pEvent, *table.pRound, row).m_nValue != 0
                         ? NoPlaceText(table, row)
                         : std::to_string(row.m_nLane + 1);
        else if (row.m_nHeatPlace >= 1)
            sFirst = std::to_string(row.m_nHeatPlace);
        else
            sFirst = NoPlaceText(table, row);
        pPage->Printf("<tr><td align='right'>%s</td>", sFirst.c_str());
        WriteRowCells(pPage, pDb, table, row, bMarks, pLock);
    }
    WriteBlankRows(pPage);
    return bMarks;
}

}  // namespace

void WriteAnnouncerTree(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock) {
    CHTMLTreeBranch root("<b>Session</b>", "sess");
    for (const SEventKind& kind : kEventKinds) {
        CHTMLTreeBranch* pKind = nullptr;
        CDataArray<SEventRound> aRounds = pDb->GetEventRoundList(kind.nMask, pLock);
        for (int i = 0; i < aRounds.GetSize(); ++i) {
            const SEventRound& pair = *aRounds.GetAt(i);
            CEvent* pEvent = pDb->GetEvent(pair.m_nEventId, pLock);
            if (!pEvent || !pEvent->GetRound(pair.m_nRound, pLock)) continue;
            const bool bCombined = pEvent->IsType(ET_COMBINED);
            if (bCombined && pair.m_nRound != 0) continue;
            if (!pKind) pKind = root.AddBranch(kind.szLabel, kind.szId);
            const std::string sName = HtmlEscape(DisplayName(*pEvent));
            if (bCombined)
                AddCombinedEvent(pKind, pEvent, sName, pLock);
            else
                AddRoundEntry(pKind, *pEvent, pair.m_nRound, sName);
        }
    }
    pPage->Printf("%s", root.Render().c_str());
}

const char* WriteAnnouncerEventView(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb, CLock* pLock) {
    const int nEventId = GetIntArg(pArgs, "eventid", 0);
    const int nRound = GetIntArg(pArgs, "roundid", 0);
    SViewTable table;
    table.pEvent = pDb->GetEvent(nEventId, pLock);
    CRound* pRound = table.pEvent ? table.pEvent->GetRound(nRound, pLock) : nullptr;
    if (!pRound) return kEventNotFound;
    table.pRound = pRound;
    table.bField = table.pEvent->IsType(ET_HORIZONTAL | ET_VERTICAL);
    // A cross-country race or road race is in no heats: its finishers
    // stand in one table in finish order, with their times and team places
    // (a road race: place points).
    const bool bRace = table.pEvent->IsType(kFinishLineRace);
    table.bRunning = !table.bField && table.pEvent->IsType(ET_RUNNING | ET_RELAY | kFinishLineRace);
    table.bRelay = table.pEvent->IsType(ET_RELAY);
    table.bScoring = pDb->m_nScoringType >= 1;
    table.bWind = RoundHasWind(*table.pEvent, *pRound);

    const int nHeats = pDb->GetNextHeatNumber(nEventId, nRound, pLock);

    char szName[CDatabase::kEventNameSize];
    pDb->GetEventName(nEventId, nRound, szName, sizeof szName, pLock);
    char szEncoded[6 * sizeof szName + 1];
    HtmlEncodeNonAlnum(szName, szEncoded, sizeof szEncoded);
    pPage->Printf("<h2>%s</h2>\n<table cellpadding='0' cellspacing='0' align='center'>\n", szEncoded);
    if (pRound->m_dtStatus > CDateTime()) {
        char szTime[kDateTextSize];
        WriteHeading(
            pPage, table, "h5",
            std::string("Last Printed: ") + pRound->m_dtStatus.Format(kDateClock | kDateShort, szTime));
    }

    bool bMarks = bRace;
    for (int h = 0; h < nHeats && !bRace; ++h) bMarks = WriteHeat(pPage, pDb, table, nRound, h, pLock);

    if (nHeats >= 2 || bRace) {
        CDataArray<CResult*> aRows = ScoreRound(pDb, nEventId, nRound, pLock);
        if (aRows.GetSize() > 0) {
            if (!bRace) WriteHeading(pPage, table, "h3", "Overall");
            WriteHeaderRow(pPage, table, true, true, table.bScoring);
            for (int i = 0; i < aRows.GetSize(); ++i) {
                const CResult& row = **aRows.GetAt(i);
                const std::string sFirst =
                    row.m_nPlace >= 1 ? std::to_string(row.m_nPlace) : NoPlaceText(table, row);
                pPage->Printf("<tr><td align='right'>%s</td>", sFirst.c_str());
                WriteRowCells(pPage, pDb, table, row, bMarks, pLock);
            }
            WriteBlankRows(pPage);
        }
    }

    if (GetApp().GetSettings().m_bEnableScoreBoard) {
        pPage->Printf(
            "<tr><td colspan='%d' align='center'><input type='button' value='Send Results to Score Board' "
            "onclick='SendScoreBoard(%d, %d)'></td></tr>\n",
            table.Columns(), nEventId, nRound);
        WriteBlankRows(pPage);
    }
    pPage->Printf("</table>\n");
    return nullptr;
}

namespace {

constexpr const char kAnnouncerHead[] =
    "<!DOCTYPE html>\n<html>\n<head>\n<title>Lorvane Track & Field - Announcer View</title>\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"tree.css\">\n"
    "<script type=\"text/javascript\" src=\"tree.js\"></script>\n"
    "<script type=\"text/javascript\" src=\"jquery-1.7.1.min.js\"></script>\n"
    "<style type=\"text/css\">\n"
    "div.left { position: absolute; margin: 5px; left: 0px; width: 275px; top: 100px; bottom: 3px; overflow: auto; }\n"
    "div.right { position: absolute; margin: 5px; left: 280px; right: 3px; top: 100px; bottom: 3px; }\n"
    "div.tabs { position: absolute; margin: 5px; left: 0px; right: 3px; top: 0px; height: 30px; "
    "border: 1px solid black; }\n"
    "div.toolBar { position: absolute; margin: 5px; left: 0px; right: 3px; top: 30px; height: 30px; "
    "border: 1px solid black; }\n"
    "div.heats { position: absolute; margin: 5px; left: 0px; right: 3px; top: 60px; height: 30px; "
    "overflow: hidden; border: 1px solid black; }\n"
    "div.view { position: absolute; margin: 5px; left: 0px; right: 3px; top: 90px; bottom: 3px; overflow: auto; "
    "border: 1px solid black; }\n"
    "div.tab { display: inline; border: 2px solid black; background-color: white; cursor: pointer; margin: 3px; }\n"
    "div.tabSelected { display: inline; border: 2px solid black; border-bottom: none; background-color: #eeeeee; "
    "cursor: pointer; margin: 3px; }\n"
    "span.tree { cursor: pointer; }\n"
    "</style>\n"
    "<script type=\"text/javascript\">\n"
    "function SendScoreBoard(iEventId, iRoundId)\n{\n"
    "\t$.get(\"ScoreBoardSend.html?command=eventresults&eventid=\" + iEventId + \"&roundid=\" + iRoundId);\n}\n"
    "function ViewEvent(iEvent, iRound)\n{\n"
    "\t$(\"#view\").load(\"AnnouncerEventView.html?eventid=\" + iEvent + \"&roundid=\" + iRound);\n}\n"
    "var aTabs = new Array();\n"
    "function tabObj(iEvent, iRound, obj)\n{\n"
    "\tthis.iEvent = iEvent;\n\tthis.iRound = iRound;\n\tthis.obj = obj;\n}\n"
    "function selectTab(iEvent, iRound)\n{\n"
    "\tvar bFound = false;\n"
    "\tfor (var i = 0; i < aTabs.length; i++)\n\t{\n"
    "\t\tif (!bFound && aTabs[i].iEvent == iEvent && aTabs[i].iRound == iRound)\n\t\t{\n"
    "\t\t\taTabs[i].obj.className = \"tabSelected\";\n"
    "\t\t\tViewEvent(iEvent, iRound);\n"
    "\t\t\tbFound = true;\n\t\t}\n"
    "\t\telse\n\t\t\taTabs[i].obj.className = \"tab\";\n\t}\n"
    "\treturn bFound;\n}\n"
    "function removeTab(iEvent, iRound)\n{\n"
    "\t// The close button sits inside its tab: the click ends here.\n"
    "\tif (window.event)\n\t\twindow.event.stopPropagation();\n"
    "\tfor (var i = 0; i < aTabs.length; i++)\n\t{\n"
    "\t\tif (aTabs[i].iEvent == iEvent && aTabs[i].iRound == iRound)\n\t\t{\n"
    "\t\t\taTabs[i].obj.parentNode.removeChild(aTabs[i].obj);\n"
    "\t\t\taTabs.splice(i, 1);\n"
    "\t\t\treturn;\n\t\t}\n\t}\n}\n"
    "function addTab(iEvent, iRound, sTitle)\n{\n"
    "\tvar obj = document.createElement(\"div\");\n"
    "\tobj.className = \"tab\";\n"
    "\tobj.innerHTML = sTitle;\n"
    "\tobj.onclick = function() { selectTab(iEvent, iRound); };\n"
    "\tvar tabs = document.getElementById(\"tabs\");\n"
    "\ttabs.insertBefore(obj, tabs.firstChild);\n"
    "\taTabs.push(new tabObj(iEvent, iRound, obj));\n}\n"
    "function view(iEvent, iRound, sTitle)\n{\n"
    "\tif (!selectTab(iEvent, iRound))\n\t{\n"
    "\t\taddTab(iEvent, iRound, sTitle);\n"
    "\t\tselectTab(iEvent, iRound);\n\t}\n}\n"
    "</script>\n"
    "</head>\n"
    "<body style=\"margin: 0px;\">\n";

}  // namespace

const char* OnGetAnnouncer(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    return GetPageCache().Answer(
        lock, PageCacheKey("/Announcer.html", pArgs, pDb), pPage,
        [&] {
            pPage->Printf("%s", kAnnouncerHead);
            WriteMeetHeader(pPage, pArgs, pDb, &lock);
            pPage->Printf("<div class=\"left\">\n");
            WriteAnnouncerTree(pDb, pPage, &lock);
            pPage->Printf(
                "\n</div>\n<div class=\"right\">\n<div class=\"tabs\" id=\"tabs\"></div>\n"
                "<div class=\"toolBar\"></div>\n<div class=\"heats\"></div>\n<div class=\"view\" id=\"view\"></div>\n"
                "</div>\n</body></html>\n");
            return static_cast<const char*>(nullptr);
        },
        EPageWriting::kReportsItsChanges);
}

const char* OnGetAnnouncerEventView(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    const char* szScoreBoard = GetApp().GetSettings().m_bEnableScoreBoard ? "board" : "";
    return GetPageCache().Answer(lock, PageCacheKey("/AnnouncerEventView.html", pArgs, pDb, szScoreBoard), pPage,
                                 [&] { return WriteAnnouncerEventView(pPage, pArgs, pDb, &lock); },
                                 EPageWriting::kOnlyReads);
}
