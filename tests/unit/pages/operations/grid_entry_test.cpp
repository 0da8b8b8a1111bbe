// The results-entry grid: the one-cell store, the grid data and the table
// writers, over small meets in memory.
#include "pages/operations/grid_entry.h"

#include <string>

#include "web/pagefixture.h"
#include "tempfolder.h"

// Drives the results-entry grid over small meets and checks two things: the text it answers and
// the event objects it leaves behind. Store and Data call the writers directly with the fixture's
// database and lock, while Page and the request test go through the page handlers with a query
// string. Column -1 stands for a row's final mark and columns from 0 for its attempts. Several
// tests are sequences in which a store, a sort or a view changes the state that later lines read,
// so their steps cannot be reordered freely.
class GridEntryTest : public CPageFixture {
protected:
    // Stores one cell; the page text ("" when stored).
    std::string Store(CEvent* pEvent, int nHeat, const char* szMark, int nPrecision, int nId, int nCol, int nType,
                      int* pnResult = nullptr, int nRound = 0) {
        CWebBuffer page;
        // The same lock object is passed here and to the direct container calls in the tests,
        // which use it when they reach into rounds and rows.
        const int n =
            StoreEnteredMark(&m_db, &page, pEvent->m_nId, nRound, nHeat, szMark, nPrecision, nId, nCol, nType, &m_lock);
        if (pnResult) *pnResult = n;
        // GetData can be null when nothing was written, and building a std::string from null is
        // undefined, so an untouched buffer becomes "".
        return page.GetData() ? page.GetData() : "";
    }

    std::string Data(CEvent* pEvent, int nSort, int nView, int nHeat, int nRound = 0) {
        CWebBuffer page;
        WriteEnterResultsData(&m_db, &page, pEvent->m_nId, nRound, nSort, nView, nHeat, &m_lock);
        return page.GetData() ? page.GetData() : "";
    }

    std::string Page(const std::string& sQuery) {
        std::string sResult;
        std::string sPage = Run(OnGetNewenterresults, sQuery.c_str(), &sResult);
        // Run puts a redirect target in sResult. An empty one proves that the handler wrote a
        // page, so a failed lookup is reported here and not as missing markup later.
        EXPECT_EQ(sResult, "") << sQuery;
        return sPage;
    }

    static std::string Query(const CEvent* pEvent, const std::string& sMore = "") {
        return "eventid=" + std::to_string(pEvent->m_nId) + "&roundid=0" + sMore;
    }
};

