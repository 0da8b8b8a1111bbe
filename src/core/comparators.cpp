// Record comparators and random seeding keys; see comparators.h.
#include "core/comparators.h"

#include <strings.h>

#include <cstring>
#include <ctime>

#include "core/database.h"
#include "core/randomkeys.h"
#include "core/vocabulary.h"

namespace {

// -1, 0 or 1 without the overflow of a subtraction.
int Order(long long a, long long b) { return (a > b) - (a < b); }

// strcmp and strcasecmp promise only the sign of their result, not its size, so it is brought to
// -1, 0 or 1 here.
int SignOf(int n) { return (n > 0) - (n < 0); }

// The database of a comparator's context; null when none is given.
CDatabase* ContextDatabase(void* pContext) { return static_cast<CDatabase*>(pContext); }

// Last name, then first name, ignoring case or not.
int CompareNames(const CAthlete& a, const CAthlete& b, bool bIgnoreCase) {
    auto compare = bIgnoreCase ? strcasecmp : std::strcmp;
    if (int n = compare(a.m_szLastName, b.m_szLastName)) return SignOf(n);
    return SignOf(compare(a.m_szFirstName, b.m_szFirstName));
}

// A long race lets no seeding key decide: a relay whose code is "400", or
// any event whose code's leading number is above 400.
bool IsLongRace(const CEvent& event) {
    // The relay test is needed because the number test is strict: 400 is not above 400, so an
    // individual event coded "400" still lets its keys decide, while a relay coded "400" does not.
    if (event.IsType(ET_RELAY) && strcasecmp(event.m_szCode, "400") == 0) return true;
    return GetCodeNumber(event.m_szCode) > 400;
}

// True when a seed mark may be compared by value in this kind of event.
bool IsSeedMarkComparable(const CMark& mark, bool bRace) {
    // A mark without a unit and a height are unfit in both kinds of event. Of the rest a race
    // takes times alone, and a field event takes whatever is not a time.
    if (mark.m_nType == kMarkNone || mark.m_nType == kMarkHeight) return false;
    return bRace ? mark.m_nType == kMarkTime : mark.m_nType != kMarkTime;
}

bool IsDistance(const CMark& mark) { return mark.m_nType == kMarkEnglish || mark.m_nType == kMarkMetric; }

}  // namespace

int CompareAthleteByName(CAthlete* const* a, CAthlete* const* b, void*, CLock*) {
    if (int n = CompareNames(**a, **b, true)) return n;
    return Order((*a)->m_nId, (*b)->m_nId);
}

int CompareAthleteByTeamName(CAthlete* const* a, CAthlete* const* b, void* pContext, CLock* pLock) {
    CLock lock(pLock, -1);
    const CAthlete& athleteA = **a;
    const CAthlete& athleteB = **b;
    if (athleteA.m_nTeamId != athleteB.m_nTeamId) {
        CDatabase* pDatabase = ContextDatabase(pContext);
        const CTeam* pTeamA = pDatabase ? pDatabase->GetTeam(athleteA.m_nTeamId, &lock) : nullptr;
        const CTeam* pTeamB = pDatabase ? pDatabase->GetTeam(athleteB.m_nTeamId, &lock) : nullptr;
        if (pTeamA && pTeamB) {
            if (int n = strcasecmp(pTeamA->m_szName, pTeamB->m_szName)) return SignOf(n);
            return Order(athleteA.m_nId, athleteB.m_nId);
        }
        // One team found and one not: the athlete whose team exists goes first. When neither is
        // found, as happens for each pair with a null database, the order falls through to gender
        // and names.
        if (pTeamA) return -1;
        if (pTeamB) return 1;
    }
    if (int n = Order(athleteA.m_nGender, athleteB.m_nGender)) return n;
    if (int n = CompareNames(athleteA, athleteB, true)) return n;
    return Order(athleteA.m_nId, athleteB.m_nId);
}

int CompareTeamByName(CTeam* const* a, CTeam* const* b, void*, CLock*) {
    const CTeam& teamA = **a;
    const CTeam& teamB = **b;
    // Tested before the names, so that the team of id 0 stays at the end whatever it is called.
    if ((teamA.m_nId == 0) != (teamB.m_nId == 0)) return teamA.m_nId == 0 ? 1 : -1;
    if (int n = strcasecmp(teamA.m_szName, teamB.m_szName)) return SignOf(n);
    return Order(teamA.m_nId, teamB.m_nId);
}

int CompareRelayTeam(CRelayTeam* const* a, CRelayTeam* const* b, void*, CLock*) {
    if (int n = Order((*a)->m_nEventId, (*b)->m_nEventId)) return n;
    if (int n = Order((*a)->m_nTeamId, (*b)->m_nTeamId)) return n;
    // The cast fixes the order of letters on platforms where char is unsigned: a byte above 127
    // counts as negative and goes before 'A'. GetNextRelayLetter reads letters in the same way.
    return Order(static_cast<signed char>((*a)->m_cLetter), static_cast<signed char>((*b)->m_cLetter));
}

