// The write side of the meet database beyond adding and deleting: bib
// numbers and their ranges, relay membership, round bookkeeping and status
// bits, ages and divisions, merging teams and joining events into one
// combined seeding.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/comparators.h"
#include "core/database.h"
#include "core/finishlines.h"
#include "core/shownmarks.h"
#include "core/textutil.h"

// ---- Bib numbers -------------------------------------------------------------

namespace {

// Reads the whole number at *pp (blanks before it allowed) and leaves *pp on
// the first character after its digits.  Returns -1 when there is no digit
// or the number is above nCap.
int ReadBibNumber(const char** pp, int nCap) {
    const char* p = *pp;
    while (*p == ' ') ++p;
    if (*p < '0' || *p > '9') {
        *pp = p;
        return -1;
    }
    long nValue = 0;
    bool bTooBig = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        nValue = nValue * 10 + (*p - '0');
        if (nValue > nCap) {
            bTooBig = true;
            nValue = nCap;
        }
    }
    *pp = p;
    return bTooBig ? -1 : static_cast<int>(nValue);
}

// After a number: blanks and digits are passed over up to the next ",", "-"
// or the end; anything else makes the text invalid.
bool SkipToSeparator(const char** pp) {
    const char* p = *pp;
    while (*p && *p != ',' && *p != '-') {
        if (*p != ' ' && (*p < '0' || *p > '9')) return false;
        ++p;
    }
    *pp = p;
    return true;
}

struct SBibItem {
    int nFirst;
    int nEnd;  // one past the last number of a range; nFirst + 1 for a single number
};

// Parses the range text into its items; false when it is malformed.
bool ParseBibItems(const std::string& sText, std::vector<SBibItem>& aItems, int& nHigh) {
    const char* p = sText.c_str();
    if (!*p) return true;
    for (;;) {
        int nFirst = ReadBibNumber(&p, CDatabase::kMaxBibNumber);
        if (nFirst < 1) return false;
        nHigh = std::max(nHigh, nFirst);
        if (!SkipToSeparator(&p)) return false;
        SBibItem item{nFirst, nFirst + 1};
        if (*p == '-') {
            ++p;
            int nEnd = ReadBibNumber(&p, CDatabase::kMaxBibNumber);
            if (nEnd < 1) return false;
            nHigh = std::max(nHigh, nEnd);
            if (!SkipToSeparator(&p) || *p == '-') return false;
            item.nEnd = nEnd;
        }
        aItems.push_back(item);
        if (!*p) return true;
        ++p;  // the ","
    }
}

}  // namespace

int CDatabase::BibNumber(const char* szBib) {
    if (!szBib[0] || !IsAllDigits(szBib)) return 0;
    const char* p = szBib;
    const int n = ReadBibNumber(&p, kMaxBibNumber);
    return n > 0 ? n : 0;
}

const SBibSlot* CDatabase::BibSlot(int nBib) const {
    if (nBib < 1 || nBib > m_nBibHigh || static_cast<size_t>(nBib) >= m_aBibTable.size()) return nullptr;
    return &m_aBibTable[static_cast<size_t>(nBib)];
}

void CDatabase::TakeBibNumber(const CAthlete& athlete) {
    const int n = BibNumber(athlete.m_szBib);
    if (n == 0) return;
    if (static_cast<size_t>(n) >= m_aBibTable.size()) m_aBibTable.resize(static_cast<size_t>(n) + 1);
    m_nBibHigh = std::max(m_nBibHigh, n);
    SBibSlot& slot = m_aBibTable[static_cast<size_t>(n)];
    slot.nAthleteId = std::max(slot.nAthleteId, athlete.m_nId);
}

int CDatabase::ParseBibRanges(CLock* pLock) {
    CLock lock(pLock, -1);
    std::vector<SBibItem> aItems;
    int nHigh = 0;
    m_bBibRangesValid = ParseBibItems(m_noteBibRanges.GetText(&lock), aItems, nHigh);
    if (!m_bBibRangesValid) {
        aItems.clear();
        nHigh = 0;
    }
    m_aBibTable.assign(static_cast<size_t>(nHigh) + 1, SBibSlot{});
    m_nBibHigh = nHigh;
    for (const SBibItem& item : aItems)
        for (int n = item.nFirst; n < item.nEnd; ++n) m_aBibTable[static_cast<size_t>(n)].bInRange = true;
    int nCursor = -1;
    for (CAthlete* p = GetFirstAthlete(&nCursor, &lock); p; p = GetNextAthlete(&nCursor, &lock))
        TakeBibNumber(*p);
    return m_bBibRangesValid ? 0 : -1;
}