TEST_F(GridEntryTest, StoreReachesTheRightMark) {
    CEvent* pJump = AddEvent("Long Jump", "LJ", 1, ET_HORIZONTAL);
    pJump->m_nWind = 1;
    CAthlete* pAnn = AddAthlete("Ann", "Lee");
    CResult* pRow = AddRow(pJump, 0, pAnn->m_nId);
    // The source is set before the first store so that the test can tell a kept source from one
    // the store writes. ElementAt is used because it makes the attempt when the list is too short,
    // while GetAt only reads.
    pRow->m_aAttempts.ElementAt(0, &m_lock)->m_nSource = kMarkSourceTiming;
    const int nAnn = pAnn->m_nId;

    // The text has its own decimal point, so the posted precision of 2 does not scale it: 5.21
    // metres is kept as 521 centimetres.
    EXPECT_EQ(Store(pJump, 0, "5.21", 2, nAnn, 0, kMarkMetric), "");
    EXPECT_EQ(pRow->m_aAttempts.GetAt(0)->m_nValue, 521);
    EXPECT_EQ(pRow->m_aAttempts.GetAt(0)->m_nSource, kMarkSourceTiming);  // an attempt keeps its word
    // A column past the round's attempts makes the list that long.
    EXPECT_EQ(Store(pJump, 0, "6.10", -1, nAnn, 9, kMarkMetric), "");
    // Columns count from 0, so a mark in column 9 needs a list of ten; the attempts between are
    // made along the way.
    EXPECT_EQ(pRow->m_aAttempts.GetSize(), 10);
    EXPECT_EQ(Store(pJump, 0, "+1.2", -1, nAnn, 3, kMarkWind), "");
    // A wind is kept in tenths, with 1000 added when it is not negative: +1.2 becomes 1012, and
    // -0.4 below becomes plain 4.
    EXPECT_EQ(pRow->m_aAttemptWinds.GetAt(3)->m_nValue, 1012);
    EXPECT_EQ(Store(pJump, 0, "-0.4", -1, nAnn, -1, kMarkWind), "");
    // With column -1 a wind goes to the row's own final wind and not to the list of attempt winds.
    EXPECT_EQ(pRow->m_markWind.m_nValue, 4);
    // The result is the best of the series, set by the system.
    EXPECT_EQ(pRow->m_markResult.m_nValue, 610);
    // The source tells a computed final from a typed one. It stays None while the series decides,
    // and this is what lets later trials replace the value.
    EXPECT_EQ(pRow->m_markResult.m_nSource, kMarkSourceNone);

    // A typed final is the official's: it stands over the series, and a
    // wind or the same trial again leaves it; clearing it gives it back.
    EXPECT_EQ(Store(pJump, 0, "6.50", -1, nAnn, -1, kMarkMetric), "");
    EXPECT_EQ(pRow->m_markResult.m_nValue, 650);
    EXPECT_EQ(pRow->m_markResult.m_nSource, kMarkSourceTyped);
    EXPECT_EQ(Store(pJump, 0, "+0.4", -1, nAnn, 0, kMarkWind), "");
    // Column 9 already holds 6.10, so this post changes nothing in the series. A store that
    // recomputed on every post would drop the typed 6.50 here.
    EXPECT_EQ(Store(pJump, 0, "6.10", -1, nAnn, 9, kMarkMetric), "");
    EXPECT_EQ(pRow->m_markResult.m_nValue, 650);
    EXPECT_EQ(Store(pJump, 0, "", -1, nAnn, -1, kMarkMetric), "");
    // Clearing empties the final and its source but does not recompute at once: the value is 0
    // although 6.10 is still in the series. The best comes back with the next store that changes
    // an attempt, the foul in column 2.
    EXPECT_EQ(pRow->m_markResult.m_nValue, 0);
    EXPECT_EQ(pRow->m_markResult.m_nSource, kMarkSourceNone);
    // Status words are stored like values; a changed series gives the
    // result back its best.
    EXPECT_EQ(Store(pJump, 0, "FOUL", -1, nAnn, 2, kMarkMetric), "");
    EXPECT_EQ(pRow->m_aAttempts.GetAt(2)->m_nValue, kMarkFoul);
    // A foul is kept as a special value in the same field as a distance, so the search for the
    // best has to pass over it; 610 from column 9 wins.
    EXPECT_EQ(pRow->m_markResult.m_nValue, 610);

    // Nine stores were made above, and each counts once as a change and once as a refresh, even
    // the repeated 6.10 and the clearing post.
    EXPECT_EQ(m_app.m_nModified, 9);
    EXPECT_EQ(m_app.m_nRefreshes, 9);
}

TEST_F(GridEntryTest, StoreParsesByKind) {
    CEvent* pDash = AddEvent("100 Meters", "100", 2, ET_RUNNING);
    CEvent* pJump = AddEvent("Long Jump", "LJ", 2, ET_HORIZONTAL);
    CAthlete* pBo = AddAthlete("Bo", "Ray", 2);
    CResult* pRun = AddRow(pDash, 0, pBo->m_nId);
    CResult* pJumpRow = AddRow(pJump, 0, pBo->m_nId);
    // Each case posts to the final cell, so it overwrites what the case before it left in the same
    // row. nType is the kind posted and nUnit the kind that must be stored. Times are in
    // ten-thousandths of a second: 1234 with precision 2 is 12.34 s or 123400, with precision 1 it
    // is 83.4 s or 834000. English marks are in quarter inches, 48 to the foot and 4 to the inch.
    const struct {
        CEvent* pEvent;
        CResult* pRow;
        const char* szMark;
        int nPrecision;
        int nType;
        int nValue;
        int nUnit;
    } aCases[] = {
        {pDash, pRun, "1234", 2, kMarkTime, 123400, kMarkTime},  // packed with the posted precision
        {pDash, pRun, "1234", 1, kMarkTime, 834000, kMarkTime},  // 1:23.4
        {pDash, pRun, "12.34", -1, kMarkTime, 123400, kMarkTime},
        {pDash, pRun, "DNF", -1, kMarkTime, kMarkDidNotFinish, kMarkTime},
        {pJump, pJumpRow, "5.21", 2, kMarkMetric, 521, kMarkMetric},
        {pJump, pJumpRow, "17-1.2", -1, kMarkEnglish, 17 * 48 + 4 + 2, kMarkEnglish},  // the grid's quarter
        {pJump, pJumpRow, "17-1.3", -1, kMarkEnglish, 17 * 48 + 4 + 3, kMarkEnglish},
        {pJump, pJumpRow, "17-1.0", -1, kMarkEnglish, 17 * 48 + 4, kMarkEnglish},
        {pJump, pJumpRow, "17-01.50", -1, kMarkEnglish, 17 * 48 + 4 + 2, kMarkEnglish},
        {pJump, pJumpRow, "17-1.5", -1, kMarkEnglish, 17 * 48 + 4 + 2, kMarkEnglish},
        {pJump, pJumpRow, "17-11", -1, kMarkEnglish, 17 * 48 + 44, kMarkEnglish},
        // A field card's signs, and the words the grid posts for them.
        {pJump, pJumpRow, "X", -1, kMarkMetric, kMarkFoul, kMarkMetric},
        {pJump, pJumpRow, "-", -1, kMarkEnglish, kMarkPass, kMarkEnglish},
        {pJump, pJumpRow, "PASS", -1, kMarkMetric, kMarkPass, kMarkMetric},
    };
    // One digit after the inches counts quarters when it is 0 to 3, so 17-1.2 gives 816 + 4 + 2 =
    // 822. 17-1.5 and 17-01.50 are decimal halves and give the same 822.
    for (const auto& c : aCases) {
        EXPECT_EQ(Store(c.pEvent, 0, c.szMark, c.nPrecision, pBo->m_nId, -1, c.nType), "") << c.szMark;
        EXPECT_EQ(c.pRow->m_markResult.m_nValue, c.nValue) << c.szMark << " precision " << c.nPrecision;
        EXPECT_EQ(c.pRow->m_markResult.m_nType, c.nUnit) << c.szMark;
    }
    // A mark is cut at 63 characters.
    const std::string sLong = "12.34" + std::string(100, ' ');
    // The text is 105 characters long. Its first 63 hold the whole 12.34 and 58 spaces, so the cut
    // loses no digit and the trailing spaces must not spoil the parse.
    EXPECT_EQ(Store(pDash, 0, sLong.c_str(), -1, pBo->m_nId, -1, kMarkTime), "");
    EXPECT_EQ(pRun->m_markResult.m_nValue, 123400);
}

