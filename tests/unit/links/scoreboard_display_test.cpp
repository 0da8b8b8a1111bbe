// The browser scoreboard's screen: the outlined text's divs, the layouts
// it starts with, the order of its rows, which rows stay and what their
// cells say, and the paging by a clock the tests set.
#include "links/scoreboard_display.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "../core/dbqueryfixture.h"
#include "core/round.h"
#include "links/scoreboardstate.h"
#include "platform/clock.h"
#include "web/webbuffer.h"

namespace {

// Builds one expected div byte for byte. Size, font and alignment are fixed to the values the
// first test passes to WriteOutlinedText, so only the position, colour and text vary. The three
// must change together with that call.
std::string Div(int nLeft, int nTop, const char* szColour, const char* szText) {
    // snprintf cuts an expected div that would not fit in 600 bytes, so a much longer test text
    // needs a larger buffer.
    char sz[600];
    snprintf(sz, sizeof(sz),
             "<div style=\"width: %dpx; height: %dpx; position: absolute; left: %dpx; top: %dpx; color: %s; "
             "font-weight: bold; font-size: %dpt; clip:rect(0px,%dpx,%dpx,0px); text-align: %s; "
             "white-space:nowrap; font-family:arial,sans-serif;\">%s</div>\n",
             300, 40, nLeft, nTop, szColour, 20, 300, 40, "right", szText);
    return sz;
}

}  // namespace

TEST(ScoreboardDisplayTest, OutlinedTextIsShadowThenOutlineThenText) {
    CWebBuffer page;
    // The text is handed over already escaped and is expected back unchanged, so escaping is the
    // caller's job. After the box come the shadow depth 2 and the font size 20, then the colours
    // of the text, the outline and the shadow.
    WriteOutlinedText(&page, "A&amp;M", 100, 50, 300, 40, 2, 20, "#FFFFFF", "#111111", "#222222", "right");
    // The order of the divs matters because later ones paint over earlier ones at the same spot.
    // The first shadow step covers offsets up to (2, 2), giving a copy at left 102, top 52; the
    // second moves each copy one pixel further both ways, to 103, 53 at the deepest.
    std::string sWant;
    // Two shadow steps of five copies each, the deeper step second.
    for (int i = 0; i < 2; ++i)
        for (auto [dx, dy] : std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 2}})
            sWant += Div(100 + dx + i, 50 + dy + i, "#222222", "A&amp;M");
    // The outline is the text's eight neighbours at one pixel's distance. The centre (0, 0) is
    // left out because the text itself goes there, last and on top.
    for (auto [dx, dy] : std::vector<std::pair<int, int>>{
             {-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}})
        sWant += Div(100 + dx, 50 + dy, "#111111", "A&amp;M");
    sWant += Div(100, 50, "#FFFFFF", "A&amp;M");
    EXPECT_EQ(std::string(page.GetData()), sWant);

    CWebBuffer deep;
    // Depth 5 gives 5 * 5 shadow copies, 8 outline copies and the text, 34 divs in all. The screen
    // tests below rely on this number to pick out the real texts.
    WriteOutlinedText(&deep, "x", 0, 0, 10, 10, 5, 10, "#FFFFFF", "#000000", "#000000", "left");
    const std::string sDeep = std::string(deep.GetData());
    size_t nDivs = 0;
    for (size_t n = sDeep.find("<div"); n != std::string::npos; n = sDeep.find("<div", n + 1)) ++nDivs;
    EXPECT_EQ(nDivs, 34u);
}