bool CDatabase::SetAthleteBib(CAthlete* pAthlete, const char* szBib, CLock* pLock) {
    CLock lock(pLock, -1);
    char szKept[sizeof(pAthlete->m_szBib)];
    CutFixedText(szKept, szBib);
    if (FindOtherBibWearer(szKept, pAthlete->m_nId, &lock)) return false;
    if (strcmp(pAthlete->m_szBib, szKept) == 0) return true;
    memcpy(pAthlete->m_szBib, szKept, sizeof(szKept));
    // Made anew, the table is what the next load makes of the meet.
    ParseBibRanges(&lock);
    return true;
}

int CDatabase::AutoAssignBibs(int* pnAssigned, int* pnNotAssigned, bool bAllAthletes, CLock* pLock) {
    CLock lock(pLock, -1);
    if (!m_bBibRangesValid) return -2;
    int nAssigned = 0;
    int nNotAssigned = 0;
    CDataArray<CAthlete*> aAthletes;
    GetSortedAthletes(aAthletes, CompareAthleteByTeamName, this, &lock);
    int n = 0;
    for (int i = 0; i < aAthletes.GetSize(); ++i) {
        CAthlete* p = *aAthletes.GetAt(i);
        if (p->m_szBib[0]) continue;
        if (!bAllAthletes && !p->HasEntry(0, &lock, true) && !IsOnRelayTeam(0, p->m_nId, &lock, true))
            continue;
        ++n;
        while (n <= m_nBibHigh && !m_aBibTable[static_cast<size_t>(n)].IsFree()) ++n;
        if (n > m_nBibHigh) {
            ++nNotAssigned;
            continue;
        }
        m_aBibTable[static_cast<size_t>(n)].nAthleteId = p->m_nId;
        snprintf(p->m_szBib, sizeof(p->m_szBib), "%d", n);
        ++nAssigned;
    }
    if (pnAssigned) *pnAssigned = nAssigned;
    if (pnNotAssigned) *pnNotAssigned = nNotAssigned;
    return 0;
}

int CDatabase::ClearBibs(CLock* pLock) {
    CLock lock(pLock, -1);
    // With a range text that cannot be read the numbers are emptied all the
    // same: the caller asked for every bib to go.
    int nCursor = -1;
    for (CAthlete* p = GetFirstAthlete(&nCursor, &lock); p; p = GetNextAthlete(&nCursor, &lock))
        memset(p->m_szBib, 0, sizeof(p->m_szBib));
    return ParseBibRanges(&lock) == 0 ? 0 : -2;
}

int CDatabase::CountAthletesWithoutBibs(CLock* pLock) {
    CLock lock(pLock, -1);
    const CEntryTally& tally = GetEntryTally(&lock);
    const int nMissing = tally.Missing();
    if (tally.Considered() == nMissing && nMissing > 0) {
        int nEventCursor = -1;
        return GetFirstEvent(ET_CROSS_COUNTRY | ET_ROAD, &nEventCursor, &lock) ? -2 : -1;
    }
    return nMissing;
}

int CDatabase::CountActiveEntries(int nAthleteId, CLock* pLock) {
    CLock lock(pLock, -1);
    CAthlete* p = GetAthlete(nAthleteId, &lock);
    if (!p) return 0;
    int nCount = 0;
    for (int i = 0; i < p->m_aEntries.GetSize(); ++i)
        if (!p->m_aEntries.GetAt(i)->m_nScratched) ++nCount;
    return nCount;
}

// ---- Relay membership ------------------------------------------------------

int CDatabase::RelayLegsOf(const CRelayTeam& team, CLock* pLock) {
    CEvent* pEvent = GetEvent(team.m_nEventId, pLock);
    if (!pEvent) return CRelayTeam::kMaxMembers;
    return std::clamp(static_cast<int>(pEvent->m_nRelayLegs), 0, CRelayTeam::kMaxMembers);
}

