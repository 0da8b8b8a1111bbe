// The kept placing order of a round.
#include "rules/keptscoring.h"

#include <algorithm>
#include <vector>

#include "core/athlete.h"
#include "core/database.h"
#include "core/digest.h"
#include "core/event.h"
#include "core/finishlines.h"
#include "core/relayteam.h"
#include "core/result.h"
#include "core/round.h"
#include "core/team.h"

bool IsKept(const CRound& round, uint64_t nStamp) {
    return CLock::InReadOnlyHold() && nStamp != 0 && nStamp >= CLock::MeetUnnotedChangeCount() &&
           nStamp >= round.m_placing.m_nChangedAt;
}

void StampKept(CRound* pRound) {
    const uint64_t nNow = CLock::MeetContentCount();
    pRound->m_placing.m_nPlacedStamp = nNow;
    pRound->m_placing.m_nScoredStamp = nNow;
}

bool StampIfUnchanged(CDatabase* pDb, const CEvent& event, CRound* pRound, int nRound, CLock* pLock) {
    // A round that a change noted since is scored again without a look: the
    // change said it altered it (a digest would mostly be work thrown away).
    const CRound::SPlacing& placing = pRound->m_placing;
    if (event.m_bCombinedHost || placing.m_nScoredStamp == 0 || placing.m_nChangedAt > placing.m_nScoredStamp ||
        placing.m_nScoredDigest != ScoringDigest(pDb, event, *pRound, nRound, pLock))
        return false;
    StampKept(pRound);
    return true;
}

CDataArray<CResult*> KeptOrder(const CRound& round, CLock* pLock) {
    return ToDataArray(round.m_placing.m_apOrder, pLock);
}

void KeepOrder(CRound* pRound, const std::vector<CResult*>& aRows) { pRound->m_placing.m_apOrder = aRows; }

namespace {

void AddMarks(CDigest& digest, const CDataArray<CMark>& aMarks) {
    digest.AddValue(aMarks.GetSize());
    for (int i = 0; i < aMarks.GetSize(); ++i) digest.AddValue(*aMarks.GetAt(i));
}

// A row's image but the slot its entry stands in in the file: in memory
// the entry is a record of its own (digested as such), and the slot holds
// nothing anyone reads.
void AddResultImage(CDigest& digest, const CResult& row) {
    const auto* pImage = reinterpret_cast<const unsigned char*>(static_cast<const SResultImage*>(&row));
    constexpr size_t kSlotEnd = CResult::kEntryOffset + sizeof(SResultImage::m_abEntrySlot);
    digest.Add(pImage, CResult::kEntryOffset);
    digest.Add(pImage + kSlotEnd, sizeof(SResultImage) - kSlotEnd);
}

// How many rows ahead the digest asks for the marks it will read.
constexpr int kRowsAhead = 4;

void PrefetchMarks(const CDataArray<CMark>& aMarks) {
    for (int i = 0; i < aMarks.GetSize(); ++i) __builtin_prefetch(aMarks.GetAt(i));
}

// The ids of the records a digest read, when they are asked for.
void AddRead(std::vector<int>* pReadIds, int nId) {
    if (pReadIds) pReadIds->push_back(nId);
}

// The records a row's team is found through, as scoring finds it: its
// relay team or athlete, the team and whether that scores.
struct SRowTeam {
    const CRelayTeam* pRelay = nullptr;
    const CAthlete* pAthlete = nullptr;
    int nTeamId = -1;
    const CTeam* pTeam = nullptr;
};

// Every row's SRowTeam, looked up in tight passes of their own (one per
// step of the lookup) before anything is digested: the records lie all over
// the heap, and a loop that does little else lets the processor wait for
// many of them at once, where the digest's long loop would wait for each.
std::vector<SRowTeam> RowTeams(CDatabase* pDb, const CRound& round, CLock* pLock) {
    const int nRows = round.m_aResults.GetSize();
    std::vector<SRowTeam> aTeams(static_cast<size_t>(nRows));
    for (int i = 0; i < nRows; ++i) {
        const CResult* pRow = round.m_aResults.GetAt(i);
        SRowTeam& team = aTeams[static_cast<size_t>(i)];
        if (pRow->m_nRelayTeamId) team.pRelay = pDb->GetRelayTeam(pRow->m_nRelayTeamId, pLock);
        team.pAthlete = pDb->GetAthlete(pRow->m_nAthleteId, pLock);
    }
    for (SRowTeam& team : aTeams) {
        if (team.pRelay) team.nTeamId = team.pRelay->m_nTeamId;
        if (team.pAthlete) team.nTeamId = team.pAthlete->m_nTeamId;
        team.pTeam = team.nTeamId >= 0 ? pDb->GetTeam(team.nTeamId, pLock) : nullptr;
    }
    return aTeams;
}

// What scoring reads of a row's team (RowTeams).
void AddRowTeam(CDigest& digest, const CResult& row, const SRowTeam& team, std::vector<int>* pReadIds) {
    if (row.m_nRelayTeamId) AddRead(pReadIds, row.m_nRelayTeamId);
    if (row.m_nAthleteId) AddRead(pReadIds, row.m_nAthleteId);
    if (team.pRelay) digest.AddValue(team.pRelay);
    if (team.pAthlete) digest.AddValue(team.pAthlete);
    if (team.nTeamId >= 0) AddRead(pReadIds, team.nTeamId);
    digest.AddValue(team.pTeam);
    digest.AddValue(team.pTeam ? team.pTeam->m_nNonScoring : 0);
}

// The runner a race's finish line names, as the race's scoring reads it:
// the athlete, whether the line counts, and the runner's team.
void AddFinishRunner(CDigest& digest, CDatabase* pDb, const SFinishLine& line, CLock* pLock,
                     std::vector<int>* pReadIds) {
    digest.AddValue(line.pAthlete);
    digest.AddValue(line.nStatus);
    if (!line.pAthlete) return;
    AddRead(pReadIds, line.pAthlete->m_nId);
    AddRead(pReadIds, line.pAthlete->m_nTeamId);
    const CTeam* pTeam = pDb->GetTeam(line.pAthlete->m_nTeamId, pLock);
    digest.AddValue(pTeam);
    digest.AddValue(pTeam ? pTeam->m_nNonScoring : 0);
}

}  // namespace

