// The printed reports on a recording document: check-in sheets, printed
// results with the team score tables, and label sheets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dbqueryfixture.h"
#include "core/round.h"
#include "reports/checkin_sheets.h"
#include "reports/label_sheets.h"
#include "reports/meet_results.h"
#include "reports/recording_doc.h"
#include "rules/roundscoring.h"

namespace {

// The tests share one pattern: build a small meet in m_db, take a fresh recorder from NewDoc, run
// a print function under m_lock, then look up recorded cells by text, width or position. Cells lie
// in one vector in drawing order, so a test can step from a found cell to its neighbours, as
// pName[4] does.
class PrintedReports : public CDbQueryFixture {
protected:
    void SetUp() override {
        CopyFixedText(m_db.m_szName, "Report Meet", sizeof(m_db.m_szName));
        m_pLee = AddTeam("Lee Prep");
        CopyFixedText(m_pLee->m_szAbbrev, "LEE", sizeof(m_pLee->m_szAbbrev));
    }
    // Replaces the previous document, so a reference or cell pointer taken from an earlier call
    // dangles afterwards. StartDoc runs here because it sets the margins that the checked
    // positions depend on.
    CRecordingDoc& NewDoc() {
        m_pDoc = std::make_unique<CRecordingDoc>();
        m_pDoc->StartDoc("%s", "");
        return *m_pDoc;
    }
    // Matches the whole text, not a part of it, and keeps drawing order. The pointers go into
    // doc.m_aCells and hold only until another cell is drawn or the document is replaced.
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
    // Athletes are added from L159 down to L000, so an alphabetical listing cannot come from
    // insertion order. The zero padding makes text order equal number order: L009 comes before
    // L010.
    for (int i = 159; i >= 0; i--) {
        char szLast[16];
        snprintf(szLast, sizeof(szLast), "L%03d", i);
        Enter(AddAthlete("Al", szLast, 2, m_pLee->m_nId), pEvent);
    }
    // Aaron sorts ahead of L000. If scratched entries were listed, he would be the front name and
    // the count would be 161.
    Enter(AddAthlete("Scratched", "Aaron", 2), pEvent, CMark(), true);
    CRecordingDoc& doc = NewDoc();
    PrintCheckInSheets(&m_db, {{pEvent->m_nId, 0}}, doc, &m_lock);

