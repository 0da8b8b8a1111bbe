// The announcer's session tree and event view on meets in memory: which
// kinds and entries the tree lists, and the event view's tables, compared
// byte for byte with the pages kept in tests/fixtures/announcer.
#include "reports/announcer.h"

#include <vector>

#include "core/textutil.h"
#include "golden.h"
#include "web/pagefixture.h"
#include "tempfolder.h"

namespace {

// Builds small meets in memory, renders them as announcer HTML and checks the text, either whole
// against a kept page or by searching for fragments. The tree is written straight into a local
// buffer, while the event view runs its page handler with a query string and can also hand back
// the handler's result text. Events, rows, names and round status must be in place before a page
// is rendered, since each call returns a finished string that later changes don't touch. The
// second fixture extends the first with scoring switched on and with teams for the athletes and
// relays to belong to.
bool Has(const std::string& sText, const std::string& sPart) { return sText.find(sPart) != std::string::npos; }
}  // namespace

class AnnouncerTest : public CPageFixture {
protected:
    // Calls the tree writer directly, so no query or handler result is involved. A null buffer
    // pointer becomes "", because a std::string must not be built from null.
    std::string Tree() {
        CWebBuffer page;
        WriteAnnouncerTree(&m_db, &page, &m_lock);
        return page.GetData() ? page.GetData() : "";
    }

    // The round number is zero-based and goes into the query as it stands, so a test can also ask
    // for a round that doesn't exist. pResult may stay null when a test only needs the page; an
    // empty result text goes with a page that was written.
    std::string View(int nEventId, int nRound, std::string* pResult = nullptr) {
        const std::string sQuery = "eventid=" + std::to_string(nEventId) + "&roundid=" + std::to_string(nRound);
        return Run(OnGetAnnouncerEventView, sQuery.c_str(), pResult);
    }

    // Static, so it can't use the fixture's m_lock and takes a lock of its own for the call. The
    // round must exist, because the returned pointer is used unchecked.
    static void SetRoundName(CEvent* pEvent, int nRound, const char* szName) {
        CLock lock(nullptr, -1);
        pEvent->GetRound(nRound, &lock)->m_noteName = szName;
    }

    // The meet of the golden tree: every kind, a two-round event, a
    // combined event, a short name and names that need escaping.
    void BuildTreeMeet() {
        AddEvent("100 Meters", "100", 2, ET_RUNNING, 2);
        CEvent* pJump = AddEvent("Long Jump", "LJ", 1, ET_HORIZONTAL);
        // sizeof gives the copy its bound, which works only because the field is an array; with a
        // pointer it would be the pointer's size.
        CopyFixedText(pJump->m_szShortName, "G LJ", sizeof(pJump->m_szShortName));
        CEvent* pDec = AddEvent("Decathlon", "DEC", 2, ET_COMBINED, 3);
        // Part names are set by zero-based round, while the tree numbers them from 1. The middle
        // one has angle brackets, so the kept page also covers escaping inside a combined event.
        SetRoundName(pDec, 0, "100 Meters");
        SetRoundName(pDec, 1, "Long <Jump>");
        SetRoundName(pDec, 2, "Shot Put");
        AddEvent("Coach's \"4x1\" & <Co>", "4x100", 1, ET_RELAY);
        AddEvent("5000 Meters", "5K", 1, ET_CROSS_COUNTRY);
        AddEvent("Road Mile", "RM", 3, ET_ROAD);
    }
};

TEST_F(AnnouncerTest, TreeOfEveryKindMatchesTheKeptPage) {
    BuildTreeMeet();
    EXPECT_EQ(Tree(), Golden("tree.html"));
}

// A kind without events must leave out its whole block, not write an empty one. Both events here
// are field events, one vertical and one horizontal, and they share the single 'field' block.
TEST_F(AnnouncerTest, TreeListsOnlyKindsWithRounds) {
    AddEvent("High Jump", "HJ", 1, ET_VERTICAL);
    AddEvent("Shot Put", "SP", 2, ET_HORIZONTAL);
    const std::string sTree = Tree();
    EXPECT_TRUE(Has(sTree, "<div id='sess'>"));
    EXPECT_TRUE(Has(sTree, "<div id='field'>"));
    for (const char* szId : {"running", "combined", "cross", "road"})
        EXPECT_FALSE(Has(sTree, std::string("<div id='") + szId + "'>")) << szId;
    // One call for each of the two events; a greater count would mean that an entry was written
    // twice or that another kind slipped in.
    EXPECT_EQ(CountOccurrences(sTree, "view("), 2);
    EXPECT_LT(sTree.find("High Jump"), sTree.find("Shot Put"));  // the meet's round order
}