int CompareDivisionByName(CDivision* const* a, CDivision* const* b, void*, CLock*) {
    const CDivision& divisionA = **a;
    const CDivision& divisionB = **b;
    if (divisionA.m_noteName != divisionB.m_noteName)
        return divisionA.m_noteName < divisionB.m_noteName ? -1 : 1;
    return Order(divisionA.m_nId, divisionB.m_nId);
}

int CompareEntryForSeeding(CEntry* const* a, CEntry* const* b, void* pContext, CLock*) {
    const CEntry& entryA = **a;
    const CEntry& entryB = **b;
    const CEvent* pEvent = static_cast<const CEvent*>(pContext);
    // Without an event the type is 0, so the entries are compared as in a field event, and two
    // seeding keys never decide between them.
    const int nType = pEvent ? pEvent->m_nType : 0;
    const bool bRace = (nType & (ET_RUNNING | ET_RELAY)) != 0;

    // 1. Seeding keys: a key beats none; two keys decide only in lanes and
    // not in a long race.
    const int nKeyA = entryA.m_nSeedingKey;
    const int nKeyB = entryB.m_nSeedingKey;
    if (nKeyA > 0 || nKeyB > 0) {
        // The arguments are swapped so that the entry with a key goes first: keys 3 and 0 give
        // Order(0, 3), which is -1.
        if (nKeyA == 0 || nKeyB == 0) return Order(nKeyB, nKeyA);
        // Two keys that may not decide, or that are equal, leave the choice to the seed marks
        // below. Between deciding keys the lower one goes first.
        if (pEvent && pEvent->m_nLaneType == 1 && !IsLongRace(*pEvent) && nKeyA != nKeyB)
            return Order(nKeyA, nKeyB);
    }

    // 2. Marks of the wrong kind: times first in races, distances first in
    // field events.
    const CMark& markA = entryA.m_markSeed;
    const CMark& markB = entryB.m_markSeed;
    // At least one mark is unfit from here on, and a mark that can go first (a time in a race, a
    // distance in a field event) is itself a fit one. Both flags can therefore not be true
    // together, and swapping the two entries swaps the answer.
    if (!IsSeedMarkComparable(markA, bRace) || !IsSeedMarkComparable(markB, bRace)) {
        const bool bFirstA = bRace ? markA.m_nType == kMarkTime : IsDistance(markA);
        const bool bFirstB = bRace ? markB.m_nType == kMarkTime : IsDistance(markB);
        if (bFirstA) return -1;
        if (bFirstB) return 1;
        return 0;
    }

    // 3. The marks themselves.
    if (markA == markB) {
        // Marks without a unit were settled in step 2, so a value of 0 here belongs to a mark that
        // has a unit but no amount. Such entries are drawn by the keys that ShuffleEntries gave
        // them; equal real marks go by owner id, which repeats from one sort to the next.
        if (markA.m_nValue == 0) return Order(entryA.m_nRandomKey, entryB.m_nRandomKey);
        return Order(entryA.m_nOwnerId, entryB.m_nOwnerId);
    }
    // The lesser mark in CMark's order is the better one, so it is seeded first.
    return markA > markB ? 1 : -1;
}

int CompareByRandomKey(CEntry* const* a, CEntry* const* b, void*, CLock*) {
    return Order((*a)->m_nRandomKey, (*b)->m_nRandomKey);
}

int CompareByRandomKeyDirect(const CEntry* a, const CEntry* b, void*, CLock*) {
    return Order(a->m_nRandomKey, b->m_nRandomKey);
}