    char szHeading[CDatabase::kEventNameSize];
    m_db.GetEventName(pEvent->m_nId, 0, szHeading, &m_lock);
    const auto aHeadings = Cells(doc, szHeading);
    // Three headings for the columns of page 1 and at least one for page 2; the assertion also
    // guards the index aHeadings[3] below.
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
    // Whole-text matching keeps the report heading "Check in Sheets" out of this count, so it
    // compares the column captions alone: one for each repeated event heading.
    EXPECT_EQ(Cells(doc, "Check in").size(), aHeadings.size());
    // Rows: alphabetical, scratched left out, a tick line before each.
    std::vector<std::string> aNames;
    // Name cells are recognised by their width of 1300 alone. A new layout width has to be changed
    // here too, or the list comes out empty.
    for (const auto& c : doc.m_aCells)
        if (c.nWidth == 1300) aNames.push_back(c.sText);
    ASSERT_EQ(aNames.size(), 160u);
    EXPECT_EQ(aNames.front(), "L000, Al");
    EXPECT_EQ(aNames.back(), "L159, Al");
    const SRecordedCell* pRow = doc.Find("L000, Al");
    // Two cells before the name in drawing order. The name starts 750 to the right of the tick
    // line: 500 for the line itself and 250 for what lies between.
    const SRecordedCell* pTick = pRow - 2;
    EXPECT_EQ(pTick->nWidth, 500);
    EXPECT_EQ(pTick->nBorder, kBorderLightBottom);
    EXPECT_EQ(pRow->nX, pTick->nX + 750);
    // Every page is ended; the last begun page too.
    EXPECT_EQ(std::count(doc.m_aLog.begin(), doc.m_aLog.end(), "EndPage"), doc.m_nPages);
}

TEST_F(PrintedReports, CheckInPagesForEmptyMissingAndRelayRounds) {
    // The only entry is scratched, so the round exists but has nobody to list.
    CEvent* pEmpty = AddEvent("Mile", "1600", 2, ET_RUNNING);
    Enter(AddAthlete("Sam", "Scratch", 2), pEmpty, CMark(), true);
    CEvent* pRelay = AddEvent("4x100 Relay", "4x1", 2, ET_RUNNING | ET_RELAY);
    // Added ahead of the Lee team, so the expected order, Lee Prep A before Unattached B, is not
    // the order of insertion.
    AddRelayTeam(pRelay, 4242, 'B');  // its team is gone
    AddRelayTeam(pRelay, m_pLee->m_nId, 'A');
    CRecordingDoc& doc = NewDoc();
    // Event 9999 does not exist. It still takes a page of its own, which makes three pages for
    // three requested rounds.
    PrintCheckInSheets(&m_db, {{pEmpty->m_nId, 0}, {9999, 0}, {pRelay->m_nId, 0}}, doc, &m_lock);
    EXPECT_EQ(doc.m_nPages, 3);
    EXPECT_EQ(Cells(doc, "Check in Sheets").size(), 3u);
    // Pages 1 and 2: header and heading only.
    EXPECT_EQ(Cells(doc, "Check in").size(), 1u);
    EXPECT_EQ(Cells(doc, "Check in")[0]->nPage, 3);
    std::vector<std::string> aRows;
    for (const auto& c : doc.m_aCells)
        if (c.nWidth == 1300) aRows.push_back(c.sText);
    // Team 4242 cannot be found, so its relay is printed under "Unattached" and keeps its letter
    // B.
    EXPECT_EQ(aRows, (std::vector<std::string>{"Lee Prep A", "Unattached B"}));
}

// ---- Printed results.

TEST_F(PrintedReports, ResultRowsFollowTheMarkTable) {
    CEvent* pEvent = AddEvent("Long Jump", "LJ", 2, ET_HORIZONTAL);
    CAthlete* pAl = AddAthlete("Al", "Best", 2, m_pLee->m_nId);
    CAthlete* pBo = AddAthlete("Bo", "Foul", 2, 9999);  // a team that is not in the meet
    CAthlete* pCy = AddAthlete("Cy", "Nowind", 2, m_pLee->m_nId);
    CAthlete* pDi = AddAthlete("Di", "Dq", 2, m_pLee->m_nId);
    CAthlete* pEd = AddAthlete("Ed", "Scratch", 2, m_pLee->m_nId);
    // Metric marks are held in hundredths, so 625 prints as "6.25".
    AddRow(pEvent, 0, pAl->m_nId, CMark(625, kMarkMetric));
    // Negative marks are codes, not distances. By the checks below, -2 prints as "F)  ", -8 as
    // "NS)  ", and the row with -9 is left out of the results.
    AddRow(pEvent, 0, pBo->m_nId, CMark(-2, 0));
    AddRow(pEvent, 0, pCy->m_nId, CMark(-9, 0));
    // The mark itself is valid and would rank second. This shows that the flag decides the place
    // text and hides the mark.
    AddRow(pEvent, 0, pDi->m_nId, CMark(610, kMarkMetric))->m_nDisqualified = 1;
    AddRow(pEvent, 0, pEd->m_nId, CMark(-8, 0));
    CRecordingDoc& doc = NewDoc();
    PrintMeetResults(&m_db, {{pEvent->m_nId, 0}}, doc, &m_lock);

    const std::vector<std::string> aTexts = doc.Texts();
    auto Has = [&](const std::string& s) { return std::find(aTexts.begin(), aTexts.end(), s) != aTexts.end(); };
    EXPECT_TRUE(Has("Meet Results"));
    // The two blanks after each place are part of the cell text, and the lookup needs them. On
    // failure the message lists every text that was drawn.
    for (const char* sz : {"1)  ", "Best, Al", "LEE", "6.25", "F)  ", "Foul, Bo", "UNAT", "DQ)  ", "NS)  "})
        EXPECT_TRUE(Has(sz)) << sz << "\n" << ::testing::PrintToString(aTexts);
    EXPECT_FALSE(Has("Nowind, Cy"));
    EXPECT_FALSE(Has("6.10"));  // a disqualified row shows no mark
    const SRecordedCell* pPlace = doc.Find("1)  ");
    EXPECT_EQ(pPlace->nWidth, 300);
    EXPECT_EQ(pPlace->nAlign, kAlignRight);
    // None of the recorder's stock fonts has this name and height, so the report must create and
    // select a font of its own.
    EXPECT_EQ(pPlace->sFont, "Times New Roman/132/400");
    EXPECT_EQ(doc.Find("6.25")->nWidth, 500);
}

TEST_F(PrintedReports, QualifiersAreMarkedAfterTheMark) {
    CEvent* pEvent = AddEvent("100 Meters", "100", 2, ET_RUNNING, 2);
    pEvent->m_nLanes = 4;
    pEvent->GetRound(0, &m_lock)->m_nQualifyByPlace = 1;
    pEvent->GetRound(0, &m_lock)->m_nStatus |= SRoundStatus::kComplete;
    pEvent->GetRound(1, &m_lock)->m_nQualify = 1;
    const char* aszLast[] = {"Ann", "Bea", "Cat", "Dot"};
    // Heats alternate and times rise: Ann and Cat run in heat 0, Bea and Dot in heat 1. Ann and
    // Bea therefore win their heats, and Cat and Dot are left to qualify on time.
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
        // The qualifier is the fourth cell after the athlete's name. Stepping from the pointer
        // works because the cells are contiguous in the vector.
        EXPECT_EQ(pName[4].sText, szQualifier) << szName;
        EXPECT_EQ(pName[4].nWidth, 250);
    }
    const SRecordedCell* pRelayName = doc.Find("Lee Prep A");
    ASSERT_NE(pRelayName, nullptr);
    EXPECT_EQ(pRelayName->nWidth, 1500);
    // A relay row has one cell fewer between name and mark, so the mark is at 2 and the qualifier
    // at 3. The qualifier cell is drawn even when its text is empty.
    EXPECT_EQ(pRelayName[2].nWidth, 500);
    EXPECT_EQ(pRelayName[3].sText, "");
}

