// Combined seeding, unseeding, the scratch pad and seed notes.
#include "pages/operations/seed_tools.h"

#include "web/pagefixture.h"

// Two events of the same distance, one for each gender, are combined, unseeded, scratched and
// annotated through the page handlers. The tests follow each request to three places: the returned
// page or redirect, the stored meet, and the counters of changes and timing updates. Refused
// requests come before accepted ones in several tests, so that a counter still at its old value
// proves they stored nothing. Names with quotes, ampersands and angle brackets run through the
// fixture to check the escaping on the pages.
class SeedToolsTest : public CPageFixture {
protected:
    SeedToolsTest() {
        m_pTeam = AddTeam("O'Brien \"A&M\"");
        m_pGirls = AddEvent("1600 Meter Run", "1600", 1, ET_RUNNING);
        m_pBoys = AddEvent("1600 Meter Run", "1600", 2, ET_RUNNING);
        m_pAnn = AddAthlete("Ann", "O'Brien", 1, m_pTeam->m_nId);
        m_pBo = AddAthlete("Bo", "Ray", 2, 0);
        m_pCy = AddAthlete("Cy", "<Ox>", 1, 0);
        // The time is 300 seconds in ten-thousandths, shown as 5:00.00 on the scratch pad.
        Enter(m_pAnn, m_pGirls, Time(3000000));
        // Cy is faster, at 4:50.00, but entered as scratched, so the scratch pad opens with one
        // box checked and one not.
        Enter(m_pCy, m_pGirls, Time(2900000), true);
        Enter(m_pBo, m_pBoys, CMark(), true);
    }

    static std::string Id(const CEvent* p) { return std::to_string(p->m_nId); }
    static std::string Id(const CAthlete* p) { return std::to_string(p->m_nId); }
    CRound* Round0(CEvent* p) { return p->GetRound(0, &m_lock); }
    // The athlete must be entered in the event, because the entry found is used without a null
    // check.
    int Scratched(CAthlete* pAthlete, const CEvent* pEvent) {
        return pAthlete->FindEntry(pEvent->m_nId, &m_lock)->m_nScratched;
    }

    CTeam* m_pTeam;
    CEvent* m_pGirls;
    CEvent* m_pBoys;
    CAthlete* m_pAnn;
    CAthlete* m_pBo;
    CAthlete* m_pCy;
};