TEST_F(GridEntryTest, HeatWindAndRefusals) {
    CEvent* pDash = AddEvent("100 Meters", "100", 2, ET_RUNNING);
    // This flag decides where a wind post goes: with it the wind belongs to the heat, without it
    // to the athlete's row. pCalm is left without it for comparison.
    pDash->m_nWind = 1;
    CEvent* pCalm = AddEvent("400 Meters", "400", 2, ET_RUNNING);
    CAthlete* pBo = AddAthlete("Bo", "Ray", 2);
    CAthlete* pCy = AddAthlete("Cy", "Ox", 2);
    AddRow(pDash, 0, pBo->m_nId, CMark(), 0, 3);
    AddRow(pDash, 0, pCy->m_nId, CMark(), 1, 3);
    CResult* pCalmRow = AddRow(pCalm, 0, pBo->m_nId);
    CRound* pRound = pDash->GetRound(0, &m_lock);

    // The wind of a heat, whatever id and col say.
    EXPECT_EQ(Store(pDash, 1, "+2.1", -1, 99999, 7, kMarkWind), "");
    // Storing for heat 1 makes the entry of heat 0 too. The size is asserted, not just expected,
    // because the next line dereferences entry 1.
    ASSERT_EQ(pRound->m_aHeatWinds.GetSize(), 2);
    EXPECT_EQ(pRound->m_aHeatWinds.GetAt(1)->m_nValue, 1021);
    // Without the wind flag the same post is the row's final wind.
    EXPECT_EQ(Store(pCalm, 0, "+2.1", -1, pBo->m_nId, -1, kMarkWind), "");
    EXPECT_EQ(pCalmRow->m_markWind.m_nValue, 1021);
    EXPECT_EQ(pCalm->GetRound(0, &m_lock)->m_aHeatWinds.GetSize(), 0);

    // Taken after the two good stores, so that the comparison at the end covers the refused posts
    // alone.
    const int nModified = m_app.m_nModified;
    // The dash has heats 0 and 1, and Cy runs in heat 1, so Cy is refused in heat 0. Columns may
    // run from -1 to kGridMaxCol and types from 1 to 5. The smallest int is refused even for a
    // heat wind, so that post ignores only a column within range. It is written as a subtraction
    // because 2147483648 does not fit an int.
    const struct {
        int nHeat;
        int nId;
        int nCol;
        int nType;
        const char* szAnswer;
    } aRefused[] = {
        {0, 424242, -1, kMarkTime, "Error: Athlete Seed not found"},
        {0, 0, -1, kMarkTime, "Error: Athlete Seed not found"},
        {0, pCy->m_nId, -1, kMarkTime, "Error: Athlete not in heat"},
        {0, pBo->m_nId, -2, kMarkTime, "Error: Col out of range"},
        {0, pBo->m_nId, kGridMaxCol + 1, kMarkTime, "Error: Col out of range"},
        {0, pBo->m_nId, -2147483647 - 1, kMarkWind, "Error: Col out of range"},
        {0, pBo->m_nId, -1, 0, "Error: Type out of range"},
        {0, pBo->m_nId, -1, 6, "Error: Type out of range"},
        {2, 0, -1, kMarkWind, "Error: Heat out of range"},
        {-1, 0, -1, kMarkWind, "Error: Heat out of range"},
        {2147483647, 0, -1, kMarkWind, "Error: Heat out of range"},
    };
    for (const auto& c : aRefused) {
        int nResult = 0;
        // The mark 1.0 is readable, so each refusal comes from the arguments. nResult starts at 0,
        // which makes the 1 below the callee's own answer.
        EXPECT_EQ(Store(pDash, c.nHeat, "1.0", -1, c.nId, c.nCol, c.nType, &nResult), c.szAnswer) << c.szAnswer;
        EXPECT_EQ(nResult, 1);
    }
    // A refused heat must not lengthen the wind list: heat 2 would have made it three, and
    // 2147483647 would have asked for a huge one.
    EXPECT_EQ(pRound->m_aHeatWinds.GetSize(), 2);
    EXPECT_EQ(m_app.m_nModified, nModified);
}

