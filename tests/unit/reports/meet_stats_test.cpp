// The meet statistics counts, the top athletes' sums and order, and the
// score breakdown's cells.
#include "reports/meet_stats.h"

#include "web/pagefixture.h"

namespace {

// Builds small meets in memory and checks three things computed from them: the entry and athlete
// counts, the points summed per athlete, and the score breakdown's rows. Counting is not a pure
// read: it adds an entry for a result row that lacks one, so the tests run it twice to show that
// the repair settles. The database, the lock and the application object come from the page
// fixture, and SetUp adds the two events that the counting tests enter athletes in. The scoring
// tests book team score lines by hand and compare the markup.
class MeetStatsTest : public CPageFixture {
protected:
    void SetUp() override {
        m_pDash = AddEvent("100 Meters", "100", 2, ET_RUNNING);
        m_pJump = AddEvent("Long Jump", "LJ", 2, ET_HORIZONTAL);
    }
    CEvent* m_pDash;
    CEvent* m_pJump;
};

// Of the five athletes four count as registered, two participants and two scratched. Ed, who has
// no entries, is left out of all three numbers.
TEST_F(MeetStatsTest, CountsOverTheEdgeCases) {
    // Bo: entered in both, a mark only in the second.  Cy: only a DNS.
    // Di: a row without an entry.  Ed: no entries.  Fay: scratched, no row.
    CAthlete* pBo = AddAthlete("Bo", "Ray", 2);
    Enter(pBo, m_pDash);
    Enter(pBo, m_pJump);
    AddRow(m_pDash, 0, pBo->m_nId);
    AddRow(m_pJump, 0, pBo->m_nId, CMark(612, kMarkMetric));
    CAthlete* pCy = AddAthlete("Cy", "Ox", 2);
    Enter(pCy, m_pDash);
    AddRow(m_pDash, 0, pCy->m_nId, CMark(kMarkDidNotStart, 3));
    CAthlete* pDi = AddAthlete("Di", "Lo", 1);
    AddRow(m_pDash, 0, pDi->m_nId, Time(121000));
    AddAthlete("Ed", "Ng", 2);
    // The last argument marks the entry scratched. Fay has no result row, so the scratch has to be
    // read from the entry itself.
    Enter(AddAthlete("Fay", "Po", 1), m_pJump, CMark(), true);

    const SMeetStats first = CountMeetStats(&m_db, &m_lock);
    EXPECT_EQ(first.m_nEntries, 4);
    EXPECT_EQ(first.m_nEntriesWithResults, 2);
    EXPECT_EQ(first.m_nEntriesAdded, 1);
    // The count has written to the meet: Di, who had a row but no entry, is now entered in the
    // dash.
    EXPECT_TRUE(pDi->HasEntry(m_pDash->m_nId, &m_lock, false));
    EXPECT_EQ(first.m_nRegistered, 4);
    EXPECT_EQ(first.m_nParticipants, 2);  // Bo and Di
    EXPECT_EQ(first.m_nScratched, 2);     // Cy and Fay

    // Nothing is left to repair on the second pass. The athlete counts stay the same because Di
    // was already included in the first one.
    const SMeetStats second = CountMeetStats(&m_db, &m_lock);
    EXPECT_EQ(second.m_nEntriesAdded, 0);
    EXPECT_EQ(second.m_nRegistered, first.m_nRegistered);
    EXPECT_EQ(second.m_nParticipants, first.m_nParticipants);
}

TEST_F(MeetStatsTest, StatsPageMarksTheRepairModified) {
    CAthlete* pDi = AddAthlete("Di", "Lo", 1);
    AddRow(m_pDash, 0, pDi->m_nId, Time(121000));
    const std::string sPage = Run(OnGetStats, "");
    // Di is registered through the repaired entry alone, so the page shows the numbers as they
    // stand after the repair.
    EXPECT_NE(sPage.find("Registered: 1<br />\nScratched: 0<br />\nParticipants: 1<br />"), std::string::npos);
    EXPECT_EQ(m_app.m_nModified, 1);
    // The second view adds no entry and so leaves the modified count at 1. Viewing statistics must
    // not mark an unchanged meet as changed.
    Run(OnGetStats, "");
    EXPECT_EQ(m_app.m_nModified, 1);
}

// Returns -1 when the first has more points, which sorts downwards. Athletes 1 and 3 both have 10
// points and compare as 0, so the id does not break a tie.
TEST(AthletePoints, MostPointsFirst) {
    const SAthletePoints a{1, 10.0f}, b{2, 8.5f}, c{3, 10.0f};
    EXPECT_EQ(CompareAthletePoints(&a, &b, nullptr, nullptr), -1);
    EXPECT_EQ(CompareAthletePoints(&b, &a, nullptr, nullptr), 1);
    EXPECT_EQ(CompareAthletePoints(&a, &c, nullptr, nullptr), 0);

    // The returned pointer leads to the athlete's running sum. Athlete 7 gets 2.0 + 3.5 = 5.5 in
    // one item and athlete 9 gets another, so three calls make two items.
    CDataArray<SAthletePoints> aList;
    *FindOrAddAthletePoints(7, aList, nullptr) += 2.0f;
    *FindOrAddAthletePoints(9, aList, nullptr) += 1.0f;
    *FindOrAddAthletePoints(7, aList, nullptr) += 3.5f;
    ASSERT_EQ(aList.GetSize(), 2);
    EXPECT_EQ(aList.GetAt(0)->m_fPoints, 5.5f);
}

// Bo has 4.0 for Lee and 2.5 for A&M, together 6.5, and so stands ahead of Di's 6.0 under his own
// team's name. The relay's 50 points carry athlete id 0 and would top the list if they were
// counted.
TEST_F(MeetStatsTest, TopAthletesSumOverTeamsAndSkipRelayLines) {
    CTeam* pLee = AddTeam("Lee <Prep>");
    CTeam* pAm = AddTeam("A&M");
    CAthlete* pBo = AddAthlete("Bo", "O'Ray", 2, pLee->m_nId);
    CAthlete* pDi = AddAthlete("Di", "Lo", 1, pAm->m_nId);
    // Lines booked by hand stand as booked in a combined event (those of
    // other events follow their rounds' marks).
    const CEvent* pEvent = AddEvent("Pentathlon", "PEN", 3, ET_COMBINED);
    // Leaves the relay id at 0 for an athlete's own line. A relay's line has athlete 0 and the
    // relay's id instead.
    auto line = [&](CTeam* pTeam, int nAthlete, float fPoints, int nRelay = 0) {
        CTeamScore score;
        score.m_nAthleteId = nAthlete;
        score.m_nEventId = pEvent->m_nId;
        score.m_nRound = 0;
        score.m_fPoints = fPoints;
        score.m_nRelayTeamId = nRelay;
        pTeam->m_aScores.Add(score, &m_lock);
    };
    line(pLee, pBo->m_nId, 4.0f);
    line(pAm, pBo->m_nId, 2.5f);  // scored for two teams
    line(pAm, pDi->m_nId, 6.0f);
    line(pAm, 0, 50.0f, 99);      // a relay's line

    CWebBuffer page;
    WriteTopAthletes(&m_db, &page, &m_lock);
    // Apostrophe, angle brackets and ampersand must come out as entities, in athlete and team
    // names alike.
    EXPECT_STREQ(page.GetData(),
                 "<table><tr><td>Bo O&#39;Ray(M)&nbsp;&nbsp;</td><td>Lee &lt;Prep&gt;&nbsp;&nbsp;</td>"
                 "<td>6.500000</td></tr><tr><td>Di Lo(F)&nbsp;&nbsp;</td><td>A&amp;M&nbsp;&nbsp;</td>"
                 "<td>6.000000</td></tr></table>");
}

TEST_F(MeetStatsTest, BreakdownCells) {
    CTeam* pLee = AddTeam("Lee");
    CAthlete* pBo = AddAthlete("Bo", "Ray", 2, pLee->m_nId);
    // Lines booked by hand stand as booked in combined events (those of
    // other events follow their rounds' marks).
    const CEvent* pJump = AddEvent("Long Jump", "LJ", 2, ET_COMBINED);
    const CEvent* pDash = AddEvent("100 Meters", "100", 2, ET_COMBINED);
    // The combined flag is added to the relay flag so that the hand-booked line stands here too.
    // The last argument gives the event two rounds.
    CEvent* pRelay = AddEvent("4x100 <Relay>", "4x100", 3, ET_RELAY | ET_COMBINED, 2);
    CRelayTeam* pB = AddRelayTeam(pRelay, pLee->m_nId, 'B');
    // All the lines score 1.5 for the same team, so the expected rows differ just in their event
    // and name cells.
    auto line = [&](int nAthlete, int nEvent, int nRound, int nRelay) {
        CTeamScore score;
        score.m_nAthleteId = nAthlete;
        score.m_nEventId = nEvent;
        score.m_nRound = nRound;
        score.m_fPoints = 1.5f;
        score.m_nRelayTeamId = nRelay;
        pLee->m_aScores.Add(score, &m_lock);
    };
    line(pBo->m_nId, pJump->m_nId, 0, 0);
    line(0, pRelay->m_nId, 1, pB->m_nId);
    // The line keeps its row and its points, and the event cell alone turns into (Error).
    line(pBo->m_nId, 9999, 0, 0);  // its event deleted
    line(0, pDash->m_nId, 0, 0);  // nobody to show
    const std::string sPage = Run(OnGetScoreBreakdown, "");
    const size_t nTable = sPage.find("<table>\n");
    ASSERT_NE(nTable, std::string::npos);
    // Rows follow the booking order. Rounds are stored from 0 and shown from 1: round 0 of one is
    // (1/1), and the relay's round 1 of two is (2/2).
    EXPECT_EQ(sPage.substr(nTable),
              "<table>\n<tr><td colspan='3'><font size='+2'>Lee</font></td></tr>"
              "<tr><td>Long Jump&nbsp;(M)&nbsp;(1/1)&nbsp;</td><td>Bo Ray&nbsp;</td><td>1.500000</td></tr>"
              "<tr><td>4x100 &lt;Relay&gt;&nbsp;(C)&nbsp;(2/2)&nbsp;</td><td>Relay B&nbsp;</td><td>1.500000</td></tr>"
              "<tr><td>(Error)&nbsp;</td><td>Bo Ray&nbsp;</td><td>1.500000</td></tr>"
              "<tr><td>100 Meters&nbsp;(M)&nbsp;(1/1)&nbsp;</td><td>(Error)&nbsp;</td><td>1.500000</td></tr>"
              "</table>\n</body>\n</html>\n");
}

}  // namespace
