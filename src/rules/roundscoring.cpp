// Scoring a round, kept with the meet's content count.
#include "rules/roundscoring.h"

#include <algorithm>

#include "core/database.h"
#include "core/event.h"
#include "core/meet.h"
#include "core/result.h"
#include "core/round.h"
#include "core/roundscorer.h"
#include "core/shownmarks.h"
#include "core/vocabulary.h"
#include "rules/combinedpoints.h"
#include "rules/crosscountry.h"
#include "rules/keptscoring.h"
#include "rules/placing.h"
#include "rules/qualifiers.h"
#include "rules/teampoints.h"

namespace {
std::vector<CResult*> ScoreRoundRows(CDatabase* pDb, int nEventId, int nRound, CLock* pLock);
}  // namespace

CDataArray<CResult*> GetHeatResults(CDatabase* pDb, int nEventId, int nRound, int nHeat, CLock* pLock) {
    ScoreRoundRows(pDb, nEventId, nRound, pLock);
    CDataArray<CResult*> aList;
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    if (!pRound) return aList;
    // A race's lines that count no finisher (a bib nobody holds, a runner
    // listed twice) are no results.
    const bool bRace = pEvent->IsType(kFinishLineRace);
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        CResult* pRow = pRound->m_aResults.GetAt(i);
        if (bRace && !IsRaceFinisher(*pEvent, *pRow)) continue;
        if (pRow->m_nHeat == nHeat) aList.Add(pRow, pLock);
    }
    SCompareResultsCtx ctx{pEvent, pRound, false, false};
    aList.Sort(CompareResultsByPlace, &ctx, pLock);
    return aList;
}

namespace {

// Marks the round scored when it gives points.
void NoteScored(CDatabase* pDb, int nEventId, int nRound, CLock* pLock) {
    const CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    if (pEvent && nRound >= 0 && nRound < pEvent->m_nRounds)
        pDb->SetRoundStatus(nEventId, nRound, SRoundStatus::kScored, pLock);
}

// Gives the rows (in placing order) of the complete last round of a
// scoring event their place points over the places the meet's table pays,
// booked into the teams' score lines; the round is scored once a place
// pays.
void BookPlacePoints(CDatabase* pDb, CEvent* pEvent, int nRound, const std::vector<CResult*>& aList,
                     CLock* pLock) {
    const CMeet& meet = *pDb;
    const int nTable = (pEvent->m_nType & ET_RELAY)
                           ? (meet.m_nUseRelayPoints ? CountRelayTablePlaces(meet) : meet.CountPlacePoints())
                           : meet.CountPlacePoints();
    const int nPlaces = std::min(static_cast<int>(aList.size()), nTable);
    if (nPlaces == 0) return;
    ScorePlaces(pDb, pEvent, nRound, nPlaces, aList, pLock);
    NoteScored(pDb, pEvent->m_nId, nRound, pLock);
}

// A cross-country race or road race: its finishers in finish order, each
// with its place (crosscountry.h), whether or not every line has a time.
// Whether it is complete follows from its lines as now scored.  A
// cross-country race's team scores are its own, from its runners' team
// places: it books nothing into the teams' score lines, and lines booked
// there before are removed.  A complete road race books its finishers'
// place points, in finish order, as every other event does.
std::vector<CResult*> ScoreRaceNow(CDatabase* pDb, CEvent* pEvent, CRound* pRound, int nRound, CLock* pLock) {
    ClearEventTeamPoints(pDb, pEvent->m_nId, pLock, false);
    ScoreFinishLines(pDb, pEvent, pRound, pLock);
    pDb->UpdateCombinedRoundDone(pEvent->m_nId, nRound, pLock, pRound);
    std::vector<CResult*> aList;
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        CResult* pRow = pRound->m_aResults.GetAt(i);
        if (IsRaceFinisher(*pEvent, *pRow)) aList.push_back(pRow);
    }
    if (!(pRound->m_nStatus & SRoundStatus::kComplete) || !pEvent->IsScoringRound(nRound, *pDb)) return aList;
    if (pEvent->IsType(ET_CROSS_COUNTRY))
        NoteScored(pDb, pEvent->m_nId, nRound, pLock);
    else
        BookPlacePoints(pDb, pEvent, nRound, aList, pLock);
    return aList;
}

