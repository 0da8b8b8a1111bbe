// CMeet: defaults, lane orders, place points, the settings copy, reset and
// the file form in every version.
#include "core/meet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "recordfixtures.h"

using namespace recordfixtures;

namespace {

// Checks a meet record both through its members and through its saved image, which
// recordbytes::Save yields as a byte string to be read at fixed offsets. The early tests pin the
// values of a new meet and the lookups over its point tables. ChangedMeet then supplies a meet far
// from those defaults, so the assignment, reset and copy tests can tell a carried value from an
// untouched one. The last tests load images under several versions, cut short or with unterminated
// texts. Each test builds its own meets, so their order does not matter.
float FloatAt(const std::string& bytes, size_t nOffset) {
    const int32_t n = recordbytes::Get32(bytes, nOffset);
    // The four bytes are reinterpreted, not converted: 10.0f is stored as 0x41200000, and a plain
    // cast of that integer would give 1092616192.0.
    float f;
    std::memcpy(&f, &n, sizeof(f));
    return f;
}

TEST(MeetDefaults, ImageHoldsLaneOrdersPointsAndSwitches) {
    CMeet meet;
    const std::string bytes = recordbytes::Save(meet);
    // Row 8 (eight lanes) of the lane-order table at 704.
    const std::vector<int32_t> row8 = {3, 4, 2, 5, 1, 6, 0, 7};
    // A row is 20 four-byte entries, 80 bytes, so row 8 starts at 704 + 7 * 80 = 1264. Entry 3 at
    // 1276 must be 5, and entries 8 to 19 must be 0.
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(recordbytes::Get32(bytes, 704 + 7 * 80 + 4 * i), i < row8.size() ? row8[i] : 0) << i;
    // The closing 0 is checked too, because the first 0.0 is what ends the scoring places.
    const float afPoints[] = {10, 8, 6, 5, 4, 3, 2, 1, 0};
    for (size_t i = 0; i < std::size(afPoints); ++i) {
        EXPECT_EQ(FloatAt(bytes, 2320 + 4 * i), afPoints[i]) << i;
        EXPECT_EQ(FloatAt(bytes, 2960 + 4 * i), afPoints[i]) << i;
    }
    // Index 149 is the last of the 150 places. It sits at 2916, right before the scoring type at
    // 2920.
    EXPECT_EQ(FloatAt(bytes, 2320 + 4 * 149), 0.0f);
    EXPECT_EQ(recordbytes::Get32(bytes, 2304), 2);  // time-entry mode
    EXPECT_EQ(recordbytes::Get32(bytes, 2920), 1);  // scoring type
    EXPECT_EQ(recordbytes::Get32(bytes, 2924), 0);  // division type
    EXPECT_EQ(recordbytes::Get32(bytes, 2928), 1);  // gender wording
    EXPECT_EQ(bytes.substr(0, 704), std::string(704, '\0'));
    EXPECT_EQ(bytes.substr(2956, 4), std::string(4, '\0'));
    // The relay points start at 2960 and take 150 * 4 bytes, so 3560 is the first byte after them.
    EXPECT_EQ(bytes.substr(3560, 7016 - 3560), std::string(7016 - 3560, '\0'));
    EXPECT_FALSE(meet.IsOpen());
}

// Lanes count from 0 and fan out from the middle: a row starts at (n - 1) / 2, then takes one
// higher, one lower and so on. Five lanes start at 2 and go 3, 1, 4, 0. Unused entries are 0,
// which is also a real lane, so only the row number tells how many entries count.
TEST(MeetDefaults, LaneOrderRows) {
    const struct {
        int nLanes;
        std::vector<int32_t> row;
    } cases[] = {
        {1, {0}},
        {2, {0, 1}},
        {3, {1, 2, 0}},
        {4, {1, 2, 0, 3}},
        {5, {2, 3, 1, 4, 0}},
        {8, {3, 4, 2, 5, 1, 6, 0, 7}},
        {9, {4, 5, 3, 6, 2, 7, 1, 8, 0}},
        {20, {9, 10, 8, 11, 7, 12, 6, 13, 5, 14, 4, 15, 3, 16, 2, 17, 1, 18, 0, 19}},
    };
    CMeet meet;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nLanes);
        for (size_t i = 0; i < CMeet::kMaxLanes; ++i)
            EXPECT_EQ(meet.m_aanLaneOrder[c.nLanes - 1][i], i < c.row.size() ? c.row[i] : 0) << i;
    }
}

