// The read side of the meet database: finding records by name, code or bib,
// the entries and result rows of an event round, the schedule list, sorted
// lists and event round names.
#include <strings.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/comparators.h"
#include "core/database.h"
#include "core/roundscorer.h"
#include "core/vocabulary.h"

namespace {

// Both texts must be non-null, since strcasecmp reads them at once; the finders below test their
// arguments before they get here.
bool SameTextNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

}  // namespace

// The result points to a string literal, so it stays valid and must not be freed. "jr" gives "11";
// a text outside the table, such as "11" itself, gives null, and FindDivisionByName relies on that
// to end its second try.
const char* GradeNumberFor(const char* szName) {
    static const char* const aszPairs[][2] = {{"Fr", "9"}, {"So", "10"}, {"Jr", "11"}, {"Sr", "12"}};
    for (const auto& pair : aszPairs)
        if (SameTextNoCase(szName, pair[0])) return pair[1];
    return nullptr;
}

// ---- Finders ---------------------------------------------------------------

CEvent* CDatabase::FindEvent(const char* szCode, int nGender, bool bRelay, CLock* pLock) {
    CLock lock(pLock, -1);
    if (!szCode) return nullptr;
    int nCursor = -1;
    // The first match in walk order wins. Gender and the relay flag must agree as well as the
    // code, so an individual event and a relay may share a code and still be told apart.
    for (CEvent* p = GetFirstEvent(0, &nCursor, &lock); p; p = GetNextEvent(0, &nCursor, &lock))
        if (SameTextNoCase(p->m_szCode, szCode) && p->m_nGender == nGender && p->IsType(ET_RELAY) == bRelay)
            return p;
    return nullptr;
}

CTeam* CDatabase::FindTeamByName(const char* szName, CLock* pLock) {
    CLock lock(pLock, -1);
    if (!szName) return nullptr;
    int nCursor = -1;
    for (CTeam* p = GetFirstTeam(&nCursor, &lock); p; p = GetNextTeam(&nCursor, &lock))
        if (SameTextNoCase(p->m_szName, szName)) return p;
    return nullptr;
}

// Zero for the team means any team, and 0 or 3 for the gender means any gender. Both names must
// match in full, case aside; of several namesakes the first in walk order is returned.
CAthlete* CDatabase::FindAthlete(const char* szFirst, const char* szLast, int nGender, int nTeamId,
                                 CLock* pLock) {
    CLock lock(pLock, -1);
    if (!szFirst || !szLast) return nullptr;
    int nCursor = -1;
    for (CAthlete* p = GetFirstAthlete(&nCursor, &lock); p; p = GetNextAthlete(&nCursor, &lock)) {
        if (nTeamId != 0 && p->m_nTeamId != nTeamId) continue;
        if (nGender != 0 && nGender != 3 && p->m_nGender != nGender) continue;
        if (SameTextNoCase(p->m_szFirstName, szFirst) && SameTextNoCase(p->m_szLastName, szLast)) return p;
    }
    return nullptr;
}

// The name is first compared as it stands, case included. Only when no division has it is a grade
// abbreviation tried by its number: "Jr" without a division of that name searches again for "11".
// The number has no entry in the table, so the recursion goes one level deep.
CDivision* CDatabase::FindDivisionByName(const char* szName, CLock* pLock) {
    CLock lock(pLock, -1);
    if (!szName) return nullptr;
    int nCursor = -1;
    for (CDivision* p = GetFirstDivision(&nCursor, &lock); p; p = GetNextDivision(&nCursor, &lock))
        if (p->m_noteName.GetText(&lock) == szName) return p;
    if (const char* szNumber = GradeNumberFor(szName)) return FindDivisionByName(szNumber, &lock);
    return nullptr;
}