// A text that does not read as a mark of the cell is refused and nothing is
// stored; a mark kept in a unit the cell does not show (a height series
// stored in a jump by an older program) reads as an empty cell, never as
// "Invalid Request.".
TEST_F(GridEntryTest, UnreadableMarksAreRefusedAndNeverShown) {
    CEvent* pJump = AddEvent("Long Jump", "LJ", 2, ET_HORIZONTAL);
    CAthlete* pBo = AddAthlete("Bo", "Ray", 2);
    CResult* pRow = AddRow(pJump, 0, pBo->m_nId, CMark(), 0, 0);
    // A real mark is in the cell beforehand, so the loop can show that a refusal leaves the old
    // 6.00 in place and does not blank it.
    pRow->m_aAttempts.Add(CMark(600, kMarkMetric), &m_lock);
    // These are nonsense, a height series, a time, and a doubled dash. A single dash is a pass and
    // would be stored, so the match must be on the whole text.
    for (const char* szMark : {"zz", "xxo", "1:02.00", "--"}) {
        int nResult = 0;
        EXPECT_EQ(Store(pJump, 0, szMark, -1, pBo->m_nId, 0, kMarkMetric, &nResult),
                  "Error: Unreadable mark, not stored")
            << szMark;
        EXPECT_EQ(nResult, 1);
        EXPECT_EQ(pRow->m_aAttempts.GetAt(0)->m_nValue, 600) << szMark;
    }
    EXPECT_EQ(m_app.m_nModified, 0);

    // The marks are put in directly, past the store's checks, since a post could not bring a
    // height series into this cell.
    pRow->m_markResult = CMark(100, kMarkHeight);
    *pRow->m_aAttempts.GetAt(0) = CMark(100, kMarkHeight);
    const std::string sData = Data(pJump, 1, kMarkMetric, 0);
    EXPECT_EQ(sData.find("Invalid"), std::string::npos) << sData;
    // The final and the attempt are checked separately because both were given the wrong unit.
    EXPECT_NE(sData.find("sFinalMarkValue: '',"), std::string::npos) << sData;
    EXPECT_NE(sData.find("sValue: '',"), std::string::npos) << sData;
}