int CompareRelayOrAthlete(CEntry* const* a, CEntry* const* b, void* pContext, CLock* pLock) {
    CLock lock(pLock, -1);
    const CEntry& entryA = **a;
    const CEntry& entryB = **b;
    if (int n = Order(entryA.m_nEventId, entryB.m_nEventId)) return n;
    CDatabase* pDatabase = ContextDatabase(pContext);
    // Without a database nothing beyond the event id can be compared, so entries of one event are
    // all equivalent.
    if (pDatabase == nullptr) return 0;

    // Both entries have the same event id by now, so looking up the event of the first is enough
    // to choose between relay teams and athletes.
    const CEvent* pEvent = pDatabase->GetEvent(entryA.m_nEventId, &lock);
    if (pEvent && pEvent->IsType(ET_RELAY)) {
        const CRelayTeam* pRelayA = pDatabase->GetRelayTeam(entryA.m_nRelayTeamId, &lock);
        const CRelayTeam* pRelayB = pDatabase->GetRelayTeam(entryB.m_nRelayTeamId, &lock);
        if (!pRelayA || !pRelayB) return pRelayA ? 1 : (pRelayB ? -1 : 0);  // a missing one first
        // Letters decide only within one team, so the A and B teams of a school stay in order.
        // Relay teams of two different teams are told apart by team name alone, and equal names
        // tie.
        if (pRelayA->m_nTeamId == pRelayB->m_nTeamId)
            return Order(static_cast<signed char>(pRelayA->m_cLetter),
                         static_cast<signed char>(pRelayB->m_cLetter));
        const CTeam* pTeamA = pDatabase->GetTeam(pRelayA->m_nTeamId, &lock);
        const CTeam* pTeamB = pDatabase->GetTeam(pRelayB->m_nTeamId, &lock);
        if (pTeamA && pTeamB) return SignOf(strcasecmp(pTeamA->m_szName, pTeamB->m_szName));
        return pTeamA ? -1 : (pTeamB ? 1 : 0);
    }

    // Athletes' entries; an entry whose athlete is gone goes after.
    const CAthlete* pAthleteA = pDatabase->GetAthlete(entryA.m_nOwnerId, &lock);
    const CAthlete* pAthleteB = pDatabase->GetAthlete(entryB.m_nOwnerId, &lock);
    // Case counts here, unlike in the other name orders: "Zed" goes before "adams", because
    // capitals have the lower character codes.
    if (pAthleteA && pAthleteB) return CompareNames(*pAthleteA, *pAthleteB, false);
    return pAthleteA ? -1 : (pAthleteB ? 1 : 0);
}

int CompareResultByHeatLaneDirect(const CResult* a, const CResult* b, void*, CLock*) {
    // An index of -1 stands for no heat or no lane, so unplaced rows go ahead of heat 0 and lane
    // 0.
    if (int n = Order(a->m_nHeat, b->m_nHeat)) return n;
    if (int n = Order(a->m_nLane, b->m_nLane)) return n;
    return Order(a->m_nAthleteId, b->m_nAthleteId);
}

int CompareResultByHeatLane(CResult* const* a, CResult* const* b, void* pContext, CLock* pLock) {
    return CompareResultByHeatLaneDirect(*a, *b, pContext, pLock);
}

int CompareEntryByAthleteName(const CResult* a, const CResult* b, void* pContext, CLock* pLock) {
    CLock lock(pLock, -1);
    CDatabase* pDatabase = ContextDatabase(pContext);
    const CAthlete* pAthleteA = pDatabase ? pDatabase->GetAthlete(a->m_nAthleteId, &lock) : nullptr;
    const CAthlete* pAthleteB = pDatabase ? pDatabase->GetAthlete(b->m_nAthleteId, &lock) : nullptr;
    if (pAthleteA && pAthleteB) {
        if (int n = CompareNames(*pAthleteA, *pAthleteB, true)) return n;
        if (int n = Order(a->m_nAthleteId, b->m_nAthleteId)) return n;
        // Reached only for two rows of the same athlete, for instance in different heats.
        return CompareResultByHeatLaneDirect(a, b, pContext, &lock);
    }
    return pAthleteA ? -1 : (pAthleteB ? 1 : 0);
}

int CompareResultByMark(const CResult* a, const CResult* b, void*, CLock*) {
    // The ids are added as long long, since two large ids could overflow an int and turn the order
    // around.
    if (a->m_markSeed == b->m_markSeed)
        return Order(static_cast<long long>(a->m_nAthleteId) + a->m_nRelayTeamId,
                     static_cast<long long>(b->m_nAthleteId) + b->m_nRelayTeamId);
    return a->m_markSeed > b->m_markSeed ? 1 : -1;
}

int CompareByScoreDesc(CTeam* const* a, CTeam* const* b, void*, CLock*) {
    const float fA = (*a)->m_fPoints;
    const float fB = (*b)->m_fPoints;
    // The points are compared and not subtracted, so that a difference below one point is not lost
    // on the way to an int. Totals of 40 and 55 give 1 - 0 = 1, which puts the 55 first; equal
    // totals give 0, with no id to settle them.
    return (fA < fB) - (fA > fB);
}

SEventRoundOrder MakeEventRoundOrder(CDatabase* pDatabase, const SEventRound& item, CLock* pLock) {
    CLock lock(pLock, -1);
    SEventRoundOrder key;
    key.m_item = item;
    key.m_pDatabase = pDatabase;
    CEvent* pEvent = pDatabase ? pDatabase->GetEvent(item.m_nEventId, &lock) : nullptr;
    const CRound* pRound = pEvent ? pEvent->GetRound(item.m_nRound, &lock) : nullptr;
    // A missing database, event or round leaves m_bFound false and the ids at 0.
    // CompareEventRoundOrder puts such keys last and does not read their other fields.
    if (!pRound) return key;
    key.m_bFound = true;
    key.m_bCombinedHost = pEvent->m_bCombinedHost != 0;
    key.m_nRoundId = pRound->m_nRoundId;
    key.m_nHostEventId = pRound->m_nHostEventId;
    return key;
}