// Falls back from a round to the earlier ones: asked for round 2, it tries 2, 1, 0 and then -1,
// and a team set up for the later round hides one that runs every round. The letter is compared
// exactly, so its case counts.
CRelayTeam* CDatabase::FindRelayTeam(int nEventId, int nRound, int nTeamId, char cLetter, CLock* pLock) {
    CLock lock(pLock, -1);
    // The round asked for first, then each earlier one down to the teams
    // that run every round (-1).
    for (int r = nRound;; --r) {
        for (int i = 0; i < m_aRelayTeams.GetSize(); ++i) {
            CRelayTeam* p = m_aRelayTeams.GetAt(i);
            // The array is read directly, so the last test keeps out a record that its own id does
            // not lead to.
            if (p->m_nEventId == nEventId && p->m_nTeamId == nTeamId && p->m_nRound == r &&
                p->m_cLetter == cLetter && GetRelayTeam(p->m_nId, &lock) == p)
                return p;
        }
        // Tested after the scan, so that -1 is still searched before the loop ends. A negative
        // round from the caller gets just one pass, for that value.
        if (r < 0) break;
    }
    return nullptr;
}

CAthlete* CDatabase::GetAthleteByBib(int nBib, CLock* pLock) {
    CLock lock(pLock, -1);
    const SBibSlot* pSlot = BibSlot(nBib);
    // A number without a slot and a slot with athlete id 0 both mean that nobody wears the bib.
    return pSlot && pSlot->nAthleteId != 0 ? GetAthlete(pSlot->nAthleteId, &lock) : nullptr;
}

// Passing the athlete who is to wear the bib keeps that athlete from counting as a clash with
// itself. The text must be non-null; an empty one clashes with nobody.
CAthlete* CDatabase::FindOtherBibWearer(const char* szBib, int nAthleteId, CLock* pLock) {
    CLock lock(pLock, -1);
    if (!szBib[0]) return nullptr;
    // A bib with a nonzero number is answered from its slot without a walk. Zero sends the text on
    // to the walk below, where strcmp makes case count.
    if (const int n = BibNumber(szBib)) {
        CAthlete* pWearer = GetAthleteByBib(n, &lock);
        return pWearer && pWearer->m_nId != nAthleteId ? pWearer : nullptr;
    }
    int nCursor = -1;
    for (CAthlete* p = GetFirstAthlete(&nCursor, &lock); p; p = GetNextAthlete(&nCursor, &lock))
        if (p->m_nId != nAthleteId && strcmp(p->m_szBib, szBib) == 0) return p;
    return nullptr;
}

// The entry lives in a different place by round: in round 0 with the relay team or the athlete, in
// a later round inside the owner's result row. The pointer returned leads into that record, which
// keeps ownership. An unknown event, a round outside 0 to m_nRounds - 1 or an owner without an
// entry gives null.
CEntry* CDatabase::GetEntry(int nOwnerId, int nEventId, int nRound, CLock* pLock) {
    CLock lock(pLock, -1);
    CEvent* pEvent = GetEvent(nEventId, &lock);
    if (!pEvent || nRound < 0 || nRound >= pEvent->m_nRounds) return nullptr;
    const bool bRelay = pEvent->IsType(ET_RELAY);
    if (nRound == 0) {
        if (bRelay) {
            CRelayTeam* pTeam = GetRelayTeam(nOwnerId, &lock);
            return pTeam ? &pTeam->m_entry : nullptr;
        }
        CAthlete* pAthlete = GetAthlete(nOwnerId, &lock);
        return pAthlete ? pAthlete->FindEntry(nEventId, &lock) : nullptr;
    }
    CRound* pRound = pEvent->GetRound(nRound, &lock);
    if (!pRound) return nullptr;
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        CResult* pRow = pRound->m_aResults.GetAt(i);
        // The owner id is a relay team's in a relay and an athlete's otherwise, so the event type
        // decides which id of the row it is held against.
        if ((bRelay ? pRow->m_nRelayTeamId : pRow->m_nAthleteId) != nOwnerId) continue;
        CEntry& entry = pRow->m_entry;
        // The ids are stored only when they differ, so a repeated call finds them in place and
        // gets by without an exclusive hold.
        if (entry.m_nOwnerId != nOwnerId || entry.m_nEventId != nEventId) {
            // Readers run side by side in a shared hold: only an exclusive
            // one stores, and the meet is then no longer what kept pages show.
            CLock::RequireExclusive();
            entry.m_nOwnerId = nOwnerId;
            entry.m_nEventId = nEventId;
            CLock::NoteMeetChange();
        }
        return &entry;
    }
    return nullptr;
}

// ---- Lists -----------------------------------------------------------------