bool CDatabase::RelayTeamHolds(const CRelayTeam& team, int nAthleteId, CLock* pLock) {
    if (nAthleteId <= 0) return false;  // 0 marks an empty leg, not an athlete
    const int nLegs = RelayLegsOf(team, pLock);
    for (int i = 0; i < nLegs; ++i)
        if (team.m_anMembers[i] == nAthleteId) return true;
    return false;
}

bool CDatabase::IsOnRelayTeam(int nEventId, int nAthleteId, CLock* pLock, bool bIncludeScratched) {
    CLock lock(pLock, -1);
    int nCursor = -1;
    for (CRelayTeam* p = GetFirstRelayTeam(&nCursor, &lock); p; p = GetNextRelayTeam(&nCursor, &lock)) {
        if (nEventId != 0 && p->m_nEventId != nEventId) continue;
        if (p->m_entry.m_nScratched && !bIncludeScratched) continue;
        if (RelayTeamHolds(*p, nAthleteId, &lock)) return true;
    }
    return false;
}

int CDatabase::FindRelayTeamOfAthlete(int nEventId, int nAthleteId, CLock* pLock, bool bIncludeScratched) {
    CLock lock(pLock, -1);
    CRelayTeam* pBest = nullptr;
    for (int i = 0; i < m_aRelayTeams.GetSize(); ++i) {
        CRelayTeam* p = m_aRelayTeams.GetAt(i);
        if (GetRelayTeam(p->m_nId, &lock) != p || p->m_nEventId != nEventId) continue;
        if (p->m_entry.m_nScratched && !bIncludeScratched) continue;
        if (!RelayTeamHolds(*p, nAthleteId, &lock)) continue;
        if (p->m_nRound == -1) return p->m_nId;
        if (!pBest || p->m_nRound < pBest->m_nRound) pBest = p;
    }
    return pBest ? pBest->m_nId : 0;
}

int CDatabase::GetRelayTeamSlotOfAthlete(int nRelayTeamId, int nAthleteId, CLock* pLock) {
    CLock lock(pLock, -1);
    CRelayTeam* p = GetRelayTeam(nRelayTeamId, &lock);
    if (!p || nAthleteId <= 0) return 0;
    for (int i = 0; i < CRelayTeam::kMaxMembers; ++i)
        if (p->m_anMembers[i] == nAthleteId) return i + 1;
    return 0;
}

// ---- Round bookkeeping -----------------------------------------------------

int CDatabase::GetNextHeatNumber(int nEventId, int nRound, CLock* pLock) {
    int nHighest = 0;
    FindRoundRow(nEventId, nRound, pLock, [&](const CResult& row) {
        nHighest = std::max(nHighest, static_cast<int>(row.m_nHeat));
        return false;
    });
    return nHighest + 1;
}

int CDatabase::RecountEntries(CLock* pLock) {
    CLock lock(pLock, -1);
    // The counts follow from the meet's content alone: while it did not
    // change since the last count, a read-only hold finds them as that count
    // left them.  Otherwise they are counted again and compared; only counts
    // that differ are stored, which a shared hold cannot (after most changes
    // none differs, and a shared hold then goes on beside others).
    if (lock.IsLocked() && CLock::InReadOnlyHold() && m_nCountsStamp == CLock::MeetContentCount()) return 0;
    const CEntryTally& tally = GetEntryTally(&lock);
    bool bChanged = false;
    const auto store = [&bChanged](int32_t& nStored, int64_t nCount) {
        const int32_t n = static_cast<int32_t>(nCount);
        if (nStored == n) return;
        CLock::RequireExclusive();
        bChanged = true;
        nStored = n;
    };
    int nCursor = -1;
    for (CTeam* p = GetFirstTeam(&nCursor, &lock); p; p = GetNextTeam(&nCursor, &lock))
        store(p->m_nAthletes, tally.TeamAthletes(p->m_nId));
    // A seeded round counts its rows; an unseeded one what its entries,
    // for a first round (every round of a combined event) and its relay
    // teams, add to the heats' room of a later one.
    nCursor = -1;
    for (CEvent* pEvent = GetFirstEvent(0, &nCursor, &lock); pEvent;
         pEvent = GetNextEvent(0, &nCursor, &lock)) {
        const bool bField = pEvent->IsType(ET_HORIZONTAL | ET_VERTICAL);
        const bool bCombined = pEvent->IsType(ET_COMBINED);
        for (int r = 0; r < pEvent->m_nRounds; ++r) {
            CRound* pRound = pEvent->GetRound(r, &lock);
            if (pRound->m_nStatus & SRoundStatus::kSeeded) {
                store(pRound->m_nCompetitors, pRound->m_aResults.GetSize());
                continue;
            }
            int64_t n = 0;
            if (r > 0)
                n = bField ? pRound->m_nQualify : static_cast<int64_t>(pRound->m_nQualify) * pEvent->m_nLanes;
            if (r == 0 || bCombined) n += tally.EventEntries(pEvent->m_nId);
            if (r == 0) n += tally.EventRelays(pEvent->m_nId);
            store(pRound->m_nCompetitors, n);
        }
    }
    if (bChanged) CLock::NoteMeetChange();
    if (!CLock::InSharedHold()) m_nCountsStamp = CLock::MeetContentCount();
    return 0;
}

