// Seeding: heat orders, orders within heats, lane types, breaks, sectioned
// events, later rounds, relays, combined-seeding hosts and the refusals,
// each on a small meet built in memory.
#include "rules/seeding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/dbqueryfixture.h"
#include "core/vocabulary.h"

namespace {

// Where a competitor's row landed.
struct SSeat {
    int nRound = -1;  // -1: not seeded
    int nHeat = -1;
    int nLane = -1;
    // Lets EXPECT_EQ compare whole seats. A competitor without a row equals SSeat().
    bool operator==(const SSeat& o) const {
        return nRound == o.nRound && nHeat == o.nHeat && nLane == o.nLane;
    }
};

// Keeps the ids of the runners AddRace makes in seed order, so index i in a test means the runner
// with the i-th fastest time counting from 0, and reads the seeding back from the stored rows.
class SeedTest : public CDbQueryFixture {
protected:
    // A running event whose competitors 0 .. n-1 are athletes with seed
    // times 10.00, 10.01, ... in that order.
    CEvent* AddRace(int nCompetitors, int nLanes, int nType = ET_RUNNING, int nRounds = 1) {
        CEvent* pEvent = AddEvent("Girls 100", "100", 1, nType, nRounds, nLanes);
        for (int i = 0; i < nCompetitors; ++i) {
            CAthlete* pAthlete = AddAthlete("Runner", ("R" + std::to_string(i)).c_str());
            // A step of 100 is one hundredth of a second: runner 9 has 100900, or 10.09. The table
            // test works out the same formula again to check the mark that reaches the row.
            Enter(pAthlete, pEvent, Time(100000 + 100 * i));
            // Ids are appended, so a test that builds a second meet must clear the list first, or
            // index 0 still names a runner of the earlier one.
            m_anIds.push_back(pAthlete->m_nId);
        }
        return pEvent;
    }

    // Every row of the event, by athlete id.
    std::map<int, SSeat> Seats(CEvent* pEvent) {
        std::map<int, SSeat> seats;
        for (int r = 0; r < pEvent->m_nRounds; ++r) {
            CRound* pRound = pEvent->GetRound(r, &m_lock);
            for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
                const CResult* pRow = pRound->m_aResults.GetAt(i);
                // A competitor may hold one row over all the rounds, so a row left behind by an
                // earlier seeding shows up here. Relay rows carry athlete id 0 and would collide,
                // which is why the relay test reads its round directly.
                EXPECT_EQ(seats.count(pRow->m_nAthleteId), 0u)
                    << "athlete " << pRow->m_nAthleteId << " twice";
                seats[pRow->m_nAthleteId] = {r, pRow->m_nHeat, pRow->m_nLane};
            }
        }
        return seats;
    }

    // Rebuilds the whole map on each call, which also repeats the check for double rows. An
    // athlete without a row gives the default seat, with -1 in its fields.
    SSeat SeatOf(CEvent* pEvent, int nAthleteId) {
        std::map<int, SSeat> seats = Seats(pEvent);
        return seats.count(nAthleteId) ? seats[nAthleteId] : SSeat();
    }

    // Counts the rows stored in the event's own round, so a combined host shows 0 while its parts
    // hold the rows.
    int Rows(CEvent* pEvent, int nRound) { return pEvent->GetRound(nRound, &m_lock)->m_aResults.GetSize(); }

    std::vector<int> m_anIds;
};

// --- The table: 10 competitors and 8 lanes unless the case says otherwise --

struct SSeedCase {
    // Doubles as the name of the generated test, so it must be unique and made of letters and
    // digits.
    const char* szName;
    int nCompetitors;
    int nLanes;
    int nLaneType;   // 1 lanes, 2 waterfall
    // 3 puts the first group in heat 0, 2 puts it in the last heat, 4 deals back and forth across
    // the heats, and the unknown 0 seeds as 3 does. Order 1 is random and has a test of its own,
    // since its heats cannot be written down beforehand.
    int nHeatOrder;  // as the round stores it
    // 3 keeps the listed order across the heat, 2 reverses it, and the unknown 9 acts as 3.
    int nInHeat;
    // For 10 competitors in 8 lanes, 0 evens the heats out to 5 and 5, while 1 fills the first
    // group and gives 8 and 2.
    int nMaxFast;
    int nType;
    bool bListed;              // ids given, else the event's entries
    std::vector<int> anAfter;  // markers after each competitor; empty: no list
    std::vector<int> anRound;  // per competitor; -1 not seeded; empty: all round 0
    std::vector<int> anHeat;   // per competitor
    std::vector<int> anLane;   // per competitor (0-based); empty: not checked
    int nLanesAfter;           // the event's lane count after
    int nMaxFastAfter;         // the round's fill-fast flag after
};

