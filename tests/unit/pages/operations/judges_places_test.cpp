// The judge's places form and its store.
#include "pages/operations/judges_places.h"

#include "web/pagefixture.h"

// Checks the form on which a judge's places are typed, and the post that stores them in the result
// rows. The constructor builds one dash with two timed athletes, and the tests then request the
// form, post places and read the rows back through RowOf. Form and store are linked both ways:
// stored places appear in the boxes and also change the order in which the form lists the rows.
// Input boxes are named jd followed by the athlete's id, and the post finds its rows by that
// number.
class JudgesPlacesTest : public CPageFixture {
protected:
    JudgesPlacesTest() {
        // The names hold quotes, an ampersand and angle brackets so that the form's escaping is
        // tested. The second athlete has no team and is shown as UNAT.
        m_pTeam = AddTeam("O'Brien \"A&M\"");
        CopyFixedText(m_pTeam->m_szAbbrev, "OBA", sizeof(m_pTeam->m_szAbbrev));
        m_pDash = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING);
        m_pA1 = AddAthlete("Ann", "O'Brien", 1, m_pTeam->m_nId);
        m_pA2 = AddAthlete("Bo", "<Ray>", 1, 0);
        // Times are in ten-thousandths of a second, so these are 12.00 and 12.50, and without a
        // judge the first athlete places first.
        AddRow(m_pDash, 0, m_pA1->m_nId, Time(120000), 0, 1);
        AddRow(m_pDash, 0, m_pA2->m_nId, Time(125000), 0, 2);
        m_sIds = "eventid=" + std::to_string(m_pDash->m_nId) + "&roundid=0";
    }

    // The row is looked up afresh on each call, so a test does not depend on where placing has
    // moved it.
    CResult* RowOf(const CAthlete* p) { return m_db.FindRoundEntry(m_pDash->m_nId, 0, p->m_nId, &m_lock); }

    CTeam* m_pTeam;
    CEvent* m_pDash;
    CAthlete* m_pA1;
    CAthlete* m_pA2;
    std::string m_sIds;
};

TEST_F(JudgesPlacesTest, FormListsRowsInPlacingOrder) {
    const std::string sPage = Run(OnGetJD, m_sIds.c_str());
    // The box and the place number beside it are matched as one piece, which ties each athlete to
    // the right place.
    const std::string sBox1 = "<input type=\"text\" name=\"jd" + std::to_string(m_pA1->m_nId) +
                              "\" size=\"3\" value=\"\" /></td><td class=\"blank\"></td><td>1.</td>";
    const std::string sBox2 = "<input type=\"text\" name=\"jd" + std::to_string(m_pA2->m_nId) +
                              "\" size=\"3\" value=\"\" /></td><td class=\"blank\"></td><td>2.</td>";
    ASSERT_NE(sPage.find(sBox1), std::string::npos) << sPage;
    ASSERT_NE(sPage.find(sBox2), std::string::npos) << sPage;
    EXPECT_LT(sPage.find(sBox1), sPage.find(sBox2));
    EXPECT_NE(sPage.find("Ann O&#39;Brien"), std::string::npos);
    EXPECT_NE(sPage.find("Bo &lt;Ray&gt;"), std::string::npos);
    EXPECT_NE(sPage.find("&nbsp;OBA</td>"), std::string::npos);
    EXPECT_NE(sPage.find("&nbsp;UNAT</td>"), std::string::npos);
    EXPECT_NE(sPage.find("<td colspan=\"4\">12.00</td>"), std::string::npos) << sPage;
    size_t nSaves = 0;
    for (size_t n = sPage.find("value=\"Save\""); n != std::string::npos; n = sPage.find("value=\"Save\"", n + 1))
        ++nSaves;
    EXPECT_EQ(nSaves, 2u);

    // A stored judge's place shows in its box; a disqualified row shows DQ.
    RowOf(m_pA2)->m_nJudgePlace = 3;
    // The disqualification replaces the time in the row's mark cell.
    RowOf(m_pA1)->m_nDisqualified = 1;
    const std::string sAgain = Run(OnGetJD, m_sIds.c_str());
    EXPECT_NE(sAgain.find("name=\"jd" + std::to_string(m_pA2->m_nId) + "\" size=\"3\" value=\"3\""),
              std::string::npos);
    EXPECT_NE(sAgain.find("<td colspan=\"4\">DQ</td>"), std::string::npos);
}

