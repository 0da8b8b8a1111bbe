// The seeding page's stored settings as checked boxes, its relay and
// sectioned forms, and the two previews over a meet's own lane table.
#include "pages/operations/seedevent.h"

#include <climits>

#include "web/pagefixture.h"

// Passes query strings to the seeding handlers through the fixture's Run and compares the returned
// text, the events held in m_db and the counters in m_app. Page fetches the form and Checked looks
// in it for one exact run of attributes, so changed quoting or attribute order fails a test just
// as a wrong value does. The form tests write fields on the stored objects and fetch again, while
// the submit test posts and reads those fields back. Its cases share one event, so what an
// accepted or refused post leaves behind is the starting point of the next.
class SeedEventTest : public CPageFixture {
protected:
    // The round goes in as a zero-based index, not as the round's stored number.
    std::string Page(const CEvent* pEvent, int nRound) {
        return Run(OnGetSeedEvent,
                   ("eventid=" + std::to_string(pEvent->m_nId) + "&roundid=" + std::to_string(nRound)).c_str());
    }
    // The quote after the number keeps position 1 from matching 10. False covers a box that is
    // missing as well as one that is unchecked.
    static bool Checked(const std::string& sPage, const char* szName, int nPosition) {
        return sPage.find("name=\"" + std::string(szName) + "\" value=\"" + std::to_string(nPosition) +
                          "\" checked") != std::string::npos;
    }
};

TEST_F(SeedEventTest, StoredSettingsCheckTheirBoxes) {
    CEvent* pDash = AddEvent("100 Meter Dash", "100", 2, ET_RUNNING, 2);
    CRound* pRound = pDash->GetRound(0, &m_lock);
    // Stored heat order -> checked "to" position; within order -> position.
    const struct {
        // Heat orders 3, 2, 1 and 4 map to positions 0, 1, 2 and 3; the unknown codes 0 and 9 fall
        // back to position 1. Within-heat orders 3, 2 and 1 map to 0, 1 and 2, and 0, 7 and -2
        // fall back to 0. Of the maximum values tried, only 1 ticks the box: 2 and -1 leave it
        // clear.
        int nHeatOrder, nTo, nInHeat, nWithin, nMaxFast;
        bool bMax;
    } aCases[] = {
        {3, 0, 3, 0, 1, true},   {2, 1, 2, 1, 0, false}, {1, 2, 1, 2, 2, false},
        {4, 3, 0, 0, 1, true},   {0, 1, 7, 0, -1, false}, {9, 1, -2, 0, 0, false},
    };
    for (const auto& c : aCases) {
        pRound->m_nHeatOrder = c.nHeatOrder;
        pRound->m_nInHeatOrder = c.nInHeat;
        pRound->m_nMaxFast = c.nMaxFast;
        const std::string sPage = Page(pDash, 0);
        // Each position is compared, not just the expected one, so a second checked box in the
        // same group also fails.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Checked(sPage, "to", i), i == c.nTo) << c.nHeatOrder << " " << i;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Checked(sPage, "within", i), i == c.nWithin) << c.nInHeat << " " << i;
        EXPECT_EQ(sPage.find("name=\"max\" checked") != std::string::npos, c.bMax) << c.nMaxFast;
    }
    // Lane type 1 checks "Lanes"; a later round has no Serpentine and no
    // Scratch Pad.
    const std::string sSecond = Page(pDash, 1);
    EXPECT_TRUE(Checked(sSecond, "laneType", 1));
    EXPECT_EQ(sSecond.find("Serpentine"), std::string::npos);
    EXPECT_EQ(sSecond.find("Scratch Pad"), std::string::npos);
    EXPECT_NE(sSecond.find("Combine Seeding"), std::string::npos);
    // The event has rounds 0 and 1, so index 2 is one past the end and yields an empty page.
    EXPECT_EQ(Run(OnGetSeedEvent, ("eventid=" + std::to_string(pDash->m_nId) + "&roundid=2").c_str()), "");
    // Showing the form, even over out-of-range settings, must not mark the meet as changed.
    EXPECT_EQ(m_app.m_nModified, 0);
}

