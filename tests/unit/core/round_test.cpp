// CRound and CHeat: defaults, deep copies, round ids and the file forms in
// every version.
#include "core/round.h"

#include <gtest/gtest.h>

#include "recordfixtures.h"

using namespace recordfixtures;

namespace {

TEST(HeatFile, EveryVersion) {
    // Heats change form at version 9: the 516 bytes of an older heat are consumed but not kept,
    // and 520 zeros are written back.
    ExpectEveryVersionResaves<CHeat>([](int v, EForm form) { return Heat(v, 31, form); });
}

TEST(HeatFile, Version8HeatReadsAs520ZeroBytes) {
    CHeat heat;
    // Starts at 1 so that the 0 checked below must come from the load, which has to consume all
    // 516 bytes even though it keeps none of them.
    uint64_t nLeft = 1;
    ASSERT_EQ(recordbytes::Load(heat, recordbytes::Pattern(516, 32), 8, nullptr, &nLeft), 1);
    EXPECT_EQ(nLeft, 0u);
    EXPECT_TRUE(SameBytes(recordbytes::Save(heat), std::string(520, '\0')));
}

TEST(HeatFile, TagsFollowTheVersion) {
    // The cases stand on both sides of each change: a heat grows between versions 8 and 9, a round
    // between 10 and 11. The sizes also serve as the array tags in the file, so a wrong one would
    // break reading of the lists.
    const struct {
        int nVersion;
        int nHeat;
        int nRound;
    } cases[] = {{0, 516, 240},  {8, 516, 240},   {9, 520, 240},
                 {10, 520, 240}, {11, 520, 2288}, {12, 520, 2288}};
    for (const auto& c : cases) {
        EXPECT_EQ(CHeat::GetRecordSize(c.nVersion), c.nHeat) << c.nVersion;
        EXPECT_EQ(CRound::GetRecordSize(c.nVersion), c.nRound) << c.nVersion;
    }
}

TEST(RoundDefaults, EverythingZeroAndEmpty) {
    CRound round;
    // Each list writes its element size as a tag even when it holds nothing: 424 for rows, 12 for
    // mark lists, 520 for heats, 32 for winds.
    const std::string expected = std::string(2288, '\0') + recordbytes::ArrayHead(424, 0) +
                                 recordbytes::ArrayHead(12, 0) + recordbytes::ArrayHead(520, 0) +
                                 kEmptyMarks + kEmptyNote;
    EXPECT_TRUE(SameBytes(recordbytes::Save(round), expected));
}

TEST(RoundFile, EveryVersionKeepsEveryImageByte) {
    ExpectEveryVersionResaves<CRound>([](int v, EForm form) { return Round(v, 33, form); });
}

TEST(RoundFile, ShortFilesFail) {
    // Each version has a different layout: 4 lacks heat winds and name, 8 has the winds but still
    // the short heats, 10 has full heats and the name but a 240-byte image, and 12 has everything.
    for (int v : {4, 8, 10, 12}) {
        SCOPED_TRACE(v);
        recordbytes::ExpectShortReadsFail<CRound>(Round(v, 34, EForm::File), v);
    }
    CRound round;
    ASSERT_EQ(recordbytes::Load(round, Round(12, 34, EForm::File), 12), 1);
    recordbytes::ExpectShortWritesFail(round);
}

TEST(RoundIds, RoundWithoutIdTakesTheNextCounterValue) {
    const struct {
        const char* szWhat;
        bool bLoad;
    } cases[] = {{"writing", false}, {"reading", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        // An id of 0 at offset 76 means that the round has none yet.
        std::string bytes = Round(12, 35, EForm::File, 0);
        CRound round;
        int nCounter = 41;
        if (c.bLoad) {
            ASSERT_EQ(recordbytes::Load(round, bytes, 12, &nCounter), 1);
            EXPECT_EQ(round.m_nRoundId, 42);
        } else {
            // Loading without a counter leaves the id at 0, so the number can only be given out by
            // the save that follows.
            ASSERT_EQ(recordbytes::Load(round, bytes, 12), 1);
            ASSERT_EQ(round.m_nRoundId, 0);
            // Saving changes the round as well as the bytes: the counter goes from 41 to 42, and
            // both the file and the object take 42. This is why a record is saved through a
            // non-const reference.
            bytes = recordbytes::Save(round, &nCounter);
            EXPECT_EQ(recordbytes::Get32(bytes, 76), 42);
            EXPECT_EQ(round.m_nRoundId, 42);
        }
        EXPECT_EQ(nCounter, 42);
        // A round that has an id keeps it and leaves the counter alone.
        recordbytes::Save(round, &nCounter);
        EXPECT_EQ(nCounter, 42);
    }
}

TEST(RoundCopy, CopyIsDeepAndWholeImage) {
    CRound source;
    ASSERT_EQ(recordbytes::Load(source, Round(12, 36, EForm::File), 12), 1);
    // The image is taken before the source is altered and serves as the yardstick for both copies.
    const std::string sourceImage = recordbytes::Save(source).substr(0, 2288);
    CRound copy(source);
    CRound assigned;
    assigned = source;
    source.m_aResults.RemoveAll(nullptr);
    source.m_aMarkLists.RemoveAll(nullptr);
    source.m_aHeats.RemoveAll(nullptr);
    source.m_aHeatWinds.RemoveAll(nullptr);
    source.m_noteName = "changed";
    // This field lies in the image itself, so the byte comparison below also shows that the copies
    // do not follow later changes to plain fields.
    source.m_anPageInts[510] = 0;
    const CRound* apRounds[] = {&copy, &assigned};
    for (const CRound* p : apRounds) {
        // Save needs a record it may modify, so each const round is copied once more first.
        CRound saved(*p);
        EXPECT_TRUE(SameBytes(recordbytes::Save(saved).substr(0, 2288), sourceImage));
        EXPECT_EQ(p->m_aResults.GetSize(), 2);
        EXPECT_EQ(p->m_aResults.GetAt(1)->m_note.GetText(nullptr), "row note");
        ASSERT_EQ(p->m_aMarkLists.GetSize(), 2);
        EXPECT_EQ(p->m_aMarkLists.GetAt(0)->GetSize(), 3);
        EXPECT_EQ(p->m_aHeats.GetSize(), 2);
        // The second heat was built with seed 36 + 5 = 41. Index 507 is the heat's last byte, 519,
        // so the reserved bytes start at offset 12. The cast is needed because the pattern byte
        // there is 152, which is negative where char is signed.
        EXPECT_EQ(p->m_aHeats.GetAt(1)->m_abReserved[507],
                  static_cast<uint8_t>(Heat(12, 41, EForm::File)[519]));
        EXPECT_EQ(p->m_aHeatWinds.GetSize(), 2);
        EXPECT_EQ(p->m_noteName.GetText(nullptr), "Heats");
    }
}

TEST(RoundStatus, ClearStatusZeroesTheWord) {
    CRound round;
    // Several flags are set together to show that the whole word is cleared and not just one bit.
    round.m_nStatus = SRoundStatus::kSeeded | SRoundStatus::kComplete | SRoundStatus::kScored;
    round.ClearStatus();
    EXPECT_EQ(round.m_nStatus, 0);
}

TEST(RoundFile, UnterminatedTextsAreCutAtTheirWidth) {
    // For the 8-byte text at offset 52, bytes 52 to 58 keep their letter and byte 59 becomes the
    // terminator. The 64-byte text at 124 ends at byte 187 in the same way.
    ExpectTextsTerminatedOnRead<CRound>(Round(12, 37, EForm::File), kRoundTexts);
}

}  // namespace
