// The results-entry grid: its page, its data and the store of one cell.
#include "pages/operations/grid_entry.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/bestmark.h"
#include "core/comparators.h"
#include "core/database.h"
#include "core/lock.h"
#include "core/mark.h"
#include "core/shownmarks.h"
#include "core/textutil.h"
#include "pages/operations/grid_editor_js.h"
#include "pages/operations/grid_page_js.h"
#include "rules/keptscoring.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// Serves the results-entry grid in three ways: an HTML page with blank cells, the marks that fill
// those cells as a script-readable list, and a post that stores one cell. Each request resolves
// its event round first, then works on that round's stored rows under one lock. Page and list both
// sort the rows in place and walk them for one heat in the same order, because cells and marks are
// paired by line number alone. A post answers with the heat's whole list after a successful store,
// or with an error text. The two GET routes go through the page cache, while a post works directly
// on the meet.
constexpr const char kNoRound[] = "error.html?error=Event+or+Round+ID+not+found.";

// Marks longer than this are cut.
constexpr int kMaxMarkText = 63;

// Heat buttons per row of the heat selector.
constexpr int kHeatButtonsPerRow = 20;

// The event round a grid request is about, with the kind and wind flag
// that decide its layout.  For a combined event both are the round's own.
struct SGridRound {
    // Both pointers are filled by FindGridRound. After a failed lookup pEvent can be set while
    // pRound is null, so callers go by the returned bool.
    CEvent* pEvent = nullptr;
    CRound* pRound = nullptr;
    int nKind = 0;
    bool bWind = false;

    // Relays count as timed too, but HasHeatWind asks for ET_RUNNING alone, so a relay round has
    // no wind line.
    bool IsTimed() const { return (nKind & (ET_RUNNING | ET_RELAY)) != 0; }
    bool IsHorizontal() const { return (nKind & ET_HORIZONTAL) != 0; }
    bool IsVertical() const { return (nKind & ET_VERTICAL) != 0; }
    // A running event with wind: one wind per heat, on grid line 0.
    bool HasHeatWind() const { return (nKind & ET_RUNNING) != 0 && bWind; }
    // A horizontal field event with wind: a wind line under each athlete.
    bool HasWindLines() const { return IsHorizontal() && bWind; }
};

// Kind and wind are filled only when both event and round exist; after false they still hold their
// defaults and must not be used to choose a layout.
bool FindGridRound(CDatabase* pDb, int nEventId, int nRound, CLock* pLock, SGridRound& grid) {
    grid.pEvent = pDb->GetEvent(nEventId, pLock);
    grid.pRound = grid.pEvent != nullptr ? grid.pEvent->GetRound(nRound, pLock) : nullptr;
    if (grid.pRound == nullptr) return false;
    grid.nKind = RoundTypeBits(*grid.pEvent, *grid.pRound);
    grid.bWind = RoundHasWind(*grid.pEvent, *grid.pRound);
    return true;
}

// The round's attempts (6 while none are set).
int AttemptCount(const CRound& round) {
    // A count of zero or less means none were set. A larger count is capped at kGridMaxCol + 1,
    // since columns run from 0 to kGridMaxCol, the range StoreEnteredMark accepts.
    if (round.m_nAttempts <= 0) return CEvent::kDefaultAttempts;
    return round.m_nAttempts > kGridMaxCol + 1 ? kGridMaxCol + 1 : round.m_nAttempts;
}

// The heights of every flight: the round's header list, read without
// making it.
const CDataArray<CMark>* Heights(const CRound& round) { return round.m_aMarkLists.GetAt(0); }

// A round without a height list counts as zero heights, so loops bounded by this count never touch
// the null list. The cap is the same as for attempts.
int HeightCount(const CRound& round) {
    const CDataArray<CMark>* pHeights = Heights(round);
    const int nCount = pHeights ? pHeights->GetSize() : 0;
    return nCount > kGridMaxCol + 1 ? kGridMaxCol + 1 : nCount;
}

// The columns of every grid line: heights, attempts, or none for races.
int ColumnCount(const SGridRound& grid) {
    // The data list and the buildArrays call both take their width from here, so the script's
    // arrays and the sent columns stay equally long.
    if (grid.IsVertical()) return HeightCount(*grid.pRound);
    if (grid.IsHorizontal()) return AttemptCount(*grid.pRound);
    return 0;
}

// A zero athlete id marks a relay entry, which is then known by its relay team's id.
int CompetitorId(const CResult& row) { return row.m_nAthleteId != 0 ? row.m_nAthleteId : row.m_nRelayTeamId; }

// Every source other than kMarkSourceTyped goes to the script as an automatic mark.
bool IsTyped(const CMark& mark) { return mark.m_nSource == kMarkSourceTyped; }

// The heat a page shows: heat 0 when the round has fewer than two heats.
int ShownHeat(CDatabase* pDb, int nEventId, int nRound, int nHeat, int* pnHeats, CLock* pLock) {
    // The next free heat number serves as the heat count, as heats are numbered from 0: with heats
    // 0, 1 and 2 it is 3.
    const int nHeats = pDb->GetNextHeatNumber(nEventId, nRound, pLock);
    if (pnHeats) *pnHeats = nHeats;
    return nHeats < 2 ? 0 : nHeat;
}

// The arguments every grid route reads.
struct SGridArgs {
    // A request that leaves out its sort or heat gets the same values as these defaults: lane
    // order and the first heat.
    int nEventId = 0;
    int nRound = -1;
    int nView = 2;
    int nSort = 1;
    int nHeat = 0;
    SGridRound grid;
};

