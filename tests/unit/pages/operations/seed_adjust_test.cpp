// The seeding adjustment save, its page and the pick-a-competitor pop-up.
#include "pages/operations/seed_adjust.h"

#include "web/pagefixture.h"

// Competitors are posted into heats and lanes, and the tests read back the round's rows, the
// entries' scratch flags, the round settings and the change counters. The constructor seeds ten
// runners into one event, and each test starts from that fresh state. Post sends a grid to the
// save handler, while Rows and Row put stored and expected places into the same text form so that
// they compare as lists. The later tests run the two pages that feed this save and look for
// fragments of their HTML and script.
class SeedAdjustTest : public CPageFixture {
protected:
    SeedAdjustTest() {
        m_pTeam = AddTeam("O'Brien \"A&M\"");
        CopyFixedText(m_pTeam->m_szAbbrev, "OBA", sizeof(m_pTeam->m_szAbbrev));
        m_pDash = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING);
        // a[0..9] in two heats: heat 0 lanes 0..7, heat 1 lanes 0..1.
        for (int i = 0; i < 10; ++i) {
            // Names count from 1 and indexes from 0, so m_a[0] is "A1" in the messages and pages
            // checked below.
            CAthlete* p = AddAthlete(("A" + std::to_string(i + 1)).c_str(), "Runner", 1, m_pTeam->m_nId);
            // The seed times lie one ten-thousandth of a second apart, so they differ in value
            // although the first ones all print as 12.00.
            Enter(p, m_pDash, Time(120000 + i));
            // Heats and lanes are stored from 0: index 9 gives 9 / 8 = heat 1 and 9 % 8 = lane 1.
            // The row gets an empty seed mark of its own, while the entry holds the time.
            AddRow(m_pDash, 0, p->m_nId, CMark(), i / 8, i % 8);
            m_a.push_back(p);
        }
        // AddRow is followed by an explicit status, so that a test can tell a round left seeded
        // from one that was unseeded.
        Round0()->m_nStatus = SRoundStatus::kSeeded;
    }

    // Without an event this means the dash of the constructor.
    CRound* Round0(CEvent* p = nullptr) { return (p ? p : m_pDash)->GetRound(0, &m_lock); }
    // The event and round ids are put in front here, so a body holds only settings and lists.
    // Requests with bad ids have to call Run directly.
    std::string Post(const std::string& sBody, CEvent* pEvent = nullptr) {
        return Run(OnPostAdjustSeeding,
                   ("eventid=" + std::to_string((pEvent ? pEvent : m_pDash)->m_nId) + "&roundid=0&" + sBody).c_str());
    }
    std::string Id(int i) const { return std::to_string(m_a[static_cast<size_t>(i)]->m_nId); }
    // "heat/lane" of each row of the round, in row order, by athlete index.
    std::vector<std::string> Rows(CEvent* pEvent = nullptr) {
        // Each text is "athlete id:heat/lane", in stored order and not in lane order. Relay rows
        // carry athlete id 0, so relay tests read the rows themselves.
        std::vector<std::string> aOut;
        const CRound* pRound = Round0(pEvent);
        for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
            const CResult* pRow = pRound->m_aResults.GetAt(i);
            aOut.push_back(std::to_string(pRow->m_nAthleteId) + ":" + std::to_string(pRow->m_nHeat) + "/" +
                           std::to_string(pRow->m_nLane));
        }
        return aOut;
    }
    std::string Row(const CAthlete* p, int nHeat, int nLane) {
        return std::to_string(p->m_nId) + ":" + std::to_string(nHeat) + "/" + std::to_string(nLane);
    }
    // The entry is used without a null check, so the athlete must be entered in the dash.
    int Scratched(int i) { return m_a[static_cast<size_t>(i)]->FindEntry(m_pDash->m_nId, &m_lock)->m_nScratched; }

    CTeam* m_pTeam;
    CEvent* m_pDash;
    std::vector<CAthlete*> m_a;
};