TEST(ScoreboardDisplayTest, LayoutDefaults) {
    // The state is used as constructed, so every number below is a default that a scoreboard has
    // before anything is chosen.
    const SScoreboardState state;
    struct SCase {
        // The index into m_aLayout. Kinds 1 and 4 share the same numbers but are separate entries,
        // so each is checked on its own.
        int nKind;
        int nPlaceWidth, nNameLeft, nNameWidth, nTeamLeft, nTeamWidth, nMarkLeft, nMarkWidth, nPointsLeft,
            nPointsWidth;
        int nTitleFont, nRowFont, nBoxFont;
        // In kinds 2 and 3 the mark and points columns both start at 875; only the points are
        // shown, so the two do not print over each other. Kind 0 shows no points and gives that
        // column no width.
        bool bShowMark, bShowPoints;
    };
    const SCase aCases[] = {
        {0, 65, 110, 440, 580, 200, 780, 240, 0, 0, 50, 42, 40, true, false},
        {1, 75, 120, 365, 510, 155, 685, 200, 910, 100, 45, 38, 38, true, true},
        {2, 75, 120, 525, 675, 200, 875, 200, 875, 125, 50, 42, 40, false, true},
        {3, 75, 120, 525, 120, 750, 875, 125, 875, 125, 50, 42, 40, false, true},
        {4, 75, 120, 365, 510, 155, 685, 200, 910, 100, 45, 38, 38, true, true},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.nKind);
        const SScoreboardLayout& l = state.m_aLayout[c.nKind];
        EXPECT_STREQ(l.szTitleColour, "#FFFF00");
        EXPECT_STREQ(l.szRowColour, "#FFFFFF");
        EXPECT_STREQ(l.szInfoColour, "#77FF77");
        EXPECT_STREQ(l.szWindColour, "#77FFFF");
        EXPECT_STREQ(l.szShadowColour, "#000000");
        EXPECT_STREQ(l.szOutlineColour, "#000000");
        EXPECT_EQ(std::make_tuple(l.title.nLeft, l.title.nTop, l.title.nWidth, l.title.nHeight),
                  std::make_tuple(10, 10, 1000, 77));
        EXPECT_STREQ(l.title.szAlign, "center");
        // With eight rows a page the last row starts at 90 + 7 * 74 = 608, still above the boxes
        // at 675. Rows() tells rows from boxes by these same limits.
        EXPECT_EQ(std::make_pair(l.nRowTop, l.nRowHeight), std::make_pair(90, 74));
        EXPECT_EQ(std::make_pair(l.place.nLeft, l.place.nWidth), std::make_pair(10, c.nPlaceWidth));
        EXPECT_EQ(std::make_pair(l.name.nLeft, l.name.nWidth), std::make_pair(c.nNameLeft, c.nNameWidth));
        EXPECT_EQ(std::make_pair(l.team.nLeft, l.team.nWidth), std::make_pair(c.nTeamLeft, c.nTeamWidth));
        EXPECT_EQ(std::make_pair(l.mark.nLeft, l.mark.nWidth), std::make_pair(c.nMarkLeft, c.nMarkWidth));
        EXPECT_EQ(std::make_pair(l.points.nLeft, l.points.nWidth),
                  std::make_pair(c.nPointsLeft, c.nPointsWidth));
        EXPECT_STREQ(l.place.szAlign, "right");
        EXPECT_STREQ(l.name.szAlign, "left");
        EXPECT_STREQ(l.team.szAlign, "left");
        EXPECT_STREQ(l.mark.szAlign, "right");
        EXPECT_STREQ(l.points.szAlign, "right");
        EXPECT_EQ(std::make_tuple(l.info.nLeft, l.info.nTop, l.info.nWidth, l.info.nHeight),
                  std::make_tuple(10, 675, 400, 75));
        EXPECT_STREQ(l.info.szAlign, "left");
        EXPECT_EQ(std::make_tuple(l.wind.nLeft, l.wind.nTop, l.wind.nWidth, l.wind.nHeight),
                  std::make_tuple(600, 675, 400, 75));
        EXPECT_STREQ(l.wind.szAlign, "right");
        EXPECT_EQ(std::make_tuple(l.nTitleFont, l.nRowFont, l.nBoxFont),
                  std::make_tuple(c.nTitleFont, c.nRowFont, c.nBoxFont));
        EXPECT_EQ(std::make_pair(l.bShowMark, l.bShowPoints), std::make_pair(c.bShowMark, c.bShowPoints));
    }
    // Heat -1 stands for all heats, since 0 is already the first heat. The depth 5 is what makes
    // each text on a page 34 divs.
    EXPECT_EQ(std::make_tuple(state.m_nSecondsPerPage, state.m_nRowsPerPage, state.m_nShadow, state.m_nHeat),
              std::make_tuple(5, 8, 5, -1));
    EXPECT_TRUE(state.m_bShowDQ && state.m_bShowFOUL && state.m_bShowNH && state.m_bShowDNF &&
                state.m_bShowFS && state.m_bShowPASS && state.m_bShowDNS && state.m_bShowNM);
}