// Reads the arguments and finds the round; false when the request must be
// redirected.  A view of 1 or 2 is kept in the event; any other view is
// used as 2.  Cross-country and road races are refused: their rows are the
// finish order, which the grid's sorting would destroy.
bool ReadGridArgs(CWebParams* pArgs, CDatabase* pDb, CLock* pLock, SGridArgs& args) {
    args.nEventId = GetIntArg(pArgs, "eventid", 0);
    args.nRound = GetIntArg(pArgs, "roundid", -1);
    if (!FindGridRound(pDb, args.nEventId, args.nRound, pLock, args.grid)) return false;
    CEvent* pEvent = args.grid.pEvent;
    // This refusal comes before the view is kept, so a refused request leaves the event's unit as
    // it was.
    if (pEvent->IsType(kFinishLineRace)) return false;
    if (pArgs->Get("view") != nullptr) {
        args.nView = GetIntArg(pArgs, "view", 2);
        if (args.nView == kMarkEnglish || args.nView == kMarkMetric) {
            // Only a real change of unit is written. Asking again for the same view neither needs
            // the exclusive hold nor marks the meet as modified.
            if (pEvent->m_nMeasure != args.nView) {
                // The GET routes begin in a shared hold, so the exclusive one must be secured
                // before the event is written.
                CLock::RequireExclusive();
                pEvent->m_nMeasure = args.nView;
                GetApp().SetModified();
                CLock::NoteContentChange();  // also when asked for by a kept page
            }
        } else {
            args.nView = kMarkMetric;
        }
    } else {
        // Without a view argument the event's kept unit decides, and any kept value other than
        // English is shown as metric.
        args.nView = pEvent->m_nMeasure == kMarkEnglish ? kMarkEnglish : kMarkMetric;
    }
    args.nSort = GetIntArg(pArgs, "sort", 1);
    args.nHeat = GetIntArg(pArgs, "heat", 0);
    return true;
}

// Sorts the round's rows in place by the grid's sort; marks the meet
// modified, and changed, when the order changed.  (Runs in an exclusive
// hold: the pages that sort are written in one.)
void SortRows(CDatabase* pDb, CRound* pRound, int nSort, CLock* pLock) {
    // Sort 1 orders by heat and lane, sort 2 by athlete name. Any other number gives no
    // comparator, and the rows stay in their stored order.
    CDataArray<CResult>::Comparator pCompare = nSort == 1   ? CompareResultByHeatLaneDirect
                                               : nSort == 2 ? CompareEntryByAthleteName
                                                            : nullptr;
    if (pCompare == nullptr) return;
    // The row pointers are remembered so that a real move can be told from a sort that changed
    // nothing. This relies on Sort moving the pointers and not the rows' contents.
    std::vector<const CResult*> aBefore;
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) aBefore.push_back(pRound->m_aResults.GetAt(i));
    pRound->m_aResults.Sort(pCompare, pDb, pLock);
    // One moved row is enough to report the change. With A, B, C sorted to A, C, B the loop stops
    // at index 1.
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i)
        if (pRound->m_aResults.GetAt(i) != aBefore[static_cast<size_t>(i)]) {
            GetApp().SetModified();
            CLock::NoteContentChange();
            return;
        }
}

// The grid posts English marks as feet-inches.quarter ("17-1.2" is
// 17' 1 1/2"); the mark parser reads digits after the point as hundredths
// of an inch.  Rewrites that one form as hundredths ("17-1.50") and leaves
// every other text as it is.
void GridEnglishToHundredths(char* szText, size_t nSize) {
    // Works on the first dash and the first point. For "17-1.2" they are at 2 and 4, the quarter
    // digit is '2', and "50" is written from index 5, giving "17-1.50".
    const char* pDash = strchr(szText, '-');
    const char* pPoint = strchr(szText, '.');
    // There must be at least one character of feet before the dash, and the point must come after
    // it; a plain "5.25" or a text starting with a dash is left alone.
    if (pDash == nullptr || pDash == szText || pPoint == nullptr || pPoint < pDash) return;
    for (const char* p = szText; p < pDash; ++p)
        if (!isdigit(static_cast<unsigned char>(*p))) return;
    // The inches need at least one digit, so "17-.2" is not rewritten.
    if (pPoint == pDash + 1) return;
    for (const char* p = pDash + 1; p < pPoint; ++p)
        if (!isdigit(static_cast<unsigned char>(*p))) return;
    const char cQuarter = pPoint[1];
    // Exactly one digit from 0 to 3 may follow the point, so "17-1.25" already counts as
    // hundredths. If the text ends at the point, the first test fails and the character beyond the
    // terminator is never read.
    if (cQuarter < '0' || cQuarter > '3' || pPoint[2] != 0) return;
    const size_t nAt = static_cast<size_t>(pPoint - szText) + 1;
    // Two digits and the terminator need three bytes from nAt on; without that room the text is
    // left unchanged.
    if (nAt + 3 > nSize) return;
    // Quarters 0 to 3 become 00, 25, 50 and 75. The two-digit format matters for zero, which must
    // be written as "00".
    snprintf(szText + nAt, nSize - nAt, "%02d", (cQuarter - '0') * 25);
}

}  // namespace

// ---- the store ---------------------------------------------------------