uint64_t ScoringDigest(CDatabase* pDb, const CEvent& event, const CRound& round, int nRound, CLock* pLock,
                       std::vector<int>* pReadIds) {
    if (pReadIds) pReadIds->clear();
    CDigest digest;
    digest.AddValue(static_cast<const SMeetImage&>(*pDb));
    digest.AddValue(static_cast<const SEventImage&>(event));
    digest.AddValue(event.m_aRounds.GetSize());
    digest.AddValue(static_cast<const SRoundImage&>(round));
    digest.AddValue(round.m_aResults.GetSize());
    const std::vector<SRowTeam> aTeams = RowTeams(pDb, round, pLock);
    const std::vector<SFinishLine> aLines =
        event.IsType(kFinishLineRace) ? ReadFinishLines(pDb, event, round, pLock) : std::vector<SFinishLine>();
    for (int i = 0; i < round.m_aResults.GetSize(); ++i) {
        // The marks of a row a few ahead are asked for now, so that they
        // are at hand when their turn comes (each mark is an object of its
        // own, wherever the heap put it).
        if (const CResult* pAhead = round.m_aResults.GetAt(i + kRowsAhead)) {
            PrefetchMarks(pAhead->m_aAttempts);
            PrefetchMarks(pAhead->m_aAttemptWinds);
        }
        const CResult* pRow = round.m_aResults.GetAt(i);
        digest.AddValue(pRow);
        AddResultImage(digest, *pRow);
        digest.AddValue(static_cast<const SEntryImage&>(pRow->m_entry));
        AddMarks(digest, pRow->m_aAttempts);
        AddMarks(digest, pRow->m_aAttemptWinds);
        AddRowTeam(digest, *pRow, aTeams[static_cast<size_t>(i)], pReadIds);
        if (!aLines.empty()) AddFinishRunner(digest, pDb, aLines[static_cast<size_t>(i)], pLock, pReadIds);
    }
    digest.AddValue(round.m_aMarkLists.GetSize());
    for (int i = 0; i < round.m_aMarkLists.GetSize(); ++i) AddMarks(digest, *round.m_aMarkLists.GetAt(i));
    digest.AddValue(round.m_aHeats.GetSize());
    for (int i = 0; i < round.m_aHeats.GetSize(); ++i)
        digest.AddValue(static_cast<const SHeatImage&>(*round.m_aHeats.GetAt(i)));
    const CRound* pNext = event.m_aRounds.GetAt(nRound + 1);
    digest.AddValue(pNext ? pNext->m_nQualify : -1);
    return digest.Value();
}

