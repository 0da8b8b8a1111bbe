// Judge's places form and its store.
#include "pages/operations/judges_places.h"

#include <strings.h>

#include "core/database.h"
#include "core/mark.h"
#include "core/roundentryindex.h"
#include "core/shownmarks.h"
#include "core/team.h"
#include "core/textutil.h"
#include "rules/keptscoring.h"
#include "rules/roundscoring.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// A mark of a round of kind nKind (RoundTypeBits) in an output unit.  One
// of another kind (a height series an older page kept as a long jump's
// trial or result) reads "(Invalid)", as the entry pages show a mark they
// cannot read: the official sees what to put right.  Empty where the unit
// does not apply.
void WriteMarkText(CWebBuffer* pPage, const CMark& mark, int nOutputType, int nKind, bool bAttempt) {
    if (!IsMarkOfRound(nKind, mark, bAttempt)) {
        pPage->Printf("(Invalid)");
        return;
    }
    // A mark of the right kind with no text in this unit gives an empty string here, so a blank
    // cell and "(Invalid)" tell the official two different things.
    AppendHtmlEscaped(pPage, MarkTextIn(mark, nOutputType, 0).c_str());
}

// Thirteen is the width of a field event's row: ten cells up to the gap after the team, then
// English, a gap and Metric. The page writes this row above and below the competitors, and both
// buttons submit the one form.
void WriteSaveRow(CWebBuffer* pPage) {
    pPage->Printf("<tr><td colspan=\"13\" align=\"center\"><input type=\"submit\" value=\"Save\" /></td></tr>\n");
}

void WriteEmptyRow(CWebBuffer* pPage) { pPage->Printf("<tr><td colspan=\"13\">&nbsp;</td></tr>\n"); }

// Writes the headings in the same cell order as WriteCompetitorRow, so a column added or moved in
// one must change in the other. The seventh cell has no word of its own: in a vertical event it
// holds the bar heights, each in a "field" cell of the same fixed width as the attempts below,
// which keeps a height above its attempts.
void WriteTitleRow(CWebBuffer* pPage, CRound* pRound, int nKind) {
    pPage->Printf(
        "<tr><td>JD</td><td class=\"blank\"></td><td>Overall</td><td class=\"blank\"></td><td>Athlete</td>"
        "<td class=\"blank\"></td><td>");
    if (nKind & ET_VERTICAL) {
        pPage->Printf("<table><tr>");
        const CDataArray<CMark>* pHeights = pRound->m_aMarkLists.GetAt(0);
        // The list of heights can be null, which the loop condition tests each time round; the
        // heading then holds an empty inner table.
        for (int i = 0; pHeights && i < pHeights->GetSize(); ++i) {
            pPage->Printf("<td class=\"field\">");
            WriteMarkText(pPage, *pHeights->GetAt(i), kMarkEnglish, nKind, false);
            pPage->Printf("<br />");
            WriteMarkText(pPage, *pHeights->GetAt(i), kMarkMetric, nKind, false);
            pPage->Printf("</td>");
        }
        pPage->Printf("</tr></table>");
    }
    pPage->Printf("</td><td class=\"blank\"></td><td>&nbsp;Team</td><td class=\"blank\"></td>");
    // The last columns depend on the kind: a race has one time cell, other kinds show the result
    // in both units. WriteCompetitorRow makes the same choice for its result.
    if (nKind & (ET_RUNNING | ET_RELAY))
        pPage->Printf("<td colspan=\"4\">Time</td></tr>\n");
    else
        pPage->Printf("<td>English</td><td class=\"blank\"></td><td>Metric</td></tr>\n");
}

