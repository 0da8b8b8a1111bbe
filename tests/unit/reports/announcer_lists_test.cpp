// The older announcer page's lists on meets in memory: which "View"
// buttons are live, the overview rows of combined events, the team list,
// the button page and the construction notice, compared byte for byte with
// the pages kept in tests/fixtures/announcer.
#include "reports/announcer_lists.h"

#include "core/textutil.h"
#include "golden.h"
#include "web/pagefixture.h"
#include "tempfolder.h"

namespace {

bool Has(const std::string& sText, const std::string& sPart) { return sText.find(sPart) != std::string::npos; }

}  // namespace

class AnnouncerListsTest : public CPageFixture {
protected:
    // Every kind of the lists: a seeded 100 m, an unseeded relay, a field
    // event, a one-part and a three-part combined event, names to escape.
    void BuildMeet() {
        CEvent* pDash = AddEvent("100 Meters", "100", 2, ET_RUNNING);
        pDash->GetRound(0, &m_lock)->m_nStatus = SRoundStatus::kSeeded;
        AddEvent("Coach's <4x1> & Co", "4x1", 1, ET_RELAY);
        CEvent* pJump = AddEvent("Long Jump", "LJ", 1, ET_HORIZONTAL);
        pJump->GetRound(0, &m_lock)->m_nStatus = SRoundStatus::kSeeded;
        CEvent* pPent = AddEvent("Pentathlon", "PEN", 1, ET_COMBINED, 1);
        pPent->GetRound(0, &m_lock)->m_noteName = "60 Hurdles";
        CEvent* pHep = AddEvent("Heptathlon", "HEP", 1, ET_COMBINED, 3);
        const char* aszParts[] = {"100 Hurdles", "High Jump", "A&M Put"};
        for (int r = 0; r < 3; ++r) {
            pHep->GetRound(r, &m_lock)->m_noteName = aszParts[r];
            if (r < 2) pHep->GetRound(r, &m_lock)->m_nStatus = SRoundStatus::kSeeded;
        }
        AddEvent("5000 Meters", "5K", 2, ET_CROSS_COUNTRY);
        AddEvent("Road Mile", "RM", 3, ET_ROAD);
        AddTeam("Lee Prep");
        AddTeam("A&M <Aggies>");
        CTeam unattached;
        CopyFixedText(unattached.m_szName, "Unattached", sizeof(unattached.m_szName));
        m_db.m_aTeams.Add(unattached, &m_lock);  // id 0 and last in the array, as a merge may leave it
        m_db.RebuildIndex(&m_lock);
    }
};

TEST_F(AnnouncerListsTest, ListsMatchTheKeptPages) {
    BuildMeet();
    struct SCase {
        PageHandler pHandler;
        const char* szGolden;
    };
    const SCase aCases[] = {
        {OnGetAnnouncerResultsList, "results-list.html"}, {OnGetAnnouncerTeamsList, "teams-list.html"},
        {OnGetAnnouncerEventList2, "event-list2.html"},   {OnGetAnnouncerAthletesList, "construction.html"},
        {OnGetAnnouncerResultsView, "construction.html"}, {OnGetAnnouncerTeamView, "construction.html"},
    };
    for (const SCase& c : aCases) {
        std::string sResult = "unset";
        EXPECT_EQ(Run(c.pHandler, "", &sResult), Golden(c.szGolden)) << c.szGolden;
        EXPECT_EQ(sResult, "") << c.szGolden;
    }
}

TEST_F(AnnouncerListsTest, ViewButtonsFollowTheSeededBitAndOverviewsFollowTheLastPart) {
    struct SCase {
        int nRounds;
        int nSeededMask;  // bit r: round r seeded
    };
    const SCase aCases[] = {{1, 0}, {1, 1}, {3, 0b011}, {3, 0b100}, {2, 0b11}};
    std::vector<const CEvent*> apEvents;
    for (const SCase& c : aCases) {
        CEvent* pEvent = AddEvent("Multi", "M", 1, ET_COMBINED, c.nRounds);
        for (int r = 0; r < c.nRounds; ++r)
            pEvent->GetRound(r, &m_lock)->m_nStatus = (c.nSeededMask >> r & 1) ? SRoundStatus::kSeeded : 0;
        apEvents.push_back(pEvent);
    }
    const std::string sList = Run(OnGetAnnouncerResultsList, "");
    for (size_t i = 0; i < std::size(aCases); ++i) {
        const int nId = apEvents[i]->m_nId;
        for (int r = 0; r < aCases[i].nRounds; ++r) {
            const std::string sCall = "onclick=\"ViewEvent(" + std::to_string(nId) + ", " + std::to_string(r) + ")\"";
            const bool bSeeded = aCases[i].nSeededMask >> r & 1;
            EXPECT_TRUE(Has(sList, sCall + (bSeeded ? ">" : " disabled>"))) << i << " round " << r;
        }
        const std::string sOverview =
            "Overview</td><td align=\"right\"><input type=\"button\" value=\"View\" onclick=\"ViewResults(" +
            std::to_string(nId) + ", " + std::to_string(aCases[i].nRounds + 1) + ")\"></td></tr>";
        EXPECT_EQ(CountOccurrences(sList, sOverview), 1) << i;
        // The overview follows the event's last part.
        const std::string sLast = "ViewEvent(" + std::to_string(nId) + ", " + std::to_string(aCases[i].nRounds - 1) + ")";
        EXPECT_LT(sList.find(sLast), sList.find(sOverview)) << i;
    }
}

TEST_F(AnnouncerListsTest, OlderPageBakesTheScoreboardSettingIntoItsScript) {
    for (bool bBoard : {false, true}) {
        m_app.m_settings.m_bEnableScoreBoard = bBoard;
        const std::string sPage = Run(OnGetAnnouncerOld, "");
        EXPECT_TRUE(Has(sPage, "<title>Lorvane Track & Field - Announcer View</title>"));
        EXPECT_EQ(Has(sPage, "onclick=\"SendScoreBoard(' +"), bBoard) << bBoard;
        // Every team table keeps its button either way.
        EXPECT_TRUE(Has(sPage, "onclick=\"sendTeamScores(' +"));
        EXPECT_TRUE(Has(sPage, "<script type=\"text/javascript\">\nSwitchResults();\n</script>\n</body>\n</html>\n"));
        EXPECT_LT(sPage.find("href=\"ViewResults.css\""), sPage.find("src=\"ViewResults.js\""));
    }
}
