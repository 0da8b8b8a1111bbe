// The round results table on meets in memory: header and row cells by
// event kind, reads that must not grow the round's lists, competitors that
// cannot be found, and escaping.
#include "reports/results_view.h"

#include "web/pagefixture.h"
#include "rules/roundscoring.h"
#include "tempfolder.h"

namespace {

bool Has(const std::string& sText, const std::string& sPart) { return CountOccurrences(sText, sPart) > 0; }

// The stored value is offset by 1000, so tenths can be negative without the mark being so:
// Wind(12) holds 1012 and prints as +1.2.
CMark Wind(int nTenths) { return CMark(1000 + nTenths, kMarkWind); }
// Metric marks are held in centimetres: 625 prints as 6.25.
CMark Metres(int nCm) { return CMark(nCm, kMarkMetric); }

}  // namespace

// Runs the round results table over a meet in memory. Two teams are always there, one of them with
// characters that HTML must escape, so a row of that team also tests the escaping.
class ResultsViewTest : public CPageFixture {
protected:
    void SetUp() override {
        m_db.m_nScoringType = 1;
        m_pLee = AddTeam("Lee Prep");
        m_pAm = AddTeam("A&M <Aggies>");
    }

    // Builds the query a browser would send and runs the writer through the fixture. The lambda
    // captures nothing, so it can serve as a plain page function; it adapts WriteEventResultsHtml,
    // whose output goes to the page buffer, to the signature Run takes.
    std::string Table(const CEvent* pEvent, int nRound) {
        const std::string sQuery = "eventid=" + std::to_string(pEvent->m_nId) + "&roundid=" + std::to_string(nRound);
        return Run(
            [](CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) -> const char* {
                WriteEventResultsHtml(pPage, pArgs, pDb);
                return nullptr;
            },
            sQuery.c_str());
    }

    // Sets the bit with an or, so other status bits of the round are kept.
    static void Complete(CEvent* pEvent, int nRound) {
        pEvent->m_aRounds.GetAt(nRound)->m_nStatus |= SRoundStatus::kComplete;
    }

    CTeam* m_pLee = nullptr;
    CTeam* m_pAm = nullptr;
};

TEST_F(ResultsViewTest, UnknownEventOrRoundWritesNothing) {
    CEvent* pEvent = AddEvent("100 Meters", "100", 2, ET_RUNNING);
    // The four queries are an event that isn't there, no event, no round, and a round past the
    // event's only one. A missing round id is not taken as round 0: "eventid=1" alone writes
    // nothing either.
    for (const char* szQuery : {"eventid=999&roundid=0", "roundid=0", "eventid=1", "eventid=1&roundid=1"}) {
        std::string sQuery = szQuery;
        // The 1 in the literals stands for the event just made. "eventid=" is eight characters
        // long, so position 8 is that digit and the real id takes its place; "eventid=999" doesn't
        // match and stays unknown.
        if (sQuery.find("eventid=1") == 0) sQuery.replace(8, 1, std::to_string(pEvent->m_nId));
        EXPECT_EQ(Run([](CWebBuffer* p, CWebParams* a, CDatabase* d) -> const char* {
                      WriteEventResultsHtml(p, a, d);
                      return nullptr;
                  },
                      sQuery.c_str()),
                  "")
            << szQuery;
    }
}