TEST_F(SeedEventTest, RelaysHostsAndMissingCompetitors) {
    CTeam* pTeam = AddTeam("O'Brien <Prep>");
    CEvent* pRelay = AddEvent("4x100 Meter Relay", "4x100", 1, ET_RELAY);
    CRelayTeam* pA = AddRelayTeam(pRelay, pTeam->m_nId, 'A');
    pA->m_entry.m_nEventId = pRelay->m_nId;
    // Marks count ten-thousandths of a second: 500000 is the 50.00 looked for below.
    pA->m_entry.m_markSeed = Time(500000);
    const std::string sPage = Page(pRelay, 0);
    EXPECT_NE(sPage.find("EditRelayTeam.html?relayteamid=" + std::to_string(pA->m_nId)), std::string::npos);
    EXPECT_NE(sPage.find("O&#39;Brien &lt;Prep&gt; A"), std::string::npos);
    EXPECT_NE(sPage.find("50.00"), std::string::npos);

    // A combined-seeding host offers no "Combine Seeding"; an entry whose
    // athlete is gone is left out of the list.
    CEvent* pMile = AddEvent("Mile Run", "1600", 2, ET_RUNNING);
    CAthlete* pAnn = AddAthlete("Ann", "Lee", 2);
    CAthlete* pBo = AddAthlete("Bo", "Ray", 2);
    Enter(pAnn, pMile, Time(3000000));
    // The entry stays on the event but now points at an athlete id that was not added. The exact
    // "[id]" match below then proves that Ann is the whole list.
    Enter(pBo, pMile, Time(3100000))->m_nOwnerId = 424242;
    pMile->m_bCombinedHost = 1;
    const std::string sMile = Page(pMile, 0);
    EXPECT_EQ(sMile.find("Combine Seeding"), std::string::npos);
    EXPECT_NE(sMile.find("var szIds = \"[" + std::to_string(pAnn->m_nId) + "]\""), std::string::npos);
}

TEST_F(SeedEventTest, SectionedRaceShowsGenderAndEventName) {
    // The race has two rounds and is asked for index 5. An event that is not sectioned answers
    // such an index with an empty page; here the request is served as round 0.
    CEvent* pRace = AddEvent("3200 Meter Run", "3200", 1, ET_RUNNING | ET_SECTIONED, 2);
    // Any round index shows round 0.
    const std::string sPage = Page(pRace, 5);
    EXPECT_NE(sPage.find("Girl&#39;s 3200 Meter Run <img"), std::string::npos);
    EXPECT_NE(sPage.find("var bSectioned = true;"), std::string::npos);
    EXPECT_NE(sPage.find("var nRoundId = 0;"), std::string::npos);
}

TEST_F(SeedEventTest, PreviewsFollowTheMeet) {
    // The lane preview reads the meet's own table.
    for (int i = 0; i < 4; ++i) m_db.m_aanLaneOrder[3][i] = 3 - i;
    // Row 3 holds the order for four lanes. Stored lanes are zero-based and print one higher,
    // padded to four digits: 3, 2, 1, 0 becomes 0004 0003 0002 0001.
    EXPECT_EQ(Run(OnGetLanePrefs, "lanes=4"), "0004000300020001");
    // A stored lane outside the table's lanes (a damaged file) reads as the
    // position itself, however large.
    m_db.m_aanLaneOrder[3][1] = INT_MAX;
    m_db.m_aanLaneOrder[3][2] = -5;
    m_db.m_aanLaneOrder[3][3] = 20;
    // Position 0 still holds lane 3 and prints 0004. Positions 1 to 3 fall back to themselves and
    // print 0002, 0003 and 0004, so a lane may appear twice. Adding one to INT_MAX before the
    // range check would overflow.
    EXPECT_EQ(Run(OnGetLanePrefs, "lanes=4"), "0004000200030004");
    // The largest count answered: 10000 numbers, the last (L + 1) of five digits.
    EXPECT_EQ(Run(OnGetLanePrefs, "lanes=9999").size(), 4u * 10000 + 1);
    EXPECT_EQ(Run(OnGetLanePrefs, "lanes=abc"), "");

    CEvent* pRace = AddEvent("3200 Meter Run", "3200", 1, ET_RUNNING | ET_SECTIONED);
    CEvent* pDash = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING);
    const std::string sRace = "&eventid=" + std::to_string(pRace->m_nId);
    const std::string sDash = "&eventid=" + std::to_string(pDash->m_nId);
    // The answer has one digit per posted break. With two lanes, five zeros become 01012: a break
    // after each full pair and 2 at the end. Zero lanes add no breaks. A posted 3 is kept, while 5
    // and -1 are read as 0, and the last digit is set whatever was posted there.
    const struct {
        std::string sBody;
        const char* szWant;
    } aCases[] = {
        {"break=[0,0,0,0,0]&lanes=2" + sDash, "01012"},
        {"break=[0,0,0,0,0]&lanes=0" + sDash, "00002"},
        {"break=[]&lanes=2" + sDash, ""},
        {"break=[0,5,0,0,-1]&lanes=8" + sDash, "00002"},
        {"break=[0,3,0,0,0]&lanes=8" + sDash, "03002"},
        // A sectioned race ends in a scratch break.
        {"break=[0,3,0,0,0]&lanes=8" + sRace, "03004"},
    };
    for (const auto& c : aCases) EXPECT_EQ(Run(OnPostCalcBreakPoints, c.sBody.c_str()), c.szWant) << c.sBody;
}