TEST(ScoreboardDisplayTest, CompareScoreboardEntries) {
    // Makes a bare row for the comparison. The defaults mean no place, not disqualified, first
    // heat and first lane, so a case names just the fields it is about.
    auto Row = [](CMark mark, int nPlace = 0, bool bDq = false, int nHeat = 0, int nLane = 0) {
        CResult row;
        row.m_markResult = mark;
        row.m_nPlace = nPlace;
        row.m_nDisqualified = bDq ? 1 : 0;
        row.m_nHeat = nHeat;
        row.m_nLane = nLane;
        return row;
    };
    // Times are in ten-thousandths of a second, so 110000 is 11.00 s. A lower time wins but a
    // longer distance does, which is why both kinds are needed.
    const CMark fast(110000, 3, 2), slow(112000, 3, 2), far(2000, 2, 2), near(1500, 2, 2);
    // A default mark means no result at all. A status such as a foul is a mark with a negative
    // code, and the code nearer zero sorts first.
    const CMark none, foul(kMarkFoul, 2, 0), dns(kMarkDidNotStart, 3, 0);
    struct SCase {
        const char* szWhat;
        CResult a, b;
        int nWant;  // the sign
    };
    // Together the cases fix the order of the keys: disqualified rows last, then place with
    // unplaced rows behind placed ones, then mark, heat and lane. Marks do not count between
    // disqualified rows: the faster one in heat index 1 goes after the slower one in heat index 0.
    const SCase aCases[] = {
        {"the lower time first", Row(fast), Row(slow), -1},
        {"the lower time first, either way round", Row(slow), Row(fast), 1},
        {"the greater distance first", Row(far), Row(near), -1},
        {"a result before no result", Row(slow), Row(none), -1},
        {"no result before a status row", Row(none), Row(foul), -1},
        {"FOUL (-2) before DNS (-8)", Row(dns), Row(foul), 1},
        {"a disqualified row after a status row", Row(fast, 1, true), Row(dns), 1},
        {"two disqualified rows by heat", Row(fast, 0, true, 1), Row(slow, 0, true, 0), 1},
        {"equal marks by place", Row(fast, 2), Row(fast, 1), 1},
        {"equal marks and places by heat", Row(fast, 1, false, 0, 5), Row(fast, 1, false, 1, 0), -1},
        {"then by lane", Row(none, 0, false, 1, 3), Row(none, 0, false, 1, 2), 1},
        {"all equal", Row(none, 0, false, 1, 2), Row(none, 0, false, 1, 2), 0},
        // A judge's place puts a slower row first: the board orders by
        // place, as every other view does.
        {"by place before mark", Row(slow, 8), Row(fast, 9), -1},
        {"by place before mark, either way round", Row(fast, 9), Row(slow, 8), 1},
        {"a placed row before an unplaced result", Row(slow, 3), Row(fast, 0), -1},
        {"a disqualified row after a placed one", Row(fast, 1, true), Row(slow, 9), 1},
    };
    for (const SCase& c : aCases) {
        // The comparison takes pointers to row pointers, as a sort over an array of pointers would
        // pass them. The casts only drop the const of the table.
        CResult* pA = const_cast<CResult*>(&c.a);
        CResult* pB = const_cast<CResult*>(&c.b);
        SBoardOrder order;
        const int n = CompareScoreboardEntries(&pA, &pB, &order, nullptr);
        // Just the sign of the comparison has a meaning, so any positive result becomes 1 and any
        // negative one -1 before the check.
        EXPECT_EQ((n > 0) - (n < 0), c.nWant) << c.szWhat;
    }
    // In a race a distance is no result, in a jump a height series or a
    // time none: neither goes before a row without a result.
    const CMark series(100, kMarkHeight);
    struct SKindCase {
        int nTypeBits;
        CMark foreign;
    } aKindCases[] = {{ET_RUNNING, far}, {ET_HORIZONTAL, series}, {ET_HORIZONTAL, fast}};
    for (const SKindCase& c : aKindCases) {
        // The lanes decide the test. If the foreign mark counts as no result, the rows tie until
        // the lane, where index 2 comes after 1 and the result is positive. If it counted as a
        // result, its row would go first and the result would be negative.
        CResult foreign = Row(c.foreign, 0, false, 0, 2), empty = Row(none, 0, false, 0, 1);
        CResult* pA = &foreign;
        CResult* pB = &empty;
        SBoardOrder order{false, c.nTypeBits};
        EXPECT_GT(CompareScoreboardEntries(&pA, &pB, &order, nullptr), 0) << c.nTypeBits;
    }
    // One heat shown: by the heat place, which the place cell shows.
    CResult a = Row(slow, 5), b = Row(fast, 4);
    // The heat places contradict the overall ones: a is first in its heat but fifth overall, b
    // second but fourth. Turning m_bByHeat off must therefore reverse the order.
    a.m_nHeatPlace = 1;
    b.m_nHeatPlace = 2;
    CResult* pA = &a;
    CResult* pB = &b;
    SBoardOrder order{true, 0};
    EXPECT_LT(CompareScoreboardEntries(&pA, &pB, &order, nullptr), 0);
    order.m_bByHeat = false;
    EXPECT_GT(CompareScoreboardEntries(&pA, &pB, &order, nullptr), 0);
}

