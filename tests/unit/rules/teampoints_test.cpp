// Place points and the teams' score lines: ties, scorer limits, the relay
// table, incomplete rounds and rescoring.
#include "rules/teampoints.h"

#include <gtest/gtest.h>

#include "rules/roundscoring.h"
#include "rules/scorefixture.h"
#include "rules/teamstandings.h"

namespace {

// Every athlete gets a team of their own, so a team's score lines tell about one row only. A tied
// group covers as many places as it has rows, adds up the table entries of those places and splits
// the sum. With the table {10, 8, 6}, two rows tied for second get (8 + 6) / 2 = 7 each, and the
// next row is fourth with 0. Two tied for third get (6 + 0) / 2 = 3 each, since the entry after
// the last paid place is 0.
TEST_F(PointsTest, TiesShareTheAverage) {
    struct SCase {
        const char* szName;
        std::vector<double> aTimes;
        std::vector<float> aPoints;
    };
    const SCase aCases[] = {
        {"tie for second", {10.0, 10.1, 10.1, 10.2}, {10.0f, 7.0f, 7.0f, 0.0f}},
        {"tie at the last scoring place goes on past it", {10.0, 10.1, 10.2, 10.2, 10.3}, {10.0f, 8.0f, 3.0f, 3.0f, 0.0f}},
        {"no tie", {10.0, 10.1, 10.2, 10.3}, {10.0f, 8.0f, 6.0f, 0.0f}},
    };
    SetTable({10, 8, 6});
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szName);
        std::vector<CAthlete*> aAthletes;
        for (size_t i = 0; i < c.aTimes.size(); ++i) aAthletes.push_back(AddAthlete(AddTeam()));
        std::vector<CResult*> aRows;
        CEvent* pEvent = Race(aAthletes, &aRows, c.aTimes);
        ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
        for (size_t i = 0; i < aRows.size(); ++i) {
            EXPECT_EQ(aRows[i]->m_fPoints, c.aPoints[i]) << "row " << i;
            CTeam* pTeam = m_db.GetTeam(aAthletes[i]->m_nTeamId, &m_lock);
            // A row that is paid nothing leaves no line at all, not a line of 0 points. The fourth
            // row therefore has a line only in the second case, where the tie brings it 3 points.
            const bool bScored = c.aPoints[i] != 0.0f || i < 3;
            ASSERT_EQ(LineCount(pTeam, pEvent->m_nId), bScored ? 1 : 0) << "row " << i;
            if (bScored) {
                EXPECT_EQ(pTeam->m_aScores.GetAt(0)->m_fPoints, c.aPoints[i]);
            }
        }
        EXPECT_TRUE(Round(pEvent, 0)->m_nStatus & SRoundStatus::kScored);
    }
}

