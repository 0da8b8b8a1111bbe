// Cross-country and road-race finishes: each finish line's runner found by
// bib, its status, its place among the counted finishers and, in a
// cross-country race, its team place.  A team's runners take team places
// once the team has its scoring places' count of counted runners, and only
// its runners up to the displacing places.  A cross-country team scores
// the sum of its scoring runners' team places, lowest first; that score is
// the race's own and never points of the meet's team standings.  A road
// race has no team places: once complete, its finishers take place points
// into the standings as every other event's rows (roundscoring.h).
#pragma once

#include <vector>

#include "core/lock.h"
#include "core/result.h"

class CDatabase;
class CEvent;
class CRound;
class CTeam;

// What a race uses while the event holds no settings of its own (both its
// scoring and its displacing places 0, as the event editor shows them).
constexpr int kDefaultCcScoring = 5;
constexpr int kDefaultCcDisplacing = 7;
constexpr int kDefaultCcTieBreaker = 6;

// How a race's teams are scored.
struct SCrossCountrySettings {
    int m_nScoring;     // counted runners a team needs; their team places make its score
    int m_nDisplacing;  // runners of such a team who take team places (never fewer than m_nScoring)
    int m_nTieBreaker;  // 0 none; n > 0 the team whose nth runner is ahead; -1 each runner in turn
};
SCrossCountrySettings GetCrossCountrySettings(const CEvent& event);

// Works out every finish line of the race's round again, in finish order:
// its runner (by bib; 0 for none), status bits, place among the counted
// finishers (0 for the others, also as its heat place) and team place as
// its points (1, 2, ... in finish order; 0 for none, and for every line of
// a road race, whose place points ScoreRound gives).
void ScoreFinishLines(CDatabase* pMeet, const CEvent* pEvent, CRound* pRound, CLock* pLock);

// One team of a cross-country race.
struct SCrossCountryTeam {
    CTeam* m_pTeam;
    std::vector<int> m_anPlaces;  // its runners' team places in finish order: scorers, then displacers
    int m_nScorers;               // how many of m_anPlaces make the score: the race's scoring places
    int m_nScore;                 // their sum
    int m_nPlace;                 // shared by teams the tie-breaker leaves tied (1, 2, 2, 4); 0: incomplete
    int m_nRunners;               // its counted finishers
    // Fewer counted finishers than the scoring places: no score, no place,
    // no team places (its runners neither score nor displace).
    bool IsIncomplete() const { return m_nPlace == 0; }
};
// The teams of a cross-country race: those with a score, best first (the
// lowest sum wins and a tie goes to the tie-breaker), then the incomplete
// ones, which have fewer counted finishers than the scoring places, in the
// order of their first runners.  Only teams that score (not a non-scoring
// team, nor runners without one) and have a finisher are listed.  Empty
// for an event that is not cross country or whose race does not score (a
// non-scoring event, a meet without team scoring).  Scores the race first
// (ScoreRound).
std::vector<SCrossCountryTeam> GetCrossCountryTeams(CDatabase* pDb, int nEventId, CLock* pLock);