// Scores the round: what ScoreRound does when nothing is kept.
std::vector<CResult*> ScoreRoundNow(CDatabase* pDb, int nEventId, int nRound, CLock* pLock) {
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    if (pRound && pEvent->IsType(kFinishLineRace)) return ScoreRaceNow(pDb, pEvent, pRound, nRound, pLock);
    // Whether the results are complete decides the scoring: the changes
    // that alter it store it, and it is made sure of here (a meet file may
    // hold it otherwise).
    pDb->UpdateCombinedRoundDone(nEventId, nRound, pLock, pRound);
    std::vector<CResult*> aList = PlaceRoundRows(pDb, nEventId, nRound, ETieBreaks::kKeyed, pLock);
    pEvent = pDb->GetEvent(nEventId, pLock);
    pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    if (!pRound) return aList;

    const bool bCombined = (pEvent->m_nType & ET_COMBINED) != 0;
    // Team points are derived: the event's lines are rebuilt from the marks
    // whenever its last round is scored.
    if (!bCombined) ClearEventTeamPoints(pDb, nEventId, pLock, false);
    for (CResult* pRow : aList) pRow->m_fPoints = 0.0f;
    // The last round advances nobody, complete or not: no note of the
    // qualifying round it was before the event lost a round stays on it.
    const bool bQualifying = nRound < pEvent->m_nRounds - 1 && !bCombined;
    if (!bQualifying) pRound->m_szAdvanceNote[0] = 0;
    if (!(pRound->m_nStatus & SRoundStatus::kComplete)) return aList;

    if (bQualifying) {
        FlagQualifiers(pDb, pEvent, pRound, nRound, aList, pLock);
        return aList;
    }
    if (!pEvent->IsScoringRound(nRound, *pDb)) return aList;
    if (!bCombined) {
        BookPlacePoints(pDb, pEvent, nRound, aList, pLock);
        return aList;
    }
    if (aList.empty()) return aList;
    for (CResult* pRow : aList) {
        const CMark result = RowResult(*pEvent, *pRound, *pRow);
        pRow->m_fPoints = static_cast<float>(GetCombinedEventPoints(pDb, nEventId, nRound, &result, pLock));
    }
    NoteScored(pDb, nEventId, nRound, pLock);
    return aList;
}

// ScoreRound's rows as a plain list.
std::vector<CResult*> ScoreRoundRows(CDatabase* pDb, int nEventId, int nRound, CLock* pLock) {
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    if (!pRound) return {};  // no such round: nothing to score or store
    if (IsKept(*pRound, pRound->m_placing.m_nScoredStamp) || StampIfUnchanged(pDb, *pEvent, pRound, nRound, pLock))
        return pRound->m_placing.m_apOrder;
    CLock::RequireExclusive();
    const bool bDigest = !pEvent->m_bCombinedHost;
    std::vector<CResult*> aList = ScoreRoundNow(pDb, nEventId, nRound, pLock);
    // Looked up again: scoring may have made a round.
    pEvent = pDb->GetEvent(nEventId, pLock);
    pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    if (!pRound) return aList;
    KeepOrder(pRound, aList);
    StampKept(pRound);
    // The digest of what the scoring read and left, made in the hold that
    // scored: no other hold stores anything of the round.
    CRound::SPlacing& placing = pRound->m_placing;
    placing.m_nScoredDigest = bDigest ? ScoringDigest(pDb, *pEvent, *pRound, nRound, pLock, &placing.m_anReadIds) : 0;
    if (!bDigest) placing.m_anReadIds.clear();
    // Scoring any round but the last clears the event's team score lines,
    // which the last round's scoring made.
    if (!pEvent->IsType(ET_COMBINED) && nRound != pEvent->m_nRounds - 1) {
        if (CRound* pLast = pEvent->m_aRounds.GetAt(pEvent->m_nRounds - 1)) pLast->m_placing.m_nScoredStamp = 0;
    }
    CLock::NoteMeetChange();  // kept pages may show what changed
    return aList;
}

}  // namespace

CDataArray<CResult*> ScoreRound(CDatabase* pDb, int nEventId, int nRound, CLock* pLock) {
    return ToDataArray(ScoreRoundRows(pDb, nEventId, nRound, pLock), pLock);
}

void ScoreStaleRounds(CDatabase* pDb, CLock* pLock) {
    // Each event's rounds in order, each looked at when the walk reaches it:
    // scoring a round before the last clears the event's team lines and
    // makes the last round stale, which then books them again.  A combined
    // seeding's host holds no rows (its events score their own), and a
    // round never made holds nothing to score.
    int nCursor = -1;
    for (CEvent* pEvent = pDb->GetFirstEvent(0, &nCursor, pLock); pEvent;
         pEvent = pDb->GetNextEvent(0, &nCursor, pLock)) {
        if (pEvent->m_bCombinedHost) continue;
        for (int r = 0; r < pEvent->m_nRounds; ++r) {
            const CRound* pRound = pEvent->m_aRounds.GetAt(r);
            if (pRound && !IsKept(*pRound, pRound->m_placing.m_nScoredStamp))
                ScoreRoundRows(pDb, pEvent->m_nId, r, pLock);
        }
    }
}

void InstallRoundScoring() { SetRoundScorer(&ScoreRound); }

namespace {

[[maybe_unused]] const bool g_bRoundScoringInstalled = (InstallRoundScoring(), true);

}  // namespace