TEST_F(GridEntryTest, CombinedPartsUseTheRoundsKindAndWind) {
    CEvent* pHep = AddEvent("Heptathlon", "HEP", 1, ET_COMBINED, 2);
    CRound* pRun = pHep->GetRound(0, &m_lock);
    pRun->m_nPartType = ET_RUNNING;
    // For a part of a combined event the wind setting is taken from its round, through this flag,
    // and not from the event's m_nWind, which the test never sets.
    pRun->m_abPageFlags[0] = 1;
    CRound* pJump = pHep->GetRound(1, &m_lock);
    pJump->m_nPartType = ET_HORIZONTAL;
    pJump->m_nAttempts = 3;
    CAthlete* pAnn = AddAthlete("Ann", "Lee");
    AddRow(pHep, 0, pAnn->m_nId, Time(139000));
    AddRow(pHep, 1, pAnn->m_nId, CMark(560, kMarkMetric));

    // Id 0 is accepted here because the part's wind is stored by heat, as in a plain dash.
    EXPECT_EQ(Store(pHep, 0, "-0.5", -1, 0, -1, kMarkWind), "");
    EXPECT_EQ(pRun->m_aHeatWinds.GetAt(0)->m_nValue, 5);
    const std::string sRun = Data(pHep, 1, 2, 0);
    // rfind with position 0 matches only at the start of the text, so this proves that the wind
    // line comes before the runners.
    EXPECT_EQ(sRun.rfind("[ {iFinalMarkType: 5, sFinalMarkValue: '-0.5',", 0), 0u) << sRun;
    EXPECT_NE(sRun.find("iFinalMarkType: 3, sFinalMarkValue: '13.90', bFinalMarkAuto: true, iFinalMarkPrecision: 2"),
              std::string::npos)
        << sRun;
    const std::string sPage = Page(Query(pHep));
    EXPECT_NE(sPage.find("buildArrays([ 0, " + std::to_string(pAnn->m_nId) + "], 0);"), std::string::npos);
    EXPECT_NE(sPage.find("<div id='wind0' class='editable wind' onClick='editMe(0, -1);'>"), std::string::npos);

    const std::string sJump = Data(pHep, 1, 1, 0, 1);
    EXPECT_EQ(CountOccurrences(sJump, "iType: 1,"), 3) << sJump;
    // 560 cm is 220.47 inches. Cut down to whole quarters it is 220.25, which is 18 feet and 4.25
    // inches.
    EXPECT_NE(sJump.find("sFinalMarkValue: '18-04.25'"), std::string::npos) << sJump;
}

TEST_F(GridEntryTest, DataOfAHorizontalEventWithWind) {
    CEvent* pJump = AddEvent("Triple Jump", "TJ", 1, ET_HORIZONTAL);
    pJump->m_nWind = 1;
    pJump->GetRound(0, &m_lock)->m_nAttempts = 2;
    CAthlete* pAnn = AddAthlete("Ann", "Lee");
    CResult* pRow = AddRow(pJump, 0, pAnn->m_nId, CMark(1210, kMarkMetric));
    // A typed source is what turns bFinalMarkAuto to false in the expected text; the wind line
    // keeps true because its mark has no such source.
    pRow->m_markResult.m_nSource = kMarkSourceTyped;
    *pRow->m_aAttempts.ElementAt(0, &m_lock) = CMark(1210, kMarkMetric);
    *pRow->m_aAttemptWinds.ElementAt(0, &m_lock) = CMark(1018, kMarkWind);
    pRow->m_markWind = CMark(kMarkNoWindInfo, kMarkWind);
    const std::string sId = std::to_string(pAnn->m_nId);

    // One athlete gives two entries with the same id, marks first and winds second. Both have two
    // columns, as the round asks for two attempts, although only the first is filled. The final's
    // precision is 0 for a distance and -1 for a wind.
    EXPECT_EQ(Data(pJump, 1, 2, 0),
              "[ { iFinalMarkType: 2, sFinalMarkValue: '12.10', bFinalMarkAuto: false, iFinalMarkPrecision: 0, iId: " +
                  sId +
                  ", aCols: [{  iType: 2, sValue: '12.10', bAuto: true, bBest: false} , {  iType: 2, sValue: '', "
                  "bAuto: true, bBest: false} ] }, { iFinalMarkType: 5, sFinalMarkValue: 'nwi', bFinalMarkAuto: true, "
                  "iFinalMarkPrecision: -1, iId: " +
                  sId +
                  ", aCols: [{  iType: 5, sValue: '+1.8', bAuto: true, bBest: false} , {  iType: 5, sValue: '', "
                  "bAuto: true, bBest: false} ] }]");
    // Reading attempt 1 made it; the winds were only read.
    EXPECT_EQ(pRow->m_aAttempts.GetSize(), 2);
    // A missing wind is shown as an empty cell without being added, so the two lists may differ in
    // length after a read.
    EXPECT_EQ(pRow->m_aAttemptWinds.GetSize(), 1);

    // Athlete k's marks are on line 2k, its winds on 2k + 1; the post of
    // either line names the athlete.
    AddRow(pJump, 0, AddAthlete("Bo", "Ray")->m_nId, CMark(), 0, 1);
    const std::string sPage = Page(Query(pJump));
    EXPECT_NE(sPage.find("<div id='id" + sId + "col1' class='editable distance' onClick='editMe(0, 1);'>"),
              std::string::npos);
    EXPECT_NE(sPage.find("<div id='wind" + sId + "col1' class='editable wind' onClick='editMe(1, 1);'>"),
              std::string::npos);
    EXPECT_NE(sPage.find("<div id='wind" + sId + "' class='editable wind' onClick='editMe(1, -1);'>"),
              std::string::npos);
    EXPECT_NE(sPage.find("onClick='editMe(2, 0);'"), std::string::npos);
    EXPECT_NE(sPage.find("onClick='editMe(3, -1);'"), std::string::npos);
    EXPECT_EQ(CountOccurrences(sPage, "<tr height='1px'><td></td></tr>"), 2);
}