TEST_F(AnnouncerTest, CombinedEventIsOneBranchOfPlainLeaves) {
    // Three parts, yet the event's own div must appear once: the parts are leaves inside it, shown
    // as plain spans with no view call to open them.
    CEvent* pHep = AddEvent("Heptathlon", "HEP", 1, ET_COMBINED, 3);
    SetRoundName(pHep, 0, "Hurdles");
    SetRoundName(pHep, 1, std::string(300, 'x').c_str());  // a part name far beyond any buffer
    SetRoundName(pHep, 2, "A&M Throw");
    const std::string sTree = Tree();
    const std::string sId = "<div id='E" + std::to_string(pHep->m_nId) + "'>";
    EXPECT_EQ(CountOccurrences(sTree, sId), 1);
    EXPECT_TRUE(Has(sTree, "<span>1) Hurdles</span>"));
    EXPECT_TRUE(Has(sTree, "<span>2) " + std::string(300, 'x') + "</span>"));
    EXPECT_TRUE(Has(sTree, "<span>3) A&amp;M Throw</span>"));
    EXPECT_FALSE(Has(sTree, "view("));

    // The view of a part with the long name: the heading is cut, not overrun.
    std::string sResult;
    // Round 1 is the part with the 300-character name. An empty result shows that the view was
    // still written, and the heading check stops after four x's, so it doesn't depend on where the
    // cut falls.
    const std::string sView = View(pHep->m_nId, 1, &sResult);
    EXPECT_EQ(sResult, "");
    EXPECT_TRUE(Has(sView, "<h2>Girl&#39;s Heptathlon xxxx"));
}

TEST_F(AnnouncerTest, EveryRoundIsAnEntryWithItsKindLetter) {
    struct SCase {
        int nType;
        int nRounds;
        const char* szLetters;
    };
    // The letter depends on the kind, the number of rounds and the position. Two running rounds
    // give H then F, three relay rounds give H, S, F, and a lone running round gives T. A field
    // event with two rounds starts with T instead of H, while cross country and road have their
    // own letters.
    const SCase aCases[] = {
        {ET_RUNNING, 2, "HF"}, {ET_RUNNING, 1, "T"},      {ET_RELAY, 3, "HSF"},
        {ET_HORIZONTAL, 2, "TF"}, {ET_CROSS_COUNTRY, 1, "C"}, {ET_ROAD, 1, "R"},
    };
    std::vector<int> anIds;
    // All the events share one name, so only the id can tell their entries apart in the tree.
    for (const SCase& c : aCases) anIds.push_back(AddEvent("Dash", "D", 2, c.nType, c.nRounds)->m_nId);
    const std::string sTree = Tree();
    for (size_t i = 0; i < std::size(aCases); ++i) {
        std::string sLetters;
        for (int r = 0; r < aCases[i].nRounds; ++r) {
            const size_t at = sTree.find("view(" + std::to_string(anIds[i]) + ", " + std::to_string(r) + ", '");
            ASSERT_NE(at, std::string::npos) << aCases[i].nType << " round " << r;
            // Each entry shows its letter twice: first in the tab title inside the script string,
            // where the quotes carry a backslash, then in the visible label with plain quotes. The
            // label pattern can't match the title by mistake, because the backslash before the
            // closing quote breaks it. Searching on from the title therefore lands on the label of
            // the same entry.
            const std::string sTitle = "\\'#006699\\'><b>";
            const std::string sLabel = "'#006699'><b>";
            const size_t nTitle = sTree.find(sTitle, at) + sTitle.size();
            const size_t nLabel = sTree.find(sLabel, nTitle) + sLabel.size();
            EXPECT_EQ(sTree[nTitle], sTree[nLabel]);
            // The letters are gathered in round order, so a three-round relay builds "H", "HS",
            // "HSF" and a swapped pair would fail the comparison below.
            sLetters += sTree[nLabel];
        }
        EXPECT_EQ(sLetters, aCases[i].szLetters) << aCases[i].nType;
    }
}

