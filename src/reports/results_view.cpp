// The round results table and the results pages.
#include "reports/results_view.h"

#include <strings.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "core/database.h"
#include "core/shownmarks.h"
#include "core/textutil.h"

#include "reports/points_text.h"
#include "reports/team_scores.h"
#include "rules/roundscoring.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/kepttexts.h"
#include "web/makerhost.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// A page function returns this address in place of null when the event or round is not found,
// before it has written any text.
constexpr const char kEventNotFound[] = "Error.html?error=Event+Not+Found.";

// Mark output types of CMark::Format.
constexpr int kOwnUnit = 0;

// What a results table needs to know of its round.
struct SResultsTable {
    // Both pointers are borrowed from the meet and are good only while its lock is held. The
    // writing functions below use them without a test, so a table with a null round must not reach
    // them.
    CEvent* pEvent = nullptr;
    CRound* pRound = nullptr;
    bool bField = false;     // bits 1 or 2: English and metric columns, series rows
    bool bVertical = false;  // bit 2 without bit 1
    // The rows name a relay team instead of an athlete.
    bool bRelay = false;
    // Adds a wind column to the header and to each result row, and a wind line to the horizontal
    // attempts.
    bool bWind = false;
};

// A mark as text in the output type; an empty text for no mark.
std::string MarkText(const CMark* pMark, int nOutputType) {
    if (!pMark) return std::string();
    char szMark[kMarkTextSize];
    // The text is copied into the returned string before the local buffer goes away.
    return pMark->FormatPublished(szMark, nOutputType);
}

// The competitor cells of a row: name, grade and team, escaped.  False
// when the row's athlete (or relay team) is missing.
struct SCompetitorCells {
    // The three texts are escaped when they are filled in and are written as they are. For a relay
    // the team's name stands in sName, and the other two stay empty.
    std::string sName;
    std::string sGrade;
    std::string sTeam;
};

// The pointer belongs to the team, and the text is not escaped yet.
const char* TeamName(const CTeam* pTeam) { return pTeam ? pTeam->m_szName : "Unattached"; }

// Fills the cells by one of two ways: a relay row through its relay team to the team, any other
// row through its athlete to the athlete's team. A missing team is no failure, as TeamName has a
// word for it; only a missing relay team or athlete gives false.
bool FindCompetitor(CDatabase* pDb, const SResultsTable& table, const CResult& row, SCompetitorCells* pCells,
                    CLock* pLock) {
    if (table.bRelay) {
        const CRelayTeam* pRelay = pDb->GetRelayTeam(row.m_nRelayTeamId, pLock);
        if (!pRelay) return false;
        const CTeam* pTeam = pDb->GetTeam(pRelay->m_nTeamId, pLock);
        // A relay whose team is not found takes the name of team 0, and "Unattached" if that is
        // missing as well.
        if (!pTeam) pTeam = pDb->GetTeam(0, pLock);
        pCells->sName = HtmlEscape(TeamName(pTeam));
        // The letter tells several relays of one team apart: letter B of a team "North" gives
        // "North B". A zero letter adds nothing.
        if (pRelay->m_cLetter) {
            pCells->sName += ' ';
            pCells->sName += HtmlEscape(std::string(1, pRelay->m_cLetter));
        }
        return true;
    }
    const CAthlete* pAthlete = pDb->GetAthlete(row.m_nAthleteId, pLock);
    if (!pAthlete) return false;
    pCells->sName = HtmlEscape(pAthlete->m_szFirstName) + " " + HtmlEscape(pAthlete->m_szLastName);
    pCells->sGrade = HtmlEscape(pAthlete->m_szYear);
    pCells->sTeam = HtmlEscape(TeamName(pDb->GetTeam(pAthlete->m_nTeamId, pLock)));
    return true;
}