TEST_F(SeedToolsTest, CombineSeedingListsLikeEventsAndMakesTheHost) {
    // The 800 has another distance and the second 1600 has two rounds, so neither may be offered.
    // The Mile has another name and gender but the same code and round count, so it may.
    AddEvent("800 Meter Run", "800", 1, ET_RUNNING);
    AddEvent("1600 Meter Run", "1600", 1, ET_RUNNING, 2);  // another round count
    CEvent* pLower = AddEvent("Mile", "1600", 3, ET_RUNNING);
    CopyFixedText(pLower->m_szCode, "1600", sizeof(pLower->m_szCode));
    const std::string sPage = Run(OnGetCombineSeeding, ("eventid=" + Id(m_pGirls)).c_str());
    EXPECT_NE(sPage.find("<h3>Seed Multiple Events Together</h3>"), std::string::npos);
    // Only the event the page was opened for starts out checked; the boys' box below is there but
    // empty.
    EXPECT_NE(sPage.find("name=\"event" + Id(m_pGirls) + "\" id=\"event" + Id(m_pGirls) + "\" value=\"on\" checked"),
              std::string::npos);
    EXPECT_NE(sPage.find("name=\"event" + Id(m_pBoys) + "\" id=\"event" + Id(m_pBoys) + "\" value=\"on\" />"),
              std::string::npos);
    EXPECT_NE(sPage.find("name=\"event" + Id(pLower) + "\""), std::string::npos);
    size_t nBoxes = 0;
    for (size_t n = sPage.find("type=\"checkbox\""); n != std::string::npos; n = sPage.find("type=\"checkbox\"", n + 1))
        ++nBoxes;
    // The three are the girls' and boys' 1600 and the Mile.
    EXPECT_EQ(nBoxes, 3u);
    std::string sRedirect;
    Run(OnGetCombineSeeding, "eventid=999999", &sRedirect);
    EXPECT_EQ(sRedirect, "Error.html?Error=Unable+to+find+Event");

    // A new event is appended, so this count is also the index at which the host will be found.
    const int nEvents = m_db.m_aEvents.GetSize();
    // Without a roundid the request is refused before any host is made.
    Run(OnPostCombineSeeding, ("event" + Id(m_pGirls) + "=on").c_str(), &sRedirect);
    EXPECT_EQ(sRedirect, "Error.html?Error=Unable+to+find+round+Id");
    // No chosen event has round 1: no host is made.
    Run(OnPostCombineSeeding, ("roundid=1&event" + Id(m_pGirls) + "=on&event" + Id(m_pBoys) + "=ON").c_str(),
        &sRedirect);
    EXPECT_EQ(sRedirect, "Error.html?Error=Unable+to+find+Event");
    EXPECT_EQ(m_db.m_aEvents.GetSize(), nEvents);
    EXPECT_EQ(m_app.m_nModified, 0);

    // The value is accepted in either case here, while the scratch pad takes only the lower-case
    // form.
    Run(OnPostCombineSeeding, ("roundid=0&event" + Id(m_pGirls) + "=on&event" + Id(m_pBoys) + "=ON").c_str(),
        &sRedirect);
    ASSERT_EQ(m_db.m_aEvents.GetSize(), nEvents + 1);
    const CEvent* pHost = m_db.m_aEvents.GetAt(nEvents);
    EXPECT_TRUE(pHost->m_bCombinedHost);
    EXPECT_EQ(sRedirect, "/SeedEvent.html?eventid=" + Id(pHost) + "&roundid=0");
    // The guests keep their own rounds, which point to the host by its id.
    EXPECT_EQ(Round0(m_pGirls)->m_nHostEventId, pHost->m_nId);
    EXPECT_EQ(Round0(m_pBoys)->m_nHostEventId, pHost->m_nId);
    // The two refused requests above added nothing to the count.
    EXPECT_EQ(m_app.m_nModified, 1);
    EXPECT_EQ(m_app.m_nLynxUpdates, 1);
    // The host itself is offered no more.
    EXPECT_EQ(Run(OnGetCombineSeeding, ("eventid=" + Id(m_pGirls)).c_str()).find("name=\"event" + Id(pHost)),
              std::string::npos);
}

// The page unseeds the round it names and marks the meet changed only when
// the round is there; it answers the events page in every case.
TEST_F(SeedToolsTest, UnseedingPageUnseedsTheNamedRound) {
    CEvent* pHost = Combine({m_pGirls, m_pBoys});
    // The id is copied now because unseeding removes the host, after which pHost must not be used.
    const int nHostId = pHost->m_nId;
    // The rows go into the guests' rounds, so the test can see that unseeding the host reaches
    // both.
    AddRow(m_pGirls, 0, m_pAnn->m_nId);
    AddRow(m_pBoys, 0, m_pBo->m_nId);
    std::string sRedirect;
    // The default round index -1 and rounds that do not exist change nothing.
    for (const std::string& sQuery : {"eventid=" + Id(m_pGirls), "eventid=" + Id(m_pGirls) + "&roundid=3",
                                      std::string("eventid=999999&roundid=0")}) {
        Run(OnGetUnSeedEvent, sQuery.c_str(), &sRedirect);
        EXPECT_EQ(sRedirect, "/Events.html") << sQuery;
    }
    // The first two requests name the girls' event, so its row shows that a missing or wrong round
    // index did no harm.
    EXPECT_EQ(Round0(m_pGirls)->m_aResults.GetSize(), 1);
    EXPECT_EQ(m_app.m_nModified, 0);
    EXPECT_EQ(m_app.m_nLynxUpdates, 0);

    Run(OnGetUnSeedEvent, ("eventid=" + std::to_string(nHostId) + "&roundid=0").c_str(), &sRedirect);
    EXPECT_EQ(sRedirect, "/Events.html");
    // The host exists only to hold its guests together and goes away with the seeding.
    EXPECT_EQ(m_db.GetEvent(nHostId, &m_lock), nullptr);
    EXPECT_EQ(Round0(m_pGirls)->m_aResults.GetSize(), 0);
    EXPECT_EQ(Round0(m_pBoys)->m_aResults.GetSize(), 0);
    // Two rounds emptied and one event removed count as a single change.
    EXPECT_EQ(m_app.m_nModified, 1);
    EXPECT_EQ(m_app.m_nLynxUpdates, 1);
}