// Each pair is a value and how often it comes: {{0, 5}, {1, 5}} gives five 0s, then five 1s. The
// vector's insert takes the count before the value, the reverse of the order in the pair.
std::vector<int> Repeat(std::initializer_list<std::pair<int, int>> aRuns) {
    std::vector<int> a;
    for (auto [nValue, nCount] : aRuns) a.insert(a.end(), nCount, nValue);
    return a;
}
// Half-open: Range(0, 5) gives 0 to 4. The result is empty when nFrom is not below nTo.
std::vector<int> Range(int nFrom, int nTo) {
    std::vector<int> a;
    for (int i = nFrom; i < nTo; ++i) a.push_back(i);
    return a;
}
// The first list is taken by value because it is extended and returned. Join(Range(0, 5), Range(0,
// 5)) gives the lanes of two heats of five.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The sectioned flag sits on top of the running type. The table test looks for it to give the
// event a second round, which the seeded sections need.
const int kSect = ET_RUNNING | ET_SECTIONED;

// clang-format off
const SSeedCase kCases[] = {
    // name, competitors, lanes, lane type, heat order, in heat, fill fast, type, listed, markers after;
    // expected rounds, heats, lanes, lane count and fill-fast flag after
    {"FastHeatFirstEvenHeats", 10, 8, 2, 3, 3, 0, ET_RUNNING, true, {},
     {}, Repeat({{0, 5}, {1, 5}}), Join(Range(0, 5), Range(0, 5)), 8, 0},
    {"EntriesWhenNoIdsGiven", 10, 8, 2, 3, 3, 0, ET_RUNNING, false, {},
     {}, Repeat({{0, 5}, {1, 5}}), Join(Range(0, 5), Range(0, 5)), 8, 0},
    {"UnknownOrdersSeedAsFastHeatFirst", 10, 8, 2, 0, 9, 0, ET_RUNNING, true, {},
     {}, Repeat({{0, 5}, {1, 5}}), Join(Range(0, 5), Range(0, 5)), 8, 0},
    {"FillFastGivesEightAndTwo", 10, 8, 2, 3, 3, 1, ET_RUNNING, true, {},
     {}, Repeat({{0, 8}, {1, 2}}), Join(Range(0, 8), Range(0, 2)), 8, 1},
    {"FastHeatLastPutsTheFirstGroupLast", 10, 8, 2, 2, 3, 0, ET_RUNNING, true, {},
     {}, Repeat({{1, 5}, {0, 5}}), Join(Range(0, 5), Range(0, 5)), 8, 0},
    {"HardBreakSplitsAtTheOfficialsMark", 10, 8, 2, 3, 3, 0, ET_RUNNING, true, {0, 0, 2, 0, 0, 0, 0, 0, 0, 0},
     {}, Repeat({{0, 3}, {1, 7}}), Join(Range(0, 3), Range(0, 7)), 8, 0},
    {"SoftBreaksComingInAreRecomputed", 10, 8, 2, 3, 3, 0, ET_RUNNING, true, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {}, Repeat({{0, 5}, {1, 5}}), Join(Range(0, 5), Range(0, 5)), 8, 0},
    {"SerpentineDealsTheGrid", 10, 4, 2, 4, 3, 1, ET_RUNNING, true, {},
     {}, {2, 1, 0, 0, 1, 2, 2, 1, 0, 0}, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3}, 4, 0},
    {"LanesFromTheLaneOrderTable", 8, 8, 1, 3, 3, 0, ET_RUNNING, true, {},
     {}, Repeat({{0, 8}}), {3, 4, 2, 5, 1, 6, 0, 7}, 8, 0},
    {"SlowToFastFillsFromTheBack", 6, 8, 2, 3, 2, 0, ET_RUNNING, true, {},
     {}, Repeat({{0, 6}}), {5, 4, 3, 2, 1, 0}, 8, 0},
    {"NoLaneLimitIsOneHeatOfAll", 25, 0, 2, 3, 3, 0, ET_RUNNING, true, {},
     {}, Repeat({{0, 25}}), Range(0, 25), 25, 2},
    // The lane table has 20 rows: beyond them the lane is the position.
    {"LaneTypeLanesWithoutLimitTakesPositions", 25, 0, 1, 3, 3, 0, ET_RUNNING, true, {},
     {}, Repeat({{0, 25}}), Range(0, 25), 25, 2},
    {"LaneTypeLanesAboveTheTableTakesPositions", 22, 22, 1, 3, 3, 0, ET_RUNNING, true, {},
     {}, Repeat({{0, 22}}), Range(0, 22), 22, 2},
    {"SectionedSeededOpenAndScratched", 7, 8, 2, 3, 3, 0, kSect, true, {0, 0, 3, 0, 0, 4, 0},
     {1, 1, 1, 0, 0, 0, -1}, {0, 0, 0, 0, 0, 0, -1}, {0, 1, 2, 0, 1, 2, -1}, 8, 0},
    {"SectionedFirstComputedBoundaryIsSeeded", 12, 4, 2, 3, 3, 0, kSect, true, {},
     Repeat({{1, 4}, {0, 8}}), Repeat({{0, 4}, {0, 4}, {1, 4}}), {}, 4, 0},
    {"SectionedFastHeatLastCountsEachPart", 12, 4, 2, 2, 3, 0, kSect, true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     Repeat({{1, 4}, {0, 8}}), Repeat({{0, 4}, {1, 4}, {0, 4}}), {}, 4, 0},
};
// clang-format on