// Rounding has to come first. 0.99999994 would otherwise split into 0 and a full hundred
// hundredths, and 20.15f, stored slightly below 20.15, would be cut to ".14". Trailing zeros are
// dropped (12.5 gives ".5") while a leading one stays (3.05 gives ".05").
TEST(TeamPointsText, RoundedToHundredthsBeforeSplitting) {
    struct {
        float fPoints;
        int nWhole;
        const char* szDecimals;
    } cases[] = {{12.5f, 12, ".5"},  {10.25f, 10, ".25"}, {7.0f, 7, ""},        {20.15f, 20, ".15"},
                 {1.0f / 3 + 1.0f / 3 + 1.0f / 3, 1, ""}, {0.99999994f, 1, ""}, {3.05f, 3, ".05"},
                 {0.0f, 0, ""}};
    for (const auto& c : cases) {
        // Starts at a value that no case expects, so the 0.0 case passes only if the function
        // really writes the whole part.
        int nWhole = -1;
        std::string sDecimals;
        SplitTeamPoints(c.fPoints, nWhole, sDecimals);
        EXPECT_EQ(nWhole, c.nWhole) << c.fPoints;
        EXPECT_EQ(sDecimals, c.szDecimals) << c.fPoints;
    }
}

TEST_F(PrintedReports, TeamTablesByScoringType) {
    // Varsity is added before Junior, yet the expected titles put Junior first, so the tables do
    // not follow the order of insertion.
    CDivision* pVarsity = AddDivision("Varsity");
    CDivision* pJunior = AddDivision("Junior");
    // A&M sorts before Lee Prep by name. Lee in first place below therefore shows ranking by
    // points.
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
            // Scoring comes after the rows and the complete flag are in place, since it works on
            // what the round holds at the time of the call. The table printing below relies on the
            // points it gives.
            ScoreRound(&m_db, pEvent->m_nId, 0, &m_lock);
        }
    // Type 0 prints no table, 1 one for each gender and a combined one, 2 a single table, 3 the
    // set of type 1 within each division, and 4 one for each division.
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
        // Only the scoring type changes between passes; the points from the four finals stay as
        // they are, so the same results are merely grouped differently.
        m_db.m_nScoringType = c.nType;
        CRecordingDoc& doc = NewDoc();
        // PrintTeamScores is given a page that is already open and divided into columns, unlike
        // the whole-report functions, which are called right after NewDoc.
        doc.StartPage(true);
        doc.SetColumns(3);
        PrintTeamScores(&m_db, doc, &m_lock);
        std::vector<std::string> aTitles;
        for (const auto& cell : doc.m_aCells)
            if (cell.sText.find("Team Scores") != std::string::npos) aTitles.push_back(cell.sText);
        EXPECT_EQ(aTitles, c.aTitles) << c.nType;
        // The single table takes in all four finals, hence "After 4 Events". The cells after the
        // place are the team name and then the right-aligned points.
        if (c.nType == 2) {
            EXPECT_NE(doc.Find("After 4 Events"), nullptr);
            const SRecordedCell* pFirst = doc.Find("1)  ");
            ASSERT_NE(pFirst, nullptr);
            EXPECT_EQ(pFirst[1].sText, "Lee Prep");
            EXPECT_EQ(pFirst[1].nWidth, 1550);
            EXPECT_EQ(pFirst[2].nAlign, kAlignRight);
        }
        // A table for one gender counts just that gender's two finals, one from each division.
        if (c.nType == 1) {
            EXPECT_NE(doc.Find("After 2 Events"), nullptr);
        }
    }
}