// The columns must match those of WriteResultRow cell by cell: six up to the team, two for the
// mark, one for the qualifier, two for the wind if the round has it, and two for the points. That
// makes 11 without wind and 13 with it.
void WriteHeaderRow(CWebBuffer* pPage, const SResultsTable& table, bool bScoring) {
    pPage->Printf(
        "<tr><td align=\"right\">Overall&nbsp;</td><td class=\"break\">&nbsp;</td><td>&nbsp;Name</td>"
        "<td>&nbsp;</td><td class=\"break\">&nbsp;</td><td>Team</td>");
    if (table.bField)
        pPage->Printf("<td align=\"right\">English</td><td align=\"right\">Metric</td>");
    else
        pPage->Printf("<td>&nbsp;</td><td>&nbsp;</td>");
    pPage->Printf("<td class=\"break\">&nbsp;</td>");
    if (table.bWind) pPage->Printf("<td align=\"right\">&nbsp;Wind</td><td class=\"break\">&nbsp;</td>");
    pPage->Printf("<td colspan=\"2\" align=\"right\">%s</td></tr>\n", bScoring ? "Score&nbsp;" : "&nbsp;");
    pPage->Printf("<tr><td colspan=\"13\"><hr></td></tr>\n");
}

// Writes one line of the table in the column order of WriteHeaderRow. A disqualified row keeps its
// line, its place if it has one and its points cells; only the mark gives way to "DQ".
void WriteResultRow(CWebBuffer* pPage, const SResultsTable& table, const CResult& row,
                    const SCompetitorCells& cells) {
    const bool bDq = row.m_nDisqualified != 0;
    // Place 0 means no place, and the cell is left blank instead of showing "0.".
    if (row.m_nPlace != 0)
        pPage->Printf("<tr><td class=\"athlete\" align=\"right\">%d.&nbsp;</td>", row.m_nPlace);
    else
        pPage->Printf("<tr><td class=\"athlete\" align=\"right\">&nbsp;</td>");
    pPage->Printf("<td class=\"athlete\">&nbsp;</td><td class=\"athlete\">&nbsp;%s</td>", cells.sName.c_str());
    pPage->Printf("<td class=\"athlete\">&nbsp;%s</td><td class=\"athlete\">&nbsp;</td>", cells.sGrade.c_str());
    pPage->Printf("<td class=\"athlete\">%s</td>", cells.sTeam.c_str());
    // The mark is worked out from the event, the round and the row together, and one copy serves
    // both unit columns.
    const CMark result = RowResult(*table.pEvent, *table.pRound, row);
    if (table.bField) {
        pPage->Printf("<td class=\"athlete\" align=\"right\">%s</td>",
                      bDq ? "DQ" : MarkText(&result, kMarkEnglish).c_str());
        pPage->Printf("<td class=\"athlete\" align=\"right\">%s</td>",
                      bDq ? "DQ" : MarkText(&result, kMarkMetric).c_str());
    } else {
        // Outside field events a single mark fills both mark columns, so the columns after it
        // still line up.
        pPage->Printf("<td class=\"athlete\" colspan=\"2\" align=\"right\">%s</td>",
                      bDq ? "DQ" : HtmlEscape(EventMarkText(*table.pEvent, result)).c_str());
    }
    // The cell the header leaves untitled: it shows the qualifier text of a row that advances.
    pPage->Printf("<td class=\"break\" align=\"left\">%s</td>", row.m_nAdvance != 0 ? row.GetQualifierText() : "&nbsp;");
    if (table.bWind) {
        const CMark wind = RowWind(*table.pEvent, *table.pRound, row);
        pPage->Printf("<td align=\"right\">&nbsp;%s</td><td>&nbsp;</td>", MarkText(&wind, kMarkWind).c_str());
    }
    // The points take two cells, the whole part aligned right and the fraction following at the
    // left of the next, so that whole points line up down the column whether or not a row has a
    // fraction.
    const SPointsText points = FormatPoints(row.m_fPoints, true);
    pPage->Printf("<td class=\"athlete\" align=\"right\">%s</td><td class=\"athlete\">%s&nbsp;</td></tr>\n",
                  points.sInteger.c_str(), points.sFraction.c_str());
}