TEST_F(ResultsViewTest, RunningRowsShowPlacesMarksHeatWindAndPoints) {
    CEvent* pEvent = AddEvent("100 Meters", "100", 2, ET_RUNNING);
    pEvent->m_nWind = 1;
    CAthlete* pAl = AddAthlete("Al", "O'Brien", 2, m_pLee->m_nId);
    CopyFixedText(pAl->m_szYear, "Jr", sizeof(pAl->m_szYear));
    CAthlete* pBo = AddAthlete("Bo", "Bell", 2, m_pAm->m_nId);
    CAthlete* pCy = AddAthlete("Cy", "Cole", 2, 9999);  // a team that is not in the meet
    // The marks count ten-thousandths of a second: 105200 prints as 10.52. The last two arguments
    // are the heat, counted from 0, and the lane.
    AddRow(pEvent, 0, pAl->m_nId, Time(105200), 0, 3);
    AddRow(pEvent, 0, pBo->m_nId, Time(106100), 0, 4);
    CResult* pDq = AddRow(pEvent, 0, pCy->m_nId, Time(107000), 0, 5);
    pDq->m_nDisqualified = 1;
    // One wind for heat 0 is enough for all three rows, since each takes the wind of its own heat.
    // That is why +1.2 is expected three times, on the disqualified row too.
    pEvent->GetRound(0, &m_lock)->m_aHeatWinds.Add(Wind(12), &m_lock);
    Complete(pEvent, 0);

    const std::string sPage = Table(pEvent, 0);
    EXPECT_EQ(sPage.rfind("<head>", 0), 0u) << sPage;
    EXPECT_FALSE(Has(sPage, "<html>"));
    EXPECT_TRUE(Has(sPage, "<td align=\"right\">&nbsp;Wind</td>"));
    EXPECT_TRUE(Has(sPage, "<td>&nbsp;</td><td>&nbsp;</td><td class=\"break\">"));  // no English/Metric
    // The last round of a scored event heads its points column with Score; a round before the
    // final leaves that heading blank, as the qualifier test checks.
    EXPECT_TRUE(Has(sPage, "<td colspan=\"2\" align=\"right\">Score&nbsp;</td>"));
    EXPECT_TRUE(Has(sPage, "<tr><td colspan=\"13\"><hr></td></tr>"));
    // Rows in scoring order: places, then the disqualified row.
    const size_t nAl = sPage.find("&nbsp;Al O&#39;Brien");
    const size_t nBo = sPage.find("&nbsp;Bo Bell");
    const size_t nCy = sPage.find("&nbsp;Cy Cole");
    ASSERT_NE(nAl, std::string::npos);
    EXPECT_LT(nAl, nBo);
    EXPECT_LT(nBo, nCy);
    EXPECT_TRUE(Has(sPage, "<td class=\"athlete\" align=\"right\">1.&nbsp;</td>"));
    EXPECT_TRUE(Has(sPage, "<td class=\"athlete\">&nbsp;Jr</td>"));
    EXPECT_TRUE(Has(sPage, "<td class=\"athlete\" colspan=\"2\" align=\"right\">10.52</td>"));
    EXPECT_TRUE(Has(sPage, "<td class=\"athlete\" colspan=\"2\" align=\"right\">DQ</td>"));
    EXPECT_EQ(CountOccurrences(sPage, "<td align=\"right\">&nbsp;+1.2</td>"), 3);
    EXPECT_TRUE(Has(sPage, "<td class=\"athlete\">A&amp;M &lt;Aggies&gt;</td>"));
    // Searching for the raw form shows that the team name is not written unescaped anywhere on the
    // page, not only that the escaped form occurs.
    EXPECT_FALSE(Has(sPage, "A&M"));
    // Cy's team id 9999 matches no team, and the row falls back to this text instead of being
    // dropped.
    EXPECT_TRUE(Has(sPage, "<td class=\"athlete\">Unattached</td>"));
    // Place points of a scored final: 10 for the winner, none for the DQ.
    EXPECT_TRUE(Has(sPage, "<td class=\"athlete\" align=\"right\">10</td><td class=\"athlete\">&nbsp;</td>"));
    EXPECT_TRUE(Has(sPage, "<td class=\"athlete\" align=\"right\"></td><td class=\"athlete\">&nbsp;</td>"));
}

TEST_F(ResultsViewTest, RowsWithoutAHeatReadNoHeatWindAndGrowNothing) {
    CEvent* pEvent = AddEvent("100 Meters", "100", 2, ET_RUNNING);
    pEvent->m_nWind = 1;
    CRound* pRound = pEvent->GetRound(0, &m_lock);
    pRound->m_aHeatWinds.Add(Wind(5), &m_lock);
    // The list holds a wind for heat 0 only, so -1 lies before it and 7 past its end. Adding the
    // heat to the time also gives each row its own mark.
    for (int nHeat : {-1, 0, 7}) {
        CAthlete* p = AddAthlete("Runner", std::to_string(nHeat).c_str(), 2);
        AddRow(pEvent, 0, p->m_nId, Time(110000 + nHeat), nHeat, 1);
    }
    const std::string sPage = Table(pEvent, 0);
    // Looking up heat 7 with an access that makes missing elements would have lengthened the list;
    // the size must still be 1 after the page is written.
    EXPECT_EQ(pRound->m_aHeatWinds.GetSize(), 1);
    EXPECT_EQ(CountOccurrences(sPage, "<td align=\"right\">&nbsp;+0.5</td>"), 1);
    // The rows in heats -1 and 7 keep their wind cell but leave it blank, so the columns still
    // line up.
    EXPECT_EQ(CountOccurrences(sPage, "<td align=\"right\">&nbsp;</td><td>&nbsp;</td>"), 2);
}

