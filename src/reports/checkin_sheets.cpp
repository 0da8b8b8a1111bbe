/*
 * Draws paper lists on which a clerk ticks off the entrants of each chosen round. The job function
 * hands a document to the page loop, which gives every round its own page and calls the round
 * function to fill the columns. That function sorts the entries, draws the heading and repeats it
 * whenever a column is full. Font, scale, border and column count are state kept in the shared
 * document, so each step sets what it needs before drawing.
 */
#include "reports/checkin_sheets.h"

#include "core/database.h"
#include "reports/doc_base.h"
#include "reports/print_doc.h"

namespace {

constexpr int kColumns = 3;

}  // namespace

void PrintCheckInHeading(CDocBase& doc, const char* szHeading, const char* szEventName) {
    doc.SetScale(1.1);
    doc.SelectBodyBoldFont();
    // An empty text serves as a spacer. It is drawn before the border is switched on, so the rule
    // starts 250 in, under the heading alone.
    doc.DrawText(250, kAlignLeft, "%s", "");
    doc.SetBorder(kBorderBottom);
    doc.SelectSubtitleFont();
    doc.KeepEndOfNextTextAfter(szHeading, szEventName);
    doc.DrawText(2300, kAlignCentre, "%s", szHeading);
    doc.SetBorder(0);
    doc.NewLine();
    doc.SelectBodyFont();
    doc.SetScale(1.1);
    // The label's centre is 200 + 600 / 2 = 500, the same as that of the tick line in the rows
    // below, 250 + 500 / 2.
    doc.DrawText(200, kAlignLeft, "%s", "");
    doc.DrawText(600, kAlignCentre, "%s", "Check in");
}

void PrintCheckInRound(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock) {
    CLock lock(pLock, -1);
    CEvent* pEvent = pMeet->GetEvent(nEventId, &lock);
    if (pEvent == nullptr || pEvent->GetRound(nRound, &lock) == nullptr) return;
    CDataArray<CEntry*> aEntries = pMeet->GetEventEntries(nEventId, nRound, &lock);
    // Leaves before the heading is drawn, so an empty round adds nothing to its page.
    if (aEntries.GetSize() == 0) return;
    aEntries.Sort(CompareRelayOrAthlete, pMeet, &lock);
    char szHeading[CDatabase::kEventNameSize];
    pMeet->GetEventName(nEventId, nRound, szHeading, &lock);
    PrintCheckInHeading(doc, szHeading, pEvent->m_szName);
    const bool bRelay = pEvent->IsType(ET_RELAY);
    for (int i = 0; i < aEntries.GetSize(); i++) {
        const CEntry* pEntry = *aEntries.GetAt(i);
        char szText[kDocTextSize];
        if (bRelay) {
            const CRelayTeam* pRelay = pMeet->GetRelayTeam(pEntry->m_nRelayTeamId, &lock);
            // An entry whose relay or athlete is gone is skipped before the room check, so it
            // takes no line and starts no column. A relay without a team is kept, as in
            // "Unattached B".
            if (pRelay == nullptr) continue;
            const CTeam* pTeam = pMeet->GetTeam(pRelay->m_nTeamId, &lock);
            snprintf(szText, sizeof(szText), "%s %c", pTeam != nullptr ? pTeam->m_szName : "Unattached",
                     pRelay->m_cLetter);
        } else {
            const CAthlete* pAthlete = pMeet->GetAthlete(pEntry->m_nOwnerId, &lock);
            if (pAthlete == nullptr) continue;
            snprintf(szText, sizeof(szText), "%s, %s", pAthlete->m_szLastName, pAthlete->m_szFirstName);
        }
        if (!doc.HasRoom(1)) {
            doc.NextColumn();
            PrintCheckInHeading(doc, szHeading, pEvent->m_szName);
        }
        // The heading ends on its "Check in" line, so each row moves down before it draws.
        doc.NewLine();
        doc.DrawText(250, kAlignLeft, "%s", "");
        doc.SetBorder(kBorderLightBottom);
        doc.DrawText(500, kAlignCentre, "%s", "");
        doc.SetBorder(0);
        doc.DrawText(250, kAlignLeft, "%s", "");
        // A relay's letter stays when its team's name is cut.
        if (bRelay) doc.KeepEndOfNextText(2);
        doc.DrawText(1300, kAlignLeft, "%s", szText);
    }
}

void PrintCheckInSheets(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CDocBase& doc, CLock* pLock) {
    CLock lock(pLock, -1);
    for (const SEventRound& item : aRounds) {
        doc.StartPage(true);
        doc.SetColumns(1);
        // The previous round left three columns and a scale of 1.1, so both are reset for the
        // header to span the page. Three columns return just before the list.
        doc.SetScale(1.0);
        doc.PrintMeetHeader(*pMeet);
        doc.PrintHeadingLine("%s", "Check in Sheets");
        doc.SelectBodyFont();
        doc.NewLine();
        doc.NewLine();
        doc.SetColumns(kColumns);
        PrintCheckInRound(pMeet, item.m_nEventId, item.m_nRound, doc, &lock);
        doc.EndPage();
    }
}

SPrintJob PrintCheckInSheetsJob(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CLock* pLock) {
    return DrawPrintJob("Check in Sheets", [&](CDocBase& doc) { PrintCheckInSheets(pMeet, aRounds, doc, pLock); });
}
