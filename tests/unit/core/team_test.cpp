// CTeam and CTeamScore: defaults, copies and file forms.
#include "core/team.h"

#include <gtest/gtest.h>

#include "recordfixtures.h"

using namespace recordfixtures;

namespace {

TEST(TeamScoreDefaults, RoundMinusOnePointsZero) {
    CTeamScore line;
    std::string image(272, '\0');
    recordbytes::Put32(image, 8, -1);
    EXPECT_TRUE(SameBytes(recordbytes::Save(line), image));
    EXPECT_EQ(line.m_fPoints, 0.0f);
}

TEST(TeamFile, EveryVersionKeepsEveryByte) {
    for (int v = 0; v <= 12; ++v) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(SameBytes(recordbytes::Resave<CTeam>(Team(61), v), Team(61)));
    }
}

TEST(TeamFile, ShortFilesFail) {
    recordbytes::ExpectShortReadsFail<CTeam>(Team(62), 12);
    CTeam team;
    ASSERT_EQ(recordbytes::Load(team, Team(62), 12), 1);
    recordbytes::ExpectShortWritesFail(team);
}

TEST(TeamCopy, CopiesEveryFieldAndTheScoreLines) {
    CTeam source;
    ASSERT_EQ(recordbytes::Load(source, Team(63), 12), 1);
    const std::string sourceBytes = recordbytes::Save(source);
    CTeam copy(source);
    CTeam assigned;
    assigned = source;
    source.m_aScores.RemoveAll(nullptr);
    source.m_szLongText[1023] = 0;
    EXPECT_TRUE(SameBytes(recordbytes::Save(copy), sourceBytes));
    EXPECT_TRUE(SameBytes(recordbytes::Save(assigned), sourceBytes));
}

}  // namespace
