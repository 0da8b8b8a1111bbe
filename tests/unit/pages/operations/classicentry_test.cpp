// The classic results entry page: its columns by kind, the records it
// hands its script, heat winds, escaping and the lists it grows.
#include "pages/operations/classicentry.h"

#include "web/pagefixture.h"

// Renders the classic results entry page for events built in memory and searches the returned text
// for the script lines it should carry. A test first adds events, athletes and rows through the
// fixture, then calls Page once per event and checks the string with Has, so all setup has to come
// before the render. Rendering can itself lengthen the mark lists of a round and its rows, which
// is why some tests look at the stored objects again afterwards. Redirects are checked by calling
// Run directly, since Page drops that output.
class ClassicEntryTest : public CPageFixture {
protected:
    // The round index is zero-based and defaults to the first round.
    std::string Page(const CEvent* pEvent, int nRound = 0) {
        return Run(OnGetEnterResults,
                   ("eventid=" + std::to_string(pEvent->m_nId) + "&roundid=" + std::to_string(nRound)).c_str());
    }
    static bool Has(const std::string& sPage, const std::string& sText) {
        return sPage.find(sText) != std::string::npos;
    }
};

TEST_F(ClassicEntryTest, ColumnsByKind) {
    const struct {
        int nType;
        int nPartType;
        int nStoredColumns;
        int nColumns;
        const char* szView;
    } aCases[] = {
        {ET_HORIZONTAL, 0, 0, 6, "metric"}, {ET_HORIZONTAL, 0, 3, 3, "metric"},
        {ET_VERTICAL, 0, 0, 1, "metric"},   {ET_VERTICAL, 0, 8, 8, "metric"},
        {ET_RUNNING, 0, 0, 0, "time"},      {ET_RUNNING, 0, 4, 0, "time"},
        {ET_RELAY, 0, 0, 0, "time"},        {ET_COMBINED, ET_HORIZONTAL, 0, 6, "metric"},
        {ET_COMBINED, ET_RUNNING, 0, 0, "time"},
    };
    for (const auto& c : aCases) {
        CEvent* pEvent = AddEvent("Event", "X", 1, c.nType);
        CRound* pRound = pEvent->GetRound(0, &m_lock);
        // A combined event takes its columns from the kind of the round, so the same event type
        // gives six metric columns or none.
        pRound->m_nPartType = c.nPartType;
        // ElementAt lengthens a list to reach the index asked for: 3 stored columns means asking
        // for index 2.
        if (c.nStoredColumns) pRound->m_aMarkLists.ElementAt(0, &m_lock)->ElementAt(c.nStoredColumns - 1, &m_lock);
        const std::string sPage = Page(pEvent);
        EXPECT_TRUE(Has(sPage, "var iFields = " + std::to_string(c.nColumns) + ";")) << c.nType << " " << c.nStoredColumns;
        EXPECT_TRUE(Has(sPage, "var view = \"" + std::string(c.szView) + "\";")) << c.nType;
        // A vertical event is widened to six columns by the script.
        EXPECT_EQ(Has(sPage, "while (iFields < 6) addFieldWithoutHtml();"), (c.nType & ET_VERTICAL) != 0);
        // A race gets no header list of its own.
        if (c.nStoredColumns == 0 && c.nColumns == 0) {
            EXPECT_EQ(pRound->m_aMarkLists.GetSize(), 0);
        }
    }
    EXPECT_EQ(m_app.m_nModified, 0);
}

TEST_F(ClassicEntryTest, RecordsMarksAndGrownLists) {
    CTeam* pTeam = AddTeam("A&M");
    strcpy(pTeam->m_szAbbrev, "A'M");
    CEvent* pJump = AddEvent("Long Jump", "LJ", 1, ET_HORIZONTAL);
    pJump->m_nWind = 1;
    CAthlete* pCy = AddAthlete("Cy", "O'Brien", 1, pTeam->m_nId);
    // A closing script tag, double quotes and a line break would each end the script or its string
    // early if written raw. Team id 0 stands for no team and comes out as UNAT.
    CAthlete* pDi = AddAthlete("Di", "</script>\"x\"\n", 1, 0);
    // The row with the later lane is added first, so the order checked below can't come from the
    // order of insertion.
    CResult* pLate = AddRow(pJump, 0, pDi->m_nId, CMark(), 0, 1);
    CResult* pFirst = AddRow(pJump, 0, pCy->m_nId, CMark(540, kMarkMetric), 0, 0);
    // Only one of three attempts is stored. The foul prints as FOUL and the two open columns as i.
    pFirst->m_aAttempts.Add(CMark(-2, 0), &m_lock);
    // A wind with the runner is stored as 1000 plus tenths: 1012 prints as +1.2w.
    pFirst->m_markWind = CMark(1012, kMarkWind);
    pLate->m_nDisqualified = 1;
    AddRow(pJump, 0, 424242);  // an athlete that is gone: left out
    pJump->GetRound(0, &m_lock)->m_aMarkLists.ElementAt(0, &m_lock)->ElementAt(2, &m_lock);

    const std::string sPage = Page(pJump);
    const size_t nCy = sPage.find("createAthleteLine(" + std::to_string(pCy->m_nId) +
                                  ", 'Cy', 'O\\'Brien', 'A\\'M', 0, 0, 'i', '5.40m', ['FOULi','i','i',], "
                                  "['i','i','i',], '+1.2w', false);");
    const size_t nDi = sPage.find("createAthleteLine(" + std::to_string(pDi->m_nId) +
                                  ", 'Di', '\\x3C/script>\\\"x\\\"\\n', 'UNAT', 0, 1, 'i', 'i', ['i','i','i',], "
                                  "['i','i','i',], 'i', true);");
    ASSERT_NE(nCy, std::string::npos) << sPage;
    ASSERT_NE(nDi, std::string::npos);
    EXPECT_LT(nCy, nDi);  // heat, then lane
    EXPECT_FALSE(Has(sPage, "424242"));
    EXPECT_TRUE(Has(sPage, "new headerLine(['i','i','i',]);"));
    EXPECT_TRUE(Has(sPage, "Enter Results- Field Distand"));
    EXPECT_TRUE(Has(sPage, "name=\"attempts\" size=\"3\" value=\"3\""));
    EXPECT_TRUE(Has(sPage, "name=\"eButton\""));
    // The lists grew to the three columns; the meet is not marked modified.
    EXPECT_EQ(pFirst->m_aAttempts.GetSize(), 3);
    // This row had no winds at all before the render.
    EXPECT_EQ(pLate->m_aAttemptWinds.GetSize(), 3);
    EXPECT_EQ(m_app.m_nModified, 0);
}

