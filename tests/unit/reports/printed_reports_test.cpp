// The printed reports on a recording document: check-in sheets, printed
// results with the team score tables, and label sheets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dbqueryfixture.h"
#include "core/round.h"
#include "pages/operations/score.h"
#include "reports/checkin_sheets.h"
#include "reports/label_sheets.h"
#include "reports/meet_results.h"
#include "reports/recording_doc.h"

namespace {

class PrintedReports : public CDbQueryFixture {
protected:
    void SetUp() override {
        CopyFixedText(m_db.m_szName, "Report Meet", sizeof(m_db.m_szName));
        m_pLee = AddTeam("Lee Prep");
        CopyFixedText(m_pLee->m_szAbbrev, "LEE", sizeof(m_pLee->m_szAbbrev));
    }
    CRecordingDoc& NewDoc() {
        m_pDoc = std::make_unique<CRecordingDoc>();
        m_pDoc->StartDoc("%s", "");
        return *m_pDoc;
    }
    static std::vector<const SRecordedCell*> Cells(const CRecordingDoc& doc, const std::string& sText) {
        std::vector<const SRecordedCell*> a;
        for (const auto& c : doc.m_aCells)
            if (c.sText == sText) a.push_back(&c);
        return a;
    }
    CTeam* m_pLee = nullptr;
    std::unique_ptr<CRecordingDoc> m_pDoc;
};

// ---- Check-in sheets.

TEST_F(PrintedReports, CheckInListRunsThroughColumnsAndPagesRepeatingItsHeading) {
    CEvent* pEvent = AddEvent("100 Meters", "100", 2, ET_RUNNING);
    for (int i = 159; i >= 0; i--) {
        char szLast[16];
        snprintf(szLast, sizeof(szLast), "L%03d", i);
        Enter(AddAthlete("Al", szLast, 2, m_pLee->m_nId), pEvent);
    }
    Enter(AddAthlete("Scratched", "Aaron", 2), pEvent, CMark(), true);
    CRecordingDoc& doc = NewDoc();
    PrintCheckInSheets(&m_db, {{pEvent->m_nId, 0}}, doc, &m_lock);

    char szHeading[CDatabase::kEventNameSize];
    m_db.GetEventName(pEvent->m_nId, 0, szHeading, &m_lock);
    const auto aHeadings = Cells(doc, szHeading);
    ASSERT_GE(aHeadings.size(), 4u);
    // Page 1: three columns of 2500, the heading 250 into each, heavy rule.
    const int anX[] = {750, 3250, 5750};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(aHeadings[i]->nPage, 1);
        EXPECT_EQ(aHeadings[i]->nX, anX[i]);
        EXPECT_EQ(aHeadings[i]->nWidth, 2300);
        EXPECT_EQ(aHeadings[i]->nBorder, kBorderBottom);
        EXPECT_EQ(aHeadings[i]->sFont, "subtitle/176/700");
    }
    EXPECT_EQ(aHeadings[3]->nPage, 2);
    EXPECT_EQ(aHeadings[3]->nX, 750);
    // The meet header and the report heading only on the first page.
    for (const char* sz : {"Report Meet", "Check in Sheets"}) {
        ASSERT_EQ(Cells(doc, sz).size(), 1u) << sz;
        EXPECT_EQ(Cells(doc, sz)[0]->nPage, 1);
    }
    EXPECT_EQ(Cells(doc, "Check in").size(), aHeadings.size());
    // Rows: alphabetical, scratched left out, a tick line before each.
    std::vector<std::string> aNames;
    for (const auto& c : doc.m_aCells)
        if (c.nWidth == 1300) aNames.push_back(c.sText);
    ASSERT_EQ(aNames.size(), 160u);
    EXPECT_EQ(aNames.front(), "L000, Al");
    EXPECT_EQ(aNames.back(), "L159, Al");
    const SRecordedCell* pRow = doc.Find("L000, Al");
    const SRecordedCell* pTick = pRow - 2;
    EXPECT_EQ(pTick->nWidth, 500);
    EXPECT_EQ(pTick->nBorder, kBorderLightBottom);
    EXPECT_EQ(pRow->nX, pTick->nX + 750);
    // Every page is ended; the last begun page too.
    EXPECT_EQ(std::count(doc.m_aLog.begin(), doc.m_aLog.end(), "EndPage"), doc.m_nPages);
}