int StoreEnteredMark(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, int nHeat,
                     const char* szMark, int nPrecision, int nId, int nCol, int nType, CLock* pLock) {
    CLock lock(pLock, -1);
    SGridRound grid;
    // Each refusal in this method writes an error text and returns 1 before any mark is assigned.
    // A return of 0 means the mark was stored and nothing was written to the page, so the caller
    // can add the new data.
    if (!FindGridRound(pDb, nEventId, nRound, &lock, grid)) {
        pPage->Printf("Error: Event or Round ID not found");
        return 1;
    }
    // Column -1 is the final cell and 0 to kGridMaxCol are attempts or heights. ElementAt makes
    // missing slots, so this range also limits how far a posted column can lengthen a row's list.
    if (nCol < -1 || nCol > kGridMaxCol) {
        pPage->Printf("Error: Col out of range");
        return 1;
    }
    // The test relies on kMarkEnglish being the lowest and kMarkWind the highest of the mark
    // types.
    if (nType < kMarkEnglish || nType > kMarkWind) {
        pPage->Printf("Error: Type out of range");
        return 1;
    }

    char szText[kMaxMarkText + 1];
    // A null mark is taken as an empty text, and a long one is cut to fit the buffer with its
    // terminator.
    CopyFixedText(szText, szMark ? szMark : "", sizeof(szText));
    // The rewrite has to come before the readability check and the parse, so that both see the
    // text in hundredths.
    if (nType == kMarkEnglish) GridEnglishToHundredths(szText, sizeof(szText));
    // The posted precision matters for times only; every other type is checked and parsed with
    // mode 0.
    const int nMode = nType == kMarkTime ? nPrecision : 0;
    // A text that does not read is refused, never kept as a mark.
    if (!IsReadableMarkText(szText, nType, nMode)) {
        pPage->Printf("Error: Unreadable mark, not stored");
        return 1;
    }
    CMark mark;
    mark.Parse(szText, nType, nMode, 0);

    // In a race with wind the reading belongs to the whole heat, so the posted id and column play
    // no part and the mark goes to the slot of nHeat.
    if (nType == kMarkWind && grid.HasHeatWind()) {
        // The heat must exist already, because ElementAt would otherwise make a wind slot for a
        // heat without rows.
        if (nHeat < 0 || nHeat >= pDb->GetNextHeatNumber(nEventId, nRound, &lock)) {
            pPage->Printf("Error: Heat out of range");
            return 1;
        }
        *grid.pRound->m_aHeatWinds.ElementAt(nHeat, &lock) = mark;
    } else {
        CResult* pRow = pDb->FindRoundEntry(nEventId, nRound, nId, &lock);
        if (pRow == nullptr) {
            pPage->Printf("Error: Athlete Seed not found");
            return 1;
        }
        // If the athlete was moved to another heat after the page was drawn, the posted heat no
        // longer matches, and the mark is refused instead of landing in a heat the user is not
        // looking at.
        if (pRow->m_nHeat != nHeat) {
            pPage->Printf("Error: Athlete not in heat");
            return 1;
        }
        // The final cell of a row. An empty text clears the typed source as well, so the result is
        // shown as automatic again.
        if (nCol == -1 && nType != kMarkWind) {
            pRow->m_markResult = mark;
            // A typed final is the official's: the timing reader leaves it.
            pRow->m_markResult.m_nSource = szText[0] != 0 ? kMarkSourceTyped : kMarkSourceNone;
        } else if (nCol == -1) {
            // A wind in the final column is the wind of the row's result, kept apart from the
            // winds of the single attempts.
            pRow->m_markWind = mark;
        } else if (nType != kMarkWind) {
            CMark* pAttempt = pRow->m_aAttempts.ElementAt(nCol, &lock);
            // The comparison must come before the assignment overwrites the old attempt. Posting
            // an unchanged attempt again then leaves a typed final alone, as FollowSeries is not
            // called.
            const bool bChanged = !pAttempt->IsSameAs(mark);
            *pAttempt = mark;
            // The row's result follows its changed series; a final typed
            // over the series stands until the series changes.
            if (bChanged) FollowSeries(grid.nKind, *grid.pRound, pRow);
        } else {
            *pRow->m_aAttemptWinds.ElementAt(nCol, &lock) = mark;
        }
    }
    // The events page shows the round done once its last mark is in.
    pDb->UpdateCombinedRoundDone(nEventId, nRound, &lock);
    GetApp().SetModified();
    GetApp().RefreshScoreBoard(nEventId, nRound);
    return 0;
}

// ---- grid data ---------------------------------------------------------

namespace {

// Opens the next element of the list.
void OpenElement(CWebBuffer* pPage, bool& bFirst) {
    // The first call opens the list itself, later calls add the separating comma.
    // WriteEnterResultsData reads the flag at the end to learn whether a list was opened at all.
    pPage->Printf(bFirst ? "[ {" : ", {");
    bFirst = false;
}

// Writes the fields shared by mark lines and wind lines and ends with a comma inside the open
// brace. The caller must add aCols and close the element.
void WriteElementHead(CWebBuffer* pPage, int nType, const char* szValue, bool bAuto, int nPrecision, int nId) {
    pPage->Printf(
        " iFinalMarkType: %d, sFinalMarkValue: '%s', bFinalMarkAuto: %s, iFinalMarkPrecision: %d, iId: %d,", nType,
        szValue, JsonBool(bAuto), nPrecision, nId);
}

// The comma depends on the column number, so columns have to be written in order from 0. The best
// flag is sent as false for each of them.
void WriteColumn(CWebBuffer* pPage, int nCol, int nType, const CMark& mark) {
    if (nCol > 0) pPage->Printf(", ");
    pPage->Printf("{ ");
    pPage->Printf(" iType: %d, sValue: '%s', bAuto: %s, bBest: %s", nType, MarkTextIn(mark, nType, 0).c_str(),
                  JsonBool(!IsTyped(mark)), JsonBool(false));
    pPage->Printf("} ");
}

}  // namespace

