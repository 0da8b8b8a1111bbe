// "/GetTeamScores.json" in its four modes and the object writer's filters.
#include "reports/team_scores_data.h"

#include "web/pagefixture.h"
#include "rules/teampoints.h"

namespace {

bool Has(const std::string& sText, const std::string& sPart) {
    return sText.find(sPart) != std::string::npos;
}

// The search resumes one character past the start of the last hit, so overlapping hits count too:
// "aa" is found twice in "aaa". No hit gives 0.
int Count(const std::string& sText, const std::string& sPart) {
    int n = 0;
    for (size_t i = sText.find(sPart); i != std::string::npos; i = sText.find(sPart, i + 1)) ++n;
    return n;
}

}  // namespace

// The tests start from the same booked points and differ in m_db.m_nScoringType, which they must
// set before asking for scores, since that value decides whether answers split by gender, by
// division, by both or not at all.
class TeamScoresTest : public CPageFixture {
protected:
    // Two divisions (named so that id order and name order differ), a women's
    // and a men's event in Varsity, and points booked for two teams.  The
    // events are combined events: their lines stand as booked here, where
    // those of other events follow their rounds' marks.
    void SetUp() override {
        m_pVarsity = AddDivision("Varsity");
        m_pJv = AddDivision("JV");
        m_pGirls = AddEvent("100 Meter Dash", "100", 1, ET_COMBINED);
        m_pGirls->m_nDivisionId = m_pVarsity->m_nId;
        m_pBoys = AddEvent("100 Meter Dash", "100", 2, ET_COMBINED);
        m_pBoys->m_nDivisionId = m_pVarsity->m_nId;
        m_pOBrien = AddTeam("O'Brien \"A&M\"");
        m_pLee = AddTeam("Lee Prep");
        // O'Brien leads the women's list with 10 to 8.5, but Lee Prep leads once both genders are
        // added, with 8.5 + 6 = 14.5 to 10. A list that mixes up the genders therefore shows in
        // the order as well as in the totals. Each line has its own second argument, so Lee Prep's
        // two lines stay apart.
        SetTeamPoints(m_pOBrien, 1, m_pGirls, 0, 10.0f, &m_lock);
        SetTeamPoints(m_pLee, 2, m_pGirls, 0, 8.5f, &m_lock);
        SetTeamPoints(m_pLee, 3, m_pBoys, 0, 6.0f, &m_lock);
    }

    // Runs the endpoint's handler as a request would and returns the text it wrote. What the
    // handler itself returned, such as the address of an error page, goes to pResult if one is
    // given.
    std::string Scores(const std::string& sQuery, std::string* pResult = nullptr) {
        return Run(OnGetGetTeamScores, sQuery.c_str(), pResult);
    }

    CDivision* m_pVarsity = nullptr;
    CDivision* m_pJv = nullptr;
    CEvent* m_pGirls = nullptr;
    CEvent* m_pBoys = nullptr;
    CTeam* m_pOBrien = nullptr;
    CTeam* m_pLee = nullptr;
};

// With scoring type 0 the answer is empty whatever is asked: no empty list, and no redirect for a
// gender without a division, which types 1 and 3 do give.
TEST_F(TeamScoresTest, NoTeamScoringAnswersNothing) {
    m_db.m_nScoringType = 0;
    for (const char* sz : {"", "gender=F", "eventid=1"}) {
        std::string sResult;
        EXPECT_EQ(Scores(sz, &sResult), "");
        EXPECT_EQ(sResult, "");
    }
}