// The attempts of a field row under it, one centred cell per attempt.
void WriteSeriesRow(CWebBuffer* pPage, const SResultsTable& table, const CResult& row) {
    pPage->Printf("<tr><td colspan=\"11\"><table class=\"fieldSeries\" width=\"100%%\"><tr>");
    // The round's first mark list holds the heights of a vertical event: entry i is the height
    // that attempt i of each row belongs to. Changing the order of one without the other would put
    // attempts under the wrong height.
    const CDataArray<CMark>* pHeights = table.pRound->m_aMarkLists.GetAt(0);
    const int nKind = RoundTypeBits(*table.pEvent, *table.pRound);
    for (int i = 0; i < row.m_aAttempts.GetSize(); ++i) {
        const CMark attempt = RowAttempt(*table.pEvent, *table.pRound, row, i);
        // In a vertical event the cell shows the height in both units and the attempt in bold
        // below it. Elsewhere the attempt is itself the distance, and it is the attempt that is
        // shown in both units.
        if (table.bVertical) {
            const CMark height = ResultOfRound(nKind, MarkAt(pHeights, i));
            pPage->Printf("<td align=\"center\">%s<br>&nbsp;%s<br><b>&nbsp;%s</b></td>",
                          MarkText(&height, kMarkEnglish).c_str(), MarkText(&height, kMarkMetric).c_str(),
                          MarkText(&attempt, kOwnUnit).c_str());
            continue;
        }
        pPage->Printf("<td align=\"center\">&nbsp;%s<br>&nbsp;%s", MarkText(&attempt, kMarkEnglish).c_str(),
                      MarkText(&attempt, kMarkMetric).c_str());
        if (table.bWind) {
            // This is the wind of the single attempt; the wind column of the result row comes from
            // RowWind instead.
            const CMark wind = AttemptWind(*table.pEvent, *table.pRound, row, i);
            pPage->Printf("<br>&nbsp;%s", MarkText(&wind, kMarkWind).c_str());
        }
        pPage->Printf("</td>");
    }
    pPage->Printf("</tr></table></td></tr>\n");
}

// The round's name as page text.
std::string EventNameHtml(CDatabase* pDb, int nEventId, int nRound, CLock* pLock) {
    // GetEventName works in this buffer; the escaped copy is what leaves the function.
    char szName[CDatabase::kEventNameSize];
    return HtmlEscape(pDb->GetEventName(nEventId, nRound, szName, pLock));
}

// The event and round the arguments name, or null.
CRound* FindRound(CDatabase* pDb, int nEventId, int nRound, CLock* pLock) {
    // The round belongs to the meet, so the pointer may be used only while the caller holds the
    // lock. A missing event and a missing round both give null.
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    return pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
}

// The page counter of the maker's site; nothing when the program has no
// site to talk to.
void WriteCounterImage(CWebBuffer* pPage, CDatabase* pDb) {
    SMakerHost host;
    if (!GetMakerHost(&host)) return;
    // URL encoding turns a byte into at most three characters ("%XX"), so three times the field
    // and one for the end always suffices: a field of 8 bytes would need 25.
    char szSite[3 * sizeof(pDb->m_szSiteId) + 1];
    UrlEncode(pDb->m_szSiteId, szSite, sizeof szSite);
    std::string sHost = host.sHost;
    // Port 80 is what a browser takes for http anyway, so only another port is written, as in
    // "host:8080".
    if (host.nPort != 80) sHost += ":" + std::to_string(host.nPort);
    pPage->Printf("<img src=\"http://%s/e/tolvo.Count?page=%s&amp;show=yes&amp;unique=no\">\n",
                  HtmlEscape(sHost).c_str(), HtmlEscape(szSite).c_str());
}

}  // namespace