namespace {

// A men's 100 m of one round in two heats with results, status rows and a
// disqualified row; the meet wording "Men's".
class ScoreboardScreenTest : public CDbQueryFixture {
protected:
    // The meet needs a name because a meet with an empty one gets no page at all. The clock is set
    // before any page is written, so no test depends on the real time.
    ScoreboardScreenTest() {
        CopyFixedText(m_db.m_szName, "Screen Meet", sizeof(m_db.m_szName));
        m_db.m_nGenderWording = 0;
        m_pTeam = AddTeam("Alpine");
        CopyFixedText(m_pTeam->m_szAbbrev, "ALP", sizeof(m_pTeam->m_szAbbrev));
        m_state.m_bRestart = true;
        SetTime(0);
    }
    // Takes the test clock away again, so that it does not stay set for tests run later in the
    // same process.
    ~ScoreboardScreenTest() override { SetClockForTesting(nullptr); }

    // Sets the clock to this many seconds after 10:00:00, so 75 gives 10:01:15. The hour does not
    // move, so the value must stay below 3600.
    void SetTime(int nSeconds) {
        SLocalTime t;
        t.nYear = 2026;
        t.nMonth = 5;
        t.nDay = 2;
        t.nHour = 10;
        t.nMinute = nSeconds / 60;
        t.nSecond = nSeconds % 60;
        SetClockForTesting(&t);
    }

    // Adds a man with a row in the first round. A negative team id means the fixture's own team;
    // tests pass an id such as 999 for an athlete whose team does not exist. Heat and lane count
    // from 0.
    CResult* Add(CEvent* pEvent, const char* szLast, CMark mark, int nHeat, int nLane, int nTeamId = -1) {
        CAthlete* pAthlete = AddAthlete("Al", szLast, 2, nTeamId < 0 ? m_pTeam->m_nId : nTeamId);
        return AddRow(pEvent, 0, pAthlete->m_nId, mark, nHeat, nLane);
    }

    // The screen's texts (the last div of each outlined text) by top, then
    // left.
    std::map<int, std::map<int, std::string>> Screen() {
        // The state goes in by pointer and carries the paging from one page to the next. Each call
        // of this helper is thus a real request that can turn the page when the clock has moved
        // on.
        CWebBuffer page;
        WriteScoreboardPage(&m_db, &page, &m_state, &m_lock);
        // The buffer may hold no data when nothing was written, and a string must not be built
        // from a null pointer.
        m_sLast = page.GetData() ? page.GetData() : "";
        std::map<int, std::map<int, std::string>> texts;
        // Captures left, top and text. The text part stops at the first <, which works because a <
        // within a name is written as an entity. The captures come left first, while the map is
        // keyed by top first.
        static const std::regex kDiv("left: (-?\\d+)px; top: (-?\\d+)px;[^>]*>([^<]*)</div>");
        // Each text is written as 34 divs at the default shadow depth, and the last of them stands
        // at the true, unshifted position. A test that changes the depth cannot use this helper.
        int n = 0;
        for (std::sregex_iterator it(m_sLast.begin(), m_sLast.end(), kDiv), end; it != end; ++it)
            if (++n % 34 == 0) texts[std::stoi((*it)[2])][std::stoi((*it)[1])] = (*it)[3];
        // A remainder means that the depth changed or that some div did not match the pattern, and
        // then the texts above were taken from the wrong divs.
        EXPECT_EQ(n % 34, 0);
        return texts;
    }
    // The rows' cells, top to bottom: place, name, team and mark cells by
    // the ordinary round's columns ("" for an empty cell).
    std::vector<std::vector<std::string>> Rows() {
        std::vector<std::vector<std::string>> aRows;
        for (auto& [nTop, cells] : Screen()) {
            // Drops the title at top 10 and the boxes at 675. An empty cell has no div, so the []
            // lookup of its column adds the empty string that the tests expect.
            if (nTop < 90 || nTop >= 675) continue;
            aRows.push_back({cells[10], cells[110], cells[580], cells[780]});
        }
        return aRows;
    }
    // Chooses a round the way a new selection does: the restart flag brings the list back to its
    // first page, and team scores are switched off because they would replace the event.
    void Show(CEvent* pEvent, int nRound = 0, int nHeat = -1) {
        m_state.m_nEventId = pEvent->m_nId;
        m_state.m_nRound = nRound;
        m_state.m_nHeat = nHeat;
        m_state.m_bRestart = true;
        m_state.m_bTeamScores = false;
    }