TEST_F(GridEntryTest, DataRowsSortsAndLists) {
    CEvent* pRelay = AddEvent("4x100 Relay", "4x100", 1, ET_RELAY);
    CEvent* pHigh = AddEvent("High Jump", "HJ", 1, ET_VERTICAL);
    CRelayTeam* pTeamA = AddRelayTeam(pRelay, 0, 'A');
    // The athlete id is 0 and the team's id comes last. The data must therefore take its iId from
    // the team, or the entry would be named 0.
    AddRow(pRelay, 0, 0, Time(480000), 0, 2, pTeamA->m_nId);
    // Relay rows have no columns and are named by their relay team.
    EXPECT_EQ(Data(pRelay, 1, 2, 0),
              "[ { iFinalMarkType: 3, sFinalMarkValue: '48.00', bFinalMarkAuto: true, iFinalMarkPrecision: 2, iId: " +
                  std::to_string(pTeamA->m_nId) + ", aCols: [] }]");
    // A heat with no rows still gives a valid empty list that the script can read.
    EXPECT_EQ(Data(pRelay, 1, 2, 3), "[]");

    // Heights come from the round's first mark list, for every flight, and
    // a read makes none.
    CAthlete* pZed = AddAthlete("Zed", "Adams");
    CAthlete* pAmy = AddAthlete("Amy", "Young");
    AddRow(pHigh, 0, pZed->m_nId, CMark(), 0, 1);
    AddRow(pHigh, 0, pAmy->m_nId, CMark(), 0, 0);
    CRound* pRound = pHigh->GetRound(0, &m_lock);
    // Without a mark list there are no height columns at all, and the size check below shows that
    // asking did not create one.
    EXPECT_EQ(CountOccurrences(Data(pHigh, 1, 2, 0), "iType: 4,"), 0);
    EXPECT_EQ(pRound->m_aMarkLists.GetSize(), 0);
    CDataArray<CMark>* pHeights = pRound->m_aMarkLists.ElementAt(0, &m_lock);
    pHeights->Add(CMark(150, kMarkMetric), &m_lock);
    pHeights->Add(CMark(155, kMarkMetric), &m_lock);
    *pRound->m_aResults.GetAt(0)->m_aAttempts.ElementAt(1, &m_lock) = CMark(120, kMarkHeight);
    const std::string sData = Data(pHigh, 1, 1, 0);
    // Two heights for two athletes make four cells, although only one attempt was stored.
    EXPECT_EQ(CountOccurrences(sData, "iType: 4,"), 4) << sData;
    EXPECT_NE(sData.find("sValue: 'xo'"), std::string::npos) << sData;

    // Name order (Zed Adams first) stays in the round for later readers;
    // sort 3 keeps any order.
    const std::string sByName = Data(pHigh, 2, 1, 0);
    // Positions in the text are compared, so this checks the order of the output; the next line
    // checks the round itself.
    EXPECT_LT(sByName.find("iId: " + std::to_string(pZed->m_nId)), sByName.find("iId: " + std::to_string(pAmy->m_nId)));
    EXPECT_EQ(pRound->m_aResults.GetAt(0)->m_nAthleteId, pZed->m_nId);
    // A sort is a lasting change to the shared row list. Sort 3 leaves Zed first from the call
    // before, and sort 1 then brings Amy back, because her row has position 0 and Zed's has 1.
    Data(pHigh, 3, 1, 0);
    EXPECT_EQ(pRound->m_aResults.GetAt(0)->m_nAthleteId, pZed->m_nId);
    Data(pHigh, 1, 1, 0);
    EXPECT_EQ(pRound->m_aResults.GetAt(0)->m_nAthleteId, pAmy->m_nId);
    const std::string sPage = Page(Query(pHigh, "&sort=2"));
    EXPECT_EQ(pRound->m_aResults.GetAt(0)->m_nAthleteId, pZed->m_nId);
    // The ids must be in the order of the sorted rows, since a click sends a line number that is
    // looked up in this list. The 2 is the count of heights.
    EXPECT_NE(sPage.find("buildArrays([ " + std::to_string(pZed->m_nId) + ", " + std::to_string(pAmy->m_nId) +
                         "], 2);"),
              std::string::npos);
}