void PrintTo(const SSeedCase& c, std::ostream* pOut) { *pOut << c.szName; }

// SeedTest already brings the gtest fixture base, so only the parameter interface is added.
// TestWithParam would bring that base in a second time.
class SeedTable : public SeedTest, public ::testing::WithParamInterface<SSeedCase> {};

// Builds the meet of one case, seeds round 0 and reads back the rows of all rounds. A sectioned
// event spreads over two rounds: its seeded sections go to round 1, its open ones to round 0. With
// a 3 after competitor 2 and a 4 after competitor 5, competitors 0 to 2 land in round 1, 3 to 5 in
// round 0, and 6 gets no row.
TEST_P(SeedTable, SeatsEveryCompetitor) {
    const SSeedCase& c = GetParam();
    const bool bSectioned = (c.nType & ET_SECTIONED) != 0;
    CEvent* pEvent = AddRace(c.nCompetitors, c.nLanes, c.nType, bSectioned ? 2 : 1);
    // Lane type and orders are not arguments of SeedRound, which finds them on the event and its
    // round, so they must be set before the call.
    pEvent->m_nLaneType = c.nLaneType;
    CRound* pRound = pEvent->GetRound(0, &m_lock);
    pRound->m_nHeatOrder = c.nHeatOrder;
    pRound->m_nInHeatOrder = c.nInHeat;
    pRound->m_nMaxFast = c.nMaxFast;

    std::vector<int> anMarkers;
    // SeedRound takes one marker more than there are competitors. The leading 0 shifts the case's
    // list by one place: a 2 after competitor 2 becomes marker 3 and splits ten into 3 and 7.
    if (!c.anAfter.empty()) {
        anMarkers.push_back(0);
        anMarkers.insert(anMarkers.end(), c.anAfter.begin(), c.anAfter.end());
        ASSERT_EQ(anMarkers.size(), m_anIds.size() + 1);
    }
    // Without an id list the event's entries are seeded instead, and the case for that expects the
    // same seats as the listed one.
    ASSERT_EQ(
        SeedRound(&m_db, pEvent->m_nId, 0, c.bListed ? m_anIds.data() : nullptr,
                  anMarkers.empty() ? nullptr : anMarkers.data(), static_cast<int>(m_anIds.size()), &m_lock),
        0);

    std::map<int, SSeat> seats = Seats(pEvent);
    for (int i = 0; i < c.nCompetitors; ++i) {
        SCOPED_TRACE("competitor " + std::to_string(i));
        const int nRound = c.anRound.empty() ? 0 : c.anRound[i];
        if (nRound < 0) {
            // A scratched competitor must have no row in either round, rather than a row with a
            // blank seat.
            EXPECT_EQ(seats.count(m_anIds[i]), 0u);
            continue;
        }
        // This has to stop the test: the map's operator[] below would insert a default seat for a
        // missing id and report wrong numbers instead of a missing row.
        ASSERT_EQ(seats.count(m_anIds[i]), 1u);
        const SSeat& seat = seats[m_anIds[i]];
        EXPECT_EQ(seat.nRound, nRound);
        EXPECT_EQ(seat.nHeat, c.anHeat[i]);
        if (!c.anLane.empty()) {
            EXPECT_EQ(seat.nLane, c.anLane[i]);
        }
        // The seed mark travels in the row's second mark.
        const CResult* pRow = m_db.FindRoundEntry(pEvent->m_nId, nRound, m_anIds[i], &m_lock);
        ASSERT_NE(pRow, nullptr);
        EXPECT_EQ(pRow->m_markSeed.m_nValue, 100000 + 100 * i);
        EXPECT_EQ(pRow->m_markSeed.m_nType, kMarkTime);
    }
    // Seeding writes back to the event and the round. With 25 competitors and 0 lanes the event
    // ends with 25 lanes and the flag at 2, and the serpentine turns a flag of 1 into 0.
    EXPECT_EQ(pEvent->m_nLanes, c.nLanesAfter);
    EXPECT_EQ(pRound->m_nMaxFast, c.nMaxFastAfter);
    // A round that received nobody is passed over, so the seeded bit is required just where there
    // are rows.
    for (int r = 0; r < pEvent->m_nRounds; ++r) {
        if (Rows(pEvent, r) > 0) {
            EXPECT_TRUE(pEvent->GetRound(r, &m_lock)->m_nStatus & SRoundStatus::kSeeded) << r;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SeedTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SSeedCase>& info) { return info.param.szName; });

// --- Random orders --------------------------------------------------------

TEST_F(SeedTest, RandomHeatOrderFillsHeatsByRandomKey) {
    CEvent* pEvent = AddRace(10, 8);
    pEvent->m_nLaneType = 2;
    pEvent->GetRound(0, &m_lock)->m_nHeatOrder = 1;
    // The listed order and the break list are not used for Random.
    std::vector<int> anIds(m_anIds.rbegin(), m_anIds.rend());
    ASSERT_EQ(SeedRound(&m_db, pEvent->m_nId, 0, anIds.data(), nullptr, 10, &m_lock), 0);
    std::vector<std::pair<int, int>> aKeyHeat;
    for (int nId : m_anIds) {
        // The key is read after the call, so it is the one the seeding left on the entry.
        const CEntry* pEntry = m_db.GetAthlete(nId, &m_lock)->FindEntry(pEvent->m_nId, &m_lock);
        aKeyHeat.push_back({pEntry->m_nRandomKey, SeatOf(pEvent, nId).nHeat});
    }
    // Ten runners in eight lanes even out to 5 and 5, so the five lowest keys belong in heat 0.
    // Pairs sort by key and then by heat, so two equal keys on the border between the heats cannot
    // fail the check.
    std::sort(aKeyHeat.begin(), aKeyHeat.end());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(aKeyHeat[i].second, i < 5 ? 0 : 1) << i;
}

TEST_F(SeedTest, RandomWithinHeatOrdersLanesByRandomKey) {
    CEvent* pEvent = AddRace(6, 8);
    pEvent->m_nLaneType = 2;
    // Six runners fit in one heat of eight lanes, so the heat order plays no part and the lanes
    // show the in-heat order alone.
    pEvent->GetRound(0, &m_lock)->m_nInHeatOrder = 1;
    ASSERT_EQ(SeedRound(&m_db, pEvent->m_nId, 0, m_anIds.data(), nullptr, 6, &m_lock), 0);
    std::vector<std::pair<int, int>> aLaneKey;
    for (int nId : m_anIds)
        aLaneKey.push_back({SeatOf(pEvent, nId).nLane,
                            m_db.GetAthlete(nId, &m_lock)->FindEntry(pEvent->m_nId, &m_lock)->m_nRandomKey});
    // Sorted by lane, the seats must run from 0 to 5 with no gap or repeat. The keys may then stay
    // level but not fall, since two runners can have the same key.
    std::sort(aLaneKey.begin(), aLaneKey.end());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(aLaneKey[i].first, i);
    for (int i = 1; i < 6; ++i) EXPECT_LE(aLaneKey[i - 1].second, aLaneKey[i].second);
}

// --- Break lists that do not fit --------------------------------------------

TEST_F(SeedTest, ShortOrLongBreakListsAreReadOnlyAsFarAsTheyGo) {
    struct SCase {
        int nHeatOrder;
        bool bListed;
        int nCount;                // the count passed: the list holds nCount + 1 markers
        std::vector<int> anHeats;  // heat sizes
    };
    const SCase aCases[] = {
        // Random takes the 10 entries while the caller's list was built for 3.
        {1, true, 3, {5, 5}},
        {3, false, 3, {5, 5}},
        // A list for 20 competitors over 10 entries: the excess is ignored.
        {3, false, 20, {5, 5}},
    };
    for (const SCase& c : aCases) {
        // Each case needs an empty meet. The id list is cleared as well, because AddRace appends
        // and the list passed on must begin with the new runners.
        SeedTest::TearDown();
        m_anIds.clear();
        m_db.Reset(&m_lock);
        CEvent* pEvent = AddRace(10, 8);
        pEvent->GetRound(0, &m_lock)->m_nHeatOrder = c.nHeatOrder;
        // Exactly nCount + 1 markers on the heap, so reading past them shows.
        std::unique_ptr<int[]> anMarkers(new int[static_cast<size_t>(c.nCount) + 1]);
        // Neither -3 nor 7 is a marker value in use. If either counted as a hard break, ten
        // runners would be split after the first or second and could not come out as 5 and 5.
        for (int i = 0; i <= c.nCount; ++i) anMarkers[i] = i == 2 ? 7 : (i == 1 ? -3 : 0);
        ASSERT_EQ(SeedRound(&m_db, pEvent->m_nId, 0, c.bListed ? m_anIds.data() : nullptr, anMarkers.get(),
                            c.nCount, &m_lock),
                  0);
        std::map<int, int> heatSizes;
        // The map is ordered by heat number, so the sizes collected from it come out in heat
        // order.
        for (auto& [nId, seat] : Seats(pEvent)) ++heatSizes[seat.nHeat];
        std::vector<int> anSizes;
        for (auto& [nHeat, nSize] : heatSizes) anSizes.push_back(nSize);
        EXPECT_EQ(anSizes, c.anHeats) << "order " << c.nHeatOrder << " count " << c.nCount;
        // Markers out of range counted as none and were written back so.
        EXPECT_EQ(anMarkers[1], 0);
        EXPECT_EQ(anMarkers[2], 0);
    }
}

// --- Refusals ---------------------------------------------------------------

TEST_F(SeedTest, RefusalsChangeNothing) {
    CEvent* pEvent = AddRace(3, 8);
    CEvent* pSectioned = AddEvent("Girls 3000", "3000", 1, ET_RUNNING | ET_SECTIONED, 1, 8);
    CAthlete* pLate = AddAthlete("Late", "Entry");
    Enter(pLate, pSectioned, Time(90000));
    // Each event holds a row beforehand, so a refusal that had already cleared the round would
    // show.
    AddRow(pEvent, 0, m_anIds[0], CMark(), 0, 0);
    AddRow(pSectioned, 0, pLate->m_nId, CMark(), 0, 0);
    // Kept to show that a refused call leaves the entry's random key alone.
    const int nKey = pLate->FindEntry(pSectioned->m_nId, &m_lock)->m_nRandomKey;
    int anMarkers[] = {0, 0};
    int nLate = pLate->m_nId;

    // An event id that names nothing, a round below 0 and a round past the event's single one are
    // each refused with -1.
    EXPECT_EQ(SeedRound(&m_db, 9999, 0, m_anIds.data(), nullptr, 3, &m_lock), -1);
    EXPECT_EQ(SeedRound(&m_db, pEvent->m_nId, -1, m_anIds.data(), nullptr, 3, &m_lock), -1);
    EXPECT_EQ(SeedRound(&m_db, pEvent->m_nId, 1, m_anIds.data(), nullptr, 3, &m_lock), -1);
    // A sectioned event needs a second round for its seeded sections.
    EXPECT_EQ(SeedRound(&m_db, pSectioned->m_nId, 0, &nLate, anMarkers, 1, &m_lock), -1);
    // The refusal is the same when the competitors would come from the entries, with no list and a
    // count of 0.
    EXPECT_EQ(SeedRound(&m_db, pSectioned->m_nId, 0, nullptr, nullptr, 0, &m_lock), -1);
    EXPECT_EQ(Rows(pEvent, 0), 1);
    EXPECT_EQ(Rows(pSectioned, 0), 1);
    EXPECT_EQ(pLate->FindEntry(pSectioned->m_nId, &m_lock)->m_nRandomKey, nKey);
    EXPECT_EQ(pSectioned->GetRound(0, &m_lock)->m_nStatus, 0);
}

TEST_F(SeedTest, UnknownIdLeavesTheRowsAndKeepsEntriesMadeBeforeIt) {
    CEvent* pEvent = AddRace(2, 8);
    // Four competitors in eight lanes would all go to heat 0, so finding heat 3 afterwards proves
    // that the old row is still there.
    AddRow(pEvent, 0, m_anIds[0], CMark(), 3, 3);
    CAthlete* pNoEntry = AddAthlete("No", "Entry");
    // The event's own id serves as one that names no competitor. It stands after the athlete
    // without an entry, so that athlete's entry has been made by the time the call gives up with
    // -2.
    const int anIds[] = {m_anIds[0], pNoEntry->m_nId, pEvent->m_nId, m_anIds[1]};
    EXPECT_EQ(SeedRound(&m_db, pEvent->m_nId, 0, anIds, nullptr, 4, &m_lock), -2);
    ASSERT_EQ(Rows(pEvent, 0), 1);
    EXPECT_EQ(pEvent->GetRound(0, &m_lock)->m_aResults.GetAt(0)->m_nHeat, 3);
    EXPECT_NE(pNoEntry->FindEntry(pEvent->m_nId, &m_lock), nullptr);
}

TEST_F(SeedTest, SerpentineWithoutLanesGivesTwoAndLeavesTheRows) {
    // The serpentine deals across a grid as wide as the lane count, and 0 lanes leave no grid to
    // deal into. The result 2 is not free of effects: the fill-fast flag goes from 1 to 0, while
    // the old row stays and the round is not marked seeded.
    CEvent* pEvent = AddRace(4, 0);
    CRound* pRound = pEvent->GetRound(0, &m_lock);
    pRound->m_nHeatOrder = 4;
    pRound->m_nMaxFast = 1;
    AddRow(pEvent, 0, m_anIds[0]);
    EXPECT_EQ(SeedRound(&m_db, pEvent->m_nId, 0, m_anIds.data(), nullptr, 4, &m_lock), 2);
    EXPECT_EQ(Rows(pEvent, 0), 1);
    EXPECT_EQ(pRound->m_nMaxFast, 0);
    EXPECT_EQ(pRound->m_nStatus & SRoundStatus::kSeeded, 0);
}

// --- Competitors ------------------------------------------------------------

TEST_F(SeedTest, ListedAthleteWithoutEntryGetsOneAndIsSeeded) {
    CEvent* pEvent = AddRace(1, 8);
    CAthlete* pWalkOn = AddAthlete("Walk", "On");
    const int anIds[] = {m_anIds[0], pWalkOn->m_nId};
    ASSERT_EQ(SeedRound(&m_db, pEvent->m_nId, 0, anIds, nullptr, 2, &m_lock), 0);
    // Seeding makes the missing entry itself, with a seed mark of 0, and the runner keeps the
    // place given by the list.
    const CEntry* pEntry = pWalkOn->FindEntry(pEvent->m_nId, &m_lock);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->m_markSeed.m_nValue, 0);
    EXPECT_EQ(SeatOf(pEvent, pWalkOn->m_nId), (SSeat{0, 0, 4}));  // lane table: position 1 of 8
}

