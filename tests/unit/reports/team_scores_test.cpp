// The team standings tables on meets in memory: which tables each scoring
// type writes and where, the gender and division filters, shared places
// and the subtitle.
#include "reports/team_scores.h"

#include "web/pagefixture.h"
#include "rules/teampoints.h"
#include "tempfolder.h"

namespace {

bool Has(const std::string& sText, const std::string& sPart) { return CountOccurrences(sText, sPart) > 0; }

// Wraps the single-table writer as a page handler so that Run can call it; the null result stands
// for no redirect.
const char* WriteOne(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    WriteTeamScoresHtml(pPage, pArgs, pDb);
    return nullptr;
}

// The same wrapper for the writer that lays out all the tables the scoring type calls for.
const char* WriteAll(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    WriteTeamScoreTables(pPage, pArgs, pDb);
    return nullptr;
}

}  // namespace

// Starts with two teams but no events and no points, so each test books just what its totals need
// and then sets the scoring type.
class TeamScoreTablesTest : public CPageFixture {
protected:
    void SetUp() override {
        m_pLee = AddTeam("Lee Prep");
        m_pAm = AddTeam("A&M");
    }

    // An event with one result in a round that scoring has scored.  A
    // combined event: the lines booked by hand (Points) stand as booked,
    // where those of other events follow their rounds' marks.
    CEvent* ScoredEvent(int nGender, int nDivisionId = 0) {
        CEvent* pEvent = AddEvent("100 Meters", "100", nGender, ET_COMBINED);
        pEvent->m_nDivisionId = nDivisionId;
        AddRow(pEvent, 0, AddAthlete("Al", "Ames", nGender)->m_nId, Time(110000));
        // The flags are added to the status, so bits already set remain. The scored flag is what
        // lets the event count in the "After 1 Event" subtitle.
        pEvent->GetRound(0, &m_lock)->m_nStatus |= SRoundStatus::kComplete | SRoundStatus::kScored;
        return pEvent;
    }

    // Each call takes a new owner number, starting at 1001, so several lines for one team in one
    // event stand side by side and add up, as 12.5 and 5.5 do in the test of shared places.
    void Points(CTeam* pTeam, CEvent* pEvent, float fPoints) {
        SetTeamPoints(pTeam, ++m_nOwner, pEvent, 0, fPoints, &m_lock);
    }

    // A women's and a men's event with points for both teams.
    void WomenAndMen() {
        // Women: Lee Prep 10, A&M 8. Men: A&M 10 alone. Both together: A&M 18, Lee Prep 10, so the
        // leader changes between the women's table and the combined one.
        CEvent* pGirls = ScoredEvent(1);
        CEvent* pBoys = ScoredEvent(2);
        Points(m_pLee, pGirls, 10.0f);
        Points(m_pAm, pGirls, 8.0f);
        Points(m_pAm, pBoys, 10.0f);
    }

    CTeam* m_pLee = nullptr;
    CTeam* m_pAm = nullptr;
    int m_nOwner = 1000;
};

// The single-table writer writes nothing at all for type 0, while the page writer still puts out
// its layout, with one cell left empty.
TEST_F(TeamScoreTablesTest, NoTeamScoringWritesNoTable) {
    WomenAndMen();
    m_db.m_nScoringType = 0;
    EXPECT_EQ(Run(WriteOne, "gender=w"), "");
    const std::string sPage = Run(WriteAll, "");
    EXPECT_FALSE(Has(sPage, "Team Scores"));
    EXPECT_EQ(CountOccurrences(sPage, "<td colspan=\"3\" align=\"center\" valign=\"top\">"), 1);  // an empty layout cell
}