TEST_F(SeedEventTest, SubmitValidatesStoresAndSeeds) {
    CEvent* pDash = AddEvent("100 Meter Dash", "100", 2, ET_RUNNING, 1);
    CRound* pRound = pDash->GetRound(0, &m_lock);
    std::vector<int> anIds;
    for (int i = 0; i < 4; ++i) {
        CAthlete* p = AddAthlete("R", std::to_string(i).c_str(), 2);
        Enter(p, pDash, Time(110000 + 1000 * i));
        anIds.push_back(p->m_nId);
    }
    const std::string sEvent = "eventid=" + std::to_string(pDash->m_nId);
    // The third athlete is listed before the first, against the order of their seed marks, so a
    // result sorted by mark cannot pass for one that follows the list.
    const std::string sIds = "[" + std::to_string(anIds[2]) + "," + std::to_string(anIds[0]) + "]";
    // A missing round id is refused like one out of range. Three breaks against two ids is a
    // mismatch, but leaving out the breaks altogether is accepted. The unknown athlete fails
    // later, in seeding itself, so that post still counts as a change although it answers with an
    // error.
    const struct {
        std::string sBody;
        const char* szWant;
        bool bChanged;  // status request, modified mark and timing files
    } aCases[] = {
        {"eventid=999999&roundid=0", "Unable to Find Event.", false},
        {sEvent + "&roundid=1", "Round Id is out of range.", false},
        {sEvent, "Round Id is out of range.", false},
        {sEvent + "&roundid=0&to=3&break=[0,0,0]&athleteids=" + sIds, "Count Mismatch.", false},
        {sEvent + "&roundid=0&to=2&athleteids=[]", "Invalid AthleteIds Count.", false},
        {sEvent + "&roundid=0&to=3&athleteids=[424242]", "Error: -2", true},
        // Heat order 1 ignores the ids posted with it.
        {sEvent + "&roundid=0&to=1&break=[0,0,0,0]&athleteids=[424242,1,2,3]", "OK", true},
        {sEvent + "&roundid=0&to=3&athleteids=" + sIds, "OK", true},
    };
    for (const auto& c : aCases) {
        // The counters keep growing from case to case, so each post is judged by the difference it
        // makes.
        const int nModified = m_app.m_nModified;
        const int nLynx = m_app.m_nLynxUpdates;
        EXPECT_EQ(Run(OnPostSeedEvent, c.sBody.c_str()), c.szWant) << c.sBody;
        EXPECT_EQ(m_app.m_nModified - nModified, c.bChanged ? 1 : 0) << c.sBody;
        EXPECT_EQ(m_app.m_nLynxUpdates - nLynx, c.bChanged ? 1 : 0) << c.sBody;
    }
    // The refused posts for round 1 must not have created that round.
    EXPECT_EQ(pDash->m_aRounds.GetSize(), 1);
    // The last post seeded the two listed athletes, in that order.
    ASSERT_EQ(pRound->m_aResults.GetSize(), 2);
    EXPECT_EQ(pRound->m_aResults.GetAt(0)->m_nAthleteId, anIds[2]);
    EXPECT_NE(pRound->m_nStatus & SRoundStatus::kSeeded, 0);

    // Settings are stored before validation and stay stored after a refusal.
    const struct {
        const char* szArgs;
        int nHeatOrder, nInHeat, nMaxFast, nLaneType, nLanes;
    } aSettings[] = {
        {"&to=4&in=1&maxfast=True&lanetype=1&lanes=6&break=[0]&athleteids=[1,2]", 4, 1, 1, 1, 6},
        {"&to=2&maxfast=false&break=[0]&athleteids=[1,2]", 2, 1, 0, 1, 6},
        {"&maxfast=tx&lanetype=2&break=[0]&athleteids=[1,2]", 2, 1, 1, 2, 6},
        {"&maxfast=yes&lanes=9&break=[0]&athleteids=[1,2]", 2, 1, 0, 2, 9},
    };
    // One break against two ids makes each post fail on purpose. A setting left out keeps the
    // value of the row before: the second row sends no lanes and still expects 6. For maxfast,
    // "True" and "tx" store 1, while "false" and "yes" store 0.
    for (const auto& s : aSettings) {
        EXPECT_EQ(Run(OnPostSeedEvent, (sEvent + "&roundid=0" + s.szArgs).c_str()), "Count Mismatch.") << s.szArgs;
        EXPECT_EQ(pRound->m_nHeatOrder, s.nHeatOrder) << s.szArgs;
        EXPECT_EQ(pRound->m_nInHeatOrder, s.nInHeat) << s.szArgs;
        EXPECT_EQ(pRound->m_nMaxFast, s.nMaxFast) << s.szArgs;
        EXPECT_EQ(pDash->m_nLaneType, s.nLaneType) << s.szArgs;
        EXPECT_EQ(pDash->m_nLanes, s.nLanes) << s.szArgs;
    }
}
