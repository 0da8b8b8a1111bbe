// Cross-country and road-race finishes: each finish line's runner found by
// bib, its status, its place among the counted finishers and its team
// score.  A team's runners score once the team has its scoring places'
// count of counted runners, and only its runners up to the displacing
// places.
#pragma once

#include "core/lock.h"

class CDatabase;
class CEvent;
class CRound;

// Finish status bits of a finish line (the entry page names them the same way).
constexpr int kAthleteSeedOk = 1;             // a counted finisher
constexpr int kAthleteSeedNotRegistered = 2;  // no athlete holds the bib
constexpr int kAthleteSeedWrongRace = 4;      // the athlete is not entered in this event
constexpr int kAthleteSeedDuplicate = 8;      // the athlete finished on an earlier line
constexpr int kAthleteSeedBadTime = 16;       // faster than the line before

// Works out every finish line of the race's round again, in finish order:
// its runner (by bib; 0 for none), status bits, place among the counted
// finishers (0 for the others) and team score as its points (1, 2, ... in
// finish order; 0 for none).
void ScoreFinishLines(CDatabase* pMeet, const CEvent* pEvent, CRound* pRound, CLock* pLock);