const CEntryTally& CDatabase::GetEntryTally(CLock* pLock) {
    CLock lock(pLock, -1);
    const bool bKept = m_nTallyStamp != 0 && m_nTallyStamp >= CLock::MeetUnnotedChangeCount() &&
                       (CLock::InReadOnlyHold() || CLock::InNotedChange());
    if (!bKept) {
        CLock::RequireExclusive();
        m_entryTally.Make(this, &lock);
        m_nTallyStamp = CLock::MeetContentCount();
    }
    return m_entryTally;
}

void CDatabase::NoteAthleteTally(const CEntryTally::SAthlete& before, const CAthlete& athlete) {
    // A tally that an earlier change left stale is made again when next
    // asked for; this change's own end keeps it or leaves it stale.
    if (m_nTallyStamp != 0 && m_nTallyStamp >= CLock::MeetUnnotedChangeCount())
        m_entryTally.Replace(before, CEntryTally::Of(athlete));
}

void CDatabase::SetEntryScratched(CAthlete* pAthlete, CEntry* pEntry, int nScratched) {
    if (pEntry->m_nScratched == nScratched) return;
    const CEntryTally::SAthlete before = CEntryTally::Of(*pAthlete);
    pEntry->m_nScratched = nScratched;
    NoteAthleteTally(before, *pAthlete);
}

void CDatabase::SetEntryScratched(CRelayTeam* pRelay, int nScratched) {
    if (pRelay->m_entry.m_nScratched == nScratched) return;
    pRelay->m_entry.m_nScratched = nScratched;
    ForgetEntryTally();
}

CResult* CDatabase::FindRoundEntry(int nEventId, int nRound, int nCompetitorId, CLock* pLock) {
    CLock lock(pLock, -1);
    if (nCompetitorId <= 0) return nullptr;  // 0 is the athlete id of every relay row
    return FindRoundRow(nEventId, nRound, &lock, [&](const CResult& row) {
        return row.m_nAthleteId == nCompetitorId || row.m_nRelayTeamId == nCompetitorId;
    });
}

CResult* CDatabase::FindRoundEntryInPreviousRound(int nEventId, int nRound, int nCompetitorId, CLock* pLock) {
    CLock lock(pLock, -1);
    CDataArray<CEvent*> aEvents;
    GetCombinedEvents(aEvents, nEventId, nRound, &lock);
    for (int e = 0; e < aEvents.GetSize(); ++e)
        if (CResult* pRow = FindRoundEntry((*aEvents.GetAt(e))->m_nId, nRound - 1, nCompetitorId, &lock))
            return pRow;
    return nullptr;
}

CResult* CDatabase::FindRoundEntryAtHeatLane(int nEventId, int nRound, int nHeat, int nLane, CLock* pLock) {
    CLock lock(pLock, -1);
    return FindRoundRow(nEventId, nRound, &lock,
                        [&](const CResult& row) { return row.m_nHeat == nHeat && row.m_nLane == nLane; });
}

int CDatabase::RoundHasResults(int nEventId, int nRound, CLock* pLock) {
    CLock lock(pLock, -1);
    CDataArray<CEvent*> aEvents;
    GetCombinedEvents(aEvents, nEventId, nRound, &lock);
    for (int e = 0; e < aEvents.GetSize(); ++e) {
        const CEvent& event = **aEvents.GetAt(e);
        const CRound* pRound = (*aEvents.GetAt(e))->GetRound(nRound, &lock);
        if (!pRound) continue;
        for (int i = 0; i < pRound->m_aResults.GetSize(); ++i)
            if (RowHasResult(event, *pRound, *pRound->m_aResults.GetAt(i))) return 1;
    }
    return 0;
}