// Marks typed in both units are placed exactly, whatever order the rows
// stand in: 60-04.50 (18.4023 m) beats 18.40 m, which beats 60-04.25
// (18.3960 m); 25-05.50 (7.7597 m) is short of 7.76 m; 4-02 and 1.27 m are
// the same distance and tie.
TEST_F(PointsTest, MarksInBothUnitsPlaceExactly) {
    // Imperial marks count quarter inches: 48 to the foot and 4 to the inch. 60 * 48 + 4 * 4 + 2
    // is 2898, and at 0.635 cm each that is 1840.23 cm.
    const CMark feet60_0450 = Mark(60 * 48 + 4 * 4 + 2, kMarkEnglish);
    const CMark feet60_0425 = Mark(60 * 48 + 4 * 4 + 1, kMarkEnglish);
    const CMark feet25_0550 = Mark(25 * 48 + 5 * 4 + 2, kMarkEnglish);
    struct SCase {
        const char* szName;
        int nType;
        std::vector<CMark> aMarks;
        std::vector<int> aPlaces;
        std::vector<float> aPoints;
    };
    // The lengths are chosen so that rounding to whole centimetres would give wrong ties: all
    // three shot puts would become 18.40 m, and 7.7597 m would become 7.76 m. In the true tie 200
    // quarter inches are exactly 127 cm, so both rows get (10 + 8) / 2 = 9 and the third row still
    // takes place 3.
    const SCase aCases[] = {
        {"shot put", ET_HORIZONTAL, {Cm(1840), feet60_0450, feet60_0425}, {2, 1, 3}, {8.0f, 10.0f, 6.0f}},
        {"long jump", ET_HORIZONTAL, {Cm(776), feet25_0550, Cm(775)}, {1, 2, 3}, {10.0f, 8.0f, 6.0f}},
        {"true tie", ET_HORIZONTAL, {Mark(4 * 48 + 2 * 4, kMarkEnglish), Cm(127), Cm(126)}, {1, 1, 3},
         {9.0f, 9.0f, 6.0f}},
    };
    SetTable({10, 8, 6});
    for (const SCase& c : aCases) {
        // Every order of the three rows.
        std::vector<size_t> aOrder = {0, 1, 2};
        // next_permutation returns false after the last order, so starting from the sorted order
        // is what makes the loop visit all six.
        do {
            SCOPED_TRACE(std::string(c.szName) + " in order " + std::to_string(aOrder[0]) +
                         std::to_string(aOrder[1]) + std::to_string(aOrder[2]));
            CEvent* pEvent = AddEvent(c.nType, 1, 2, 8, "SP");
            std::vector<CResult*> aRows(3);
            // Rows are added in the permuted order but kept under their index in the case, so the
            // same expected places and points hold for each permutation.
            for (size_t i : aOrder) aRows[i] = AddRow(pEvent, 0, AddAthlete(AddTeam())->m_nId, c.aMarks[i]);
            Complete(pEvent, 0);
            ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
            EXPECT_EQ(Places(aRows), c.aPlaces);
            for (size_t i = 0; i < aRows.size(); ++i) EXPECT_EQ(aRows[i]->m_fPoints, c.aPoints[i]) << "row " << i;
        } while (std::next_permutation(aOrder.begin(), aOrder.end()));
    }
}

// With a limit of three scorers a team, a row that may not score uses up no place: the table entry
// it would have had goes to the next row that may. B comes in seventh, but a row without a team,
// one of a non-scoring team and A's fourth athlete are passed over, so B is paid as fourth.
TEST_F(PointsTest, ScorerLimitPassesThePlaceOn) {
    Meet().m_nScoringIndiPerTeam = 3;
    CTeam* pA = AddTeam();
    CTeam* pB = AddTeam();
    CTeam* pOff = AddTeam(true);
    std::vector<CResult*> aRows;
    // A, A, off, A, A, B: the non-scoring team and A's fourth take no place.
    CEvent* pEvent = Race({AddAthlete(pA), AddAthlete(pA), AddAthlete(pOff), AddAthlete(pA), AddAthlete(pA),
                           AddAthlete(nullptr), AddAthlete(pB)},
                          &aRows);
    ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_EQ(aRows[0]->m_fPoints, 10.0f);
    EXPECT_EQ(aRows[1]->m_fPoints, 8.0f);
    // A row passed over because of its team holds -1, which sets it apart from a row that earned
    // 0. It gets no score line, so the -1 never enters the team's sum: A has 10 + 8 + 6 = 24 from
    // three lines.
    EXPECT_EQ(aRows[2]->m_fPoints, -1.0f);
    EXPECT_EQ(aRows[3]->m_fPoints, 6.0f);
    EXPECT_EQ(aRows[4]->m_fPoints, -1.0f);
    EXPECT_EQ(aRows[5]->m_fPoints, 0.0f);  // no team: skipped
    EXPECT_EQ(aRows[6]->m_fPoints, 5.0f);  // the fourth scoring place
    EXPECT_EQ(LineCount(pA, pEvent->m_nId), 3);
    EXPECT_EQ(LineCount(pOff, pEvent->m_nId), 0);
    EXPECT_EQ(SumTeamPoints(&m_db, pA, 0, 0, &m_lock), 24.0f);
    EXPECT_EQ(SumTeamPoints(&m_db, pB, 0, 0, &m_lock), 5.0f);
}