TEST_F(PrintedReports, CheckInPagesForEmptyMissingAndRelayRounds) {
    CEvent* pEmpty = AddEvent("Mile", "1600", 2, ET_RUNNING);
    Enter(AddAthlete("Sam", "Scratch", 2), pEmpty, CMark(), true);
    CEvent* pRelay = AddEvent("4x100 Relay", "4x1", 2, ET_RUNNING | ET_RELAY);
    AddRelayTeam(pRelay, 4242, 'B');  // its team is gone
    AddRelayTeam(pRelay, m_pLee->m_nId, 'A');
    CRecordingDoc& doc = NewDoc();
    PrintCheckInSheets(&m_db, {{pEmpty->m_nId, 0}, {9999, 0}, {pRelay->m_nId, 0}}, doc, &m_lock);
    EXPECT_EQ(doc.m_nPages, 3);
    EXPECT_EQ(Cells(doc, "Check in Sheets").size(), 3u);
    // Pages 1 and 2: header and heading only.
    EXPECT_EQ(Cells(doc, "Check in").size(), 1u);
    EXPECT_EQ(Cells(doc, "Check in")[0]->nPage, 3);
    std::vector<std::string> aRows;
    for (const auto& c : doc.m_aCells)
        if (c.nWidth == 1300) aRows.push_back(c.sText);
    EXPECT_EQ(aRows, (std::vector<std::string>{"Lee Prep A", "Unattached B"}));
}

// ---- Printed results.

TEST_F(PrintedReports, ResultRowsFollowTheMarkTableAndRecordThePrinting) {
    CEvent* pEvent = AddEvent("Long Jump", "LJ", 2, ET_HORIZONTAL);
    CAthlete* pAl = AddAthlete("Al", "Best", 2, m_pLee->m_nId);
    CAthlete* pBo = AddAthlete("Bo", "Foul", 2, 9999);  // a team that is not in the meet
    CAthlete* pCy = AddAthlete("Cy", "Nowind", 2, m_pLee->m_nId);
    CAthlete* pDi = AddAthlete("Di", "Dq", 2, m_pLee->m_nId);
    CAthlete* pEd = AddAthlete("Ed", "Scratch", 2, m_pLee->m_nId);
    AddRow(pEvent, 0, pAl->m_nId, CMark(625, kMarkMetric));
    AddRow(pEvent, 0, pBo->m_nId, CMark(-2, 0));
    AddRow(pEvent, 0, pCy->m_nId, CMark(-9, 0));
    AddRow(pEvent, 0, pDi->m_nId, CMark(610, kMarkMetric))->m_nDisqualified = 1;
    AddRow(pEvent, 0, pEd->m_nId, CMark(-8, 0));
    CRecordingDoc& doc = NewDoc();
    PrintMeetResults(&m_db, {{pEvent->m_nId, 0}}, doc, &m_lock);

    const std::vector<std::string> aTexts = doc.Texts();
    auto Has = [&](const std::string& s) { return std::find(aTexts.begin(), aTexts.end(), s) != aTexts.end(); };
    EXPECT_TRUE(Has("Meet Results"));
    for (const char* sz : {"1)  ", "Best, Al", "LEE", "6.25", "F)  ", "Foul, Bo", "UNAT", "DQ)  ", "NS)  "})
        EXPECT_TRUE(Has(sz)) << sz << "\n" << ::testing::PrintToString(aTexts);
    EXPECT_FALSE(Has("Nowind, Cy"));
    EXPECT_FALSE(Has("6.10"));  // a disqualified row shows no mark
    const SRecordedCell* pPlace = doc.Find("1)  ");
    EXPECT_EQ(pPlace->nWidth, 300);
    EXPECT_EQ(pPlace->nAlign, kAlignRight);
    EXPECT_EQ(pPlace->sFont, "Times New Roman/132/400");
    EXPECT_EQ(doc.Find("6.25")->nWidth, 500);
    EXPECT_TRUE(pEvent->GetRound(0, &m_lock)->m_nStatus & SRoundStatus::kResultsPrinted);
}