// ---- Round status ----------------------------------------------------------

namespace {

// What ApplyRoundStatus(kHeatSheetChanged) and then the complete bit make
// of a status word when the round becomes complete: heat sheets changed and
// no longer done.  A round found complete again keeps its word, so reading
// its results never takes back a print of its sheets.
int32_t MarkedComplete(int32_t nStatus) {
    using S = SRoundStatus;
    if (nStatus & S::kComplete) return nStatus;
    return ((nStatus | S::kHeatSheetChanged) & ~(S::kHeatSheetDone | S::kRequestAllDone)) | S::kComplete;
}

}  // namespace

int CDatabase::UpdateCombinedRoundDone(int nEventId, int nRound, CLock* pLock, const CRound* pScoredNow) {
    CLock lock(pLock, -1);
    CEvent* pEvent = GetEvent(nEventId, &lock);
    if (!pEvent) return 0;
    bool bComplete = true;
    CDataArray<CEvent*> aEvents;
    GetCombinedEvents(aEvents, nEventId, nRound, &lock);
    // The status words first worked out aside, each from what the steps
    // before left of it: a page that finds them as they should be writes
    // nothing (a shared hold of the meet lock cannot); a change moves the
    // meet's change count (see CLock).
    std::vector<std::pair<CRound*, int32_t>> aStatus;  // the round and what its word becomes
    auto set = [&aStatus](CRound* pStatusOf, auto fnNew) {
        for (auto& [p, nNew] : aStatus)
            if (p == pStatusOf) {
                nNew = fnNew(nNew);
                return;
            }
        aStatus.emplace_back(pStatusOf, fnNew(pStatusOf->m_nStatus));
    };
    const auto clearComplete = [](int32_t n) { return n & ~SRoundStatus::kComplete; };
    for (int e = 0; e < aEvents.GetSize(); ++e) {
        const CEvent& event = **aEvents.GetAt(e);
        CRound* pRound = (*aEvents.GetAt(e))->GetRound(nRound, &lock);
        if (!pRound) continue;
        // A round waits while it has no rows, or a row without a result.
        // A race's line has one when it counts a finisher as the bibs and
        // entries stand now, whenever the race was last scored.
        std::vector<SFinishLine> aLines;
        if (event.IsType(kFinishLineRace)) aLines = ReadFinishLines(this, event, *pRound, &lock);
        bool bRows = false;
        bool bWaits = false;
        for (int i = 0; i < pRound->m_aResults.GetSize() && !bWaits; ++i) {
            const CResult& row = *pRound->m_aResults.GetAt(i);
            if (IsClearedFinishLine(event, row)) continue;
            bRows = true;
            bWaits = aLines.empty() ? !RowHasResult(event, *pRound, row)
                                    : !(aLines[static_cast<size_t>(i)].nStatus & kAthleteSeedOk);
        }
        if (!bRows || bWaits) {
            set(pRound, clearComplete);
            bComplete = false;
            continue;
        }
        if (bComplete) set(pRound, MarkedComplete);
    }
    // A host's round is complete while every round it seeds is, and only then.
    if (pEvent->m_bCombinedHost)
        if (CRound* pHostRound = pEvent->GetRound(nRound, &lock))
            set(pHostRound, bComplete ? MarkedComplete : clearComplete);
    bool bChanged = false;
    bool bOthers = false;  // a round other than pScoredNow changed
    for (const auto& [p, nNew] : aStatus)
        if (p->m_nStatus != nNew) {
            bChanged = true;
            bOthers = bOthers || p != pScoredNow;
        }
    if (bChanged) {
        CLock::RequireExclusive();
        // Whether a round is complete decides its scoring (points are given
        // only then): a change notes each round whose word it changes but
        // pScoredNow; a read, whose hold moves no count at its end, makes
        // everything kept before stale.
        const bool bRead = CLock::InReadOnlyHold();
        for (auto& [p, nNew] : aStatus) {
            if (p->m_nStatus != nNew && !bRead && p != pScoredNow) p->m_placing.NoteChange();
            p->m_nStatus = nNew;
        }
        if (!bOthers)
            CLock::NoteMeetChange();
        else if (bRead)
            CLock::NoteContentChange();
    }
    return bComplete ? 1 : 0;
}

