// The heat and flight sheets.  Widths are thousandths of an inch; the full
// width between the margins is 7500.
#include "reports/round_sheets.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/mark.h"
#include "core/shownmarks.h"
#include "reports/doc_base.h"
#include "reports/print_doc.h"

namespace {

// Flight sheets: rows per page, the name column, one attempt column.
constexpr int kFlightRows = 18;
constexpr int kNameWidth = 2250;
constexpr int kAttemptWidth = 570;
constexpr int kAttemptColumns = 7;
// Heat sheets: room a heat needs before it starts in a column.
constexpr int kHeatRoomLines = 10;
// Relay legs a sheet lists at most, and the legs line's room.
constexpr int kMaxRelayLegs = 8;
constexpr int kLegsLineSize = 512;
// Attempts a horizontal flight sheet shows per row.
constexpr int kShownAttempts = 6;

const char* const kUnat = "UNAT";
const char* const kUnattached = "Unattached";

// The abbreviation of the athlete's team, or "UNAT" when it has none.
const char* TeamAbbrev(CDatabase* pMeet, const CAthlete& athlete, CLock* pLock) {
    const CTeam* pTeam = pMeet->GetTeam(athlete.m_nTeamId, pLock);
    return pTeam != nullptr ? pTeam->m_szAbbrev : kUnat;
}

// The highest lane or position used in the heat or flight, -1 when none.
int HighestPosition(CDatabase* pMeet, int nEventId, int nRound, int nHeat, CLock* pLock) {
    CDataArray<CResult*> aRows;
    pMeet->GetRoundResults(aRows, nEventId, nRound, nHeat, pLock);
    int nHighest = -1;
    for (int i = 0; i < aRows.GetSize(); ++i)
        nHighest = std::max(nHighest, static_cast<int>((*aRows.GetAt(i))->m_nLane));
    return nHighest;
}

// A title too long for its line keeps the round's name after the event's
// name when it is cut.
void KeepRoundName(CDatabase* pMeet, int nEventId, const char* szName, CDocBase& doc, CLock* pLock) {
    if (const CEvent* pEvent = pMeet->GetEvent(nEventId, pLock))
        doc.KeepEndOfNextTextAfter(szName, pEvent->m_szName);
}

// The rows of one heat or flight that have a lane or position, in its
// order (rows sharing one in the round's order).
std::vector<CResult*> RowsByPosition(CDatabase* pMeet, int nEventId, int nRound, int nHeat, CLock* pLock) {
    CDataArray<CResult*> aRows;
    pMeet->GetRoundResults(aRows, nEventId, nRound, nHeat, pLock);
    std::vector<CResult*> aByPosition;
    for (int i = 0; i < aRows.GetSize(); ++i)
        if ((*aRows.GetAt(i))->m_nLane >= 0) aByPosition.push_back(*aRows.GetAt(i));
    std::stable_sort(aByPosition.begin(), aByPosition.end(),
                     [](const CResult* a, const CResult* b) { return a->m_nLane < b->m_nLane; });
    return aByPosition;
}

// The opening of both heat sheets; returns the column width.
int StartHeatSheet(CDatabase* pMeet, int nEventId, int nRound, int nColumns, CDocBase& doc, CLock* pLock) {
    char szName[CDatabase::kEventNameSize];
    pMeet->GetEventName(nEventId, nRound, szName, pLock);
    doc.StartPage(true);
    doc.SetScale(1.0);
    doc.PrintMeetHeader(*pMeet);
    KeepRoundName(pMeet, nEventId, szName, doc, pLock);
    doc.PrintTitleLine("%s", szName);
    doc.SelectBodyFont();
    doc.SetScale(1.25);
    doc.SetColumns(nColumns);
    return doc.m_nColumnWidth;
}

// A heat's heading, kept in one column with the heat.
void StartHeat(int nHeat, int nHeats, int nWidth, CDocBase& doc) {
    if (!doc.HasRoom(kHeatRoomLines)) doc.NextColumn();
    doc.NewLine();
    doc.SelectBodyBoldFont();
    doc.DrawText(nWidth, kAlignCentre, "Heat %d of %d", nHeat + 1, nHeats);
    doc.NewLine();
    doc.SelectBodyFont();
}

// The heavy rule that closes a heat.
void EndHeat(int nWidth, CDocBase& doc) {
    doc.SetBorder(kBorderTop);
    doc.DrawText(nWidth, kAlignLeft, "%s", "");
    doc.SetBorder(0);
    doc.NewLine();
}

// Draws a heat sheet: each heat's lanes through the row writer.
template <class RowWriter>
void PrintHeatSheet(CDatabase* pMeet, int nEventId, int nRound, int nColumns, CDocBase& doc, CLock* pLock,
                    RowWriter writeRow) {
    CLock lock(pLock, -1);
    CEvent* pEvent = pMeet->GetEvent(nEventId, &lock);
    if (pEvent == nullptr || nRound < 0 || nRound >= pEvent->m_nRounds) return;
    const int nColumnWidth = StartHeatSheet(pMeet, nEventId, nRound, nColumns, doc, &lock);
    const int nWidth = nColumnWidth - 250;
    const int nHeats = pMeet->GetNextHeatNumber(nEventId, nRound, &lock);
    for (int h = 0; h < nHeats; ++h) {
        StartHeat(h, nHeats, nWidth, doc);
        // The heat's rows by lane: the loop follows the rows, never the
        // event's lane count.  Two rows in one lane both print: no sheet
        // leaves a seeded competitor out.
        for (CResult* pRow : RowsByPosition(pMeet, nEventId, nRound, h, &lock))
            writeRow(*pEvent, *pRow, pRow->m_nLane, nColumnWidth, nWidth, &lock);
        EndHeat(nWidth, doc);
    }
    doc.EndPage();
}

// ---- Flight sheets ---------------------------------------------------------

// The heading row's attempt cells and the second line's attempt cells.
struct SFlightSheetKind {
    void (*pHeading)(CDocBase& doc, CLock* pLock);
    void (*pAttempts)(CDocBase& doc, const CEvent& event, CResult* pRow, CLock* pLock);
};

void VerticalHeading(CDocBase& doc, CLock* /*pLock*/) {
    doc.DrawText(kNameWidth, kAlignCentre, "O-Make     X-Miss     P-Pass");
    doc.SelectBodyFont();
    doc.SetBorder(kBorderLeft | kBorderTop);
    for (int i = 0; i < kAttemptColumns; ++i) doc.DrawText(kAttemptWidth, kAlignLeft, "%s", "");
    doc.DrawText(kAttemptWidth, kAlignCentre, "Best");
    doc.SetBorder(kBorderLeft | kBorderRight | kBorderTop);
    doc.DrawText(kAttemptWidth, kAlignCentre, "Place");
}

void VerticalAttempts(CDocBase& doc, const CEvent& /*event*/, CResult* /*pRow*/, CLock* /*pLock*/) {
    // Each attempt column split into three boxes, one per try at a bar.
    for (int i = 0; i < kAttemptColumns; ++i) {
        doc.SetBorder(kBorderLeft);
        doc.DrawText(kAttemptWidth / 3, kAlignLeft, "%s", "");
        doc.SetBorder(kBorderLeft);
        doc.DrawText(kAttemptWidth / 3, kAlignLeft, "%s", "");
        doc.DrawText(kAttemptWidth / 3, kAlignLeft, "%s", "");
    }
}

void HorizontalHeading(CDocBase& doc, CLock* pLock) {
    doc.DrawText(kNameWidth, kAlignCentre, "Distance     F-Foul     P-Pass");
    doc.SetBorder(kBorderLeft | kBorderTop);
    HDocFont hFont = doc.CreateFont("Times New Roman", 140, kFontBold, pLock);
    doc.SelectFont(hFont);
    const char* const aszHeadings[] = {"Attempt 1", "Attempt 2", "Attempt 3", "",
                                       "Attempt 4", "Attempt 5", "Attempt 6", "Best"};
    for (const char* sz : aszHeadings) doc.DrawText(kAttemptWidth, kAlignCentre, "%s", sz);
    doc.SetBorder(kBorderLeft | kBorderRight | kBorderTop);
    doc.DrawText(kAttemptWidth, kAlignCentre, "Place");
    // The made font is never deleted while selected.
    doc.SelectBodyFont();
    doc.DeleteFont(hFont, pLock);
}

void HorizontalAttempts(CDocBase& doc, const CEvent& event, CResult* pRow, CLock* pLock) {
    doc.SetBorder(kBorderLeft);
    // Columns 1-3 hold attempts 1-3, column 4 stays empty (the turn to the
    // finalists), columns 5-7 attempts 4-6.
    for (int nColumn = 0; nColumn < kAttemptColumns; ++nColumn) {
        std::string sMark;
        const int nAttempt = nColumn < 3 ? nColumn : nColumn - 1;
        // The sheet makes the row's empty attempt slots.
        if (pRow != nullptr && nColumn != 3 && nAttempt < kShownAttempts)
            sMark = EventMarkText(
                event, AttemptOfRound(ET_HORIZONTAL, GrownMarkAt(pRow->m_aAttempts, nAttempt, pLock)));
        doc.DrawText(kAttemptWidth, kAlignCentre, "%s", sMark.c_str());
    }
}

// One row of a flight sheet: the competitor at a position (null for an
// empty position), and the position's number (0: a blank row beyond the
// numbered positions).
struct SFlightSlot {
    CResult* pRow;
    int nNumber;
};

// A flight's rows, sorted by position, as the sheet's rows: each position
// up to the last one used, empty or with every row that holds it (two rows
// at one position both print: no sheet leaves a seeded competitor out).
std::vector<SFlightSlot> FlightSlots(const std::vector<CResult*>& aByPosition) {
    std::vector<SFlightSlot> aSlots;
    int nPositions = 0;  // positions 0 .. nPositions - 1 have their slots
    for (CResult* pRow : aByPosition) {
        while (nPositions < pRow->m_nLane) aSlots.push_back({nullptr, ++nPositions});
        if (pRow->m_nLane == nPositions) ++nPositions;
        aSlots.push_back({pRow, pRow->m_nLane + 1});
    }
    return aSlots;
}

// Row i of a flight's pages: its slot, or past them an empty position while
// the event's lane count numbers it, else a blank row.
SFlightSlot FlightSlotAt(const std::vector<SFlightSlot>& aSlots, int i, int nLanes) {
    if (i < static_cast<int>(aSlots.size())) return aSlots[static_cast<size_t>(i)];
    const int nLastPosition = aSlots.empty() ? 0 : aSlots.back().nNumber;
    const int nNumber = nLastPosition + (i - static_cast<int>(aSlots.size())) + 1;
    return {nullptr, nNumber <= nLanes ? nNumber : 0};
}

// One competitor row: the name line with its heavy boxes and the line of
// team, bib, seed mark and attempt boxes.
void PrintFlightRow(CDatabase* pMeet, const CEvent& event, const SFlightSlot& slot, const SFlightSheetKind& kind,
                    CDocBase& doc, CLock* pLock) {
    CResult* pRow = slot.pRow;
    CAthlete* pAthlete = nullptr;
    doc.SetBorder(kBorderTop);
    if (slot.nNumber == 0) {
        doc.DrawText(kNameWidth, kAlignLeft, "%s", "");
    } else {
        if (pRow != nullptr) pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, pLock);
        if (pAthlete != nullptr)
            doc.DrawText(kNameWidth, kAlignLeft, "%d) %s %s", slot.nNumber, pAthlete->m_szFirstName,
                         pAthlete->m_szLastName);
        else
            doc.DrawText(kNameWidth, kAlignLeft, "%d)", slot.nNumber);
    }
    doc.SetBorder(kBorderLeft | kBorderTop);
    for (int c = 0; c < kAttemptColumns + 1; ++c) doc.DrawText(kAttemptWidth, kAlignLeft, "%s", "");
    doc.SetBorder(kBorderLeft | kBorderRight | kBorderTop);
    doc.DrawText(kAttemptWidth, kAlignLeft, "%s", "");
    doc.NewLine();
    doc.SetBorder(0);

