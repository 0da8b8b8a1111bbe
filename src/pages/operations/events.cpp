// The events hub pages.
#include "pages/operations/events.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "core/comparators.h"
#include "core/database.h"
#include "core/lock.h"
#include "core/mark.h"
#include "core/shownmarks.h"
#include "core/textutil.h"
#include "core/vocabulary.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"

namespace {

// Round status bits the buttons are coloured by.
constexpr int kSeeded = SRoundStatus::kSeeded;
constexpr int kHeatSheetChanged = SRoundStatus::kHeatSheetChanged;
constexpr int kHeatSheetDone = SRoundStatus::kHeatSheetDone;
constexpr int kComplete = SRoundStatus::kComplete;
constexpr int kMarkEntered = SRoundStatus::kMarkEntered;
constexpr int kResultsPrinted = SRoundStatus::kResultsPrinted;
constexpr int kResultsPrintedDone = SRoundStatus::kResultsPrintedDone;

// Relays carry their own type bit, so they must be named here to be listed and counted among the
// running events.
constexpr int kRunningMask = ET_RUNNING | ET_RELAY;
constexpr int kFieldMask = ET_HORIZONTAL | ET_VERTICAL;
// Events of these types get a labels button in place of the seeding and heat sheet pair, and can
// have results entered without being seeded.
constexpr int kNoLaneMask = ET_CROSS_COUNTRY | ET_ROAD;

// The sections of the events page, in page order.
struct SSection {
    // Event type bits handed to GetEventRoundList; a section whose mask matches no round is left
    // off the page, title included.
    int nMask;
    const char* szTitle;
    const char* szLegend;
    const char* szHelpTopic;
};
constexpr SSection kSections[] = {
    {kRunningMask, "Running Events",
     "<span class=\"eventsPageRoundType\">T: Timed Finals</span>, <span class=\"eventsPageRoundType\">H: "
     "Heats</span>, <span class=\"eventsPageRoundType\">F: Final</span>",
     "Events- Running Events Overview"},
    {kFieldMask, "Field Events",
     "<span class=\"eventsPageRoundType\">Q: Qualifying</span>, <span class=\"eventsPageRoundType\">F: "
     "Final</span>",
     "Events- Field Events Overview"},
    {ET_COMBINED, "Combined Events", "", "Events- Combined Events Overview"},
    {ET_CROSS_COUNTRY, "Cross Country", "", "Events- Cross Country Overview"},
    {ET_ROAD, "Road Race", "", "Events- Road Race Overview"},
};

// The title bar, button, events-page and gender classes, inline so that
// "/events2.html" looks right without the shared style sheet.
constexpr const char* kEventsStyle =
    "<style type=\"text/css\">\n"
    ".buttonText { font-family: Arial, Helvetica, sans-serif; font-size: 9pt; font-weight: bold; color: "
    "#000000; cursor: pointer; }\n"
    ".buttonTextHover { font-family: Arial, Helvetica, sans-serif; font-size: 9pt; font-weight: bold; color: "
    "#FFFFFF; cursor: pointer; }\n"
    ".titleSubBig { background-color: #808080; color: #FFFFFF; font-size: 12pt; font-weight: bold; "
    "white-space: nowrap; height: 24px; }\n"
    ".titleSubMid { background-color: #808080; width: 10px; }\n"
    ".titleSubSmall { background-color: #808080; color: #FFFFFF; font-size: 9pt; width: 100%; }\n"
    "img.help { width: 16px; height: 16px; border: 0px; cursor: pointer; vertical-align: middle; }\n"
    ".eventsPage { width: 100%; }\n"
    ".eventsPageWarning { color: #FF0000; font-size: 11pt; font-weight: bold; }\n"
    ".eventsPageTime { width: 50px; }\n"
    ".eventsPageEventNumber { width: 50px; font-size: 9pt; white-space: nowrap; }\n"
    ".eventsPageTitle { width: 220px; font-size: 10pt; font-weight: bold; white-space: nowrap; }\n"
    ".eventsPageRoundType { font-size: 9pt; font-weight: bold; color: #000080; text-align: center; }\n"
    ".eventsPageCount { width: 50px; font-size: 9pt; text-align: center; white-space: nowrap; }\n"
    ".genderFemale { background-image: url(Images/girl.gif); background-repeat: no-repeat; "
    "background-position: center; width: 20px; }\n"
    ".genderMale { background-image: url(Images/boy.gif); background-repeat: no-repeat; background-position: "
    "center; width: 20px; }\n"
    ".genderCoed { background-image: url(Images/coed.gif); background-repeat: no-repeat; background-position: "
    "center; width: 20px; }\n";

// Button state letters for which WriteEventsPage emits style classes, three per letter: 't' gives
// button-tl, button-tc and button-tr. A new state letter used by the button writers below has to
// be added here to get its classes on this page.
constexpr const char* kButtonCaps = "tdnrc";

constexpr const char* kButtonScripts =
    "<script type=\"text/javascript\">\n"
    "function ButtonHover(obj)\n"
    "{\n"
    "\tobj.className = \"buttonTextHover\";\n"
    "}\n"
    "function ButtonLeave(obj)\n"
    "{\n"
    "\tobj.className = \"buttonText\";\n"
    "}\n"
    "</script>\n";

// The event and round of a row, or false when either is missing.
bool FindRound(CDatabase* pDb, int nEventId, int nRound, CLock* pLock, CEvent*& pEvent, CRound*& pRound) {
    // Both outputs are written even on failure: pRound is then null, while pEvent is null only if
    // the event itself is missing. Callers test the result before touching either.
    pEvent = pDb->GetEvent(nEventId, pLock);
    pRound = pEvent != nullptr ? pEvent->GetRound(nRound, pLock) : nullptr;
    return pRound != nullptr;
}

// The heat-sheet preview of a round, with the printer choice that prints
// it directly.  The title is URL-encoded, so the link is safe as it stands.
std::string HeatSheetLink(CDatabase* pDb, int nEventId, int nRound, CLock* pLock) {
    char szName[512];
    pDb->GetEventName(nEventId, nRound, szName, sizeof(szName), pLock);
    // URL encoding turns one byte into at most three ("&" becomes "%26"), so a name of 511
    // characters needs up to 1533 plus the terminator and is not cut short here.
    char szTitle[3 * sizeof(szName) + 1];
    UrlEncode(szName, szTitle, sizeof(szTitle));
    char szPrintDirect[2048];
    // This address becomes the value of one parameter in the outer link, so its own "?" and "&"
    // are written as %3f and %26; a bare "&" would end the value early. The percent signs are
    // doubled because snprintf would otherwise read them as conversions.
    snprintf(szPrintDirect, sizeof(szPrintDirect),
             "printerlist.html%%3ftitle=%s+Heat+Sheet%%26url=heatsheet.html%%26eventid=%d%%26roundid=%d%%26return="
             "events.html",
             szTitle, nEventId, nRound);
    char szLink[4096];
    // The same rule applies to the preview parameter: %3f, %26 and %23 keep the PDF's own query
    // and its "#toolbar=0" inside the value. The plain "&" signs separate the parameters of the
    // preview page itself, which therefore gets the event and round a second time.
    snprintf(szLink, sizeof(szLink),
             "/PdfPreview.html?preview=PdfHeatSheet.pdf%%3feventid=%d%%26roundid=%d%%23toolbar=0&eventid=%d&roundid="
             "%d&statusbit=%d&printdirect=%s",
             nEventId, nRound, nEventId, nRound, kHeatSheetChanged, szPrintDirect);
    return szLink;
}

// The format takes the event id first and the round second. It may use only the first, as the
// cross country link does, since printf ignores surplus arguments. The result is cut at 255
// characters, so this suits short fixed paths and not names.
std::string Link(const char* szFormat, int nEventId, int nRound) {
    char szLink[256];
    snprintf(szLink, sizeof(szLink), szFormat, nEventId, nRound);
    return szLink;
}

// Keeps the column count of a row when a button is withheld.
void WriteEmptyCell(CWebBuffer* pPage) { pPage->Printf("\t\t<td></td>\n"); }

// The text of a result row's competitor for the overview.
struct SCompetitor {
    // The three texts are HTML-escaped when filled in, so the row writer prints them as they are;
    // escaping them again would show entities to the reader.
    std::string sBib;
    std::string sName;
    // For a relay this holds the team's letter, because the team's name is already in sName.
    std::string sTeam;
    // Points at the database's relay team and is not owned. It stays null for individual events
    // and for failed lookups, which is how the row writer knows whether to print legs.
    const CRelayTeam* pRelay = nullptr;
};

// Looks up by relay team id in relay events and by athlete id in all others; the other id is
// ignored. A broken reference yields "(Error)" texts instead of dropping the competitor, so the
// row still appears in the table.
SCompetitor DescribeCompetitor(CDatabase* pDb, const CEvent* pEvent, int nAthleteId, int nRelayTeamId,
                               CLock* pLock) {
    SCompetitor who;
    if (pEvent->IsType(ET_RELAY)) {
        CRelayTeam* pRelay = pDb->GetRelayTeam(nRelayTeamId, pLock);
        CTeam* pTeam = pRelay != nullptr ? pDb->GetTeam(pRelay->m_nTeamId, pLock) : nullptr;
        // Covers both a missing relay team and a relay team whose own team is missing. pRelay is
        // left unset in either case, so no legs row follows.
        if (pTeam == nullptr) {
            who.sName = who.sTeam = "(Error)";
            return who;
        }
        who.pRelay = pRelay;
        who.sName = HtmlEscape(pTeam->m_szName);
        // Makes a one-character string of the letter so that it can be escaped; a letter of 0
        // gives an empty cell.
        char szLetter[2] = {pRelay->m_cLetter, 0};
        who.sTeam = HtmlEscape(szLetter);
        return who;
    }
    CAthlete* pAthlete = pDb->GetAthlete(nAthleteId, pLock);
    if (pAthlete == nullptr) {
        who.sName = who.sTeam = "(Error)";
        return who;
    }
    who.sBib = HtmlEscape(pAthlete->m_szBib);
    who.sName = HtmlEscape(std::string(pAthlete->m_szFirstName) + " " + pAthlete->m_szLastName);
    // Team id 0 means the athlete has no team, which is valid. Any other id must lead to a team,
    // or the name is replaced by "(Error)" as well, leaving just the bib to identify the athlete.
    if (pAthlete->m_nTeamId == 0) {
        who.sTeam = "Unattached";
    } else if (CTeam* pTeam = pDb->GetTeam(pAthlete->m_nTeamId, pLock)) {
        who.sTeam = HtmlEscape(pTeam->m_szName);
    } else {
        who.sName = who.sTeam = "(Error)";
    }
    return who;
}

// One competitor of the overview: its cells and, for a relay, the legs.
void WriteOverviewRow(CDatabase* pDb, CWebBuffer* pPage, const CEvent* pEvent, const CResult& row, bool bSeeded,
                      CLock* pLock) {
    SCompetitor who = DescribeCompetitor(pDb, pEvent, row.m_nAthleteId, row.m_nRelayTeamId, pLock);
    char szMark[kMarkTextSize];
    pPage->Printf("\t\t<tr>\n");
    // Relays have no bib cell, so their rows are one cell shorter than those of individual events.
    if (!pEvent->IsType(ET_RELAY)) pPage->Printf("\t\t\t<td>%s</td>\n", who.sBib.c_str());
    pPage->Printf("\t\t\t<td>%s</td>\n", who.sName.c_str());
    pPage->Printf("\t\t\t<td>%s</td>\n", who.sTeam.c_str());
    if (bSeeded) {
        bool bField = pEvent->IsType(kFieldMask);
        // Heat and lane are stored from 0 and shown from 1: a stored heat 0 and lane 3 print as
        // "Heat 1 / Lane 4", or as "Flight 1 / Position 4" in a field event.
        pPage->Printf("\t\t\t<td>%s %d / %s %d</td>\n", bField ? "Flight" : "Heat", row.m_nHeat + 1,
                      bField ? "Position" : "Lane", row.m_nLane + 1);
    }
    pPage->Printf("\t\t\t<td>%s</td>\n",
                  row.m_markSeed.Format(szMark, EventMarkUnit(*pEvent, row.m_markSeed)));
    pPage->Printf("\t\t</tr>\n");
    if (who.pRelay == nullptr) return;
    std::string sLegs;
    // The slot count is taken from the array's type, so the limit on the loop below follows any
    // change to the size of the stored member array.
    constexpr int kMemberSlots = static_cast<int>(std::size(SRelayTeamImage{}.m_anMembers));
    // The event's leg count is data and could exceed the stored slots; taking the smaller of the
    // two keeps the loop from reading past the member array.
    int nLegs = pEvent->m_nRelayLegs < kMemberSlots ? pEvent->m_nRelayLegs : kMemberSlots;
    for (int i = 0; i < nLegs; i++) {
        CAthlete* pAthlete = pDb->GetAthlete(who.pRelay->m_anMembers[i], pLock);
        // A slot without a matching athlete is passed over. The comma is added only once a name is
        // present, so with the second of four missing the line reads "A, C, D" with no gap. If
        // none is found the row is still written, but empty.
        if (pAthlete == nullptr) continue;
        if (!sLegs.empty()) sLegs += ", ";
        sLegs += HtmlEscape(std::string(pAthlete->m_szFirstName) + " " + pAthlete->m_szLastName);
    }
    // Four columns match a seeded relay row: name, letter, heat and lane, and seed mark.
    pPage->Printf("\t\t<tr><td colspan=\"4\"><font color=\"green\"><i>%s</i></font></td></tr>\n", sLegs.c_str());
}

// The competitors of an unseeded first round, as rows carrying their seed
// marks, sorted by seed mark.
void CollectEntered(CDatabase* pDb, CEvent* pEvent, CDataArray<CResult>& aRows, CLock* pLock) {
    // Relay entries are kept on the relay teams themselves, so every team of the meet is scanned
    // and filtered; individual entries can be asked for by event. Both branches produce the same
    // kind of row, so the caller needs one writer.
    if (pEvent->IsType(ET_RELAY)) {
        int nCursor = -1;
        for (CRelayTeam* p = pDb->GetFirstRelayTeam(&nCursor, pLock); p != nullptr;
             p = pDb->GetNextRelayTeam(&nCursor, pLock)) {
            // Keeps a team only if it belongs to this event, has round -1 and is not scratched.
            if (p->m_nEventId != pEvent->m_nId || p->m_nRound != -1 || p->m_entry.m_nScratched != 0) continue;
            CResult* pRow = aRows.Add(CResult(), pLock);
            pRow->m_nRelayTeamId = p->m_nId;
            pRow->m_markSeed = p->m_entry.m_markSeed;
        }
    } else {
        CDataArray<CEntry*> aEntries;
        pDb->GetEventEntries(aEntries, pEvent->m_nId, 0, pLock, false);
        for (int i = 0; i < aEntries.GetSize(); i++) {
            // The array holds pointers to entries, so GetAt gives a pointer to a pointer. Only the
            // owner's id and the seed mark are copied; heat and lane stay at their defaults, which
            // is why these rows must be written with bSeeded false.
            const CEntry* pEntry = *aEntries.GetAt(i);
            CResult* pRow = aRows.Add(CResult(), pLock);
            pRow->m_nAthleteId = pEntry->m_nOwnerId;
            pRow->m_markSeed = pEntry->m_markSeed;
        }
    }
    aRows.Sort(CompareResultByMark, pDb, pLock);
}

void WriteOverviewRound(CDatabase* pDb, CWebBuffer* pPage, const SEventRound& er, CLock* pLock) {
    CEvent* pEvent;
    CRound* pRound;
    if (!FindRound(pDb, er.m_nEventId, er.m_nRound, pLock, pEvent, pRound)) return;
    bool bSeeded = (pRound->m_nStatus & kSeeded) != 0;
    // An unseeded first round can be filled from the entries, but a later one has no competitors
    // of its own to list. With three rounds and only the first seeded, one table is written for
    // the event.
    if (!bSeeded && er.m_nRound != 0) return;

    char szName[512];
    pDb->GetEventName(er.m_nEventId, er.m_nRound, szName, sizeof(szName), pLock);
    pPage->Printf("\t<table class=\"main\" cellspacing=\"0\">\n");
    // Five columns is the widest row, that of a seeded individual event: bib, name, team, heat and
    // lane, seed mark.
    pPage->Printf("\t\t<tr class=\"title\"><td class=\"title\" colspan=\"5\">%s (%d)</td></tr>\n",
                  HtmlEscape(szName).c_str(), pRound->m_nCompetitors);
    // Seeded rounds are listed in the stored order of their results, not sorted by mark as the
    // entries are.
    if (bSeeded) {
        for (int i = 0; i < pRound->m_aResults.GetSize(); i++)
            WriteOverviewRow(pDb, pPage, pEvent, *pRound->m_aResults.GetAt(i), true, pLock);
    } else {
        CDataArray<CResult> aRows;
        CollectEntered(pDb, pEvent, aRows, pLock);
        for (int i = 0; i < aRows.GetSize(); i++) WriteOverviewRow(pDb, pPage, pEvent, *aRows.GetAt(i), false, pLock);
    }
    pPage->Printf("\t</table>\n");
    pPage->Printf("\t<br>\n");
}

}  // namespace