TEST_F(SeedAdjustTest, KeepingTwoRemovesAndScratchesTheRest) {
    // A1 starts out scratched to show that being placed in the grid clears the flag.
    m_a[0]->FindEntry(m_pDash->m_nId, &m_lock)->m_nScratched = 1;
    // The three lists are matched by position and each value ends with a comma: the first id goes
    // to heat 0 lane 1, the second to heat 0 lane 0.
    EXPECT_EQ(Post("qualtype=&heatlanes=8&id=[" + Id(0) + "," + Id(1) + ",]&heat=[0,0,]&lane=[1,0,]"), "OK");
    // The two exchange lanes but their rows keep their order, A1 first.
    EXPECT_EQ(Rows(), (std::vector<std::string>{Row(m_a[0], 0, 1), Row(m_a[1], 0, 0)}));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Scratched(i), i >= 2 ? 1 : 0) << i;
    // Eight rows removed and eight entries scratched still count as one change of the meet.
    EXPECT_EQ(m_app.m_nModified, 1);
    EXPECT_EQ(m_app.m_nLynxUpdates, 1);
    EXPECT_EQ(Round0()->m_nQualifyByPlace, 0);
}

TEST_F(SeedAdjustTest, RefusedListsStillStoreTheSettings) {
    const std::vector<std::string> aBefore = Rows();
    // The first body has no lane list at all. The second has two ids and two lanes but one heat,
    // so the lists cannot be paired.
    const struct {
        std::string sBody;
        const char* szAnswer;
    } aCases[] = {
        {"qualtype=2&heatlanes=6&id=[" + Id(0) + ",]&heat=[0,]", "Id, Heat, or Lane is missing"},
        {"qualtype=3&heatlanes=7&id=[" + Id(0) + "," + Id(1) + ",]&heat=[0,]&lane=[0,1,]", "Count Missmatch"},
    };
    int nCase = 0;
    for (const auto& c : aCases) {
        EXPECT_EQ(Post(c.sBody), c.szAnswer);
        ++nCase;
        // The settings in the table rise with the case number: case 1 posts qualtype 2 and 6 lanes
        // (1 + 1, 1 + 5), case 2 posts 3 and 7.
        EXPECT_EQ(Round0()->m_nQualifyByPlace, nCase + 1);
        EXPECT_EQ(m_pDash->m_nLanes, nCase + 5);
        // Each refused list still counts as a change, because its settings were stored.
        EXPECT_EQ(m_app.m_nModified, nCase);
    }
    EXPECT_EQ(Rows(), aBefore);
    EXPECT_EQ(Round0()->m_nStatus, SRoundStatus::kSeeded);

    // No event or round: nothing at all.
    for (const std::string& sQuery : {std::string("eventid=999999&roundid=0&id=[]&heat=[]&lane=[]"),
                                      "eventid=" + std::to_string(m_pDash->m_nId) + "&qualtype=4",
                                      "eventid=" + std::to_string(m_pDash->m_nId) + "&roundid=1&qualtype=4"}) {
        EXPECT_EQ(Run(OnPostAdjustSeeding, sQuery.c_str()), "Event Id or Round Id not found.") << sQuery;
    }
    // The value 3 is left from the second case. A stored qualtype=4 from the requests without a
    // round would show here.
    EXPECT_EQ(Round0()->m_nQualifyByPlace, 3);
    EXPECT_EQ(m_app.m_nModified, 2);
}

TEST_F(SeedAdjustTest, GridWithTwoInOneBoxIsRefusedWhole) {
    // A race names the heat and lane, a field event the flight and position.
    CEvent* pJump = AddEvent("Long Jump", "LJ", 1, ET_HORIZONTAL);
    // The jump holds the same two athletes at positions 0 and 1, so both events can be sent the
    // same clashing lists.
    for (int i = 0; i < 2; ++i) {
        Enter(m_a[i], pJump);
        AddRow(pJump, 0, m_a[i]->m_nId, CMark(), 0, i);
    }
    const std::vector<std::string> aBefore = Rows();
    const struct {
        CEvent* pEvent;
        const char* szAnswer;
    } aCases[] = {
        {m_pDash, "Heat 1 / Lane 1 would hold both A1 Runner and A2 Runner. Nothing was saved."},
        {pJump, "Flight 1 / Position 1 would hold both A1 Runner and A2 Runner. Nothing was saved."},
    };
    for (const auto& c : aCases) {
        // Both ids ask for heat 0, lane 0, which the message counts from 1. Unlike a list that
        // cannot be paired, a clash must also leave the settings alone: the posted 3 and 5 do not
        // replace 0 and 8.
        EXPECT_EQ(Post("qualtype=3&heatlanes=5&id=[" + Id(0) + "," + Id(1) + ",]&heat=[0,0,]&lane=[0,0,]", c.pEvent),
                  c.szAnswer);
        EXPECT_EQ(Round0(c.pEvent)->m_nQualifyByPlace, 0);
        EXPECT_EQ(c.pEvent->m_nLanes, 8);
    }
    EXPECT_EQ(Rows(), aBefore);
    // The eight runners missing from the lists would have been scratched had the save gone ahead.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Scratched(i), 0) << i;
    EXPECT_EQ(m_app.m_nModified, 0);
    EXPECT_EQ(m_app.m_nLynxUpdates, 0);
}