TEST_F(TeamScoreTablesTest, ByGenderPutsWomenAndMenSideBySideAndBothBelow) {
    WomenAndMen();
    m_db.m_nScoringType = 1;
    AddDivision("Varsity");
    // A division exists and an id is passed, yet type 1 must neither split nor filter by it.
    const std::string sPage = Run(WriteAll, "divisionid=77");
    const size_t nWomen = sPage.find("<font size=\"6\">Women's Team Scores</font>");
    const size_t nSpacer = sPage.find("<td width=\"25px\">&nbsp;</td>");
    const size_t nMen = sPage.find("<font size=\"6\">Men's Team Scores</font>");
    const size_t nBelow = sPage.find("<tr><td colspan=\"3\" align=\"center\" valign=\"top\">");
    const size_t nBoth = sPage.find("<font size=\"6\">Men & Women's Team Scores</font>");
    // Only the last position needs this check. npos is the largest size_t, so if one of the
    // earlier texts were missing, its comparison with the next would fail; a missing last text
    // would let its comparison pass.
    ASSERT_NE(nBoth, std::string::npos) << sPage;
    EXPECT_LT(nWomen, nSpacer);
    EXPECT_LT(nSpacer, nMen);
    EXPECT_LT(nMen, nBelow);
    EXPECT_LT(nBelow, nBoth);
    EXPECT_EQ(CountOccurrences(sPage, "Team Scores</font>"), 3);  // one block: the division plays no part
    // The women's and men's tables count one event each; the combined table counts both.
    EXPECT_TRUE(Has(sPage, "After 1 Event</font>"));
    EXPECT_TRUE(Has(sPage, "After 2 Events</font>"));
    // The team name must be escaped for HTML; the next check looks for the raw name right before a
    // tag.
    EXPECT_TRUE(Has(sPage, "<td>A&amp;M</td>"));
    EXPECT_FALSE(Has(sPage, "A&M<"));
}

TEST_F(TeamScoreTablesTest, OneTableForAllWhateverTheGenderSays) {
    WomenAndMen();
    m_db.m_nScoringType = 2;
    const std::string sPage = Run(WriteAll, "");
    EXPECT_EQ(CountOccurrences(sPage, "Team Scores</font>"), 1);
    EXPECT_TRUE(Has(sPage, "<font size=\"6\">Team Scores</font>"));
    EXPECT_FALSE(Has(sPage, "<td width=\"25px\">"));
    // Type 2 ignores the gender argument: even "gender=w" counts both events and gives A&M its
    // full 8 + 10 = 18.
    for (const char* szQuery : {"gender=w", "gender=m", "gender=x", ""}) {
        const std::string sOne = Run(WriteOne, szQuery);
        EXPECT_TRUE(Has(sOne, "<font size=\"6\">Team Scores</font>")) << szQuery;
        EXPECT_TRUE(Has(sOne, "After 2 Events")) << szQuery;
        EXPECT_TRUE(Has(sOne, "<td>A&amp;M</td><td align=\"right\">&nbsp;18</td>")) << szQuery;
    }
}

TEST_F(TeamScoreTablesTest, ByDivisionWritesOneCombinedTablePerDivisionInNameOrder) {
    m_db.m_nScoringType = 4;
    const char* aszNames[] = {"Varsity", "JV & Frosh", "Open"};  // ids in another order than names
    // An odd division id gets a women's event and an even one a men's. The tables must still be
    // titled for both genders, since type 4 does not split by gender.
    for (const char* szName : aszNames) {
        CDivision* pDivision = AddDivision(szName);
        Points(m_pLee, ScoredEvent(pDivision->m_nId % 2 ? 1 : 2, pDivision->m_nId), 5.0f);
    }
    const std::string sPage = Run(WriteAll, "");
    // The ampersand in the division's name is escaped in the title.
    const size_t nJv = sPage.find("<font size=\"6\">Men & Women's JV &amp; Frosh Team Scores</font>");
    const size_t nOpen = sPage.find("<font size=\"6\">Men & Women's Open Team Scores</font>");
    const size_t nVarsity = sPage.find("<font size=\"6\">Men & Women's Varsity Team Scores</font>");
    ASSERT_NE(nJv, std::string::npos) << sPage;
    EXPECT_LT(nJv, nOpen);
    EXPECT_LT(nOpen, nVarsity);
    EXPECT_EQ(CountOccurrences(sPage, "Team Scores</font>"), 3);
    // Each table counts only its own division's event, not all three.
    EXPECT_EQ(CountOccurrences(sPage, "After 1 Event</font>"), 3);
}