// A seeded round links to adjusting its seeding; any other links to seeding it. The letter shows
// readiness only: the link is written even in state 'n'.
void WriteSeedingButton(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, CLock* pLock) {
    CEvent* pEvent;
    CRound* pRound;
    if (!FindRound(pDb, nEventId, nRound, pLock, pEvent, pRound)) return;
    if (pRound->m_nStatus & kSeeded) {
        WriteButton(pPage, 'd', "Seeding", Link("/AdjustSeeding.html?eventid=%d&amp;roundid=%d", nEventId, nRound).c_str());
        return;
    }
    char c = 'n';
    // First rounds, and any round of a combined event, are ready once they have competitors.
    // Otherwise a later round waits for the one before: round 1 turns 't' when round 0 is
    // complete. A first round without competitors stays 'n'.
    if ((pEvent->IsType(ET_COMBINED) || nRound == 0) && pRound->m_nCompetitors > 0) {
        c = 't';
    } else if (nRound > 0) {
        CRound* pPrevious = pEvent->GetRound(nRound - 1, pLock);
        if (pPrevious != nullptr && (pPrevious->m_nStatus & kComplete)) c = 't';
    }
    WriteButton(pPage, c, "Seeding", Link("/SeedEvent.html?eventid=%d&amp;roundid=%d", nEventId, nRound).c_str());
}