TEST_F(SeedAdjustTest, EmptyGridUnseedsWithoutTouchingEntries) {
    // One entry is scratched beforehand, so the check at the end catches both a flag set and a
    // flag cleared by mistake.
    m_a[3]->FindEntry(m_pDash->m_nId, &m_lock)->m_nScratched = 1;
    // An empty grid differs from a short one: the runners lose their rows but are not scratched
    // for being left out.
    EXPECT_EQ(Post("id=[]&heat=[]&lane=[]"), "OK");
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Round0()->m_nStatus, 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Scratched(i), i == 3 ? 1 : 0) << i;
}

TEST_F(SeedAdjustTest, SwapMovesExactlyTwoRowsAndAddsUnscratch) {
    std::string sIds, sHeats, sLanes;
    for (int i = 0; i < 10; ++i) {
        // a1 (heat 0 lane 0) and a9 (heat 1 lane 0) change places.
        const int j = i == 0 ? 8 : i == 8 ? 0 : i;
        // Every runner is posted, moved or not, since one left out would be removed. For i = 0, j
        // is 8, giving heat 1 lane 0; for i = 8, j is 0, giving heat 0 lane 0.
        sIds += Id(i) + ",";
        sHeats += std::to_string(j / 8) + ",";
        sLanes += std::to_string(j % 8) + ",";
    }
    CAthlete* pNew = AddAthlete("Nia", "Late", 1, 0);
    // The last argument enters her as scratched, so the save has a flag to clear.
    Enter(pNew, m_pDash, CMark(), true);
    sIds += std::to_string(pNew->m_nId) + ",999999,";  // an id that names nobody is skipped
    sHeats += "1,1,";
    sLanes += "5,6,";
    EXPECT_EQ(Post("id=[" + sIds + "]&heat=[" + sHeats + "]&lane=[" + sLanes + "]"), "OK");
    std::vector<std::string> aWant;
    for (int i = 0; i < 10; ++i) {
        const int j = i == 0 ? 8 : i == 8 ? 0 : i;
        aWant.push_back(Row(m_a[i], j / 8, j % 8));
    }
    // The ten old rows keep their places in the list and the new one is appended, which makes it
    // index 10 below.
    aWant.push_back(Row(pNew, 1, 5));
    EXPECT_EQ(Rows(), aWant);
    EXPECT_EQ(pNew->FindEntry(m_pDash->m_nId, &m_lock)->m_nScratched, 0);
    // She was entered without a mark, so her new row has no seed value either.
    EXPECT_TRUE(Round0()->m_aResults.GetAt(10)->m_markSeed.m_nValue == 0);
}

TEST_F(SeedAdjustTest, BoxesOutsideTheGridMoveNothing) {
    // A heat of 10^9 and a lane of -1 are refused, but their competitors
    // keep their rows; the lane count is kept for a count the grid cannot draw.
    EXPECT_EQ(Post("heatlanes=1000000000&id=[" + Id(0) + "," + Id(1) + "," + Id(2) +
                   ",]&heat=[1000000000,0,0,]&lane=[0,-1,5,]"),
              "OK");
    // A1 and A2 stay in lanes 0 and 1, where the set-up put them, while A3 moves from lane 2 to
    // lane 5. A bad box therefore does not count as leaving the competitor out.
    EXPECT_EQ(Rows(), (std::vector<std::string>{Row(m_a[0], 0, 0), Row(m_a[1], 0, 1), Row(m_a[2], 0, 5)}));
    EXPECT_EQ(m_pDash->m_nLanes, 8);
}

