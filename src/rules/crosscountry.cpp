// Cross-country and road-race finishes: runners, places, team places and
// the race's team scores.
#include "rules/crosscountry.h"

#include <algorithm>
#include <unordered_map>

#include "core/database.h"
#include "core/finishlines.h"
#include "core/meet.h"
#include "rules/roundscoring.h"

SCrossCountrySettings GetCrossCountrySettings(const CEvent& event) {
    SCrossCountrySettings settings{event.m_nCcScoringPlaces, event.m_nCcDisplacingPlaces, event.m_nCcTieBreaker};
    if (settings.m_nScoring == 0 && settings.m_nDisplacing == 0)
        settings = {kDefaultCcScoring, kDefaultCcDisplacing, kDefaultCcTieBreaker};
    // A team of no runners scores nothing: a race always needs one.
    settings.m_nScoring = std::max(settings.m_nScoring, 1);
    settings.m_nDisplacing = std::max(settings.m_nDisplacing, settings.m_nScoring);
    return settings;
}

namespace {

// One team of the race's team counter list.
struct SIdCount {
    int nId = 0;     // team id
    int nCount = 0;  // counted runners of the team so far
};

// The index of the pair with that team id, appending {id, 0} when none has it.
int FindOrAddPair(int nId, CDataArray<SIdCount>& aList, CLock* pLock) {
    for (int i = 0; i < aList.GetSize(); ++i)
        if (aList.GetAt(i)->nId == nId) return i;
    SIdCount pair;
    pair.nId = nId;
    aList.Add(pair, pLock);
    return aList.GetSize() - 1;
}

// Finds each line's runner by bib and gives it its status and team count.
void RecomputeFinishLines(CDatabase* pMeet, const CEvent* pEvent, CRound* pRound, CDataArray<SIdCount>& aTeams,
                          CLock* pLock) {
    const std::vector<SFinishLine> aLines = ReadFinishLines(pMeet, *pEvent, *pRound, pLock);
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        CResult* pRow = pRound->m_aResults.GetAt(i);
        const SFinishLine& line = aLines[static_cast<size_t>(i)];
        pRow->m_nPlace = 0;
        pRow->m_nHeatPlace = 0;
        pRow->m_nAdvance = 0;
        pRow->m_fPoints = 0.0f;
        pRow->m_nAthleteId = line.pAthlete ? line.pAthlete->m_nId : 0;
        pRow->m_nTeamSlot = -1;
        pRow->m_nTeamPosition = 0;
        pRow->m_nFinishStatus = line.nStatus;
        if (!(line.nStatus & kAthleteSeedOk)) continue;
        const CTeam* pTeam = pMeet->GetTeam(line.pAthlete->m_nTeamId, pLock);
        if (pTeam && !pTeam->m_nNonScoring) {
            const int nSlot = FindOrAddPair(pTeam->m_nId, aTeams, pLock);
            pRow->m_nTeamSlot = nSlot;
            pRow->m_nTeamPosition = ++aTeams.GetAt(nSlot)->nCount;
        }
    }
}

// The team place of a team's nth runner (from 0), 0 when it has none.
int PlaceAt(const SCrossCountryTeam& team, size_t n) {
    return n < team.m_anPlaces.size() ? team.m_anPlaces[n] : 0;
}

// Which of two teams with equal places at runner n is ahead there: the one
// whose runner is ahead, or the one that has that runner at all.
int CompareRunner(const SCrossCountryTeam& a, const SCrossCountryTeam& b, size_t n) {
    const int nA = PlaceAt(a, n);
    const int nB = PlaceAt(b, n);
    if (nA == nB) return 0;
    if (nA == 0 || nB == 0) return nA == 0 ? 1 : -1;
    return nA < nB ? -1 : 1;
}

// Negative when team a is ahead of team b, 0 for a tie that remains.
int CompareTeams(const SCrossCountryTeam& a, const SCrossCountryTeam& b, int nTieBreaker) {
    if (a.m_nScore != b.m_nScore) return a.m_nScore < b.m_nScore ? -1 : 1;
    if (nTieBreaker > 0) return CompareRunner(a, b, static_cast<size_t>(nTieBreaker) - 1);
    if (nTieBreaker < 0) {
        const size_t nRunners = std::max(a.m_anPlaces.size(), b.m_anPlaces.size());
        for (size_t n = 0; n < nRunners; ++n)
            if (const int nAhead = CompareRunner(a, b, n)) return nAhead;
    }
    return 0;
}

}  // namespace

