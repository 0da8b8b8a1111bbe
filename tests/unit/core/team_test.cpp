// CTeam and CTeamScore: defaults, copies and file forms.
#include "core/team.h"

#include <gtest/gtest.h>

#include "recordfixtures.h"

using namespace recordfixtures;

namespace {

TEST(TeamScoreDefaults, RoundMinusOnePointsZero) {
    CTeamScore line;
    // The expected image is 272 zero bytes except for -1 at offset 8, so a nonzero default
    // anywhere else in the record fails the comparison.
    std::string image(272, '\0');
    recordbytes::Put32(image, 8, -1);
    EXPECT_TRUE(SameBytes(recordbytes::Save(line), image));
    EXPECT_EQ(line.m_fPoints, 0.0f);
}

TEST(TeamFile, EveryVersionKeepsEveryByte) {
    ExpectEveryVersionResaves<CTeam>([](int, EForm) { return Team(61); });
}

TEST(TeamFile, ShortFilesFail) {
    recordbytes::ExpectShortReadsFail<CTeam>(Team(62), 12);
    CTeam team;
    // A full image has to load and return 1 first, so that the short-write check works on a filled
    // record; ASSERT ends the test if it does not.
    ASSERT_EQ(recordbytes::Load(team, Team(62), 12), 1);
    recordbytes::ExpectShortWritesFail(team);
}

TEST(TeamCopy, CopiesEveryFieldAndTheScoreLines) {
    CTeam source;
    ASSERT_EQ(recordbytes::Load(source, Team(63), 12), 1);
    ExpectCopiesSaveAsSource(source, [](CTeam& changed) {
        changed.m_aScores.RemoveAll(nullptr);
        changed.m_szLongText[1023] = 0;
    });
}

TEST(TeamFile, UnterminatedTextsAreCutAtTheirWidth) {
    ExpectTextsTerminatedOnRead<CTeam>(Team(64), kTeamTexts);
}

}  // namespace
