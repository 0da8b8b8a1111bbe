// Seeding: turns the competitors of one event round into that round's
// result rows, each with a heat (flight, section) and a lane or position.
// The seeding page's submit calls SeedRound with the officials' order and
// break markers; BuildSeededHeat writes the rows of one heat.
//
// Both run inside the caller's hold of the meet lock and hand its CLock to
// every data operation.
#pragma once

#include <vector>

#include "core/array.h"
#include "core/lock.h"

class CDatabase;
class CEntry;
class CEvent;
class CResult;
class CRound;

// Seeds round nRound of the event.  pnIds lists the athlete ids (relay
// events: relay team ids) in seeding order, nCount of them, or is null to
// seed the event's entries (for a later round, the qualifiers of the round
// before).  pnBreaks holds nCount + 1 break markers (sections.h: marker 0
// before the first competitor, marker i + 1 after competitor i, the last
// the end marker), or is null for no breaks; the markers are rewritten with
// the computed heat boundaries.  Returns
//    0  seeded;
//   -1  no such event or round, or a sectioned event without a second
//       round: nothing changed;
//   -2  a listed id is neither an athlete nor (relay event) a relay team:
//       the rows are untouched (entries made for athletes listed before it
//       stay);
//    2  Serpentine with a lane count below 1: the rows are untouched.
int SeedRound(CDatabase* pMeet, int nEventId, int nRound, const int* pnIds, int* pnBreaks, int nCount,
              CLock* pLock);

// Appends the rows of one heat, numbered nHeat, to the event's round nRound
// (for a combined-seeding host, to the hosted rounds), from the entries of
// aHeat in order, which it orders by random key first when the round orders
// within heats at random.  Returns 0.
int BuildSeededHeat(CDatabase* pMeet, CEvent* pEvent, int nRound, int nHeat, std::vector<const CEntry*>& aHeat,
                    CLock* pLock);

// Where a new row of a combined-seeding host's round nRound belongs: a relay
// row in round nRound of its team's event, an athlete's row in the first of
// the athlete's events whose round nRound is hosted by pHost.  Null when it
// has no place.
CRound* HostedRoundFor(CDatabase* pMeet, CEvent* pHost, int nRound, const CResult& row, CLock* pLock);

// Adds the row where HostedRoundFor puts it.  False when it finds no place
// (the row is then dropped).
bool PlaceHostedRow(CDatabase* pMeet, CEvent* pHost, int nRound, const CResult& row, CLock* pLock);