// Takes the round from the arguments `eventid` and `roundid`, not from parameters, so a caller
// that wants a certain round has to set them first. It sorts out the kind of event, has the round
// scored, and then writes a head and a body without the html element, which the caller's page
// supplies. The result is 0 in either case: a missing round shows only in that nothing was
// written.
int WriteEventResultsHtml(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    const int nEventId = GetIntArg(pArgs, "eventid", 0);
    const int nRound = GetIntArg(pArgs, "roundid", -1);
    CLock lock(nullptr, -1);
    SResultsTable table;
    table.pEvent = pDb->GetEvent(nEventId, &lock);
    table.pRound = table.pEvent ? table.pEvent->GetRound(nRound, &lock) : nullptr;
    if (!table.pRound) return 0;
    const CEvent& event = *table.pEvent;
    table.bField = event.IsType(ET_HORIZONTAL | ET_VERTICAL);
    // An event with both field bits counts as horizontal: its attempts are shown as distances, not
    // under heights.
    table.bVertical = event.IsType(ET_VERTICAL) && !event.IsType(ET_HORIZONTAL);
    table.bRelay = event.IsType(ET_RELAY);
    table.bWind = RoundHasWind(event, *table.pRound);

    // The rows are written in the order ScoreRound gives them. They are pointers, used below under
    // the same hold.
    CDataArray<CResult*> aRows = ScoreRound(pDb, nEventId, nRound, &lock);

    pPage->Printf(
        "<head>\n<title>Lorvane Track & Field</title>\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"/main.css\">\n"
        "<style type=\"text/css\">\ntd.break { width: 15px; }\ntd.athlete { font-weight: normal; }\n"
        "table.fieldSeries { font-size: x-small; }\n</style>\n</head>\n<body>\n");
    // An empty note gets no table of its own, which would leave a gap above the results.
    if (table.pRound->m_szAdvanceNote[0])
        pPage->Printf("<table width=\"100%%\"><tr><td align=\"left\">%s</td></tr></table>\n",
                      HtmlEscape(table.pRound->m_szAdvanceNote).c_str());
    pPage->Printf("<table width=\"100%%\" align=\"center\" cellspacing=\"0\" cellpadding=\"0\">\n");
    // Whether the round scores changes only the heading; the points cells are written either way.
    WriteHeaderRow(pPage, table, event.IsScoringRound(nRound, *pDb) != 0);
    for (int i = 0; i < aRows.GetSize(); ++i) {
        const CResult& row = **aRows.GetAt(i);
        SCompetitorCells cells;
        // A row without its athlete or relay team becomes one error line, and the rest of the
        // table is still written.
        if (!FindCompetitor(pDb, table, row, &cells, &lock)) {
            pPage->Printf("<tr><td>(error)</td></tr>\n");
            continue;
        }
        WriteResultRow(pPage, table, row, cells);
        // The attempts go directly under the row they belong to.
        if (table.bField) WriteSeriesRow(pPage, table, row);
    }
    pPage->Printf("</table>\n</body>\n");
    return 0;
}