// The position of an element in the list is its grid line, so the order here must match the line
// numbers the page gives its cells: a heat wind first, then each row, with an athlete's winds
// directly after the marks. Changing the order on one side alone would put marks into the wrong
// cells.
void WriteEnterResultsData(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, int nSort, int nView,
                           int nHeat, CLock* pLock) {
    CLock lock(pLock, -1);
    SGridRound grid;
    if (!FindGridRound(pDb, nEventId, nRound, &lock, grid)) {
        pPage->Printf("[]");
        return;
    }
    CRound* pRound = grid.pRound;
    // The final of a field event is sent in the viewed unit, even for vertical events, whose
    // columns hold height marks.
    const int nFinalType = grid.IsTimed() ? kMarkTime : nView;
    bool bFirst = true;
    char szValue[kMarkTextSize];

    if (grid.HasHeatWind()) {
        // A heat without a wind yet reads as empty; reading makes nothing.
        const CMark wind = MarkAt(&pRound->m_aHeatWinds, nHeat);
        wind.Format(szValue, 0, 0);
        pPage->Printf(
            "[ {iFinalMarkType: %d, sFinalMarkValue: '%s', bFinalMarkAuto: %s, iFinalMarkPrecision: %d, iId: %d, "
            "aCols: []}",
            kMarkWind, szValue, JsonBool(!IsTyped(wind)), 0, nHeat);
        // The literal above has already opened the list, so the next element must start with a
        // comma.
        bFirst = false;
    }

    // Sorted as for the page, so that a list requested with the same sort lists the rows in the
    // order their cells were drawn.
    SortRows(pDb, pRound, nSort, &lock);

    const int nCols = ColumnCount(grid);
    const int nColType = grid.IsVertical() ? kMarkHeight : nView;
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        CResult* pRow = pRound->m_aResults.GetAt(i);
        if (pRow->m_nHeat != nHeat) continue;
        const int nId = CompetitorId(*pRow);
        // A result whose value is below 1 goes out with precision -1 in place of its digit count.
        const CMark& result = pRow->m_markResult;
        OpenElement(pPage, bFirst);
        // A mark kept in a unit the cell does not show (a height series as a
        // jump's result) is left empty, never "Invalid Request.".
        WriteElementHead(pPage, nFinalType, MarkTextIn(result, nFinalType, 0).c_str(), !IsTyped(result),
                         result.m_nValue >= 1 ? result.m_nDigits : -1, nId);
        // The loop below dereferences every attempt slot without a null test, so all slots up to
        // the last column must exist first. The guard keeps races from asking for column -1.
        if (nCols > 0) GrownMarkAt(pRow->m_aAttempts, nCols - 1, &lock);  // the row's empty slots made
        pPage->Printf(" aCols: [");
        for (int c = 0; c < nCols; ++c) WriteColumn(pPage, c, nColType, *pRow->m_aAttempts.GetAt(c));
        pPage->Printf("] }");

        if (grid.HasWindLines()) {
            OpenElement(pPage, bFirst);
            WriteElementHead(pPage, kMarkWind, pRow->m_markWind.Format(szValue, kMarkWind, 0),
                             !IsTyped(pRow->m_markWind), -1, nId);
            pPage->Printf(" aCols: [");
            // Winds are read through MarkAt, which gives an empty mark for a missing slot, so
            // unlike the attempts they need no slots made beforehand.
            for (int c = 0; c < nCols; ++c) WriteColumn(pPage, c, kMarkWind, MarkAt(&pRow->m_aAttemptWinds, c));
            pPage->Printf("] }");
        }
    }
    // If no element was opened, the opening bracket is still missing and the whole empty list is
    // written here.
    pPage->Printf(bFirst ? "[]" : "]");
}

// ---- the page's body ---------------------------------------------------

namespace {

constexpr const char* kSpacerCell = "<td width='15'></td>";

// A click sets the named script variable, iSort or iView, and reloads the page. WriteGridPage
// declares both variables in the page's head.
void WriteRadio(CWebBuffer* pPage, const char* szName, int nValue, const char* szId, const char* szLabel,
                bool bChecked, const char* szVariable) {
    pPage->Printf(
        "\t\t\t\t<input type='radio' name='%s' value='%d' id='%s'%s onclick='%s = %d; reloadPage();' /><label "
        "for='%s'>%s</label>\n",
        szName, nValue, szId, bChecked ? " checked" : "", szVariable, nValue, szId, szLabel);
}

void WriteHeatSelector(CWebBuffer* pPage, const SGridRound& grid, int nEventId, int nRound, int nSort, int nView,
                       int nHeats) {
    const int nKind = grid.nKind;
    pPage->Printf("<tr><td>&nbsp;</td></tr>\n");
    pPage->Printf("<tr><td>\n");
    WriteSubTitleBar(pPage, nKind == ET_HORIZONTAL || nKind == ET_VERTICAL ? "Select Flight" : "Select Heat", "",
                     "");
    pPage->Printf("</td></tr>\n");
    pPage->Printf("<tr><td><table cellpadding='0' cellspacing='2'>\n<tr>\n");
    // Captions count from 1 while the link carries the heat from 0, so the button "3" asks for
    // heat=2. View and sort are carried along, so changing heat keeps the settings.
    for (int h = 0; h < nHeats; ++h) {
        // Heat 0 is left out because the first table row is already open; a new row starts at h =
        // 20, 40 and so on.
        if (h > 0 && h % kHeatButtonsPerRow == 0) pPage->Printf("</tr>\n<tr>\n");
        char szLabel[16];
        snprintf(szLabel, sizeof(szLabel), "%d", h + 1);
        char szUrl[160];
        snprintf(szUrl, sizeof(szUrl), "/newenterresults.html?eventid=%d&roundid=%d&view=%d&sort=%d&heat=%d",
                 nEventId, nRound, nView, nSort, h);
        pPage->Printf("<td>\n");
        WriteButton(pPage, 't', szLabel, szUrl);
        pPage->Printf("</td>\n");
    }
    pPage->Printf("</tr>\n</table></td></tr>\n");
}

// Appends one cell by asking for the element just past the end. The text is copied and may be a
// temporary, but only the pointer of szAlign is kept, so it must outlive the array; the callers
// pass literals.
SHeaderCell* AddHeaderCell(CDataArray<SHeaderCell>& aCells, const char* szText, const char* szAlign,
                           int nWidth = 0, CLock* pLock = nullptr) {
    SHeaderCell* pCell = aCells.ElementAt(aCells.GetSize(), pLock);
    CopyFixedText(pCell->m_szText, szText, sizeof(pCell->m_szText));
    pCell->m_szAlign = szAlign;
    pCell->m_nWidth = nWidth;
    return pCell;
}

// An editable cell: its div with the grid line and column it opens.
void WriteCellDiv(CWebBuffer* pPage, const std::string& sId, const char* szClass, int nLine, int nCol,
                  const char* szContent = "&nbsp;") {
    pPage->Printf("<div id='%s' class='editable %s' onClick='editMe(%d, %d);'>%s</div>", sId.c_str(), szClass, nLine,
                  nCol, szContent);
}

// Gives "id12col3" for id 12 and column 3. Without a column the suffix is left out, as in
// "final12".
std::string CellId(const char* szPrefix, int nId, int nCol = -1) {
    std::string s = szPrefix + std::to_string(nId);
    if (nCol >= 0) s += "col" + std::to_string(nCol);
    return s;
}

}  // namespace

