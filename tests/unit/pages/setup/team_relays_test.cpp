// The team relays page: its columns over an in-memory meet, and the page's
// answer for a missing team.
#include "pages/setup/team_relays.h"

#include <string>

#include "core/vocabulary.h"
#include "web/pagefixture.h"

// Small meets are built in the fixture's database, and the HTML that WriteTeamRelayColumns
// produces for one team is searched for text or has its matches counted. Columns is the shared
// path: it runs the writer into a fresh page buffer and returns the text, with the column count on
// request. The missing-team test goes through the page handler instead, because the error answer
// comes from there.
class TeamRelaysTest : public CPageFixture {
protected:
    std::string Columns(int nTeamId, int* pnColumns = nullptr) {
        CWebBuffer page;
        const int n = WriteTeamRelayColumns(&m_db, &page, nTeamId, &m_lock);
        if (pnColumns) *pnColumns = n;
        // A null buffer becomes an empty string, as a std::string must not be built from null.
        return page.GetData() ? page.GetData() : "";
    }
    static size_t Count(const std::string& s, const std::string& sWord) {
        size_t n = 0;
        for (size_t at = s.find(sWord); at != std::string::npos; at = s.find(sWord, at + 1)) ++n;
        return n;
    }
};

TEST_F(TeamRelaysTest, RelayTeamsLegsAndButtons) {
    m_db.m_nGenderWording = 0;
    CTeam* pTeam = AddTeam("Lee <Prep>");
    CTeam* pOther = AddTeam("Other");
    CEvent* pRelay = AddEvent("4x100 & Relay", "4x100", 1, ET_RELAY, 2);
    CAthlete* pJane = AddAthlete("Jane", "O'Doe", 1, pTeam->m_nId);
    CAthlete* pBea = AddAthlete("Bea", "Ray", 1, pTeam->m_nId);
    // Added B before A: the page lists A first.
    CRelayTeam* pB = AddRelayTeam(pRelay, pTeam->m_nId, 'B', -1, {pBea->m_nId});
    // The second leg is an empty slot and the third an id that no athlete has. Both still print
    // their number with no name, so Bea stays leg 4 instead of moving up.
    CRelayTeam* pA = AddRelayTeam(pRelay, pTeam->m_nId, 'A', -1, {pJane->m_nId, 0, 999999, pBea->m_nId});
    // 485000 prints as 48.50, so times are held in ten-thousandths of a second.
    pA->m_entry.m_markSeed = CMark(485000, kMarkTime, 2);
    AddRelayTeam(pRelay, pTeam->m_nId, 'C', 0, {pJane->m_nId});       // one round only: not shown
    AddRelayTeam(pRelay, pOther->m_nId, 'D', -1, {pJane->m_nId});      // another team's
    int nColumns = 0;
    const std::string s = Columns(pTeam->m_nId, &nColumns);
    EXPECT_EQ(nColumns, 1);  // two rounds, one column
    EXPECT_NE(s.find("<div class=\"event\">Female's 4x100 &amp; Relay</div>"), std::string::npos) << s;
    const size_t nA = s.find("<div class=\"relayTeam\">A</div>");
    const size_t nB = s.find("<div class=\"relayTeam\">B</div>");
    ASSERT_NE(nA, std::string::npos);
    ASSERT_NE(nB, std::string::npos);
    EXPECT_LT(nA, nB);
    EXPECT_EQ(s.find(">C</div>"), std::string::npos);
    EXPECT_EQ(s.find(">D</div>"), std::string::npos);
    EXPECT_NE(s.find("Seed Mark:&nbsp;<b>48.50</b>"), std::string::npos) << s;
    EXPECT_NE(s.find("Seed Mark:&nbsp;<b></b>"), std::string::npos);  // B has no seed
    EXPECT_NE(s.find("<div class=\"relayAthlete\">1) Jane O&#39;Doe</div>"), std::string::npos) << s;
    EXPECT_NE(s.find("<div class=\"relayAthlete\">2) </div>"), std::string::npos);
    EXPECT_NE(s.find("<div class=\"relayAthlete\">3) </div>"), std::string::npos);  // runner gone
    EXPECT_NE(s.find("<div class=\"relayAthlete\">4) Bea Ray</div>"), std::string::npos);
    // B names a single runner yet gets four lines: the event sets the number of legs, not the
    // member list.
    EXPECT_EQ(Count(s, "relayAthlete"), 8u);  // four legs for each of A and B
    const std::string sTeam = std::to_string(pTeam->m_nId);
    // The return address travels as one value inside this link's query, so its own question mark
    // is written as %3f.
    EXPECT_NE(s.find("EditRelayTeam.html?relayteamid=" + std::to_string(pA->m_nId) +
                     "&return=TeamRelays.html%3fteamid=" + sTeam),
              std::string::npos);
    EXPECT_NE(s.find("DeleteTeam(" + std::to_string(pB->m_nId) + ");"), std::string::npos);
    // Here the relay team id is 0, which names no existing one, so the event and the team go along
    // in the link.
    EXPECT_NE(s.find("EditRelayTeam.html?relayteamid=0&eventid=" + std::to_string(pRelay->m_nId) +
                     "&teamid=" + sTeam + "&return=TeamRelays.html%3fteamid=" + sTeam),
              std::string::npos);
}

