// CRelayTeam: defaults, the fields a copy takes and the file form with its
// embedded entry in every version.
#include "core/relayteam.h"

#include <gtest/gtest.h>

#include <cstring>

#include "recordfixtures.h"

using namespace recordfixtures;

namespace {

// A new relay team is zero throughout except for its round. Saving at version 12 writes the entry
// twice, once inside the image and once after it, so the expected bytes end with 176 more zeros
// and an empty seed note.
TEST(RelayTeamDefaults, RoundMinusOne) {
    CRelayTeam relay;
    EXPECT_EQ(relay.m_nRound, -1);
    std::string image(692, '\0');
    // The round sits at offset 176, directly before the embedded entry at 180.
    recordbytes::Put32(image, 176, -1);
    EXPECT_TRUE(SameBytes(recordbytes::Save(relay), image + std::string(176, '\0') + kEmptyNote));
}

TEST(RelayTeamFile, EveryVersionKeepsEveryImageByte) {
    // Versions 0 to 11 hold only the 692-byte image, so their resaved form is longer: the entry
    // image is repeated from offset 180 and followed by an empty note.
    ExpectEveryVersionResaves<CRelayTeam>([](int v, EForm form) { return RelayTeam(v, 71, form); });
}

TEST(RelayTeamFile, Version11TeamGetsAnEntryWithAnEmptySeedNote) {
    CRelayTeam relay;
    ASSERT_EQ(recordbytes::Load(relay, RelayTeam(11, 72, EForm::File), 11), 1);
    // The fixture seeds the embedded entry with the team's seed plus 100, so 72 gives 172.
    const std::string entryImage = EntryImage(172);
    EXPECT_EQ(relay.m_entry.m_nEventId, recordbytes::Get32(entryImage, 0));
    EXPECT_EQ(relay.m_entry.m_nOwnerId, recordbytes::Get32(entryImage, 40));
    EXPECT_EQ(relay.m_entry.m_noteSeed.GetSize(), 0);
}

TEST(RelayTeamFile, ShortFilesFail) {
    // The version 12 form has 886 bytes and is cut every 97 bytes. The cut at 776 falls in the
    // repeated entry and the one at 873 in the seed note's count, so the tail is covered as well
    // as the image.
    recordbytes::ExpectShortReadsFail<CRelayTeam>(RelayTeam(12, 73, EForm::File), 12);
    recordbytes::ExpectShortReadsFail<CRelayTeam>(RelayTeam(8, 73, EForm::File), 8);
    CRelayTeam relay;
    recordbytes::ExpectShortWritesFail(relay);
}

TEST(RelayTeamCopy, CopiesTheTeamsFieldsAndAssignsTheEntry) {
    CRelayTeam source;
    ASSERT_EQ(recordbytes::Load(source, RelayTeam(12, 74, EForm::File), 12), 1);
    CRelayTeam target;
    // These three values mark fields that assignment must leave alone. The loaded source has no
    // zero byte in its pattern, so a field that was copied by mistake would show up in the target
    // and in the copy.
    target.m_abUnused140[0] = 0x33;
    target.m_abReserved[0] = 0x44;
    target.m_entry.m_nSeedingKey = 6;
    target = source;
    const CRelayTeam copy(source);
    const CRelayTeam* apTeams[] = {&target, &copy};
    for (const CRelayTeam* p : apTeams) {
        EXPECT_EQ(p->m_nId, source.m_nId);
        EXPECT_EQ(p->m_nTeamId, source.m_nTeamId);
        EXPECT_EQ(p->m_nEventId, source.m_nEventId);
        EXPECT_EQ(p->m_anMembers[0], source.m_anMembers[0]);
        EXPECT_EQ(p->m_anMembers[31], source.m_anMembers[31]);
        EXPECT_EQ(p->m_cLetter, source.m_cLetter);
        EXPECT_EQ(p->m_nRound, source.m_nRound);
        EXPECT_EQ(p->m_entry.m_nEventId, source.m_entry.m_nEventId);
        EXPECT_EQ(p->m_entry.m_noteSeed.GetText(nullptr), "as seeded");
    }
    // Assignment keeps what the target held, while the copy constructor starts from a default
    // team, so the same three fields read 0 in the copy.
    EXPECT_EQ(target.m_abUnused140[0], 0x33);
    EXPECT_EQ(target.m_abReserved[0], 0x44);
    EXPECT_EQ(target.m_entry.m_nSeedingKey, 6);
    EXPECT_EQ(copy.m_abUnused140[0], 0);
    EXPECT_EQ(copy.m_abReserved[0], 0);
    EXPECT_EQ(copy.m_entry.m_nSeedingKey, 0);
}

}  // namespace