void WriteHeatSheetButton(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, CLock* pLock) {
    CEvent* pEvent;
    CRound* pRound;
    if (!FindRound(pDb, nEventId, nRound, pLock, pEvent, pRound)) return;
    int nStatus = pRound->m_nStatus;
    // Status bits accumulate, so the furthest stage has to be tested first: a round that is seeded
    // and has both heat sheet bits set must show 'r', and testing kSeeded first would hold it at
    // 't'.
    char c = (nStatus & kHeatSheetDone) ? 'r' : (nStatus & kHeatSheetChanged) ? 'd' : (nStatus & kSeeded) ? 't' : 'n';
    WriteButton(pPage, c, "Heat Sheets", HeatSheetLink(pDb, nEventId, nRound, pLock).c_str());
}

void WriteLabelsButton(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, CLock* pLock) {
    CEvent* pEvent;
    CRound* pRound;
    if (!FindRound(pDb, nEventId, nRound, pLock, pEvent, pRound)) return;
    int nStatus = pRound->m_nStatus;
    // There is no 'n' state here, as labels do not wait for seeding the way heat sheets do.
    char c = (nStatus & kHeatSheetDone) ? 'r' : (nStatus & kHeatSheetChanged) ? 'd' : 't';
    WriteButton(pPage, c, "labels", HeatSheetLink(pDb, nEventId, 0, pLock).c_str());
}