TEST_F(ResultsViewTest, HorizontalFieldRowsShowBothUnitsAndTheSeriesWithWind) {
    CEvent* pEvent = AddEvent("Long Jump", "LJ", 2, ET_HORIZONTAL);
    pEvent->m_nWind = 1;
    CAthlete* pEd = AddAthlete("Ed", "Eng", 2, m_pLee->m_nId);
    CResult* pRow = AddRow(pEvent, 0, pEd->m_nId, Metres(625));
    // In a field event the wind belongs to the row, and each attempt has its own in a separate
    // list. The values 0.8 and 0.3 differ so that the page shows which one was used where.
    pRow->m_markWind = Wind(8);
    pRow->m_aAttempts.Add(Metres(612), &m_lock);
    pRow->m_aAttempts.Add(CMark(kMarkFoul, kMarkMetric), &m_lock);
    pRow->m_aAttempts.Add(Metres(625), &m_lock);
    pRow->m_aAttemptWinds.Add(Wind(3), &m_lock);  // winds for the first attempt only
    CResult* pDq = AddRow(pEvent, 0, AddAthlete("Fy", "Fox", 2)->m_nId, Metres(500));
    pDq->m_nDisqualified = 1;

    const std::string sPage = Table(pEvent, 0);
    EXPECT_TRUE(Has(sPage, "<td align=\"right\">English</td><td align=\"right\">Metric</td>"));
    // The English mark is cut down to a quarter inch: 625 cm is 246.06 inches, which is 20 feet
    // 6.06 inches and prints as 20-06.00.
    EXPECT_TRUE(Has(sPage, "<td class=\"athlete\" align=\"right\">20-06.00</td><td class=\"athlete\" "
                           "align=\"right\">6.25</td>"));
    EXPECT_TRUE(Has(sPage, "<td class=\"athlete\" align=\"right\">DQ</td><td class=\"athlete\" "
                           "align=\"right\">DQ</td>"));
    EXPECT_TRUE(Has(sPage, "<td align=\"right\">&nbsp;+0.8</td>"));  // the row's own wind
    // Each attempt stacks the English mark, the metric mark and the wind. 612 cm is 240.94 inches,
    // so 20-00.75 after cutting to the quarter. A foul shows the word in both units, and the
    // second attempt, having no wind stored, leaves that line blank.
    EXPECT_TRUE(Has(sPage, "<tr><td colspan=\"11\"><table class=\"fieldSeries\" width=\"100%\"><tr>"
                           "<td align=\"center\">&nbsp;20-00.75<br>&nbsp;6.12<br>&nbsp;+0.3</td>"
                           "<td align=\"center\">&nbsp;FOUL<br>&nbsp;FOUL<br>&nbsp;</td>"));
    // Three attempts were shown against one stored wind, and reading the other two must not add
    // entries.
    EXPECT_EQ(pRow->m_aAttemptWinds.GetSize(), 1);
    EXPECT_TRUE(Has(sPage, "<td colspan=\"2\" align=\"right\">Score&nbsp;</td>"));
}

TEST_F(ResultsViewTest, VerticalSeriesShowsBarHeightsAndAttemptLettersWithoutGrowingTheHeights) {
    CEvent* pEvent = AddEvent("High Jump", "HJ", 1, ET_VERTICAL);
    CRound* pRound = pEvent->GetRound(0, &m_lock);
    // The bar heights of a vertical event are in the round's first mark list, and entry i is the
    // heading for attempt i of every row.
    CDataArray<CMark>* pHeights = pRound->m_aMarkLists.ElementAt(0, &m_lock);
    pHeights->Add(Metres(150), &m_lock);
    CResult* pRow = AddRow(pEvent, 0, AddAthlete("Ivy", "Hill")->m_nId, Metres(150));
    // An attempt here holds the letters tried at one height rather than a distance: "xo" is a miss
    // followed by a clearance.
    CMark clearance;
    ASSERT_TRUE(clearance.Parse("xo", kMarkHeight, m_db));
    pRow->m_aAttempts.Add(clearance, &m_lock);
    pRow->m_aAttempts.Add(clearance, &m_lock);  // a column beyond the heights list

    const std::string sPage = Table(pEvent, 0);
    // The first column pairs 150 cm, 59.06 inches or 4-11.00, with the letters. The second has no
    // height to show, yet its letters still print under two empty lines.
    EXPECT_TRUE(Has(sPage, "<td align=\"center\">4-11.00<br>&nbsp;1.50<br><b>&nbsp;xo</b></td>"
                           "<td align=\"center\"><br>&nbsp;<br><b>&nbsp;xo</b></td>"))
        << sPage;
    // Both the heights and the list of mark lists must keep their size, since either could grow
    // when a column past the end is read.
    EXPECT_EQ(pHeights->GetSize(), 1);
    EXPECT_EQ(pRound->m_aMarkLists.GetSize(), 1);
}