TEST_F(SeedToolsTest, ScratchPadListsAndSavesScratches) {
    const std::string sPage = Run(OnGetScratchList, ("eventid=" + Id(m_pGirls)).c_str());
    const size_t nAnn = sPage.find("name=\"athId" + Id(m_pAnn) + "\" value=\"on\" />");
    const size_t nCy = sPage.find("name=\"athId" + Id(m_pCy) + "\" value=\"on\" checked />");
    ASSERT_NE(nAnn, std::string::npos) << sPage;
    ASSERT_NE(nCy, std::string::npos) << sPage;
    EXPECT_LT(nCy, nAnn);  // by name: "<Ox>" before "O'Brien"
    EXPECT_NE(sPage.find("O&#39;Brien, Ann</td><td>O&#39;Brien &quot;A&amp;M&quot;</td><td colspan=\"3\">5:00.00"),
              std::string::npos)
        << sPage;
    EXPECT_NE(sPage.find("&lt;Ox&gt;, Cy</td><td>Unattached</td>"), std::string::npos);
    EXPECT_NE(sPage.find("<h4>Scratch Pad</h4>"), std::string::npos);
    const std::string sBySeed = Run(OnGetScratchList, ("eventid=" + Id(m_pGirls) + "&order=seed").c_str());
    // By seed, 4:50.00 comes before 5:00.00.
    EXPECT_LT(sBySeed.find("athId" + Id(m_pCy)), sBySeed.find("athId" + Id(m_pAnn)));

    std::string sRedirect;
    // The field name is posted in lower case and still matches. The return address is not
    // followed: the answer goes to the event's seeding page.
    Run(OnPostScratchList, ("eventid=" + Id(m_pGirls) + "&athid" + Id(m_pAnn) + "=on&return=/x.html").c_str(),
        &sRedirect);
    EXPECT_EQ(sRedirect, "/SeedEvent.html?eventid=" + Id(m_pGirls) + "&roundid=0");
    EXPECT_EQ(Scratched(m_pAnn, m_pGirls), 1);
    // A browser sends nothing for an unchecked box, so an entry missing from the form is
    // unscratched. That is how Cy loses the flag without being named.
    EXPECT_EQ(Scratched(m_pCy, m_pGirls), 0);
    EXPECT_EQ(m_app.m_nModified, 1);
    // No timing file shows a scratch until the round is seeded.
    EXPECT_EQ(m_app.m_nLynxUpdates, 0);
    // Only exactly "on" checks a box.
    Run(OnPostScratchList, ("eventid=" + Id(m_pGirls) + "&athId" + Id(m_pAnn) + "=ON").c_str());
    // "ON" counts as unchecked, so Ann's flag from the save before is cleared rather than kept.
    EXPECT_EQ(Scratched(m_pAnn, m_pGirls), 0);

    Run(OnGetScratchList, "eventid=999999", &sRedirect);
    EXPECT_EQ(sRedirect, "Error.html?Error=Unable+to+find+Event");
    Run(OnPostScratchList, "eventid=999999", &sRedirect);
    EXPECT_EQ(sRedirect, "Error.html?Error=Unable+to+find+Event");
}

TEST_F(SeedToolsTest, ScratchPadOfARelay) {
    CEvent* pRelay = AddEvent("4x400 Meter Relay", "4x400", 1, ET_RELAY);
    CRelayTeam* pA = AddRelayTeam(pRelay, m_pTeam->m_nId, 'A');
    // A relay's scratch flag sits in the entry inside the relay team, not in an athlete's list of
    // entries.
    pA->m_entry.m_nScratched = 1;
    const std::string sPage = Run(OnGetScratchList, ("eventid=" + Id(pRelay)).c_str());
    // The box keeps the athId name though the number is the relay team's id.
    EXPECT_NE(sPage.find("name=\"athId" + std::to_string(pA->m_nId) +
                         "\" value=\"on\" checked /></td><td colspan=\"2\">O&#39;Brien &quot;A&amp;M&quot; A</td>"),
              std::string::npos)
        << sPage;
    // With no box posted, the one scratched team is cleared.
    Run(OnPostScratchList, ("eventid=" + Id(pRelay)).c_str());
    EXPECT_EQ(pA->m_entry.m_nScratched, 0);
}

