// The round sheets on a recording document: which sheet a round gets, the
// heats with their lanes, relay legs, flights with their rows and pages.
#include "reports/round_sheets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/database.h"
#include "reports/recording_doc.h"

namespace {

// Builds a small meet and prints one round at a time onto a document that records cells instead of
// drawing them. The tests then look cells up by text and read their neighbours by position, so the
// order in which a sheet writes its cells is part of what they check.
class RoundSheets : public ::testing::Test {
protected:
    void SetUp() override {
        CopyFixedText(m_db.m_szName, "Sheet Meet", sizeof(m_db.m_szName));
        CTeam unattached;
        CopyFixedText(unattached.m_szName, "Unattached", sizeof(unattached.m_szName));
        CopyFixedText(unattached.m_szAbbrev, "UNAT", sizeof(unattached.m_szAbbrev));
        CTeam team;
        CopyFixedText(team.m_szName, "A&M Prep", sizeof(team.m_szName));
        CopyFixedText(team.m_szAbbrev, "A&M", sizeof(team.m_szAbbrev));
        m_nTeam = m_db.AddTeam(team, &m_lock)->m_nId;
    }

    // Hands back the id, since PrintRoundSheet finds its event by id. The new event already has a
    // round 0, which AddRow and the tests use without making it.
    int AddEvent(int nType, int nLanes = 8, int nLegs = 4) {
        CEvent event;
        CopyFixedText(event.m_szName, "Test Event", sizeof(event.m_szName));
        event.m_nGender = 1;
        event.m_nType = nType;
        event.m_nLanes = nLanes;
        event.m_nRelayLegs = nLegs;
        return m_db.AddEvent(event, &m_lock)->m_nId;
    }
    int AddAthlete(const char* szFirst, const char* szLast, int nTeam, const char* szBib = "") {
        CAthlete athlete;
        CopyFixedText(athlete.m_szFirstName, szFirst, sizeof(athlete.m_szFirstName));
        CopyFixedText(athlete.m_szLastName, szLast, sizeof(athlete.m_szLastName));
        CopyFixedText(athlete.m_szBib, szBib, sizeof(athlete.m_szBib));
        athlete.m_nTeamId = nTeam;
        return m_db.AddAthlete(athlete, &m_lock)->m_nId;
    }
    // Heat and lane count from 0 and the sheets print them one higher: lane 3 shows as "4)". The
    // pointer is to the stored row, so a caller can add marks to it afterwards and see what
    // printing did to it.
    CResult* AddRow(int nEventId, int nHeat, int nLane, int nAthlete, int nRelay = 0) {
        CResult row;
        row.m_nHeat = nHeat;
        row.m_nLane = nLane;
        row.m_nAthleteId = nAthlete;
        row.m_nRelayTeamId = nRelay;
        return m_db.GetEvent(nEventId, &m_lock)->GetRound(0, &m_lock)->m_aResults.Add(row, &m_lock);
    }
    // Each call makes a new document and destroys the last one, so a reference or cell pointer
    // from an earlier Print must not be used after the next.
    CRecordingDoc& Print(int nEventId, int nRound = 0) {
        m_doc = std::make_unique<CRecordingDoc>();
        m_doc->StartDoc("%s", "");
        PrintRoundSheet(&m_db, nEventId, nRound, *m_doc, &m_lock);
        return *m_doc;
    }
    static bool Has(const CRecordingDoc& doc, const std::string& s) { return doc.Find(s) != nullptr; }

