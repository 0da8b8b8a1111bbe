// A seeded round corrected by hand: the grid of heats (flights) and lanes
// (positions) that the officials rearranged on the seeding adjustment page,
// applied to the round's rows.
//
// Each function runs inside the caller's hold of the meet lock and hands its
// CLock to every data operation.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/counts.h"

class CDatabase;
class CEvent;
class CLock;

// Heats and lanes of the grid are 0 .. kMaxGridIndex: the grid draws every
// box up to the highest one.
inline constexpr int kMaxGridIndex = counts::kMaxPositions;
inline bool InSeedingGrid(int n) { return n >= 0 && n <= kMaxGridIndex; }

// One filled box of the grid: the competitor (an athlete id, in a relay
// event a relay team id; -T a new relay team of team T; 0 nobody) and its
// 0-based heat and lane.
struct SGridBox {
    int nId = 0;
    int nHeat = 0;
    int nLane = 0;
};

// Two or more competitors that a grid would leave in one box: the heat and
// lane (0-based) and their names as the grid shows them.
struct SGridClash {
    int nHeat = 0;
    int nLane = 0;
    std::vector<std::string> asNames;
};

struct SGridApplied {
    std::optional<SGridClash> clash;  // the grid was refused: nothing changed
    bool bChanged = false;            // the round's rows or entries changed
};

// Applies the boxes to round nRound of the event (a combined-seeding host:
// to the hosted rounds that hold its rows): moves the listed competitors'
// rows to their boxes, adds rows for listed competitors without one (a new
// relay team first for -T), unscratches their entries, and removes the rows
// of the competitors not listed, scratching their entries.  A box outside
// the grid moves nothing, but its competitor keeps its row; ids that name
// nobody are skipped.
// A grid that would leave two competitors in one lane of a heat (one
// position of a flight) is refused as a whole: the first such box, by heat
// and lane, is returned and nothing is changed.  Competitors trading boxes
// in one grid are no clash.
SGridApplied ApplySeedingGrid(CDatabase* pMeet, CEvent* pEvent, int nRound, const std::vector<SGridBox>& aBoxes,
                              CLock* pLock);

// An empty grid: removes every row of the round (and of the hosted rounds)
// and clears the rounds' status; entries stay as they are.
void ClearSeedingGrid(CDatabase* pMeet, CEvent* pEvent, int nRound, CLock* pLock);
