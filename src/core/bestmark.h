// The best mark of a field event's series: of a jump's or throw's trials,
// and of a vertical jumper's attempts at the bars.  The one rule for every
// path that works one out (the entry page's Calc Best, the timing system's
// result files).
#pragma once

#include <string>
#include <vector>

#include "core/mark.h"

class CResult;
class CRound;

// The best of a jump's or throw's trials and the trial that gave it.
struct SBestTrial {
    CMark m_mark;       // empty when no trial counts
    int m_nTrial = -1;  // index of the trial that gave the mark; -1 for none
};

// The longest distance; with no distance the best status (a foul above a
// pass, by its code); a series of passes alone has no mark: NM (in the
// passes' unit, from no trial).  A trial of another kind (a height series
// or a time, as an older page kept "X"), an unreadable one and an empty one
// do not count.  Of equal marks the first counts.
SBestTrial BestTrial(const std::vector<CMark>& aTrials);

// The highest bar cleared: aAttempts[i] are the jumper's attempts at bar
// aBars[i] as typed or as the timing system writes them ("xo", "XXX", "p",
// the card's "-"), a clearance an "o" among their first three letters.  A
// jumper who took a turn (a jump or a pass) and cleared no bar of known
// height has no height: NH in nStatusUnit.  An empty mark when the jumper
// took no turn at all.
CMark BestHeight(const std::vector<std::string>& aAttempts, const std::vector<CMark>& aBars, int nStatusUnit);

// A row's result once its series changed: the best of the series, read in
// the round's kind (nTypeBits, RoundTypeBits): BestTrial of a jump's or
// throw's trials, BestHeight (NH without a unit) of a vertical jumper's
// attempts at the round's bars.  A DNS stays while the series holds no
// trial at all.  The result keeps its source word.  True when the result
// changed; false, and nothing changed, in a round that is no field event.
bool FollowSeries(int nTypeBits, const CRound& round, CResult* pRow);