    CLock m_lock;
    CDatabase m_db;
    int m_nTeam = 0;
    std::unique_ptr<CRecordingDoc> m_doc;
};

// The table fixes the order of the checks: running comes before relay, and vertical before
// horizontal. A combined event takes its sheet from the round's part type, but only if no bit of
// its own decides first: horizontal with combined and part type 0 still gets the horizontal sheet,
// while combined alone with part type 0 gets none.
TEST_F(RoundSheets, TheFirstTypeBitChoosesTheSheet) {
    const struct {
        int nType;
        int nPartType;  // of round 0, for a combined event
        const char* szSheet;
    } aCases[] = {
        {ET_RUNNING, 0, "track"},
        {ET_RUNNING | ET_RELAY, 0, "track"},
        {ET_RELAY, 0, "relay"},
        {ET_VERTICAL, 0, "vertical"},
        {ET_VERTICAL | ET_HORIZONTAL, 0, "vertical"},
        {ET_HORIZONTAL, 0, "horizontal"},
        {ET_HORIZONTAL | ET_COMBINED, 0, "horizontal"},
        {ET_COMBINED, ET_HORIZONTAL, "horizontal"},
        {ET_COMBINED, ET_RUNNING | ET_HORIZONTAL, "track"},
        {ET_COMBINED, ET_RELAY, "relay"},
        {ET_COMBINED, ET_VERTICAL, "vertical"},
        {ET_COMBINED, 0, "none"},
        {ET_CROSS_COUNTRY, 0, "none"},
        {0, 0, "none"},
    };
    for (const auto& c : aCases) {
        const int nEvent = AddEvent(c.nType);
        m_db.GetEvent(nEvent, &m_lock)->GetRound(0, &m_lock)->m_nPartType = c.nPartType;
        CRecordingDoc& doc = Print(nEvent);
        std::string sSheet = "none";
        // Field sheets are known by their legend line. Track and relay sheets share the heading
        // text, so the width of that cell tells them apart, 2250 against 3500; another width gives
        // "heat?", which no case expects and so fails.
        if (Has(doc, "O-Make     X-Miss     P-Pass"))
            sSheet = "vertical";
        else if (Has(doc, "Distance     F-Foul     P-Pass"))
            sSheet = "horizontal";
        else if (const SRecordedCell* p = doc.Find("Heat 1 of 1"))
            sSheet = p->nWidth == 2250 ? "track" : p->nWidth == 3500 ? "relay" : "heat?";
        EXPECT_EQ(sSheet, c.szSheet) << "type " << c.nType << " part " << c.nPartType;
        // A round without a sheet must not even start a page, or a blank one would come out.
        EXPECT_EQ(doc.m_nPages, sSheet == "none" ? 0 : 1);
    }
}

TEST_F(RoundSheets, NoPageForAMissingEventOrRound) {
    const int nEvent = AddEvent(ET_RUNNING);
    const int nCombined = AddEvent(ET_COMBINED);
    // The cases cover a round past the last, a negative round, and event ids that are unknown,
    // zero or negative. None may start a page or write a cell.
    const struct {
        int nEvent;
        int nRound;
    } aCases[] = {{nEvent, 1}, {nEvent, -1}, {nCombined, 1}, {99999, 0}, {0, 0}, {-3, 0}};
    for (const auto& c : aCases) {
        CRecordingDoc& doc = Print(c.nEvent, c.nRound);
        EXPECT_EQ(doc.m_nPages, 0) << c.nEvent << "/" << c.nRound;
        EXPECT_TRUE(doc.m_aCells.empty());
    }
    CRecordingDoc doc;
    // A null database is accepted and prints nothing.
    PrintRoundSheet(nullptr, nEvent, 0, doc, &m_lock);
    EXPECT_EQ(doc.m_nPages, 0);
}

TEST_F(RoundSheets, TrackHeatSheetPrintsOccupiedLanesOfEveryHeat) {
    const int nEvent = AddEvent(ET_RUNNING);
    AddRow(nEvent, 0, 0, AddAthlete("First", "Last", m_nTeam))->m_markSeed = CMark(125000, kMarkTime, 2);
    // Team 0 and the unknown team 77 both print as UNAT.
    AddRow(nEvent, 0, 3, AddAthlete("Cy", "O'Brien", 0));
    AddRow(nEvent, 0, 5, AddAthlete("No", "Team", 77));
    AddRow(nEvent, 0, 6, 4444);  // the athlete is gone: the lane prints nothing
    // Beyond the lane count: printed all the same.
    AddRow(nEvent, 1, 9, AddAthlete("Jos\xe9", "Far", m_nTeam));
    CRecordingDoc& doc = Print(nEvent);
    const std::vector<std::string> aTexts = doc.Texts();
    const std::vector<std::string> aWant = {"Sheet Meet",
                                            " - , ",
                                            "Women's Test Event Timed Finals",
                                            "Heat 1 of 2",
                                            "1) First Last",
                                            "A&M",
                                            "12.50",
                                            "4) Cy O'Brien",
                                            "UNAT",
                                            "6) No Team",
                                            "UNAT",
                                            "Heat 2 of 2",
                                            "10) Jos\xe9 Far",
                                            "A&M"};
    std::vector<std::string> aGot;
    // The footer is left out, so that what remains is the heading and the heats.
    for (const auto& s : aTexts)
        if (s != doc.m_szFooter) aGot.push_back(s);
    ASSERT_GE(aGot.size(), 3u);
    // The comparison begins at the fourth text, the first heat heading. The exact list also proves
    // that empty lanes and the lane of the missing athlete leave no cell behind.
    EXPECT_EQ(std::vector<std::string>(aGot.begin() + 3, aGot.end()),
              std::vector<std::string>(aWant.begin() + 3, aWant.end()));
    EXPECT_EQ(aGot[0], "Sheet Meet");

    const SRecordedCell* pLane = doc.Find("1) First Last");
    ASSERT_NE(pLane, nullptr);
    EXPECT_EQ(pLane->nWidth, 2250);
    EXPECT_EQ(pLane->nBorder, kBorderTop);
    EXPECT_EQ(pLane->sFont, "body/160/400");
    EXPECT_EQ(pLane->nLineHeight, 200);
    const SRecordedCell* pSeed = doc.Find("12.50");
    EXPECT_EQ(pSeed->nWidth, 750);
    EXPECT_EQ(pSeed->nAlign, kAlignRight);
    // The write-in line right after the seed mark.
    const SRecordedCell& line = *(pSeed + 1);
    EXPECT_EQ(line.nWidth, 2500 - 1500);
    EXPECT_EQ(line.nBorder, kBorderLightBottom);
    EXPECT_EQ(doc.Find("Heat 1 of 2")->sFont, "body/160/700");
    // The sheet closes its own last page; the caller doesn't have to.
    EXPECT_EQ(doc.m_aLog.back(), "EndPage");
}

TEST_F(RoundSheets, HeatsKeepTogetherInColumnsAndPages) {
    const int nEvent = AddEvent(ET_RUNNING);
    const int nAthlete = AddAthlete("A", "B", m_nTeam);
    // Fourteen full heats are 112 lane lines, enough to fill the columns of one page and run on to
    // a second.
    for (int h = 0; h < 14; ++h)
        for (int l = 0; l < 8; ++l) AddRow(nEvent, h, l, nAthlete);
    CRecordingDoc& doc = Print(nEvent);
    EXPECT_GE(doc.m_nPages, 2);
    int nColumnsSeen = 0;
    for (int h = 0; h < 14; ++h) {
        char sz[32];
        snprintf(sz, sizeof(sz), "Heat %d of 14", h + 1);
        const SRecordedCell* p = doc.Find(sz);
        ASSERT_NE(p, nullptr) << sz;
        // The column had room for ten lines when the heat began.
        EXPECT_GT(p->nY + 200, 11 * 200 - 10500) << sz;
        // Columns start at x 500, 3000 and 5500, so the distance from 500 is a multiple of 2500,
        // and dividing by it gives column 1, 2 or 3.
        EXPECT_EQ((p->nX - 500 - 0) % 2500, 0) << sz;
        nColumnsSeen = std::max(nColumnsSeen, (p->nX - 500) / 2500 + 1);
    }
    EXPECT_EQ(nColumnsSeen, 3);
}

TEST_F(RoundSheets, RelaySheetListsTeamLetterAndLegs) {
    const int nEvent = AddEvent(ET_RELAY, 8, 4);
    const int a1 = AddAthlete("Ann", "O'Brien", m_nTeam);
    const int a2 = AddAthlete("Bea", "Lee", m_nTeam);
    CRelayTeam relay;
    relay.m_nTeamId = m_nTeam;
    relay.m_nEventId = nEvent;
    relay.m_cLetter = 'A';
    // Of the four legs, the first and third have athletes, the second names one that doesn't
    // exist, and the fourth is unset. The expected line "Ann O'Brien, Bea Lee" shows that the gaps
    // leave no stray separator. The entry at index 4 would be a fifth leg and must not print.
    relay.m_anMembers[0] = a1;
    relay.m_anMembers[1] = 9999;  // a missing athlete is left out
    relay.m_anMembers[2] = a2;
    relay.m_anMembers[4] = a1;  // beyond the event's legs
    const int nRelay = m_db.AddRelayTeam(relay, &m_lock)->m_nId;
    CRelayTeam lost;
    lost.m_nTeamId = 555;
    lost.m_nEventId = nEvent;
    lost.m_cLetter = 'B';
    const int nLost = m_db.AddRelayTeam(lost, &m_lock)->m_nId;
    AddRow(nEvent, 0, 1, 0, nRelay);
    AddRow(nEvent, 0, 2, 0, nLost);
    AddRow(nEvent, 0, 3, 0, 8888);  // the relay team is gone
    CRecordingDoc& doc = Print(nEvent);
    const SRecordedCell* p = doc.Find("2) A&M Prep A");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nWidth, 3500);
    // Cells are recorded in the order written, so the one after the team name is its legs line,
    // which begins with two spaces.
    EXPECT_EQ(p[1].sText, "  Ann O'Brien, Bea Lee");
    const SRecordedCell* q = doc.Find("3) Unattached B");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q[1].sText, "") << "no member athletes: an empty legs line";
    // Lane index 3 would print as "4)"; with its relay team gone, nothing is written for it.
    EXPECT_EQ(doc.Find("4) ", 0), nullptr);
}