    if (pAthlete != nullptr) {
        doc.DrawText(750, kAlignLeft, "%s", TeamAbbrev(pMeet, *pAthlete, pLock));
        doc.DrawText(750, kAlignLeft, "%s", pAthlete->m_szBib);
        doc.DrawText(750, kAlignLeft, "%s", EventMarkText(event, pRow->m_markSeed).c_str());
    } else {
        doc.DrawText(kNameWidth, kAlignLeft, "%s", "");
    }
    kind.pAttempts(doc, event, pAthlete != nullptr ? pRow : nullptr, pLock);
    doc.SetBorder(kBorderLeft);
    doc.DrawText(kAttemptWidth, kAlignLeft, "%s", "");
    doc.SetBorder(kBorderLeft | kBorderRight);
    doc.DrawText(kAttemptWidth, kAlignLeft, "%s", "");
    doc.NewLine();
}

// The lines for the officials under a flight's rows.
void PrintOfficialsLines(CDocBase& doc) {
    doc.SetBorder(kBorderTop);
    doc.DrawText(kNameWidth + (kAttemptColumns + 2) * kAttemptWidth, kAlignLeft, "%s", "");
    doc.NewLine();
    doc.SetBorder(kBorderBottom);
    doc.SelectSubtitleFont();
    doc.DrawText(5000, kAlignLeft, "Official's Name");
    doc.SetBorder(0);
    doc.SetScale(1.0);
    doc.SelectSmallFont();
    doc.NewLine();
    doc.NewLine();
    doc.SelectSubtitleFont();
    doc.DrawText(5200, kAlignLeft, "%s", "");
    doc.DrawText(2000, kAlignLeft, "Time Event");
    doc.NewLine();
    doc.SetScale(1.25);
    doc.SetBorder(kBorderBottom);
    doc.DrawText(5000, kAlignLeft, "Official's Signature");
    doc.SetBorder(0);
    doc.DrawText(200, kAlignLeft, "%s", "");
    doc.SetBorder(kBorderBottom);
    doc.DrawText(2000, kAlignLeft, "Completed");
}

