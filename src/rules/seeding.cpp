// Seeding: gathering the competitors, cutting them into heats, numbering and
// ordering the heats, giving lanes and writing the rows.
#include "rules/seeding.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/athlete.h"
#include "core/comparators.h"
#include "core/counts.h"
#include "core/database.h"
#include "core/entry.h"
#include "core/entrytally.h"
#include "core/event.h"
#include "core/quicksortreplay.h"
#include "core/relayteam.h"
#include "core/result.h"
#include "core/round.h"
#include "rules/lanes.h"
#include "rules/sections.h"

namespace {

// Heat orders and orders within a heat, as the round stores them.
constexpr int kHeatRandom = 1;
constexpr int kHeatFastLast = 2;
constexpr int kHeatFastFirst = 3;
constexpr int kHeatSerpentine = 4;
constexpr int kInHeatRandom = 1;
constexpr int kInHeatSlowToFast = 2;
constexpr int kInHeatFastToSlow = 3;
constexpr int kLaneTypeLanes = 1;

// A value outside the known ones seeds as Fast Heat First.
int HeatOrderOf(const CRound* pRound) {
    const int n = pRound->m_nHeatOrder;
    return n >= kHeatRandom && n <= kHeatSerpentine ? n : kHeatFastFirst;
}

// A value outside the known ones seeds as Fast To Slow.
int InHeatOrderOf(const CRound* pRound) {
    const int n = pRound->m_nInHeatOrder;
    return n >= kInHeatRandom && n <= kInHeatSlowToFast ? n : kInHeatFastToSlow;
}

// The athlete's entry that seeds it into the event: its own entry for the
// event, or for a combined-seeding host the entry of a hosted event (which
// carries the seed mark; the host has no entries of its own).  A missing
// entry is made, with an empty seed mark.
CEntry* AthleteEntryFor(CDatabase* pMeet, CEvent* pEvent, int nRound, CAthlete* pAthlete, CLock* pLock) {
    if (CEntry* pEntry = pAthlete->FindEntry(pEvent->m_nId, pLock)) return pEntry;
    if (pEvent->m_bCombinedHost) {
        CDataArray<CEvent*> aEvents;
        pMeet->GetCombinedEvents(aEvents, pEvent->m_nId, nRound, pLock);
        for (int e = 0; e < aEvents.GetSize(); ++e)
            if (CEntry* pEntry = pAthlete->FindEntry((*aEvents.GetAt(e))->m_nId, pLock)) return pEntry;
    }
    const CEntryTally::SAthlete before = CEntryTally::Of(*pAthlete);
    CEntry* pEntry = pAthlete->AddEntry(pEvent->m_nId, CMark(), pLock);
    pMeet->NoteAthleteTally(before, *pAthlete);
    return pEntry;
}

// The entry of one listed competitor for round nRound; null when the id is
// neither an athlete nor (relay event) a relay team.
CEntry* ListedEntry(CDatabase* pMeet, CEvent* pEvent, int nRound, int nId, CLock* pLock) {
    if (nRound > 0) {
        if (CResult* pRow = pMeet->FindRoundEntryInPreviousRound(pEvent->m_nId, nRound, nId, pLock)) {
            // The row's own entry may never have been filled in (seeding
            // writes rows without it): the row says whose it is.
            CEntry* pEntry = &pRow->m_entry;
            pEntry->m_markSeed = pRow->m_markResult;
            pEntry->m_nOwnerId = pRow->m_nAthleteId;
            pEntry->m_nRelayTeamId = pRow->m_nRelayTeamId;
            return pEntry;
        }
    }
    if (pEvent->IsType(ET_RELAY)) {
        CRelayTeam* pTeam = pMeet->GetRelayTeam(nId, pLock);
        if (!pTeam) return nullptr;
        pTeam->m_entry.m_nRelayTeamId = pTeam->m_nId;
        return &pTeam->m_entry;
    }
    CAthlete* pAthlete = pMeet->GetAthlete(nId, pLock);
    return pAthlete ? AthleteEntryFor(pMeet, pEvent, nRound, pAthlete, pLock) : nullptr;
}

// Asks ahead for the entries of the listed athletes (their records, then
// their entry lists and entries), which the listing then looks up one by
// one: listed in seeding order, they lie all over the heap, and looking
// each up in turn waits for each from memory.  Each pass asks for one step
// for every athlete, so the processor waits for many at once.
void PrefetchEntries(CDatabase* pMeet, const int* pnIds, int nCount, CLock* pLock) {
    for (int i = 0; i < nCount; ++i)
        if (const CAthlete* p = pMeet->GetAthlete(pnIds[i], pLock)) __builtin_prefetch(&p->m_aEntries);
    for (int i = 0; i < nCount; ++i)
        if (const CAthlete* p = pMeet->GetAthlete(pnIds[i], pLock))
            for (int e = 0; e < p->m_aEntries.GetSize(); ++e) __builtin_prefetch(p->m_aEntries.GetAt(e));
}

// Puts the entries in the order the record array's QuickSort leaves them in
// by random key, ties included.
template <class Entry>
void OrderByRandomKey(std::vector<Entry*>& apEntries) {
    std::vector<int> anKeys;
    anKeys.reserve(apEntries.size());
    for (const CEntry* pEntry : apEntries) anKeys.push_back(pEntry->m_nRandomKey);
    const std::vector<int> anOrder = QuickSortOrderOfRanks(anKeys, [](int) {});
    if (anOrder.empty()) return;
    const std::vector<Entry*> apBefore = apEntries;
    for (size_t i = 0; i < apEntries.size(); ++i) apEntries[i] = apBefore[static_cast<size_t>(anOrder[i])];
}

// Removes the rows of the event's round, and for a combined-seeding host the
// rows of every round at that index that it hosts.
void ClearRoundRows(CDatabase* pMeet, CEvent* pEvent, int nRound, CLock* pLock) {
    if (CRound* pRound = pEvent->GetRound(nRound, pLock)) pRound->m_aResults.RemoveAll(pLock);
    if (!pEvent->m_bCombinedHost) return;
    int nCursor = -1;
    for (CEvent* p = pMeet->GetFirstEvent(0, &nCursor, pLock); p;
         p = pMeet->GetNextEvent(0, &nCursor, pLock)) {
        if (p == pEvent) continue;
        CRound* pRound = p->GetRound(nRound, pLock);
        if (pRound && pRound->m_nHostEventId == pEvent->m_nId) pRound->m_aResults.RemoveAll(pLock);
    }
}

// Starts each finalist's row of a horizontal field event with the attempts
// and attempt winds of the round before.
void CarryAttempts(CDatabase* pMeet, CEvent* pEvent, int nRound, CLock* pLock) {
    CDataArray<CEvent*> aEvents;
    pMeet->GetCombinedEvents(aEvents, pEvent->m_nId, nRound, pLock);
    for (int e = 0; e < aEvents.GetSize(); ++e) {
        CRound* pRound = (*aEvents.GetAt(e))->GetRound(nRound, pLock);
        if (!pRound) continue;
        for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
            CResult* pRow = pRound->m_aResults.GetAt(i);
            CResult* pBefore =
                pMeet->FindRoundEntryInPreviousRound(pEvent->m_nId, nRound, pRow->m_nAthleteId, pLock);
            if (!pBefore) continue;
            pRow->m_aAttempts = pBefore->m_aAttempts;
            pRow->m_aAttemptWinds = pBefore->m_aAttemptWinds;
        }
    }
}

