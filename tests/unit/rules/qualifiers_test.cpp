// Qualifiers of a round before the last: by place and by time or mark,
// ties at the line and the advancement note.
#include "rules/qualifiers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "rules/roundscoring.h"
#include "rules/scorefixture.h"

namespace {

// A judge's place stands among the heat-mates where it puts the runner: a
// runner the judge placed 8th overall, behind two of his heat, is third in
// the heat, so the two ahead of him are Q and he can only be a q.
TEST_F(ScoreTest, JudgesPlaceTakesItsPositionAmongHeatMates) {
    CEvent* pEvent = AddEvent(ET_RUNNING, 2);
    Round(pEvent, 1)->m_nQualify = 1;  // one final of 8 lanes: 6 Q and 2 q
    Round(pEvent, 0)->m_nQualifyByPlace = 2;
    const double aadTimes[3][4] = {{13.50, 13.60, 13.70, 14.50}, {13.55, 13.65, 13.75, 14.60},
                                   {13.52, 13.62, 13.80, 14.70}};
    CResult* apRows[3][4];
    int nId = 100;
    for (int h = 0; h < 3; ++h)
        for (int i = 0; i < 4; ++i) apRows[h][i] = AddRow(pEvent, 0, nId++, Time(aadTimes[h][i]), h);
    CResult* pJudged = apRows[0][2];
    pJudged->m_nJudgePlace = 8;
    Complete(pEvent, 0);
    ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_EQ(pJudged->m_nPlace, 8);
    struct SCase {
        int h, i, nHeatPlace, nAdvance;
    } cases[] = {
        {0, 0, 1, 2}, {0, 1, 2, 2}, {0, 2, 3, 1}, {0, 3, 4, 0},  // the judged heat
        {1, 0, 1, 2}, {1, 1, 2, 2}, {1, 2, 3, 1}, {1, 3, 4, 0},
        {2, 0, 1, 2}, {2, 1, 2, 2}, {2, 2, 3, 0}, {2, 3, 4, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + "/" + std::to_string(c.i));
        EXPECT_EQ(apRows[c.h][c.i]->m_nHeatPlace, c.nHeatPlace);
        EXPECT_EQ(apRows[c.h][c.i]->m_nAdvance, c.nAdvance);
    }
}

// Ties at the qualifying line: none goes out for its athlete id.  A tie at
// the last time place puts all tied through and, beyond the final's lanes,
// the note asks the referee for a draw; a tie at the last heat place puts
// both through and takes one place from those by time.  The tied rows are
// those the seeding page names.
TEST_F(ScoreTest, TiesAtTheQualifyingLine) {
    struct SCase {
        const char* szName;
        double aadTimes[3][4];
        int anAdvance[3][4];
        bool bDrawNote;
        std::vector<std::pair<int, int>> aTied;  // heat, runner
    } cases[] = {
        {"tie for the last time place",
         {{10.00, 10.50, 11.00, 11.50}, {10.01, 10.51, 11.01, 11.51}, {10.02, 10.52, 11.01, 11.52}},
         {{2, 2, 1, 0}, {2, 2, 1, 0}, {2, 2, 1, 0}},
         true,
         {{1, 2}, {2, 2}}},
        {"tie for the last heat place",
         {{10.00, 10.50, 10.50, 11.50}, {10.01, 10.51, 11.01, 11.51}, {10.02, 10.52, 11.02, 11.52}},
         {{2, 2, 2, 0}, {2, 2, 1, 0}, {2, 2, 0, 0}},
         false,
         {{0, 1}, {0, 2}}},
        {"no tie at the line",
         {{10.00, 10.50, 11.00, 11.50}, {10.01, 10.51, 11.01, 11.51}, {10.02, 10.52, 11.02, 11.52}},
         {{2, 2, 1, 0}, {2, 2, 1, 0}, {2, 2, 0, 0}},
         false,
         {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szName);
        CEvent* pEvent = AddEvent(ET_RUNNING, 2);
        Round(pEvent, 1)->m_nQualify = 1;  // one final of 8 lanes
        Round(pEvent, 0)->m_nQualifyByPlace = 2;
        CResult* apRows[3][4];
        int nId = 100;
        for (int h = 0; h < 3; ++h)
            for (int i = 0; i < 4; ++i) apRows[h][i] = AddRow(pEvent, 0, nId++, Time(c.aadTimes[h][i]), h);
        Complete(pEvent, 0);
        const CDataArray<CResult*> aScored = ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
        for (int h = 0; h < 3; ++h)
            for (int i = 0; i < 4; ++i) EXPECT_EQ(apRows[h][i]->m_nAdvance, c.anAdvance[h][i]) << h << "/" << i;
        EXPECT_EQ(strstr(Round(pEvent, 0)->m_szAdvanceNote, "referee") != nullptr, c.bDrawNote)
            << Round(pEvent, 0)->m_szAdvanceNote;
        std::set<const CResult*> tied, expected;
        for (const CResult* pRow : GetTiedAtTheLine(*Round(pEvent, 0), aScored)) tied.insert(pRow);
        for (auto [h, i] : c.aTied) expected.insert(apRows[h][i]);
        EXPECT_EQ(tied, expected);
    }
}

TEST_F(ScoreTest, HeatsQualifyByPlaceAndByTime) {
    CEvent* pEvent = AddEvent(ET_RUNNING, 2);
    Round(pEvent, 1)->m_nQualify = 1;        // one final of 8 lanes
    Round(pEvent, 0)->m_nQualifyByPlace = 2;
    // Three heats of four; heat h's runners in 10.h0, 10.h5, 11.h0, 11.h5.
    std::vector<CResult*> aRows;
    int nId = 100;
    for (int h = 0; h < 3; ++h)
        for (double d : {10.0, 10.5, 11.0, 11.5}) aRows.push_back(AddRow(pEvent, 0, nId++, Time(d + h * 0.01), h));
    Complete(pEvent, 0);
    ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    EXPECT_STREQ(Round(pEvent, 0)->m_szAdvanceNote, "Top 2 in each heat advance to Final. 2 advance by time.");
    int nQ = 0, nq = 0;
    for (CResult* pRow : aRows) {
        nQ += pRow->m_nAdvance == 2;
        nq += pRow->m_nAdvance == 1;
    }
    EXPECT_EQ(nQ, 6);
    EXPECT_EQ(nq, 2);
    // The two fastest third places advance by time.
    EXPECT_EQ(aRows[2]->m_nAdvance, 1);
    EXPECT_EQ(aRows[6]->m_nAdvance, 1);
    EXPECT_EQ(aRows[10]->m_nAdvance, 0);
    for (CResult* pRow : aRows) EXPECT_EQ(pRow->m_fPoints, 0.0f);

    // The final's entries are exactly the qualifiers, seeded by their results.
    CDataArray<CEntry*> aEntries = m_db.GetEventEntries(pEvent->m_nId, 1, &m_lock, false);
    ASSERT_EQ(aEntries.GetSize(), 8);
    EXPECT_EQ((*aEntries.GetAt(0))->m_nOwnerId, aRows[0]->m_nAthleteId);
}

TEST_F(ScoreTest, FieldQualifyingRoundByMark) {
    struct SCase {
        const char* szName;
        int nMarked;   // rows with marks 800, 790, ...
        int nFouled;   // rows that fouled out, and one disqualified row
        int nExpected;
    };
    const SCase aCases[] = {
        {"twelve of fourteen", 14, 0, 12},
        {"twelve of twelve", 12, 2, 12},
        {"a foul ends the list early", 9, 4, 9},
        {"fewer rows than advance", 5, 0, 5},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szName);
        CEvent* pEvent = AddEvent(ET_HORIZONTAL, 2, 2, 8, "LJ");
        Round(pEvent, 1)->m_nQualify = 12;
        std::vector<CResult*> aRows;
        for (int i = 0; i < c.nFouled; ++i) AddRow(pEvent, 0, 100 + i, Mark(-2, 2));
        if (c.nFouled) AddRow(pEvent, 0, 150, Cm(900))->m_nDisqualified = 1;
        for (int i = 0; i < c.nMarked; ++i) aRows.push_back(AddRow(pEvent, 0, 200 + i, Cm(800 - 10 * i)));
        Complete(pEvent, 0);
        std::vector<CResult*> aOrder = Rows(ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock));
        EXPECT_STREQ(Round(pEvent, 0)->m_szAdvanceNote, "Top 12 advance to the Finals by Mark");
        int nGiven = 0;
        for (CResult* pRow : aOrder) nGiven += pRow->m_nAdvance == 1;
        EXPECT_EQ(nGiven, c.nExpected);
        for (int i = 0; i < c.nExpected; ++i) EXPECT_EQ(aRows[static_cast<size_t>(i)]->m_nAdvance, 1);
    }
}