// ---- Label sheets.

TEST(LabelSheets, LabelsFillColumnsThenPages) {
    // Keys run from 31 down to 01, so the labels have to be sorted. Three columns of ten hold 30
    // labels, which pushes 31 onto page 2.
    std::vector<SLabel> aLabels;
    for (int i = 31; i >= 1; i--) {
        char szKey[8];
        snprintf(szKey, sizeof(szKey), "%02d", i);
        aLabels.push_back({szKey, {{szKey, 100, 1000, 50, kAlignLeft, nullptr}}});
    }
    CRecordingDoc doc;
    doc.StartDoc("%s", "");
    // Three columns, ten rows, 2750 from column to column, 1000 from row to row, then 200 and 500
    // as the grid's left and top offsets. The label's own 100 and 50 are added: "11" lands at x
    // 2750 + 200 + 100 = 3050, and "10", in row 9, at y -(9000 + 500) - 50 = -9550.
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
    // A grid without columns or without rows has no place for a label, so no page may be started
    // even though 31 labels are waiting.
    for (SLabelGrid empty : {SLabelGrid{0, 10}, SLabelGrid{3, 0}}) {
        CRecordingDoc none;
        PrintLabels(aLabels, none, empty);
        EXPECT_EQ(none.m_nPages, 0);
    }
}