TEST_F(PointsTest, IncompleteRoundScoresNothing) {
    CTeam* pTeam = AddTeam();
    std::vector<CResult*> aRows;
    CEvent* pEvent = Race({AddAthlete(pTeam), AddAthlete(pTeam)}, &aRows);
    // The first scoring must leave two lines, or the later count of 0 would not show that scoring
    // again removes them.
    ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    ASSERT_EQ(LineCount(pTeam, pEvent->m_nId), 2);
    // A result taken back: the round is no longer complete, whatever its
    // status said.
    aRows[1]->m_markResult = CMark();
    // Scoring looks at the marks again and clears the complete flag itself. One row without a mark
    // takes the points and the advance code from both rows, yet the row that still has its mark
    // keeps its place.
    ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_FALSE(Round(pEvent, 0)->m_nStatus & SRoundStatus::kComplete);
    for (CResult* pRow : aRows) {
        EXPECT_EQ(pRow->m_fPoints, 0.0f);
        EXPECT_EQ(pRow->m_nAdvance, 0);
    }
    EXPECT_EQ(aRows[0]->m_nPlace, 1);
    EXPECT_EQ(LineCount(pTeam, pEvent->m_nId), 0);
}

TEST_F(PointsTest, RelaysPayFromTheTableThatIsSwitchedOn) {
    // The relay table pays 20, 10 and then 0, different from the individual table at each of the
    // first three places, so the points show which table was read.
    for (int i = 0; i < 150; ++i) Meet().m_afRelayPlacePoints[i] = i < 2 ? 20.0f - 10.0f * i : 0.0f;
    for (bool bRelayTable : {false, true}) {
        SCOPED_TRACE(bRelayTable);
        Meet().m_nUseRelayPoints = bRelayTable;
        CEvent* pEvent = AddEvent(ET_RELAY, 1, 2, 8, "4x100");
        std::vector<CResult*> aRows;
        for (int i = 0; i < 3; ++i) {
            CRelayTeam relay;
            relay.m_nTeamId = AddTeam()->m_nId;
            relay.m_nEventId = pEvent->m_nId;
            CRelayTeam* pRelay = m_db.AddRelayTeam(relay, &m_lock);
            // A relay's row has athlete 0 and is tied to its team only through the relay team id
            // set on the next line. That id must be in place before the round is scored, as the
            // points go to the team the relay belongs to.
            CResult* pRow = AddRow(pEvent, 0, 0, Time(40.0 + i));
            pRow->m_nRelayTeamId = pRelay->m_nId;
            aRows.push_back(pRow);
        }
        Complete(pEvent, 0);
        ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
        if (bRelayTable) {
            EXPECT_EQ(aRows[0]->m_fPoints, 20.0f);
            EXPECT_EQ(aRows[1]->m_fPoints, 10.0f);
            EXPECT_EQ(aRows[2]->m_fPoints, 0.0f);  // the relay table pays two places
        } else {
            EXPECT_EQ(aRows[0]->m_fPoints, 10.0f);
            EXPECT_EQ(aRows[1]->m_fPoints, 8.0f);
            EXPECT_EQ(aRows[2]->m_fPoints, 6.0f);
        }
        CRelayTeam* pRelay = m_db.GetRelayTeam(aRows[0]->m_nRelayTeamId, &m_lock);
        CTeam* pTeam = m_db.GetTeam(pRelay->m_nTeamId, &m_lock);
        // The line names the relay team and leaves the athlete 0, just as the row does.
        ASSERT_EQ(pTeam->m_aScores.GetSize(), 1);
        EXPECT_EQ(pTeam->m_aScores.GetAt(0)->m_nRelayTeamId, pRelay->m_nId);
        EXPECT_EQ(pTeam->m_aScores.GetAt(0)->m_nAthleteId, 0);
    }
}

// A table without a zero entry pays all its 150 places, and a tie that runs
// past its end shares the entries beyond it, which are 0.
TEST_F(PointsTest, TableWithoutZeroPaysEveryPlace) {
    for (bool bRelay : {false, true}) {
        SCOPED_TRACE(bRelay);
        for (int i = 0; i < 150; ++i) {
            Meet().m_afPlacePoints[i] = 3.0f;
            Meet().m_afRelayPlacePoints[i] = 3.0f;
        }
        Meet().m_nUseRelayPoints = bRelay;
        CEvent* pEvent = AddEvent(bRelay ? ET_RELAY : ET_RUNNING, 1, 2, 8, "4x400");
        CTeam* pTeam = AddTeam();
        std::vector<CResult*> aRows;
        for (int i = 0; i < 152; ++i) {
            CResult* pRow;
            // Rows 0 to 148 run from 40.00 to 41.48 and take places 1 to 149 alone. Rows 149 to
            // 151 share place 150 and so cover places 150 to 152, of which only the first has an
            // entry in the table.
            const CMark mark = Time(i < 149 ? 40.0 + 0.01 * i : 45.0);  // the last three tie
            if (bRelay) {
                CRelayTeam relay;
                relay.m_nTeamId = pTeam->m_nId;
                relay.m_nEventId = pEvent->m_nId;
                pRow = AddRow(pEvent, 0, 0, mark);
                pRow->m_nRelayTeamId = m_db.AddRelayTeam(relay, &m_lock)->m_nId;
            } else {
                pRow = AddRow(pEvent, 0, AddAthlete(pTeam)->m_nId, mark);
            }
            aRows.push_back(pRow);
        }
        Complete(pEvent, 0);
        ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
        EXPECT_EQ(aRows[0]->m_fPoints, 3.0f);
        EXPECT_EQ(aRows[148]->m_fPoints, 3.0f);
        EXPECT_EQ(aRows[149]->m_fPoints, 1.0f);  // (3 + 0 + 0) / 3
        EXPECT_EQ(aRows[151]->m_fPoints, 1.0f);
        EXPECT_EQ(LineCount(pTeam, pEvent->m_nId), 152);
    }
}