TEST_F(PrintedReports, QualifiersAreMarkedAfterTheMark) {
    CEvent* pEvent = AddEvent("100 Meters", "100", 2, ET_RUNNING, 2);
    pEvent->m_nLanes = 4;
    pEvent->GetRound(0, &m_lock)->m_nQualifyByPlace = 1;
    pEvent->GetRound(0, &m_lock)->m_nStatus |= SRoundStatus::kComplete;
    pEvent->GetRound(1, &m_lock)->m_nQualify = 1;
    const char* aszLast[] = {"Ann", "Bea", "Cat", "Dot"};
    for (int i = 0; i < 4; i++)
        AddRow(pEvent, 0, AddAthlete("X", aszLast[i], 2)->m_nId, Time(110000 + i * 1000), i % 2, i / 2 + 1);
    CEvent* pRelay = AddEvent("4x100 Relay", "4x1", 2, ET_RUNNING | ET_RELAY);
    AddRow(pRelay, 0, 0, Time(450000), 0, 0, AddRelayTeam(pRelay, m_pLee->m_nId, 'A')->m_nId);
    CRecordingDoc& doc = NewDoc();
    PrintMeetResults(&m_db, {{pEvent->m_nId, 0}, {pRelay->m_nId, 0}}, doc, &m_lock);
    // Heat winners by place, the next by time.
    for (const auto& [szName, szQualifier] : {std::pair{"Ann, X", "Q"}, {"Bea, X", "Q"}, {"Cat, X", "q"},
                                             {"Dot, X", "q"}}) {
        const SRecordedCell* pName = doc.Find(szName);
        ASSERT_NE(pName, nullptr) << szName;
        EXPECT_EQ(pName[4].sText, szQualifier) << szName;
        EXPECT_EQ(pName[4].nWidth, 250);
    }
    const SRecordedCell* pRelayName = doc.Find("Lee Prep A");
    ASSERT_NE(pRelayName, nullptr);
    EXPECT_EQ(pRelayName->nWidth, 1500);
    EXPECT_EQ(pRelayName[2].nWidth, 500);
    EXPECT_EQ(pRelayName[3].sText, "");
}

TEST(TeamPointsText, RoundedToHundredthsBeforeSplitting) {
    struct {
        float fPoints;
        int nWhole;
        const char* szDecimals;
    } cases[] = {{12.5f, 12, ".5"},  {10.25f, 10, ".25"}, {7.0f, 7, ""},        {20.15f, 20, ".15"},
                 {1.0f / 3 + 1.0f / 3 + 1.0f / 3, 1, ""}, {0.99999994f, 1, ""}, {3.05f, 3, ".05"},
                 {0.0f, 0, ""}};
    for (const auto& c : cases) {
        int nWhole = -1;
        std::string sDecimals;
        SplitTeamPoints(c.fPoints, nWhole, sDecimals);
        EXPECT_EQ(nWhole, c.nWhole) << c.fPoints;
        EXPECT_EQ(sDecimals, c.szDecimals) << c.fPoints;
    }
}