void CDatabase::GetEventRoundList(CDataArray<SEventRound>& aOut, int nTypeMask, CLock* pLock) {
    CLock lock(pLock, -1);
    aOut.RemoveAll(&lock);
    // Sorted by keys looked up once per pair, then copied out in order.
    CDataArray<SEventRoundOrder> aKeys;
    for (int i = 0; i < m_aEvents.GetSize(); ++i) {
        CEvent* pEvent = m_aEvents.GetAt(i);
        if (GetEvent(pEvent->m_nId, &lock) != pEvent) continue;  // not reachable by its id
        if (nTypeMask != 0 && !pEvent->IsType(nTypeMask)) continue;
        // A combined host does not list its own range of rounds: it adds one pair at most, and
        // none when the hosted round cannot be found.
        if (pEvent->m_bCombinedHost) {
            // A host stands in the schedule only with the round it hosts.
            if (pEvent->GetRound(pEvent->m_nHostedRound, &lock))
                aKeys.Add(MakeEventRoundOrder(this, SEventRound{pEvent->m_nId, pEvent->m_nHostedRound}, &lock),
                          &lock);
            continue;
        }
        for (int r = 0; r < pEvent->m_nRounds; ++r)
            aKeys.Add(MakeEventRoundOrder(this, SEventRound{pEvent->m_nId, r}, &lock), &lock);
    }
    aKeys.Sort(CompareEventRoundOrder, nullptr, &lock);
    // GrowTo takes the last index wanted, not a count: four keys ask for index 3, and the loop
    // then fills 0 to 3. An empty list passes -1 and copies nothing.
    aOut.GrowTo(aKeys.GetSize() - 1, &lock);
    for (int i = 0; i < aKeys.GetSize(); ++i) *aOut.GetAt(i) = aKeys.GetAt(i)->m_item;
}

// The by-value form only supplies the array; the filling, the order and the locking are those of
// the overload above. The other by-value lists below work the same way.
CDataArray<SEventRound> CDatabase::GetEventRoundList(int nTypeMask, CLock* pLock) {
    CDataArray<SEventRound> aList;
    GetEventRoundList(aList, nTypeMask, pLock);
    return aList;
}

// Gives the events that really supply a round: for a combined host, those whose round nRound names
// it as host, otherwise the event itself. The list is empty only when the event id is unknown,
// which GetEventEntries uses as its early way out.
void CDatabase::GetCombinedEvents(CDataArray<CEvent*>& aOut, int nEventId, int nRound, CLock* pLock) {
    CLock lock(pLock, -1);
    aOut.RemoveAll(&lock);
    CEvent* pEvent = GetEvent(nEventId, &lock);
    if (!pEvent) return;
    if (pEvent->m_bCombinedHost && nRound >= 0) {
        int nCursor = -1;
        for (CEvent* p = GetFirstEvent(0, &nCursor, &lock); p; p = GetNextEvent(0, &nCursor, &lock)) {
            if (p == pEvent) continue;
            CRound* pRound = p->GetRound(nRound, &lock);
            // The host is read from the round, not from the event, so one event can be combined in
            // one round and stand alone in another.
            if (pRound && pRound->m_nHostEventId == nEventId) aOut.Add(p, &lock);
        }
    }
    // Also catches a host that no other event points to in this round, and a host asked for with a
    // negative round: both stand for themselves.
    if (aOut.GetSize() == 0) aOut.Add(pEvent, &lock);
}

CDataArray<CEvent*> CDatabase::GetCombinedEvents(int nEventId, int nRound, CLock* pLock) {
    CDataArray<CEvent*> aList;
    GetCombinedEvents(aList, nEventId, nRound, pLock);
    return aList;
}

// A negative heat takes the rows of the whole round. The list holds pointers to the meet's own
// rows, not copies.
void CDatabase::GetRoundResults(CDataArray<CResult*>& aOut, int nEventId, int nRound, int nHeat,
                                CLock* pLock) {
    CLock lock(pLock, -1);
    aOut.RemoveAll(&lock);
    FindRoundRow(nEventId, nRound, &lock, [&](CResult& row) {
        if (nHeat < 0 || row.m_nHeat == nHeat) aOut.Add(&row, &lock);
        // False for taken and passed-over rows alike: this collects from the walk and never picks
        // one row as its find.
        return false;
    });
}

