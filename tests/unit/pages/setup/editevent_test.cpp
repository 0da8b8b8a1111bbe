// The event editor in process: select positions, the round schemes the
// save stores, what it reads and refuses, attempts and part codes, the
// form's normalisation, the delete and the duplicate prompt.
#include "pages/setup/editevent.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "web/pagefixture.h"
#include "pages/setup/setupevents.h"

namespace {

class EditEventTest : public CPageFixture {
protected:
    // Posts the form; returns the handler's redirect ("" for a page).
    std::string Post(const std::string& sQuery, std::string* pPage = nullptr) {
        std::string sResult;
        const std::string sPage = Run(OnPostEditEvent, sQuery.c_str(), &sResult);
        if (pPage) *pPage = sPage;
        return sResult;
    }
    std::string Form(int nId) {
        std::string sResult;
        const std::string sPage = Run(OnGetEditEvent, ("eventid=" + std::to_string(nId)).c_str(), &sResult);
        EXPECT_EQ(sResult, "");
        return sPage;
    }
    CEvent* Last() {
        CEvent* pLast = nullptr;
        int nCursor = -1;
        for (CEvent* p = m_db.GetFirstEvent(0, &nCursor, &m_lock); p; p = m_db.GetNextEvent(0, &nCursor, &m_lock))
            pLast = p;
        return pLast;
    }
    static bool Has(const std::string& sPage, const std::string& sText) {
        return sPage.find(sText) != std::string::npos;
    }
};

TEST(EditEventPositions, TypeAndSchemeSelects) {
    struct {
        int nType;
        int nPos;
    } types[] = {{0, 0},   {4, 0},       {8, 1},       {4 | 8, 1}, {1, 2},  {2, 3},
                 {1 | 2, 3}, {16, 4},    {16 | 1, 4},  {128, 5},   {64, 6}, {64 | 128, 6}};
    for (const auto& c : types) EXPECT_EQ(EventTypePosition(c.nType), c.nPos) << c.nType;

    struct {
        int nType;
        int nRounds;
        int nPos;
        const char* szLabel;
    } schemes[] = {
        {ET_RUNNING, 1, 0, "Timed Finals"},
        {ET_RELAY, 3, 2, "Heats / Semi-Finals / Final"},
        {ET_RUNNING, 4, 3, "Heats / Quarter-Finals / Semi-Finals / Final"},
        {ET_RUNNING | ET_SECTIONED, 2, 4, "Open / Seeded"},
        {ET_HORIZONTAL | ET_SECTIONED, 2, 3, "Open / Seeded"},
        {ET_VERTICAL, 2, 1, "Trials / Finals"},
        {ET_HORIZONTAL, 3, 2, "Qualifying / Trials / Finals"},
        {ET_HORIZONTAL, 4, 3, ""},  // no four-round field label
        {ET_RUNNING, 6, -1, ""},    // beyond the five options: none selected
        {ET_RUNNING, 0, -1, ""},
        {ET_COMBINED | ET_SECTIONED, 7, 6, ""},
        {ET_COMBINED, 10, 9, ""},
        {ET_CROSS_COUNTRY, 1, 0, ""},
        {ET_CROSS_COUNTRY, 2, -1, ""},  // one blank option
        {ET_ROAD | ET_SECTIONED, 2, -1, ""},
    };
    for (const auto& c : schemes) {
        CEvent event;
        event.m_nType = c.nType;
        event.m_nRounds = c.nRounds;
        EXPECT_EQ(RoundSchemePosition(event), c.nPos) << c.nType << "/" << c.nRounds;
        EXPECT_STREQ(RoundSchemeLabel(event), c.szLabel) << c.nType << "/" << c.nRounds;
    }
}

// Each round takes the fields of its box; sections store two rounds from
// the timed-final box and set bit 32, which a later scheme clears.
TEST_F(EditEventTest, RoundSchemes) {
    const std::string sBoxes =
        "&tfto=1&tfin=2&tfmaxfast=on&hto=4&hin=3&qfto=3&qfin=1&qfqual=4&qfmaxfast=ON"
        "&sfto=2&sfin=2&sfqual=3&fto=1&fin=3&fqual=2&fmaxfast=off";
    struct {
        int nType;
        int nScheme;
        int nRounds;
        std::vector<std::vector<int>> aanRounds;  // heat order, in-heat order, max flag, qualifying size
        bool bSectioned;
    } cases[] = {
        {ET_RUNNING, 1, 1, {{1, 2, 1, 0}}, false},
        {ET_RUNNING, 2, 2, {{4, 3, 0, 0}, {1, 3, 0, 2}}, false},
        {ET_RUNNING, 3, 3, {{4, 3, 0, 0}, {2, 2, 0, 3}, {1, 3, 0, 2}}, false},
        {ET_RELAY, 4, 4, {{4, 3, 0, 0}, {3, 1, 1, 4}, {2, 2, 0, 3}, {1, 3, 0, 2}}, false},
        {ET_RUNNING, 5, 2, {{1, 2, 1, 0}, {1, 2, 1, 0}}, true},
        {ET_HORIZONTAL, 2, 2, {{2, 2, 0, 3}, {1, 3, 0, 2}}, false},
        {ET_VERTICAL, 3, 3, {{3, 1, 1, 4}, {2, 2, 0, 3}, {1, 3, 0, 2}}, false},
        {ET_HORIZONTAL, 5, 2, {{1, 2, 1, 0}, {1, 2, 1, 0}}, true},
    };
    for (const auto& c : cases) {
        const int nCounter = *m_db.GetRoundCounter();
        EXPECT_EQ(Post("eventid=-1&name=E&code=E&gender=1&type=" + std::to_string(c.nType) +
                       "&rounds=" + std::to_string(c.nScheme) + sBoxes),
                  "SetupEvents.html");
        CEvent* p = Last();
        ASSERT_EQ(p->m_nRounds, c.nRounds);
        EXPECT_EQ((p->m_nType & ET_SECTIONED) != 0, c.bSectioned);
        for (int r = 0; r < c.nRounds; ++r) {
            const CRound* pRound = p->GetRound(r, &m_lock);
            const std::vector<int> got = {pRound->m_nHeatOrder, pRound->m_nInHeatOrder, pRound->m_nMaxFast,
                                          pRound->m_nQualify};
            EXPECT_EQ(got, c.aanRounds[r]) << c.nType << "/" << c.nScheme << " round " << r;
            EXPECT_EQ(pRound->m_nRoundId, nCounter + r + 1);  // numbered in order
        }
        m_db.DeleteEvent(p->m_nId, &m_lock);
    }

    // Saving a sectioned event with another scheme clears the bit; a numbered
    // round keeps its number.
    Post("eventid=-1&name=S&code=S&type=4&rounds=5");
    CEvent* p = Last();
    const int nFirstId = p->GetRound(0, &m_lock)->m_nRoundId;
    EXPECT_EQ(Post("eventid=" + std::to_string(p->m_nId) + "&rounds=2&type=4"), "SetupEvents.html");
    EXPECT_EQ(p->m_nType, ET_RUNNING);
    EXPECT_EQ(p->GetRound(0, &m_lock)->m_nRoundId, nFirstId);
}

// Texts only when present and not empty, numbers whenever present, flags
// from a leading 'o'; a bad round count is refused after what came before.
TEST_F(EditEventTest, ReadingTheForm) {
    CEvent* p = AddEvent("100 Meters", "100", 2, ET_RUNNING, 2);
    p->m_nNonScoring = 1;
    p->m_nRelayLegs = 4;
    const std::string sId = "eventid=" + std::to_string(p->m_nId);
    EXPECT_EQ(Post(sId + "&name=&code=200&shortname=" + std::string(40, 's') + "&lanes=&getwind=ok&rounds=2"),
              "SetupEvents.html");
    EXPECT_STREQ(p->m_szName, "100 Meters");
    EXPECT_STREQ(p->m_szCode, "200");
    EXPECT_EQ(std::string(p->m_szShortName), std::string(31, 's'));
    EXPECT_EQ(p->m_nLanes, 0);
    EXPECT_EQ(p->m_nNonScoring, 0);
    EXPECT_EQ(p->m_nWind, 1);
    EXPECT_EQ(p->m_nRelayLegs, 4);

    struct {
        const char* szArgs;
        int nLanes;
        int nLegs;
    } clamps[] = {{"&lanes=-3&relayrunners=20", 0, 8}, {"&lanes=9&relayrunners=-1", 9, 0}, {"&relayrunners=4", 9, 4}};
    for (const auto& c : clamps) {
        Post(sId + c.szArgs + "&rounds=2");
        EXPECT_EQ(p->m_nLanes, c.nLanes) << c.szArgs;
        EXPECT_EQ(p->m_nRelayLegs, c.nLegs) << c.szArgs;
    }

    const int nModified = m_app.m_nModified;
    for (const char* szRounds : {"7", "0", "-1", "x", "6"}) {
        EXPECT_EQ(Post(sId + "&name=Changed&rounds=" + szRounds), "Error.html?error=Invalid+Number+Of+Rounds.")
            << szRounds;
        EXPECT_EQ(p->m_nRounds, 2);
    }
    EXPECT_STREQ(p->m_szName, "Changed");
    EXPECT_GT(m_app.m_nModified, nModified);
    EXPECT_EQ(Post("eventid=999999&rounds=1"), "/error.html?error=Unable+to+find+event.");
    EXPECT_EQ(Post("rounds=1"), "/error.html?error=Unable+to+find+event.");  // absent id: 0
    // A new event with a bad count stores nothing.
    const int nEvents = m_db.m_aEvents.GetSize();
    EXPECT_EQ(Post("eventid=-1&name=X&rounds=9"), "Error.html?error=Invalid+Number+Of+Rounds.");
    EXPECT_EQ(m_db.m_aEvents.GetSize(), nEvents);
}

// Horizontal rounds without attempts take the header list's length or 6;
// combined events take up to ten parts from their part boxes, with the
// default part codes.
TEST_F(EditEventTest, AttemptsAndCombinedParts) {
    EXPECT_EQ(Post("eventid=-1&name=Long+Jump&code=LJ&type=1&rounds=3"), "SetupEvents.html");
    CEvent* pLj = Last();
    for (int r = 0; r < 3; ++r) EXPECT_EQ(pLj->GetRound(r, &m_lock)->m_nAttempts, 6) << r;
    CEvent* pSp = AddEvent("Shot Put", "SP", 2, ET_HORIZONTAL, 1);
    CRound* pRound = pSp->GetRound(0, &m_lock);
    pRound->m_nAttempts = 0;
    for (int i = 0; i < 4; ++i) pRound->m_aMarkLists.ElementAt(0, &m_lock)->Add(CMark(), &m_lock);
    Post("eventid=" + std::to_string(pSp->m_nId) + "&rounds=2");
    EXPECT_EQ(pSp->GetRound(0, &m_lock)->m_nAttempts, 4);
    EXPECT_EQ(pSp->GetRound(1, &m_lock)->m_nAttempts, 4);
    pSp->GetRound(1, &m_lock)->m_nAttempts = 3;
    Post("eventid=" + std::to_string(pSp->m_nId) + "&rounds=2");
    EXPECT_EQ(pSp->GetRound(1, &m_lock)->m_nAttempts, 3);  // kept

    std::string sParts = "eventid=-1&name=Decathlon&code=DEC&gender=2&type=16&rounds=10";
    for (int i = 0; i < 10; ++i)
        sParts += "&subeventname" + std::to_string(i) + "=Part+" + std::to_string(i + 1) + "&subeventtype" +
                  std::to_string(i) + "=" + (i == 1 ? "1" : "4") + "&subevent" + std::to_string(i) + "to=2";
    EXPECT_EQ(Post(sParts + "&subevent9maxfast=on"), "SetupEvents.html");
    CEvent* pDec = Last();
    ASSERT_EQ(pDec->m_nRounds, 10);
    EXPECT_EQ(pDec->m_nType, ET_COMBINED);
    const char* aszCodes[] = {"100", "LJ", "SP", "HJ", "400", "110H", "DT", "PV", "JAV", "1500"};
    for (int r = 0; r < 10; ++r) {
        const CRound* p = pDec->GetRound(r, &m_lock);
        EXPECT_EQ(p->m_noteName.GetText(&m_lock), "Part " + std::to_string(r + 1));
        EXPECT_STREQ(p->m_szPartCode, aszCodes[r]);
        EXPECT_EQ(p->m_nHeatOrder, 2);
        EXPECT_EQ(p->m_nMaxFast, r == 9 ? 1 : 0);
        EXPECT_EQ(p->m_nAttempts, r == 1 ? 6 : 0);
        EXPECT_NE(p->m_nRoundId, 0);
    }
    EXPECT_EQ(Post("eventid=" + std::to_string(pDec->m_nId) + "&type=16&rounds=11"),
              "Error.html?error=Invalid+Number+Of+Rounds.");
    const std::string sForm = Form(pDec->m_nId);
    EXPECT_TRUE(Has(sForm, "E(\"subeventname9\").value = \"Part 10\";"));
    EXPECT_TRUE(Has(sForm, "E(\"subeventtype1\").selectedIndex = 2;"));
    EXPECT_TRUE(Has(sForm, "E(\"rounds\").selectedIndex = 9;"));
    EXPECT_TRUE(Has(sForm, "SetRounds(10);"));
}

// The form sets orders outside their codes to random and marks the meet
// modified only when it changed something; round 0 of a running event may
// stay serpentine.
TEST_F(EditEventTest, FormNormalisation) {
    CEvent* pRun = AddEvent("200 Meters", "200", 1, ET_RUNNING, 2);
    CRound* pHeats = pRun->GetRound(0, &m_lock);
    CRound* pFinal = pRun->GetRound(1, &m_lock);
    pHeats->m_nHeatOrder = 4;
    pHeats->m_nInHeatOrder = 3;
    pFinal->m_nHeatOrder = 4;
    pFinal->m_nInHeatOrder = 0;
    pFinal->m_nQualify = 0;
    std::string sForm = Form(pRun->m_nId);
    EXPECT_EQ(pHeats->m_nHeatOrder, 4);
    EXPECT_EQ(pFinal->m_nHeatOrder, 1);
    EXPECT_EQ(pFinal->m_nInHeatOrder, 1);
    EXPECT_EQ(m_app.m_nModified, 1);
    EXPECT_TRUE(Has(sForm, "E(\"hto\").selectedIndex = 3;"));
    EXPECT_TRUE(Has(sForm, "E(\"fto\").selectedIndex = 2;"));
    EXPECT_TRUE(Has(sForm, "E(\"fqual\").value = \"1\";"));
    EXPECT_TRUE(Has(sForm, "E(\"sfqual\").value = \"2\";"));
    EXPECT_TRUE(Has(sForm, "E(\"qfqual\").value = \"4\";"));
    EXPECT_TRUE(Has(sForm, "SetRounds(2);"));
    Form(pRun->m_nId);
    EXPECT_EQ(m_app.m_nModified, 1);  // nothing changed the second time

    // A one-round running event keeps a serpentine timed final.
    CEvent* pTf = AddEvent("1600 Meters", "1600", 1, ET_RUNNING, 1);
    pTf->GetRound(0, &m_lock)->m_nHeatOrder = 4;
    pTf->GetRound(0, &m_lock)->m_nInHeatOrder = 1;
    sForm = Form(pTf->m_nId);
    EXPECT_EQ(pTf->GetRound(0, &m_lock)->m_nHeatOrder, 4);
    EXPECT_TRUE(Has(sForm, "E(\"tfto\").selectedIndex = 3;"));

    // Cross country without scoring places gets 5, 7 and the 6th place.
    CEvent* pXc = AddEvent("5K", "XC", 1, ET_CROSS_COUNTRY, 1);
    pXc->GetRound(0, &m_lock)->m_nHeatOrder = 1;
    pXc->GetRound(0, &m_lock)->m_nInHeatOrder = 1;
    const int nModified = m_app.m_nModified;
    sForm = Form(pXc->m_nId);
    EXPECT_EQ(pXc->m_nCcScoringPlaces, 5);
    EXPECT_EQ(pXc->m_nCcDisplacingPlaces, 7);
    EXPECT_EQ(pXc->m_nCcTieBreaker, 6);
    EXPECT_EQ(m_app.m_nModified, nModified + 1);
    EXPECT_TRUE(Has(sForm, "E(\"cctiebreaker\").selectedIndex = 7;"));

    // The form of a new event stores nothing.
    const int nEvents = m_db.m_aEvents.GetSize();
    sForm = Form(-1);
    EXPECT_TRUE(Has(sForm, "E(\"eventid\").value = \"-1\";"));
    EXPECT_EQ(m_db.m_aEvents.GetSize(), nEvents);
    std::string sResult;
    Run(OnGetEditEvent, "eventid=999999", &sResult);
    EXPECT_EQ(sResult, "error.html?error=Unable+to+find+event+id.");
}

// Every stored setting the form shows in a select is read in the select's
// range: a value no option shows selects none (and, not posted, stays as
// stored), however large; none overflows on its way to a position.
TEST_F(EditEventTest, StoredSettingsOutsideTheirOptions) {
    CEvent* pXc = AddEvent("5K", "XC", 1, ET_CROSS_COUNTRY, 1);
    pXc->m_nCcScoringPlaces = 5;
    pXc->m_nCcDisplacingPlaces = 7;
    const struct {
        int nTieBreaker;
        int nIndex;
    } aTieBreakers[] = {{INT_MAX, -1}, {11, -1}, {10, 11}, {1, 2}, {0, 0}, {-1, 1}, {-7, 1}, {INT_MIN, 1}};
    for (const auto& c : aTieBreakers) {
        pXc->m_nCcTieBreaker = c.nTieBreaker;
        EXPECT_TRUE(Has(Form(pXc->m_nId), "E(\"cctiebreaker\").selectedIndex = " + std::to_string(c.nIndex) + ";"))
            << c.nTieBreaker;
        EXPECT_EQ(pXc->m_nCcTieBreaker, c.nTieBreaker);
    }
    // Saved as the browser posts it, then shown: kept, shown as none.
    const std::string sId = "eventid=" + std::to_string(pXc->m_nId);
    EXPECT_EQ(Post(sId + "&rounds=1&cctiebreaker=2147483647"), "SetupEvents.html");
    EXPECT_EQ(pXc->m_nCcTieBreaker, INT_MAX);
    EXPECT_TRUE(Has(Form(pXc->m_nId), "E(\"cctiebreaker\").selectedIndex = -1;"));
    EXPECT_EQ(Post(sId + "&rounds=1"), "SetupEvents.html");
    EXPECT_EQ(pXc->m_nCcTieBreaker, INT_MAX);

    CEvent* pRelay = AddEvent("4x400 Relay", "4x400", 1, ET_RELAY, 1);
    const struct {
        int nLegs;
        int nIndex;
    } aLegs[] = {{0, -1}, {1, 0}, {8, 7}, {9, -1}};
    for (const auto& c : aLegs) {
        pRelay->m_nRelayLegs = c.nLegs;
        EXPECT_TRUE(Has(Form(pRelay->m_nId), "E(\"relayrunners\").selectedIndex = " + std::to_string(c.nIndex) + ";"))
            << c.nLegs;
    }

    // A combined event's parts beyond the rounds the boxes show keep their
    // orders as stored; their positions come from codes held to 1 .. 3.
    CEvent* pDec = AddEvent("Decathlon", "DEC", 2, ET_COMBINED, 10);
    CRound* pPart = pDec->GetRound(1, &m_lock);
    const struct {
        int nCode;
        int nIndex;
    } aOrders[] = {{INT_MIN, 2}, {-1, 2}, {1, 2}, {2, 1}, {3, 0}, {INT_MAX, 0}};
    for (const auto& c : aOrders) {
        pPart->m_nHeatOrder = c.nCode;
        pPart->m_nInHeatOrder = c.nCode;
        const std::string sForm = Form(pDec->m_nId);
        const std::string sIndex = " = " + std::to_string(c.nIndex) + ";";
        EXPECT_TRUE(Has(sForm, "E(\"subevent1to\").selectedIndex" + sIndex)) << c.nCode;
        EXPECT_TRUE(Has(sForm, "E(\"subevent1in\").selectedIndex" + sIndex)) << c.nCode;
        EXPECT_EQ(pPart->m_nHeatOrder, c.nCode);
    }
}

// Stored texts are escaped for the script they are written into and the
// division options they are shown in.
TEST_F(EditEventTest, TextsAreEscaped) {
    CEvent* p = AddEvent("O'Brien \"A&M\" </script>", "C\\1", 2, ET_RUNNING, 1);
    CDivision* pDiv = AddDivision("<b>&Open");
    p->m_nDivisionId = pDiv->m_nId;
    const std::string sForm = Form(p->m_nId);
    EXPECT_TRUE(Has(sForm, "E(\"name\").value = \"O\\'Brien \\\"A&M\\\" \\x3C/script>\";"));
    EXPECT_TRUE(Has(sForm, "E(\"code\").value = \"C\\\\1\";"));
    EXPECT_TRUE(Has(sForm, " selected>&lt;b&gt;&amp;Open</option>"));
    EXPECT_EQ(sForm.find("</script>\";"), std::string::npos);
}

// Delete answers its two texts and marks the meet modified; a saved twin
// gets the combine prompt with both ids.
TEST_F(EditEventTest, DeleteAndDuplicate) {
    CEvent* pOld = AddEvent("100 Meters", "100", 2, ET_RUNNING, 4);
    std::string sPage;
    const std::string sBase = "eventid=-1&name=100+METERS&code=100&gender=2&type=4&rounds=4";
    EXPECT_EQ(Post(sBase + "&division=1"), "SetupEvents.html");  // another division
    EXPECT_EQ(Post("eventid=-1&name=100+Meters&code=100H&gender=2&type=4&rounds=4"), "SetupEvents.html");
    EXPECT_EQ(Post(sBase, &sPage), "");
    const CEvent* pNew = Last();
    EXPECT_TRUE(Has(sPage, "There is a duplicated event\\n\\\"Boy\\'s 100 Meters\\\" \\nWould you like to combine"));
    EXPECT_TRUE(Has(sPage, "CombineEvents.html?event2=" + std::to_string(pNew->m_nId) +
                               "&event1=" + std::to_string(pOld->m_nId)));

    const int nModified = m_app.m_nModified, nLynx = m_app.m_nLynxUpdates;
    const std::string sDelete = "eventid=" + std::to_string(pNew->m_nId) + "&delete=TRUE";
    EXPECT_EQ(Post(sDelete, &sPage), "");
    EXPECT_EQ(sPage, "Event has been deleted.");
    EXPECT_EQ(m_app.m_nModified, nModified + 1);
    EXPECT_EQ(m_app.m_nLynxUpdates, nLynx + 1);
    Post(sDelete, &sPage);
    EXPECT_EQ(sPage, "There was an error deleting the event.");
    Post("eventid=-1&delete=true", &sPage);
    EXPECT_EQ(sPage, "There was an error deleting the event.");
    EXPECT_EQ(m_app.m_nModified, nModified + 1);
}

// The merge endpoint marks the meet modified and has the timing event files
// rewritten when it merged the twins, and only then.
TEST_F(EditEventTest, CombineMarksTheMeetOnlyWhenItMerged) {
    CEvent* pOld = AddEvent("100 Meters", "100", 2, ET_RUNNING, 1);
    CEvent* pTwin = AddEvent("100 METERS", "100", 2, ET_RUNNING, 1);
    CEvent* pOther = AddEvent("100 Meters", "100H", 2, ET_RUNNING, 1);
    const std::string sOld = std::to_string(pOld->m_nId);
    const std::string sTwin = std::to_string(pTwin->m_nId);
    const std::string sOther = std::to_string(pOther->m_nId);
    for (const std::string& sQuery : {"event1=" + sOld + "&event2=" + sOther, std::string(),
                                      "event1=" + sOld + "&event2=" + sOld}) {
        EXPECT_EQ(Run(OnGetCombineEvents, sQuery.c_str()), "the return is ignored\r\n") << sQuery;
        EXPECT_EQ(m_app.m_nModified, 0) << sQuery;
        EXPECT_EQ(m_app.m_nLynxUpdates, 0) << sQuery;
    }
    Run(OnGetCombineEvents, ("event1=" + sOld + "&event2=" + sTwin).c_str());
    EXPECT_EQ(m_db.GetEvent(std::stoi(sTwin), &m_lock), nullptr);
    EXPECT_EQ(m_app.m_nModified, 1);
    EXPECT_EQ(m_app.m_nLynxUpdates, 1);
    EXPECT_EQ(m_app.m_nLynxFiles, static_cast<unsigned>(kLynxEventFiles));
}

}  // namespace