TEST_F(SeedTest, RelayTeamIsSeededUnderItsOwnIdInEveryRound) {
    CEvent* pRelay = AddEvent("Girls 4x100", "4x100", 1, ET_RELAY, 2, 8);
    pRelay->m_nLaneType = 2;
    CTeam* pTeam = AddTeam("A&M");
    CRelayTeam* pA = AddRelayTeam(pRelay, pTeam->m_nId, 'A', -1, {11, 12, 13, 14});
    pA->m_entry.m_markSeed = Time(480000);
    const int nTeam = pA->m_nId;
    const int nTeams = m_db.m_aRelayTeams.GetSize();
    // Round 1 is seeded twice, so the second pass must replace the row rather than add one, and
    // must find the team under the same id.
    for (int nRound : {0, 1, 1}) {
        ASSERT_EQ(SeedRound(&m_db, pRelay->m_nId, nRound, &nTeam, nullptr, 1, &m_lock), 0) << nRound;
        CRound* pRound = pRelay->GetRound(nRound, &m_lock);
        ASSERT_EQ(pRound->m_aResults.GetSize(), 1) << nRound;
        const CResult* pRow = pRound->m_aResults.GetAt(0);
        // The team's id is passed in the same list as athlete ids would be, but the row keeps
        // athlete id 0 and is tied to the team by m_nRelayTeamId.
        EXPECT_EQ(pRow->m_nAthleteId, 0);
        EXPECT_EQ(pRow->m_nRelayTeamId, nTeam) << nRound;
        if (nRound == 0) {
            EXPECT_EQ(pRow->m_markSeed.m_nValue, 480000);
        }
        // No copy under a new id: the team stays one team of every round.
        EXPECT_EQ(m_db.m_aRelayTeams.GetSize(), nTeams) << nRound;
        EXPECT_EQ(m_db.GetRelayTeam(nTeam, &m_lock)->m_nRound, -1);
    }
}