namespace {

// Writes a frame page without results in it: the script at its end fetches the data as JSON and
// draws the tables into the iframe in the browser. What is decided here is the event and round
// numbers, which go into the script as variables, and which buttons the page has.
const char* WriteResultsPage(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb, CLock* pLock) {
    CLock lock(pLock);
    const char* szEvent = pArgs->Get("eventid");
    // No argument gives 0, "teamresults" in upper or lower case gives -1 for the team scores, and
    // other text is read as a number: "12" gives 12.
    const int nEventId = !szEvent ? 0 : strcasecmp(szEvent, "teamresults") == 0 ? -1 : TextToInt(szEvent);
    const int nRound = GetIntArg(pArgs, "roundid", -1);
    // The team scores (-1) belong to no round, so only the other ids are looked up. This comes
    // before the first Printf, so an error leaves no half page behind.
    if (nEventId >= 0 && !FindRound(pDb, nEventId, nRound, &lock)) return kEventNotFound;

    // Only the two parsed numbers go into the script, not the text of the request. In
    // myPrintFunction the round's status is updated for an event but not for the team scores,
    // whose id is negative.
    pPage->Printf(
        "<html>\n<head>\n<title>Lorvane Track & Field</title>\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"/main.css\">\n"
        "<script type=\"text/javascript\" src=\"ajax.js\"></script>\n"
        "<script type=\"text/javascript\" src=\"ViewResults.js\"></script>\n"
        "<script type=\"text/javascript\">\n"
        "var nEventId = %d;\nvar nRoundId = %d;\n"
        "function myPrintFunction()\n{\n"
        "\tvar oFrame = window.frames[\"printFrame\"];\n"
        "\toFrame.focus();\n\toFrame.print();\n"
        "\tif (nEventId >= 0)\n\t\tupdateRoundStatus(nEventId, nRoundId, 512);\n}\n",
        nEventId, nRound);
    // The judge's decision belongs to an event's round: the team scores have
    // neither the button nor its function.
    if (nEventId > 0)
        pPage->Printf("function myJD()\n{\n\twindow.location.href = \"JD.html?eventid=%d&roundid=%d\";\n}\n",
                      nEventId, nRound);
    pPage->Printf("</script>\n</head>\n<body>\n");
    WriteMeetHeader(pPage, pArgs, pDb, &lock);
    pPage->Printf("<br>\n<input type=\"button\" value=\"Print\" onclick=\"myPrintFunction()\">\n");
    if (nEventId > 0) pPage->Printf("<input type=\"button\" value=\"JD\" onclick=\"myJD()\">\n");
    // changeResults reads each box by its id, so the ids here and in the script below must agree.
    // The boxes ticked here also decide what the page shows first, since the script calls
    // changeResults once on loading.
    static const struct {
        const char* szId;
        const char* szLabel;
        bool bChecked;
    } kSwitches[] = {{"O", "Overall", true},
                     {"H", "Heats", false},
                     {"FS", "Field Series", false},
                     {"DNS", "DNS", true},
                     {"TS", "Team Scores", true}};
    for (const auto& sw : kSwitches)
        pPage->Printf("<input type=\"checkbox\" id=\"%s\"%s onclick=\"changeResults()\"><label for=\"%s\">%s</label>\n",
                      sw.szId, sw.bChecked ? " checked" : "", sw.szId, sw.szLabel);
    // The frame needs both names: the script reaches it by its name through window.frames and by
    // its id through getElementById.
    pPage->Printf(
        "<br>\n<iframe name=\"printFrame\" id=\"printFrame\" width=\"750px\" height=\"80%%\"></iframe>\n");
    // showResults asks for the event list first, since the title and the scoring flag come from
    // it, then for the team scores (id below 1) or the event, and writes the finished HTML into
    // the frame. GetEvent.json is asked for the round number plus one: round -1 here is 0 there,
    // and round 0 is 1. CreateEventResults takes Heats before Overall, the reverse of showResults.
    // The whole text is a Printf format, so a percent sign added to it must be doubled.
    pPage->Printf(
        "<script type=\"text/javascript\">\n"
        "function changeResults()\n{\n"
        "\tshowResults(document.getElementById(\"O\").checked, document.getElementById(\"H\").checked,\n"
        "\t\tdocument.getElementById(\"FS\").checked, document.getElementById(\"DNS\").checked,\n"
        "\t\tdocument.getElementById(\"TS\").checked);\n}\n"
        // Answers are script data, not strict JSON (the event list's key
        // aEvents has no quotes): read them as a script expression.
        "function readAnswer(sText)\n{\n"
        "\ttry\n\t{\n\t\treturn { value: eval('(' + sText + ')'), error: null };\n\t}\n"
        "\tcatch (e)\n\t{\n\t\treturn { value: null, error: e.message ? e.message : String(e) };\n\t}\n}\n"
        "function showResults(Overall, Heats, FieldSeries, DNS, TeamScores)\n{\n"
        "\tvar jsonEvents = readAnswer(ijaxFunction(\"get\", \"EventList.json?meetid=0\", null)).value;\n"
        "\tvar sHtml = CreateMeetTitle(jsonEvents);\n"
        "\tif (nEventId < 1)\n\t{\n"
        "\t\tvar jsonTeamScores = readAnswer(ijaxFunction(\"get\", \"GetTeamScores.json?meetid=0\", null)).value;\n"
        "\t\tsHtml += CreateTeamScores(jsonTeamScores);\n"
        "\t\tjsonTeamScores = null;\n\t}\n"
        "\telse\n\t{\n"
        "\t\tvar oEvent = readAnswer(ijaxFunction(\"get\", \"GetEvent.json?meetid=0&eventid=\" + nEventId + "
        "\"&roundid=\" + (nRoundId + 1), null));\n"
        "\t\tvar sScores = ijaxFunction(\"get\", \"GetTeamScores.json?meetid=0&eventid=\" + nEventId, null);\n"
        "\t\tvar jsonScoring = jsonEvents && jsonEvents.bScoring ? readAnswer(sScores).value : null;\n"
        "\t\tif (oEvent.error != null || oEvent.value == null || typeof oEvent.value != \"object\")\n"
        "\t\t\tsHtml += \"error: \" + ResultsEscape(oEvent.error != null ? oEvent.error : \"no results data\");\n"
        "\t\telse\n"
        "\t\t\tsHtml += CreateEventResults(oEvent.value, jsonScoring, true, Heats, Overall, true, FieldSeries, "
        "DNS, TeamScores);\n"
        "\t\toEvent = null;\n\t\tjsonScoring = null;\n\t}\n"
        "\tvar oFrame = document.getElementById(\"printFrame\");\n"
        "\tvar oDoc = oFrame.contentDocument ? oFrame.contentDocument : window.frames[\"printFrame\"].document;\n"
        "\toDoc.open(\"text/html\", \"replace\");\n"
        "\toDoc.write('<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"PrintResults.css\"></head>"
        "<body>' + sHtml + '</body></html>');\n"
        "\toDoc.close();\n"
        "\tjsonEvents = null;\n}\n"
        "changeResults();\n"
        "</script>\n</body>\n</html>\n");
    return nullptr;
}

// Puts the page together from the meet title, the round's name, the round's table and the team
// scores. The parts read the same arguments themselves, and this hold spans them all, so they show
// one state of the meet.
const char* WriteViewResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb, CLock* pLock) {
    CLock lock(pLock);
    const int nEventId = GetIntArg(pArgs, "eventid", 0);
    const int nRound = GetIntArg(pArgs, "roundid", -1);
    // Tested before any text is written, because WriteEventResultsHtml would pass over a missing
    // round in silence and leave a page without its table.
    if (!FindRound(pDb, nEventId, nRound, &lock)) return kEventNotFound;
    pPage->Printf(
        "<html>\n<head>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"/main.css\">\n</head>\n<body>\n");
    WriteMeetTitleBlock(pPage, pArgs, pDb, &lock);
    pPage->Printf(
        "<br><br>\n<table width=\"100%%\"><tr><td align=\"center\"><b><font size=\"5\">%s</font></b></td></tr>"
        "</table>\n</body>\n",
        EventNameHtml(pDb, nEventId, nRound, &lock).c_str());
    WriteEventResultsHtml(pPage, pArgs, pDb);
    pPage->Printf("<body><br><br></body>\n");
    WriteTeamScoresHtml(pPage, pArgs, pDb);
    pPage->Printf("</html>\n");
    return nullptr;
}