TEST_F(RoundSheets, RelayLegsAreBoundedByEightAndTheLineLength) {
    // The legs count is larger than the member array, so the sheet has to stop at the array's end
    // and not trust the event.
    const int nEvent = AddEvent(ET_RELAY, 8, 40);  // a damaged legs count
    // Each leg takes 31 + 1 + 31 characters and a two-character separator, 65 in all. After the
    // two leading spaces, three legs reach 197 and a fourth would reach 262, so the cut at 255
    // falls inside the fourth.
    std::string sLong(31, 'x');
    CRelayTeam relay;
    relay.m_nTeamId = m_nTeam;
    relay.m_nEventId = nEvent;
    relay.m_cLetter = 'A';
    for (int i = 0; i < CRelayTeam::kMaxMembers; ++i)
        relay.m_anMembers[i] = AddAthlete(sLong.c_str(), sLong.c_str(), m_nTeam);
    AddRow(nEvent, 0, 0, 0, m_db.AddRelayTeam(relay, &m_lock)->m_nId);
    CRecordingDoc& doc = Print(nEvent);
    const SRecordedCell* p = doc.Find("1) A&M Prep A");
    ASSERT_NE(p, nullptr);
    // Eight legs of 65 characters and their separators, cut to the 255 a
    // cell text holds.
    EXPECT_EQ(p[1].sText.size(), 255u);
    // Searching backwards from position 0 can only match at the start, so this checks the
    // beginning of the line.
    EXPECT_EQ(p[1].sText.rfind("  " + sLong + " " + sLong + ", ", 0), 0u);
}