void WriteEnterResultsButton(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, CLock* pLock) {
    CEvent* pEvent;
    CRound* pRound;
    if (!FindRound(pDb, nEventId, nRound, pLock, pEvent, pRound)) return;
    int nStatus = pRound->m_nStatus;
    bool bNoLanes = pEvent->IsType(kNoLaneMask);
    // kMarkEntered outranks kComplete, so a round with both bits shows 'r'. Events without lanes
    // are ready with no seeding at all and so never show 'n'.
    char c = (nStatus & kMarkEntered)              ? 'r'
             : (nStatus & kComplete)               ? 'd'
             : (nStatus & kSeeded) || bNoLanes     ? 't'
                                                   : 'n';
    // The cross country page is addressed by event alone; the 0 merely fills the round argument,
    // which that format does not use.
    std::string sLink = bNoLanes ? Link("/ccEnterResults.html?eventid=%d", nEventId, 0)
                                 : Link("/enterresults.html?eventid=%d&amp;roundid=%d", nEventId, nRound);
    WriteButton(pPage, c, "Enter Results", sLink.c_str());
}

void WritePrintResultsButton(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, CLock* pLock) {
    CEvent* pEvent;
    CRound* pRound;
    if (!FindRound(pDb, nEventId, nRound, pLock, pEvent, pRound)) return;
    int nStatus = pRound->m_nStatus;
    // Tested from the furthest stage back, like the heat sheet button; results become ready to
    // print when the round is complete.
    char c = (nStatus & kResultsPrintedDone) ? 'r' : (nStatus & kResultsPrinted) ? 'd' : (nStatus & kComplete) ? 't' : 'n';
    WriteButton(pPage, c, "Print Results", Link("/Results.html?eventid=%d&amp;roundid=%d", nEventId, nRound).c_str());
}