TEST_F(SeedTest, LongJumpFinalStartsWithThePreliminaryAttempts) {
    CEvent* pJump = AddEvent("Girls Long Jump", "LJ", 1, ET_HORIZONTAL, 2, 8);
    pJump->m_nLaneType = 2;
    std::vector<int> anIds;
    for (int i = 0; i < 3; ++i) {
        CAthlete* p = AddAthlete("Jumper", ("J" + std::to_string(i)).c_str());
        // The entry marks rise from 500 to 502 while the preliminary marks fall from 540 to 520,
        // so the final's seed marks show which of the two they came from.
        Enter(p, pJump, CMark(500 + i, kMarkMetric));
        CResult* pRow = AddRow(pJump, 0, p->m_nId, CMark(540 - 10 * i, kMarkMetric), 0, i);
        for (int a = 0; a < 3; ++a) {
            // The value depends on both attempt and jumper: the last attempt of J2 is 500 + 20 - 2
            // = 518. Attempts copied from the wrong athlete or in the wrong order would show.
            pRow->m_aAttempts.Add(CMark(500 + 10 * a - i, kMarkMetric), &m_lock);
            pRow->m_aAttemptWinds.Add(CMark(1000 + a, kMarkWind), &m_lock);
        }
        anIds.push_back(p->m_nId);
    }
    // Finalists listed best first; rows made by the program carry no entry.
    const int anFinal[] = {anIds[0], anIds[2]};
    ASSERT_EQ(SeedRound(&m_db, pJump->m_nId, 1, anFinal, nullptr, 2, &m_lock), 0);
    CRound* pFinal = pJump->GetRound(1, &m_lock);
    ASSERT_EQ(pFinal->m_aResults.GetSize(), 2);
    for (int k = 0; k < 2; ++k) {
        // J1 is left out of the final, so row 0 belongs to J0 and row 1 to J2.
        const int i = k == 0 ? 0 : 2;
        const CResult* pRow = pFinal->m_aResults.GetAt(k);
        EXPECT_EQ(pRow->m_nAthleteId, anIds[i]);
        EXPECT_EQ(pRow->m_nLane, k);
        EXPECT_EQ(pRow->m_markSeed.m_nValue, 540 - 10 * i);  // the preliminary mark
        // The sizes must hold before the reads by index below. Attempts and winds are two parallel
        // lists, and both have to come over whole.
        ASSERT_EQ(pRow->m_aAttempts.GetSize(), 3);
        ASSERT_EQ(pRow->m_aAttemptWinds.GetSize(), 3);
        EXPECT_EQ(pRow->m_aAttempts.GetAt(2)->m_nValue, 520 - i);
        EXPECT_EQ(pRow->m_aAttemptWinds.GetAt(1)->m_nValue, 1001);
    }
    EXPECT_TRUE(pFinal->m_nStatus & SRoundStatus::kSeeded);
}