void PrintFlightSheet(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock,
                      const SFlightSheetKind& kind) {
    CLock lock(pLock, -1);
    CEvent* pEvent = pMeet->GetEvent(nEventId, &lock);
    if (pEvent == nullptr || nRound < 0 || nRound >= pEvent->m_nRounds) return;
    char szName[CDatabase::kEventNameSize];
    pMeet->GetEventName(nEventId, nRound, szName, &lock);
    const int nFlights = pMeet->GetNextHeatNumber(nEventId, nRound, &lock);
    // Each flight's rows by position, from one pass over the round.
    const CDataArray<CResult*> aRows = pMeet->GetRoundResults(nEventId, nRound, -1, &lock);
    std::vector<std::vector<CResult*>> aByFlight(static_cast<size_t>(std::max(nFlights, 0)));
    for (int i = 0; i < aRows.GetSize(); ++i) {
        CResult* pRow = *aRows.GetAt(i);
        if (pRow->m_nHeat < 0 || pRow->m_nHeat >= nFlights || pRow->m_nLane < 0) continue;
        aByFlight[static_cast<size_t>(pRow->m_nHeat)].push_back(pRow);
    }
    // Every flight prints as many pages as the fullest one needs.
    int nMostRows = HighestPosition(pMeet, nEventId, nRound, -1, &lock) + 1;
    std::vector<std::vector<SFlightSlot>> aFlights;
    for (std::vector<CResult*>& aByPosition : aByFlight) {
        std::stable_sort(aByPosition.begin(), aByPosition.end(),
                         [](const CResult* a, const CResult* b) { return a->m_nLane < b->m_nLane; });
        aFlights.push_back(FlightSlots(aByPosition));
        nMostRows = std::max(nMostRows, static_cast<int>(aFlights.back().size()));
    }
    const int nPages = std::max(1, (nMostRows + kFlightRows - 1) / kFlightRows);
    for (int f = 0; f < nFlights; ++f) {
        const std::vector<SFlightSlot>& aSlots = aFlights[static_cast<size_t>(f)];
        // An empty flight prints its empty forms only while there are no
        // more flights than rows (or the one flight of an unseeded round):
        // a damaged flight number of 999 must not print a thousand flights
        // of them.
        if (aSlots.empty() && f >= std::max(aRows.GetSize(), 1)) continue;
        for (int p = 0; p < nPages; ++p) {
            doc.StartPage(true);
            doc.SetScale(1.0);
            doc.SetBorder(0);
            doc.PrintMeetHeader(*pMeet);
            KeepRoundName(pMeet, nEventId, szName, doc, pLock);
            doc.PrintTitleLine("%s", szName);
            doc.SelectBodyBoldFont();
            doc.SetScale(1.25);
            doc.DrawText(kNameWidth, kAlignLeft, "EVENT #%d", nEventId);
            doc.CarriageReturn();
            const int nFull = doc.m_nRight - doc.m_nLeft;
            if (nPages == 1)
                doc.DrawText(nFull, kAlignCentre, "Flight %d of %d", f + 1, nFlights);
            else
                doc.DrawText(nFull, kAlignCentre, "Flight %d of %d (Page %d of %d)", f + 1, nFlights, p + 1,
                             nPages);
            doc.NewLine();
            kind.pHeading(doc, &lock);
            doc.NewLine();
            for (int r = 0; r < kFlightRows; ++r)
                PrintFlightRow(pMeet, *pEvent, FlightSlotAt(aSlots, p * kFlightRows + r, pEvent->m_nLanes), kind,
                               doc, &lock);
            PrintOfficialsLines(doc);
            doc.EndPage();
        }
    }
}

}  // namespace