namespace {

// Where a round stands in the schedule: its host's round when it was seeded
// into another event's round and that round exists, else itself.
int PlacedRoundId(const SEventRoundOrder& key, CLock* pLock) {
    // The answer is kept in the key's mutable fields, because the comparator gets its keys as
    // const and a sort asks for the same key many times. A key kept after the meet's hosting
    // changes would still give the old place.
    if (!key.m_bPlacedKnown) {
        key.m_bPlacedKnown = true;
        key.m_nPlacedRoundId = key.m_nRoundId;
        if (key.m_nHostEventId != 0) {
            // m_pDatabase needs no test: the one caller has checked m_bFound, which is set only
            // when a database was given.
            CEvent* pHost = key.m_pDatabase->GetEvent(key.m_nHostEventId, pLock);
            const CRound* pHostRound = pHost ? pHost->GetRound(key.m_item.m_nRound, pLock) : nullptr;
            // The host's round is the one with the same index as this round. When the host or its
            // round is gone, the round's own id stays as its place.
            if (pHostRound) key.m_nPlacedRoundId = pHostRound->m_nRoundId;
        }
    }
    return key.m_nPlacedRoundId;
}

}  // namespace

int CompareEventRoundOrder(const SEventRoundOrder* a, const SEventRoundOrder* b, void* /*pContext*/,
                           CLock* pLock) {
    if (!a->m_bFound || !b->m_bFound) return a->m_bFound ? -1 : (b->m_bFound ? 1 : 0);  // a missing round last

    // Rounds seeded into another event's round stand where their host's
    // round stands.
    int nPlacedA = a->m_nRoundId;
    int nPlacedB = b->m_nRoundId;
    // Equal host ids, such as 0 on both sides, need no lookup, and the rounds' own ids decide.
    // Otherwise, say round 12 hosts round 20: the latter is placed at 12 too, so it goes before
    // round 15 although its own id is higher.
    if (a->m_nHostEventId != b->m_nHostEventId) {
        CLock lock(pLock, -1);
        nPlacedA = PlacedRoundId(*a, &lock);
        nPlacedB = PlacedRoundId(*b, &lock);
    }
    // The same place means a host and a round seeded into it, or two such rounds. The host leads,
    // and the others follow by their own ids.
    if (nPlacedA == nPlacedB) {
        if (a->m_bCombinedHost) return -1;
        if (b->m_bCombinedHost) return 1;
        return Order(a->m_nRoundId, b->m_nRoundId);
    }
    return Order(nPlacedA, nPlacedB);
}

int CompareEventRoundByNumber(const SEventRound* a, const SEventRound* b, void* pContext, CLock* pLock) {
    CLock lock(pLock, -1);
    CDatabase* pDatabase = ContextDatabase(pContext);
    if (pDatabase == nullptr) return 0;
    // The keys live for this one comparison, so their stored lookups are not shared between calls.
    // To sort a long list, make one SEventRoundOrder per item and sort those.
    const SEventRoundOrder keyA = MakeEventRoundOrder(pDatabase, *a, &lock);
    const SEventRoundOrder keyB = MakeEventRoundOrder(pDatabase, *b, &lock);
    return CompareEventRoundOrder(&keyA, &keyB, nullptr, &lock);
}

void ShuffleEntries(CDataArray<CEntry*>& aEntries, unsigned int nSeed, CLock* pLock) {
    CLock lock(pLock, -1);
    CRandomKeys keys(nSeed);
    // Only the keys are written and the list keeps its order. A caller who wants the drawn order
    // has to sort afterwards, for instance with CompareByRandomKey.
    for (int i = 0; i < aEntries.GetSize(); ++i) (*aEntries.GetAt(i))->m_nRandomKey = keys.Next();
}

void ShuffleEntries(CDataArray<CEntry*>& aEntries, CLock* pLock) {
    // The time counts whole seconds, so two calls within the same second start from the same seed.
    ShuffleEntries(aEntries, static_cast<unsigned int>(std::time(nullptr)), pLock);
}

void ShuffleEntries(const std::vector<CEntry*>& apEntries, CLock* pLock) {
    CLock lock(pLock, -1);
    CRandomKeys keys(static_cast<unsigned int>(std::time(nullptr)));
    // Each pointer is followed without a test, so the list must hold no null entries.
    for (CEntry* pEntry : apEntries) pEntry->m_nRandomKey = keys.Next();
}
