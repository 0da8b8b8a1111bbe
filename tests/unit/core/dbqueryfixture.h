// A small meet built in memory for the database query and operation tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "core/database.h"

// Holds a meet in memory for a gtest case and fills it through small helpers that share one
// database and one lock, both living as long as the test. The helpers set up a plain record, hand
// it to the database, and finish through the returned pointer what needs the stored object, such
// as round ids or a relay entry's owner. Events come first, since entries, relay teams and result
// rows are made against an event pointer.
class CDbQueryFixture : public ::testing::Test {
protected:
    CDbQueryFixture() : m_lock(nullptr, -1) {}

    CEvent* AddEvent(const char* szName, const char* szCode, int nGender, int nType, int nRounds = 1,
                     int nLanes = 8) {
        CEvent event;
        CopyFixedText(event.m_szName, szName, sizeof(event.m_szName));
        CopyFixedText(event.m_szCode, szCode, sizeof(event.m_szCode));
        event.m_nGender = nGender;
        event.m_nType = nType;
        event.m_nRounds = nRounds;
        event.m_nLanes = nLanes;
        event.m_nLaneType = 1;
        // A bit test, so a type that combines ET_RELAY with other bits also gets four legs.
        event.m_nRelayLegs = (nType & ET_RELAY) ? 4 : 0;
        CEvent* p = m_db.AddEvent(event, &m_lock);
        // GetRound makes a round when it is first reached, so this loop both creates the rounds
        // and numbers them: nRounds 3 gives rounds 0, 1 and 2 three ids in turn.
        for (int r = 0; r < nRounds; ++r) p->GetRound(r, &m_lock)->m_nRoundId = NextRoundId();
        return p;
    }

    CTeam* AddTeam(const char* szName) {
        CTeam team;
        CopyFixedText(team.m_szName, szName, sizeof(team.m_szName));
        return m_db.AddTeam(team, &m_lock);
    }

    // Team id 0 leaves the athlete unattached.
    CAthlete* AddAthlete(const char* szFirst, const char* szLast, int nGender = 1, int nTeamId = 0,
                         const char* szBib = "") {
        CAthlete athlete;
        CopyFixedText(athlete.m_szFirstName, szFirst, sizeof(athlete.m_szFirstName));
        CopyFixedText(athlete.m_szLastName, szLast, sizeof(athlete.m_szLastName));
        CopyFixedText(athlete.m_szBib, szBib, sizeof(athlete.m_szBib));
        athlete.m_nGender = nGender;
        athlete.m_nTeamId = nTeamId;
        return m_db.AddAthlete(athlete, &m_lock);
    }

    CEntry* Enter(CAthlete* pAthlete, const CEvent* pEvent, const CMark& markSeed = CMark(),
                  bool bScratched = false) {
        CEntry* p = pAthlete->AddEntry(pEvent->m_nId, markSeed, &m_lock);
        p->m_nScratched = bScratched ? 1 : 0;
        return p;
    }

    CRelayTeam* AddRelayTeam(const CEvent* pEvent, int nTeamId, char cLetter, int nRound = -1,
                             std::initializer_list<int> anMembers = {}) {
        CRelayTeam team;
        team.m_nEventId = pEvent->m_nId;
        team.m_nTeamId = nTeamId;
        team.m_cLetter = cLetter;
        team.m_nRound = nRound;
        int i = 0;
        // Members fill the legs from slot 0 in list order; the list must fit m_anMembers, as the
        // loop does not check.
        for (int nId : anMembers) team.m_anMembers[i++] = nId;
        CRelayTeam* p = m_db.AddRelayTeam(team, &m_lock);
        // The owner id can be set only now, because the team's id is read from the stored record.
        p->m_entry.m_nOwnerId = p->m_nId;
        return p;
    }

    CDivision* AddDivision(const char* szName, int nMinAge = 0, int nMaxAge = 0) {
        CDivision division;
        division.m_noteName = szName;
        division.m_nMinAge = nMinAge;
        division.m_nMaxAge = nMaxAge;
        return m_db.AddDivision(division, &m_lock);
    }

    // A row of a round with a result mark.
    CResult* AddRow(CEvent* pEvent, int nRound, int nAthleteId, const CMark& markResult = CMark(),
                    int nHeat = 0, int nLane = 0, int nRelayTeamId = 0) {
        // nRound must lie below the event's m_nRounds: GetRound gives null outside the count.
        CRound* pRound = pEvent->GetRound(nRound, &m_lock);
        CResult row;
        row.m_nAthleteId = nAthleteId;
        row.m_nRelayTeamId = nRelayTeamId;
        row.m_markResult = markResult;
        row.m_nHeat = nHeat;
        row.m_nLane = nLane;
        return pRound->m_aResults.Add(row, &m_lock);
    }

    // The host of a combined seeding of the events' round nRound.
    CEvent* Combine(std::initializer_list<CEvent*> apEvents, int nRound = 0) {
        CDataArray<CEvent*> aChosen;
        for (CEvent* p : apEvents) aChosen.Add(p, &m_lock);
        return m_db.CombineSeeding(aChosen, nRound, &m_lock);
    }

    // Time(105200) is 10.52 seconds.
    static CMark Time(int nTenThousandths) { return CMark(nTenThousandths, 3, 2); }

    int NextRoundId() { return m_db.NextRoundId(&m_lock); }

    // Declared before m_lock, so the lock is destroyed first.
    CDatabase m_db;
    CLock m_lock;
};
