// The pieces the text exports share: export ids, attempt columns, the rows
// worth writing, standing places, bounded list reads and the cleaners.
#include "reports/export_fields.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/athlete.h"
#include "core/event.h"
#include "core/team.h"

// Checks the helpers that turn meet records into export fields: ids, column counts, whether a row
// is worth a line, places, marks read from lists, and cleaned text. Each test calls them directly
// on core objects it builds itself, with no database or page, and compares the returned values
// with a table or fixed expectations. The helpers for rows build on a shared limit: the attempt
// columns of a round bound the attempts that count, and only those can make a row valid. The
// bounded reads must leave the lists they look at unchanged.
TEST(ExportFieldsTest, ExportIds) {
    struct SCase {
        int nId, nKey, nKeyState, nExpected;
    };
    const SCase aCases[] = {
        {20, 7001, 1, 7001},  // from the maker's site: its key
        {20, 7001, 0, -20},   // own record: the id negated
        {20, 7001, 2, -20},   // any other key state too
        {0, 0, 0, 0},         // the unattached team
        {INT_MIN, 0, 0, 0},   // no negation: 0, never an overflow
    };
    for (const SCase& c : aCases) {
        CAthlete athlete;
        athlete.m_nId = c.nId;
        athlete.m_nExtKey = c.nKey;
        athlete.m_nExtKeyState = c.nKeyState;
        // Athletes and teams go through the same cases, since both overloads must agree: the key
        // is used only when its state is exactly 1, otherwise the negated id.
        EXPECT_EQ(ExportId(&athlete), c.nExpected) << c.nId << " " << c.nKeyState;
        CTeam team;
        team.m_nId = c.nId;
        team.m_nExtKey = c.nKey;
        team.m_nExtKeyState = c.nKeyState;
        EXPECT_EQ(ExportId(&team), c.nExpected) << c.nId << " " << c.nKeyState;
    }
    // The cast picks the team overload; a bare nullptr would fit athletes and teams alike and not
    // compile.
    EXPECT_EQ(ExportId(static_cast<const CTeam*>(nullptr)), 0);
}

TEST(ExportFieldsTest, AttemptColumnsOfARound) {
    struct SCase {
        int nType, nHeights, nExpected;
    };
    // A horizontal event has 6 columns unless its header list says otherwise, while a vertical one
    // has exactly as many as its bar heights, so none gives 0. Running and relay bits give 0 even
    // when a header list exists, also when mixed with a field bit. With no type bits at all, the
    // header count decides.
    const SCase aCases[] = {
        {ET_HORIZONTAL, 0, 6}, {ET_HORIZONTAL, 3, 3}, {ET_VERTICAL, 0, 0},
        {ET_VERTICAL, 5, 5},   {ET_RUNNING, 4, 0},    {ET_RELAY, 2, 0},
        {ET_HORIZONTAL | ET_RUNNING, 0, 0},           {0, 2, 2},
    };
    for (const SCase& c : aCases) {
        CRound round;
        // The header is list 0, and asking for it creates it, so it's touched only when heights
        // are wanted. A case with 0 heights then has no list at all, not an empty one.
        if (c.nHeights > 0) {
            CDataArray<CMark>* pHeader = round.m_aMarkLists.ElementAt(0, nullptr);
            for (int i = 0; i < c.nHeights; ++i) pHeader->Add(CMark(150 + 5 * i, kMarkMetric), nullptr);
        }
        EXPECT_EQ(round.GetSeriesCount(c.nType), c.nExpected) << c.nType << " " << c.nHeights;
    }
    // A combined event's round is written with its part's type bits.
    CEvent event;
    event.m_nType = ET_COMBINED;
    CRound part;
    // The part type stays set for both checks below: it's used while the event is combined and
    // ignored once the event is a running one.
    part.m_nPartType = ET_HORIZONTAL;
    EXPECT_EQ(RoundTypeBits(event, part), ET_HORIZONTAL);
    event.m_nType = ET_RUNNING;
    EXPECT_EQ(RoundTypeBits(event, part), ET_RUNNING);
}