// Serpentine: deals the list column by column into ceil(n / lanes) heats,
// even columns from the last heat down, odd columns from the first up, and
// builds each heat from its filled cells in column order.
int SeedSerpentine(CDatabase* pMeet, CEvent* pEvent, int nRound, CRound* pRound,
                   const std::vector<CEntry*>& apList, CLock* pLock) {
    pRound->m_nMaxFast = 0;
    const int nLanes = pEvent->m_nLanes;
    if (nLanes < 1) return 2;
    const int n = static_cast<int>(apList.size());
    const int nHeats = (n + nLanes - 1) / nLanes;
    std::vector<CEntry*> aGrid(static_cast<size_t>(nHeats) * static_cast<size_t>(nLanes), nullptr);
    int k = 0;
    for (int c = 0; c < nLanes && k < n; ++c)
        for (int j = 0; j < nHeats && k < n; ++j) {
            const int h = c % 2 == 0 ? nHeats - 1 - j : j;
            aGrid[static_cast<size_t>(h) * nLanes + c] = apList[static_cast<size_t>(k++)];
        }
    ClearRoundRows(pMeet, pEvent, nRound, pLock);
    std::vector<const CEntry*> aHeat;
    for (int h = 0; h < nHeats; ++h) {
        aHeat.clear();
        for (int c = 0; c < nLanes; ++c)
            if (const CEntry* pEntry = aGrid[static_cast<size_t>(h) * nLanes + c]) aHeat.push_back(pEntry);
        BuildSeededHeat(pMeet, pEvent, nRound, h, aHeat, pLock);
    }
    pMeet->SetRoundStatus(pEvent->m_nId, nRound, SRoundStatus::kSeeded, pLock);
    return 0;
}

}  // namespace