void WriteEnterResultsPage(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, int nSort, int nView,
                           int nHeat, CLock* pLock) {
    CLock lock(pLock, -1);
    SGridRound grid;
    if (!FindGridRound(pDb, nEventId, nRound, &lock, grid)) return;
    WriteMeetHeader(pPage, nullptr, pDb, &lock);
    pPage->Printf("<table cellpadding='0' cellspacing='0'>\n");
    // This call must come before the heat table: it replaces nHeat with the heat to show, which is
    // 0 in a round with fewer than two heats.
    WriteEnterResultsHeader(pDb, pPage, grid.pEvent, nRound, nSort, nView, &nHeat, &lock);
    // The rows must be in their final order before the table numbers its lines from them.
    SortRows(pDb, grid.pRound, nSort, &lock);
    // A negative heat can remain when the round has several heats. The page then shows the
    // settings and the heat selector without a table.
    if (nHeat >= 0) {
        pPage->Printf("<tr><td>&nbsp;</td></tr>\n");
        WriteEnterResultsHeatTable(pPage, pDb, grid.pEvent, nRound, nHeat, nView, &lock);
    }
    pPage->Printf("</table>\n");
}

// pnHeat must not be null: it brings in the requested heat and takes back the heat to show.
void WriteEnterResultsHeader(CDatabase* pDb, CWebBuffer* pPage, CEvent* pEvent, int nRound, int nSort,
                             int nView, int* pnHeat, CLock* pLock) {
    CLock lock(pLock, -1);
    SGridRound grid;
    if (!FindGridRound(pDb, pEvent->m_nId, nRound, &lock, grid)) return;
    const int nKind = grid.nKind;

    char szName[CDatabase::kEventNameSize];
    pDb->GetEventName(pEvent->m_nId, nRound, szName, &lock);
    pPage->Printf("<tr><td>\n<h1>");
    AppendHtmlEscaped(pPage, szName);
    pPage->Printf("&nbsp;&nbsp;");
    static const struct {
        int nBit;
        const char* szTopic;
    } kHelpTopics[] = {
        {ET_RUNNING, "Enter Results- Running"},
        {ET_HORIZONTAL, "Enter Results- Field Distand"},
        {ET_VERTICAL, "Enter Results- Field Height"},
        {ET_RELAY, "Enter Results- Relay"},
    };
    // Each bit is tested on its own, so a kind with several of these bits gets one icon for each.
    for (const auto& help : kHelpTopics)
        if (nKind & help.nBit) WriteHelpIcon(pPage, help.szTopic);
    pPage->Printf("</h1>\n</td></tr>\n");

    pPage->Printf("<tr><td>\n");
    WriteSubTitleBar(pPage, "Settings", "", "");
    pPage->Printf("</td></tr>\n<tr><td>\n\t<table>\n\t\t<tr>\n");
    pPage->Printf("\t\t\t<td><fieldset><legend>Sort</legend>\n");
    WriteRadio(pPage, "sort", 1, "rLane", "Lane", nSort == 1, "iSort");
    WriteRadio(pPage, "sort", 2, "rName", "Name", nSort == 2, "iSort");
    pPage->Printf("\t\t\t</fieldset></td>\n");
    // The kind is compared whole here, while IsHorizontal and IsVertical test a single bit. A kind
    // with a further bit set is therefore offered no View choice.
    if (nKind == ET_HORIZONTAL || nKind == ET_VERTICAL) {
        pPage->Printf("\t\t\t<td><fieldset><legend>View</legend>\n");
        WriteRadio(pPage, "view", kMarkEnglish, "rEnglish", "English", nView == kMarkEnglish, "iView");
        WriteRadio(pPage, "view", kMarkMetric, "rMetric", "Metric", nView == kMarkMetric, "iView");
        pPage->Printf("\t\t\t</fieldset></td>\n");
    }
    if (nKind == ET_HORIZONTAL) {
        pPage->Printf(
            "\t\t\t<td><fieldset><legend>Attempts</legend>\n\t\t\t\t<input type='text' name='attempts' "
            "id='tAttempts' size='6' value='%d' />\n\t\t\t</fieldset></td>\n",
            AttemptCount(*grid.pRound));
    }
    pPage->Printf("\t\t</tr>\n\t</table>\n</td></tr>\n");

    int nHeats = 0;
    *pnHeat = ShownHeat(pDb, pEvent->m_nId, nRound, *pnHeat, &nHeats, &lock);
    // The limit of two matches ShownHeat, which sends every round with fewer heats to heat 0 and
    // leaves nothing to select.
    if (nHeats >= 2) WriteHeatSelector(pPage, grid, pEvent->m_nId, nRound, nSort, nView, nHeats);
}

void WriteEnterResultsHeatTable(CWebBuffer* pPage, CDatabase* pDb, CEvent* pEvent, int nRound, int nHeat,
                                int nView, CLock* pLock) {
    CLock lock(pLock, -1);
    SGridRound grid;
    if (!FindGridRound(pDb, pEvent->m_nId, nRound, &lock, grid)) return;
    pPage->Printf("<tr><td><table cellpadding='0' cellspacing='0'>\n");
    WriteEnterResultsHeatHeader(pPage, pDb, pEvent, nRound, nHeat, nView, &lock);

    // Collects the ids in line order for the script. Heat 1 with a heat wind and athletes 12 and
    // 15 gives "[ 1, 12, 15]"; without the wind it is "[ 12, 15]".
    std::string sIds = "[";
    int nLine = 0;
    if (grid.HasHeatWind()) {
        sIds += " " + std::to_string(nHeat);
        nLine = 1;
    }
    for (int i = 0; i < grid.pRound->m_aResults.GetSize(); ++i) {
        const CResult* pRow = grid.pRound->m_aResults.GetAt(i);
        if (pRow->m_nHeat != nHeat) continue;
        WriteEnterResultsAthleteRow(pPage, pDb, pEvent, nRound, pRow, nLine++, &lock);
        // A length of 1 means that only the bracket has been written, so no comma is due. An
        // athlete is listed once, even where a wind line gives the row two grid lines.
        sIds += (sIds.size() == 1 ? " " : ", ") + std::to_string(CompetitorId(*pRow));
    }
    sIds += "]";
    pPage->Printf("</table></td></tr>\n");
    pPage->Printf("<script type='text/javascript'>\n");
    pPage->Printf("buildArrays(%s, %d);\n", sIds.c_str(), ColumnCount(grid));
    pPage->Printf("</script>\n");
}