void CDatabase::UpdateEventDone(int nEventId, CLock* pLock) {
    CLock lock(pLock, -1);
    const CEvent* pEvent = GetEvent(nEventId, &lock);
    if (!pEvent) return;
    // A round not made yet holds no rows and no status: nothing to work out.
    for (int r = 0; r < pEvent->m_nRounds; ++r)
        if (pEvent->m_aRounds.GetAt(r)) UpdateCombinedRoundDone(nEventId, r, &lock);
}

void CDatabase::UpdateRacesDone(CLock* pLock) {
    CLock lock(pLock, -1);
    int nCursor = -1;
    for (CEvent* p = GetFirstEvent(kFinishLineRace, &nCursor, &lock); p;
         p = GetNextEvent(kFinishLineRace, &nCursor, &lock))
        UpdateEventDone(p->m_nId, &lock);
}

void CDatabase::ApplyRoundStatus(int nEventId, int nRound, CRound* pRound, int nRequest, CLock* pLock) {
    using S = SRoundStatus;
    constexpr int kAllDone = S::kScoredDone | S::kResultsPrintedDone | S::kDone4096;
    int32_t& nStatus = pRound->m_nStatus;
    // A step may add requests for later steps; the steps run again until the
    // request stops growing.
    for (;;) {
        const int nBefore = nRequest;
        if (nRequest & S::kSeeded) nStatus |= S::kSeeded;
        if (nRequest & S::kRequestAllDone) {
            nRequest |= S::kHeatSheetDone | kAllDone;
            UpdateCombinedRoundDone(nEventId, nRound, pLock);
        }
        if (nRequest & S::kHeatSheetChanged) {
            nStatus |= S::kHeatSheetChanged;
            nStatus &= ~S::kHeatSheetDone;
        }
        if ((nRequest & S::kHeatSheetDone) && (nStatus & S::kHeatSheetChanged)) {
            nStatus |= S::kHeatSheetDone;
            nRequest |= kAllDone;
        }
        if (nRequest & S::kComplete) UpdateCombinedRoundDone(nEventId, nRound, pLock);
        if (nRequest & S::kMarkEntered) {
            nStatus |= S::kMarkEntered;
            nRequest |= kAllDone;
        }
        if (nRequest & S::kTimingRead) {
            nStatus |= S::kTimingRead;
            nRequest |= kAllDone;
            UpdateCombinedRoundDone(nEventId, nRound, pLock);
        }
        if (nRequest & S::kMarkStored) {
            nStatus |= S::kMarkStored;
            nRequest |= kAllDone;
        }
        if (nRequest & S::kScored) {
            if (!(nStatus & S::kScored)) {
                nStatus |= S::kScored;
                nRequest |= S::kResultsPrintedDone | S::kDone4096;
            }
            nStatus &= ~S::kScoredDone;
        }
        if ((nRequest & S::kScoredDone) && (nStatus & S::kScored)) {
            nStatus |= S::kScoredDone;
            nRequest |= S::kResultsPrintedDone | S::kDone4096;
        }
        if (nRequest & S::kResultsPrinted) {
            nStatus |= S::kResultsPrinted;
            nStatus &= ~S::kResultsPrintedDone;
            pRound->m_dtStatus = CDateTime::Now();
        }
        if ((nRequest & S::kResultsPrintedDone) && (nStatus & S::kResultsPrinted)) {
            nStatus |= S::kResultsPrintedDone;
            nRequest |= S::kDone4096;
        }
        if (nRequest & S::kChanged2048) {
            nStatus |= S::kChanged2048;
            nStatus &= ~S::kDone4096;
        }
        if ((nRequest & S::kDone4096) && (nStatus & S::kChanged2048)) nStatus |= S::kDone4096;
        nStatus &= ~S::kRequestAllDone;
        if (nRequest == nBefore) break;
    }
}