TEST_F(AnnouncerTest, ShortNameStandsForTheEventAndNamesAreEscaped) {
    // The apostrophe is the hard case: the first escaping makes it &#39;, and the second turns
    // that ampersand into &amp;, which gives the &amp;#39; expected below.
    CEvent* pMile = AddEvent("Coach's Mile", "M", 2, ET_RUNNING);
    CEvent* pShort = AddEvent("4x400 Meter Relay", "4x4", 1, ET_RELAY);
    CopyFixedText(pShort->m_szShortName, "4x4 <A&B>", sizeof(pShort->m_szShortName));
    const std::string sTree = Tree();
    // The full name must be absent from the whole tree, tab titles included, once a short name is
    // set.
    EXPECT_FALSE(Has(sTree, "4x400 Meter Relay"));
    EXPECT_TRUE(Has(sTree, "&nbsp;4x4 &lt;A&amp;B&gt; (<font"));
    // In the tab title the name is escaped for the page, the script string
    // and the attribute, so a quote cannot end either.
    EXPECT_TRUE(Has(sTree, "&nbsp;Coach&amp;#39;s Mile (<font color=\\'#006699\\'>"));
    EXPECT_TRUE(Has(sTree, "view(" + std::to_string(pMile->m_nId) + ", 0, '<img src=\\'Images/boy.gif\\' />"));
}

// --- The event view ------------------------------------------------------

class AnnouncerViewTest : public AnnouncerTest {
protected:
    void SetUp() override {
        // Type 1 makes the view show scores; the field test sets it back to 0 to see those columns
        // disappear.
        m_db.m_nScoringType = 1;
        m_pLee = AddTeam("Lee Prep");
        m_pAm = AddTeam("A&M");
        CTeam unattached;
        CopyFixedText(unattached.m_szName, "Unattached", sizeof(unattached.m_szName));
        // Added to the array directly, which leaves the id at 0. The index is rebuilt afterwards,
        // since the array was changed behind its back.
        m_db.m_aTeams.Add(unattached, &m_lock);  // id 0, as a loaded meet has it
        m_db.RebuildIndex(&m_lock);
    }

    CAthlete* Athlete(const char* szFirst, const char* szLast, int nTeamId, const char* szBib) {
        CAthlete* p = AddAthlete(szFirst, szLast, 2, nTeamId, szBib);
        CopyFixedText(p->m_szYear, "Jr", sizeof(p->m_szYear));
        return p;
    }

    // Adds both flags with OR, so status bits set earlier survive. Call it after the rows are
    // added, as the tests do, so that the round is marked with its results in place.
    static void Complete(CEvent* pEvent, int nRound) {
        pEvent->GetRound(nRound, nullptr)->m_nStatus |= SRoundStatus::kComplete | SRoundStatus::kSeeded;
    }

    CTeam* m_pLee = nullptr;
    CTeam* m_pAm = nullptr;
};

TEST_F(AnnouncerViewTest, SeededRoundListsLanesMatchingTheKeptPage) {
    CEvent* pDash = AddEvent("100 Meters", "100", 2, ET_RUNNING);
    AddRow(pDash, 0, Athlete("Al", "O'Brien", m_pLee->m_nId, "12")->m_nId, CMark(), 0, 3);
    AddRow(pDash, 0, Athlete("Bo", "<Bell>", m_pAm->m_nId, "7")->m_nId, CMark(), 0, 4);
    // A team id that no team has, an empty bib and a did-not-start mark in one row: the page must
    // still list the lane.
    AddRow(pDash, 0, Athlete("Cy", "Cole", 9999, "")->m_nId, CMark(kMarkDidNotStart, kMarkTime), 0, 5);
    AddRow(pDash, 0, 424242, CMark(), 0, 6);  // an athlete who is not in the meet
    // Seeded but not complete, so this kept page shows the round as a lane list before any
    // results.
    pDash->GetRound(0, nullptr)->m_nStatus |= SRoundStatus::kSeeded;
    std::string sResult;
    const std::string sView = View(pDash->m_nId, 0, &sResult);
    EXPECT_EQ(sResult, "");
    EXPECT_EQ(sView, Golden("view-seeded.html"));
}

TEST_F(AnnouncerViewTest, ScoredRoundOfTwoHeatsMatchesTheKeptPage) {
    CEvent* pDash = AddEvent("200 Meters", "200", 2, ET_RUNNING);
    // Entry order, heat order and overall order all differ. Bo at 221000 beats Al at 223400
    // although he was added later, and Cy at 219900 in the second heat beats both.
    AddRow(pDash, 0, Athlete("Al", "Ames", m_pLee->m_nId, "1")->m_nId, Time(223400), 0, 3);
    AddRow(pDash, 0, Athlete("Bo", "Bell", m_pAm->m_nId, "2")->m_nId, Time(221000), 0, 4);
    AddRow(pDash, 0, Athlete("Cy", "Cole", m_pLee->m_nId, "3")->m_nId, Time(219900), 1, 3);
    CResult* pDq = AddRow(pDash, 0, Athlete("Dan", "Dee", m_pAm->m_nId, "4")->m_nId, Time(230000), 1, 4);
    // The row keeps its time of 230000; only the flag marks it as disqualified.
    pDq->m_nDisqualified = 1;
    // A fixed status time, because the page is compared byte for byte and must not vary between
    // runs.
    pDash->GetRound(0, nullptr)->m_dtStatus = CDateTime(2026, 5, 2, 15, 5, 0);
    Complete(pDash, 0);
    EXPECT_EQ(View(pDash->m_nId, 0), Golden("view-two-heats.html"));
}