// The round's results with the team scores, kept between requests.  The
// round's scoring and the standings are kept once per change: the page only
// reads, in a shared hold.
const char* AnswerViewResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb, const char* szPage) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // The page's address is part of the key, so the two addresses answered through here are kept
    // apart, though their content is written by the same function.
    return GetPageCache().Answer(
        lock, PageCacheKey(szPage, pArgs, pDb), pPage, [&] { return WriteViewResults(pPage, pArgs, pDb, &lock); },
        EPageWriting::kOnlyReads);
}

}  // namespace

// What is kept here is the frame page alone; the results it shows are fetched by the browser with
// requests of their own. The arguments are part of the key, so each event and round has its own
// page.
const char* OnGetResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // It only reads (a round made on first use needs an exclusive hold).
    return GetPageCache().Answer(
        lock, PageCacheKey("/Results.html", pArgs, pDb), pPage,
        [&] { return WriteResultsPage(pPage, pArgs, pDb, &lock); }, EPageWriting::kOnlyReads);
}

// Gives the same page as OnGetViewResultsold, under its own address.
const char* OnGetViewNormalResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    return AnswerViewResults(pPage, pArgs, pDb, "/ViewNormalResults.html");
}

const char* OnGetViewResultsold(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    return AnswerViewResults(pPage, pArgs, pDb, "/ViewResultsold.html");
}

