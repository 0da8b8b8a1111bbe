// A small meet in memory for the scoring tests: events, teams and athletes
// added through the database, rows added straight to the rounds, and the
// place-points table.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/athlete.h"
#include "core/database.h"
#include "core/event.h"
#include "core/mark.h"
#include "core/meet.h"
#include "core/relayteam.h"
#include "core/result.h"
#include "core/round.h"
#include "core/team.h"


inline CMark Mark(int nValue, int nType) {
    CMark mark;
    mark.m_nValue = nValue;
    mark.m_nType = nType;
    return mark;
}
// The mark's value counts ten-thousandths of a second. Adding 0.5 before the cast rounds to the
// nearest count, so 10.1 gives 101000 even if the product falls just under it.
inline CMark Time(double dSeconds) { return Mark(static_cast<int>(dSeconds * 10000 + 0.5), 3); }
inline CMark Cm(int nCm) { return Mark(nCm, 2); }

// "xxo" as a height-attempt value (112); "" as an empty mark.
inline CMark Heights(const char* sz) {
    int nValue = 0;
    // The first character counts in hundreds, the second in tens, the third in ones. When the
    // weight reaches 0 the loop ends, so a fourth character is ignored. "o" gives 200, and a
    // character other than x or o counts 3.
    int nWeight = 100;
    for (const char* p = sz; *p && nWeight > 0; ++p, nWeight /= 10)
        nValue += nWeight * (*p == 'x' ? 1 : *p == 'o' ? 2 : 3);
    return nValue ? Mark(nValue, 4) : CMark();
}

// A small meet: events, teams and athletes added through the database, rows
// added straight to the rounds.
class ScoreTest : public ::testing::Test {
protected:
    CEvent* AddEvent(int nType, int nRounds, int nGender = 2, int nLanes = 8, const char* szCode = "100") {
        CEvent event;
        event.m_nType = nType;
        event.m_nRounds = nRounds;
        event.m_nGender = nGender;
        event.m_nLanes = nLanes;
        std::snprintf(event.m_szCode, sizeof event.m_szCode, "%s", szCode);
        CEvent* pEvent = m_db.AddEvent(event, &m_lock);
        for (int r = 0; r < nRounds; ++r) pEvent->GetRound(r, &m_lock);
        return pEvent;
    }
    CTeam* AddTeam(bool bNonScoring = false) {
        CTeam team;
        // The counter goes up with each call, so the teams of one test get different names: Team
        // 1, Team 2 and so on.
        std::snprintf(team.m_szName, sizeof team.m_szName, "Team %d", ++m_nTeams);
        team.m_nNonScoring = bNonScoring ? 1 : 0;
        return m_db.AddTeam(team, &m_lock);
    }
    CAthlete* AddAthlete(CTeam* pTeam) {
        CAthlete athlete;
        // A null pTeam gives the athlete a fixed team id instead of one taken from a team.
        athlete.m_nTeamId = pTeam ? pTeam->m_nId : 12345;
        return m_db.AddAthlete(athlete, &m_lock);
    }
    CRound* Round(CEvent* pEvent, int r) { return pEvent->GetRound(r, &m_lock); }
    CResult* AddRow(CEvent* pEvent, int r, int nAthleteId, const CMark& mark, int nHeat = 0) {
        CResult row;
        row.m_nAthleteId = nAthleteId;
        row.m_markResult = mark;
        row.m_nHeat = nHeat;
        // Race collects these pointers while it adds further rows, so it relies on earlier rows
        // staying where they are.
        return Round(pEvent, r)->m_aResults.Add(row, &m_lock);
    }
    // The bit is or-ed in, so other status bits of the round stay set.
    void Complete(CEvent* pEvent, int r) { Round(pEvent, r)->m_nStatus |= SRoundStatus::kComplete; }
    std::vector<CResult*> Rows(const CDataArray<CResult*>& aList) {
        std::vector<CResult*> a;
        for (int i = 0; i < aList.GetSize(); ++i) a.push_back(*aList.GetAt(i));
        return a;
    }
    // The places of the rows, in the order given.
    static std::vector<int> Places(const std::vector<CResult*>& aRows) {
        std::vector<int> a;
        for (const CResult* pRow : aRows) a.push_back(pRow->m_nPlace);
        return a;
    }
    int LineCount(CTeam* pTeam, int nEventId) {
        int n = 0;
        for (int i = 0; i < pTeam->m_aScores.GetSize(); ++i)
            if (pTeam->m_aScores.GetAt(i)->m_nEventId == nEventId) ++n;
        return n;
    }
    // This is m_db itself seen as a CMeet, not a copy: settings written through it are those the
    // scoring reads.
    CMeet& Meet() { return m_db; }

    // Declared before m_db, so the lock is made first and released only after the database is
    // destroyed.
    CLock m_lock{nullptr, -1};
    CDatabase m_db;
    int m_nTeams = 0;
};


class PointsTest : public ScoreTest {
protected:
    void SetTable(std::vector<float> aPoints) {
        // All 150 entries are written, so nothing of an earlier table remains: {10, 8, 6, 4} fills
        // indexes 0 to 3 and the rest become 0.
        for (int i = 0; i < 150; ++i) Meet().m_afPlacePoints[i] = i < static_cast<int>(aPoints.size()) ? aPoints[i] : 0.0f;
    }
    // A finished one-round event whose rows place in the order given.
    CEvent* Race(const std::vector<CAthlete*>& aAthletes, std::vector<CResult*>* paRows,
                 const std::vector<double>& aTimes = {}) {
        CEvent* pEvent = AddEvent(ET_RUNNING, 1);
        // Rows are appended to paRows in athlete order, whatever their times. An athlete without
        // an entry in aTimes gets 10.0 plus 0.1 per index, so the third runs 10.2.
        for (size_t i = 0; i < aAthletes.size(); ++i)
            paRows->push_back(AddRow(pEvent, 0, aAthletes[i]->m_nId,
                                     Time(i < aTimes.size() ? aTimes[i] : 10.0 + 0.1 * static_cast<double>(i))));
        Complete(pEvent, 0);
        return pEvent;
    }
};