void WriteEventRoundRow(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, CLock* pLock) {
    CLock lock(pLock);
    CEvent* pEvent;
    CRound* pRound;
    if (!FindRound(pDb, nEventId, nRound, &lock, pEvent, pRound)) return;

    pPage->Printf("\t<tr>\n");
    pPage->Printf("\t\t<td class=\"eventsPageTime\"></td>\n");
    // Rounds count from 0 inside the program and from 1 on the page: event 12, round 0 shows as
    // "12-1". The links keep the stored number.
    pPage->Printf("\t\t<td class=\"eventsPageEventNumber\">%d-%d</td>\n", nEventId, nRound + 1);
    // Gender 1 and 2 have their own picture; every other value is shown as coed.
    const char* szGender = pEvent->m_nGender == 1 ? "genderFemale" : pEvent->m_nGender == 2 ? "genderMale" : "genderCoed";
    pPage->Printf("\t\t<td class=\"%s\">&nbsp;</td>\n", szGender);
    const char* szTitle = pEvent->m_szShortName[0] != '\0' ? pEvent->m_szShortName : pEvent->m_szName;
    pPage->Printf("\t\t<td class=\"eventsPageTitle\">%s</td>\n", HtmlEscape(szTitle).c_str());
    // Combined events show the round's own name, since each round is named separately. Events
    // without lanes stay blank. The rest show the first letter of the round kind, which the
    // section's legend spells out.
    std::string sType;
    if (pEvent->IsType(ET_COMBINED))
        sType = HtmlEscape(pRound->m_noteName.GetText(&lock));
    else if (!pEvent->IsType(kNoLaneMask))
        sType = std::string(1, GetRoundKindName(nRound, pEvent->m_nRounds, pEvent->m_nType)[0]);
    pPage->Printf("\t\t<td class=\"eventsPageRoundType\">%s</td>\n", sType.c_str());
    pPage->Printf("\t\t<td class=\"eventsPageCount\">%d-%d</td>\n", pRound->m_nCompetitors, 0);

    // A round seeded with its host has no buttons of its own but printing;
    // a host's results are printed by its children.
    bool bChild = pRound->m_nHostEventId != 0;
    // Writes one cell whether or not the button is shown, so that the columns stay aligned down
    // the table. The button writers share one signature, which lets them be passed in as plain
    // function pointers.
    auto writeCell = [&](void (*pfnWrite)(CDatabase*, CWebBuffer*, int, int, CLock*), bool bShown) {
        if (!bShown) {
            WriteEmptyCell(pPage);
            return;
        }
        pPage->Printf("\t\t<td>\n");
        pfnWrite(pDb, pPage, nEventId, nRound, &lock);
        pPage->Printf("\t\t</td>\n");
    };
    // These rows have one button cell fewer, eleven cells against twelve. They do not upset the
    // alignment of the others because kSections puts cross country and road races in tables of
    // their own.
    if (pEvent->IsType(kNoLaneMask)) {
        writeCell(WriteLabelsButton, !bChild);
    } else {
        writeCell(WriteSeedingButton, !bChild);
        writeCell(WriteHeatSheetButton, !bChild);
    }
    writeCell(WriteEnterResultsButton, !bChild);
    WriteEmptyCell(pPage);
    // The test differs from the other buttons: a child round keeps its printing button, while a
    // host loses it.
    writeCell(WritePrintResultsButton, pEvent->m_bCombinedHost == 0);
    WriteEmptyCell(pPage);
    pPage->Printf("\t</tr>\n");
}