    CTeam* m_pTeam = nullptr;
    SScoreboardState m_state;
    // The raw page of the last Screen() call, for checks that search the whole output.
    std::string m_sLast;
};

using Cells = std::vector<std::vector<std::string>>;

}  // namespace

TEST_F(ScoreboardScreenTest, WhichRowsStayAndWhatTheirCellsSay) {
    CEvent* pRun = AddEvent("100 Meters", "100", 2, ET_RUNNING);
    Add(pRun, "Able", CMark(110000, 3, 2), 0, 0);
    Add(pRun, "Baker", CMark(115000, 3, 2), 0, 1, 999);  // no such team, and no team 0
    // The name holds characters that must be escaped, so it also shows that the page escapes what
    // it takes from the meet.
    Add(pRun, "O'Brien & <Co>", CMark(112000, 3, 2), 1, 0);
    Add(pRun, "Dunn", CMark(kMarkFoul, 3, 0), 1, 1);
    Add(pRun, "Eads", CMark(kMarkDidNotStart, 3, 0), 0, 2);
    // Fox's 11.10 is faster than O'Brien's 11.20, yet O'Brien is second: a disqualified row takes
    // no place and goes to the end.
    Add(pRun, "Fox", CMark(111000, 3, 2), 1, 2)->m_nDisqualified = 1;
    // Neither this status row nor Hart, who has no mark, appears in any case below. Once a round
    // has results, an athlete without one is left out, unlike in a start list.
    Add(pRun, "Gale", CMark(kMarkNoWindInfo, 3, 0), 0, 3);
    Add(pRun, "Hart", CMark(), 1, 3);

    const std::vector<std::string> able = {"1", "Able, Al", "ALP", "11.00"};
    const std::vector<std::string> obrien = {"2", "O'Brien &amp; &lt;Co&gt;, Al", "ALP", "11.20"};
    const std::vector<std::string> baker = {"3", "Baker, Al", "", "11.50"};
    // A status row has two letters in the place cell, UL for a foul and NS for not started, and
    // its mark cell stays empty.
    const std::vector<std::string> dunn = {"UL", "Dunn, Al", "ALP", ""};
    const std::vector<std::string> eads = {"NS", "Eads, Al", "ALP", ""};
    const std::vector<std::string> fox = {"dq", "Fox, Al", "ALP", ""};
    struct SCase {
        const char* szWhat;
        int nHeat;
        std::vector<bool SScoreboardState::*> aOff;
        Cells want;
    };
    // Places are counted among the rows shown for the heat: Baker is third over all heats but
    // second in heat 1. The heat number is an index, so 0 selects heat 1, and an index past the
    // last heat gives an empty list, not an error.
    const SCase aCases[] = {
        {"all heats, every status shown", -1, {}, {able, obrien, baker, dunn, eads, fox}},
        {"FOUL and DQ rows left out",
         -1,
         {&SScoreboardState::m_bShowFOUL, &SScoreboardState::m_bShowDQ},
         {able, obrien, baker, eads}},
        {"heat 1: places within the heat", 0, {}, {able, {"2", "Baker, Al", "", "11.50"}, eads}},
        {"heat 2 without DNS",
         1,
         {&SScoreboardState::m_bShowDNS},
         {{"1", obrien[1], "ALP", "11.20"}, dunn, fox}},
        {"a heat that is not there", 7, {}, {}},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        // Starts from a fresh state so that flags switched off by one case do not carry over.
        // Show() must come after this, or its choice would be lost.
        m_state = SScoreboardState();
        for (auto pFlag : c.aOff) m_state.*pFlag = false;
        Show(pRun, 0, c.nHeat);
        EXPECT_EQ(Rows(), c.want);
        // The title is there whatever the list holds.
        EXPECT_NE(m_sLast.find(">Men's 100 Meters</div>"), std::string::npos);
    }
}