void PrintTrackHeatSheet(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock) {
    PrintHeatSheet(pMeet, nEventId, nRound, 3, doc, pLock,
                   [&](const CEvent& event, CResult& row, int l, int nColumnWidth, int nWidth,
                       CLock* pRowLock) {
                       CAthlete* pAthlete = pMeet->GetAthlete(row.m_nAthleteId, pRowLock);
                       if (pAthlete == nullptr) return;
                       const std::string sSeed = EventMarkText(event, row.m_markSeed);
                       doc.SetBorder(kBorderTop);
                       doc.DrawText(nWidth, kAlignLeft, "%d) %s %s", l + 1, pAthlete->m_szFirstName,
                                    pAthlete->m_szLastName);
                       doc.NewLine();
                       doc.SetBorder(0);
                       doc.DrawText(500, kAlignLeft, "%s", TeamAbbrev(pMeet, *pAthlete, pRowLock));
                       doc.DrawText(750, kAlignRight, "%s", sSeed.c_str());
                       // A light line to write the time on.
                       doc.SetBorder(kBorderLightBottom);
                       doc.DrawText(nColumnWidth - 1500, kAlignLeft, "%s", "");
                       doc.SetBorder(0);
                       doc.SetScale(0.1);
                       doc.NewLine();
                       doc.SetScale(1.25);
                       doc.NewLine();
                   });
}