TEST_F(RoundSheets, HorizontalFlightSheet) {
    const int nEvent = AddEvent(ET_HORIZONTAL, 8);
    CResult* pRow = AddRow(nEvent, 0, 0, AddAthlete("Ann", "O'Brien", m_nTeam, "101"));
    // Field marks are in centimetres, so 520 prints as 5.20; the attempt of -2 below prints as
    // FOUL.
    pRow->m_markSeed = CMark(520, kMarkMetric);
    pRow->m_aAttempts.Add(CMark(510, kMarkMetric), &m_lock);
    pRow->m_aAttempts.Add(CMark(-2, kMarkMetric), &m_lock);
    // Leaves position 2 without an athlete. A field sheet still prints its number, so "2)" is
    // expected on its own, unlike an empty lane on a track sheet.
    AddRow(nEvent, 0, 2, AddAthlete("Cy", "Day", 0));
    CRecordingDoc& doc = Print(nEvent);
    EXPECT_EQ(doc.m_nPages, 1);
    for (const char* sz : {"EVENT #",
                           "Flight 1 of 1",
                           "Attempt 1",
                           "Attempt 6",
                           "Best",
                           "Place",
                           "1) Ann O'Brien",
                           "A&M",
                           "101",
                           "5.20",
                           "5.10",
                           "FOUL",
                           "2)",
                           "3) Cy Day",
                           "UNAT",
                           "8)",
                           "Official's Name",
                           "Time Event",
                           "Official's Signature",
                           "Completed"}) {
        bool bFound = false;
        // Only the start of a cell is compared, so a label may be followed by more text.
        for (const auto& s : doc.Texts()) bFound = bFound || s.rfind(sz, 0) == 0;
        EXPECT_TRUE(bFound) << sz;
    }
    EXPECT_FALSE(Has(doc, "9)"));
    // Printing reads attempts 1 to 6: the row now holds six.
    EXPECT_EQ(pRow->m_aAttempts.GetSize(), 6);
    // The heading's made font is deleted after the body font is selected.
    EXPECT_NE(std::find(doc.m_aLog.begin(), doc.m_aLog.end(), "CreateFont Times New Roman"),
              doc.m_aLog.end());
    EXPECT_NE(std::find(doc.m_aLog.begin(), doc.m_aLog.end(), "DeleteFont"), doc.m_aLog.end());
    EXPECT_EQ(doc.Find("Attempt 1")->sFont, "Times New Roman/140/700");
    EXPECT_EQ(doc.Find("Attempt 1")->nBorder, kBorderLeft | kBorderTop);
    EXPECT_EQ(doc.Find("Place")->nBorder, kBorderLeft | kBorderRight | kBorderTop);
    // Attempts 1-3, an empty fourth column, then 4-6.
    const SRecordedCell* pFirst = doc.Find("5.10");
    // From the first attempt on, the cells are 5.10, FOUL, the unused third attempt and then the
    // empty fourth column, so index 3 is that gap.
    EXPECT_EQ(pFirst[1].sText, "FOUL");
    EXPECT_EQ(pFirst[3].sText, "");
    EXPECT_EQ(pFirst->nWidth, 570);
    // The sheet ends as its last drawing set it.
    EXPECT_EQ(doc.m_nBorder, kBorderBottom);
    EXPECT_EQ(doc.m_dScale, 1.25);
}

