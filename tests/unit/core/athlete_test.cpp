// CAthlete: defaults, deep copies, the file form in every version and the
// entry list.
#include "core/athlete.h"

#include <gtest/gtest.h>

#include "recordfixtures.h"

using namespace recordfixtures;

namespace {

TEST(AthleteFile, EveryVersionKeepsEveryImageByte) {
    // The image depends on both the version and the form, so the lambda passes on whichever pair
    // the helper asks for.
    ExpectEveryVersionResaves<CAthlete>([](int v, EForm form) { return Athlete(v, 51, form); });
}

// Each note in the image has a text of its own, so a load that filled the members in another order
// would leave a text in the wrong member and fail here.
TEST(AthleteFile, NotesComeInFileOrderNotOffsetOrder) {
    CAthlete athlete;
    ASSERT_EQ(recordbytes::Load(athlete, Athlete(12, 52, EForm::File), 12), 1);
    EXPECT_EQ(athlete.m_note.GetText(nullptr), "note at 176");
    EXPECT_EQ(athlete.m_note660.GetText(nullptr), "note at 660");
    // The texts count from 1 and the array from 0, so m_aNoteSpecial[0] must hold "special 1".
    for (int i = 0; i < CAthlete::kSpecialFields; ++i)
        EXPECT_EQ(athlete.m_aNoteSpecial[i].GetText(nullptr), "special " + std::to_string(i + 1));
    EXPECT_EQ(athlete.m_aEntries.GetSize(), 2);
}

TEST(AthleteFile, Version9EntriesHaveEmptySeedNotes) {
    CAthlete athlete;
    // The version is given twice, once to build the image and once to read it, and the two must
    // agree.
    ASSERT_EQ(recordbytes::Load(athlete, Athlete(9, 53, EForm::File), 9), 1);
    // This has to stop the test when entries are missing, because GetAt gives nullptr past the end
    // and the loop below uses its result unchecked.
    ASSERT_EQ(athlete.m_aEntries.GetSize(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(athlete.m_aEntries.GetAt(i)->m_noteSeed.GetSize(), 0);
}

TEST(AthleteFile, ShortFilesFail) {
    recordbytes::ExpectShortReadsFail<CAthlete>(Athlete(12, 54, EForm::File), 12);
    // The write check needs a filled record, so one is first loaded from a complete image.
    CAthlete athlete;
    ASSERT_EQ(recordbytes::Load(athlete, Athlete(12, 54, EForm::File), 12), 1);
    recordbytes::ExpectShortWritesFail(athlete);
}

TEST(AthleteCopy, CopiesEveryFieldEntriesAndNotes) {
    CAthlete source;
    ASSERT_EQ(recordbytes::Load(source, Athlete(12, 55, EForm::File), 12), 1);
    // The changes touch the entry list, two notes and a plain byte, so a copy that shared one of
    // these with its source could be told apart from a deep one.
    ExpectCopiesSaveAsSource(source, [](CAthlete& changed) {
        changed.m_aEntries.RemoveAll(nullptr);
        changed.m_aNoteSpecial[4] = "changed";
        changed.m_note = nullptr;
        changed.m_abReserved[0] = 0;
    });
}

// Builds a seed mark in which only the value varies, so that tests can tell two entries for the
// same event apart by it.
CMark SeedMark(int32_t nValue) {
    CMark mark;
    mark.m_nValue = nValue;
    mark.m_nType = 3;
    return mark;
}

TEST(AthleteEntries, AddFindRemove) {
    CAthlete athlete;
    // The id is set before the first AddEntry, because each new entry takes it as its owner.
    athlete.m_nId = 31;
    CEntry* pFirst = athlete.AddEntry(5, SeedMark(125000), nullptr);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->m_nEventId, 5);
    EXPECT_EQ(pFirst->m_nOwnerId, 31);
    EXPECT_EQ(pFirst->m_markSeed.m_nValue, 125000);
    EXPECT_EQ(pFirst->m_nScratched, 0);

    CEntry other;
    other.m_nEventId = 6;
    // A foreign owner, 99, which AddEntry must replace with the athlete's own 31 while it keeps
    // the rest, such as the seed note.
    other.m_nOwnerId = 99;
    other.m_noteSeed = "from import";
    CEntry* pSecond = athlete.AddEntry(other, nullptr);
    EXPECT_EQ(pSecond->m_nOwnerId, 31);
    EXPECT_EQ(pSecond->m_noteSeed.GetText(nullptr), "from import");
    // A second entry for event 5 is accepted and not merged with the first, which brings the list
    // to three.
    athlete.AddEntry(5, SeedMark(130000), nullptr);

    EXPECT_EQ(athlete.FindEntry(5, nullptr), pFirst);  // first in list order
    EXPECT_EQ(athlete.FindEntry(6, nullptr), pSecond);
    EXPECT_EQ(athlete.FindEntry(7, nullptr), nullptr);

    athlete.RemoveEntry(7, nullptr);  // not entered: nothing changes
    EXPECT_EQ(athlete.m_aEntries.GetSize(), 3);
    athlete.RemoveEntry(5, nullptr);  // the first entry for 5 only
    ASSERT_EQ(athlete.m_aEntries.GetSize(), 2);
    // The later entry for event 5, known by its 130000, is now the one found.
    EXPECT_EQ(athlete.FindEntry(5, nullptr)->m_markSeed.m_nValue, 130000);
}

TEST(AthleteEntries, HasEntry) {
    CAthlete onlyScratched;
    // AddEntry returns the entry inside the athlete's list, so setting the flag through the
    // pointer scratches the stored entry.
    onlyScratched.AddEntry(5, SeedMark(1), nullptr)->m_nScratched = 1;
    CAthlete mixed;
    mixed.AddEntry(5, SeedMark(1), nullptr)->m_nScratched = 1;
    mixed.AddEntry(6, SeedMark(1), nullptr);
    CAthlete none;
    const struct {
        const char* szCase;
        CAthlete* pAthlete;
        // 0 asks for an entry in any event; another value asks for that event alone.
        int nEventId;
        bool bIncludeScratched;
        bool bExpected;
    } cases[] = {
        {"any event, only scratched", &onlyScratched, 0, false, false},
        {"any event, scratched counted", &onlyScratched, 0, true, true},
        {"scratched event", &onlyScratched, 5, false, false},
        {"scratched event counted", &onlyScratched, 5, true, true},
        {"other event", &onlyScratched, 6, true, false},
        {"any event, one active", &mixed, 0, false, true},
        {"active event", &mixed, 6, false, true},
        {"no entries", &none, 0, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.pAthlete->HasEntry(c.nEventId, nullptr, c.bIncludeScratched), c.bExpected) << c.szCase;
}

TEST(AthleteFile, UnterminatedTextsAreCutAtTheirWidth) {
    ExpectTextsTerminatedOnRead<CAthlete>(Athlete(12, 56, EForm::File), kAthleteTexts);
}

}  // namespace