TEST_F(PrintedReports, TeamTablesByScoringType) {
    CDivision* pVarsity = AddDivision("Varsity");
    CDivision* pJunior = AddDivision("Junior");
    CTeam* pAm = AddTeam("A&M");
    // One scored final per gender and division, the Lee athlete first.
    for (CDivision* pDivision : {pVarsity, pJunior})
        for (int nGender : {1, 2}) {
            CEvent* pEvent = AddEvent("100 Meters", "100", nGender, ET_RUNNING);
            pEvent->m_nDivisionId = pDivision->m_nId;
            CAthlete* pWin = AddAthlete("W", "Win", nGender, m_pLee->m_nId);
            CAthlete* pTwo = AddAthlete("T", "Two", nGender, pAm->m_nId);
            pWin->m_nDivisionId = pTwo->m_nDivisionId = pDivision->m_nId;
            AddRow(pEvent, 0, pWin->m_nId, Time(110000));
            AddRow(pEvent, 0, pTwo->m_nId, Time(120000));
            pEvent->GetRound(0, &m_lock)->m_nStatus |= SRoundStatus::kComplete;
            ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
        }
    struct {
        int nType;
        std::vector<std::string> aTitles;
    } cases[] = {
        {0, {}},
        {1, {"Men's Team Scores", "Women's Team Scores", "Men & Women's Team Scores"}},
        {2, {"Team Scores"}},
        {3,
         {"Men's Junior Team Scores", "Women's Junior Team Scores", "Men & Women's Junior Team Scores",
          "Men's Varsity Team Scores", "Women's Varsity Team Scores", "Men & Women's Varsity Team Scores"}},
        {4, {"Junior Team Scores", "Varsity Team Scores"}},
    };
    for (const auto& c : cases) {
        m_db.m_nScoringType = c.nType;
        CRecordingDoc& doc = NewDoc();
        doc.StartPage(true);
        doc.SetColumns(3);
        PrintTeamScores(&m_db, doc, &m_lock);
        std::vector<std::string> aTitles;
        for (const auto& cell : doc.m_aCells)
            if (cell.sText.find("Team Scores") != std::string::npos) aTitles.push_back(cell.sText);
        EXPECT_EQ(aTitles, c.aTitles) << c.nType;
        if (c.nType == 2) {
            EXPECT_NE(doc.Find("After 4 Events"), nullptr);
            const SRecordedCell* pFirst = doc.Find("1)  ");
            ASSERT_NE(pFirst, nullptr);
            EXPECT_EQ(pFirst[1].sText, "Lee Prep");
            EXPECT_EQ(pFirst[1].nWidth, 1550);
            EXPECT_EQ(pFirst[2].nAlign, kAlignRight);
        }
        if (c.nType == 1) {
            EXPECT_NE(doc.Find("After 2 Events"), nullptr);
        }
    }
}

// ---- Label sheets.

TEST(LabelSheets, LabelsFillColumnsThenPages) {
    std::vector<SLabel> aLabels;
    for (int i = 31; i >= 1; i--) {
        char szKey[8];
        snprintf(szKey, sizeof(szKey), "%02d", i);
        aLabels.push_back({szKey, {{szKey, 100, 1000, 50, kAlignLeft, nullptr}}});
    }
    CRecordingDoc doc;
    doc.StartDoc("%s", "");
    SLabelGrid grid{3, 10, 2750, 1000, 200, 500};
    PrintLabels(aLabels, doc, grid);
    EXPECT_EQ(doc.m_nPages, 2);
    const SRecordedCell* p11 = doc.Find("11");
    ASSERT_NE(p11, nullptr);
    EXPECT_EQ(p11->nX, 2750 + 200 + 100);  // column 1
    EXPECT_EQ(p11->nY, -500 - 50);         // row 0
    const SRecordedCell* p10 = doc.Find("10");
    EXPECT_EQ(p10->nY, -(9 * 1000 + 500) - 50);
    EXPECT_EQ(doc.Find("31")->nPage, 2);
    for (SLabelGrid empty : {SLabelGrid{0, 10}, SLabelGrid{3, 0}}) {
        CRecordingDoc none;
        PrintLabels(aLabels, none, empty);
        EXPECT_EQ(none.m_nPages, 0);
    }
}

TEST_F(PrintedReports, AthleteLabelBuildersPageWithoutDrawing) {
    CEvent* pEvent = AddEvent("100 Meters", "100", 2, ET_RUNNING);
    for (int i = 0; i < 31; i++) {
        CAthlete* p = AddAthlete("A", "B", 2, 0, std::to_string(i + 1).c_str());
        AddRow(pEvent, 0, p->m_nId);
        Enter(p, pEvent);
    }
    AddAthlete("No", "Bib", 2, 0, "x");
    for (int nKind = 0; nKind < 2; nKind++) {
        CRecordingDoc& doc = NewDoc();
        if (nKind == 0)
            PrintAthleteLabels(&m_db, doc, {{pEvent->m_nId, 0}}, &m_lock);
        else
            PrintAthleteEntryLabels(&m_db, doc, &m_lock);
        EXPECT_EQ(doc.m_nPages, 2) << nKind;
        // The entry labels' pages carry the footer; nothing else is drawn.
        EXPECT_EQ(doc.m_aCells.size(), nKind == 0 ? 0u : 2u) << nKind;
    }
}

}  // namespace