void WriteEventsOverview(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock) {
    CLock lock(pLock);
    // Must come before any row is written: the rows show each round's competitor count, and the
    // seeding button takes its state from whether that count is above 0.
    pDb->RecountEntries(&lock);
    int nMissing = pDb->CountAthletesWithoutBibs(&lock);
    // A positive result is the number of athletes lacking a bib, while -2 selects the message that
    // bibs have not been assigned at all. Zero and other negative values give no warning. The
    // wording follows the number: "1 bib number has", "3 bib numbers have".
    if (nMissing > 0 || nMissing == -2) {
        pPage->Printf("\t<table cellpadding=\"2\" cellspacing=\"0\">\n");
        pPage->Printf("\t\t<tr>\n");
        pPage->Printf("\t\t\t<td><img src=\"Images/warning.jpg\" alt=\"warning\" /></td>\n");
        if (nMissing > 0)
            pPage->Printf("\t\t\t<td class=\"eventsPageWarning\"><font color=\"red\">%d bib number%s %s not been assigned!</font></td>\n",
                          nMissing, nMissing == 1 ? "" : "s", nMissing == 1 ? "has" : "have");
        else
            pPage->Printf("\t\t\t<td class=\"eventsPageWarning\"><font color=\"red\">Bib numbers have not been assigned!</font></td>\n");
        pPage->Printf("\t\t\t<td>");
        WriteHelpIcon(pPage, "Assign Bibs");
        pPage->Printf("</td>\n");
        pPage->Printf("\t\t\t<td>\n");
        WriteButton(pPage, 't', "Assign Bibs", "Bibs.html");
        pPage->Printf("\t\t\t</td>\n");
        pPage->Printf("\t\t</tr>\n");
        pPage->Printf("\t</table>\n");
    }
    for (const SSection& section : kSections) {
        // Declared inside the loop so that each section starts from an empty list and no rounds
        // carry over from the one before.
        CDataArray<SEventRound> aRounds;
        pDb->GetEventRoundList(aRounds, section.nMask, &lock);
        if (aRounds.GetSize() == 0) continue;
        WriteSubTitleBar(pPage, section.szTitle, section.szLegend, section.szHelpTopic);
        pPage->Printf("\t<table class=\"eventsPage\" cellpadding=\"1\" cellspacing=\"0\">\n");
        for (int i = 0; i < aRounds.GetSize(); i++) {
            const SEventRound* pEr = aRounds.GetAt(i);
            WriteEventRoundRow(pDb, pPage, pEr->m_nEventId, pEr->m_nRound, &lock);
        }
        pPage->Printf("\t</table>\n");
        pPage->Printf("\t<br>\n");
    }
}

