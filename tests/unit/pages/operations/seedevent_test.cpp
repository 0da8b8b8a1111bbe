// The seeding page's stored settings as checked boxes, its relay and
// sectioned forms, and the two previews over a meet's own lane table.
#include "pages/operations/seedevent.h"

#include "pagefixture.h"

class SeedEventTest : public CPageFixture {
protected:
    std::string Page(const CEvent* pEvent, int nRound) {
        return Run(OnGetSeedEvent,
                   ("eventid=" + std::to_string(pEvent->m_nId) + "&roundid=" + std::to_string(nRound)).c_str());
    }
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
    EXPECT_EQ(Run(OnGetSeedEvent, ("eventid=" + std::to_string(pDash->m_nId) + "&roundid=2").c_str()), "");
    EXPECT_EQ(m_app.m_nModified, 0);
}

TEST_F(SeedEventTest, RelaysHostsAndMissingCompetitors) {
    CTeam* pTeam = AddTeam("O'Brien <Prep>");
    CEvent* pRelay = AddEvent("4x100 Meter Relay", "4x100", 1, ET_RELAY);
    CRelayTeam* pA = AddRelayTeam(pRelay, pTeam->m_nId, 'A');
    pA->m_entry.m_nEventId = pRelay->m_nId;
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
    Enter(pBo, pMile, Time(3100000))->m_nOwnerId = 424242;
    pMile->m_bCombinedHost = 1;
    const std::string sMile = Page(pMile, 0);
    EXPECT_EQ(sMile.find("Combine Seeding"), std::string::npos);
    EXPECT_NE(sMile.find("var szIds = \"[" + std::to_string(pAnn->m_nId) + "]\""), std::string::npos);
}

TEST_F(SeedEventTest, SectionedRaceShowsGenderAndEventName) {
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
    EXPECT_EQ(Run(OnGetLanePrefs, "lanes=4"), "0004000300020001");
    // The largest count answered: 10000 numbers, the last (L + 1) of five digits.
    EXPECT_EQ(Run(OnGetLanePrefs, "lanes=9999").size(), 4u * 10000 + 1);
    EXPECT_EQ(Run(OnGetLanePrefs, "lanes=abc"), "");

    CEvent* pRace = AddEvent("3200 Meter Run", "3200", 1, ET_RUNNING | ET_SECTIONED);
    CEvent* pDash = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING);
    const std::string sRace = "&eventid=" + std::to_string(pRace->m_nId);
    const std::string sDash = "&eventid=" + std::to_string(pDash->m_nId);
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