// Writes one row with a box named "jd" and the athlete's id, for example jd57, which is the name
// OnPostJD takes apart again to find the row.
void WriteCompetitorRow(CWebBuffer* pPage, CDatabase* pMeet, const CResult* pRow, int nKind, CLock* pLock) {
    const CAthlete* pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, pLock);
    // A row whose athlete is not found gets no box, so saving the form sends nothing for it and
    // its stored judge's place stays as it was.
    if (!pAthlete) {
        pPage->Printf("<tr><td colspan=\"13\">(Error)</td></tr>\n");
        return;
    }
    // An empty box for no judge's place.
    pPage->Printf("<tr><td><input type=\"text\" name=\"jd%d\" size=\"3\" value=\"%.0d\" /></td>",
                  pAthlete->m_nId, pRow->m_nJudgePlace);
    // A precision of zero prints nothing for the number 0, and the second argument drops the dot
    // with it: place 3 reads "3." and an unplaced row leaves the cell empty.
    pPage->Printf("<td class=\"blank\"></td><td>%.0d%s</td><td class=\"blank\"></td><td>", pRow->m_nPlace,
                  pRow->m_nPlace ? "." : "");
    AppendHtmlEscaped(pPage, pAthlete->m_szFirstName);
    pPage->Printf(" ");
    AppendHtmlEscaped(pPage, pAthlete->m_szLastName);
    pPage->Printf("</td><td class=\"blank\"></td><td>");
    // Only field events list attempts, but the cell around them is written for each kind, so the
    // team and the result stay under their headings.
    if (nKind & (ET_VERTICAL | ET_HORIZONTAL)) {
        pPage->Printf("<table><tr>");
        for (int i = 0; i < pRow->m_aAttempts.GetSize(); ++i) {
            const CMark& attempt = *pRow->m_aAttempts.GetAt(i);
            pPage->Printf("<td class=\"field\">");
            // At the bars an attempt is a height series with a single text. A jump's or throw's
            // attempt is a distance and is written twice, English above metric.
            if (nKind & ET_VERTICAL) {
                WriteMarkText(pPage, attempt, kMarkHeight, nKind, true);
            } else {
                WriteMarkText(pPage, attempt, kMarkEnglish, nKind, true);
                pPage->Printf("<br />");
                WriteMarkText(pPage, attempt, kMarkMetric, nKind, true);
            }
            pPage->Printf("</td>");
        }
        pPage->Printf("</tr></table>");
    }
    pPage->Printf("</td><td class=\"blank\"></td><td>&nbsp;");
    // The team is null for an unattached athlete, and TeamAbbrevText turns that into "UNAT", so no
    // test is needed here.
    const CTeam* pTeam = FindCompetitorTeam(pMeet, pAthlete->m_nTeamId, pLock);
    AppendHtmlEscaped(pPage, TeamAbbrevText(pTeam));
    pPage->Printf("</td><td class=\"blank\"></td>");
    if (nKind & (ET_RUNNING | ET_RELAY)) {
        pPage->Printf("<td colspan=\"4\">");
        // A disqualification hides the stored mark from the form but does not change it.
        if (pRow->m_nDisqualified)
            pPage->Printf("DQ");
        else
            WriteMarkText(pPage, pRow->m_markResult, kMarkTime, nKind, false);
        pPage->Printf("</td></tr>\n");
    } else if (pRow->m_nDisqualified) {
        // Both unit cells get the word, which keeps the row at its full thirteen columns.
        pPage->Printf("<td>DQ</td><td class=\"blank\"></td><td>DQ</td></tr>\n");
    } else {
        pPage->Printf("<td>");
        WriteMarkText(pPage, pRow->m_markResult, kMarkEnglish, nKind, false);
        pPage->Printf("</td><td class=\"blank\"></td><td>");
        WriteMarkText(pPage, pRow->m_markResult, kMarkMetric, nKind, false);
        pPage->Printf("</td></tr>\n");
    }
}

}  // namespace

namespace {

// Returns null once the page is written, or a redirect target before any of it is.
const char* WriteJudgesPlacesPage(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock);
    const int nEventId = GetIntArg(pArgs, "eventid", 0);
    // A missing argument becomes -1 rather than 0, because 0 is the index of the first round and
    // would pick a real one.
    const int nRound = GetIntArg(pArgs, "roundid", -1);
    CEvent* pEvent = pMeet->GetEvent(nEventId, &lock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, &lock) : nullptr;
    // Without an event pRound stays null, so this one test covers both a missing event and a
    // missing round.
    if (!pRound) return "error.html?error=Event+or+Round+ID+not+found.";

