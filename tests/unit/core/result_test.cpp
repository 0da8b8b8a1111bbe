// CResult: defaults, copies (offset 296 and the embedded entry) and the
// file form in every version.
#include "core/result.h"

#include <gtest/gtest.h>

#include "recordfixtures.h"

using namespace recordfixtures;

namespace {

TEST(ResultDefaults, HeatAndLaneMinusOneEverythingElseEmpty) {
    CResult row;
    EXPECT_EQ(row.m_nHeat, -1);
    EXPECT_EQ(row.m_nLane, -1);
    EXPECT_EQ(row.m_fPoints, 0.0f);
    EXPECT_EQ(row.m_nTeamSlot, 0);
    EXPECT_EQ(row.m_aAttempts.GetSize(), 0);
    EXPECT_EQ(row.m_aAttemptWinds.GetSize(), 0);
    EXPECT_EQ(row.m_note.GetSize(), 0);
    std::string image(424, '\0');
    // Heat and lane are neighbours at offsets 92 and 96.
    recordbytes::Put32(image, 92, -1);
    recordbytes::Put32(image, 96, -1);
    // The order after the image is fixed: attempts, row note, attempt winds, entry, seed note.
    // Empty lists still write their tag and count.
    const std::string expected =
        image + kEmptyMarks + kEmptyNote + kEmptyMarks + std::string(176, '\0') + kEmptyNote;
    EXPECT_TRUE(SameBytes(recordbytes::Save(row), expected));
}

TEST(ResultCopy, CopiesEverythingButOffset296AndAssignsTheEntry) {
    CResult source;
    ASSERT_EQ(recordbytes::Load(source, Result(12, 21, EForm::File), 12), 1);
    // The source's key must differ from both the default 0 and the target's 8 below, or a copied
    // key would go unnoticed.
    source.m_entry.m_nSeedingKey = 5;
    // Offset 296 must be nonzero in the source, otherwise the zero expected in the copies would
    // prove nothing.
    ASSERT_NE(source.m_nCopyCleared, 0);

    const CResult copy(source);
    EXPECT_EQ(copy.m_nCopyCleared, 0);
    EXPECT_EQ(copy.m_nAthleteId, source.m_nAthleteId);
    EXPECT_EQ(copy.m_nFinishStatus, source.m_nFinishStatus);
    // The row's own reserved bytes are copied to the last one, unlike those of its entry, which
    // are checked below.
    EXPECT_EQ(copy.m_abReserved[47], source.m_abReserved[47]);
    EXPECT_EQ(copy.m_aAttempts.GetSize(), 3);
    EXPECT_EQ(copy.m_aAttemptWinds.GetSize(), 2);
    EXPECT_EQ(copy.m_note.GetText(nullptr), "row note");
    EXPECT_EQ(copy.m_entry.m_nOwnerId, source.m_entry.m_nOwnerId);
    EXPECT_EQ(copy.m_entry.m_noteSeed.GetText(nullptr), "as seeded");
    // Entry assignment leaves the new row's seeding key and later bytes.
    EXPECT_EQ(copy.m_entry.m_nSeedingKey, 0);
    EXPECT_EQ(copy.m_entry.m_abReserved[0], 0);

    CResult target;
    target.m_entry.m_nSeedingKey = 8;
    target = source;
    EXPECT_EQ(target.m_nCopyCleared, 0);
    // Assignment goes through the entry's own assignment too, so the target keeps its 8 rather
    // than taking 5 or being reset to 0.
    EXPECT_EQ(target.m_entry.m_nSeedingKey, 8);
    EXPECT_EQ(target.m_aAttempts.GetSize(), 3);
}

// The source is altered only after the copy is made, so a list or note shared between the two
// would lose its content in the copy.
TEST(ResultCopy, ListsAreDeep) {
    CResult source;
    ASSERT_EQ(recordbytes::Load(source, Result(12, 22, EForm::File), 12), 1);
    CResult copy(source);
    source.m_aAttempts.RemoveAll(nullptr);
    source.m_note = "changed";
    EXPECT_EQ(copy.m_aAttempts.GetSize(), 3);
    EXPECT_EQ(copy.m_note.GetText(nullptr), "row note");
}

TEST(ResultFile, EveryVersionKeepsEveryImageByte) {
    // A version 3 file ends after the row note and gains an empty wind list and the entry.
    // Versions 4 to 11 gain only the entry, with an empty note.
    ExpectEveryVersionResaves<CResult>([](int v, EForm form) { return Result(v, 23, form); });
}

TEST(ResultFile, OlderFilesTakeTheEntryFromTheImageWithAnEmptyNote) {
    CResult row;
    ASSERT_EQ(recordbytes::Load(row, Result(11, 24, EForm::File), 11), 1);
    const std::string entryImage = EntryImage(124);
    EXPECT_EQ(row.m_entry.m_nEventId, recordbytes::Get32(entryImage, 0));
    // Reading a file fills the seeding key from offset 64 of the entry image, although copying a
    // row does not carry it over.
    EXPECT_EQ(row.m_entry.m_nSeedingKey, recordbytes::Get32(entryImage, 64));
    EXPECT_EQ(row.m_entry.m_noteSeed.GetSize(), 0);
}

TEST(ResultFile, ShortFilesFail) {
    // One version for each layout: 3 has neither attempt winds nor a separate entry, 11 has the
    // winds only, and 12 has both.
    for (int v : {3, 11, 12}) {
        SCOPED_TRACE(v);
        recordbytes::ExpectShortReadsFail<CResult>(Result(v, 25, EForm::File), v);
    }
    // A loaded row is used so that the lists and notes have content to write. Of its 811 bytes,
    // room for 540 runs out inside the row note's text, and room for 810 lacks just the seed
    // note's terminator.
    CResult row;
    ASSERT_EQ(recordbytes::Load(row, Result(12, 25, EForm::File), 12), 1);
    recordbytes::ExpectShortWritesFail(row);
}

}  // namespace
