// CEntry: defaults, its two kinds of copy and its file form in every
// version.
#include "core/entry.h"

#include <gtest/gtest.h>

#include "recordfixtures.h"

using namespace recordfixtures;

namespace {

// Builds an entry with a distinct nonzero value in each field it sets, so that a field lost or
// swapped in a copy shows up. The copy tests start from it and check that construction takes
// everything while assignment leaves the target's seeding key and the bytes after it alone. The
// file tests load patterned images instead and compare what is saved again byte by byte.
CEntry FilledEntry() {
    CEntry entry;
    entry.m_nEventId = 7;
    entry.m_markSeed.m_nValue = 105200;
    entry.m_markSeed.m_nType = 3;
    entry.m_nScratched = 1;
    entry.m_nOwnerId = 12;
    entry.m_nRandomKey = 3000;
    entry.m_nRelayTeamId = 44;
    entry.m_nSeedingKey = 2;
    entry.m_abReserved[0] = 0x5A;
    entry.m_noteSeed = "PR at state";
    return entry;
}

// A fresh entry saves as a 176-byte image of zeros followed by the empty note.
TEST(EntryDefaults, EveryWordZeroAndNoteEmpty) {
    CEntry entry;
    const std::string bytes = recordbytes::Save(entry);
    EXPECT_TRUE(SameBytes(bytes, std::string(176, '\0') + kEmptyNote));
}

TEST(EntryCopy, CopyConstructionCopiesAllBytesAndTheNote) {
    const CEntry source = FilledEntry();
    CEntry copy(source);
    EXPECT_EQ(copy.m_nSeedingKey, 2);
    EXPECT_EQ(copy.m_abReserved[0], 0x5A);
    EXPECT_EQ(copy.m_noteSeed.GetText(nullptr), "PR at state");
    CEntry sourceCopy(source);
    EXPECT_TRUE(SameBytes(recordbytes::Save(copy), recordbytes::Save(sourceCopy)));
}

TEST(EntryCopy, AssignmentKeepsTheTargetsSeedingKeyAndLaterBytes) {
    const CEntry source = FilledEntry();
    CEntry target;
    // These two start different from the source's 2 and 0x5A, so the checks at the end can tell a
    // kept value from a copied one.
    target.m_nSeedingKey = 9;
    target.m_abReserved[0] = 0x11;
    target = source;
    EXPECT_EQ(target.m_nEventId, 7);
    EXPECT_EQ(target.m_markSeed.m_nValue, 105200);
    EXPECT_EQ(target.m_markSeed.m_nType, 3);
    EXPECT_EQ(target.m_nScratched, 1);
    EXPECT_EQ(target.m_nOwnerId, 12);
    EXPECT_EQ(target.m_nRandomKey, 3000);
    EXPECT_EQ(target.m_nRelayTeamId, 44);
    EXPECT_EQ(target.m_noteSeed.GetText(nullptr), "PR at state");
    EXPECT_EQ(target.m_nSeedingKey, 9);
    EXPECT_EQ(target.m_abReserved[0], 0x11);
}

TEST(EntryFile, EveryVersionKeepsEveryImageByte) {
    ExpectEveryVersionResaves<CEntry>([](int v, EForm form) { return Entry(v, 3, form); });
}

TEST(EntryFile, Version9EntryGetsAnEmptySeedNote) {
    std::string image = recordbytes::Pattern(176, 9);
    recordbytes::ZeroSlots(image, {52});
    // A version 9 file ends with the 176-byte image, so the resave is 184 bytes: the image and
    // eight bytes of empty note.
    const std::string expected = image + std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8);
    EXPECT_TRUE(SameBytes(recordbytes::Resave<CEntry>(image, 9), expected));
}

TEST(EntryFile, HandleBytesInTheFileAreNotKept) {
    std::string bytes = Entry(12, 4, EForm::File);
    // Overwrites bytes 52 to 63 with 0x7F; the resave must equal that of the undisturbed entry, so
    // nothing from them comes through.
    bytes.replace(52, 12, std::string(12, '\x7F'));
    EXPECT_TRUE(SameBytes(recordbytes::Resave<CEntry>(bytes, 12), Entry(12, 4, EForm::Resaved)));
}

TEST(EntryFile, ShortFilesFail) {
    recordbytes::ExpectShortReadsFail<CEntry>(Entry(12, 5, EForm::File), 12);
    recordbytes::ExpectShortReadsFail<CEntry>(Entry(9, 5, EForm::File), 9);
    CEntry entry = FilledEntry();
    recordbytes::ExpectShortWritesFail(entry);
}

}  // namespace