CDataArray<CResult*> CDatabase::GetRoundResults(int nEventId, int nRound, int nHeat, CLock* pLock) {
    CDataArray<CResult*> aList;
    GetRoundResults(aList, nEventId, nRound, nHeat, pLock);
    return aList;
}

namespace {

// Makes a qualifier's row's embedded entry its entry into the next round.
// A row whose entry is so already is left alone, so that a shared hold of
// the meet lock writes nothing.
void MakeAdvanceEntry(CResult* pRow, int nEventId) {
    CEntry& entry = pRow->m_entry;
    // Built from a copy of the present seed mark and then assigned the result, so it holds just
    // what the store below would leave. Bytes that the assignment does not touch then compare
    // equal in the memcmp and cannot force a needless write.
    CMark markSeed = entry.m_markSeed;
    markSeed = pRow->m_markResult;
    // Only m_nAdvance 2 carries the heat place along: with heat place 3 the key is 3, while a row
    // with m_nAdvance 1 gets 0 whatever its place.
    const int nSeedingKey = pRow->m_nAdvance == 2 ? pRow->m_nHeatPlace : 0;
    // This test has to cover each field stored below. A field stored but not compared could stay
    // stale, because the early return would skip its update.
    if (entry.m_nEventId == nEventId && std::memcmp(&markSeed, &entry.m_markSeed, sizeof markSeed) == 0 &&
        entry.m_nOwnerId == pRow->m_nAthleteId && entry.m_nRelayTeamId == pRow->m_nRelayTeamId &&
        entry.m_nScratched == 0 && entry.m_nSeedingKey == nSeedingKey)
        return;
    CLock::RequireExclusive();
    entry.m_nEventId = nEventId;
    entry.m_markSeed = pRow->m_markResult;
    entry.m_nOwnerId = pRow->m_nAthleteId;
    entry.m_nRelayTeamId = pRow->m_nRelayTeamId;
    entry.m_nScratched = 0;
    entry.m_nSeedingKey = nSeedingKey;
    CLock::NoteMeetChange();
}

}  // namespace