    // Scoring comes before the rows are written: its list sets their order, and each row then
    // shows its m_nPlace.
    CDataArray<CResult*> aRows = ScoreRound(pMeet, nEventId, nRound, &lock);
    const int nKind = RoundTypeBits(*pEvent, *pRound);
    char szName[CDatabase::kEventNameSize];
    pMeet->GetEventName(nEventId, nRound, szName, &lock);

    // The two hidden fields send the event and round back with the boxes, and OnPostJD looks the
    // round up again from them.
    pPage->Printf(
        "<html>\n<head>\n<title>Lorvane Track & Field</title>\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"/main.css\" />\n"
        "<style type=\"text/css\">\ntd.blank { width: 15px; }\ntd.field { width: 100px; }\n</style>\n"
        "</head>\n<body>\n<form method=\"post\" action=\"JD.html\">\n"
        "<input type=\"hidden\" name=\"eventid\" value=\"%d\" />\n"
        "<input type=\"hidden\" name=\"roundid\" value=\"%d\" />\n"
        "<table align=\"center\">\n<tr><td colspan=\"13\" align=\"center\"><font size=\"5\">",
        nEventId, nRound);
    AppendHtmlEscaped(pPage, szName);
    pPage->Printf("</font></td></tr>\n");
    WriteEmptyRow(pPage);
    WriteSaveRow(pPage);
    WriteEmptyRow(pPage);
    WriteTitleRow(pPage, pRound, nKind);
    pPage->Printf("<tr><td colspan=\"13\"><hr /></td></tr>\n");
    for (int i = 0; i < aRows.GetSize(); ++i) WriteCompetitorRow(pPage, pMeet, *aRows.GetAt(i), nKind, &lock);
    WriteEmptyRow(pPage);
    WriteSaveRow(pPage);
    pPage->Printf("</table>\n</form>\n</body>\n</html>\n");
    return nullptr;
}

}  // namespace

const char* OnGetJD(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // The round's places are kept once per change: it only reads, in a
    // shared hold.
    return GetPageCache().Answer(
        lock, PageCacheKey("/JD.html", pArgs, pMeet), pPage,
        [&] { return WriteJudgesPlacesPage(pPage, pArgs, pMeet, &lock); }, EPageWriting::kOnlyReads);
}

// Stores the boxes under a lock of its own that does not ask for shared mode, unlike the form's. A
// row whose box is not in the request keeps its judge's place.
const char* OnPostJD(CWebBuffer* /*pPage*/, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    const int nEventId = GetIntArg(pArgs, "eventid", 0);
    const int nRound = GetIntArg(pArgs, "roundid", -1);
    CEvent* pEvent = pMeet->GetEvent(nEventId, &lock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, &lock) : nullptr;
    if (!pRound) {
        lock.DeclareChangesNoted();  // none made
        return "Error.html?error=Event+Not+Found.";
    }
    // The places alter this round's placing alone, unless the round takes
    // part in a combined seeding: then the submit says nothing.
    if (!InCombinedSeeding(*pEvent, *pRound)) {
        // The change is noted first and only then declared as fully noted; both happen before the
        // loop below alters a row.
        NoteRoundChange(pRound);
        lock.DeclareChangesNoted();
    }

    // Built once before the loop, so each box finds its row by athlete id without a new search
    // through the round.
    const CRoundEntryIndex index(pMeet, nEventId, nRound, &lock);
    for (int i = 0; i < pArgs->GetCount(); ++i) {
        const char* szName = pArgs->GetName(i);
        // The prefix is compared without regard to case, and eventid and roundid fall out here.
        // For jd57 the text after the prefix gives athlete 57.
        if (strncasecmp(szName, "jd", 2) != 0) continue;
        CResult* pRow = index.Find(TextToInt(szName + 2));
        // An id with no row in this round is passed over, such as an athlete taken out after the
        // form was opened.
        if (!pRow) continue;
        // A place below 1 is no place: placing has no room for it.
        const int nPlace = TextToInt(pArgs->GetValue(i));
        // Zero is stored rather than skipped, so a box that no longer holds a positive number
        // removes the earlier place: 3 stores 3, while -2 stores 0.
        pRow->m_nJudgePlace = nPlace > 0 ? nPlace : 0;
    }
    GetApp().SetModified();
    return "Events.html";
}