TEST_F(GridEntryTest, PageHeatsAndRows) {
    CEvent* pDash = AddEvent("100 Meters", "100", 2, ET_RUNNING);
    CEvent* pRelay = AddEvent("4x100 Relay", "4x100", 1, ET_RELAY);
    CEvent* pJump = AddEvent("Long Jump", "LJ", 1, ET_HORIZONTAL);
    CTeam* pTeam = AddTeam("Tigers");
    // The markup characters show that the team's abbreviation is escaped when the page is written.
    strcpy(pTeam->m_szAbbrev, "T<I>");
    // Each athlete gets a heat of their own, which makes 45 heats with one row each.
    for (int h = 0; h < 45; ++h) AddRow(pDash, 0, AddAthlete("Al", "Bo", 2, pTeam->m_nId)->m_nId, CMark(), h, 0);

    // 45 heats: three rows of buttons, 20, 20 and 5; each heat from 0.
    std::string sPage = Page(Query(pDash, "&heat=44&sort=2&view=1"));
    const size_t nSelector = sPage.find("Select Heat");
    ASSERT_NE(nSelector, std::string::npos);
    // The text is cut at the table's own title, Heat 45, so that buttons further down the page are
    // not counted.
    const std::string sButtons = sPage.substr(nSelector, sPage.find("Heat 45") - nSelector);
    EXPECT_EQ(CountOccurrences(sButtons, "class=\"button-tc\""), 45);
    // Three rows of buttons have two breaks between them. A break after the last button would make
    // it three.
    EXPECT_EQ(CountOccurrences(sButtons, "</tr>\n<tr>\n"), 2);
    EXPECT_NE(sButtons.find("location.href='/newenterresults.html?eventid=" + std::to_string(pDash->m_nId) +
                            "&roundid=0&view=1&sort=2&heat=44'\""),
              std::string::npos);
    EXPECT_NE(sButtons.find(">45</td>"), std::string::npos);
    EXPECT_NE(sPage.find("<i>T&lt;I&gt;</i>"), std::string::npos);
    EXPECT_NE(sPage.find("var iHeat = 44;"), std::string::npos);
    // Below heat 0: the selector and no table.
    sPage = Page(Query(pDash, "&heat=-1"));
    EXPECT_NE(sPage.find("Select Heat"), std::string::npos);
    EXPECT_EQ(sPage.find("buildArrays(["), std::string::npos);

    // A relay heat writes no rows; its id list is still whole.
    CRelayTeam* pTeamA = AddRelayTeam(pRelay, 0, 'A');
    AddRow(pRelay, 0, 0, CMark(), 0, 1, pTeamA->m_nId);
    // Heat 3 is asked for while the team's row is in heat 0, yet the team is still in the id list.
    sPage = Page(Query(pRelay, "&heat=3"));
    EXPECT_NE(sPage.find("buildArrays([ " + std::to_string(pTeamA->m_nId) + "], 0);"), std::string::npos);
    EXPECT_EQ(sPage.find("id='final"), std::string::npos);
    EXPECT_NE(sPage.find("help.html#Enter Results- Relay"), std::string::npos);
    EXPECT_EQ(sPage.find("Select Heat"), std::string::npos);

    // An empty flight: an empty id list (no script error).
    sPage = Page(Query(pJump));
    // The round has no rows, so the list is empty, but the 6 attempt columns are still announced.
    EXPECT_NE(sPage.find("buildArrays([], 6);"), std::string::npos);
    EXPECT_NE(sPage.find("<legend>View</legend>"), std::string::npos);
    EXPECT_NE(sPage.find("<legend>Attempts</legend>"), std::string::npos);

    // A skipped row keeps its line.
    AddRow(pJump, 0, 0, CMark(), 0, 0, pTeamA->m_nId);
    CAthlete* pAnn = AddAthlete("Ann", "Lee");
    AddRow(pJump, 0, pAnn->m_nId, CMark(), 0, 1);
    sPage = Page(Query(pJump));
    EXPECT_NE(sPage.find("<div id='final" + std::to_string(pAnn->m_nId) + "' class='editable distance' "
                         "onClick='editMe(1, -1);'>"),
              std::string::npos);
}