TEST(ExportFieldsTest, RowsWorthWriting) {
    struct SCase {
        const char* szName;
        int nKind;  // the event's type bits
        std::vector<CMark> aAttempts;
        CMark result;
        // The round's attempt columns, which cap the attempts: three attempts with two columns
        // count as two.
        int nSeries;
        int nCounted;
        // True when at least one counted attempt is valid for the event's kind. A foul is valid,
        // an invalid mark isn't.
        bool bValid;
        // Not simply the opposite of bValid: a did-not-start result or a lone running time has no
        // valid attempt, but the row must still be written.
        bool bEmpty;
    };
    const CMark none;
    const CMark jump(612, kMarkMetric);
    const CMark foul(kMarkFoul, kMarkMetric);
    const CMark series(100, kMarkHeight);  // "x" kept as a height series by an older page
    // The limit can empty a row: with two columns, the attempts none, none, jump count two blanks,
    // so the jump in third place is never seen. Results are also judged by kind, so a time saves a
    // running row but not a jump row.
    const SCase aCases[] = {
        {"nothing", ET_HORIZONTAL, {}, none, 6, 0, false, true},
        {"a DNS keeps its row", ET_HORIZONTAL, {}, CMark(kMarkDidNotStart, 0), 6, 0, false, false},
        {"a foul counts", ET_HORIZONTAL, {foul}, none, 6, 1, true, false},
        {"an attempt past the columns does not", ET_HORIZONTAL, {none, none, jump}, none, 2, 2, false, true},
        {"a mark alone", ET_RUNNING, {}, CMark(105200, kMarkTime, 2), 0, 0, false, false},
        {"attempts cut to the columns", ET_HORIZONTAL, {jump, jump, jump}, jump, 2, 2, true, false},
        {"an invalid mark is no attempt",
         ET_HORIZONTAL,
         {CMark(kMarkInvalid, kMarkMetric)},
         none,
         6,
         1,
         false,
         true},
        {"a height series is no trial, nor a jump's result",
         ET_HORIZONTAL,
         {series},
         series,
         6,
         1,
         false,
         true},
        {"a time is no jump's result", ET_HORIZONTAL, {}, CMark(105200, kMarkTime, 2), 6, 0, false, true},
        {"a series is a high jumper's attempt", ET_VERTICAL, {series}, none, 6, 1, true, false},
    };
    for (const SCase& c : aCases) {
        CEvent event;
        event.m_nType = c.nKind;
        CRound round;
        CResult row;
        // Attempts are added in order, since the column limit keeps the first ones and drops the
        // rest.
        for (const CMark& mark : c.aAttempts) row.m_aAttempts.Add(mark, nullptr);
        row.m_markResult = c.result;
        EXPECT_EQ(CountedAttempts(row, c.nSeries), c.nCounted) << c.szName;
        EXPECT_EQ(HasValidAttempt(event, round, row, c.nSeries), c.bValid) << c.szName;
        EXPECT_EQ(IsEmptyRow(event, round, row, c.nSeries), c.bEmpty) << c.szName;
    }
}

TEST(ExportFieldsTest, StandingPlaces) {
    struct SCase {
        std::vector<int> anTotals;
        std::vector<int> anPlaces;
    };
    // A tied group takes the position of its first member, so 9, 9, 7 gives 1, 1, 3 and the place
    // after a tie is skipped. The leading zeros have place 0 but still use up positions, so the
    // first 5 is third.
    const SCase aCases[] = {
        {{9, 9, 7}, {1, 1, 3}},
        {{0, 0, 5, 5}, {0, 0, 3, 3}},  // a leading run of 0 totals keeps place 0
        {{9, 7, 7, 3}, {1, 2, 2, 4}},
        {{5}, {1}},
        {{}, {}},
    };
    for (const SCase& c : aCases) EXPECT_EQ(StandingPlaces(c.anTotals), c.anPlaces);
}

TEST(ExportFieldsTest, BoundedReadsGrowNothing) {
    CEvent event;
    event.m_nWind = 1;
    CRound round;
    round.m_aHeatWinds.Add(CMark(1012, kMarkWind), nullptr);
    CResult row;
    row.m_aAttempts.Add(CMark(600, kMarkMetric), nullptr);
    // The one stored wind comes back with its raw value, which shows that the empty texts below
    // come from the index and not from a read that fails throughout.
    EXPECT_EQ(MarkAt(&round.m_aHeatWinds, 0).m_nValue, 1012);
    // Just before the start, just past the end and far past it. The first wind exists in each
    // case, so only the index can make the text empty.
    for (int i : {-1, 1, 40}) {
        EXPECT_EQ(MarkText(MarkAt(&round.m_aHeatWinds, i), kMarkWind), "") << i;
        EXPECT_EQ(MarkText(BarHeightAt(round, i), kMarkEnglish), "") << i;
        EXPECT_EQ(MarkText(AttemptWind(event, round, row, i), 0), "") << i;
    }
    // Growing access would leave 41 entries after index 40. The sizes must be as they were, since
    // an export that only reads must not change the meet.
    EXPECT_EQ(round.m_aHeatWinds.GetSize(), 1);
    EXPECT_EQ(round.m_aMarkLists.GetSize(), 0);
    EXPECT_EQ(row.m_aAttemptWinds.GetSize(), 0);
}

TEST(ExportFieldsTest, CleanersKeepEveryFieldInPlace) {
    struct SCase {
        const char* szText;
        const char* szPipe;
        const char* szCsv;
        const char* szTab;
    };
    // Each cleaner replaces only what would break its own format: the pipe, the tab, or for CSV
    // the comma with a space and the double quote with an apostrophe. A comma followed by a space
    // therefore leaves two spaces. Line breaks are dropped without a space in all three, because
    // they would split the record, and the byte \xeb passes through unchanged.
    const SCase aCases[] = {
        {"O'Brien", "O'Brien", "O'Brien", "O'Brien"},
        {"A&M", "A&M", "A&M", "A&M"},
        {"Zo\xeb", "Zo\xeb", "Zo\xeb", "Zo\xeb"},
        {"Smith|Jones", "Smith Jones", "Smith|Jones", "Smith|Jones"},
        {"\"Di\" Ox, Jr", "\"Di\" Ox, Jr", "'Di' Ox  Jr", "\"Di\" Ox, Jr"},
        {"Tab\there", "Tab\there", "Tab\there", "Tab here"},
        {"Line\r\nBreak\n", "LineBreak", "LineBreak", "LineBreak"},
        {"", "", "", ""},
    };
    for (const SCase& c : aCases) {
        EXPECT_EQ(PipeFieldText(c.szText), c.szPipe) << c.szText;
        EXPECT_EQ(CsvFieldText(c.szText), c.szCsv) << c.szText;
        EXPECT_EQ(TabFieldText(c.szText), c.szTab) << c.szText;
    }
    // Null gives an empty field, so the fields after it keep their places.
    EXPECT_EQ(PipeFieldText(nullptr), "");
}