TEST_F(PrintedReports, AthleteLabelBuildersPageWithoutDrawing) {
    CEvent* pEvent = AddEvent("100 Meters", "100", 2, ET_RUNNING);
    // Each athlete gets both a round row and an entry, so the same 31 serve both builders:
    // PrintAthleteLabels is given a round, while PrintAthleteEntryLabels takes no rounds.
    for (int i = 0; i < 31; i++) {
        CAthlete* p = AddAthlete("A", "B", 2, 0, std::to_string(i + 1).c_str());
        AddRow(pEvent, 0, p->m_nId);
        Enter(p, pEvent);
    }
    AddAthlete("No", "Bib", 2, 0, "x");
    for (int nKind = 0; nKind < 2; nKind++) {
        // A new recorder for each builder keeps the page and cell counts of the first out of the
        // second.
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

// ---- Meet program and team rosters.

#include "reports/meet_program.h"
#include "reports/team_rosters.h"

namespace {

class ProgramAndRosters : public PrintedReports {
protected:
    void SetUp() override {
        // Must be called explicitly, because this override replaces the base version. It creates
        // m_pLee, which the tests below use.
        PrintedReports::SetUp();
        m_db.m_nGenderWording = 0;  // "Women" and "Men"
    }
    // Texts of the cells, in order, that are not empty.
    static bool Has(const CRecordingDoc& doc, const std::string& s) { return doc.Find(s) != nullptr; }
    // The result refers to m_pDoc, so a further call to Program or NewDoc invalidates it.
    CRecordingDoc& Program(std::vector<SEventRound> aRounds) {
        CRecordingDoc& doc = NewDoc();
        PrintMeetProgram(&m_db, aRounds, doc, &m_lock);
        return doc;
    }
};

// The heading word depends on the event: "Section" for a running event with one round, "Heat" for
// one with a further round, and "Flight" for a field event.
TEST_F(ProgramAndRosters, ProgramHeadingsByKindAndRound) {
    CEvent* pFinal = AddEvent("100 Meters", "100", 2, ET_RUNNING);
    CEvent* pPrelims = AddEvent("200 Meters", "200", 2, ET_RUNNING, 2);
    CEvent* pField = AddEvent("Long Jump", "LJ", 1, ET_HORIZONTAL);
    pField->m_nMeasure = 1;
    for (CEvent* pEvent : {pFinal, pPrelims, pField}) {
        // Seeded rounds are printed from their rows, grouped by heat. The entry-list test below
        // leaves this flag off and adds entries instead of rows.
        pEvent->GetRound(0, &m_lock)->m_nStatus |= SRoundStatus::kSeeded;
        CAthlete* p = AddAthlete("Al", pEvent->m_szCode, 2, m_pLee->m_nId);
        // Heats count from zero: 0 here and 1 for Cy give "1 of 2" and "2 of 2", while Bo's -1
        // means no heat is assigned.
        AddRow(pEvent, 0, p->m_nId, CMark(), 0, 2)->m_markSeed = CMark(520, kMarkMetric);
        AddRow(pEvent, 0, AddAthlete("Bo", "NoHeat", 2)->m_nId, CMark(), -1, 0);
        AddRow(pEvent, 0, AddAthlete("Cy", "Second", 2)->m_nId, CMark(), 1, 4);
    }
    CRecordingDoc& doc = Program({{pFinal->m_nId, 0}, {pPrelims->m_nId, 0}, {pField->m_nId, 0}});
    for (const char* sz : {"Section 1 of 2", "Section 2 of 2", "Heat 1 of 2", "Heat 2 of 2", "Flight 2 of 2",
                           "Men's 100 Meters", "Timed Finals", "Women's Long Jump", "3) "})
        EXPECT_TRUE(Has(doc, sz)) << sz;
    // A row without a heat is listed under the first heading.
    const SRecordedCell* p1 = doc.Find("Section 1 of 2");
    const SRecordedCell* pNoHeat = doc.Find("Bo NoHeat");
    const SRecordedCell* p2 = doc.Find("Section 2 of 2");
    // Both pointers go into the same vector, so comparing them compares drawing order.
    EXPECT_LT(p1, pNoHeat);
    EXPECT_LT(pNoHeat, p2);
    // Field seed marks in the event's measure (English here).
    const SRecordedCell* pJump = doc.Find("Al LJ");
    ASSERT_NE(pJump, nullptr);
    // 520 hundredths of a metre are about 204.7 inches, that is 17 feet and a fraction of an inch.
    // Checking the start alone leaves the rest of the format open. The running event below shows
    // the same seed unconverted.
    EXPECT_EQ(pJump[4].sText.find("17"), 0u) << pJump[4].sText;
    EXPECT_EQ(doc.Find("Al 100")[4].sText, "5.20");
}

TEST_F(ProgramAndRosters, ProgramEntryListBibOffsetsAndRoomForTitles) {
    CEvent* pEvent = AddEvent("High Jump", "HJ", 1, ET_VERTICAL);
    CAthlete* pBib = AddAthlete("Ann", "Bib", 1, m_pLee->m_nId, "123");
    CopyFixedText(pBib->m_szYear, "Jr", sizeof(pBib->m_szYear));
    Enter(pBib, pEvent, CMark(150, kMarkMetric));
    Enter(AddAthlete("Bea", "Nobib", 1, 4242), pEvent);  // a team that is gone
    Enter(AddAthlete("Cat", "Scratched", 1), pEvent, CMark(), true);
    CRecordingDoc& doc = NewDoc();
    doc.StartPage(true);
    // A font has to be selected before the cursor is placed below, because the recorder's line
    // height is 0 without one.
    doc.SelectBodyFont();
    doc.SetColumns(3);
    // Nine lines left: the title goes to the next column.
    doc.m_nY = doc.m_nBottom + 10 * doc.m_nLineHeight;
    PrintProgramRound(&m_db, pEvent->m_nId, 0, doc, &m_lock);
    const SRecordedCell* pTitle = doc.Find("Women's High Jump");
    ASSERT_NE(pTitle, nullptr);
    EXPECT_EQ(pTitle->nX, 3000 + 50);
    const SRecordedCell* pNumber = doc.Find("123.");
    ASSERT_NE(pNumber, nullptr);
    EXPECT_EQ(pNumber->nX, 3050);
    EXPECT_EQ(pNumber->nAlign, kAlignRight);
    // A bib number takes 300 in front of the name, moving it from 3050 to 3350. Without a bib the
    // name starts at 3150 and is 150 wider.
    EXPECT_EQ(doc.Find("Ann Bib")->nX, 3350);
    EXPECT_EQ(doc.Find("Ann Bib")->nWidth, 950);
    EXPECT_EQ(doc.Find("Bea Nobib")->nX, 3150);
    EXPECT_EQ(doc.Find("Bea Nobib")->nWidth, 1100);
    EXPECT_EQ(doc.Find("Bea Nobib")[3].sText, "UNAT");
    EXPECT_EQ(doc.Find("Ann Bib")[2].sText, "Jr");
    EXPECT_EQ(doc.Find("Ann Bib")[4].sText, "1.50");
    EXPECT_FALSE(Has(doc, "Cat Scratched"));
}

// Four and eight legs are set four to a line, six legs three to a line. A line that is continued
// keeps its trailing comma and blank.
TEST_F(ProgramAndRosters, RelayLegsFourOrThreeALine) {
    for (int nLegs : {4, 6, 8}) {
        CEvent* pRelay = AddEvent("Relay", "R", 2, ET_RELAY);
        pRelay->m_nRelayLegs = nLegs;
        pRelay->GetRound(0, &m_lock)->m_nStatus |= SRoundStatus::kSeeded;
        std::vector<int> anMembers;
        for (int i = 0; i < nLegs; i++) {
            CAthlete* p = AddAthlete("L", std::to_string(i + 1).c_str(), 2, m_pLee->m_nId);
            // Only the first runner has a year, so one line shows names both with and without the
            // bracketed year.
            if (i == 0) CopyFixedText(p->m_szYear, "Sr", sizeof(p->m_szYear));
            anMembers.push_back(p->m_nId);
        }
        CRelayTeam* pTeam = AddRelayTeam(pRelay, m_pLee->m_nId, 'A');
        for (int i = 0; i < nLegs; i++) pTeam->m_anMembers[i] = anMembers[static_cast<size_t>(i)];
        AddRow(pRelay, 0, 0, CMark(), 0, 3, pTeam->m_nId);
        CRecordingDoc& doc = Program({{pRelay->m_nId, 0}});
        std::vector<std::string> aLines;
        // The lines of relay members are picked out by their font, the one of height 90.
        for (const auto& c : doc.m_aCells)
            if (c.sFont == "Times New Roman/90/400" && !c.sText.empty()) aLines.push_back(c.sText);
        std::vector<std::string> aWant;
        if (nLegs == 4) aWant = {"  L 1 (Sr), L 2, L 3, L 4"};
        if (nLegs == 6) aWant = {"  L 1 (Sr), L 2, L 3, ", "  L 4, L 5, L 6"};
        if (nLegs == 8) aWant = {"  L 1 (Sr), L 2, L 3, L 4, ", "  L 5, L 6, L 7, L 8"};
        EXPECT_EQ(aLines, aWant) << nLegs;
        EXPECT_TRUE(Has(doc, "Lee Prep A"));
        EXPECT_EQ(doc.Find("Lee Prep A")->nWidth, 1650);
    }
}

TEST_F(ProgramAndRosters, RosterFeesCountOnceAndHonourTheLimits) {
    // The charges expected below are 1.00 base, 2 x 10.00, 1 x 2.00 and 2 x 5.00, together 33.00.
    // That exceeds the maximum of 30.00, so the total is cut to $30.00.
    m_db.m_teamCost = {1.0f, 10.0f, 2.0f, 5.0f, 0.0f, 30.0f, 1};
    CEvent* pDash = AddEvent("100", "100", 0, ET_RUNNING);
    CEvent* pJump = AddEvent("Long Jump", "LJ", 0, ET_HORIZONTAL);
    CEvent* pRelay = AddEvent("4x100", "4x1", 2, ET_RELAY);
    CAthlete* pAnn = AddAthlete("Ann", "Able", 1, m_pLee->m_nId, "7");
    Enter(pAnn, pDash);
    // The scratched jump is listed with "SCR-" but not charged, which leaves Ann's dash as the one
    // entry at $2.00.
    Enter(pAnn, pJump, CMark(), true);
    CAthlete* pBo = AddAthlete("Bo", "Bell", 2, m_pLee->m_nId);
    // With nothing but a scratched entry, Bo is listed and counted in the summary, yet he is not
    // one of the two athletes charged; those are Ann and Cal.
    Enter(pBo, pDash, CMark(), true);
    CAthlete* pCal = AddAthlete("Cal", "Cole", 2, m_pLee->m_nId);
    // Aardvark sorts first, so a listing that stopped at him would lose everyone after him.
    CAthlete* pOdd = AddAthlete("Odd", "Aardvark", 0, m_pLee->m_nId);  // neither gender
    Enter(pOdd, pDash);
    // Cal has no entry of his own; the relay alone makes him a charged athlete. He is the second
    // leg of team A, hence "A2-4x100". The lead runner has no team and does not count for Lee.
    AddRelayTeam(pRelay, m_pLee->m_nId, 'A', 0, {AddAthlete("X", "Lead", 2)->m_nId, pCal->m_nId});
    // Repeats letter A, so three relay teams are added but just two are charged and counted.
    AddRelayTeam(pRelay, m_pLee->m_nId, 'A', 1);
    AddRelayTeam(pRelay, m_pLee->m_nId, 'B');
    CRecordingDoc& doc = NewDoc();
    PrintTeamRosters(&m_db, {4242, m_pLee->m_nId}, doc, &m_lock);
    EXPECT_EQ(doc.m_nPages, 1);  // the unknown team prints nothing
    std::vector<std::string> aTexts = doc.Texts();
    // Gives the position of the first match, or aTexts.size() when the text is absent. Below,
    // "less than size" therefore means printed and "equal to size" means not printed.
    auto Index = [&](const std::string& s) {
        return std::find(aTexts.begin(), aTexts.end(), s) - aTexts.begin();
    };
    // The summary counts scratches: three athletes (Ann, Bo, Cal) and three entries, two of Ann's
    // and one of Bo's. "1 in 2 Relays" is Cal against the two relays.
    for (const char* sz : {"Lee Prep Team Roster", "Women", "Men", "Able, Ann", "100", "SCR-Long Jump", "SCR-100",
                           "A2-4x100", "Base Fee", "$1.00", "Athlete Fee", "   (2 @ $10.00)", "$20.00",
                           "   (1 @ $2.00)", "   (2 @ $5.00)", "$10.00", "Maxamum Fee Reached", "$30.00", "Total",
                           "  3 (1 Women and 2 Mens)", "  3 (2 Womens and 1 Men)", "  1 in 2 Relays"})
        EXPECT_LT(Index(sz), static_cast<long>(aTexts.size())) << sz;
    // The athlete of neither gender is not listed and keeps nobody out.
    EXPECT_EQ(Index("Aardvark, Odd"), static_cast<long>(aTexts.size()));
    EXPECT_LT(Index("Able, Ann"), Index("Bell, Bo"));
    EXPECT_LT(Index("Bell, Bo"), Index("Cole, Cal"));
    EXPECT_EQ(Index("Minamum Fee Applied"), static_cast<long>(aTexts.size()));
    // Men start a new column; the summary box spans the page's middle.
    EXPECT_EQ(doc.Find("Men")->nX, 500 + 1875);
    const SRecordedCell* pSummary = doc.Find("Athletes:");
    EXPECT_EQ(pSummary->nX, 500 + 1500);
    // The box is made of cell borders: the first label carries its top left corner and the last
    // label its bottom left.
    EXPECT_EQ(pSummary->nBorder, kBorderLeft | kBorderTop);
    EXPECT_EQ(doc.Find("Relay Participations:")->nBorder, kBorderLeft | kBorderBottom);
}

TEST_F(ProgramAndRosters, RosterMinimumFeeAndYouthWords) {
    // With all fees at zero, the minimum of 50.00 alone makes up the total.
    m_db.m_teamCost = {0.0f, 0.0f, 0.0f, 0.0f, 50.0f, 0.0f, 0};
    m_db.m_nGenderWording = 1;
    CEvent* pDash = AddEvent("100", "100", 1, ET_RUNNING);
    Enter(AddAthlete("Ann", "Able", 1, m_pLee->m_nId), pDash);
    CRecordingDoc& doc = NewDoc();
    PrintTeamRoster(&m_db, m_pLee->m_nId, doc, &m_lock);
    // "Boys" is expected although the team has just one girl, so a heading does not depend on
    // having athletes below it. The relay line is likewise printed with zero counts.
    for (const char* sz : {"Girls", "Boys", "Minamum Fee Applied", "$50.00", "Total", "  0 in 0 Relays"})
        EXPECT_TRUE(Has(doc, sz)) << sz;
    EXPECT_EQ(doc.Find("Minamum Fee Applied")[1].sText, "$50.00");
    // No fee and no minimum: no cost block.
    m_db.m_teamCost = {};
    // The earlier doc is destroyed by this call; only plain may be used from here on.
    CRecordingDoc& plain = NewDoc();
    PrintTeamRoster(&m_db, m_pLee->m_nId, plain, &m_lock);
    EXPECT_FALSE(Has(plain, "Cost"));
    EXPECT_TRUE(Has(plain, "Athletes:"));
}

}  // namespace
