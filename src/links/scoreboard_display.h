// The browser scoreboard: one screen of the board (/ScoreboardStuff.html)
// as absolutely positioned, outlined text, a fragment of div elements that
// the display page (webroot/Scoreboard.html) asks for again and again.
// What it shows lives in the application's SScoreboardState; every screen
// turns the pages of its list by the clock.
#pragma once

#include <cstdint>

class CDatabase;
class CLock;
class CResult;
class CWebBuffer;
class CWebParams;
struct SScoreboardState;

// One div at a place: the text as it is given (the caller escapes what
// needs it).
void WritePositionedText(CWebBuffer* pPage, const char* szText, int nLeft, int nTop, int nWidth, int nHeight,
                         int nFontSize, const char* szColour, const char* szAlign);
// Outlined text, back to front: a drop shadow nShadow pixels deep (five
// copies a step), an outline of eight copies one pixel around, then the
// text itself; 34 divs at depth 5.
void WriteOutlinedText(CWebBuffer* pPage, const char* szText, int nLeft, int nTop, int nWidth, int nHeight,
                       int nShadow, int nFontSize, const char* szColour, const char* szOutlineColour,
                       const char* szShadowColour, const char* szAlign);

// The context of CompareScoreboardEntries.
struct SBoardOrder {
    bool m_bByHeat = false;  // one heat shown
    int m_nTypeBits = 0;     // the round's (RoundTypeBits): its marks are read so
};
// The board's order of result rows (a QuickSort comparator; the context
// points to an SBoardOrder): rows that are not disqualified by the place the
// board shows (the heat place for one heat, else the place), placed rows
// first; rows without a place by mark as the round reads it (the better of
// two results first, else results before rows without one before status
// rows); disqualified rows after the others; then heat, then lane.
int CompareScoreboardEntries(CResult* const* a, CResult* const* b, void* pContext, CLock* pLock);

// The seconds of the program's clock (src/platform/clock, which tests can
// set) that page the board.
int64_t ScoreboardClockSeconds();

// One screen of the state's choice; turns its pages by the clock.  Writes
// nothing without an open meet or for an event or round that is not there.
// The caller holds the meet lock, which guards the state.
void WriteScoreboardPage(CDatabase* pMeet, CWebBuffer* pPage, SScoreboardState* pState, CLock* pLock);

// GET /ScoreboardStuff.html: one screen of the application's state.
const char* OnGetScoreboardStuff(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
