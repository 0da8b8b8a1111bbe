// Tests of the event vocabulary.
#include "core/vocabulary.h"

#include <gtest/gtest.h>

namespace {

TEST(Vocabulary, EventTypeAndWind) {
    // Codes are matched without regard to case, and one that is not recognised, even an empty one,
    // falls back to type 4. For plain numbers wind counts from 1 to 200: 200 has it, 0 and 201 do
    // not.
    struct SCase {
        const char* szCode;
        int nType;
        bool bWind;
    } cases[] = {
        {"HJ", 2, false}, {"pv", 2, false},   {"LJ", 1, true},      {"tj", 1, true},   {"jav", 1, false},
        {"WT", 1, false}, {"DEC", 16, false}, {"iPent", 16, false}, {"800", 4, false}, {"100H", 4, true},
        {"200", 4, true}, {"400", 4, false},  {"1", 4, true},       {"0", 4, false},   {"4x100", 4, true},
        {"", 4, false},   {"Mile", 4, false}, {"201", 4, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetEventTypeFromCode(c.szCode), c.nType) << c.szCode;
        EXPECT_EQ(IsWindEvent(c.szCode), c.bWind) << c.szCode;
    }
    EXPECT_EQ(GetCodeNumber("1600S"), 1600);
    EXPECT_EQ(GetCodeNumber("99999999999999"), 2147483647);  // saturates
}

TEST(Vocabulary, RoundKindNames) {
    struct SCase {
        // nRound counts from 0, so round 1 of 3 is the semi-final. nType is a set of bits: with 1
        // | 4, four rounds have no field name and the running row supplies "Heats". A combination
        // without a name gives the text "(Invalid)" and not null, so it can be compared like the
        // others.
        int nRound, nRounds, nType;
        const char* szName;
    } cases[] = {
        {0, 3, 4, "Heats"},
        {1, 3, 4, "Semi-Final"},
        {2, 3, 4, "Final"},
        {1, 4, 8, "Quarter-Final"},
        {0, 1, 8, "Timed Finals"},
        {1, 5, 4, "(Invalid)"},
        {0, 1, 1, "Finals"},
        {0, 2, 2, "Trials"},
        {0, 3, 1, "Qualifying"},
        {0, 4, 1, "(Invalid)"},
        {0, 4, 1 | 4, "Heats"},  // field rows first, then the running rows
        {2, 3, 1 | 4, "Finals"},
        {0, 2, 32 | 4, "Open Sections"},
        {1, 2, 32 | 4, "Seeded Sections"},
        {0, 1, 32 | 4, "(Invalid)"},
        {0, 1, 64 | 32, "Road Race"},
        {0, 1, 128 | 64, "Cross Country"},
        {0, 1, 16, "(Invalid)"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetRoundKindName(c.nRound, c.nRounds, c.nType), c.szName)
            << c.nRound << "/" << c.nRounds << " type " << c.nType;
}

}  // namespace
