// Place points and the teams' score lines.
#include "rules/teampoints.h"

#include <unordered_map>
#include <vector>

#include "core/athlete.h"
#include "core/database.h"
#include "core/event.h"
#include "core/meet.h"
#include "core/relayteam.h"
#include "core/result.h"
#include "core/round.h"
#include "core/shownmarks.h"
#include "core/team.h"
#include "core/vocabulary.h"
#include "rules/placing.h"

// Turns the placed rows of a round into points and keeps the teams' score lines in step.
// ScorePlaces first picks the scorers in placing order, then shares points among ties and hands
// each result to SetTeamPoints, which overwrites the matching line or inserts one. Scoring removes
// no lines: those booked earlier stay until RemoveTeamScoreRows takes them out, for one team or
// through ClearEventTeamPoints for all.
int CountRelayTablePlaces(const CMeet& meet) {
    // Entries after the first zero do not count: a table of 5, 3, 0, 1 gives 2.
    for (int i = 0; i < 150; ++i)
        if (meet.GetRelayPlacePoints(i) == 0.0f) return i;
    return 150;
}

namespace {

// One row that scores for its team.
struct SScorer {
    CResult* m_pRow;
    CTeam* m_pTeam;
    // A relay team id in a relay event, otherwise an athlete id.
    int m_nOwnerId;
};

}  // namespace

void ScorePlaces(CDatabase* pDb, CEvent* pEvent, int nRound, int nPlaces, const std::vector<CResult*>& aList,
                 CLock* pLock) {
    const CMeet& meet = *pDb;
    const bool bRelay = (pEvent->m_nType & ET_RELAY) != 0;
    const bool bIndividual = (pEvent->m_nType & (ET_HORIZONTAL | ET_VERTICAL | ET_RUNNING)) != 0;
    // A race's rows are its counted finishers, which score timed or not.
    const bool bFinishLines = pEvent->IsType(kFinishLineRace);
    const CRound* pRound = pEvent->GetRound(nRound, pLock);
    std::unordered_map<int, int> mapTeamCount;
    std::vector<SScorer> aScorers;

    // Rows must come in placing order with equal places adjacent, as the loop stops early. With
    // nPlaces 3 and places 1, 2, 3, 3, 5 the second third place still scores and the fifth row
    // ends the loop.
    for (CResult* pRow : aList) {
        // Past the scoring places only a tie at the last scoring place goes on.
        if (static_cast<int>(aScorers.size()) >= nPlaces && pRow->m_nPlace != aScorers.back().m_pRow->m_nPlace)
            break;
        CTeam* pTeam = nullptr;
        int nOwnerId = 0;
        if (bRelay) {
            CRelayTeam* pRelay = pDb->GetRelayTeam(pRow->m_nRelayTeamId, pLock);
            if (pRelay) pTeam = pDb->GetTeam(pRelay->m_nTeamId, pLock);
            nOwnerId = pRow->m_nRelayTeamId;
        } else {
            CAthlete* pAthlete = pDb->GetAthlete(pRow->m_nAthleteId, pLock);
            if (pAthlete) pTeam = pDb->GetTeam(pAthlete->m_nTeamId, pLock);
            nOwnerId = pRow->m_nAthleteId;
        }
        if (!pTeam) continue;
        // Such a row takes no scoring position, so the next team's row moves up into it.
        if (pTeam->m_nNonScoring) {
            pRow->m_fPoints = kNotScoringPoints;
            continue;
        }
        // This ends the scoring instead of skipping one row: those after it in placing order get
        // no points either.
        if (!pRound || IsDisqualified(pRow) ||
            (!bFinishLines && RowResult(*pEvent, *pRound, *pRow).m_nValue < 1))
            break;
        if (bRelay || bIndividual) {
            const int nLimit = bRelay ? meet.m_nScoringRelaysPerTeam : meet.m_nScoringIndiPerTeam;
            // Counted per team over this round only; a limit of 0 means no limit. With a limit of
            // 2, a team's third row is marked as not scoring and the rows behind it move up.
            const int nCount = ++mapTeamCount[pTeam->m_nId];
            if (nLimit != 0 && nCount > nLimit) {
                pRow->m_fPoints = kNotScoringPoints;
                continue;
            }
        }
        aScorers.push_back({pRow, pTeam, nOwnerId});
    }

    // Points by scoring position; a tie shares the average of its positions.
    const bool bRelayTable = bRelay && meet.m_nUseRelayPoints;
    auto entry = [&](size_t nPosition) {
        const int n = static_cast<int>(nPosition);
        return static_cast<double>(bRelayTable ? meet.GetRelayPlacePoints(n) : meet.GetPlacePoints(n));
    };
    // Points go by index in aScorers, not by m_nPlace, because skipped rows leave gaps in the
    // places. With entries 10, 8, 6, 5 and places 1, 2, 2, 4 the rows get 10, 7, 7, 5.
    for (size_t i = 0; i < aScorers.size();) {
        size_t j = i;
        while (j + 1 < aScorers.size() && aScorers[j + 1].m_pRow->m_nPlace == aScorers[i].m_pRow->m_nPlace) ++j;
        double dSum = 0.0;
        for (size_t p = i; p <= j; ++p) dSum += entry(p);
        const float fPoints = static_cast<float>(dSum / static_cast<double>(j - i + 1));
        for (size_t p = i; p <= j; ++p) {
            aScorers[p].m_pRow->m_fPoints = fPoints;
            SetTeamPoints(aScorers[p].m_pTeam, aScorers[p].m_nOwnerId, pEvent, nRound, fPoints, pLock);
        }
        i = j + 1;
    }
}