TEST_F(TeamRelaysTest, GenderWordsAndRowsOfFour) {
    CTeam* pTeam = AddTeam("Lee Prep");
    const int anGenders[] = {1, 2, 3, 1, 2};
    for (int g : anGenders) AddEvent("Relay", "4x400", g, ET_RELAY);
    // Not a relay, so it adds no column: the count below stays at five.
    AddEvent("100 Meters", "100", 1, ET_RUNNING);
    // The wording setting changes genders 1 and 2 only, Female and Male at 0, Girl and Boy at 1.
    // Gender 3 reads Coed under both.
    for (int nWording : {0, 1}) {
        m_db.m_nGenderWording = nWording;
        int nColumns = 0;
        const std::string s = Columns(pTeam->m_nId, &nColumns);
        EXPECT_EQ(nColumns, 5);
        EXPECT_EQ(Count(s, "<hr>"), 1u);
        // Three spacer cells after columns 1 to 3, none after the fourth, one after the fifth.
        EXPECT_EQ(Count(s, "<td width=\"50\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td>"), 4u);
        const size_t nRule = s.find("<tr><td colspan=\"50\"><hr></td></tr>");
        // The text before the rule must hold four of the five events. If the rule were not found,
        // substr would return the whole page and the count would be five, so this also checks the
        // row itself.
        EXPECT_EQ(Count(s.substr(0, nRule), "class=\"event\""), 4u);
        EXPECT_EQ(Count(s, nWording ? "Girl's Relay" : "Female's Relay"), 2u) << s;
        EXPECT_EQ(Count(s, nWording ? "Boy's Relay" : "Male's Relay"), 2u);
        EXPECT_EQ(Count(s, "Coed Relay"), 1u);
    }
}

TEST_F(TeamRelaysTest, LegsAreHeldToTheMemberSlots) {
    CTeam* pTeam = AddTeam("Lee Prep");
    CEvent* pRelay = AddEvent("Relay", "4x100", 2, ET_RELAY);
    // More legs than a relay team has member slots: the page must stop at 32 lines and not read
    // past them.
    pRelay->m_nRelayLegs = 40;
    AddRelayTeam(pRelay, pTeam->m_nId, 'A');
    EXPECT_EQ(Count(Columns(pTeam->m_nId), "relayAthlete"), 32u);
}

TEST_F(TeamRelaysTest, MissingTeam) {
    AddTeam("Lee Prep");
    // An unknown id, a word, no parameter and zero all end alike: no page text, and the error
    // address in sResult.
    for (const char* szQuery : {"teamid=999999", "teamid=x", "", "teamid=0"}) {
        std::string sResult;
        EXPECT_EQ(Run(OnGetTeamRelays, szQuery, &sResult), "") << szQuery;
        EXPECT_EQ(sResult, "Error.html?error=Unable+to+find+Team") << szQuery;
    }
}