void WriteEnterResultsHeatHeader(CWebBuffer* pPage, CDatabase* pDb, CEvent* pEvent, int nRound, int nHeat,
                                 int nView, CLock* pLock) {
    CLock lock(pLock, -1);
    SGridRound grid;
    if (!FindGridRound(pDb, pEvent->m_nId, nRound, &lock, grid)) return;
    CDataArray<SHeaderCell> aCells;
    char szTitle[32];
    snprintf(szTitle, sizeof(szTitle), "%s %d", grid.IsTimed() ? "Heat" : "Flight", nHeat + 1);
    if (grid.IsTimed()) {
        if (grid.HasHeatWind()) {
            AddHeaderCell(aCells, "Wind:&nbsp;", "right");
            char szWind[160];
            snprintf(szWind, sizeof(szWind),
                     "<div id='wind%d' class='editable wind' onClick='editMe(%d, %d);'>&nbsp;</div>", nHeat, 0, -1);
            AddHeaderCell(aCells, szWind, "left");
        } else {
            AddHeaderCell(aCells, "", nullptr);
        }
    } else if (grid.IsHorizontal()) {
        // One numbered cell stands over each attempt column, and the blank 30-wide cell after them
        // stands over the gap before the final.
        for (int c = 0; c < AttemptCount(*grid.pRound); ++c)
            AddHeaderCell(aCells, std::to_string(c + 1).c_str(), "center");
        AddHeaderCell(aCells, "", nullptr, 30);
    } else if (grid.IsVertical()) {
        const CDataArray<CMark>* pHeights = Heights(*grid.pRound);
        // HeightCount is 0 when the list is null, so pHeights is only dereferenced when it exists.
        for (int c = 0; c < HeightCount(*grid.pRound); ++c) {
            char szHeight[kMarkTextSize];
            pHeights->GetAt(c)->FormatHtml(szHeight, nView);
            AddHeaderCell(aCells, szHeight, "center");
        }
        AddHeaderCell(aCells, "<input type='button' value='Edit Heights' />", "right", 30);
    }
    // The span of five covers lane, gap, name, gap and team in the athlete rows. The narrow cell
    // written after the title stands over the next gap.
    WriteEnterResultsTitleRow(pPage, szTitle, 5, aCells, &lock);
}

// Title and cell texts are written as ready HTML, since callers pass entities, an edit div and a
// button. A zero width or span and an empty alignment leave their attribute out.
void WriteEnterResultsTitleRow(CWebBuffer* pPage, const char* szTitle, int nColSpan,
                               const CDataArray<SHeaderCell>& aCells, CLock* /*pLock*/) {
    pPage->Printf("\t\t<tr>\n");
    pPage->Printf("\t\t\t<td class='titleSubBig' colspan='%d'>&nbsp;&nbsp;%s</td>\n", nColSpan, szTitle);
    pPage->Printf("\t\t\t<td class='titleSubMid'></td>\n");
    for (int i = 0; i < aCells.GetSize(); ++i) {
        const SHeaderCell* pCell = aCells.GetAt(i);
        pPage->Printf("\t\t\t<td class='titleSubSmallCol'");
        if (pCell->m_nWidth) pPage->Printf(" width='%d'", pCell->m_nWidth);
        if (pCell->m_nColSpan) pPage->Printf(" colSpan='%d'", pCell->m_nColSpan);
        if (pCell->m_szAlign && pCell->m_szAlign[0]) pPage->Printf(" align='%s'", pCell->m_szAlign);
        pPage->Printf(">%s</td>\n", pCell->m_szText[0] ? pCell->m_szText : "&nbsp;");
    }
    pPage->Printf("\t\t</tr>\n");
}