TEST_F(TeamScoreTablesTest, GenderArgumentsChooseTheTable) {
    WomenAndMen();
    m_db.m_nScoringType = 1;
    struct SCase {
        const char* szQuery;
        const char* szTitle;
    };
    // Letters work in either case and numbers work too. An unknown word such as "zz" acts like no
    // argument and gives the table for all, with no gender in its title. The leading ">" in ">Team
    // Scores" ties the match to the start of the title, as the other titles end in the same words.
    const SCase aCases[] = {
        {"gender=g", "Women's Team Scores"},     {"gender=W", "Women's Team Scores"},
        {"gender=b", "Men's Team Scores"},       {"gender=M", "Men's Team Scores"},
        {"gender=x", "Men & Women's Team Scores"}, {"gender=C", "Men & Women's Team Scores"},
        {"gender=2", "Men's Team Scores"},       {"gender=zz", ">Team Scores"},
        {"", ">Team Scores"},
    };
    for (const SCase& c : aCases) {
        const std::string sPage = Run(WriteOne, c.szQuery);
        EXPECT_TRUE(Has(sPage, c.szTitle)) << c.szQuery << "\n" << sPage;
    }
    // An event's own gender wins over the argument.
    CEvent* pBoys = ScoredEvent(2);
    const std::string sEvent = "eventid=" + std::to_string(pBoys->m_nId) + "&gender=w";
    EXPECT_TRUE(Has(Run(WriteOne, sEvent.c_str()), "Men's Team Scores"));
}

// Lee Prep's 18 equals A&M's 12.5 + 5.5, so both take place 1. Third, with 6 points, then gets
// place 3, not 2, because two teams stand above it.
TEST_F(TeamScoreTablesTest, EqualTotalsSharePlacesAndTeamsWithoutPointsAreLeftOut) {
    m_db.m_nScoringType = 2;
    CTeam* pThird = AddTeam("Third");
    // No line is ever booked for this team, so its name must not appear.
    AddTeam("Nothing");
    CEvent* pEvent = ScoredEvent(1);
    Points(m_pLee, pEvent, 18.0f);
    Points(m_pAm, pEvent, 12.5f);
    Points(m_pAm, pEvent, 5.5f);
    Points(pThird, pEvent, 6.0f);
    const std::string sPage = Run(WriteOne, "");
    EXPECT_EQ(CountOccurrences(sPage, "<td align=\"right\">1.&nbsp;</td>"), 2);
    EXPECT_EQ(CountOccurrences(sPage, "<td align=\"right\">3.&nbsp;</td><td class=\"break\">&nbsp;</td><td>Third</td>"), 1);
    EXPECT_FALSE(Has(sPage, "Nothing"));
    // A whole total leaves the left-aligned cell after the number empty.
    EXPECT_TRUE(Has(sPage, "<td align=\"right\">&nbsp;18</td><td align=\"left\"></td>"));
    // Four lines for three teams still come from a single event, so the subtitle counts one.
    EXPECT_TRUE(Has(sPage, "After 1 Event</font>"));
}

// Both conditions are tried in turn: first no event exists, then a scored event exists but nobody
// has points. Either way not even a title is written.
TEST_F(TeamScoreTablesTest, NothingScoredOrNoPointsWritesNothing) {
    m_db.m_nScoringType = 2;
    EXPECT_EQ(Run(WriteOne, ""), "");  // no events at all
    ScoredEvent(1);
    EXPECT_EQ(Run(WriteOne, ""), "");  // a scored event, but no team has points
}
