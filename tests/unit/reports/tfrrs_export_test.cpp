// The results-reporting CSV's own texts: marks, round letters and the
// unattached rule.
#include "reports/tfrrs_export.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/event.h"
#include "core/mark.h"
#include "core/team.h"

TEST(TfrrsExportTest, MarkTexts) {
    struct SCase {
        CMark mark;
        bool bDq;
        const char* szText;
    };
    const SCase aCases[] = {
        {CMark(1234501, kMarkTime, 4), false, "123.46"},  // rounded up to the next hundredth
        {CMark(600000, kMarkTime, 2), false, "60.00"},    // seconds only, no minutes
        {CMark(105200, kMarkTime, 2), false, "10.52"},
        {CMark(105201, kMarkTime, 4), false, "10.53"},
        {CMark(224000, kMarkTime, 1), false, "22.4"},  // a hand time stays in tenths
        {CMark(224001, kMarkTime, 1), false, "22.5"},  // rounded up as it is published
        {CMark(1234000, kMarkTime, 1), false, "123.4"},
        {CMark(1001, kMarkEnglish), false, "250.25"},
        {CMark(1000, kMarkEnglish), false, "250.0"},
        {CMark(1002, kMarkEnglish), false, "250.50"},
        {CMark(1003, kMarkEnglish), false, "250.75"},
        {CMark(745, kMarkMetric), false, "7.45"},
        {CMark(1205, kMarkMetric), false, "12.05"},
        {CMark(105200, kMarkTime, 2), true, "DQ"},
        {CMark(kMarkDidNotStart, kMarkTime), false, "DNS"},
        {CMark(kMarkFoul, kMarkMetric), false, "FOUL"},
        {CMark(), false, ""},                 // unset
        {CMark(1012, kMarkWind), false, ""},  // no mark unit
        {CMark(120, kMarkHeight), false, ""},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(TfrrsMarkText(c.mark, c.bDq), c.szText) << c.mark.m_nValue << " " << c.mark.m_nType;
}

TEST(TfrrsExportTest, RoundLetters) {
    // Rows: round count 1-5; columns: round index 0-4.  A race's heats are
    // preliminaries whatever follows them (a two-round race has no
    // semi-finals); then quarter-finals, semi-finals and the final.
    const char* aaszRace[5][5] = {
        {"F", "", "", "", ""},    {"P", "F", "", "", ""},   {"P", "S", "F", "", ""},
        {"P", "Q", "S", "F", ""}, {"P", "P", "Q", "S", "F"},  // an older meet with five rounds
    };
    // A field event's trials and qualifying are preliminaries.
    const char* aaszField[5][5] = {
        {"F", "", "", "", ""},    {"P", "F", "", "", ""},    {"P", "P", "F", "", ""},
        {"P", "P", "P", "F", ""}, {"P", "P", "P", "P", "F"},
    };
    for (int nRounds = 1; nRounds <= 5; ++nRounds)
        for (int nRound = 0; nRound < 5; ++nRound) {
            const bool bIn = nRound < nRounds;
            const auto Want = [&](const char* const(&aasz)[5][5]) {
                return bIn ? aasz[nRounds - 1][nRound] : "";
            };
            for (int nType : {ET_RUNNING, ET_RELAY})
                EXPECT_STREQ(TfrrsRoundLetter(nRounds, nRound, nType), Want(aaszRace))
                    << nRounds << " " << nRound;
            for (int nType : {ET_HORIZONTAL, ET_VERTICAL})
                EXPECT_STREQ(TfrrsRoundLetter(nRounds, nRound, nType), Want(aaszField))
                    << nRounds << " " << nRound;
            // Every part of a combined event, and both sections of a
            // sectioned race, are finals.
            for (int nType : {static_cast<int>(ET_COMBINED), ET_RUNNING | ET_SECTIONED})
                EXPECT_STREQ(TfrrsRoundLetter(nRounds, nRound, nType), bIn ? "F" : "")
                    << nRounds << " " << nRound;
        }
}

TEST(TfrrsExportTest, UnattachedRule) {
    struct SCase {
        const char* szName;
        const char* szAbbrev;
        bool bUnattached;
    };
    const SCase aCases[] = {
        {"UNATTACHED", "", true},   {"unattached", "X", true}, {"Lee Prep", "UNAT9", true},
        {"Lee Prep", "unat", true}, {"Lee Prep", "UNA", false}, {"Unattached Club", "UC", false},
        {"Lee Prep", "LP", false},  {"", "", false},
    };
    for (const SCase& c : aCases) {
        CTeam team;
        snprintf(team.m_szName, sizeof team.m_szName, "%s", c.szName);
        snprintf(team.m_szAbbrev, sizeof team.m_szAbbrev, "%s", c.szAbbrev);
        EXPECT_EQ(IsUnattachedTeam(&team), c.bUnattached) << c.szName << " / " << c.szAbbrev;
    }
    EXPECT_FALSE(IsUnattachedTeam(nullptr));
}