// nLine counts athletes, after a heat wind if there is one. It is not yet the grid line where
// every athlete takes two lines.
void WriteEnterResultsAthleteRow(CWebBuffer* pPage, CDatabase* pDb, CEvent* pEvent, int nRound,
                                 const CResult* pRow, int nLine, CLock* pLock) {
    CLock lock(pLock, -1);
    SGridRound grid;
    if (!FindGridRound(pDb, pEvent->m_nId, nRound, &lock, grid)) return;
    const CAthlete* pAthlete = pDb->GetAthlete(pRow->m_nAthleteId, &lock);
    if (pAthlete == nullptr) return;
    const CTeam* pTeam = pDb->GetTeam(pAthlete->m_nTeamId, &lock);
    // An athlete whose team is not found is shown with team 0, and with a blank abbreviation if
    // that is missing too.
    if (pTeam == nullptr) pTeam = pDb->GetTeam(0, &lock);
    const int nId = pRow->m_nAthleteId;

    // Lanes are stored from 0 and shown from 1.
    pPage->Printf("\t\t<tr>\n\t\t\t<td>%d</td>%s<td nowrap>", pRow->m_nLane + 1, kSpacerCell);
    AppendHtmlEscaped(pPage, pAthlete->m_szFirstName);
    pPage->Printf(" ");
    AppendHtmlEscaped(pPage, pAthlete->m_szLastName);
    pPage->Printf("</td>%s<td><i>", kSpacerCell);
    AppendHtmlEscaped(pPage, pTeam ? pTeam->m_szAbbrev : "");
    pPage->Printf("</i></td>%s\n", kSpacerCell);

    const int nMarkLine = grid.HasWindLines() ? 2 * nLine : nLine;
    if (grid.IsHorizontal()) {
        for (int c = 0; c < AttemptCount(*grid.pRound); ++c) {
            pPage->Printf("\t\t\t<td>");
            WriteCellDiv(pPage, CellId("id", nId, c), "distance", nMarkLine, c);
            pPage->Printf("</td>\n");
        }
        pPage->Printf("\t\t\t%s\n", kSpacerCell);
    } else if (grid.IsVertical()) {
        for (int c = 0; c < HeightCount(*grid.pRound); ++c) {
            pPage->Printf("\t\t\t<td>");
            // The grey bars fill the cell until the page's data is loaded.
            WriteCellDiv(pPage, CellId("id", nId, c), "height", nMarkLine, c, "<font color='#bbbbbb'>|&nbsp;|</font>");
            pPage->Printf("</td>\n");
        }
        pPage->Printf("\t\t\t%s\n", kSpacerCell);
    }
    // In races with a heat wind the time spans the two header cells, the "Wind:" label and the
    // wind itself.
    pPage->Printf(grid.IsTimed() ? "\t\t\t<td colspan='2'>" : "\t\t\t<td>");
    // Column -1 is what StoreEnteredMark takes as the row's result.
    WriteCellDiv(pPage, CellId("final", nId), grid.IsTimed() ? "time" : "distance", nMarkLine, -1);
    pPage->Printf("</td>%s\n\t\t</tr>\n", kSpacerCell);

    if (grid.HasWindLines()) {
        const int nWindLine = 2 * nLine + 1;
        // The blank cell spans the lane, name and team columns with their gaps, so each wind
        // stands under its attempt.
        pPage->Printf("\t\t<tr>\n\t\t\t<td colspan='6'></td>\n");
        for (int c = 0; c < AttemptCount(*grid.pRound); ++c) {
            pPage->Printf("\t\t\t<td align='right' nowrap>");
            WriteCellDiv(pPage, CellId("wind", nId, c), "wind", nWindLine, c);
            pPage->Printf("</td>\n");
        }
        pPage->Printf("\t\t\t%s\n\t\t\t<td>", kSpacerCell);
        // Column -1 on a wind line is stored as the wind of the result, not of an attempt.
        WriteCellDiv(pPage, CellId("wind", nId), "wind", nWindLine, -1);
        pPage->Printf("</td>\n\t\t</tr>\n");
        pPage->Printf("<tr height='1px'><td></td></tr>\n");
    }
}

// ---- the pages ---------------------------------------------------------

namespace {

// The page's own style: button caps, title cells, the cell kinds and the
// two edit boxes.
void WriteGridStyle(CWebBuffer* pPage) {
    pPage->Printf("<style type=\"text/css\">\n");
    // Each letter yields three rules, a left cap, a repeated middle and a right cap: 't' gives
    // button-tl, button-tc and button-tr. The heat selector's buttons pass 't'.
    for (const char* c = "tdrnc"; *c; ++c) {
        pPage->Printf(
            ".button-%cl { background-image: url(Images/b_%cl.GIF); background-repeat: no-repeat; width: 8px; "
            "height: 22px; }\n",
            *c, *c);
        pPage->Printf(
            ".button-%cc { background-image: url(Images/b_%cc.GIF); background-repeat: repeat-x; height: 22px; "
            "padding: 0px 4px; text-align: center; }\n",
            *c, *c);
        pPage->Printf(
            ".button-%cr { background-image: url(Images/b_%cr.GIF); background-repeat: no-repeat; width: 8px; "
            "height: 22px; }\n",
            *c, *c);
    }
    // This text is itself a Printf format, so a literal percent sign must be doubled.
    pPage->Printf(
        ".buttonText { font-family: Arial, Helvetica, sans-serif; font-size: 9pt; font-weight: bold; color: "
        "#000000; cursor: pointer; }\n"
        ".buttonTextHover { font-family: Arial, Helvetica, sans-serif; font-size: 9pt; font-weight: bold; color: "
        "#FFFFFF; cursor: pointer; }\n"
        ".titleSubBig { background-color: #808080; color: #FFFFFF; font-size: 12pt; font-weight: bold; "
        "white-space: nowrap; height: 24px; }\n"
        ".titleSubMid { background-color: #808080; width: 10px; }\n"
        ".titleSubSmall { background-color: #808080; color: #FFFFFF; font-size: 9pt; width: 100%%; }\n"
        ".titleSubSmallCol { background-color: #808080; color: #FFFFFF; font-size: 9pt; font-weight: bold; "
        "white-space: nowrap; padding: 0px 2px; }\n"
        ".editable { border: 1px solid #CCCCCC; background-color: #FFFFFF; height: 18px; line-height: 18px; "
        "margin: 1px; padding: 0px 2px; cursor: pointer; overflow: hidden; white-space: nowrap; }\n"
        ".distance { width: 60px; text-align: right; }\n"
        ".height { width: 45px; text-align: center; font-family: Courier, monospace; }\n"
        ".time { width: 80px; text-align: right; }\n"
        ".wind { width: 35px; text-align: right; border: 1px solid #8899AA; background-color: #EEF2F6; }\n"
        ".auto { color: #00AAAA; }\n"
        ".best { border-color: #00AAAA; }\n"
        "#editBox { position: absolute; display: none; z-index: 2; box-sizing: border-box; margin: 0px; "
        "padding: 0px 2px; border: 1px solid #000000; background: transparent; font-size: 10pt; }\n"
        "#editGrey { position: absolute; display: none; z-index: 1; box-sizing: border-box; margin: 0px; "
        "padding: 0px 2px; border: 1px solid #000000; background-color: #FFFFFF; color: #BBBBBB; font-size: "
        "10pt; }\n"
        "</style>\n");
}

}  // namespace