CRound* HostedRoundFor(CDatabase* pMeet, CEvent* pHost, int nRound, const CResult& row, CLock* pLock) {
    if (CRelayTeam* pTeam = row.m_nRelayTeamId ? pMeet->GetRelayTeam(row.m_nRelayTeamId, pLock) : nullptr) {
        CEvent* pEvent = pMeet->GetEvent(pTeam->m_nEventId, pLock);
        return pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    }
    CAthlete* pAthlete = pMeet->GetAthlete(row.m_nAthleteId, pLock);
    if (!pAthlete) return nullptr;
    for (int i = 0; i < pAthlete->m_aEntries.GetSize(); ++i) {
        CEvent* pEvent = pMeet->GetEvent(pAthlete->m_aEntries.GetAt(i)->m_nEventId, pLock);
        CRound* pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
        if (pRound && pRound->m_nHostEventId == pHost->m_nId) return pRound;
    }
    return nullptr;
}

bool PlaceHostedRow(CDatabase* pMeet, CEvent* pHost, int nRound, const CResult& row, CLock* pLock) {
    CRound* pRound = HostedRoundFor(pMeet, pHost, nRound, row, pLock);
    if (!pRound) return false;
    pRound->m_aResults.Add(row, pLock);
    return true;
}

int SeedRound(CDatabase* pMeet, int nEventId, int nRound, const int* pnIds, int* pnBreaks, int nCount,
              CLock* pLock) {
    CLock lock(pLock, -1);
    CEvent* pEvent = pMeet ? pMeet->GetEvent(nEventId, &lock) : nullptr;
    if (!pEvent || nRound < 0 || nRound >= pEvent->m_nRounds) return -1;
    const bool bSectioned = pEvent->IsType(ET_SECTIONED);
    // A sectioned event writes its seeded sections into a second round.
    if (bSectioned && pEvent->m_nRounds < 2) return -1;
    const int nFrom = bSectioned ? 0 : nRound;
    CRound* pFrom = pEvent->GetRound(nFrom, &lock);
    if (!pFrom) return -1;
    // A sectioned event keeps its seeding settings in its first round; its
    // seeded and open sections are numbered by that round's heat order.
    const int nHeatOrder = HeatOrderOf(pFrom);

    std::vector<CEntry*> apList;
    if (!pnIds || nHeatOrder == kHeatRandom) {
        const CDataArray<CEntry*> aEntries = pMeet->GetEventEntries(nEventId, nFrom, &lock);
        apList.reserve(static_cast<size_t>(aEntries.GetSize()));
        for (int i = 0; i < aEntries.GetSize(); ++i) apList.push_back(*aEntries.GetAt(i));
    } else {
        if (nFrom == 0 && !pEvent->IsType(ET_RELAY)) PrefetchEntries(pMeet, pnIds, nCount, &lock);
        apList.reserve(static_cast<size_t>(std::max(nCount, 0)));
        for (int i = 0; i < nCount; ++i) {
            CEntry* pEntry = ListedEntry(pMeet, pEvent, nFrom, pnIds[i], &lock);
            if (!pEntry) return -2;
            apList.push_back(pEntry);
        }
    }
    ShuffleEntries(apList, &lock);
    if (nHeatOrder == kHeatRandom) OrderByRandomKey(apList);
    const int n = static_cast<int>(apList.size());

    int nTarget = nFrom;
    if (nHeatOrder == kHeatSerpentine) {
        const int nResult = SeedSerpentine(pMeet, pEvent, nFrom, pFrom, apList, &lock);
        if (nResult != 0) return nResult;
    } else {
        // n + 1 markers, whatever the caller's list holds: missing ones are
        // 0, extra ones are not read, and unknown values count as 0.
        std::vector<int> aMarkers(static_cast<size_t>(n) + 1, kBreakNone);
        const int nGiven = pnBreaks ? std::min(std::max(nCount + 1, 0), n + 1) : 0;
        for (int i = 1; i < nGiven; ++i)
            if (pnBreaks[i] >= kBreakNone && pnBreaks[i] <= kBreakScratch)
                aMarkers[static_cast<size_t>(i)] = pnBreaks[i];
        const int nLanes = pEvent->m_nLanes;
        // No heat ever holds more than its lanes: more qualifiers than the
        // round's heats hold (a tie at the last qualifying place) run in one
        // more heat, unless the officials take one out after the referee's
        // draw (the seeding page says so).
        SplitIntoSections(n + 1, nLanes, aMarkers.data(), pFrom->m_nMaxFast == 1, bSectioned);
        for (int i = 0; i < nGiven; ++i) pnBreaks[i] = aMarkers[static_cast<size_t>(i)];

        int nHeat = 0;
        if (nHeatOrder == kHeatFastLast) nHeat = CountSections(aMarkers.data(), n, bSectioned ? 1 : 0) - 1;
        if (nLanes >= 20 || (nLanes <= 0 && n >= 20)) pFrom->m_nMaxFast = 2;
        if (nLanes <= 0) pEvent->m_nLanes = counts::Hold(n, 0, counts::kMaxPositions);

        nTarget = bSectioned ? 1 : nRound;
        ClearRoundRows(pMeet, pEvent, nTarget, &lock);
        // The open sections of an earlier seeding go too, even when this one
        // has none.
        if (bSectioned) ClearRoundRows(pMeet, pEvent, 0, &lock);

        std::vector<const CEntry*> aHeat;
        for (int i = 0; i < n; ++i) {
            aHeat.push_back(apList[static_cast<size_t>(i)]);
            const int nAfter = aMarkers[static_cast<size_t>(i) + 1];
            if (i == n - 1 || nAfter > kBreakNone) {
                BuildSeededHeat(pMeet, pEvent, nTarget, nHeat, aHeat, &lock);
                aHeat.clear();
                nHeat += nHeatOrder == kHeatFastLast ? -1 : 1;
            }
            if (!bSectioned || i == n - 1) continue;
            if (nAfter == kBreakSeeded && nTarget == 1) {
                // The seeded sections end here; the rest run in the open
                // sections of the first round.
                nHeat = nHeatOrder == kHeatFastLast ? CountSections(aMarkers.data(), n + 1, 2) - 1 : 0;
                pMeet->SetRoundStatus(nEventId, 1, SRoundStatus::kSeeded, &lock);
                nTarget = 0;
            } else if (nAfter == kBreakScratch) {
                break;
            }
        }
    }

    if (pEvent->IsType(ET_HORIZONTAL) && nTarget > 0) CarryAttempts(pMeet, pEvent, nTarget, &lock);
    pMeet->SetRoundStatus(nEventId, nTarget, SRoundStatus::kSeeded, &lock);
    return 0;
}

