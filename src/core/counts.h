// The ranges of the stored counts that size loops: lanes and positions,
// heats and flights, rounds and parts, relay legs, attempts, mark columns.  A count is
// held to its range where it is stored (editors, the meet loader, imports)
// and again where a loop reads it, so no typed or damaged value can make a
// page loop for hours under the meet lock.
#pragma once

#include <algorithm>
#include <climits>

namespace counts {

// Athletes in a heat or flight (the event's "lanes"); a row's lane or
// position index is 0 .. kMaxPositions (the seeding grid's range).
inline constexpr int kMaxPositions = 999;
// Heats, flights or sections of a round; a row's heat index is
// 0 .. kMaxHeats.
inline constexpr int kMaxHeats = 999;
// Rounds of an event (1 to 4, 2 for sections) or parts of a combined event.
inline constexpr int kMaxRounds = 10;
// Runners of a relay.
inline constexpr int kMaxRelayLegs = 8;
// Attempts of a field round.
inline constexpr int kMaxAttempts = 99;
// Mark columns of a field round: its header list (attempt columns, or the
// bar heights of a vertical event) and each row's attempts and attempt
// winds; the entry pages make columns 0 .. 255.
inline constexpr int kMaxColumns = 256;

inline int Hold(int n, int nLow, int nHigh) { return std::clamp(n, nLow, nHigh); }

// The index that a number counted from 1 names (a lane, heat or round as a
// timing system or a page counts it): n - 1, held to int's range, so that
// no number overflows and one past every count names nothing.
inline int IndexFromOne(int n) { return n > INT_MIN ? n - 1 : INT_MIN; }

// A stored lane or heat index: in range, or -1 (none).
inline int HoldIndex(int n, int nHigh) { return n >= 0 && n <= nHigh ? n : -1; }

}  // namespace counts
