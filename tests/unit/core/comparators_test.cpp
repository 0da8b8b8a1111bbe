// Tests of the record orders and random seeding keys.
#include "core/comparators.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/database.h"

namespace {

// Pins down the order each comparator gives to entries, athletes, teams, relay teams, divisions,
// result rows and event rounds, and the keys dealt for random seeding. Pairs are compared
// directly, with the answer reduced to its sign because only the sign carries meaning. Whole
// orders are checked by filling a list, sorting it and reading back ids. Comparators that need
// more than the two records get it through the context pointer: the event for seeding, the
// database for team and athlete names.
int Sign(int n) { return (n > 0) - (n < 0); }

// The code, the type bits and the lane type are what the seeding cases vary. The code is copied
// without a length check, so it must fit m_szCode.
CEvent MakeRace(const char* szCode, int nType, int nLaneType) {
    CEvent event;
    std::strcpy(event.m_szCode, szCode);
    event.m_nType = nType;
    event.m_nLaneType = nLaneType;
    return event;
}

// Both keys default to 0. For the seeding key that means no key: the cases below have an entry
// with key 3 beat one with 0.
CEntry MakeEntry(int nOwner, CMark mark, int nSeedingKey = 0, int nRandomKey = 0) {
    CEntry entry;
    entry.m_nOwnerId = nOwner;
    entry.m_markSeed = mark;
    entry.m_nSeedingKey = nSeedingKey;
    entry.m_nRandomKey = nRandomKey;
    return entry;
}

const CMark kNone;
// A smaller value is a faster time, so 105000 seeds ahead of 112000.
CMark Time(int nValue) { return CMark(nValue, kMarkTime, 2); }
// The value is in whole centimetres: 624 is 6.24 m.
CMark Metric(int nValue) { return CMark(nValue, kMarkMetric); }
// The value is in quarter inches: 20-06 is 246 inches, so 984, and 4-02 is 50 inches, so 200.
CMark English(int nValue) { return CMark(nValue, kMarkEnglish); }

TEST(Comparators, EntryForSeedingPairs) {
    // The events differ in as little as possible. The relay and the open 400 share code and lane
    // type and differ in the relay bit; the waterfall race is the 100 with lane type 2. A
    // different answer for the same two entries therefore comes from that one property.
    const CEvent dash100 = MakeRace("100", ET_RUNNING, 1);
    const CEvent run800 = MakeRace("800", ET_RUNNING, 1);
    const CEvent relay400 = MakeRace("400", ET_RUNNING | ET_RELAY, 1);
    const CEvent open400 = MakeRace("400", ET_RUNNING, 1);
    const CEvent waterfall = MakeRace("100", ET_RUNNING, 2);
    const CEvent longJump = MakeRace("LJ", ET_HORIZONTAL, 0);
    // Owner ids are often set against the expected order, so that the owner tie-break cannot
    // produce the right answer by chance. In the first case owner 9 must come before owner 1.
    // Where 0 is expected the owners differ as well: in a race, two entries without a time stay
    // equal and the owner id is not consulted.
    struct SCase {
        const char* szName;
        const CEvent* pEvent;
        CEntry a, b;
        int nExpected;
    } cases[] = {
        {"100: a time before a distance", &dash100, MakeEntry(9, Time(120000)), MakeEntry(1, Metric(500)),
         -1},
        {"100: a time before no mark", &dash100, MakeEntry(9, kNone), MakeEntry(1, Time(120000)), 1},
        {"100: two without marks are equal", &dash100, MakeEntry(9, kNone), MakeEntry(1, kNone), 0},
        {"100: distance and no mark are equal", &dash100, MakeEntry(9, Metric(3)), MakeEntry(1, kNone), 0},
        {"100: the faster time first", &dash100, MakeEntry(1, Time(112000)), MakeEntry(2, Time(105000)), 1},
        {"100: equal times by owner id", &dash100, MakeEntry(7, Time(110000)), MakeEntry(3, Time(110000)), 1},
        {"100: typed empty times by random key", &dash100, MakeEntry(1, Time(0), 0, 20),
         MakeEntry(2, Time(0), 0, 10), 1},
        {"100: a key beats none", &dash100, MakeEntry(1, Time(100000)), MakeEntry(2, kNone, 3), 1},
        {"100: two keys ascending", &dash100, MakeEntry(1, Time(100000), 4), MakeEntry(2, Time(120000), 3),
         1},
        {"100: equal keys go on to the marks", &dash100, MakeEntry(1, Time(100000), 3),
         MakeEntry(2, Time(120000), 3), -1},
        {"800: two keys are ignored", &run800, MakeEntry(1, Time(1200000), 1), MakeEntry(2, Time(1100000), 2),
         1},
        {"800: a key still beats none", &run800, MakeEntry(1, Time(1100000)), MakeEntry(2, Time(1200000), 2),
         1},
        {"relay 400 is a long race", &relay400, MakeEntry(1, Time(500000), 1), MakeEntry(2, Time(400000), 2),
         1},
        {"open 400 is not", &open400, MakeEntry(1, Time(500000), 1), MakeEntry(2, Time(400000), 2), -1},
        {"waterfall ignores two keys", &waterfall, MakeEntry(1, Time(500000), 1),
         MakeEntry(2, Time(400000), 2), 1},
        {"LJ: a distance before a time", &longJump, MakeEntry(1, Time(100)), MakeEntry(2, English(48)), 1},
        {"LJ: a distance before a height mark", &longJump, MakeEntry(1, Metric(500)),
         MakeEntry(2, CMark(112, 4)), -1},
        {"LJ: the longer first", &longJump, MakeEntry(1, Metric(600)), MakeEntry(2, Metric(650)), 1},
        // Marks of both units compare exactly: 20-06 is 6.2484 m.
        {"LJ: 20-06 before 6.24 m", &longJump, MakeEntry(1, Metric(624)), MakeEntry(2, English(984)), 1},
        {"LJ: 20-06 before 6.24 m, other order", &longJump, MakeEntry(2, English(984)), MakeEntry(1, Metric(624)),
         -1},
        {"LJ: 6.25 m before 20-06", &longJump, MakeEntry(2, English(984)), MakeEntry(1, Metric(625)), 1},
        {"LJ: 4-02 is exactly 1.27 m: by owner", &longJump, MakeEntry(5, Metric(127)), MakeEntry(4, English(200)),
         1},
    };
    for (auto& c : cases) {
        // The seeding list holds entry pointers, and a comparator receives the addresses of two
        // list elements. That makes it a pointer to a pointer, hence the local variables whose
        // addresses can be passed.
        CEntry* pA = &c.a;
        CEntry* pB = &c.b;
        // The cast is needed because the context parameter is not const. The events are const
        // objects, so the comparator may only read them.
        EXPECT_EQ(Sign(CompareEntryForSeeding(&pA, &pB, const_cast<CEvent*>(c.pEvent), nullptr)), c.nExpected)
            << c.szName;
    }
}

TEST(Comparators, SeedingOrderOfA100) {
    CEvent dash = MakeRace("100", ET_RUNNING, 1);
    // The entries cover each stage of the order. Owners 8 and 6 have seeding keys, 2, 3 and 5 have
    // times, and 4 has a distance, which does not count as a time in a race.
    std::vector<CEntry> entries = {
        MakeEntry(5, Time(110000)), MakeEntry(4, Metric(500)), MakeEntry(3, Time(110000)),
        MakeEntry(2, Time(105000)), MakeEntry(6, kNone, 2),    MakeEntry(8, Time(99000), 1),
    };
    CDataArray<CEntry*> aList;
    // The list stores addresses of the vector's elements, so the vector must not grow while the
    // list is in use.
    for (CEntry& entry : entries) aList.Add(&entry, nullptr);
    aList.Sort(CompareEntryForSeeding, &dash, nullptr);
    std::vector<int> anOwners;
    for (int i = 0; i < aList.GetSize(); ++i) anOwners.push_back((*aList.GetAt(i))->m_nOwnerId);
    // Keys 1 and 2 put owners 8 and 6 in front, although 6 has no mark at all. Then comes 105000,
    // then the two times of 110000 by owner id, 3 before 5, and last the entry without a time.
    EXPECT_EQ(anOwners, (std::vector<int>{8, 6, 2, 3, 5, 4}));
}

TEST(Comparators, ShuffleEntriesDealsTheGeneratorsKeys) {
    std::vector<CEntry> entries(4);
    CDataArray<CEntry*> aList;
    for (CEntry& entry : entries) aList.Add(&entry, nullptr);
    // The fixed seed 1 makes the keys repeatable, and they are dealt in list order. Changing the
    // generator or the order of the deal changes the four numbers below, and with them any draw
    // repeated from a known seed.
    ShuffleEntries(aList, 1, nullptr);
    EXPECT_EQ(entries[0].m_nRandomKey, 41);
    EXPECT_EQ(entries[1].m_nRandomKey, 18467);
    EXPECT_EQ(entries[2].m_nRandomKey, 6334);
    EXPECT_EQ(entries[3].m_nRandomKey, 26500);
    // A null pointer cannot convert to an int, so this call picks the overload without a seed. Its
    // keys cannot be predicted, and only their range of 0 to 32767 is checked.
    ShuffleEntries(aList, nullptr);
    for (const CEntry& entry : entries) EXPECT_TRUE(entry.m_nRandomKey >= 0 && entry.m_nRandomKey <= 32767);

    CEntry* pA = &entries[0];
    CEntry* pB = &entries[1];
    pA->m_nRandomKey = 7;
    pB->m_nRandomKey = 3;
    // The first form takes addresses of list elements, the direct form takes the records
    // themselves. The direct call also swaps its arguments, so key 3 now stands first and the sign
    // turns negative.
    EXPECT_GT(CompareByRandomKey(&pA, &pB, nullptr, nullptr), 0);
    EXPECT_LT(CompareByRandomKeyDirect(pB, pA, nullptr, nullptr), 0);
}

// Sorts pointers to the records with a comparator and lists a field.
template <class T, class F>
std::vector<int> SortedIds(std::vector<T*> apRecords, typename CDataArray<T*>::Comparator pCompare,
                           void* pContext, F field) {
    // T is deduced from the vector alone, since the comparator's type is nested in CDataArray and
    // takes no part in deduction. Callers must therefore pass a real vector of pointers, not a
    // bare braced list.
    CDataArray<T*> aList;
    for (T* p : apRecords) aList.Add(p, nullptr);
    aList.Sort(pCompare, pContext, nullptr);
    std::vector<int> anIds;
    // GetAt gives the address of the stored pointer: the first star yields the pointer, the second
    // the record.
    for (int i = 0; i < aList.GetSize(); ++i) anIds.push_back(field(**aList.GetAt(i)));
    return anIds;
}

// A meet with two teams, athletes in them and relay teams.
class ComparatorMeet : public ::testing::Test {
protected:
    // The names are added against their alphabetical order, so Bears has the lower id. The
    // lower-case "ants" would also sort after "Bears" if case counted. An order by name ignoring
    // case thus differs from both.
    void SetUp() override {
        m_pBears = db.AddTeamByName("Bears", nullptr);
        m_pAnts = db.AddTeamByName("ants", nullptr);
    }