TEST_F(ScoreboardScreenTest, StartListByHeatAndLaneStaysOnItsFirstPage) {
    CEvent* pRun = AddEvent("200 Meters", "200", 2, ET_RUNNING);
    const char* aszNames[] = {"Ames", "Bell", "Cruz", "Diaz", "Egan", "Ford", "Gray", "Hale", "Ives", "Judd"};
    // The rows go in backwards, so the order they were added in cannot pass for the right one.
    // Ames (i = 0) gets heat 2, lane 5 and Judd (i = 9) heat 1, lane 1.
    for (int i = 0; i < 10; ++i) Add(pRun, aszNames[i], CMark(), 1 - i / 5, 4 - i % 5);
    Show(pRun);
    const Cells first = Rows();
    // Eight of the ten fit: all of heat 1 and lanes 1 to 3 of heat 2. The check must stop the test
    // on failure because the lines below index into the list.
    ASSERT_EQ(first.size(), 8u);
    // Heat 1 first (lanes 1 to 5), then heat 2; the place cell is the lane.
    EXPECT_EQ(first[0], (std::vector<std::string>{"1", "Judd, Al", "ALP", ""}));
    EXPECT_EQ(first[4], (std::vector<std::string>{"5", "Ford, Al", "ALP", ""}));
    EXPECT_EQ(first[5], (std::vector<std::string>{"1", "Egan, Al", "ALP", ""}));
    // At 6 s a list with results would turn its page, but no row here has a mark, so the start
    // list must stay.
    SetTime(6);
    EXPECT_EQ(Rows(), first);
    SetTime(20);
    EXPECT_EQ(Rows(), first);
}

TEST_F(ScoreboardScreenTest, PagesTurnByTheClock) {
    CEvent* pRun = AddEvent("400 Meters", "400", 2, ET_RUNNING);
    std::vector<std::string> aNames;
    // The times rise by 0.10 s from 50.00, so the board's order is the order of the names. Lanes
    // repeat after eight runners, which does no harm because the times already differ.
    for (int i = 0; i < 10; ++i) {
        aNames.push_back(std::string("Runner") + static_cast<char>('A' + i));
        Add(pRun, aNames.back().c_str(), CMark(500000 + 1000 * i, 3, 2), 0, i % 8);
    }
    // Writes a new page on each call and keeps the last names, cutting "RunnerA, Al" at the comma.
    auto Names = [&] {
        std::vector<std::string> a;
        for (const auto& row : Rows()) a.push_back(row[1].substr(0, row[1].find(',')));
        return a;
    };
    const std::vector<std::string> first(aNames.begin(), aNames.begin() + 8),
        second(aNames.begin() + 8, aNames.end());
    Show(pRun);
    EXPECT_EQ(Names(), first);
    // Rows at tops 90, 164, ... 608.
    const auto screen = Screen();
    // The eighth row is at 608. A ninth would be at 682, so its absence shows that the page
    // stopped at eight rows.
    EXPECT_TRUE(screen.count(90) && screen.count(608) && !screen.count(682));
    SetTime(5);  // not more than 5 s
    EXPECT_EQ(Names(), first);
    SetTime(6);
    EXPECT_EQ(Names(), second);
    // Nine seconds after the start but only three after the last turn, so the page stays.
    SetTime(9);
    EXPECT_EQ(Names(), second);
    // Six seconds after the turn at 6 s. There are just two pages, so the list goes from the last
    // back to the first.
    SetTime(12);
    EXPECT_EQ(Names(), first);
    SetTime(18);
    EXPECT_EQ(Names(), second);
    // A new choice starts again at the first page.
    m_state.m_bRestart = true;
    // One second after the turn at 18 s no page is due, so it is the restart flag that brings the
    // first page back.
    SetTime(19);
    EXPECT_EQ(Names(), first);
}