// Scoring an earlier round removes the event's lines until the last round is
// scored again: the lines are rebuilt from the marks on every scoring.
TEST_F(PointsTest, RescoringTheHeatsDropsTheFinalsLinesUntilTheFinalIsScored) {
    CTeam* pTeam = AddTeam();
    CEvent* pEvent = AddEvent(ET_RUNNING, 2);
    Round(pEvent, 1)->m_nQualify = 1;
    CAthlete* pA = AddAthlete(pTeam);
    CAthlete* pB = AddAthlete(pTeam);
    AddRow(pEvent, 0, pA->m_nId, Time(10.0));
    AddRow(pEvent, 0, pB->m_nId, Time(10.1));
    AddRow(pEvent, 1, pA->m_nId, Time(10.0));
    AddRow(pEvent, 1, pB->m_nId, Time(10.1));
    Complete(pEvent, 0);
    Complete(pEvent, 1);
    // Only the last round's two rows give lines. The heats hold two complete rows as well, but
    // they add none.
    ScoreRound(&m_db, pEvent->m_nId, 1, &m_lock);
    EXPECT_EQ(LineCount(pTeam, pEvent->m_nId), 2);
    ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_EQ(LineCount(pTeam, pEvent->m_nId), 0);
    ScoreRound(&m_db, pEvent->m_nId, 1, &m_lock);
    EXPECT_EQ(LineCount(pTeam, pEvent->m_nId), 2);
    // 10 + 8 = 18 after two scorings of the final: the lines were replaced, not added to.
    EXPECT_EQ(SumTeamPoints(&m_db, pTeam, 0, 0, &m_lock), 18.0f);
}

// Placing does not depend on team scoring: with the scoring type 0 the row still gets its place,
// but neither points nor a line.
TEST_F(PointsTest, NoTeamScoringMeansNoPoints) {
    Meet().m_nScoringType = 0;
    CTeam* pTeam = AddTeam();
    std::vector<CResult*> aRows;
    CEvent* pEvent = Race({AddAthlete(pTeam)}, &aRows);
    ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_EQ(aRows[0]->m_fPoints, 0.0f);
    EXPECT_EQ(aRows[0]->m_nPlace, 1);
    EXPECT_EQ(LineCount(pTeam, pEvent->m_nId), 0);
}

TEST_F(ScoreTest, SettingPointsTwiceChangesTheLine) {
    CTeam* pTeam = AddTeam();
    CEvent* pEvent = AddEvent(ET_RUNNING, 1);
    // A line is found again by the team, the 7, the event and the round together. The second call
    // hits the same line and replaces 5 with 6 instead of adding up to 11; the third differs only
    // in the round and makes a new line.
    SetTeamPoints(pTeam, 7, pEvent, 0, 5.0f, &m_lock);
    SetTeamPoints(pTeam, 7, pEvent, 0, 6.0f, &m_lock);
    SetTeamPoints(pTeam, 7, pEvent, 1, 1.0f, &m_lock);
    ASSERT_EQ(pTeam->m_aScores.GetSize(), 2);
    EXPECT_EQ(pTeam->m_aScores.GetAt(0)->m_fPoints, 6.0f);
    EXPECT_EQ(pTeam->m_aScores.GetAt(1)->m_nRound, 1);
}

}  // namespace