void NoteRoundChange(CRound* pRound) { pRound->m_placing.NoteChange(); }

void NoteEventChange(CEvent* pEvent) {
    for (int r = 0; r < pEvent->m_aRounds.GetSize(); ++r) NoteRoundChange(pEvent->m_aRounds.GetAt(r));
}

bool SetRoundStatusNoted(CDatabase* pDb, int nEventId, int nRound, int nRequest, CLock* pLock) {
    CLock lock(pLock, -1);
    CEvent* pEvent = pDb->GetEvent(nEventId, &lock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, &lock) : nullptr;
    if (!pRound) return true;  // nothing to set
    NoteRoundChange(pRound);
    pDb->SetRoundStatus(nEventId, nRound, nRequest, &lock);
    return !InCombinedSeeding(*pEvent, *pRound);
}

bool InCombinedSeeding(const CEvent& event, const CRound& round) {
    return event.m_bCombinedHost || round.m_nHostEventId != 0;
}

namespace {

// Notes every round of the meet for which fn(event, round) says so.
template <class Which>
void NoteRounds(CDatabase* pDb, CLock* pLock, Which fn) {
    int nCursor = -1;
    for (CEvent* pEvent = pDb->GetFirstEvent(0, &nCursor, pLock); pEvent;
         pEvent = pDb->GetNextEvent(0, &nCursor, pLock)) {
        for (int r = 0; r < pEvent->m_aRounds.GetSize(); ++r) {
            CRound* pRound = pEvent->m_aRounds.GetAt(r);
            if (fn(*pEvent, *pRound)) NoteRoundChange(pRound);
        }
    }
}

}  // namespace

void NoteRecordChange(CDatabase* pDb, int nId, CLock* pLock) {
    NoteRounds(pDb, pLock, [nId](const CEvent&, const CRound& round) {
        const std::vector<int>& anRead = round.m_placing.m_anReadIds;
        return std::find(anRead.begin(), anRead.end(), nId) != anRead.end();
    });
}

SAthleteScoringInputs AthleteScoringInputs(const CAthlete& athlete) {
    SAthleteScoringInputs inputs;
    inputs.m_nTeamId = athlete.m_nTeamId;
    inputs.m_sBib = athlete.m_szBib;
    for (int i = 0; i < athlete.m_aEntries.GetSize(); ++i)
        inputs.m_anEvents.push_back(athlete.m_aEntries.GetAt(i)->m_nEventId);
    std::sort(inputs.m_anEvents.begin(), inputs.m_anEvents.end());
    return inputs;
}

void NoteAthleteEdit(CDatabase* pDb, const CAthlete& athlete, const SAthleteScoringInputs& before, CLock* pLock) {
    const SAthleteScoringInputs after = AthleteScoringInputs(athlete);
    if (after == before) return;
    NoteRecordChange(pDb, athlete.m_nId, pLock);
    // Another bib may name another runner on a race's finish lines, one
    // that its scoring never read.
    if (after.m_sBib != before.m_sBib)
        NoteRounds(pDb, pLock, [](const CEvent& event, const CRound&) { return event.IsType(kFinishLineRace); });
}

void NoteTeamEdit(CDatabase* pDb, const CTeam& team, int nNonScoringBefore, CLock* pLock) {
    if (team.m_nNonScoring != nNonScoringBefore) NoteRecordChange(pDb, team.m_nId, pLock);
}