TEST_F(SeedToolsTest, SeedNoteRoundTrips) {
    // The note is kept on the athlete's row in the round, so Ann needs a row before one can be
    // posted.
    AddRow(m_pGirls, 0, m_pAnn->m_nId);
    const std::string sIds = "eventid=" + Id(m_pGirls) + "&roundid=0&athleteid=" + Id(m_pAnn);
    // The pair of carriage return and line feed makes one break, and either of them alone makes
    // one too. Markup is escaped when stored, and the page must not escape it twice: a stored
    // "&lt;" is shown as "&lt;".
    const struct {
        const char* szPosted;  // URL-encoded
        const char* szStored;
        const char* szShown;   // inside the text area
    } aCases[] = {
        {"x%0D%0Ay", "x<br />y", "x\ny"},
        {"a%0Db%0Ac", "a<br />b<br />c", "a\nb\nc"},
        {"%3C%2Ftextarea%3E%3Cb%3E", "&lt;/textarea&gt;&lt;b&gt;", "&lt;/textarea&gt;&lt;b&gt;"},
        {"A%26M+%22fast%22+O'Brien", "A&amp;M &quot;fast&quot; O'Brien", "A&amp;M &quot;fast&quot; O'Brien"},
    };
    for (const auto& c : aCases) {
        const std::string sAnswer = Run(OnPostEditAthleteSeedNote, (sIds + "&note=" + c.szPosted).c_str());
        EXPECT_NE(sAnswer.find("If you can see this, please close this window."), std::string::npos);
        const CResult* pRow = m_db.FindRoundEntry(m_pGirls->m_nId, 0, m_pAnn->m_nId, &m_lock);
        EXPECT_EQ(pRow->m_note.GetText(&m_lock), c.szStored) << c.szPosted;
        const std::string sPage = Run(OnGetEditAthleteSeedNote, sIds.c_str());
        EXPECT_NE(sPage.find(std::string("rows=\"4\" cols=\"50\">") + c.szShown + "</textarea>"), std::string::npos)
            << sPage;
    }
    // A "<" that came from elsewhere cannot end the text area either.
    m_db.FindRoundEntry(m_pGirls->m_nId, 0, m_pAnn->m_nId, &m_lock)->m_note = "</textarea><b>";
    // Only "<" is replaced on display, which is enough to keep the tag from closing the text area;
    // ">" stays as it is.
    EXPECT_NE(Run(OnGetEditAthleteSeedNote, sIds.c_str()).find(">&lt;/textarea>&lt;b></textarea>"),
              std::string::npos);
    // The four posts count; showing the page and setting the note directly do not.
    EXPECT_EQ(m_app.m_nModified, 4);

    std::string sRedirect;
    for (PageHandler pHandler : {OnGetEditAthleteSeedNote, OnPostEditAthleteSeedNote}) {
        Run(pHandler, "eventid=999999&roundid=0&athleteid=1", &sRedirect);
        EXPECT_EQ(sRedirect, "Error.html?error=Unable to find event or round");
        Run(pHandler, ("eventid=" + Id(m_pGirls) + "&roundid=1").c_str(), &sRedirect);
        EXPECT_EQ(sRedirect, "Error.html?error=Unable to find event or round");
        // Cy is entered in the event but has no row in the round, so there is nothing to hold a
        // note.
        Run(pHandler, ("eventid=" + Id(m_pGirls) + "&roundid=0&athleteid=" + Id(m_pCy)).c_str(), &sRedirect);
        EXPECT_EQ(sRedirect, "Error.html?error=Unable to find Athlete Seed");
    }
}
