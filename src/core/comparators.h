// The orders in which records are listed and seeded, and the random keys of
// random seeding.
//
// Each comparator is handed to CDataArray::Sort, which calls it with
// pointers to two elements, a context and the lock: negative when the first
// goes first, positive when the second does, 0 when they are equivalent.
// Over arrays of record pointers the elements are pointers (so a comparator
// gets a pointer to a pointer); the "Direct" ones sort the records
// themselves. The sort is not stable, so an order that must repeat ends in
// an id. Comparators whose context is the database are given the meet the
// records belong to; with a null context they order by what the records
// hold themselves.
#pragma once

#include <vector>

#include "core/array.h"
#include "core/athlete.h"
#include "core/division.h"
#include "core/entry.h"
#include "core/lock.h"
#include "core/relayteam.h"
#include "core/result.h"
#include "core/team.h"

class CDatabase;

// {event id, round index}: one round in the schedule list.
struct SEventRound {
    int m_nEventId = 0;
    int m_nRound = 0;
};

// Last name, first name (ignoring case), id.
int CompareAthleteByName(CAthlete* const* a, CAthlete* const* b, void* pContext, CLock* pLock);
// Context: the database. Team name (ignoring case; an athlete whose team
// exists first), then gender, last name, first name, id.
int CompareAthleteByTeamName(CAthlete* const* a, CAthlete* const* b, void* pContext, CLock* pLock);
// The unattached team (id 0) last; then name ignoring case; then id.
int CompareTeamByName(CTeam* const* a, CTeam* const* b, void* pContext, CLock* pLock);
// Event id, team id, letter (signed).
int CompareRelayTeam(CRelayTeam* const* a, CRelayTeam* const* b, void* pContext, CLock* pLock);
// Name text in note order (case counts), then id.
int CompareDivisionByName(CDivision* const* a, CDivision* const* b, void* pContext, CLock* pLock);
// Context: the event (CEvent*). The seeding order: seeding key, seed mark
// in the order of its unit, then random key or owner id.
int CompareEntryForSeeding(CEntry* const* a, CEntry* const* b, void* pContext, CLock* pLock);
// Random key ascending.
int CompareByRandomKey(CEntry* const* a, CEntry* const* b, void* pContext, CLock* pLock);
int CompareByRandomKeyDirect(const CEntry* a, const CEntry* b, void* pContext, CLock* pLock);
// Context: the database. Event id; relay entries by team name and letter,
// athletes' entries by last and first name (case counting).
int CompareRelayOrAthlete(CEntry* const* a, CEntry* const* b, void* pContext, CLock* pLock);
// Heat, lane, athlete id.
int CompareResultByHeatLane(CResult* const* a, CResult* const* b, void* pContext, CLock* pLock);
int CompareResultByHeatLaneDirect(const CResult* a, const CResult* b, void* pContext, CLock* pLock);
// Context: the database. Rows by their athletes' last name, first name
// (ignoring case), id, then heat and lane; rows without an athlete after.
int CompareEntryByAthleteName(const CResult* a, const CResult* b, void* pContext, CLock* pLock);
// The better second mark (offset 60) first; equal marks by athlete id plus
// relay team id.
int CompareResultByMark(const CResult* a, const CResult* b, void* pContext, CLock* pLock);
// Total points descending.
int CompareByScoreDesc(CTeam* const* a, CTeam* const* b, void* pContext, CLock* pLock);
// Context: the database. The schedule order: ascending round id, the parts
// of a combined seeding under their host, the host first on ties.
int CompareEventRoundByNumber(const SEventRound* a, const SEventRound* b, void* pContext, CLock* pLock);

// An (event, round) pair with what the schedule order compares, looked up
// once: a list sorted by these gives the order of CompareEventRoundByNumber
// without two lookups by id per comparison.  The host's round, where a round
// was seeded into another event's, is looked up on first need only (the
// lookup can make the host's round).
struct SEventRoundOrder {
    SEventRound m_item;
    CDatabase* m_pDatabase = nullptr;
    bool m_bFound = false;         // the event and its round exist
    bool m_bCombinedHost = false;  // the event hosts a combined seeding
    int m_nRoundId = 0;            // the round's id
    int m_nHostEventId = 0;        // the event the round was seeded into
    mutable bool m_bPlacedKnown = false;  // m_nPlacedRoundId looked up
    mutable int m_nPlacedRoundId = 0;     // the host's round id, else the round's own
};
SEventRoundOrder MakeEventRoundOrder(CDatabase* pDatabase, const SEventRound& item, CLock* pLock);
int CompareEventRoundOrder(const SEventRoundOrder* a, const SEventRoundOrder* b, void* pContext, CLock* pLock);

// Gives every entry of the list, in order, the next random key. The forms
// without a seed seed the generator with the current time in seconds.
void ShuffleEntries(CDataArray<CEntry*>& aEntries, CLock* pLock);
void ShuffleEntries(const std::vector<CEntry*>& apEntries, CLock* pLock);
void ShuffleEntries(CDataArray<CEntry*>& aEntries, unsigned int nSeed, CLock* pLock);