int CDatabase::SetRoundStatus(int nEventId, int nRound, int nRequest, CLock* pLock) {
    CLock lock(pLock, -1);
    CEvent* pEvent = GetEvent(nEventId, &lock);
    if (!pEvent) return 0;
    CDataArray<CEvent*> aEvents;
    GetCombinedEvents(aEvents, nEventId, nRound, &lock);
    bool bHostDone = false;
    for (int e = 0; e < aEvents.GetSize(); ++e) {
        CEvent* p = *aEvents.GetAt(e);
        if (CRound* pRound = p->GetRound(nRound, &lock))
            ApplyRoundStatus(nEventId, nRound, pRound, nRequest, &lock);
        if (p == pEvent) bHostDone = true;
    }
    CRound* pOwn = pEvent->GetRound(nRound, &lock);
    if (!pOwn) return 0;
    if (pEvent->m_bCombinedHost && !bHostDone) ApplyRoundStatus(nEventId, nRound, pOwn, nRequest, &lock);
    return pOwn->m_nStatus;
}

// ---- Ages and divisions ----------------------------------------------------

int CDatabase::FindDivisionForAge(int nAge, CLock* pLock) {
    CLock lock(pLock, -1);
    CDataArray<CDivision*> aDivisions;
    GetSortedDivisions(aDivisions, CompareDivisionByName, this, &lock);
    for (int i = 0; i < aDivisions.GetSize(); ++i) {
        const CDivision* p = *aDivisions.GetAt(i);
        if (p->m_nMinAge <= nAge && nAge <= p->m_nMaxAge) return p->m_nId;
    }
    return 0;
}

void CDatabase::ComputeAthleteAges(CLock* pLock) {
    CLock lock(pLock, -1);
    const CDateTime dtAgeDate = m_dtAgeDate;
    int nCursor = -1;
    for (CAthlete* p = GetFirstAthlete(&nCursor, &lock); p; p = GetNextAthlete(&nCursor, &lock))
        if (p->m_dtBirth.IsValid(2)) p->m_nAge = p->m_dtBirth.YearsUntil(dtAgeDate);
}

void CDatabase::AssignDivisionsByAge(CLock* pLock) {
    CLock lock(pLock, -1);
    int nCursor = -1;
    for (CAthlete* p = GetFirstAthlete(&nCursor, &lock); p; p = GetNextAthlete(&nCursor, &lock))
        if (p->m_nAge > 0) p->m_nDivisionId = FindDivisionForAge(p->m_nAge, &lock);
}

int CDatabase::ReplaceDivision(int nOldId, int nNewId, CLock* pLock) {
    CLock lock(pLock, -1);
    if (nNewId != 0 && !GetDivision(nNewId, &lock)) return 0;
    int nCursor = -1;
    for (CAthlete* p = GetFirstAthlete(&nCursor, &lock); p; p = GetNextAthlete(&nCursor, &lock))
        if (p->m_nDivisionId == nOldId) p->m_nDivisionId = nNewId;
    nCursor = -1;
    for (CEvent* p = GetFirstEvent(0, &nCursor, &lock); p; p = GetNextEvent(0, &nCursor, &lock))
        if (p->m_nDivisionId == nOldId) p->m_nDivisionId = nNewId;
    return 1;
}

// ---- Teams -----------------------------------------------------------------

int CDatabase::MergeTeam(int nKeptId, int nMergedId, CLock* pLock) {
    CLock lock(pLock, -1);
    // Merging a team into itself, or into a team that does not exist, would
    // delete the team its athletes still name.
    if (nKeptId == nMergedId || (nKeptId != 0 && !GetTeam(nKeptId, &lock))) return -1;
    int nCursor = -1;
    for (CAthlete* p = GetFirstAthlete(&nCursor, &lock); p; p = GetNextAthlete(&nCursor, &lock))
        if (p->m_nTeamId == nMergedId) p->m_nTeamId = nKeptId;
    nCursor = -1;
    for (CRelayTeam* p = GetFirstRelayTeam(&nCursor, &lock); p; p = GetNextRelayTeam(&nCursor, &lock)) {
        if (p->m_nTeamId != nMergedId) continue;
        // Two "A" teams of one team in one event cannot be told apart: a
        // letter the kept team already uses there becomes its next letter.
        if (HasRelayLetter(p->m_nEventId, nKeptId, p->m_cLetter, &lock))
            p->m_cLetter = GetNextRelayLetter(p->m_nEventId, nKeptId, &lock);
        p->m_nTeamId = nKeptId;
    }
    DeleteTeam(nMergedId, &lock);
    return 0;
}

// ---- Combined seeding ------------------------------------------------------

