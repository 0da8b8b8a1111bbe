// Team standings: the teams' totals, their places and the scored events.
#include "rules/teamstandings.h"

#include <algorithm>
#include <cmath>

#include "core/database.h"
#include "core/event.h"
#include "core/meet.h"
#include "core/quicksortreplay.h"
#include "core/round.h"
#include "core/shownmarks.h"
#include "core/team.h"
#include "core/vocabulary.h"
#include "rules/roundscoring.h"

namespace {

bool MatchesFilter(const CEvent* pEvent, int nGender, int nDivision) {
    if (nGender != 0 && nGender != 3 && pEvent->m_nGender != nGender) return false;
    if (nDivision != 0 && pEvent->m_nDivisionId != nDivision) return false;
    return true;
}

// Whether the event's points may go into the standings of that filter: a
// cross-country race scores its teams on its own, and a combined seeding's
// host holds no rows.
bool CountsForStandings(const CEvent* pEvent, int nGender, int nDivision) {
    return MatchesFilter(pEvent, nGender, nDivision) && !pEvent->IsType(ET_CROSS_COUNTRY) &&
           !pEvent->m_bCombinedHost;
}

}  // namespace

float SumTeamPoints(CDatabase* pDb, CTeam* pTeam, int nGender, int nDivision, CLock* pLock) {
    double dTotal = 0.0;
    for (int i = 0; i < pTeam->m_aScores.GetSize(); ++i) {
        const CTeamScore* pLine = pTeam->m_aScores.GetAt(i);
        const CEvent* pEvent = pDb->GetEvent(pLine->m_nEventId, pLock);
        if (pEvent && MatchesFilter(pEvent, nGender, nDivision) && !pEvent->IsType(ET_CROSS_COUNTRY))
            dTotal += pLine->m_fPoints;
    }
    return static_cast<float>(dTotal);
}

namespace {

// A total as the standings show it, in thousandths: the pages print three
// decimals, so totals that print alike (thirds summed in single precision,
// 4.333333 and 4.3333335) are equal.
long ShownThousandths(float fPoints) { return std::lround(static_cast<double>(fPoints) * 1000.0); }

}  // namespace

std::vector<STeamStanding> GetTeamStandings(CDatabase* pDb, int nGender, int nDivision, CLock* pLock) {
    // The team records' standing fields are saved with the meet: written as
    // ever where the hold may write, never in a shared one.
    ScoreStaleRounds(pDb, pLock);
    const bool bStore = !CLock::InSharedHold();
    std::vector<STeamStanding> aList;
    CDataArray<CTeam>& aTeams = pDb->m_aTeams;
    for (int i = 0; i < aTeams.GetSize(); ++i) {
        CTeam* pTeam = aTeams.GetAt(i);
        // A team that the id index does not reach is no team of the meet.
        if (pTeam->m_nNonScoring || pDb->GetTeam(pTeam->m_nId, pLock) != pTeam) continue;
        const float fPoints = SumTeamPoints(pDb, pTeam, nGender, nDivision, pLock);
        if (bStore) pTeam->m_fPoints = fPoints;
        if (fPoints > 0.0f) aList.push_back(STeamStanding{pTeam, fPoints, 0});
    }
    // By the totals as shown, the highest first; teams with equal ones stand
    // in the order the array's sort has always left them in.
    std::vector<long> anShown;
    anShown.reserve(aList.size());
    for (const STeamStanding& standing : aList) anShown.push_back(ShownThousandths(standing.m_fPoints));
    const std::vector<int> anOrder = QuickSortOrder(
        static_cast<int>(aList.size()),
        [&](int a, int b) {
            const long nA = anShown[static_cast<size_t>(a)];
            const long nB = anShown[static_cast<size_t>(b)];
            return (nA < nB) - (nA > nB);
        },
        [](int) {});
    std::vector<STeamStanding> aOut;
    aOut.reserve(aList.size());
    long nShownBefore = 0;
    for (size_t i = 0; i < aList.size(); ++i) {
        const size_t nFrom = anOrder.empty() ? i : static_cast<size_t>(anOrder[i]);
        STeamStanding standing = aList[nFrom];
        standing.m_nPlace = !aOut.empty() && nShownBefore == anShown[nFrom] ? aOut.back().m_nPlace
                                                                            : static_cast<int>(i) + 1;
        nShownBefore = anShown[nFrom];
        if (bStore) standing.m_pTeam->m_nPlace = standing.m_nPlace;
        aOut.push_back(standing);
    }
    return aOut;
}

int CountScoredEvents(CDatabase* pDb, int nGender, int nDivision, CLock* pLock) {
    ScoreStaleRounds(pDb, pLock);
    const CMeet& meet = *pDb;
    int nCount = 0;
    int nCursor = -1;
    for (CEvent* pEvent = pDb->GetFirstEvent(0, &nCursor, pLock); pEvent;
         pEvent = pDb->GetNextEvent(0, &nCursor, pLock)) {
        if (!CountsForStandings(pEvent, nGender, nDivision)) continue;
        // A combined event counts once, by its first part.
        const int nRounds = (pEvent->m_nType & ET_COMBINED) ? std::min(pEvent->m_nRounds, 1) : pEvent->m_nRounds;
        for (int r = 0; r < nRounds; ++r) {
            CRound* pRound = pEvent->GetRound(r, pLock);
            // Scored once is not enough: a round whose results are no longer
            // complete (a time cleared) gives no points now.
            constexpr int kGivesPoints = SRoundStatus::kScored | SRoundStatus::kComplete;
            if (!pRound || (pRound->m_nStatus & kGivesPoints) != kGivesPoints) continue;
            if (!pEvent->IsScoringRound(r, meet)) continue;
            if (!pDb->RoundHasResults(pEvent->m_nId, r, pLock)) continue;
            ++nCount;
        }
    }
    return nCount;
}

std::vector<SWaitingEvent> GetWaitingEvents(CDatabase* pDb, int nGender, int nDivision, CLock* pLock) {
    ScoreStaleRounds(pDb, pLock);
    const CMeet& meet = *pDb;
    std::vector<SWaitingEvent> aWaiting;
    int nCursor = -1;
    for (CEvent* pEvent = pDb->GetFirstEvent(0, &nCursor, pLock); pEvent;
         pEvent = pDb->GetNextEvent(0, &nCursor, pLock)) {
        // A combined event's parts give its athletes points, not its teams.
        if (!CountsForStandings(pEvent, nGender, nDivision) || pEvent->IsType(ET_COMBINED)) continue;
        const int nLast = pEvent->m_nRounds - 1;
        const CRound* pRound = pEvent->GetRound(nLast, pLock);
        if (!pRound || (pRound->m_nStatus & SRoundStatus::kComplete) || !pEvent->IsScoringRound(nLast, meet))
            continue;
        int nWithout = 0;
        bool bStarted = false;
        for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
            const CResult& row = *pRound->m_aResults.GetAt(i);
            if (IsClearedFinishLine(*pEvent, row)) continue;
            if (RowHasResult(*pEvent, *pRound, row))
                bStarted = true;
            else
                ++nWithout;
        }
        if (bStarted && nWithout > 0) aWaiting.push_back(SWaitingEvent{pEvent->m_nId, nWithout});
    }
    return aWaiting;
}
