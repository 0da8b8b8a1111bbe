// The results-entry grid: a spreadsheet-like page for one heat or flight
// ("/newenterresults.html"), the grid data its script draws every cell from
// ("/newenterResultsData.json"), and the store of one typed cell
// ("/enterResultsSubmit.json"), which answers the grid data again.
//
// Grid data is a script literal, not strict JSON: one element per grid line
// with the final cell (iFinalMarkType, sFinalMarkValue, bFinalMarkAuto,
// iFinalMarkPrecision, iId) and its columns (aCols: iType, sValue, bAuto,
// bBest).  Mark kinds are the unit types 1 English, 2 metric, 3 time,
// 4 height attempts, 5 wind.
//
// Grid lines, shared with the page script: counted from 0 in the order the
// rows are written; a running event with wind has the heat wind as line 0;
// a horizontal field event with wind gives each athlete two lines, its
// marks on 2k and its winds on 2k + 1.
#pragma once

#include "core/array.h"

class CDatabase;
class CEvent;
class CLock;
class CResult;
class CWebBuffer;
class CWebParams;

// Columns beyond this are refused by the store and never written.
constexpr int kGridMaxCol = 255;

// Pages.  All three take `eventid`, `roundid` (the round index), `view`
// (1 English, 2 metric; 1 or 2 is kept in the event), `sort` (1 heat and
// lane, 2 name) and `heat`; an unknown event or round, or a cross-country
// or road race, gives the redirect "error.html?error=Event+or+Round+ID+not+found.".
const char* OnGetNewenterresults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnGetNewenterResultsData(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// Also takes the cell: `mark`, `precision`, `id`, `col` and `type`.
const char* OnPostEnterResultsSubmit(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// Stores one typed mark: a competitor's final mark or wind (col -1), an
// attempt or attempt wind (col 0 up), or, for a wind of a running event
// with wind, the heat's wind.  0 when stored (the meet is marked modified);
// 1 after writing the "Error: ..." text into the page (a text that does not
// read is one: nothing is stored for it).
int StoreEnteredMark(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, int nHeat,
                     const char* szMark, int nPrecision, int nId, int nCol, int nType, CLock* pLock);

// The grid data of one heat or flight.  Sorts the round's rows in place
// (sort 1 heat and lane, 2 name; anything else keeps the order).
void WriteEnterResultsData(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, int nSort, int nView,
                           int nHeat, CLock* pLock);

// One heading cell of a heat table.
struct SHeaderCell {
    int m_nWidth = 0;    // 0 = none
    int m_nColSpan = 0;  // 0 = none
    char m_szText[1024] = {};
    const char* m_szAlign = nullptr;  // null or empty = none
};

// The body of the grid page: the meet header, the settings, the heat
// selector and the table of one heat.
void WriteEnterResultsPage(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, int nSort, int nView,
                           int nHeat, CLock* pLock);
// Title, settings block and heat selector; *pnHeat becomes 0 when the round
// has fewer than two heats.
void WriteEnterResultsHeader(CDatabase* pDb, CWebBuffer* pPage, CEvent* pEvent, int nRound, int nSort,
                             int nView, int* pnHeat, CLock* pLock);
// One heat's table and its buildArrays call.
void WriteEnterResultsHeatTable(CWebBuffer* pPage, CDatabase* pDb, CEvent* pEvent, int nRound, int nHeat,
                                int nView, CLock* pLock);
void WriteEnterResultsHeatHeader(CWebBuffer* pPage, CDatabase* pDb, CEvent* pEvent, int nRound, int nHeat,
                                 int nView, CLock* pLock);
void WriteEnterResultsTitleRow(CWebBuffer* pPage, const char* szTitle, int nColSpan,
                               const CDataArray<SHeaderCell>& aCells, CLock* pLock);
// The table rows of one competitor on grid line nLine (nothing for a row
// that is not an athlete's).
void WriteEnterResultsAthleteRow(CWebBuffer* pPage, CDatabase* pDb, CEvent* pEvent, int nRound,
                                 const CResult* pRow, int nLine, CLock* pLock);