void PrintRelayHeatSheet(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock) {
    PrintHeatSheet(pMeet, nEventId, nRound, 2, doc, pLock,
                   [&](const CEvent& event, CResult& row, int l, int, int nWidth, CLock* pRowLock) {
                       const CRelayTeam* pRelay = pMeet->GetRelayTeam(row.m_nRelayTeamId, pRowLock);
                       if (pRelay == nullptr) return;
                       const CTeam* pTeam = pMeet->GetTeam(pRelay->m_nTeamId, pRowLock);
                       doc.SetBorder(kBorderTop);
                       doc.KeepEndOfNextText(2);
                       doc.DrawText(nWidth, kAlignLeft, "%d) %s %c", l + 1,
                                    pTeam != nullptr ? pTeam->m_szName : kUnattached, pRelay->m_cLetter);
                       doc.NewLine();
                       doc.SetBorder(0);
                       char szLegs[kLegsLineSize] = "";
                       int nUsed = 0;
                       const int nLegs = std::clamp(static_cast<int>(event.m_nRelayLegs), 1, kMaxRelayLegs);
                       for (int i = 0; i < nLegs; ++i) {
                           const CAthlete* pAthlete = pMeet->GetAthlete(pRelay->m_anMembers[i], pRowLock);
                           if (pAthlete == nullptr || nUsed >= kLegsLineSize - 1) continue;
                           const int n = snprintf(szLegs + nUsed, sizeof(szLegs) - nUsed, "%s%s %s",
                                                  nUsed == 0 ? "  " : ", ", pAthlete->m_szFirstName,
                                                  pAthlete->m_szLastName);
                           nUsed = std::min(nUsed + std::max(n, 0), kLegsLineSize - 1);
                       }
                       doc.DrawText(nWidth, kAlignLeft, "%s", szLegs);
                       doc.NewLine();
                   });
}