TEST_F(GridEntryTest, RequestsAndTheView) {
    CEvent* pJump = AddEvent("Long Jump", "LJ", 1, ET_HORIZONTAL);
    CEvent* pCross = AddEvent("5K", "XC", 1, ET_CROSS_COUNTRY);
    CEvent* pRoad = AddEvent("10K", "RR", 1, ET_ROAD | ET_RUNNING);
    CAthlete* pAnn = AddAthlete("Ann", "Lee");
    AddRow(pJump, 0, pAnn->m_nId, CMark(521, kMarkMetric));
    AddRow(pCross, 0, pAnn->m_nId, CMark(), 0, 0);

    const std::string sJumpId = "eventid=" + std::to_string(pJump->m_nId);
    // In order: no event, an unknown event, no round, a round below 0, one past the last, and two
    // kinds the grid does not take. The road event is refused even though its running bit is set
    // as well.
    const std::string aBad[] = {"roundid=0",          "eventid=424242&roundid=0", sJumpId,
                                sJumpId + "&roundid=-1", sJumpId + "&roundid=1",    Query(pCross),
                                Query(pRoad)};
    for (const PageHandler pHandler : {OnGetNewenterresults, OnGetNewenterResultsData, OnPostEnterResultsSubmit})
        for (const std::string& sQuery : aBad) {
            std::string sResult;
            // The extra arguments complete the submit request, so the event or round is the only
            // thing it can be refused for.
            Run(pHandler, (sQuery + "&mark=1&precision=0&id=1&col=-1&type=3").c_str(), &sResult);
            EXPECT_EQ(sResult, "error.html?error=Event+or+Round+ID+not+found.") << sQuery;
        }
    // The cross-country rows were never sorted or touched.
    EXPECT_EQ(pCross->GetRound(0, &m_lock)->m_aResults.GetAt(0)->m_nAthleteId, pAnn->m_nId);

    // The view: the event's own (2 when unset), 1 or 2 kept, others used as 2.
    EXPECT_NE(Run(OnGetNewenterResultsData, Query(pJump).c_str()).find("sFinalMarkValue: '5.21'"), std::string::npos);
    // Showing metres by default must not write that choice into the event; 0 still means unset.
    EXPECT_EQ(pJump->m_nMeasure, 0);
    const int nModified = m_app.m_nModified;
    // 521 cm is 205.12 inches, cut to 205 whole inches: 17 feet and 1 inch.
    EXPECT_NE(Run(OnGetNewenterResultsData, Query(pJump, "&view=1").c_str()).find("'17-01.00'"), std::string::npos);
    EXPECT_EQ(pJump->m_nMeasure, 1);
    EXPECT_EQ(m_app.m_nModified, nModified + 1);
    EXPECT_NE(Run(OnGetNewenterResultsData, Query(pJump, "&view=9").c_str()).find("'5.21'"), std::string::npos);
    // View 9 is shown in metres for this request only. The kept view stays 1, and the page below,
    // which names no view, starts with it.
    EXPECT_EQ(pJump->m_nMeasure, 1);
    EXPECT_NE(Run(OnGetNewenterresults, Query(pJump).c_str()).find("var iView = 1;"), std::string::npos);
    EXPECT_EQ(m_app.m_nModified, nModified + 1);

    // The arguments are looked for in order; a kept view stays kept.
    EXPECT_EQ(Run(OnPostEnterResultsSubmit, Query(pJump, "&view=2&precision=1&id=1&col=0&type=2").c_str()),
              "Error: Mark not found");
    // The view was stored although the request then failed for its missing mark, so the view is
    // handled before the arguments are checked.
    EXPECT_EQ(pJump->m_nMeasure, 2);
    // An empty mark counts as present, since that is how a cell is cleared; only a missing name is
    // an error.
    EXPECT_EQ(Run(OnPostEnterResultsSubmit, Query(pJump, "&mark=&id=1&col=0&type=2").c_str()),
              "Error: Precision not found");
    EXPECT_EQ(Run(OnPostEnterResultsSubmit, Query(pJump, "&mark=&precision=-1&col=0&type=2").c_str()),
              "Error: Id not found");
    EXPECT_EQ(Run(OnPostEnterResultsSubmit, Query(pJump, "&mark=&precision=-1&id=1&type=2").c_str()),
              "Error: Col not found");
    EXPECT_EQ(Run(OnPostEnterResultsSubmit, Query(pJump, "&mark=&precision=-1&id=1&col=0").c_str()),
              "Error: Type not found");
    const std::string sStored = Run(
        OnPostEnterResultsSubmit,
        Query(pJump, "&mark=5.44&precision=-1&id=" + std::to_string(pAnn->m_nId) + "&col=1&type=2").c_str());
    // The result follows the series: 5.44 is its best.
    EXPECT_EQ(sStored.rfind("[ { iFinalMarkType: 2, sFinalMarkValue: '5.44'", 0), 0u) << sStored;
    EXPECT_NE(sStored.find("{  iType: 2, sValue: '5.44', bAuto: true, bBest: false}"), std::string::npos);
}