TEST_F(JudgesPlacesTest, RelayRowsAndMissingRounds) {
    CEvent* pRelay = AddEvent("4x100 Meter Relay", "4x100", 1, ET_RELAY);
    CRelayTeam* pA = AddRelayTeam(pRelay, m_pTeam->m_nId, 'A', 0);
    AddRow(pRelay, 0, 0, Time(480000), 0, 1, pA->m_nId);
    const std::string sPage = Run(OnGetJD, ("eventid=" + std::to_string(pRelay->m_nId) + "&roundid=0").c_str());
    // The row has no athlete to name a box after, so it shows an error text and offers no input.
    EXPECT_NE(sPage.find("<td colspan=\"13\">(Error)</td>"), std::string::npos);
    EXPECT_EQ(sPage.find("name=\"jd"), std::string::npos);

    for (const std::string& sQuery : {std::string("eventid=999999&roundid=0"),
                                     "eventid=" + std::to_string(m_pDash->m_nId),
                                     "eventid=" + std::to_string(m_pDash->m_nId) + "&roundid=1"}) {
        std::string sRedirect;
        Run(OnGetJD, sQuery.c_str(), &sRedirect);
        EXPECT_EQ(sRedirect, "error.html?error=Event+or+Round+ID+not+found.") << sQuery;
        // The post adds a valid place for a real athlete, so the checks after the loop would
        // notice if a bad event or round were ignored.
        Run(OnPostJD, (sQuery + "&jd" + std::to_string(m_pA1->m_nId) + "=1").c_str(), &sRedirect);
        EXPECT_EQ(sRedirect, "Error.html?error=Event+Not+Found.") << sQuery;
    }
    EXPECT_EQ(RowOf(m_pA1)->m_nJudgePlace, 0);
    EXPECT_EQ(m_app.m_nModified, 0);
}

TEST_F(JudgesPlacesTest, StoreSetsPlacesThatPlacingPutsFirst) {
    const std::string s1 = std::to_string(m_pA1->m_nId);
    const std::string s2 = std::to_string(m_pA2->m_nId);
    std::string sRedirect;
    // One usable place is mixed with an empty one, an id that no athlete has and a name without a
    // number. The unusable fields are passed over without stopping the rest, and the whole post
    // counts as one change.
    Run(OnPostJD, (m_sIds + "&jd" + s2 + "=1&JD" + s1 + "=&jd999999=4&jdx=2").c_str(), &sRedirect);
    EXPECT_EQ(sRedirect, "Events.html");
    EXPECT_EQ(m_app.m_nModified, 1);
    EXPECT_EQ(RowOf(m_pA2)->m_nJudgePlace, 1);
    EXPECT_EQ(RowOf(m_pA1)->m_nJudgePlace, 0);
    EXPECT_EQ(m_pDash->GetRound(0, &m_lock)->m_nStatus, 0);  // no status change
    const std::string sPage = Run(OnGetJD, m_sIds.c_str());
    // The judge's 1 puts the 12.50 runner ahead of the 12.00 runner, so it outweighs the times.
    EXPECT_LT(sPage.find("name=\"jd" + s2 + "\""), sPage.find("name=\"jd" + s1 + "\""));

    // A negative or unreadable place is no place.
    const struct {
        const char* szValue;
        int nWant;
    } aCases[] = {{"-5", 0}, {"abc", 0}, {"2", 2}, {"", 0}};
    // The cases run in order on one row that starts with place 1. The final empty value follows a
    // stored 2, which shows that an empty box clears a place and does not leave it alone.
    for (const auto& c : aCases) {
        Run(OnPostJD, (m_sIds + "&jd" + s2 + "=" + c.szValue).c_str());
        EXPECT_EQ(RowOf(m_pA2)->m_nJudgePlace, c.nWant) << c.szValue;
        Run(OnGetJD, m_sIds.c_str());  // placing copes with what was stored
    }
}