TEST_F(RoundSheets, FlightsPrintAsManyPagesAsTheFullestNeeds) {
    const int nEvent = AddEvent(ET_VERTICAL, 8);
    AddRow(nEvent, 0, 0, AddAthlete("Ann", "Lee", m_nTeam));
    // Index 20 is position 21 in an event of eight lanes. It makes flight 1 need a second page,
    // and flight 2 gets two as well although it holds one athlete: two flights of two pages make
    // the four expected.
    AddRow(nEvent, 0, 20, AddAthlete("Far", "Out", m_nTeam));  // beyond the lanes
    AddRow(nEvent, 1, 1, AddAthlete("Bo", "Ray", m_nTeam));
    CRecordingDoc& doc = Print(nEvent);
    EXPECT_EQ(doc.m_nPages, 4);
    for (const char* sz :
         {"Flight 1 of 2 (Page 1 of 2)", "Flight 1 of 2 (Page 2 of 2)", "Flight 2 of 2 (Page 1 of 2)",
          "Flight 2 of 2 (Page 2 of 2)", "21) Far Out", "20)", "9)", "2) Bo Ray"})
        EXPECT_TRUE(Has(doc, sz)) << sz;
    // The second flight numbers only its lanes: rows from 9 on are blank.
    const SRecordedCell* pFlight2 = doc.Find("Flight 2 of 2 (Page 1 of 2)");
    // Turns the cell pointer into an index so that the searches below start at flight 2. Flight 1
    // prints "9)" as well, and a search from the beginning would find that one.
    const size_t nFrom = static_cast<size_t>(pFlight2 - doc.m_aCells.data());
    EXPECT_NE(doc.Find("8)", nFrom), nullptr);
    EXPECT_EQ(doc.Find("9)", nFrom), nullptr);
    // Three boxes per attempt column on the second line of a row.
    const SRecordedCell* pName = doc.Find("1) Ann Lee");
    int nBoxes = 0;
    // Walks on from the name until a cell lies more than one line of 200 below it, which takes in
    // both lines of the row. The boxes are known by their width of 190, and 21 of them at three to
    // a column make seven columns.
    for (const SRecordedCell* p = pName;
         p < doc.m_aCells.data() + doc.m_aCells.size() && p->nY >= pName->nY - 200; ++p)
        nBoxes += p->nWidth == 190 ? 1 : 0;
    EXPECT_EQ(nBoxes, 21);
}