// Type 3 splits by gender and by division, so the answer is a list with women, men and both
// together for each division, at iAlign 1, 2 and 3. JV comes first by name although Varsity was
// added first.
TEST_F(TeamScoresTest, ByGenderAndDivisionListsThreeObjectsPerDivisionInNameOrder) {
    m_db.m_nScoringType = 3;
    const std::string sText = Scores("");
    const std::string sJv = std::to_string(m_pJv->m_nId);
    const std::string sVarsity = std::to_string(m_pVarsity->m_nId);
    // The expected start of the answer runs through the women's Varsity object; its last comma
    // shows that another object follows. JV has no events but still gets its three objects, with
    // empty lists. In the team name the double quotes are escaped for JSON, while the ampersand
    // and the apostrophe stay as they are. iCount is 0 because points are booked but no round is
    // marked as scored.
    const std::string sWant =
        "[{\"sTitle\": \"Women's JV Team Scores\", \"iCount\": 0, \"iGender\": 1, \"iDivision\": " + sJv +
        ", \"iAlign\": 1, \"aScores\": [], \"aWaiting\": []},{\"sTitle\": \"Men's JV Team Scores\", \"iCount\": 0, "
        "\"iGender\": 2, "
        "\"iDivision\": " +
        sJv +
        ", \"iAlign\": 2, \"aScores\": [], \"aWaiting\": []},{\"sTitle\": \"JV Team Scores\", \"iCount\": 0, \"iGender\": 0, "
        "\"iDivision\": " +
        sJv +
        ", \"iAlign\": 3, \"aScores\": [], \"aWaiting\": []},{\"sTitle\": \"Women's Varsity Team Scores\", \"iCount\": 0, "
        "\"iGender\": 1, \"iDivision\": " +
        sVarsity +
        ", \"iAlign\": 1, \"aScores\": [{\"iPlace\": 1, \"sTeamName\": \"O'Brien \\\"A&M\\\"\", "
        "\"sTeamScore\": "
        "\"10.000\"},{\"iPlace\": 2, \"sTeamName\": \"Lee Prep\", \"sTeamScore\": \"8.500\"}], \"aWaiting\": []},";
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(sText.rfind(sWant, 0), 0u) << sText;
    // One women's and one combined object for each of the two divisions.
    EXPECT_EQ(Count(sText, "\"iAlign\": 1"), 2);
    EXPECT_EQ(Count(sText, "\"iAlign\": 3"), 2);
    // The combined Varsity table adds both events, so Lee Prep moves up to first place with
    // 14.500.
    EXPECT_TRUE(Has(
        sText,
        "{\"sTitle\": \"Varsity Team Scores\", \"iCount\": 0, \"iGender\": 0, \"iDivision\": " + sVarsity +
            ", \"iAlign\": 3, \"aScores\": [{\"iPlace\": 1, \"sTeamName\": \"Lee Prep\", "
            "\"sTeamScore\": \"14.500\"},"))
        << sText;
    // The last object closes its aWaiting array, itself and then the list, with no comma left
    // behind.
    EXPECT_EQ(sText.substr(sText.size() - 3), "]}]");
}

// Each row pairs a scoring type and a query with either the redirect expected or the start of the
// text. A "[" at the start means a list of objects, a "{" a single one, which also has no iAlign.
TEST_F(TeamScoresTest, ModesByScoringTypeAndArguments) {
    const std::string sVarsity = std::to_string(m_pVarsity->m_nId);
    const std::string sGirls = std::to_string(m_pGirls->m_nId);
    // Far longer than a usual division name; it must end in the same "unable to find" answer as a
    // short unknown name.
    const std::string sLongName(300, 'x');
    // Things to note in the rows: a gender without a division is refused under type 1 as well as
    // type 3; type 2 ignores both arguments, so even "gender=F&division=JV" gives the one overall
    // table; and an eventid supplies the gender, and under type 3 the division too, from the event
    // itself.
    const struct {
        int nType;
        std::string sQuery;
        const char* szRedirect;  // null: the answer starts with szStart
        std::string sStart;
    } aCases[] = {
        {1, "gender=F", "Error.html?error=Division+field+is+requred+with+the+Gender+field.", ""},
        {3, "gender=m", "Error.html?error=Division+field+is+requred+with+the+Gender+field.", ""},
        {3, "division=Nope", "Error.html?error=Unable+to+find+division.", ""},
        {4, "division=" + sLongName, "Error.html?error=Unable+to+find+division.", ""},
        {1, "", nullptr,
         "[{\"sTitle\": \"Women's Team Scores\", \"iCount\": 0, \"iGender\": 1, \"iDivision\": 0, "
         "\"iAlign\": 1, \"aScores\": [{\"iPlace\": 1, "},
        {2, "gender=F&division=JV", nullptr,
         "[{\"sTitle\": \"Team Scores\", \"iCount\": 0, \"iGender\": 0, "
         "\"iDivision\": 0, \"iAlign\": 1, \"aScores\": [{"},
        {4, "", nullptr, "[{\"sTitle\": \"JV Team Scores\", \"iCount\": 0, \"iGender\": 0, \"iDivision\": "},
        // Single mode: one object, not a list.
        {1, "eventid=" + sGirls, nullptr,
         "{\"sTitle\": \"Women's Team Scores\", \"iCount\": 0, \"iGender\": 1, "
         "\"iDivision\": 0, \"aScores\": [{\"iPlace\": 1, \"sTeamName\": \"O'Brien"},
        {3, "eventid=" + sGirls, nullptr,
         "{\"sTitle\": \"Women's Varsity Team Scores\", \"iCount\": 0, "
         "\"iGender\": 1, \"iDivision\": " +
             sVarsity + ", \"aScores\": [{"},
        {3, "division=Varsity&gender=M", nullptr,
         "{\"sTitle\": \"Men's Varsity Team Scores\", \"iCount\": 0, "
         "\"iGender\": 2, \"iDivision\": " +
             sVarsity +
             ", \"aScores\": [{\"iPlace\": 1, \"sTeamName\": \"Lee Prep\", "
             "\"sTeamScore\": \"6.000\"}], \"aWaiting\": []}"},
        {3, "division=Varsity&gender=x", nullptr, "{\"sTitle\": \"Men & Women's Varsity Team Scores\""},
        // The endpoint knows f, m, c and x; the writer's B is a number here (0: both).
        {3, "division=Varsity&gender=b", nullptr,
         "{\"sTitle\": \"Varsity Team Scores\", \"iCount\": 0, "
         "\"iGender\": 0, "},
        // Division mode: the three objects of that division, found by name or by number.
        {3, "division=Varsity", nullptr, "[{\"sTitle\": \"Women's Varsity Team Scores\""},
        {4, "division=" + sVarsity, nullptr,
         "[{\"sTitle\": \"Varsity Team Scores\", \"iCount\": 0, "
         "\"iGender\": 0, \"iDivision\": " +
             sVarsity + ", \"iAlign\": 3, "},
        // A request cannot smuggle text into the objects.
        {2, "extra=,\"x\":1", nullptr,
         "[{\"sTitle\": \"Team Scores\", \"iCount\": 0, \"iGender\": 0, "
         "\"iDivision\": 0, \"iAlign\": 1, "},
    };
    for (const auto& c : aCases) {
        // The query is cut to 40 characters to keep the 300-character name out of failure
        // messages.
        SCOPED_TRACE(std::to_string(c.nType) + " " + c.sQuery.substr(0, 40));
        m_db.m_nScoringType = c.nType;
        std::string sResult;
        const std::string sText = Scores(c.sQuery, &sResult);
        // A redirect and a body exclude each other: with a redirect nothing may have been written,
        // and with a body the handler's result must be empty.
        if (c.szRedirect) {
            EXPECT_EQ(sResult, c.szRedirect);
            EXPECT_EQ(sText, "");
        } else {
            EXPECT_EQ(sResult, "");
            EXPECT_EQ(sText.rfind(c.sStart, 0), 0u) << sText;
        }
    }
}