void SetTeamPoints(CTeam* pTeam, int nOwnerId, CEvent* pEvent, int nRound, float fPoints, CLock* pLock) {
    const bool bRelay = (pEvent->m_nType & ET_RELAY) != 0;
    // A new line goes before the first line of a later event or round, so
    // that a team's lines stand in event order whichever rounds were scored
    // last (the score breakdown lists them as they stand).
    int nBefore = pTeam->m_aScores.GetSize();
    // The scan runs to the end even once nBefore is found, since the matching line may still
    // follow.
    for (int i = 0; i < pTeam->m_aScores.GetSize(); ++i) {
        CTeamScore* pLine = pTeam->m_aScores.GetAt(i);
        const int nLineOwner = bRelay ? pLine->m_nRelayTeamId : pLine->m_nAthleteId;
        if (nLineOwner == nOwnerId && pLine->m_nEventId == pEvent->m_nId && pLine->m_nRound == nRound) {
            pLine->m_fPoints = fPoints;
            return;
        }
        // nBefore equal to the size means no later line was met yet, so only the first one sets
        // it. With lines of events 2, 5, 7, a new one of event 4 goes to index 1.
        if (nBefore == pTeam->m_aScores.GetSize() &&
            (pLine->m_nEventId > pEvent->m_nId || (pLine->m_nEventId == pEvent->m_nId && pLine->m_nRound > nRound)))
            nBefore = i;
    }
    CTeamScore line;
    if (bRelay)
        line.m_nRelayTeamId = nOwnerId;
    else
        line.m_nAthleteId = nOwnerId;
    line.m_nEventId = pEvent->m_nId;
    line.m_nRound = nRound;
    line.m_fPoints = fPoints;
    pTeam->m_aScores.InsertAt(nBefore, line, pLock);
}

void RemoveTeamScoreRows(CDatabase* pDb, CTeam* pTeam, int nEventId, int nRound, bool bForce, CLock* pLock) {
    // Backwards, so that a removal shifts only lines already checked.
    for (int i = pTeam->m_aScores.GetSize() - 1; i >= 0; --i) {
        const CTeamScore* pLine = pTeam->m_aScores.GetAt(i);
        if (pLine->m_nEventId != nEventId || (nRound != -1 && pLine->m_nRound != nRound)) continue;
        // A line whose event is not found is removed even without bForce.
        if (!bForce) {
            const CEvent* pEvent = pDb->GetEvent(pLine->m_nEventId, pLock);
            if (pEvent && (pEvent->m_nType & ET_COMBINED)) continue;
        }
        pTeam->m_aScores.RemoveAt(i, pLock);
    }
}

void ClearEventTeamPoints(CDatabase* pDb, int nEventId, CLock* pLock, bool bForce) {
    int nCursor = -1;
    for (CTeam* pTeam = pDb->GetFirstTeam(&nCursor, pLock); pTeam; pTeam = pDb->GetNextTeam(&nCursor, pLock))
        RemoveTeamScoreRows(pDb, pTeam, nEventId, -1, bForce, pLock);
}