TEST_F(SeedTest, ReseedingASectionedRaceLeavesNoStaleOpenSections) {
    CEvent* pEvent = AddRace(6, 8, ET_RUNNING | ET_SECTIONED, 2);
    pEvent->m_nLaneType = 2;
    // The 3 at index 3 closes the seeded part after three runners: 0 to 2 go to round 1, and 3 to
    // 5 to round 0.
    int anFirst[] = {0, 0, 0, 3, 0, 0, 0};
    ASSERT_EQ(SeedRound(&m_db, pEvent->m_nId, 0, m_anIds.data(), anFirst, 6, &m_lock), 0);
    ASSERT_EQ(Rows(pEvent, 1), 3);
    ASSERT_EQ(Rows(pEvent, 0), 3);
    // Everyone in the seeded sections now.
    ASSERT_EQ(SeedRound(&m_db, pEvent->m_nId, 0, m_anIds.data(), nullptr, 6, &m_lock), 0);
    // Without markers six runners fit in one heat of eight lanes, so there is no inner boundary
    // and the seeded part takes everyone. Round 0 receives nobody, yet its three old rows must go,
    // or those runners would stand in both rounds.
    EXPECT_EQ(Rows(pEvent, 1), 6);
    EXPECT_EQ(Rows(pEvent, 0), 0);
}