void PrintVerticalFlightSheet(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock) {
    PrintFlightSheet(pMeet, nEventId, nRound, doc, pLock,
                     SFlightSheetKind{VerticalHeading, VerticalAttempts});
}

void PrintHorizontalFlightSheet(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock) {
    PrintFlightSheet(pMeet, nEventId, nRound, doc, pLock,
                     SFlightSheetKind{HorizontalHeading, HorizontalAttempts});
}

namespace {

using SheetWriter = void (*)(CDatabase*, int, int, CDocBase&, CLock*);

// The first of the bits running, relay, vertical, horizontal that is set
// chooses the sheet; null when none is.
SheetWriter ChooseSheet(int nBits) {
    if (nBits & ET_RUNNING) return PrintTrackHeatSheet;
    if (nBits & ET_RELAY) return PrintRelayHeatSheet;
    if (nBits & ET_VERTICAL) return PrintVerticalFlightSheet;
    if (nBits & ET_HORIZONTAL) return PrintHorizontalFlightSheet;
    return nullptr;
}

}  // namespace

void PrintMultiEventSheet(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock) {
    CLock lock(pLock, -1);
    CEvent* pEvent = pMeet->GetEvent(nEventId, &lock);
    if (pEvent == nullptr) return;
    const CRound* pRound = pEvent->GetRound(nRound, &lock);
    if (pRound == nullptr) return;
    if (SheetWriter pWrite = ChooseSheet(pRound->m_nPartType)) pWrite(pMeet, nEventId, nRound, doc, &lock);
}

void PrintRoundSheet(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock) {
    if (pMeet == nullptr) return;
    CLock lock(pLock, -1);
    const CEvent* pEvent = pMeet->GetEvent(nEventId, &lock);
    if (pEvent == nullptr || nRound < 0 || nRound >= pEvent->m_nRounds) return;
    if (SheetWriter pWrite = ChooseSheet(pEvent->m_nType))
        pWrite(pMeet, nEventId, nRound, doc, &lock);
    else if (pEvent->IsType(ET_COMBINED))
        PrintMultiEventSheet(pMeet, nEventId, nRound, doc, &lock);
}

SPrintJob PrintRoundSheetJob(CDatabase* pMeet, int nEventId, int nRound, CLock* pLock) {
    if (pMeet == nullptr) return {};
    CLock lock(pLock, -1);
    char szName[CDatabase::kEventNameSize];
    pMeet->GetEventName(nEventId, nRound, szName, &lock);
    char szTitle[kDocTextSize];
    snprintf(szTitle, sizeof(szTitle), "Field Sheet: %s", szName);
    return DrawPrintJob(szTitle, [&](CDocBase& doc) { PrintRoundSheet(pMeet, nEventId, nRound, doc, &lock); });
}