TEST_F(ScoreboardScreenTest, TitlesAndBoxes) {
    CEvent* pRun = AddEvent("100 Meters", "100", 2, ET_RUNNING, 2);
    // The title must use this short name instead of "100 Meters", and escape its ampersand.
    CopyFixedText(pRun->m_szShortName, "100m & Co", sizeof(pRun->m_szShortName));
    Add(pRun, "Able", CMark(110000, 3, 2), 0, 0);
    Add(pRun, "Baker", CMark(111000, 3, 2), 1, 0);
    pRun->m_nWind = 1;
    // Only heat index 1 gets a wind reading, so the wind box may appear for heat 2 alone.
    CRound* pHeats = pRun->GetRound(0, &m_lock);
    *pHeats->m_aHeatWinds.ElementAt(1, &m_lock) = CMark(1012, kMarkWind, 1);
    // One scored event: the final's.
    CRound* pFinal = pRun->GetRound(1, &m_lock);
    AddRow(pRun, 1, pHeats->m_aResults.GetAt(0)->m_nAthleteId, CMark(109000, 3, 2), 0, 0);
    // Only the final is marked as scored, which is why the team scores below count one event and
    // not the heats as well.
    pFinal->m_nStatus |= SRoundStatus::kScored;
    m_db.m_nScoringType = 1;

    struct SCase {
        const char* szWhat;
        int nHeat;
        const char* szTitle;
        const char* szInfo;
        bool bWind;
    };
    const SCase aCases[] = {
        {"all heats: the round's kind", -1, "Men's 100m &amp; Co", "Heats", false},
        {"heat 1 without wind", 0, "Men's 100m &amp; Co", "Heat 1 of 2", false},
        {"heat 2 with its wind", 1, "Men's 100m &amp; Co", "Heat 2 of 2", true},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        Show(pRun, 0, c.nHeat);
        auto screen = Screen();
        EXPECT_EQ(screen[10][10], c.szTitle);
        EXPECT_EQ(screen[675][10], c.szInfo);
        // Asks with count because a [] lookup would add an empty entry and hide the difference
        // between an empty wind box and none.
        EXPECT_EQ(screen[675].count(600), c.bWind ? 1u : 0u);
        if (c.bWind) {
            EXPECT_EQ(screen[675][600].rfind("Wind: ", 0), 0u) << screen[675][600];
        }
    }

    // Team scores: men's and women's words as the meet words them; the
    // final's winner scores for his team, though no page showed the final.
    CopyFixedText(m_pTeam->m_szName, "Alpine & Sons", sizeof(m_pTeam->m_szName));
    // A fresh state with no event chosen: team scores need only their own flag.
    m_state = SScoreboardState();
    m_state.m_bTeamScores = true;
    auto screen = Screen();
    EXPECT_EQ(screen[10][10], "Men's and Women's Team Scores");
    EXPECT_EQ(screen[90][120], "Alpine &amp; Sons");
    // The 10 points are for Able's win in the final. His win in the heats adds nothing.
    EXPECT_EQ(screen[90][875], "10");
    EXPECT_EQ(screen[675][10], "After 1 Event");

    // Nothing at all for an event or round that is not there, or no meet.
    struct SNothing {
        int nEventId, nRound;
    };
    // The event has two rounds, so 2 is just past the end. Round count + 1, here 3, means
    // standings for a combined event but nothing for this one. The last two check that extreme
    // round numbers are turned away as well.
    for (const SNothing& n : {SNothing{9999, 0}, SNothing{pRun->m_nId, 2}, SNothing{pRun->m_nId, 3},
                              SNothing{pRun->m_nId, -7}, SNothing{pRun->m_nId, 2147483647}}) {
        m_state = SScoreboardState();
        m_state.m_nEventId = n.nEventId;
        m_state.m_nRound = n.nRound;
        EXPECT_TRUE(Screen().empty()) << n.nEventId << "/" << n.nRound;
    }
    m_state = SScoreboardState();
    Show(pRun);
    // An empty meet name counts as no meet, even though the event and its results are still there.
    m_db.m_szName[0] = 0;
    EXPECT_TRUE(Screen().empty());
}