void ScoreFinishLines(CDatabase* pMeet, const CEvent* pEvent, CRound* pRound, CLock* pLock) {
    const SCrossCountrySettings settings = GetCrossCountrySettings(*pEvent);
    const bool bTeamPlaces = pEvent->IsType(ET_CROSS_COUNTRY);  // a road race has no team scoring
    CDataArray<SIdCount> aTeams;
    RecomputeFinishLines(pMeet, pEvent, pRound, aTeams, pLock);
    int nPlace = 0;
    int nScore = 0;
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        CResult* pRow = pRound->m_aResults.GetAt(i);
        if (!(pRow->m_nFinishStatus & kAthleteSeedOk)) continue;
        pRow->m_nPlace = pRow->m_nHeatPlace = ++nPlace;
        const SIdCount* pTeam = aTeams.GetAt(pRow->m_nTeamSlot);
        if (bTeamPlaces && pTeam && pTeam->nCount >= settings.m_nScoring &&
            pRow->m_nTeamPosition <= settings.m_nDisplacing)
            pRow->m_fPoints = static_cast<float>(++nScore);
    }
}

std::vector<SCrossCountryTeam> GetCrossCountryTeams(CDatabase* pDb, int nEventId, CLock* pLock) {
    std::vector<SCrossCountryTeam> aTeams;
    const CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    if (!pEvent || !pEvent->IsType(ET_CROSS_COUNTRY) || !pEvent->IsScoringRound(0, *pDb)) return aTeams;
    const SCrossCountrySettings settings = GetCrossCountrySettings(*pEvent);
    // The finishers in finish order, each with its team place.
    const CDataArray<CResult*> aRows = ScoreRound(pDb, nEventId, 0, pLock);
    std::unordered_map<int, size_t> mapTeam;  // team id: its index in aTeams
    for (int i = 0; i < aRows.GetSize(); ++i) {
        const CResult* pRow = *aRows.GetAt(i);
        if (pRow->m_nTeamSlot < 0) continue;  // no team that scores
        const CAthlete* pAthlete = pDb->GetAthlete(pRow->m_nAthleteId, pLock);
        CTeam* pTeam = pAthlete ? pDb->GetTeam(pAthlete->m_nTeamId, pLock) : nullptr;
        if (!pTeam) continue;
        const auto [it, bNew] = mapTeam.emplace(pTeam->m_nId, aTeams.size());
        if (bNew) aTeams.push_back(SCrossCountryTeam{pTeam, {}, settings.m_nScoring, 0, 0, 0});
        SCrossCountryTeam& team = aTeams[it->second];
        ++team.m_nRunners;
        if (pRow->m_fPoints >= 1.0f) team.m_anPlaces.push_back(static_cast<int>(pRow->m_fPoints));
    }
    // Team places go only to teams with their scoring places' count of
    // runners; the check of the places stays for a race scored before a
    // setting changed.  The others follow, incomplete.
    const auto itIncomplete =
        std::stable_partition(aTeams.begin(), aTeams.end(), [&](const SCrossCountryTeam& team) {
            return static_cast<int>(team.m_anPlaces.size()) >= settings.m_nScoring;
        });
    for (auto it = itIncomplete; it != aTeams.end(); ++it) it->m_anPlaces.clear();
    for (auto it = aTeams.begin(); it != itIncomplete; ++it)
        for (int n = 0; n < it->m_nScorers; ++n) it->m_nScore += it->m_anPlaces[static_cast<size_t>(n)];
    // Teams that stay tied keep the order of their first runners.
    std::stable_sort(aTeams.begin(), itIncomplete,
                     [&](const SCrossCountryTeam& a, const SCrossCountryTeam& b) {
                         return CompareTeams(a, b, settings.m_nTieBreaker) < 0;
                     });
    for (auto it = aTeams.begin(); it != itIncomplete; ++it) {
        const bool bTied = it != aTeams.begin() && CompareTeams(*(it - 1), *it, settings.m_nTieBreaker) == 0;
        it->m_nPlace = bTied ? (it - 1)->m_nPlace : static_cast<int>(it - aTeams.begin()) + 1;
    }
    return aTeams;
}