TEST_F(SeedAdjustTest, NewRelayTeamsAndMissingTeams) {
    CEvent* pRelay = AddEvent("4x100 Meter Relay", "4x100", 1, ET_RELAY);
    CRelayTeam* pA = AddRelayTeam(pRelay, m_pTeam->m_nId, 'A', 0);
    // A relay row names its relay team and has athlete id 0.
    AddRow(pRelay, 0, 0, CMark(), 0, 3, pA->m_nId);
    const int nTeams = m_db.m_aRelayTeams.GetSize();
    // A positive id is a relay team that exists; a negative one is a team's id with its sign
    // turned and asks for a new relay team. The id -999999 matches no team, so its box stays
    // empty.
    EXPECT_EQ(Post("id=[" + std::to_string(pA->m_nId) + ",-" + std::to_string(m_pTeam->m_nId) +
                       ",-999999,]&heat=[0,0,0,]&lane=[3,4,5,]",
                   pRelay),
              "OK");
    ASSERT_EQ(m_db.m_aRelayTeams.GetSize(), nTeams + 1);  // none for the missing team
    const CRelayTeam* pB = m_db.m_aRelayTeams.GetAt(nTeams);
    // The team already has an A in this event, so the next free letter is B.
    EXPECT_EQ(pB->m_cLetter, 'B');
    EXPECT_EQ(pB->m_nTeamId, m_pTeam->m_nId);
    EXPECT_EQ(pB->m_nEventId, pRelay->m_nId);
    const CRound* pRound = Round0(pRelay);
    ASSERT_EQ(pRound->m_aResults.GetSize(), 2);
    EXPECT_EQ(pRound->m_aResults.GetAt(0)->m_nRelayTeamId, pA->m_nId);
    EXPECT_EQ(pRound->m_aResults.GetAt(1)->m_nRelayTeamId, pB->m_nId);
    EXPECT_EQ(pRound->m_aResults.GetAt(1)->m_nAthleteId, 0);
    EXPECT_EQ(pRound->m_aResults.GetAt(1)->m_nLane, 4);
}

TEST_F(SeedAdjustTest, HostRoundsAdjustTheirGuests) {
    CEvent* pBoys = AddEvent("100 Meter Dash", "100", 2, ET_RUNNING);
    CAthlete* pBo = AddAthlete("Bo", "Ray", 2, 0);
    CAthlete* pCy = AddAthlete("Cy", "Ox", 2, 0);
    Enter(pBo, pBoys);
    Enter(pCy, pBoys, CMark(), true);
    CEvent* pHost = Combine({m_pDash, pBoys});
    // The row belongs to the boys' own round, not to the host's, though the save is posted to the
    // host.
    AddRow(pBoys, 0, pBo->m_nId, CMark(), 1, 2);
    // a1 stays, Bo moves, Cy is added into the boys' round, the rest go.
    EXPECT_EQ(Post("id=[" + Id(0) + "," + std::to_string(pBo->m_nId) + "," + std::to_string(pCy->m_nId) +
                       ",]&heat=[0,0,2,]&lane=[0,1,0,]",
                   pHost),
              "OK");
    // The one posted list is split by event: A1 is kept in the girls' round, and the boys' rows
    // land in theirs.
    EXPECT_EQ(Rows(), std::vector<std::string>{Row(m_a[0], 0, 0)});
    EXPECT_EQ(Rows(pBoys), (std::vector<std::string>{Row(pBo, 0, 1), Row(pCy, 2, 0)}));
    EXPECT_EQ(pCy->FindEntry(pBoys->m_nId, &m_lock)->m_nScratched, 0);
    for (int i = 1; i < 10; ++i) EXPECT_EQ(Scratched(i), 1) << i;
    // The host gathers its guests' rows and stores none itself.
    EXPECT_TRUE(Round0(pHost)->m_aResults.GetSize() == 0);
}