// iCount follows the round's status, not the booked points: the same event counts 0 in the other
// tests and 1 here, once its round has a result and is marked as scored.
TEST_F(TeamScoresTest, ScoredEventCount) {
    m_db.m_nScoringType = 1;
    CRound* pRound = m_pGirls->GetRound(0, &m_lock);
    AddRow(m_pGirls, 0, AddAthlete("Ann", "Lee")->m_nId, Time(128000));
    pRound->m_nStatus = SRoundStatus::kScored;
    const std::string sText = Scores("eventid=" + std::to_string(m_pGirls->m_nId));
    EXPECT_TRUE(Has(sText, "\"iCount\": 1,")) << sText;
}

// Calls the object writer directly, without the endpoint in front of it, so arguments reach it as
// typed. It takes words, single letters in either case and numbers for the gender, and the
// division by its id.
TEST_F(TeamScoresTest, WriterReadsGenderLettersAndDivisionId) {
    const std::string sVarsity = std::to_string(m_pVarsity->m_nId);
    // The scoring type decides which filters survive. For "gender=2" with Varsity's id, type 1
    // keeps only the gender, type 3 keeps both and type 2 drops both to 0. In the eventid row the
    // men's event wins over "gender=1", so the gender is 2.
    const struct {
        int nType;
        std::string sQuery;
        std::string sWant;
    } aCases[] = {
        {1, "gender=Boys", "\"iGender\": 2, \"iDivision\": 0"},
        {1, "gender=m", "\"iGender\": 2, \"iDivision\": 0"},
        {1, "gender=Women", "\"iGender\": 1, \"iDivision\": 0"},
        {1, "gender=g", "\"iGender\": 1, \"iDivision\": 0"},
        {1, "gender=X", "\"iGender\": 3, \"iDivision\": 0"},
        {1, "gender=c", "\"iGender\": 3, \"iDivision\": 0"},
        {1, "gender=2&divisionid=" + sVarsity, "\"iGender\": 2, \"iDivision\": 0"},
        {3, "gender=2&divisionid=" + sVarsity, "\"iGender\": 2, \"iDivision\": " + sVarsity},
        {2, "gender=2&divisionid=" + sVarsity, "\"iGender\": 0, \"iDivision\": 0"},
        {3, "eventid=" + std::to_string(m_pBoys->m_nId) + "&gender=1",
         "\"iGender\": 2, \"iDivision\": " + sVarsity},
        {4, "", "\"iGender\": 0, \"iDivision\": 0"},
    };
    for (const auto& c : aCases) {
        m_db.m_nScoringType = c.nType;
        // The lambda gives the writer the signature of a page handler, which Run needs; null means
        // that there is no redirect.
        const std::string sText = Run(
            [](CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) -> const char* {
                WriteTeamScoresJson(pPage, pArgs, pMeet);
                return nullptr;
            },
            c.sQuery.c_str());
        EXPECT_TRUE(Has(sText, c.sWant)) << c.nType << " " << c.sQuery << "\n" << sText;
    }
}