namespace {

// Returns the redirect target before anything is written, or null once the page is complete.
const char* WriteGridPage(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock);
    SGridArgs args;
    if (!ReadGridArgs(pArgs, pMeet, &lock, args)) return kNoRound;
    // The script asks for the heat the page shows.
    args.nHeat = ShownHeat(pMeet, args.nEventId, args.nRound, args.nHeat, nullptr, &lock);

    pPage->Printf("<!DOCTYPE HTML>\n<html>\n<head>\n<title>Lorvane Track & Field</title>\n");
    pPage->Printf("<link href=\"/main.css\" rel=\"stylesheet\" type=\"text/css\" />\n");
    WriteGridStyle(pPage);
    pPage->Printf("<script type=\"text/javascript\" src=\"ajax.js\"></script>\n");
    pPage->Printf("<script type=\"text/javascript\">\n");
    // These values are declared ahead of the grid's script, which is written after them in the
    // same block.
    pPage->Printf("var iEventId = %d;\nvar iRoundId = %d;\nvar iView = %d;\nvar iSort = %d;\nvar iHeat = %d;\n",
                  args.nEventId, args.nRound, args.nView, args.nSort, args.nHeat);
    pPage->Printf("var iDefaultPrecision = 2;\n");
    // The type numbers are printed from the C++ constants, so the script's numbers match those
    // StoreEnteredMark checks and compares.
    pPage->Printf("var ENGLISH = %d;\nvar METRIC = %d;\nvar TIME = %d;\nvar HEIGHT = %d;\nvar WIND = %d;\n",
                  kMarkEnglish, kMarkMetric, kMarkTime, kMarkHeight, kMarkWind);
    pPage->Printf("var iEventKind = %d;\nvar bWind = %s;\n", args.grid.nKind, JsonBool(args.grid.bWind));
    // The grid's script: its lines, requests and drawing, then its cell editor and keys.
    pPage->Printf("%s%s", kGridPageJs, kGridEditorJs);
    pPage->Printf("</script>\n</head>\n<body>\n");
    pPage->Printf("<input type='text' id='editGrey' disabled='disabled' />\n");
    pPage->Printf("<input type='text' id='editBox' autocomplete='off' />\n");
    WriteEnterResultsPage(pMeet, pPage, args.nEventId, args.nRound, args.nSort, args.nView, args.nHeat, &lock);
    // Loading starts at the end of the body, after the cells, the edit boxes and the buildArrays
    // call are in place.
    pPage->Printf("<script type='text/javascript'>\nloadGrid();\n</script>\n");
    pPage->Printf("</body>\n</html>\n");
    return nullptr;
}

}  // namespace

// The grid and its data are kept between requests.  Writing them may store
// (the event's unit from the "view" argument, the rows in the grid's order,
// empty attempt slots): they are written in an exclusive hold, and each of
// these, when it changes the meet, is a change of the meet's content.
const char* OnGetNewenterresults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    // The hold starts shared. The lambda takes this lock by reference, so WriteGridPage works in
    // whatever hold Answer has set by the time it calls it.
    CLock lock(nullptr, -1, ELockMode::kShared);
    return GetPageCache().Answer(
        lock, PageCacheKey("/newenterresults.html", pArgs, pMeet), pPage,
        [&] { return WriteGridPage(pPage, pArgs, pMeet, &lock); }, EPageWriting::kReportsItsChanges);
}

const char* OnGetNewenterResultsData(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // The key carries this route's own path, so the data is kept apart from the page requested
    // with the same arguments.
    return GetPageCache().Answer(
        lock, PageCacheKey("/newenterResultsData.json", pArgs, pMeet), pPage,
        [&] {
            SGridArgs args;
            if (!ReadGridArgs(pArgs, pMeet, &lock, args)) return kNoRound;
            WriteEnterResultsData(pMeet, pPage, args.nEventId, args.nRound, args.nSort, args.nView,
                                  args.nHeat, &lock);
            // The cast gives both returns of the lambda the type const char*; a bare nullptr would
            // make the deduced return types differ.
            return static_cast<const char*>(nullptr);
        },
        EPageWriting::kReportsItsChanges);
}

const char* OnPostEnterResultsSubmit(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock;
    SGridArgs args;
    if (!ReadGridArgs(pArgs, pMeet, &lock, args)) return kNoRound;
    // A mark or wind alters this round's scoring alone (a refused one
    // nothing), unless the round takes part in a combined seeding, whose
    // host's rounds read the others': then the store says nothing.
    if (!InCombinedSeeding(*args.grid.pEvent, *args.grid.pRound)) {
        NoteRoundChange(args.grid.pRound);
        lock.DeclareChangesNoted();
    }
    static const struct {
        const char* szName;
        const char* szMissing;
    } kRequired[] = {
        {"mark", "Error: Mark not found"}, {"precision", "Error: Precision not found"},
        {"id", "Error: Id not found"},     {"col", "Error: Col not found"},
        {"type", "Error: Type not found"},
    };
    // A missing argument is answered with its error text and a null return, so the script receives
    // the message and no redirect takes place. Only the first missing one is reported.
    for (const auto& arg : kRequired)
        if (pArgs->Get(arg.szName) == nullptr) {
            pPage->Printf("%s", arg.szMissing);
            return nullptr;
        }
    // After a store the data of the whole heat is sent, because one attempt can also change the
    // row's result. After a refusal the error text stands alone in the answer.
    if (StoreEnteredMark(pMeet, pPage, args.nEventId, args.nRound, args.nHeat, pArgs->Get("mark"),
                         GetIntArg(pArgs, "precision", -1), GetIntArg(pArgs, "id", 0), GetIntArg(pArgs, "col", 0),
                         GetIntArg(pArgs, "type", 0), &lock) == 0)
        WriteEnterResultsData(pMeet, pPage, args.nEventId, args.nRound, args.nSort, args.nView, args.nHeat, &lock);
    return nullptr;
}
