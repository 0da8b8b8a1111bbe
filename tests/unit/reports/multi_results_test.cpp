// The combined-event results page: the place and listing rule as a table,
// and the whole page of a small heptathlon compared byte for byte with the
// page kept in tests/fixtures/announcer.
#include "reports/multi_results.h"

#include "golden.h"
#include "web/pagefixture.h"

// Checks the ranking rule on bare number pairs first, then the page that shows it. The fixture
// builds a three-part heptathlon with a tie at the top, and the page handler is run with a query
// string as a request would do. A good request yields a page and an empty result text, and an
// unknown event yields an empty page and a redirect.
TEST(CombinedStandingPlacesTest, EqualTotalsSharePlacesAndOnlyTheLeadersPeersAreListed) {
    struct SCase {
        std::vector<SCombinedEntry> aEntries;
        std::vector<int> anPlaces;
    };
    // A row whose first number falls below the first row's gets place 0, which means unlisted.
    // Equal totals share a place and the next place skips: 900, 700, 700, 500 give 1, 2, 2, 4.
    const SCase aCases[] = {
        {{}, {}},
        {{{3, 9}, {3, 9}, {3, 7}}, {1, 1, 3}},
        {{{2, 0}, {2, 0}}, {1, 1}},  // the first is 1 even with a total of 0
        {{{3, 9}, {3, 8}, {2, 8}}, {1, 2, 0}},
        {{{3, 9}, {2, 9}, {3, 9}}, {1, 0, 1}},  // an unlisted row does not break the tie
        {{{4, 900}, {4, 700}, {4, 700}, {4, 500}}, {1, 2, 2, 4}},
        {{{1, 5}}, {1}},
    };
    for (const SCase& c : aCases) EXPECT_EQ(CombinedStandingPlaces(c.aEntries), c.anPlaces);
}

class MultiResultsTest : public CPageFixture {
protected:
    // A heptathlon of three complete parts; the first two athletes tie.
    CEvent* Heptathlon() {
        CTeam* pLee = AddTeam("Lee Prep");
        CTeam* pAm = AddTeam("A&M");
        CEvent* pHep = AddEvent("Heptathlon", "HEP", 1, ET_COMBINED, 3);
        const char* aszParts[] = {"100H", "LJ", "SP"};
        const int anTypes[] = {ET_RUNNING, ET_HORIZONTAL, ET_HORIZONTAL};
        // Ann's name holds markup and Kay's an apostrophe, so the page must escape both. Kay's
        // team id, 4242, is not taken from a team made here.
        CAthlete* apAthletes[] = {AddAthlete("Gia", "Gold", 1, pLee->m_nId), AddAthlete("Ann", "<b>Oak</b>", 1, pAm->m_nId),
                                  AddAthlete("Kay", "O'Hara", 1, 4242)};
        // Indexed by part, then by athlete. The first two columns are equal in all three parts,
        // which makes the tie.
        const CMark amarks[3][3] = {{Time(142000), Time(142000), Time(159000)},
                                    {CMark(550, kMarkMetric), CMark(550, kMarkMetric), CMark(490, kMarkMetric)},
                                    {CMark(1210, kMarkMetric), CMark(1210, kMarkMetric), CMark(1000, kMarkMetric)}};
        for (int r = 0; r < 3; ++r) {
            CRound* pRound = pHep->GetRound(r, &m_lock);
            strcpy(pRound->m_szPartCode, aszParts[r]);
            pRound->m_nPartType = anTypes[r];
            pRound->m_nStatus = SRoundStatus::kSeeded | SRoundStatus::kComplete;
            for (int a = 0; a < 3; ++a) AddRow(pHep, r, apAthletes[a]->m_nId, amarks[r][a], 0, a);
        }
        return pHep;
    }
};

TEST_F(MultiResultsTest, StandingOfATieMatchesTheKeptPage) {
    const CEvent* pHep = Heptathlon();
    std::string sResult;
    const std::string sPage = Run(OnGetMultiResults, ("eventid=" + std::to_string(pHep->m_nId)).c_str(), &sResult);
    EXPECT_EQ(sResult, "");
    // Golden returns an empty text when the file cannot be opened, so a missing fixture shows up
    // here as a mismatch.
    EXPECT_EQ(sPage, Golden("multi-results.html"));
}

TEST_F(MultiResultsTest, UnknownEventRedirectsAndAnEventWithoutResultsCountsNone) {
    // An id that no event has, a missing id and one that is not a number all end in the same
    // redirect.
    for (const char* szQuery : {"eventid=999999", "", "eventid=abc"}) {
        std::string sResult;
        EXPECT_EQ(Run(OnGetMultiResults, szQuery, &sResult), "") << szQuery;
        EXPECT_EQ(sResult, "Error.html?error=Event+Not+Found.") << szQuery;
    }
    const CEvent* pPent = AddEvent("Pentathlon", "PEN", 1, ET_COMBINED, 5);
    const std::string sPage = Run(OnGetMultiResults, ("eventid=" + std::to_string(pPent->m_nId)).c_str());
    // The event has five parts but no result rows, so the heading counts 0 and the table is still
    // opened and closed.
    EXPECT_NE(sPage.find("<table align=\"center\"><tr><td>After 0 Events</td></tr></table>\n<br>\n"
                         "<table align=\"center\">\n</table>\n"),
              std::string::npos)
        << sPage;
}