TEST_F(SeedAdjustTest, PageListsTheGrid) {
    // The name ends up inside a quoted script string in the page, so its quote and its tag must
    // both come out escaped.
    CopyFixedText(m_a[0]->m_szLastName, "O'Brien</script>", sizeof(m_a[0]->m_szLastName));
    m_a[1]->m_nTeamId = 0;
    // The row's seed is set apart from the entry's 12.00, and the page must show the row's: 121000
    // prints as 12.10. A2's row has no mark and shows an empty text.
    Round0()->m_aResults.GetAt(0)->m_markSeed = Time(121000);
    const std::string sQuery = "eventid=" + std::to_string(m_pDash->m_nId) + "&roundid=0";
    const std::string sPage = Run(OnGetAdjustSeeding, sQuery.c_str());
    EXPECT_NE(sPage.find("<title>Lorvane Track & Field - Seeding</title>"), std::string::npos);
    EXPECT_NE(sPage.find("addAthleteToTable(0, 0, '" + Id(0) + "', 'A1 O&#39;Brien&lt;/script&gt;', 'OBA', '12.10');"),
              std::string::npos)
        << sPage;
    EXPECT_NE(sPage.find("addAthleteToTable(0, 1, '" + Id(1) + "', 'A2 Runner', 'UNAT', '');"), std::string::npos);
    EXPECT_NE(sPage.find("addAthleteToTable(1, 1, '" + Id(9) + "'"), std::string::npos);
    // The dash has a single round, so there is no next round to advance to and the page writes -1.
    EXPECT_NE(sPage.find("var iAdvance = -1;"), std::string::npos);
    EXPECT_NE(sPage.find("value=\"Save\" onclick=\"submitFunction();\""), std::string::npos);
    EXPECT_NE(Run(OnGetAdjustSeeding, (sQuery + "&submitname=%22Next%22").c_str()).find("value=\"&quot;Next&quot;\""),
              std::string::npos);

    CEvent* pTwo = AddEvent("200 Meter Dash", "200", 1, ET_RUNNING, 2);
    // The qualifying count is set on round 1 and the qualifying type on round 0, yet both show on
    // the page of round 0.
    pTwo->GetRound(1, &m_lock)->m_nQualify = 2;
    pTwo->GetRound(0, &m_lock)->m_nQualifyByPlace = 3;
    const std::string sTwo = Run(OnGetAdjustSeeding, ("eventid=" + std::to_string(pTwo->m_nId) + "&roundid=0").c_str());
    EXPECT_NE(sTwo.find("var iQualType = 3;\nvar iAdvance = 16;"), std::string::npos);

    std::string sRedirect;
    Run(OnGetAdjustSeeding, "eventid=999999&roundid=0", &sRedirect);
    EXPECT_EQ(sRedirect, "/error.html?error=Event+not+found.");
    // The dash has only round 0, so index 1 is already out of range.
    Run(OnGetAdjustSeeding, ("eventid=" + std::to_string(m_pDash->m_nId) + "&roundid=1").c_str(), &sRedirect);
    EXPECT_EQ(sRedirect, "/error.html?error=Round+Id+is+out+of+range.");
}

TEST_F(SeedAdjustTest, PopUpListsCandidates) {
    AddAthlete("Bo", "Boy", 2, 0);
    // This athlete is not entered in the dash but has the event's gender, so she is offered
    // without needing an entry.
    CAthlete* pZed = AddAthlete("Zed", "<Aa>", 1, 0);
    const std::string sPage =
        Run(OnGetAthleteSeedList, ("eventid=" + std::to_string(m_pDash->m_nId) + "&roundid=0&myid=7").c_str());
    EXPECT_NE(sPage.find("<title>Add Athlete - Lorvane Track & Field</title>"), std::string::npos);
    EXPECT_NE(sPage.find("var myId = 7;"), std::string::npos);
    EXPECT_EQ(sPage.find("Boy, Bo"), std::string::npos);  // the other gender
    const size_t nZed = sPage.find("aCandIds.push(" + std::to_string(pZed->m_nId) +
                                   "); aCandNames.push('&lt;Aa&gt;, Zed'); aCandAbbr.push('UNAT');");
    const size_t nA1 = sPage.find("aCandNames.push('Runner, A1'); aCandAbbr.push('OBA'); aCandSeed.push('12.00');");
    ASSERT_NE(nZed, std::string::npos) << sPage;
    ASSERT_NE(nA1, std::string::npos) << sPage;
    // Candidates are ordered by last name, and "<" sorts before "R".
    EXPECT_LT(nZed, nA1);
    EXPECT_NE(sPage.find("name=\"listFrame\""), std::string::npos);

    CEvent* pRelay = AddEvent("4x100 Meter Relay", "4x100", 1, ET_RELAY);
    const std::string sRelay =
        Run(OnGetAthleteSeedList, ("eventid=" + std::to_string(pRelay->m_nId) + "&roundid=0&myid=1").c_str());
    // A relay lists teams in place of athletes. The id is the team's own, without the minus sign
    // that the save expects for a new relay team.
    EXPECT_NE(sRelay.find("aCandIds.push(" + std::to_string(m_pTeam->m_nId) +
                          "); aCandNames.push('O&#39;Brien &quot;A&amp;M&quot;');"),
              std::string::npos)
        << sRelay;

    std::string sRedirect;
    Run(OnGetAthleteSeedList, "eventid=999999&roundid=0", &sRedirect);
    EXPECT_EQ(sRedirect, "/error.html?error=Event+not+found/");
    Run(OnGetAthleteSeedList, ("eventid=" + std::to_string(m_pDash->m_nId) + "&roundid=-1").c_str(), &sRedirect);
    EXPECT_EQ(sRedirect, "/error.html?error=Round+ID+out+of+range.");
}