TEST_F(ClassicEntryTest, RaceWindOnTheFirstRowOfEachHeat) {
    CEvent* pDash = AddEvent("100 Meter Dash", "100", 2, ET_RUNNING);
    pDash->m_nWind = 1;
    CRound* pRound = pDash->GetRound(0, &m_lock);
    *pRound->m_aHeatWinds.ElementAt(1, &m_lock) = CMark(1015, kMarkWind);
    // The heats are out of order on purpose, and heat -1 has no entry in the wind list.
    const int anHeats[] = {1, -1, 0, 1, 0};
    for (int i = 0; i < 5; ++i) AddRow(pDash, 0, AddAthlete("R", std::to_string(i).c_str(), 2)->m_nId, CMark(), anHeats[i], i);
    const std::string sPage = Page(pDash);
    // Rows: heat -1, 0, 0, 1, 1 -> winds "", heat 0's, "", heat 1's, "".
    std::vector<std::string> aWinds;
    // The leading line break in the search text limits the matches to calls that start a line.
    for (size_t n = sPage.find("\ncreateAthleteLine("); n != std::string::npos;
         n = sPage.find("\ncreateAthleteLine(", n + 1)) {
        const size_t nEnd = sPage.find(");\n", n);
        const std::string sCall = sPage.substr(n, nEnd - n);
        // The wind is the next-to-last argument. The last comma stands before the disqualified
        // flag and the one before it starts the wind; adding 2 skips the comma and space, leaving
        // '+1.5w' with its quotes.
        const size_t nComma = sCall.rfind(", ");
        const size_t nWind = sCall.rfind(", ", nComma - 1);
        aWinds.push_back(sCall.substr(nWind + 2, nComma - nWind - 2));
    }
    // An empty string means the row shows no wind field value, while 'i' is a heat whose wind is
    // still blank.
    EXPECT_EQ(aWinds, (std::vector<std::string>{"''", "'i'", "''", "'+1.5w'", "''"}));
    EXPECT_TRUE(Has(sPage, "var bSortButtons = false;"));
    EXPECT_FALSE(Has(sPage, "name=\"hSort\""));
    EXPECT_FALSE(Has(sPage, "name=\"eButton\""));
    EXPECT_TRUE(Has(sPage, "<option value=\"1\">2</option></select> of 2"));
    EXPECT_TRUE(Has(sPage, "'i', 'i', [], [], ''"));
}

TEST_F(ClassicEntryTest, RelayRowsAndMissingRounds) {
    CTeam* pTeam = AddTeam("Lee <Prep>");
    strcpy(pTeam->m_szAbbrev, "LP");
    CEvent* pRelay = AddEvent("4x100 Meter Relay", "4x100", 1, ET_RELAY);
    CRelayTeam* pA = AddRelayTeam(pRelay, pTeam->m_nId, 'A');
    // Team 4242 doesn't exist, so this relay's row must be left out of the page.
    CRelayTeam* pLost = AddRelayTeam(pRelay, 4242, 'B');
    // Times are stored in ten-thousandths of a second: 480000 prints as 48.00t.
    AddRow(pRelay, 0, 0, CMark(480000, kMarkTime, 2), 0, 3, pA->m_nId);
    AddRow(pRelay, 0, 0, CMark(), 0, 4, pLost->m_nId);
    const std::string sPage = Page(pRelay);
    // A relay row sends the relay team's id in place of an athlete's, with the school name and
    // relay letter where the names go.
    EXPECT_TRUE(Has(sPage, "createAthleteLine(" + std::to_string(pA->m_nId) +
                               ", 'Lee \\x3CPrep>', 'A', 'LP', 0, 3, 'i', '48.00t', [], [], 'i', false);"));
    EXPECT_FALSE(Has(sPage, "createAthleteLine(" + std::to_string(pLost->m_nId)));
    EXPECT_TRUE(Has(sPage, "Enter Results- Relay"));

    // A round index at the count, below 0 or missing redirects and adds no round.
    for (const char* szQuery : {"roundid=1", "roundid=-1", "", "roundid=0&eventid=999999"}) {
        std::string sRedirect;
        // The last query brings its own unknown event id, so the relay's id is added only to the
        // others.
        const std::string sQuery = std::string(szQuery) + (strstr(szQuery, "eventid") ? "" : "&eventid=" + std::to_string(pRelay->m_nId));
        EXPECT_EQ(Run(OnGetEnterResults, sQuery.c_str(), &sRedirect), "") << szQuery;
        EXPECT_EQ(sRedirect, "error.html?error=Event+or+Round+ID+not+found.") << szQuery;
    }
    EXPECT_EQ(pRelay->m_aRounds.GetSize(), 1);
}