TEST_F(AnnouncerViewTest, RelayRoundMatchesTheKeptPage) {
    CEvent* pRelay = AddEvent("4x100 Relay", "4x1", 1, ET_RELAY);
    CRelayTeam* pA = AddRelayTeam(pRelay, m_pLee->m_nId, 'A');
    CRelayTeam* pB = AddRelayTeam(pRelay, m_pAm->m_nId, 'B');
    // A relay row has athlete id 0 and names its relay team in the last argument instead.
    AddRow(pRelay, 0, 0, Time(498000), 0, 2, pA->m_nId);
    AddRow(pRelay, 0, 0, Time(501200), 0, 3, pB->m_nId);
    // A relay team that is not in the meet; its row has a result, so that
    // the round is complete and scores.
    AddRow(pRelay, 0, 0, CMark(kMarkDidNotStart, 3, 0), 0, 4, 777777);
    Complete(pRelay, 0);
    EXPECT_EQ(View(pRelay->m_nId, 0), Golden("view-relay.html"));
}

TEST_F(AnnouncerViewTest, FieldMarksShowDqAndTheScoreboardButtonFollowsTheSetting) {
    CEvent* pJump = AddEvent("Long Jump", "LJ", 2, ET_HORIZONTAL);
    // 612 is 6.12 m, or 240.94 inches: 20 feet and 0.94 inch. The English mark is cut down to the
    // quarter inch, which gives 20-00.75.
    AddRow(pJump, 0, Athlete("Ed", "Eve", m_pLee->m_nId, "5")->m_nId, CMark(612, kMarkMetric), 0, 0);
    CResult* pDq = AddRow(pJump, 0, Athlete("Fin", "Fox", m_pAm->m_nId, "6")->m_nId, CMark(598, kMarkMetric), 0, 1);
    pDq->m_nDisqualified = 1;
    Complete(pJump, 0);
    m_db.m_nScoringType = 0;
    std::string sView = View(pJump->m_nId, 0);
    EXPECT_TRUE(Has(sView, "<td>English</td><td>&nbsp;&nbsp;</td><td>Metric</td><td>&nbsp;&nbsp;</td><td></td><td></td>"));
    EXPECT_TRUE(Has(sView, "<td>20-00.75</td><td>&nbsp;&nbsp;</td><td>6.12</td>"));
    EXPECT_TRUE(Has(sView, "<tr><td align='right'>DQ</td>"));
    // The disqualified row leaves its English cell empty and puts DQ in the metric cell, so its
    // 5.98 m isn't shown there.
    EXPECT_TRUE(Has(sView, "<td></td><td>&nbsp;&nbsp;</td><td>DQ</td>"));
    EXPECT_FALSE(Has(sView, "Score"));
    EXPECT_FALSE(Has(sView, "Overall"));
    EXPECT_FALSE(Has(sView, "SendScoreBoard"));
    // The same round is rendered again with only this setting changed, so the button can have no
    // other cause.
    m_app.m_settings.m_bEnableScoreBoard = true;
    sView = View(pJump->m_nId, 0);
    EXPECT_TRUE(Has(sView, "<input type='button' value='Send Results to Score Board' onclick='SendScoreBoard(" +
                               std::to_string(pJump->m_nId) + ", 0)'>"));
}

TEST_F(AnnouncerViewTest, UnknownEventOrRoundWritesNothing) {
    // The event has a single round, so round 1 is just past its end and -1 just before its start.
    // An unknown id and an empty query take the same path: no page text, and a result that names
    // the error page.
    CEvent* pDash = AddEvent("100 Meters", "100", 2, ET_RUNNING);
    for (const std::string& sQuery : {std::string("eventid=999999"), std::string(""),
                                      "eventid=" + std::to_string(pDash->m_nId) + "&roundid=1",
                                      "eventid=" + std::to_string(pDash->m_nId) + "&roundid=-1"}) {
        std::string sResult;
        EXPECT_EQ(Run(OnGetAnnouncerEventView, sQuery.c_str(), &sResult), "") << sQuery;
        EXPECT_EQ(sResult, "Error.html?error=Unable+to+find+event.") << sQuery;
    }
}