// Works in three steps: gather the entries of the events that make up the round, draw a random
// order where the round needs one, then sort. Gathering may store into the entries, so a call that
// finds something to update needs an exclusive hold. The list points into the meet's records.
void CDatabase::GetEventEntries(CDataArray<CEntry*>& aOut, int nEventId, int nRound, CLock* pLock,
                                bool bIncludeScratched) {
    CLock lock(pLock, -1);
    aOut.RemoveAll(&lock);
    CDataArray<CEvent*> aEvents;
    GetCombinedEvents(aEvents, nEventId, nRound, &lock);
    if (aEvents.GetSize() == 0) return;

    for (int e = 0; e < aEvents.GetSize(); ++e) {
        CEvent* pEvent = *aEvents.GetAt(e);
        // Checked per event, because the events combined under one host may have different numbers
        // of rounds; one without this round adds nothing.
        if (nRound < 0 || nRound >= pEvent->m_nRounds) continue;
        const int nId = pEvent->m_nId;

        // Events of type ET_COMBINED are left out here: nobody advances between their rounds, so
        // each round takes the entrants from the branches below. Scratched entries need no test in
        // this branch, as MakeAdvanceEntry clears the flag.
        if (nRound > 0 && !pEvent->IsType(ET_COMBINED)) {
            // A later round takes those who advance out of the round before,
            // as scoring that round decides them.
            CDataArray<CResult*> aRows = ScoreRoundThroughHook(this, nId, nRound - 1, &lock);
            for (int i = 0; i < aRows.GetSize(); ++i) {
                CResult* pRow = *aRows.GetAt(i);
                if (pRow->m_nAdvance == 0) continue;
                MakeAdvanceEntry(pRow, nId);
                aOut.Add(&pRow->m_entry, &lock);
            }
        } else if (pEvent->IsType(ET_RELAY)) {
            int nCursor = -1;
            for (CRelayTeam* p = GetFirstRelayTeam(&nCursor, &lock); p;
                 p = GetNextRelayTeam(&nCursor, &lock)) {
                // Round 0 takes the teams kept under -1, those that run every round.
                if (p->m_nEventId != nId || p->m_nRound != nRound - 1) continue;
                if (p->m_entry.m_nScratched && !bIncludeScratched) continue;
                CEntry& entry = p->m_entry;
                // The ids and the key are brought up to date before the entry is handed out.
                // Nothing is written when they already agree, so a second read can do with a
                // shared hold.
                if (entry.m_nRelayTeamId != p->m_nId || entry.m_nEventId != nId || entry.m_nSeedingKey != 0) {
                    CLock::RequireExclusive();  // a shared hold writes nothing
                    entry.m_nRelayTeamId = p->m_nId;
                    entry.m_nEventId = nId;
                    entry.m_nSeedingKey = 0;
                    CLock::NoteMeetChange();
                }
                aOut.Add(&entry, &lock);
            }
        } else {
            // Takes null as well, for an athlete in the tally whose entry is not found. The key
            // goes back to 0 because a heat place as key belongs only to those who advance from an
            // earlier round.
            const auto take = [&](CEntry* pEntry) {
                if (!pEntry || (pEntry->m_nScratched && !bIncludeScratched)) return;
                if (pEntry->m_nSeedingKey != 0) {
                    CLock::RequireExclusive();  // a shared hold writes nothing
                    pEntry->m_nSeedingKey = 0;
                    CLock::NoteMeetChange();
                }
                aOut.Add(pEntry, &lock);
            };
            // The athletes entered, in the order the meet walks them.
            if (const std::vector<int>* pEntrants = GetEntryTally(&lock).Entrants(nId))
                for (int nAthleteId : *pEntrants)
                    if (CAthlete* p = GetAthlete(nAthleteId, &lock)) take(p->FindEntry(nId, &lock));
        }
    }

    // The last event of the list decides the seeding order.
    CEvent* pLast = *aEvents.GetAt(aEvents.GetSize() - 1);
    if (nRound == 0 || pLast->IsType(ET_COMBINED)) {
        // The random draw that orders entrants without a seed mark: kept
        // for the round while the meet's content stays as it was, so that a
        // read-only hold draws once per change (a shared one never).  One
        // draw serves the list with the scratched and the list without
        // them, so that both show the entrants in one order.  The keys are
        // stored in the entries: a draw is a change that kept pages see.
        const int64_t nKey = (static_cast<int64_t>(nEventId) << 32) | static_cast<int64_t>(nRound);
        const auto it = m_mapDrawn.find(nKey);
        const uint64_t nNow = CLock::MeetContentCount();
        // The earlier draw is kept only if the lock is held, the hold is read-only, this round has
        // been drawn and the content count is still the one noted then. If one of these fails, a
        // new draw is made.
        if (!(lock.IsLocked() && CLock::InReadOnlyHold() && it != m_mapDrawn.end() && it->second == nNow)) {
            CLock::RequireExclusive();
            ShuffleEntries(aOut, &lock);
            // Keeps the map from growing without end. Dropping a round costs no more than a new
            // draw the next time it is listed.
            if (m_mapDrawn.size() > 4096) m_mapDrawn.clear();
            m_mapDrawn[nKey] = nNow;
            CLock::NoteMeetChange();
        }
    }
    // Comes after the draw, so that the comparator finds the new random keys in the entries.
    aOut.Sort(CompareEntryForSeeding, pLast, &lock);
}

CDataArray<CEntry*> CDatabase::GetEventEntries(int nEventId, int nRound, CLock* pLock,
                                               bool bIncludeScratched) {
    CDataArray<CEntry*> aList;
    GetEventEntries(aList, nEventId, nRound, pLock, bIncludeScratched);
    return aList;
}

namespace {

// Every reachable record of an array, in array order, then sorted.  A null
// context hands the comparators this database (several of them read it).
template <class T>
void CollectSorted(CDatabase* pDb, CDataArray<T>& aRecords, T* (CDatabase::*pfnGet)(int, CLock*),
                   CDataArray<T*>& aOut, typename CDataArray<T*>::Comparator pCompare, void* pContext,
                   CLock* pLock) {
    // The output is emptied first, so a caller may reuse an array.
    aOut.RemoveAll(pLock);
    for (int i = 0; i < aRecords.GetSize(); ++i) {
        T* p = aRecords.GetAt(i);
        // The getter must lead back to this very record. If two records share an id, at most the
        // one the getter returns is listed.
        if ((pDb->*pfnGet)(p->m_nId, pLock) == p) aOut.Add(p, pLock);
    }
    // Without a comparator the array order stands, which SortAthletesByName uses to do its own
    // sorting.
    if (pCompare) aOut.Sort(pCompare, pContext ? pContext : pDb, pLock);
}

}  // namespace

