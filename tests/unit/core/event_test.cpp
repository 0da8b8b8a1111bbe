// CEvent: defaults, deep copies, the file form in every version with the
// attempt repair, round lookup by count and the scoring of rounds.
#include "core/event.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/meet.h"
#include "recordfixtures.h"

using namespace recordfixtures;

namespace {

// Checks how an event keeps its rounds: made on demand, copied deeply, saved in the file form, and
// given attempt counts when old files lack them. Old files are assembled by hand from an event
// image, an array head and version 10 rounds, then loaded so that the repair runs. The round count
// in the event and the size of the rounds array are separate things, and several tests set them
// apart on purpose. The last tests cover round lookup, scoring and the cutting of texts.
TEST(EventDefaults, OneRoundCountedNoneMade) {
    CEvent event;
    EXPECT_EQ(event.m_nRounds, 1);
    EXPECT_EQ(event.m_aRounds.GetSize(), 0);
    EXPECT_EQ(event.GetEventNumber(), 0);
    std::string image(2196, '\0');
    // The round count sits at offset 116 and is the one nonzero word of a default event.
    recordbytes::Put32(image, 116, 1);
    EXPECT_TRUE(SameBytes(recordbytes::Save(event), image + recordbytes::ArrayHead(2288, 0)));
    // Reaching the round makes it.
    ASSERT_NE(event.GetRound(0, nullptr), nullptr);
    EXPECT_EQ(event.m_aRounds.GetSize(), 1);
}

TEST(EventFile, EveryVersionKeepsEveryImageByte) {
    ExpectEveryVersionResaves<CEvent>([](int v, EForm form) { return Event(v, 41, form); });
}

TEST(EventFile, ShortFilesFail) {
    for (int v : {8, 12}) {
        SCOPED_TRACE(v);
        recordbytes::ExpectShortReadsFail<CEvent>(Event(v, 42, EForm::File), v);
    }
    CEvent event;
    ASSERT_EQ(recordbytes::Load(event, Event(12, 42, EForm::File), 12), 1);
    recordbytes::ExpectShortWritesFail(event);
}

TEST(EventCopy, CopyIsDeep) {
    CEvent source;
    ASSERT_EQ(recordbytes::Load(source, Event(12, 43, EForm::File), 12), 1);
    CEvent copy(source);
    CEvent assigned;
    assigned = source;
    // Altering the source after both copies are made shows that neither shares its rounds or name.
    source.m_aRounds.RemoveAll(nullptr);
    source.m_szName[0] = 'X';
    const CEvent* apEvents[] = {&copy, &assigned};
    for (const CEvent* p : apEvents) {
        EXPECT_EQ(p->m_aRounds.GetSize(), 2);
        // The name starts at offset 12 of the image.
        EXPECT_EQ(p->m_szName[0], recordbytes::Pattern(2196, 43)[12]);
        // The reserved bytes start at offset 220, so index 1975 is the image's last byte, 2195.
        // The cast keeps a signed char from comparing as a negative number.
        EXPECT_EQ(p->m_abReserved[1975], static_cast<uint8_t>(recordbytes::Pattern(2196, 43)[2195]));
    }
}

// An old event image of the given type and round count.
std::string OldEventImage(int32_t nType, int32_t nRounds) {
    std::string image = recordbytes::Pattern(2196, 44);
    recordbytes::ZeroSlots(image, {132});
    EndTexts(image, kEventTexts);
    // Written after the pattern and the text endings, so the chosen type and count stand.
    recordbytes::Put32(image, 100, nType);
    recordbytes::Put32(image, 116, nRounds);
    return image;
}

// A version-10 round: 240 bytes (no attempts), no rows, the given mark
// lists, no heats, no heat winds, a name.
std::string OldRound(int32_t nPartType, const std::string& markLists, int32_t nRoundId) {
    std::string image = recordbytes::Pattern(240, 45);
    recordbytes::ZeroSlots(image, {0, 12, 96, 112, 224});
    EndTexts(image, kRoundTexts);
    recordbytes::Put32(image, 76, nRoundId);
    recordbytes::Put32(image, 220, nPartType);
    return image + recordbytes::ArrayHead(424, 0) + markLists + recordbytes::ArrayHead(520, 0) + kEmptyMarks +
           recordbytes::Note("R");
}

// One list holding nMarks marks; HeaderList(0) is a list that exists but is empty, unlike
// kNoLists, which has no list at all.
std::string HeaderList(int nMarks) { return recordbytes::ArrayHead(12, 1) + recordbytes::Marks(nMarks, 46); }
const std::string kNoLists = recordbytes::ArrayHead(12, 0);

TEST(EventFile, Version10LongJumpGetsSixAttempts) {
    const std::string bytes =
        OldEventImage(1, 1) + recordbytes::ArrayHead(240, 1) + OldRound(0, HeaderList(0), 5);
    CEvent event;
    ASSERT_EQ(recordbytes::Load(event, bytes, 10), 1);
    ASSERT_NE(event.GetRound(0, nullptr), nullptr);
    // The one list is empty, so its length gives no attempt count and the round gets 6.
    EXPECT_EQ(event.GetRound(0, nullptr)->m_nAttempts, 6);
    const std::string saved = recordbytes::Save(event);
    // Event image, then the rounds array: tag 2288, one round of 2288 bytes.
    EXPECT_EQ(recordbytes::Get32(saved, 2196), 2288);
    EXPECT_EQ(recordbytes::Get32(saved, 2200), 1);
    // The round starts at 2204, after the 2196-byte event image, the tag and the count. Its
    // attempts follow directly on the 240 bytes that version 10 stored.
    EXPECT_EQ(recordbytes::Get32(saved, 2204 + 240), 6);
    // Compares the bytes before the round id, which sits at offset 76.
    EXPECT_EQ(saved.substr(2204, 240).substr(0, 76), OldRound(0, HeaderList(0), 5).substr(0, 76));
    // The rest of the new round, from 244 to 2288, is zero because the old file had nothing for
    // it.
    EXPECT_EQ(saved.substr(2204 + 244, 2044), std::string(2044, '\0'));
}

// In a horizontal event the first round's list length serves all counted rounds, so lists of 4 and
// 3 give 4 and 4. In a combined event each part of type 1 goes by its own list, so lengths 5 and
// none give 5 and 6, and the part of type 0 between them stays 0.
TEST(EventFile, AttemptRepairOfOldRounds) {
    const struct {
        const char* szCase;
        int32_t nType;
        int32_t nCount;
        std::vector<std::pair<int32_t, std::string>> rounds;  // part type, mark lists
        std::vector<int32_t> attempts;
    } cases[] = {
        {"horizontal: first list length", 1, 2, {{0, HeaderList(4)}, {0, HeaderList(3)}}, {4, 4}},
        {"horizontal: no lists gives 6", 1, 2, {{0, kNoLists}, {0, HeaderList(3)}}, {6, 6}},
        {"horizontal: rounds past the count", 1, 1, {{0, HeaderList(4)}, {0, HeaderList(3)}}, {4, 0}},
        {"combined: only horizontal parts",
         16,
         3,
         {{1, HeaderList(5)}, {0, HeaderList(3)}, {1, kNoLists}},
         {5, 0, 6}},
        {"vertical: untouched", 2, 2, {{0, HeaderList(4)}, {1, HeaderList(3)}}, {0, 0}},
        {"running: untouched", 4, 1, {{1, HeaderList(4)}}, {0}},
        {"count beyond the array makes no rounds", 1, 1000000, {{0, HeaderList(2)}}, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCase);
        // The array head carries the number of rounds really written, not nCount, which lets a
        // case claim 1000000 rounds while storing one.
        std::string bytes = OldEventImage(c.nType, c.nCount) +
                            recordbytes::ArrayHead(240, static_cast<int32_t>(c.rounds.size()));
        int32_t nId = 1;
        for (const auto& [nPartType, lists] : c.rounds) bytes += OldRound(nPartType, lists, nId++);
        CEvent event;
        ASSERT_EQ(recordbytes::Load(event, bytes, 10), 1);
        // Loading must leave the array at its stored size, whatever the count says.
        ASSERT_EQ(event.m_aRounds.GetSize(), static_cast<int>(c.attempts.size()));
        for (size_t r = 0; r < c.attempts.size(); ++r)
            EXPECT_EQ(event.m_aRounds.GetAt(static_cast<int>(r))->m_nAttempts, c.attempts[r])
                << "round " << r;
    }
}

TEST(EventFile, AttemptsAlreadySetAreKept) {
    CEvent event;
    event.m_nType = ET_HORIZONTAL;
    event.m_nRounds = 2;
    event.GetRound(0, nullptr)->m_nAttempts = 3;
    // A zero next to a set round is filled on load: 3 and 0 come back as 3 and 3, not 3 and 6.
    event.GetRound(1, nullptr)->m_nAttempts = 0;
    int nCounter = 0;
    CEvent loaded;
    ASSERT_EQ(recordbytes::Load(loaded, recordbytes::Save(event, &nCounter), 12), 1);
    EXPECT_EQ(loaded.m_aRounds.GetAt(0)->m_nAttempts, 3);
    EXPECT_EQ(loaded.m_aRounds.GetAt(1)->m_nAttempts, 3);
}

TEST(EventRounds, GetRoundChecksTheCountNotTheArray) {
    CEvent event;
    event.m_nRounds = 2;
    // Four rounds exist but two are counted, so index 2 must give null although the array has it.
    event.m_aRounds.GrowTo(4, nullptr);
    const struct {
        int nIndex;
        bool bFound;
    } cases[] = {{-1, false}, {0, true}, {1, true}, {2, false}, {4, false}};
    for (const auto& c : cases) {
        CRound* pRound = event.GetRound(c.nIndex, nullptr);
        EXPECT_EQ(pRound != nullptr, c.bFound) << c.nIndex;
        if (pRound != nullptr) {
            EXPECT_EQ(pRound, event.m_aRounds.GetAt(c.nIndex));
        }
    }
}

TEST(EventRounds, IsScoringRound) {
    CMeet meet;
    // The scoring type is also the answer for an ordinary scoring round: with 3 rounds, index 2
    // gives 3 and index 1 gives 0. Combined events answer 1 for any of the rounds tried, even when
    // marked non-scoring.
    meet.m_nScoringType = 3;
    const struct {
        const char* szCase;
        int32_t nType;
        int32_t nRounds;
        int32_t nNonScoring;
        int nIndex;
        int nExpected;
    } cases[] = {
        {"last round of an ordinary event", ET_RUNNING, 3, 0, 2, 3},
        {"earlier round", ET_RUNNING, 3, 0, 1, 0},
        {"non-scoring event", ET_RUNNING, 3, 1, 2, 0},
        {"combined, first round", ET_COMBINED, 7, 0, 0, 1},
        {"combined, any round", ET_COMBINED, 7, 1, 4, 1},
        {"single round field event", ET_HORIZONTAL, 1, 0, 0, 3},
        {"index past the rounds", ET_RUNNING, 1, 0, 1, 0},
    };
    for (const auto& c : cases) {
        CEvent event;
        event.m_nType = c.nType;
        event.m_nRounds = c.nRounds;
        event.m_nNonScoring = c.nNonScoring;
        EXPECT_EQ(event.IsScoringRound(c.nIndex, meet), c.nExpected) << c.szCase;
    }
    CMeet noScoring;
    // Scoring type 0 gives 0 even for the sole round of a default event, which is its last.
    noScoring.m_nScoringType = 0;
    CEvent event;
    EXPECT_EQ(event.IsScoringRound(0, noScoring), 0);
}

TEST(EventFile, UnterminatedTextsAreCutAtTheirWidth) {
    ExpectTextsTerminatedOnRead<CEvent>(Event(12, 47, EForm::File), kEventTexts);
}

}  // namespace