TEST_F(SeedTest, CombinedHostSeedsIntoItsPartsWithTheirSeedMarks) {
    CEvent* pGirls = AddEvent("Girls 1600", "1600", 1, ET_RUNNING, 1, 8);
    CEvent* pBoys = AddEvent("Boys 1600", "1600", 2, ET_RUNNING, 1, 8);
    CAthlete* pAnn = AddAthlete("Ann", "O'Brien", 1);
    CAthlete* pBob = AddAthlete("Bob", "A&M", 2);
    Enter(pAnn, pGirls, Time(3000000));
    Enter(pBob, pBoys, Time(2800000));
    CEvent* pHost = Combine({pGirls, pBoys});
    ASSERT_NE(pHost, nullptr);
    pHost->m_nLaneType = 2;
    AddRow(pGirls, 0, 999);  // a stale row of the hosted round
    // Bob is listed ahead of Ann, against the order of the parts. His lane 0 and her lane 1 show
    // that lanes are dealt over the host's whole list; dealt part by part, both would get lane 0.
    const int anIds[] = {pBob->m_nId, pAnn->m_nId};
    ASSERT_EQ(SeedRound(&m_db, pHost->m_nId, 0, anIds, nullptr, 2, &m_lock), 0);

    // The host itself stores no rows, and each competitor's row goes to the part that holds the
    // entry. The single row left in the girls' round is Ann's, so the stale one for id 999 was
    // cleared although the call named the host.
    EXPECT_EQ(Rows(pHost, 0), 0);
    ASSERT_EQ(Rows(pGirls, 0), 1);
    ASSERT_EQ(Rows(pBoys, 0), 1);
    const CResult* pAnnRow = pGirls->GetRound(0, &m_lock)->m_aResults.GetAt(0);
    const CResult* pBobRow = pBoys->GetRound(0, &m_lock)->m_aResults.GetAt(0);
    EXPECT_EQ(pAnnRow->m_nAthleteId, pAnn->m_nId);
    EXPECT_EQ(pAnnRow->m_markSeed.m_nValue, 3000000);
    EXPECT_EQ(pAnnRow->m_nLane, 1);
    EXPECT_EQ(pBobRow->m_markSeed.m_nValue, 2800000);
    EXPECT_EQ(pBobRow->m_nLane, 0);
    // No entry was made for the host itself.
    EXPECT_EQ(pAnn->FindEntry(pHost->m_nId, &m_lock), nullptr);
    EXPECT_EQ(pBob->FindEntry(pHost->m_nId, &m_lock), nullptr);
    EXPECT_TRUE(pGirls->GetRound(0, &m_lock)->m_nStatus & SRoundStatus::kSeeded);
}

}  // namespace