CEvent* CDatabase::CombineSeeding(const CDataArray<CEvent*>& aChosen, int nRound, CLock* pLock) {
    CLock lock(pLock, -1);
    if (nRound < 0) return nullptr;
    std::vector<CEvent*> aWithRound;
    std::vector<const char*> aNames;
    for (int i = 0; i < aChosen.GetSize(); ++i) {
        CEvent* p = *aChosen.GetAt(i);
        if (!p) continue;
        aNames.push_back(p->m_szName);
        if (p->m_nRounds > nRound) aWithRound.push_back(p);
    }
    // Nothing to seed together: no host is made.
    if (aWithRound.empty()) return nullptr;

    CEvent host;
    host.m_bCombinedHost = 1;
    host.m_nHostedRound = nRound;
    {
        const size_t nLongest = sizeof(host.m_szName);
        std::vector<char> sPrefix(nLongest), sSuffix(nLongest);
        char szName[sizeof(host.m_szName)];
        JoinNames(aNames.data(), static_cast<int>(aNames.size()), szName, sizeof(szName), sPrefix.data(),
                  sSuffix.data());
        CopyFixedText(host.m_szName, szName, sizeof(host.m_szName));
    }
    CEvent* pHost = AddEvent(host, &lock);
    if (!pHost) return nullptr;

    int nLowestId = INT_MAX;
    CRound* pHostRound = nullptr;
    for (CEvent* p : aWithRound) {
        CRound* pRound = p->GetRound(nRound, &lock);
        if (!pHostRound) {
            // The first chosen event that has the round gives the host its
            // settings.
            pHost->m_nRounds = p->m_nRounds;
            pHost->m_nGender = p->m_nGender;
            pHost->m_nType = p->m_nType;
            pHost->m_nLanes = p->m_nLanes;
            pHost->m_nRelayLegs = p->m_nRelayLegs;
            pHost->m_nLaneType = p->m_nLaneType;
            pHost->m_nMeasure = p->m_nMeasure;
            pHost->m_nWind = p->m_nWind;
            memcpy(pHost->m_szCode, p->m_szCode, sizeof(pHost->m_szCode));
            pHost->m_nNonScoring = 1;
            pHostRound = pHost->GetRound(nRound, &lock);
            memcpy(pHostRound->m_szPartCode, pRound->m_szPartCode, sizeof(pHostRound->m_szPartCode));
            pHostRound->m_noteName = pRound->m_noteName;
            pHostRound->m_nPartType = pRound->m_nPartType;
            memcpy(pHostRound->m_abPageFlags, pRound->m_abPageFlags, sizeof(pHostRound->m_abPageFlags));
            pHostRound->m_nRoundSetting = pRound->m_nRoundSetting;
            pHostRound->m_nHeatOrder = pRound->m_nHeatOrder;
            pHostRound->m_nInHeatOrder = pRound->m_nInHeatOrder;
            pHostRound->m_nMaxFast = pRound->m_nMaxFast;
        } else if (p->m_nGender != pHost->m_nGender) {
            pHost->m_nGender = 3;
        }
        if (pRound->m_nRoundId < nLowestId) {
            nLowestId = pRound->m_nRoundId;
            pHostRound->m_nRoundSetting = pRound->m_nRoundSetting;
        }
        pRound->m_nHostEventId = pHost->m_nId;
    }

    // Make room for the host's round before every chosen one in the
    // schedule.
    int nHighestId = 0;
    int nCursor = -1;
    for (CEvent* p = GetFirstEvent(0, &nCursor, &lock); p; p = GetNextEvent(0, &nCursor, &lock)) {
        for (int r = 0; r < p->m_nRounds; ++r) {
            CRound* pRound = p->GetRound(r, &lock);
            if (pRound->m_nRoundId >= nLowestId) ++pRound->m_nRoundId;
            nHighestId = std::max(nHighestId, static_cast<int>(pRound->m_nRoundId));
        }
    }
    pHostRound->m_nRoundId = nLowestId;
    // Rounds made later must not take an id that the shift gave out.
    RaiseRoundCounter(nHighestId, &lock);
    // Its round is complete when the rounds it now seeds are.
    UpdateCombinedRoundDone(pHost->m_nId, nRound, &lock);
    return pHost;
}

// ---- Preset points ---------------------------------------------------------

int GetPresetPoints(int /*nAthleteId*/) {
    // No meet number has preset points.
    return 0;
}