TEST_F(RoundSheets, AnUnseededFieldRoundPrintsOneEmptyFlight) {
    // With no rows there is no heat to count, yet one flight is printed with a numbered line for
    // each of the three lanes, ready to be filled in by hand.
    const int nEvent = AddEvent(ET_HORIZONTAL, 3);
    CRecordingDoc& doc = Print(nEvent);
    EXPECT_EQ(doc.m_nPages, 1);
    EXPECT_TRUE(Has(doc, "Flight 1 of 1"));
    EXPECT_TRUE(Has(doc, "1)"));
    EXPECT_TRUE(Has(doc, "3)"));
    EXPECT_FALSE(Has(doc, "4)"));
}

}  // namespace

// A page writes the sheets in a shared hold.  A field row's missing attempt
// slots are made once, in an exclusive run; after that the sheet only reads.
TEST(RoundSheetsShared, MissingAttemptSlotsAreMadeOnceExclusively) {
    CDatabase db;
    int nEvent = 0;
    CResult* pRow = nullptr;
    {
        // The block ends this lock before the shared runs below begin; the row pointer stays
        // usable because the database outlives the block.
        CLock lock;
        CEvent event;
        CopyFixedText(event.m_szName, "Long Jump", sizeof(event.m_szName));
        event.m_nType = ET_HORIZONTAL;
        event.m_nLanes = 8;
        nEvent = db.AddEvent(event, &lock)->m_nId;
        CAthlete athlete;
        CopyFixedText(athlete.m_szLastName, "O'Brien", sizeof(athlete.m_szLastName));
        CResult row;
        row.m_nHeat = 0;  // flight 1, position 1
        row.m_nLane = 0;
        row.m_nAthleteId = db.AddAthlete(athlete, &lock)->m_nId;
        pRow = db.GetEvent(nEvent, &lock)->GetRound(0, &lock)->m_aResults.Add(row, &lock);
    }
    // Prints the sheet once through RunSharedOrRetry and returns how often the body ran, which
    // shows whether the shared run was enough.
    auto runs = [&] {
        int nRuns = 0;
        RunSharedOrRetry(
            [&] {
                ++nRuns;
                CLock lock(nullptr, -1, ELockMode::kShared);
                lock.DeclareReadOnly();  // as a page's hold is
                // The document is made inside the body, so a run that is given up leaves none of
                // its cells to the next.
                CRecordingDoc doc;
                doc.StartDoc("%s", "");
                PrintRoundSheet(&db, nEvent, 0, doc, &lock);
            },
            [] {});
        return nRuns;
    };
    // The row starts without attempts. The shared run meets the missing slots and is given up, and
    // the second run makes them and prints, so the count is 2.
    EXPECT_EQ(runs(), 2);
    EXPECT_GE(pRow->m_aAttempts.GetSize(), 6);
    // All six slots are there now, so the same print gets by with reading and finishes in its
    // first, shared run.
    EXPECT_EQ(runs(), 1);
}