TEST(MeetPoints, GetPlacePoints) {
    CMeet meet;
    // With the default tables equal, a relay lookup that read the individual table would go
    // unnoticed; 20 against 10 tells them apart.
    meet.m_afRelayPlacePoints[0] = 20.0f;
    const struct {
        int nPlace;
        float fIndividual;
        // Places count from 0, so 0 is the winner and 149 the last entry. Both -1 and 150 lie
        // outside the table and must give 0 points.
        float fRelay;
    } cases[] = {{-1, 0, 0}, {0, 10, 20}, {1, 8, 8}, {7, 1, 1}, {8, 0, 0}, {149, 0, 0}, {150, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(meet.GetPlacePoints(c.nPlace), c.fIndividual) << c.nPlace;
        EXPECT_EQ(meet.GetRelayPlacePoints(c.nPlace), c.fRelay) << c.nPlace;
    }
}

// The count is the number of entries before the first 0.0, so the default table gives 8. Both
// counts are taken from the individual table, which is why clearing its first place also brings
// the relay count to 0.
TEST(MeetPoints, CountPlacePoints) {
    const struct {
        const char* szCase;
        void (*pChange)(CMeet&);
        int nIndividual;
        int nRelay;
    } cases[] = {
        {"defaults", [](CMeet&) {}, 8, 8},
        {"first place 0", [](CMeet& m) { m.m_afPlacePoints[0] = 0.0f; }, 0, 0},
        {"relay table counts the individual one",
         [](CMeet& m) {
             // Entry 8 is the first 0.0 of the relay table. Filling it would make the count 9 if
             // that table were used, even with the relay switch on.
             m.m_afRelayPlacePoints[8] = 1.0f;
             m.m_nUseRelayPoints = 1;
         },
         8, 8},
        {"twelve places",
         [](CMeet& m) {
             for (int i = 8; i < 12; ++i) m.m_afPlacePoints[i] = 0.5f;
         },
         12, 12},
        {"no 0.0 entry scores all 150 places",
         [](CMeet& m) {
             // With no 0.0 to stop at, the count has to end at the table's size.
             for (float& f : m.m_afPlacePoints) f = 1.0f;
         },
         150, 150},
    };
    for (const auto& c : cases) {
        // A new meet for each case, since a change left from the case before would alter the
        // count.
        CMeet meet;
        c.pChange(meet);
        EXPECT_EQ(meet.CountPlacePoints(), c.nIndividual) << c.szCase;
        EXPECT_EQ(meet.CountRelayPlacePoints(), c.nRelay) << c.szCase;
    }
}

// A meet with every setting and every kept part changed.
CMeet ChangedMeet() {
    CMeet meet;
    std::strcpy(meet.m_szName, "State Championships");
    std::strcpy(meet.m_szTitle2, "Memorial Stadium");
    std::strcpy(meet.m_szSiteId, "S-1");
    std::strcpy(meet.m_szMeetNumber, "1234");
    std::strcpy(meet.m_szCity, "Springfield");
    std::strcpy(meet.m_szState, "IL");
    std::strcpy(meet.m_szFolder, "/meets/state");
    std::strcpy(meet.m_szMeetCode, "CODE");
    std::strcpy(meet.m_szRunningFolder, "/lynx/run");
    std::strcpy(meet.m_szFieldFolder, "/lynx/field");
    meet.m_dtFirstDay = CDateTime(2026, 5, 1, 0, 0, 0);
    meet.m_dtLastDay = CDateTime(2026, 5, 2, 0, 0, 0);
    meet.m_dtAgeDate = CDateTime(2026, 1, 1, 0, 0, 0);
    meet.m_nVenueKind = 1;
    // The default here is 3, and no eight-lane row can hold 9, so the value can only have come
    // from this meet.
    meet.m_aanLaneOrder[7][0] = 9;
    meet.m_nTimeEntryMode = 1;
    meet.m_afPlacePoints[0] = 12.0f;
    // Differs from the individual 12 as well as from the default 10, so a copy that mixed up the
    // two tables would show.
    meet.m_afRelayPlacePoints[0] = 14.0f;
    meet.m_nScoringType = 3;
    meet.m_nDivisionType = 2;
    // The default is 1, so here 0 is the changed value.
    meet.m_nGenderWording = 0;
    meet.m_nUseRelayPoints = 1;
    meet.m_nScoringRelaysPerTeam = 2;
    meet.m_nScoringIndiPerTeam = 3;
    meet.m_nMeetCodeNumber = 77;
    meet.m_teamCost.m_fBaseFee = 50.0f;
    meet.m_teamCost.m_fMaximumFee = 500.0f;
    meet.m_teamCost.m_nNoScratchFee = 1;
    meet.m_aTexts.Add(CNoteArray("text"), nullptr);
    meet.m_aNoteSpecialLabels[1] = "TFRRS id";
    meet.m_notePrinter = "Office";
    return meet;
}

TEST(MeetAssign, CopiesTheSettingsAndKeepsDatesVenueAndNotes) {
    const CMeet source = ChangedMeet();
    CMeet target;
    // The last day is left unset on purpose: it must still be empty after the assignment, although
    // the source has one.
    target.m_dtFirstDay = CDateTime(2025, 4, 4, 0, 0, 0);
    target.m_dtAgeDate = CDateTime(2025, 1, 1, 0, 0, 0);
    target.m_nVenueKind = 2;
    target.m_notePrinter = "Kept";
    // This has to be a separate statement. Written as an initialisation it would run the copy
    // constructor, which copies everything, dates and notes included.
    target = source;
    EXPECT_STREQ(target.m_szName, "State Championships");
    EXPECT_STREQ(target.m_szMeetNumber, "1234");
    EXPECT_STREQ(target.m_szState, "IL");
    EXPECT_STREQ(target.m_szMeetCode, "CODE");
    EXPECT_STREQ(target.m_szFieldFolder, "/lynx/field");
    EXPECT_EQ(target.m_aanLaneOrder[7][0], 9);
    EXPECT_EQ(target.m_nTimeEntryMode, 1);
    EXPECT_EQ(target.m_afPlacePoints[0], 12.0f);
    EXPECT_EQ(target.m_afRelayPlacePoints[0], 14.0f);
    EXPECT_EQ(target.m_nScoringType, 3);
    EXPECT_EQ(target.m_nDivisionType, 2);
    EXPECT_EQ(target.m_nGenderWording, 0);
    EXPECT_EQ(target.m_nUseRelayPoints, 1);
    EXPECT_EQ(target.m_nScoringRelaysPerTeam, 2);
    EXPECT_EQ(target.m_nScoringIndiPerTeam, 3);
    EXPECT_EQ(target.m_nMeetCodeNumber, 77);
    EXPECT_EQ(target.m_teamCost.m_fBaseFee, 50.0f);
    EXPECT_EQ(target.m_teamCost.m_nNoScratchFee, 1);
    // Not copied.
    EXPECT_TRUE(target.m_dtFirstDay == CDateTime(2025, 4, 4, 0, 0, 0));
    EXPECT_TRUE(target.m_dtLastDay == CDateTime());
    EXPECT_TRUE(target.m_dtAgeDate == CDateTime(2025, 1, 1, 0, 0, 0));
    EXPECT_EQ(target.m_nVenueKind, 2);
    EXPECT_EQ(target.m_aTexts.GetSize(), 0);
    EXPECT_EQ(target.m_aNoteSpecialLabels[1].GetSize(), 0);
    EXPECT_EQ(target.m_notePrinter.GetText(nullptr), "Kept");
}

TEST(MeetAssign, DefaultMeetEmptiesTheNameAndKeepsTheDates) {
    CMeet meet = ChangedMeet();
    // Assigning a default meet is not a full reset: settings such as the scoring type return to
    // their defaults, but the dates stay. Reset clears those as well.
    meet = CMeet();
    EXPECT_FALSE(meet.IsOpen());
    EXPECT_EQ(meet.m_szCity[0], 0);
    EXPECT_EQ(meet.m_nScoringType, 1);
    EXPECT_TRUE(meet.m_dtFirstDay == CDateTime(2026, 5, 1, 0, 0, 0));
    EXPECT_TRUE(meet.m_dtAgeDate == CDateTime(2026, 1, 1, 0, 0, 0));
}

TEST(MeetAssign, TextsAreCutToTheirWidthAndTerminated) {
    CMeet source;
    // Every byte of the field is filled, so a copy that looked for the terminator would run on
    // into the next field.
    std::memset(source.m_szName, 'N', sizeof(source.m_szName));  // no terminator
    std::memset(source.m_szState, 'S', sizeof(source.m_szState));
    std::memset(source.m_szMeetCode, 'C', sizeof(source.m_szMeetCode));
    std::memset(source.m_szRunningFolder, 'R', sizeof(source.m_szRunningFolder));
    CMeet target;
    target = source;
    // The last byte of the field goes to the terminator, so the text is one shorter than its
    // width.
    EXPECT_EQ(std::strlen(target.m_szName), 127u);
    EXPECT_EQ(std::strlen(target.m_szState), 7u);
    EXPECT_EQ(std::strlen(target.m_szMeetCode), 15u);
    EXPECT_EQ(std::strlen(target.m_szRunningFolder), 511u);
}

TEST(MeetReset, EverythingBackToTheDefaults) {
    CMeet meet = ChangedMeet();
    // ChangedMeet leaves the reserved bytes alone, so one is set here to show that Reset clears
    // them too.
    meet.m_abReserved[100] = 7;
    meet.Reset();
    CMeet fresh;
    EXPECT_TRUE(SameBytes(recordbytes::Save(meet), recordbytes::Save(fresh)));
    EXPECT_TRUE(meet.m_dtAgeDate == CDateTime());
    EXPECT_EQ(meet.m_notePrinter.GetSize(), 0);
}

TEST(MeetCopy, CopyConstructionCopiesEverything) {
    CMeet source = ChangedMeet();
    const std::string sourceBytes = recordbytes::Save(source);
    const CMeet copy(source);
    // A copy of the copy, so the bytes compared have passed through two copy constructions.
    CMeet copyForSave(copy);
    EXPECT_TRUE(SameBytes(recordbytes::Save(copyForSave), sourceBytes));
}

TEST(MeetFile, EveryVersionKeepsEveryImageByte) {
    ExpectEveryVersionResaves<CMeet>([](int v, EForm form) { return Meet(v, 101, form); }, 1);
}

// Each meet is saved the same way and then loaded under the case's version number. A stored
// scoring type of 0 becomes 1 under version 1 but stays 0 under version 2.
TEST(MeetFile, ReadRepairs) {
    const CDateTime firstDay(2026, 5, 1, 0, 0, 0);
    const CDateTime ageDate(2026, 1, 1, 0, 0, 0);
    const struct {
        const char* szCase;
        int nVersion;
        int32_t nScoringType;
        bool bAgeDate;
        int32_t nExpectedType;
        CDateTime expectedAge;
    } cases[] = {
        {"version 1 scores by gender", 1, 0, true, 1, ageDate},
        {"version 2 keeps no scoring", 2, 0, true, 0, ageDate},
        {"empty age date takes the first day", 12, 4, false, 4, firstDay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCase);
        CMeet written;
        written.m_dtFirstDay = firstDay;
        // Without this the age date stays empty, which is what makes the load fill in the first
        // day.
        if (c.bAgeDate) written.m_dtAgeDate = ageDate;
        written.m_nScoringType = c.nScoringType;
        CMeet read;
        // Stops the test on a failed load, as the members checked below would then mean nothing.
        ASSERT_EQ(recordbytes::Load(read, recordbytes::Save(written), c.nVersion), 1);
        EXPECT_EQ(read.m_nScoringType, c.nExpectedType);
        EXPECT_TRUE(read.m_dtAgeDate == c.expectedAge);
    }
}

TEST(MeetFile, ShortFilesFail) {
    recordbytes::ExpectShortReadsFail<CMeet>(Meet(12, 102, EForm::File), 12);
    CMeet meet = ChangedMeet();
    recordbytes::ExpectShortWritesFail(meet);
}

// The reading counterpart of the assignment test: a text that fills its whole field in the file
// must also come out terminated within its width.
TEST(MeetFile, UnterminatedTextsAreCutAtTheirWidth) {
    ExpectTextsTerminatedOnRead<CMeet>(Meet(12, 103, EForm::File), kMeetTexts);
}

}  // namespace