// Q for a place qualifier and q for one by time, as every other view shows.
TEST_F(ResultsViewTest, QualifiersByPlaceShowUpperQAndByTimeLowerQ) {
    // The last argument gives the event two rounds, so round 0 is a heat round whose athletes can
    // advance.
    CEvent* pEvent = AddEvent("100 Meters", "100", 2, ET_RUNNING, 2);
    pEvent->GetRound(1, &m_lock)->m_nQualify = 1;
    pEvent->GetRound(0, &m_lock)->m_nQualifyByPlace = 1;
    // Heat 0 runs 110000 and 111000, heat 1 runs 110010 and 111010. The first of each heat goes
    // through by place and the remaining two by time, so all four advance, two in each way.
    for (int h = 0; h < 2; ++h)
        for (int i = 0; i < 2; ++i) AddRow(pEvent, 0, AddAthlete("R", "X", 2)->m_nId, Time(110000 + h * 10 + i * 1000), h);
    Complete(pEvent, 0);
    const std::string sPage = Table(pEvent, 0);
    int nQ = 0;
    int nq = 0;
    // Scores the round again apart from the page, so the letters on the page are checked against
    // the advance values themselves: 2 goes with Q and 1 with q.
    CDataArray<CResult*> aRows = ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
    for (int i = 0; i < aRows.GetSize(); ++i) {
        nQ += (*aRows.GetAt(i))->m_nAdvance == 2;
        nq += (*aRows.GetAt(i))->m_nAdvance == 1;
    }
    EXPECT_EQ(nQ, 2);
    EXPECT_EQ(nq, 2);
    EXPECT_EQ(CountOccurrences(sPage, "<td class=\"break\" align=\"left\">Q</td>"), 2);
    EXPECT_EQ(CountOccurrences(sPage, "<td class=\"break\" align=\"left\">q</td>"), 2);
    // A round before the final is not a scoring round; its note is shown.
    EXPECT_TRUE(Has(sPage, "<td colspan=\"2\" align=\"right\">&nbsp;</td>"));
    EXPECT_TRUE(Has(sPage, "<table width=\"100%\"><tr><td align=\"left\">Top 1 in each heat advance"));
}

TEST_F(ResultsViewTest, RelayRowsNameTheTeamAndLetterAndMissingRecordsShowError) {
    CEvent* pEvent = AddEvent("4x100 Relay", "4x100", 2, ET_RELAY);
    CRelayTeam* pA = AddRelayTeam(pEvent, m_pAm->m_nId, 'A');
    // Two kinds of missing record are told apart: a relay team whose own team is gone still
    // prints, as "Unattached" with its letter, while a row whose relay team can't be found becomes
    // a single error cell.
    CRelayTeam* pLost = AddRelayTeam(pEvent, 4242, 'B');  // its team is gone; the meet has no team 0
    AddRow(pEvent, 0, 0, Time(420000), 0, 1, pA->m_nId);
    AddRow(pEvent, 0, 0, Time(430000), 0, 2, pLost->m_nId);
    AddRow(pEvent, 0, 0, Time(440000), 0, 3, 987654);  // no such relay team
    // Makes sure no team record 0 exists, so the name "Unattached" on the page can't have been
    // read from one.
    ASSERT_EQ(m_db.GetTeam(0, &m_lock), nullptr);

    const std::string sPage = Table(pEvent, 0);
    EXPECT_TRUE(Has(sPage, "<td class=\"athlete\">&nbsp;A&amp;M &lt;Aggies&gt; A</td><td class=\"athlete\">&nbsp;"
                           "</td><td class=\"athlete\">&nbsp;</td><td class=\"athlete\"></td>"));
    EXPECT_TRUE(Has(sPage, "&nbsp;Unattached B</td>"));
    EXPECT_EQ(CountOccurrences(sPage, "<tr><td>(error)</td></tr>"), 1);
}