namespace {

void WriteEventsPage(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, bool bSharedStyle, CLock* pLock) {
    pPage->Printf("<html>\n");
    pPage->Printf("<head>\n");
    pPage->Printf("<title>Lorvane Track & Field</title>\n");
    if (bSharedStyle) pPage->Printf("<link href=\"/main.css\" rel=\"stylesheet\" type=\"text/css\" />\n");
    // Printed through "%s" because the style text contains "width: 100%;", whose percent sign
    // would be read as a conversion if it were the format itself. The text opens the style element
    // and leaves it open for the button classes added below.
    pPage->Printf("%s", kEventsStyle);
    for (const char* p = kButtonCaps; *p != '\0'; p++) {
        // "%cl" is the conversion %c followed by a plain letter l. Each state gets two fixed
        // 8-pixel ends and a middle whose image repeats sideways, so a button can grow with its
        // caption.
        pPage->Printf(".button-%cl { background-image: url(Images/b_%cl.GIF); background-repeat: no-repeat; width: 8px; height: 22px; }\n", *p, *p);
        pPage->Printf(".button-%cc { background-image: url(Images/b_%cc.GIF); background-repeat: repeat-x; height: 22px; padding: 0px 4px; text-align: center; }\n", *p, *p);
        pPage->Printf(".button-%cr { background-image: url(Images/b_%cr.GIF); background-repeat: no-repeat; width: 8px; height: 22px; }\n", *p, *p);
    }
    // Closes the element opened at the start of kEventsStyle, so nothing but style rules may be
    // printed between the two.
    pPage->Printf("</style>\n");
    pPage->Printf("%s", kButtonScripts);
    pPage->Printf("</head>\n");
    pPage->Printf("<body>\n");
    WriteMeetHeader(pPage, pArgs, pMeet, pLock);
    WriteEventsOverview(pMeet, pPage, pLock);
    pPage->Printf("</body>\n");
    pPage->Printf("</html>\n");
}

// Answers the events hub, kept between requests.  The entry counts, the
// entrants' random draw and rounds made on first use are kept once per
// change of the meet: the page only reads.
const char* AnswerEventsPage(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, const char* szPage,
                             bool bSharedStyle) {
    // Held until the answer is complete, so the key is built and the page written under the same
    // shared lock. The writer receives this lock and passes it down rather than starting from
    // none.
    CLock lock(nullptr, -1, ELockMode::kShared);
    // The page path is part of the key because the two hub addresses differ in their style sheet
    // link; with one key, either could be answered with the other's page.
    return GetPageCache().Answer(
        lock, PageCacheKey(szPage, pArgs, pMeet), pPage,
        [&] {
            // Captures by reference, so it has to run before this function returns. The cast gives
            // the lambda the return type const char*, where a bare nullptr would make it
            // std::nullptr_t.
            WriteEventsPage(pPage, pArgs, pMeet, bSharedStyle, &lock);
            return static_cast<const char*>(nullptr);
        },
        EPageWriting::kOnlyReads);
}

}  // namespace