TEST_F(ScoreTest, AdvancementNoteIsCutToItsField) {
    CEvent* pEvent = AddEvent(ET_HORIZONTAL, 3, 2, 8, "LJ");
    Round(pEvent, 1)->m_nQualify = 2000000000;
    Round(pEvent, 0)->m_nQualifyByPlace = 1000000;
    AddRow(pEvent, 0, 10, Cm(700));
    Complete(pEvent, 0);
    ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    const CRound* pRound = Round(pEvent, 0);
    EXPECT_EQ(std::strlen(pRound->m_szAdvanceNote), 63u);
    EXPECT_EQ(std::string(pRound->m_szAdvanceNote), std::string("Top 1000000 in each flight advance to Trials. 1999000000 advance by Mark.").substr(0, 63));
    EXPECT_EQ(pRound->m_nQualifyByPlace, 1000000);

    // A heat count times the lanes beyond int: counted wide, not wrapped.
    CEvent* pRace = AddEvent(ET_RUNNING, 2, 2, 8);
    Round(pRace, 1)->m_nQualify = 1000000000;
    CResult* pRow = AddRow(pRace, 0, 11, Time(10.0));
    Complete(pRace, 0);
    ScoreRound(&m_db, pRace->m_nId, 0, &m_lock);
    EXPECT_STREQ(Round(pRace, 0)->m_szAdvanceNote, "Top 2147483647 Times advance to the Final");
    EXPECT_EQ(pRow->m_nAdvance, 1);
}

}  // namespace