TEST_F(ScoreboardScreenTest, CombinedStandingsAndParts) {
    CEvent* pTri = AddEvent("Biathlon", "BI", 2, ET_COMBINED, 2);
    const char* aszCodes[] = {"100", "LJ"};
    const int anTypes[] = {ET_RUNNING, ET_HORIZONTAL};
    for (int r = 0; r < 2; ++r) {
        CRound* pPart = pTri->GetRound(r, &m_lock);
        // The part's code and type tell how its marks turn into points, so both are set before the
        // standings are asked for.
        CopyFixedText(pPart->m_szPartCode, aszCodes[r], sizeof(pPart->m_szPartCode));
        pPart->m_nPartType = anTypes[r];
    }
    pTri->GetRound(0, &m_lock)->m_noteName = "100 & Co";
    Add(pTri, "Ames", CMark(110000, 3, 2), 0, 0);
    Add(pTri, "Bell", CMark(115000, 3, 2), 0, 1, 4242);
    // Only the first of the two parts is complete, which is why the standings say "After 1 Event".
    pTri->GetRound(0, &m_lock)->m_nStatus |= SRoundStatus::kComplete;

    // The round count + 1: the standings after the one complete part.
    Show(pTri, 3);
    auto screen = Screen();
    EXPECT_EQ(screen[10][10], "Men's Biathlon");
    EXPECT_EQ(screen[90][10], "1");
    EXPECT_EQ(screen[90][120], "Ames, Al");
    EXPECT_EQ(screen[90][675], "ALP");
    EXPECT_EQ(screen[164][10], "2");
    EXPECT_EQ(screen[164].count(675), 0u);  // no team, and no team 0
    // Compares the two totals instead of fixing them, so the test needs no value from the points
    // table: 11.00 must earn more than 11.50.
    EXPECT_GT(std::stoi(screen[90][875]), std::stoi(screen[164][875]));
    EXPECT_EQ(screen[675][10], "After 1 Event");
    // A part: its own name in the information box, points beside the mark.
    Show(pTri, 0);
    screen = Screen();
    EXPECT_EQ(screen[675][10], "100 &amp; Co");
    EXPECT_EQ(screen[90][685], "11.00");
    EXPECT_EQ(screen[90].count(910), 1u);
    // The round count itself is neither a part nor the standings.
    Show(pTri, 2);
    EXPECT_TRUE(Screen().empty());
}

// A cross-country race: its finishers in finish order, timed or not, each
// with its place, time and team place; a page may begin with a runner
// without a time.  Lines that count nobody stay off the board.
TEST_F(ScoreboardScreenTest, ARaceShowsItsFinishersTimedOrNot) {
    m_db.GetBibRanges() = "100-199";
    CEvent* pRace = AddEvent("5000 Meters", "5K", 2, ET_CROSS_COUNTRY);
    CRound* pRound = pRace->GetRound(0, &m_lock);
    Cells want;
    for (int i = 0; i < 10; ++i) {
        const std::string sBib = std::to_string(101 + i);
        const std::string sLast = "Runner" + std::to_string(i);
        // The athlete carries the bib and is entered in the race. The result line below has
        // athlete id 0, so the bib alone connects it to the runner.
        Enter(AddAthlete("Al", sLast.c_str(), 2, m_pTeam->m_nId, sBib.c_str()), pRace);
        // Every second runner has a time: 15:01.00, ...
        const bool bTimed = i % 2 == 1;
        // The time for i = 1 is 9020000, or 902 s, shown as 15:02.00; for i = 9 it is 910 s, shown
        // as 15:10.00. Even values of i have no time and depend on the order of the lines for
        // their place.
        CResult* pLine = AddRow(pRace, 0, 0, bTimed ? Time(9010000 + 10000 * i) : CMark(), -1, -1);
        pLine->m_nBib = 101 + i;
        // Five scoring and seven displacing places: the first seven runners
        // take team places.
        want.push_back(
            {std::to_string(i + 1), sLast + ", Al", "ALP",
             bTimed ? "15:" + std::string(i + 1 < 10 ? "0" : "") + std::to_string(i + 1) + ".00" : "",
             i < 7 ? std::to_string(i + 1) : ""});
        // This line stands between the fifth and sixth runners. The sixth must still show place 6,
        // so a line that belongs to nobody may not use up a place.
        if (i == 4) AddRow(pRace, 0, 0, CMark(), -1, -1)->m_nBib = 199;  // nobody's bib
    }
    m_db.ParseBibRanges(&m_lock);
    // Ten runners and the extra line. This proves that the extra line is in the round, so that its
    // absence from the board is the page's doing.
    ASSERT_EQ(pRound->m_aResults.GetSize(), 11);
    // The race's columns: place, name, team, time and team place.
    auto Race = [&] {
        // Rows() reads the columns of an ordinary round. The race uses others and has a fifth
        // cell, so it needs its own reader with the same limits for the rows.
        Cells aRows;
        for (auto& [nTop, cells] : Screen())
            if (nTop >= 90 && nTop < 675)
                aRows.push_back({cells[10], cells[120], cells[510], cells[685], cells[910]});
        return aRows;
    };
    Show(pRace);
    EXPECT_EQ(Race(), Cells(want.begin(), want.begin() + 8));
    auto screen = Screen();
    EXPECT_EQ(screen[10][10], "Men's 5000 Meters");
    EXPECT_EQ(screen[675][10], "Cross Country");
    SetTime(6);
    EXPECT_EQ(Race(), Cells(want.begin() + 8, want.end()));
    SetTime(12);
    EXPECT_EQ(Race(), Cells(want.begin(), want.begin() + 8));
}