const char* OnGetEvents(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    return AnswerEventsPage(pPage, pArgs, pMeet, "/events.html", true);
}

const char* OnGetEvents2(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    return AnswerEventsPage(pPage, pArgs, pMeet, "/events2.html", false);
}

namespace {

const char* WriteEventsOverviewPage(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock);
    pPage->Printf("<html>\n");
    pPage->Printf("<head>\n");
    pPage->Printf("<title>Lorvane Track & Field</title>\n");
    pPage->Printf("<link href=\"/main.css\" rel=\"stylesheet\" type=\"text/css\" />\n");
    pPage->Printf("<style type=\"text/css\">\n");
    // Here the text is the format itself, so the percent sign is doubled to print "100%".
    pPage->Printf("table.main { width: 100%%; border: 1px solid #808080; margin-bottom: 6px; }\n");
    pPage->Printf("tr.title { background-color: #808080; }\n");
    pPage->Printf("td.title { color: #FFFFFF; font-weight: bold; font-size: 11pt; }\n");
    pPage->Printf("</style>\n");
    pPage->Printf("</head>\n");
    pPage->Printf("<body>\n");
    WriteMeetTitleBlock(pPage, pArgs, pMeet, &lock);
    // The rounds' titles give their competitor counts: counted as the meet
    // stands, not as some other page last counted them.
    pMeet->RecountEntries(&lock);
    // Only running and field events are listed, relays included through the running mask; the
    // other sections of the hub have no part here. Running rounds all come before field rounds.
    for (int nMask : {kRunningMask, kFieldMask}) {
        CDataArray<SEventRound> aRounds;
        pMeet->GetEventRoundList(aRounds, nMask, &lock);
        for (int i = 0; i < aRounds.GetSize(); i++)
            WriteOverviewRound(pMeet, pPage, *aRounds.GetAt(i), &lock);
    }
    pPage->Printf("</body>\n");
    pPage->Printf("</html>\n");
    return nullptr;
}

}  // namespace

const char* OnGetEventsOverview(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    // As on the hub, one shared lock covers both the key and the writing. The writer nests its own
    // lock in this one.
    CLock lock(nullptr, -1, ELockMode::kShared);
    // Writing lists the entries, which draws their random keys once per
    // change of the meet.
    return GetPageCache().Answer(
        lock, PageCacheKey("/EventsOverview.html", pArgs, pMeet), pPage,
        [&] { return WriteEventsOverviewPage(pPage, pArgs, pMeet, &lock); },
        EPageWriting::kReportsItsChanges);
}