namespace {

// Each round's results table, kept once per change: the page of all
// results copies the kept tables instead of writing them again.
CKeptTexts<std::pair<int, int>>& GetResultsTables() {
    // Made at the first call and shared by all requests from then on. The key is the event id and
    // the round number.
    static CKeptTexts<std::pair<int, int>> tables;
    return tables;
}

// WriteEventResultsHtml of the round, from the kept table when there is one.
void WriteKeptEventResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb, int nEventId, int nRound) {
    // The function given here runs only when the table has to be written, and it then replaces all
    // of the arguments, as WriteEventResultsHtml takes its round from them: event 12, round -1
    // becomes "12" and "-1". With a kept table the arguments stay as they were, so a caller cannot
    // count on either state afterwards.
    GetResultsTables().Append(pDb, {nEventId, nRound}, pPage, [&] {
        pArgs->RemoveAll();
        pArgs->Set("eventid", std::to_string(nEventId).c_str());
        pArgs->Set("roundid", std::to_string(nRound).c_str());
        WriteEventResultsHtml(pPage, pArgs, pDb);
    });
}

// Writes every round that has results into a bordered box of its own, then the team scores and the
// counter image. The title block comes before the loop, while the arguments are still those of the
// request; the loop may replace them.
void WriteAllResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb, CLock* pLock) {
    CLock lock(pLock, -1);
    pPage->Printf("<html>\n<head></head>\n<body>\n");
    WriteMeetTitleBlock(pPage, pArgs, pDb, &lock);
    pPage->Printf("<br><br>\n");
    // Running and relay rounds first, then field rounds; combined events,
    // cross country and road races have pages of their own.
    for (int nMask : {ET_RUNNING | ET_RELAY, ET_HORIZONTAL | ET_VERTICAL}) {
        CDataArray<SEventRound> aRounds = pDb->GetEventRoundList(nMask, &lock);
        for (int i = 0; i < aRounds.GetSize(); ++i) {
            const SEventRound& item = *aRounds.GetAt(i);
            const CEvent* pEvent = pDb->GetEvent(item.m_nEventId, &lock);
            // An event can match the mask and still carry one of these type bits, so the mask
            // alone does not keep it out.
            if (!pEvent || pEvent->IsType(ET_COMBINED | ET_ROAD | ET_CROSS_COUNTRY)) continue;
            // A round without results gets neither a box nor a heading.
            if (!pDb->RoundHasResults(item.m_nEventId, item.m_nRound, &lock)) continue;
            // The heading is written here because the kept table does not contain the round's
            // name. The cell stays open for the table and is closed after it.
            pPage->Printf(
                "<table width=\"800\" align=\"center\" border=\"1\">\n<tr><td align=\"center\"><b><font "
                "size=\"5\">%s</font></b></td></tr>\n<tr><td><br>\n",
                EventNameHtml(pDb, item.m_nEventId, item.m_nRound, &lock).c_str());
            WriteKeptEventResults(pPage, pArgs, pDb, item.m_nEventId, item.m_nRound);
            pPage->Printf("</td></tr>\n</table>\n<br><br>\n");
        }
    }
    WriteTeamScoreTables(pPage, pArgs, pDb);
    pPage->Printf("<br><br>\n");
    WriteCounterImage(pPage, pDb);
    pPage->Printf("</body>\n</html>\n");
}

}  // namespace

// Serves the browser and also WriteResultsHtmlFile, which saves this page as the results file. The
// key is made from the arguments before the writing starts, so it is not affected when
// WriteAllResults changes them; a caller that still needs its arguments should pass a copy.
const char* OnGetAllResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // The rounds' scoring, the standings and the rounds' done state are kept
    // once per change: the page only reads, in a shared hold.
    return GetPageCache().Answer(
        lock, PageCacheKey("/AllResults.html", pArgs, pDb), pPage,
        [&] {
            // This page has no error address to return, so the function gives a null of the type
            // Answer's other writers return.
            WriteAllResults(pPage, pArgs, pDb, &lock);
            return static_cast<const char*>(nullptr);
        },
        EPageWriting::kOnlyReads);
}
