// The tie-breaks of field events: the high jump and pole vault count-back,
// the best marks of the horizontal jumps and throws, and the keys that let
// one placing run read each row's attempts once.
//
// Everything here runs inside the caller's hold of the meet lock.
#pragma once

#include <memory>

#include "core/lock.h"

class CEvent;
class CMark;
class CResult;
class CRound;

// The tie-break keys of one placing run of a field event's round.  A row's
// key is made the first time a comparison reaches its tie-break: its
// attempts are read exactly as CompareTieBreakSeries or CompareTieBreakBest
// reads them (filling in that row's missing attempt slots as they do), and
// from then on the tie-break compares keys, with the same answer for every
// pair of rows.  So a sort makes the same comparisons with the same results
// and the same rows get their slots, without reading a long series again on
// every comparison.  The keys hold while the rows' attempts and the round's
// header list stay as they are: for one placing run under its exclusive
// hold.
class CTieBreakKeys {
public:
    explicit CTieBreakKeys(CRound* pRound);
    ~CTieBreakKeys();
    CTieBreakKeys(const CTieBreakKeys&) = delete;
    CTieBreakKeys& operator=(const CTieBreakKeys&) = delete;

    // What CompareTieBreakSeries (bVertical) or CompareTieBreakBest gives
    // for the two rows of the round.
    int Compare(CResult* a, CResult* b, bool bVertical, CLock* pLock);
    // The same in two steps, for a caller that keeps the keys of the rows
    // it compares: a row's key (made the first time, as Compare makes it),
    // and what Compare gives for the rows of two keys.
    int KeyOf(CResult* pRow, bool bVertical, CLock* pLock);
    int CompareKeys(int nA, int nB, bool bVertical) const;

private:
    struct SState;
    std::unique_ptr<SState> m_pState;
};

// The attempt slots each row of the round holds once the event's tie-break
// has read it: the tie-break fills in the slots a row lacks.  0 when the
// event breaks no tie on attempts.
int TieBreakSlots(const CEvent& event, const CRound* pRound);

// High jump and pole vault count-back: the higher last cleared height
// first, then fewer misses there, then fewer misses in all; 0 a tie.
int CompareTieBreakSeries(CResult* a, CResult* b, CRound* pRound, CLock* pLock);
// Horizontal jumps and throws: the better best mark, then second best and
// so on over the valid marks; 0 a tie.  A foul, a pass and a trial not
// taken are all no mark.
int CompareTieBreakBest(CResult* a, CResult* b, CRound* pRound, CLock* pLock);
// 1 when x is the better mark, -1 when worse, 0 when neither.
int CompareAttemptMarks(CMark* const* x, CMark* const* y, void* pContext, CLock* pLock);