int BuildSeededHeat(CDatabase* pMeet, CEvent* pEvent, int nRound, int nHeat,
                    std::vector<const CEntry*>& aHeat, CLock* pLock) {
    CLock lock(pLock, -1);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, &lock) : nullptr;
    if (!pMeet || !pRound) return 0;
    const int nInHeat = InHeatOrderOf(pRound);
    const int n = static_cast<int>(aHeat.size());
    if (nInHeat == kInHeatRandom) OrderByRandomKey(aHeat);
    const bool bRelay = pEvent->IsType(ET_RELAY);
    for (int i = 0; i < n; ++i) {
        const CEntry* pEntry = aHeat[static_cast<size_t>(i)];
        // Made in place: a row is a large record, and a copy costs as much.
        RecordPtr<CResult> pRow = MakeRecord<CResult>();
        // A relay row names its team only: the entry's owner of a relay
        // team is no athlete.
        pRow->m_nAthleteId = bRelay ? 0 : pEntry->m_nOwnerId;
        pRow->m_nRelayTeamId = pEntry->m_nRelayTeamId;
        pRow->m_nHeat = nHeat;
        pRow->m_markSeed = pEntry->m_markSeed;
        const int nPosition = nInHeat == kInHeatSlowToFast ? n - 1 - i : i;
        pRow->m_nLane = pEvent->m_nLaneType == kLaneTypeLanes
                            ? GetLaneForSeed(pMeet, nPosition, pEvent->m_nId, &lock)
                            : nPosition;
        // A relay row names the relay team itself, in every round: one team,
        // one id, whose legs the relay editor changes for every round.
        if (!pEvent->m_bCombinedHost)
            pRound->m_aResults.Adopt(std::move(pRow), &lock);
        else
            PlaceHostedRow(pMeet, pEvent, nRound, *pRow, &lock);
    }
    return 0;
}