    // Returns the record stored in the database, not the local copy, so its m_nId is the id it was
    // given. Tests keep these pointers while adding more athletes.
    CAthlete* AddAthlete(const char* szFirst, const char* szLast, int nTeamId, int nGender) {
        CAthlete athlete;
        std::strcpy(athlete.m_szFirstName, szFirst);
        std::strcpy(athlete.m_szLastName, szLast);
        athlete.m_nTeamId = nTeamId;
        athlete.m_nGender = nGender;
        return db.AddAthlete(athlete, nullptr);
    }

    CDatabase db;
    CTeam* m_pBears = nullptr;
    CTeam* m_pAnts = nullptr;
};

TEST_F(ComparatorMeet, AthleteOrders) {
    CAthlete* pBoyBear = AddAthlete("Al", "Zane", m_pBears->m_nId, 2);
    CAthlete* pBoyAnt = AddAthlete("Bo", "young", m_pAnts->m_nId, 2);
    CAthlete* pGirlAnt = AddAthlete("Cy", "Young", m_pAnts->m_nId, 1);
    // No team has id 999, which makes this the athlete whose team cannot be found.
    CAthlete* pLost = AddAthlete("Di", "Adams", 999, 1);
    // In plain character order "Cy" comes before "al", so this athlete leads only if case is
    // ignored in first names.
    CAthlete* pGirlAnt2 = AddAthlete("al", "Young", m_pAnts->m_nId, 1);
    const std::vector<CAthlete*> all = {pBoyBear, pBoyAnt, pGirlAnt, pLost, pGirlAnt2};
    auto id = [](const CAthlete& a) { return a.m_nId; };

    // Teams go by name, then gender 1 before 2, then last and first name. The ants come first with
    // both girls before the boy, then Bears, and the athlete of the unknown team is last despite
    // the name Adams.
    EXPECT_EQ(
        SortedIds(all, CompareAthleteByTeamName, &db, id),
        (std::vector<int>{pGirlAnt2->m_nId, pGirlAnt->m_nId, pBoyAnt->m_nId, pBoyBear->m_nId, pLost->m_nId}));
    // Without the meet no team is known: gender, then names.
    EXPECT_EQ(
        SortedIds(all, CompareAthleteByTeamName, nullptr, id),
        (std::vector<int>{pLost->m_nId, pGirlAnt2->m_nId, pGirlAnt->m_nId, pBoyAnt->m_nId, pBoyBear->m_nId}));
    // Gender plays no part here: Bo, a boy, stands between the two girls named Young on first name
    // alone.
    EXPECT_EQ(
        SortedIds(all, CompareAthleteByName, nullptr, id),
        (std::vector<int>{pLost->m_nId, pGirlAnt2->m_nId, pBoyAnt->m_nId, pGirlAnt->m_nId, pBoyBear->m_nId}));
}

TEST_F(ComparatorMeet, TeamOrders) {
    CTeam unattached;  // id 0, named to sort first by name
    std::strcpy(unattached.m_szName, "AAA Unattached");
    // Stored straight in the array, which leaves the id at 0.
    CTeam* pUnattached = db.m_aTeams.Add(unattached, nullptr);
    CTeam* pAnts2 = db.AddTeamByName("Ants", nullptr);
    const std::vector<CTeam*> all = {pUnattached, m_pBears, pAnts2, m_pAnts};
    // The team with id 0 goes last whatever its name. "ants" and "Ants" are equal when case is
    // ignored, and the one with the lower id leads even though the input lists it second.
    EXPECT_EQ(SortedIds(all, CompareTeamByName, nullptr, [](const CTeam& t) { return t.m_nId; }),
              (std::vector<int>{m_pAnts->m_nId, pAnts2->m_nId, m_pBears->m_nId, 0}));

    m_pBears->m_fPoints = 10.0f;
    m_pAnts->m_fPoints = 12.5f;
    pAnts2->m_fPoints = 0.0f;
    pUnattached->m_fPoints = 11.0f;
    // Points alone decide, highest first: 12.5, 11, 10, 0. The team with id 0 gets no special
    // place here and comes second.
    EXPECT_EQ(SortedIds(all, CompareByScoreDesc, nullptr, [](const CTeam& t) { return t.m_nId; }),
              (std::vector<int>{m_pAnts->m_nId, 0, m_pBears->m_nId, pAnts2->m_nId}));
}

TEST_F(ComparatorMeet, RelayOrders) {
    CEvent relay;
    relay.m_nType = ET_RUNNING | ET_RELAY;
    const int nRelay = db.AddEvent(relay, nullptr)->m_nId;
    // The letter is given explicitly, so it does not depend on the order of the calls.
    auto addRelay = [&](int nTeamId, char cLetter, int nEventId) {
        CRelayTeam team;
        team.m_nTeamId = nTeamId;
        team.m_cLetter = cLetter;
        team.m_nEventId = nEventId;
        return db.AddRelayTeam(team, nullptr);
    };
    CRelayTeam* pBearsB = addRelay(m_pBears->m_nId, 'B', nRelay);
    CRelayTeam* pBearsA = addRelay(m_pBears->m_nId, 'A', nRelay);
    CRelayTeam* pAntsA = addRelay(m_pAnts->m_nId, 'A', nRelay);
    CRelayTeam* pNoTeam = addRelay(555, 'A', nRelay);
    // Event id 0 is lower than the relay's id, which lets the event outrank both team and letter
    // in the last check.
    CRelayTeam* pEarlier = addRelay(m_pBears->m_nId, 'C', 0);

    std::vector<CEntry> entries;
    for (CRelayTeam* p : {pBearsB, pNoTeam, pBearsA, pAntsA}) {
        CEntry entry;
        entry.m_nEventId = nRelay;
        entry.m_nRelayTeamId = p->m_nId;
        entries.push_back(entry);
    }
    CEntry gone;  // a relay team that no longer exists
    gone.m_nEventId = nRelay;
    gone.m_nRelayTeamId = 4444;
    entries.push_back(gone);
    std::vector<CEntry*> apEntries;
    // Addresses are taken only once the vector is complete, because push_back may move its
    // elements.
    for (CEntry& entry : entries) apEntries.push_back(&entry);
    // An entry whose relay team is gone sorts first, while a relay team whose school is unknown
    // sorts last. Between them the team name decides, then the letter.
    EXPECT_EQ(
        SortedIds(apEntries, CompareRelayOrAthlete, &db, [](const CEntry& e) { return e.m_nRelayTeamId; }),
        (std::vector<int>{4444, pAntsA->m_nId, pBearsA->m_nId, pBearsB->m_nId, pNoTeam->m_nId}));

    const std::vector<CRelayTeam*> all = {pBearsB, pAntsA, pEarlier, pBearsA};
    // Without a database no team name can be looked up, so the order is event id, team id, letter.
    // Bears now comes before ants because its id is lower.
    EXPECT_EQ(SortedIds(all, CompareRelayTeam, nullptr, [](const CRelayTeam& t) { return t.m_nId; }),
              (std::vector<int>{pEarlier->m_nId, pBearsA->m_nId, pBearsB->m_nId, pAntsA->m_nId}));
}

TEST_F(ComparatorMeet, AthleteEntriesAndRows) {
    CEvent dash;
    dash.m_nType = ET_RUNNING;
    const int nDash = db.AddEvent(dash, nullptr)->m_nId;
    CAthlete* pSmithLower = AddAthlete("ann", "Smith", 0, 1);
    CAthlete* pSmith = AddAthlete("Ann", "Smith", 0, 1);
    CAthlete* pBrown = AddAthlete("Zed", "Brown", 0, 1);

    // Entries by name with case counting: upper case sorts first.
    std::vector<CEntry> entries;
    for (CAthlete* p : {pSmithLower, pBrown, pSmith}) {
        CEntry entry;
        entry.m_nEventId = nDash;
        entry.m_nOwnerId = p->m_nId;
        entries.push_back(entry);
    }
    std::vector<CEntry*> apEntries;
    for (CEntry& entry : entries) apEntries.push_back(&entry);
    // "Ann" was added after "ann" and has the higher id, so her place in front comes from the
    // capital letter and not from the id.
    EXPECT_EQ(SortedIds(apEntries, CompareRelayOrAthlete, &db, [](const CEntry& e) { return e.m_nOwnerId; }),
              (std::vector<int>{pBrown->m_nId, pSmith->m_nId, pSmithLower->m_nId}));

    // Rows by athlete name ignoring case, then id; rows without an athlete last.
    CResult rowLower, rowUpper, rowBrown, rowRelay;
    rowLower.m_nAthleteId = pSmithLower->m_nId;
    rowUpper.m_nAthleteId = pSmith->m_nId;
    rowBrown.m_nAthleteId = pBrown->m_nId;
    rowRelay.m_nRelayTeamId = 77;
    struct SCase {
        const CResult *pA, *pB;
        int nExpected;
    } nameCases[] = {
        {&rowBrown, &rowLower, -1},
        {&rowLower, &rowUpper, -1},
        {&rowRelay, &rowBrown, 1},
        {&rowRelay, &rowRelay, 0},
    };
    // Despite its name the comparator takes result rows. "ann" and "Ann" are equal here, and the
    // lower id puts "ann" first, the reverse of the entry order above.
    for (const auto& c : nameCases)
        EXPECT_EQ(Sign(CompareEntryByAthleteName(c.pA, c.pB, &db, nullptr)), c.nExpected);

    // Heat and lane; the better second mark.
    rowLower.m_nHeat = 2;
    rowLower.m_nLane = 1;
    rowUpper.m_nHeat = 1;
    rowUpper.m_nLane = 5;
    // The heat outranks the lane: heat 2 lane 1 comes after heat 1 lane 5.
    EXPECT_GT(CompareResultByHeatLaneDirect(&rowLower, &rowUpper, nullptr, nullptr), 0);
    CResult* pLower = &rowLower;
    CResult* pUpper = &rowUpper;
    EXPECT_GT(CompareResultByHeatLane(&pLower, &pUpper, nullptr, nullptr), 0);
    rowLower.m_markSeed = Time(110000);
    rowUpper.m_markSeed = Time(120000);
    EXPECT_LT(CompareResultByMark(&rowLower, &rowUpper, nullptr, nullptr), 0);
    rowUpper.m_markSeed = Time(110000);
    // With equal marks the athlete id decides, so the expected sign is worked out from the two
    // ids.
    EXPECT_EQ(Sign(CompareResultByMark(&rowLower, &rowUpper, nullptr, nullptr)),
              Sign(pSmithLower->m_nId - pSmith->m_nId));
}

TEST(Comparators, DivisionsByNoteOrder) {
    CDivision b, empty, a, a2;
    b.m_noteName = "b";
    a.m_noteName = "a";
    a2.m_noteName = "a";
    b.m_nId = 1;
    empty.m_nId = 2;
    a.m_nId = 4;
    a2.m_nId = 3;
    // Names ascend, the two named "a" go by id, 3 before 4, and the division without a name is
    // last although its id is lower than theirs.
    EXPECT_EQ(SortedIds(std::vector<CDivision*>{&b, &empty, &a, &a2}, CompareDivisionByName, nullptr,
                        [](const CDivision& d) { return d.m_nId; }),
              (std::vector<int>{3, 4, 1, 2}));
}

// The schedule: a combined-seeding host with two parts stands at its own
// round id, the host first, the parts after it by their own ids.
TEST(Comparators, EventRoundsInScheduleOrder) {
    CDatabase db;
    // The round is changed after the add, on the stored event, since the database keeps its own
    // record. The host must be added before its parts, because they need its id.
    auto addEvent = [&](int nRoundId, int nHostId, bool bHost) {
        CEvent event;
        event.m_nType = ET_RUNNING;
        event.m_bCombinedHost = bHost;
        CEvent* pEvent = db.AddEvent(event, nullptr);
        CRound* pRound = pEvent->GetRound(0, nullptr);
        pRound->m_nRoundId = nRoundId;
        pRound->m_nHostEventId = nHostId;
        return pEvent->m_nId;
    };
    const int nLate = addEvent(9, 0, false);
    const int nEarly = addEvent(3, 0, false);
    const int nHost = addEvent(5, 0, true);
    const int nPartB = addEvent(2, nHost, false);
    const int nPartA = addEvent(1, nHost, false);
    const int nTie = addEvent(5, 0, false);

    CDataArray<SEventRound> aList;
    for (int nId : {nLate, nPartB, nEarly, nTie, nHost, nPartA}) aList.Add(SEventRound{nId, 0}, nullptr);
    aList.Sort(CompareEventRoundByNumber, &db, nullptr);
    std::vector<int> anIds;
    for (int i = 0; i < aList.GetSize(); ++i) anIds.push_back(aList.GetAt(i)->m_nEventId);
    // The parts have round ids 2 and 1 but stand at their host's 5, so the event at 3 comes before
    // them. At 5 the host leads, then own round ids decide: 1, 2, and 5 for the tie.
    EXPECT_EQ(anIds, (std::vector<int>{nEarly, nHost, nPartA, nPartB, nTie, nLate}));

    auto compare = [&](int a, int b) {
        SEventRound ra{a, 0}, rb{b, 0};
        return Sign(CompareEventRoundByNumber(&ra, &rb, &db, nullptr));
    };
    EXPECT_EQ(compare(nPartA, nPartB), -1) << "parts of one host by their own ids";
    EXPECT_EQ(compare(nPartB, nEarly), 1) << "a part stands at its host's round id";
    EXPECT_EQ(compare(nHost, nPartA), -1) << "the host first";
    EXPECT_EQ(compare(nPartA, nHost), 1);
    EXPECT_EQ(compare(nTie, nHost), 1) << "on equal ids the host first";
    EXPECT_EQ(compare(nPartA, nTie), -1) << "a tie without a host in it goes by the own round ids";
}

}  // namespace