void CDatabase::GetSortedTeams(CDataArray<CTeam*>& aOut, CDataArray<CTeam*>::Comparator pCompare,
                               void* pContext, CLock* pLock) {
    CLock lock(pLock, -1);
    CollectSorted(this, m_aTeams, &CDatabase::GetTeam, aOut, pCompare, pContext, &lock);
}

CDataArray<CTeam*> CDatabase::GetSortedTeams(CDataArray<CTeam*>::Comparator pCompare, void* pContext,
                                             CLock* pLock) {
    CDataArray<CTeam*> aList;
    GetSortedTeams(aList, pCompare, pContext, pLock);
    return aList;
}

void CDatabase::GetSortedAthletes(CDataArray<CAthlete*>& aOut, CDataArray<CAthlete*>::Comparator pCompare,
                                  void* pContext, CLock* pLock) {
    CLock lock(pLock, -1);
    CollectSorted(this, m_aAthletes, &CDatabase::GetAthlete, aOut, pCompare, pContext, &lock);
}

namespace {

// An athlete with its names folded as strcasecmp folds them, so comparing
// the folded texts bytewise gives strcasecmp's order.
struct SAthleteNameKey {
    // Each name is folded once per athlete, before the sort, instead of again at each comparison.
    std::string sLast;
    std::string sFirst;
    CAthlete* pAthlete = nullptr;
};

std::string FoldCase(const char* sz) {
    std::string s(sz);
    // The cast to unsigned char is needed: tolower is undefined for a negative value, which a
    // plain char beyond ASCII can be.
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// Last name, then first name, then id, so namesakes keep a fixed order from one sort to the next.
int CompareNameKeys(const SAthleteNameKey* a, const SAthleteNameKey* b, void*, CLock*) {
    if (int n = a->sLast.compare(b->sLast)) return n < 0 ? -1 : 1;
    if (int n = a->sFirst.compare(b->sFirst)) return n < 0 ? -1 : 1;
    // Gives -1, 0 or 1 without subtracting the ids, which could overflow: ids 7 and 12 give 0 - 1
    // = -1.
    return (a->pAthlete->m_nId > b->pAthlete->m_nId) - (a->pAthlete->m_nId < b->pAthlete->m_nId);
}

}  // namespace

// Copies the kept order into the caller's array, so the caller may change its list without
// touching the kept one.
void CDatabase::GetAthletesByName(CDataArray<CAthlete*>& aOut, CLock* pLock) {
    CLock lock(pLock, -1);
    aOut.RemoveAll(&lock);
    // The order follows from the meet's content alone: kept while it stays
    // as it was, made again (which a shared hold cannot) when it changed.
    if (!(lock.IsLocked() && CLock::InReadOnlyHold() && m_nByNameStamp == CLock::MeetContentCount())) {
        CLock::RequireExclusive();
        SortAthletesByName(m_apByName, &lock);
        m_nByNameStamp = CLock::MeetContentCount();
    }
    for (CAthlete* p : m_apByName) aOut.Add(p, &lock);
}

void CDatabase::SortAthletesByName(std::vector<CAthlete*>& aOut, CLock* pLock) {
    CLock lock(pLock, -1);
    CDataArray<CAthlete*> aAll;
    // No comparator is passed: this only gathers the reachable athletes, and the sort by folded
    // names follows.
    CollectSorted(this, m_aAthletes, &CDatabase::GetAthlete, aAll, nullptr, nullptr, &lock);
    CDataArray<SAthleteNameKey> aKeys;
    for (int i = 0; i < aAll.GetSize(); ++i) {
        CAthlete* p = *aAll.GetAt(i);
        aKeys.Add(SAthleteNameKey{FoldCase(p->m_szLastName), FoldCase(p->m_szFirstName), p}, &lock);
    }
    aKeys.Sort(CompareNameKeys, nullptr, &lock);
    // Emptied only once the sorted keys are ready, then filled with the pointers alone; the folded
    // names go with aKeys.
    aOut.clear();
    aOut.reserve(static_cast<size_t>(aKeys.GetSize()));
    for (int i = 0; i < aKeys.GetSize(); ++i) aOut.push_back(aKeys.GetAt(i)->pAthlete);
}

CDataArray<CAthlete*> CDatabase::GetSortedAthletes(CDataArray<CAthlete*>::Comparator pCompare, void* pContext,
                                                   CLock* pLock) {
    CDataArray<CAthlete*> aList;
    GetSortedAthletes(aList, pCompare, pContext, pLock);
    return aList;
}

void CDatabase::GetSortedDivisions(CDataArray<CDivision*>& aOut, CDataArray<CDivision*>::Comparator pCompare,
                                   void* pContext, CLock* pLock) {
    CLock lock(pLock, -1);
    CollectSorted(this, m_aDivisions, &CDatabase::GetDivision, aOut, pCompare, pContext, &lock);
}

CDataArray<CDivision*> CDatabase::GetSortedDivisions(CDataArray<CDivision*>::Comparator pCompare,
                                                     void* pContext, CLock* pLock) {
    CDataArray<CDivision*> aList;
    GetSortedDivisions(aList, pCompare, pContext, pLock);
    return aList;
}

// The round must match exactly, with no falling back as in FindRelayTeam: teams kept under -1 are
// listed only when -1 is asked for. A null comparator leaves walk order, and a null context hands
// it this database.
void CDatabase::GetRelayTeamList(CDataArray<CRelayTeam*>& aOut, int nEventId, int nRound, int nTeamId,
                                 CDataArray<CRelayTeam*>::Comparator pCompare, void* pContext, CLock* pLock) {
    CLock lock(pLock, -1);
    aOut.RemoveAll(&lock);
    int nCursor = -1;
    for (CRelayTeam* p = GetFirstRelayTeam(&nCursor, &lock); p; p = GetNextRelayTeam(&nCursor, &lock))
        if (p->m_nEventId == nEventId && p->m_nRound == nRound && p->m_nTeamId == nTeamId) aOut.Add(p, &lock);
    if (pCompare) aOut.Sort(pCompare, pContext ? pContext : this, &lock);
}

CDataArray<CRelayTeam*> CDatabase::GetRelayTeamList(int nEventId, int nRound, int nTeamId,
                                                    CDataArray<CRelayTeam*>::Comparator pCompare,
                                                    void* pContext, CLock* pLock) {
    CDataArray<CRelayTeam*> aList;
    GetRelayTeamList(aList, nEventId, nRound, nTeamId, pCompare, pContext, pLock);
    return aList;
}

// ---- Names -----------------------------------------------------------------

char* CDatabase::GetEventName(int nEventId, int nRound, char* szOut, size_t nOutSize, CLock* pLock) {
    CLock lock(pLock, -1);
    if (!szOut || nOutSize == 0) return szOut;
    // Set before the lookup, so an unknown event leaves an empty text and not the buffer's old
    // content.
    szOut[0] = 0;
    CEvent* pEvent = GetEvent(nEventId, &lock);
    if (!pEvent) return szOut;
    const char* szGender = GetGenderName(*this, pEvent->m_nGender, 1, true);
    CRound* pRound = pEvent->GetRound(nRound, &lock);
    // Without such a round the name is just gender and event, which is also how to ask for an
    // event's name alone.
    if (!pRound) {
        snprintf(szOut, nOutSize, "%s %s", szGender, pEvent->m_szName);
        return szOut;
    }
    // A combined event names its rounds by their own stored text; for others the name is worked
    // out from the round's number, the number of rounds and the event type. The text is held in a
    // std::string so that it outlives the snprintf below.
    std::string sRoundName = pEvent->IsType(ET_COMBINED)
                                 ? pRound->m_noteName.GetText(&lock)
                                 : std::string(GetRoundKindName(nRound, pEvent->m_nRounds, pEvent->m_nType));
    snprintf(szOut, nOutSize, "%s %s %s", szGender, pEvent->m_szName, sRoundName.c_str());
    return szOut;
}
