// Tests of the meet database: ids, the index, external keys, adding,
// deleting, iterators and resetting.
#include "core/database.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/vocabulary.h"

namespace {

// Builds small meets in memory and checks how the database hands out ids, finds records by id or
// external key, walks them, deletes them with what depends on them, and resets. The record kinds
// share one range of ids, so a lookup has to match both id and kind. Records are normally added
// through the database, which writes the given id back; the rebuild tests fill the arrays directly
// and then call RebuildIndex. The last tests check counts and wording that depend on the meet's
// settings.
CEvent MakeEvent(int nId, const char* szName, int nType, int nRounds = 1) {
    CEvent event;
    event.m_nId = nId;
    std::strcpy(event.m_szName, szName);
    event.m_nType = nType;
    event.m_nRounds = nRounds;
    return event;
}

// Id 0 asks the database for the next free id when the athlete is added.
CAthlete MakeAthlete(int nId, const char* szLast, int nTeamId = 0) {
    CAthlete athlete;
    athlete.m_nId = nId;
    std::strcpy(athlete.m_szLastName, szLast);
    athlete.m_nTeamId = nTeamId;
    return athlete;
}

// Letter 0 leaves the choice to AddRelayTeam, which picks the next one for that event and team.
CRelayTeam MakeRelayTeam(int nEventId, int nTeamId, char cLetter = 0) {
    CRelayTeam relayTeam;
    relayTeam.m_nEventId = nEventId;
    relayTeam.m_nTeamId = nTeamId;
    relayTeam.m_cLetter = cLetter;
    return relayTeam;
}

// A mask of 0 lets events of every type through. The walk keeps its place in the cursor, which
// holds the id of the last event returned.
std::vector<int> EventIds(CDatabase& db, int nTypeMask = 0) {
    std::vector<int> anIds;
    int nCursor = -1;
    for (CEvent* p = db.GetFirstEvent(nTypeMask, &nCursor, nullptr); p;
         p = db.GetNextEvent(nTypeMask, &nCursor, nullptr))
        anIds.push_back(p->m_nId);
    // -2 marks a finished walk, also when nothing was found. EXPECT is needed here because the
    // ASSERT macros return without a value and cannot be used in a function that returns one.
    EXPECT_EQ(nCursor, -2);
    return anIds;
}

// Unlike events, a team may have id 0, and the walk must return it too.
std::vector<int> TeamIds(CDatabase& db) {
    std::vector<int> anIds;
    int nCursor = -1;
    for (CTeam* p = db.GetFirstTeam(&nCursor, nullptr); p; p = db.GetNextTeam(&nCursor, nullptr))
        anIds.push_back(p->m_nId);
    return anIds;
}

TEST(Database, NewDatabaseIsEmpty) {
    CDatabase db;
    EXPECT_EQ(db.m_nMaxId, 0);
    EXPECT_EQ(db.m_nFileVersion, 1);
    EXPECT_EQ(db.m_nRoundCounter, 0);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.GetEvent(0, nullptr), nullptr);
    // Id 0 can be a real team, but only if such a record is stored; a new database has none.
    EXPECT_EQ(db.GetTeam(0, nullptr), nullptr);
    EXPECT_TRUE(EventIds(db).empty());
    const SDatabaseTail& tail = db.Tail();
    // ASSERT stops at the first byte that is not zero, so one bad block does not report a failure
    // per byte.
    for (uint8_t b : tail.m_abReserved) ASSERT_EQ(b, 0);
}

// Which id an added record gets, for the id it asks for, in a meet whose
// highest id is 20 and whose id 5 is taken.
TEST(Database, AddGivesIds) {
    struct SCase {
        const char* szName;
        int nRequested;
        int nGiven;
        int nMaxAfter;
    } cases[] = {
        {"zero takes the next id", 0, 21, 21},
        {"a free id below the highest is kept", 7, 7, 20},
        {"a larger id raises the highest", 500, 500, 500},
        {"an id in use gets a new one", 5, 21, 21},
        {"a negative id gets a new one", -3, 21, 21},
        {"a huge id gets a new one", 2000000000, 21, 21},
        {"an id above the limit gets a new one", CDatabase::kMaxExplicitId + 1, 21, 21},
        {"a large id below the limit is kept", 100000, 100000, 100000},
    };
    for (const auto& c : cases) {
        // Each case starts from a new database, since a case may raise the highest id and so
        // change what the next one would get.
        CDatabase db;
        CEvent first = MakeEvent(5, "First", ET_RUNNING);
        db.AddEvent(first, nullptr);
        CEvent last = MakeEvent(20, "Last", ET_RUNNING);
        db.AddEvent(last, nullptr);

        // The event is not const because AddEvent writes the given id back into it. Asking for 5,
        // which is taken, gives 21, one above the highest id; the free id 7 is kept and leaves the
        // highest at 20.
        CEvent event = MakeEvent(c.nRequested, "New", ET_RUNNING);
        CEvent* pStored = db.AddEvent(event, nullptr);
        EXPECT_EQ(pStored->m_nId, c.nGiven) << c.szName;
        EXPECT_EQ(event.m_nId, c.nGiven) << c.szName << ": the id is written back";
        EXPECT_EQ(db.m_nMaxId, c.nMaxAfter) << c.szName;
        EXPECT_EQ(db.GetEvent(c.nGiven, nullptr), pStored) << c.szName;
        EXPECT_STREQ(db.GetEvent(5, nullptr)->m_szName, "First") << c.szName << ": the old record stays";
    }
}

TEST(Database, NextIdAfterALargeExplicitId) {
    CDatabase db;
    // Sets the highest id without any record behind it, since the next id depends on this number
    // and not on how many records exist.
    db.m_nMaxId = 20;
    CEvent big = MakeEvent(500, "Big", ET_RUNNING);
    db.AddEvent(big, nullptr);
    EXPECT_EQ(db.m_nMaxId, 500);
    CEvent next = MakeEvent(0, "Next", ET_RUNNING);
    // Numbering goes on from the explicit id, so 501 and not 21; the gap below 500 is not filled.
    EXPECT_EQ(db.AddEvent(next, nullptr)->m_nId, 501);
}

TEST(Database, SecondAthleteWithAnIdInUseGetsANewIdAndBothAreReachable) {
    CDatabase db;
    CAthlete first = MakeAthlete(3, "Ames");
    CAthlete second = MakeAthlete(3, "Brooks");
    CAthlete* pFirst = db.AddAthlete(first, nullptr);
    CAthlete* pSecond = db.AddAthlete(second, nullptr);
    EXPECT_EQ(pFirst->m_nId, 3);
    // 3 is taken and is also the highest id, so the second athlete gets 4.
    EXPECT_EQ(pSecond->m_nId, 4);
    EXPECT_EQ(second.m_nId, 4);
    EXPECT_EQ(db.GetAthlete(3, nullptr), pFirst);
    EXPECT_EQ(db.GetAthlete(4, nullptr), pSecond);

    // Both survive a rebuild of the index, as after a reload.
    ASSERT_EQ(db.RebuildIndex(nullptr), 1);
    EXPECT_EQ(db.GetAthlete(3, nullptr), pFirst);
    EXPECT_EQ(db.GetAthlete(4, nullptr), pSecond);
}

TEST(Database, LookupsByIdAndKind) {
    // One record of each kind is added to an empty database, so the ids run from 1 for the event
    // to 5 for the relay team. Each is then looked up as its own kind and as another.
    CDatabase db;
    CEvent event = MakeEvent(0, "100", ET_RUNNING);
    const int nEvent = db.AddEvent(event, nullptr)->m_nId;
    CTeam team;
    const int nTeam = db.AddTeam(team, nullptr)->m_nId;
    CAthlete athlete = MakeAthlete(0, "Cole", nTeam);
    const int nAthlete = db.AddAthlete(athlete, nullptr)->m_nId;
    CDivision division;
    division.m_noteName = "Open";
    const int nDivision = db.AddDivision(division, nullptr)->m_nId;
    CRelayTeam relay = MakeRelayTeam(nEvent, nTeam);
    const int nRelay = db.AddRelayTeam(relay, nullptr)->m_nId;

    EXPECT_NE(db.GetEvent(nEvent, nullptr), nullptr);
    EXPECT_NE(db.GetTeam(nTeam, nullptr), nullptr);
    EXPECT_NE(db.GetAthlete(nAthlete, nullptr), nullptr);
    EXPECT_NE(db.GetDivision(nDivision, nullptr), nullptr);
    EXPECT_NE(db.GetRelayTeam(nRelay, nullptr), nullptr);
    EXPECT_EQ(db.GetRecordKind(nRelay, nullptr), RK_RELAY_TEAM);

    // Another kind's id, a negative id, an id above the highest.
    EXPECT_EQ(db.GetEvent(nTeam, nullptr), nullptr);
    EXPECT_EQ(db.GetTeam(nAthlete, nullptr), nullptr);
    EXPECT_EQ(db.GetAthlete(nDivision, nullptr), nullptr);
    EXPECT_EQ(db.GetDivision(nRelay, nullptr), nullptr);
    EXPECT_EQ(db.GetRelayTeam(nEvent, nullptr), nullptr);
    EXPECT_EQ(db.GetEvent(-1, nullptr), nullptr);
    EXPECT_EQ(db.GetEvent(db.m_nMaxId + 1, nullptr), nullptr);
    EXPECT_EQ(db.GetEvent(0, nullptr), nullptr);
    // An id out of range answers as a free one, so callers can ask about any number.
    EXPECT_EQ(db.GetRecordKind(-5, nullptr), RK_FREE);
}

// A meet as a load leaves it: records in their arrays, the index rebuilt.
TEST(Database, RebuildIndexFirstInArrayOrderWins) {
    CDatabase db;
    // The highest id must be set first: the rebuild takes it as the limit and does not raise it.
    // That is why the event with id 11 below is left out.
    db.m_nMaxId = 10;
    CEvent first = MakeEvent(1, "First", ET_RUNNING);
    first.m_nExtKey = 77;
    first.m_nExtKeyState = 1;
    CEvent second = MakeEvent(1, "Second", ET_RUNNING);
    second.m_nExtKey = 78;
    second.m_nExtKeyState = 1;
    db.m_aEvents.Add(first, nullptr);
    db.m_aEvents.Add(second, nullptr);
    db.m_aEvents.Add(MakeEvent(11, "Above the highest", ET_RUNNING), nullptr);
    db.m_aEvents.Add(MakeEvent(0, "Zero", ET_RUNNING), nullptr);
    CTeam unattached;  // id 0
    std::strcpy(unattached.m_szAbbrev, "UNAT");
    db.m_aTeams.Add(unattached, nullptr);
    // Events are indexed before teams, so the event keeps id 1 and this team cannot be found.
    CTeam clash;  // a team with an event's id
    clash.m_nId = 1;
    db.m_aTeams.Add(clash, nullptr);
    CAthlete athleteZero = MakeAthlete(0, "Nobody");
    db.m_aAthletes.Add(athleteZero, nullptr);

    ASSERT_EQ(db.RebuildIndex(nullptr), 1);
    EXPECT_STREQ(db.GetEvent(1, nullptr)->m_szName, "First");
    // Of the four events in the array only the first is reachable: the second repeats id 1, 11 is
    // above the limit and 0 is no event id.
    EXPECT_EQ(EventIds(db), std::vector<int>{1});
    EXPECT_STREQ(db.GetTeam(0, nullptr)->m_szAbbrev, "UNAT");
    EXPECT_EQ(db.GetTeam(1, nullptr), nullptr);
    EXPECT_EQ(TeamIds(db), std::vector<int>{0});
    // Id 0 is accepted for a team but not for an athlete.
    EXPECT_EQ(db.GetAthlete(0, nullptr), nullptr);
    EXPECT_EQ(db.FindEventByKey(77, nullptr), db.GetEvent(1, nullptr));
    EXPECT_EQ(db.FindEventByKey(78, nullptr), nullptr);  // a skipped record registers no key
    EXPECT_EQ(db.m_aEvents.GetSize(), 4) << "skipped records stay in their array";
}

TEST(Database, RebuildIndexRefusesAnImpossibleHighestId) {
    // One value below the range, one just above it, and the largest 32-bit int, to which 1 cannot
    // be added without overflow.
    for (int nMaxId : {-1, CDatabase::kMaxExplicitId + 1, 2147483647}) {
        CDatabase db;
        db.m_nMaxId = nMaxId;
        db.m_aEvents.Add(MakeEvent(1, "One", ET_RUNNING), nullptr);
        // A refused rebuild returns 0 and leaves nothing indexed, so lookups and walks find no
        // event although the array holds one.
        EXPECT_EQ(db.RebuildIndex(nullptr), 0) << nMaxId;
        EXPECT_EQ(db.GetEvent(1, nullptr), nullptr) << nMaxId;
        EXPECT_TRUE(EventIds(db).empty()) << nMaxId;
    }
}

TEST(Database, ExternalKeys) {
    CDatabase db;
    CEvent event = MakeEvent(0, "Mile", ET_RUNNING);
    event.m_nExtKey = 900;
    // The key is registered only when its state is set; the value alone is not enough, as the
    // event with key 904 shows.
    event.m_nExtKeyState = 1;
    CEvent* pEvent = db.AddEvent(event, nullptr);
    CTeam team;
    team.m_nExtKey = 901;
    team.m_nExtKeyState = 1;
    CTeam* pTeam = db.AddTeam(team, nullptr);
    CAthlete athlete = MakeAthlete(0, "Dunn");
    athlete.m_nExtKey = 902;
    athlete.m_nExtKeyState = 1;
    CAthlete* pAthlete = db.AddAthlete(athlete, nullptr);
    CDivision division;
    division.m_noteName = "Varsity";
    division.m_nExtKey = 903;
    division.m_nExtKeyState = 1;
    CDivision* pDivision = db.AddDivision(division, nullptr);
    CEvent unregistered = MakeEvent(0, "Two Mile", ET_RUNNING);
    unregistered.m_nExtKey = 904;
    db.AddEvent(unregistered, nullptr);

    EXPECT_EQ(db.FindEventByKey(900, nullptr), pEvent);
    EXPECT_EQ(db.FindTeamByKey(901, nullptr), pTeam);
    EXPECT_EQ(db.FindAthleteByKey(902, nullptr), pAthlete);
    EXPECT_EQ(db.FindDivisionByKey(903, nullptr), pDivision);
    EXPECT_EQ(db.FindEventByKey(904, nullptr), nullptr);  // key state 0
    EXPECT_EQ(db.FindEventByKey(901, nullptr), nullptr);  // another kind's map

    // A deleted record's key stays and resolves to nothing.
    ASSERT_EQ(db.DeleteEvent(pEvent->m_nId, nullptr), 1);
    EXPECT_EQ(db.FindEventByKey(900, nullptr), nullptr);
}

TEST(Database, AddDivisionRefusesEmptyAndDashNames) {
    CDatabase db;
    for (const char* szName : {"-x", "", "-"}) {
        CDivision division;
        division.m_noteName = szName;
        division.m_nMinAge = 9;
        // A refusal returns a shared blank record rather than null, so callers must check for id 0
        // to notice it.
        CDivision* pRefused = db.AddDivision(division, nullptr);
        EXPECT_EQ(pRefused->m_nId, 0) << szName;
        EXPECT_EQ(pRefused->m_nMinAge, 0) << szName;
        EXPECT_EQ(db.m_aDivisions.GetSize(), 0) << szName;
        EXPECT_EQ(db.m_nMaxId, 0) << szName;
        // A caller that writes into the shared record spoils nothing later.
        pRefused->m_nId = 42;
        pRefused->m_noteName = "junk";
    }
    EXPECT_EQ(db.AddDivisionByName("-x", nullptr)->m_nId, 0);
    EXPECT_TRUE(db.AddDivisionByName("-x", nullptr)->m_noteName.IsEmpty());

    // An accepted division always gets a new id.
    CDivision division;
    division.m_noteName = "Open";
    // The requested id is ignored, unlike for events. The division gets 1, which also shows that
    // the refusals above used up no ids.
    division.m_nId = 40;
    CDivision* pStored = db.AddDivision(division, nullptr);
    EXPECT_EQ(pStored->m_nId, 1);
    EXPECT_EQ(division.m_nId, 1);
    EXPECT_EQ(db.AddDivisionByName("Masters", nullptr)->m_nId, 2);
    EXPECT_EQ(db.GetDivision(2, nullptr)->m_noteName.GetText(nullptr), "Masters");
}

TEST(Database, AddTeamByNameCutsTheName) {
    CDatabase db;
    const std::string sLong(100, 'x');
    CTeam* pTeam = db.AddTeamByName(sLong.c_str(), nullptr);
    EXPECT_EQ(pTeam->m_nId, 1);
    // Of 100 characters 63 remain. Comparing as strings also proves that the shortened name is
    // properly ended.
    EXPECT_EQ(std::string(pTeam->m_szName), std::string(63, 'x'));
}

TEST(Database, AddAthleteStampsItsEntries) {
    CDatabase db;
    CAthlete athlete = MakeAthlete(0, "Ellis");
    // The wrong owner 99 is set on purpose: only if AddAthlete overwrites it on every entry does
    // the check below hold. The owner cannot be known earlier, as the id is given during the add.
    athlete.AddEntry(8, CMark(), nullptr)->m_nOwnerId = 99;
    athlete.AddEntry(9, CMark(), nullptr)->m_nOwnerId = 99;
    CAthlete* pStored = db.AddAthlete(athlete, nullptr);
    ASSERT_EQ(pStored->m_aEntries.GetSize(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(pStored->m_aEntries.GetAt(i)->m_nOwnerId, pStored->m_nId);
}

TEST(Database, RelayLetters) {
    CDatabase db;
    // Letters are counted for each pair of event and team, so a change of either one starts again
    // at 'A'. The events and teams named here do not exist, and adding does not require them to.
    CRelayTeam a = MakeRelayTeam(1, 2);
    CRelayTeam b = MakeRelayTeam(1, 2);
    CRelayTeam other = MakeRelayTeam(1, 3);
    CRelayTeam otherEvent = MakeRelayTeam(4, 2);
    EXPECT_EQ(db.AddRelayTeam(a, nullptr)->m_cLetter, 'A');
    EXPECT_EQ(db.AddRelayTeam(b, nullptr)->m_cLetter, 'B');
    EXPECT_EQ(db.AddRelayTeam(other, nullptr)->m_cLetter, 'A');
    EXPECT_EQ(db.AddRelayTeam(otherEvent, nullptr)->m_cLetter, 'A');
    CRelayTeam given = MakeRelayTeam(1, 2, 'E');
    EXPECT_EQ(db.AddRelayTeam(given, nullptr)->m_cLetter, 'E');
    // The next letter follows the highest in use: after A, B and E it is F, and the free C is
    // passed over.
    EXPECT_EQ(db.GetNextRelayLetter(1, 2, nullptr), 'F');
    EXPECT_EQ(db.GetNextRelayLetter(1, 9, nullptr), 'A');
    // A letter below 'A' does not lower the next one.
    CRelayTeam low = MakeRelayTeam(5, 2, '1');
    db.AddRelayTeam(low, nullptr);
    EXPECT_EQ(db.GetNextRelayLetter(5, 2, nullptr), 'A');
}

// A meet with an individual event, two relay events sharing a relay team's
// rows, and a combined-seeding host with a hosted part.
class DeleteEventTest : public ::testing::Test {
protected:
    // Events come first because relay teams, rows and entries need their ids, and the team comes
    // before the relay teams and athletes that name it. The first relay has two rounds so that
    // rows can be placed in both.
    void SetUp() override {
        CEvent individual = MakeEvent(0, "Boys 100", ET_RUNNING);
        m_nIndividual = db.AddEvent(individual, nullptr)->m_nId;
        CEvent relay = MakeEvent(0, "Boys 4x100", ET_RUNNING | ET_RELAY, 2);
        m_nRelay = db.AddEvent(relay, nullptr)->m_nId;
        CEvent relay2 = MakeEvent(0, "Boys 4x400", ET_RUNNING | ET_RELAY);
        m_nRelay2 = db.AddEvent(relay2, nullptr)->m_nId;

        CTeam team;
        m_nTeam = db.AddTeam(team, nullptr)->m_nId;
        CRelayTeam relayTeam = MakeRelayTeam(m_nRelay, m_nTeam);
        m_nRelayTeam = db.AddRelayTeam(relayTeam, nullptr)->m_nId;
        CRelayTeam keptTeam = MakeRelayTeam(m_nRelay2, m_nTeam);
        m_nKeptRelayTeam = db.AddRelayTeam(keptTeam, nullptr)->m_nId;

        // Rows of the doomed relay team in both rounds of its event and in
        // the other relay event; one row of the kept team.
        for (int r = 0; r < 2; ++r) AddRelayRow(m_nRelay, r, m_nRelayTeam);
        AddRelayRow(m_nRelay2, 0, m_nRelayTeam);
        AddRelayRow(m_nRelay2, 0, m_nKeptRelayTeam);

        // Entries are added before the athlete is stored, so that AddAthlete can set their owner.
        // The athlete with the duplicate shows whether a deletion stops after the first match.
        for (int i = 0; i < 3; ++i) {
            CAthlete athlete = MakeAthlete(0, "Runner", m_nTeam);
            athlete.AddEntry(m_nIndividual, CMark(), nullptr);
            athlete.AddEntry(m_nRelay2, CMark(), nullptr);
            if (i == 1) athlete.AddEntry(m_nIndividual, CMark(), nullptr);  // a duplicate entry
            m_anAthletes.push_back(db.AddAthlete(athlete, nullptr)->m_nId);
        }
    }

    // The event and the round must already exist. The row names only a relay team, which is all
    // that the deletion goes by.
    void AddRelayRow(int nEventId, int nRound, int nRelayTeam) {
        CResult row;
        row.m_nRelayTeamId = nRelayTeam;
        db.GetEvent(nEventId, nullptr)->m_aRounds.ElementAt(nRound, nullptr)->m_aResults.Add(row, nullptr);
    }

    // Goes through the event array and every round rather than the index, so it finds leftover
    // rows wherever they are. The comparison adds 1 or 0 to the count.
    int CountRowsOf(int nRelayTeam) {
        int nRows = 0;
        for (int e = 0; e < db.m_aEvents.GetSize(); ++e) {
            CEvent* pEvent = db.m_aEvents.GetAt(e);
            for (int r = 0; r < pEvent->m_aRounds.GetSize(); ++r) {
                CDataArray<CResult>& aRows = pEvent->m_aRounds.GetAt(r)->m_aResults;
                for (int i = 0; i < aRows.GetSize(); ++i)
                    nRows += aRows.GetAt(i)->m_nRelayTeamId == nRelayTeam;
            }
        }
        return nRows;
    }

    CDatabase db;
    int m_nIndividual = 0, m_nRelay = 0, m_nRelay2 = 0, m_nTeam = 0, m_nRelayTeam = 0, m_nKeptRelayTeam = 0;
    std::vector<int> m_anAthletes;
};

TEST_F(DeleteEventTest, RemovesEveryEntryForTheEvent) {
    ASSERT_EQ(db.DeleteEvent(m_nIndividual, nullptr), 1);
    EXPECT_EQ(db.GetEvent(m_nIndividual, nullptr), nullptr);
    EXPECT_EQ(db.m_aEvents.GetSize(), 2);
    for (int nId : m_anAthletes) {
        CAthlete* pAthlete = db.GetAthlete(nId, nullptr);
        // The athlete with two entries for the event must have lost both, while the entries for
        // the other relay stay.
        EXPECT_FALSE(pAthlete->HasEntry(m_nIndividual, nullptr, true)) << nId;
        EXPECT_TRUE(pAthlete->HasEntry(m_nRelay2, nullptr, true)) << nId;
    }
}

TEST_F(DeleteEventTest, RemovesItsRelayTeamsAndTheirRowsEverywhere) {
    // Three rows: one in each round of the deleted event and one in the other relay event.
    ASSERT_EQ(CountRowsOf(m_nRelayTeam), 3);
    ASSERT_EQ(db.DeleteEvent(m_nRelay, nullptr), 1);
    EXPECT_EQ(db.GetRelayTeam(m_nRelayTeam, nullptr), nullptr);
    EXPECT_EQ(db.m_aRelayTeams.GetSize(), 1);
    // The rows in the deleted event vanish with it. The third row is in an event that remains, so
    // it goes only if deleting the relay team also searches the other events.
    EXPECT_EQ(CountRowsOf(m_nRelayTeam), 0);
    EXPECT_EQ(CountRowsOf(m_nKeptRelayTeam), 1);
    EXPECT_NE(db.GetRelayTeam(m_nKeptRelayTeam, nullptr), nullptr);
}

TEST_F(DeleteEventTest, ClearsTheHostIdsOfTheRoundsItHosted) {
    CEvent host = MakeEvent(0, "Boys 100 and 200", ET_RUNNING);
    host.m_bCombinedHost = 1;
    host.m_nHostedRound = 0;
    const int nHost = db.AddEvent(host, nullptr)->m_nId;
    CEvent other = MakeEvent(0, "Other host", ET_RUNNING);
    const int nOtherHost = db.AddEvent(other, nullptr)->m_nId;
    // The link is set on one round for the doomed host and on another for a host that stays. The
    // deletion must clear the first and leave the second.
    db.GetEvent(m_nIndividual, nullptr)->GetRound(0, nullptr)->m_nHostEventId = nHost;
    db.GetEvent(m_nRelay2, nullptr)->GetRound(0, nullptr)->m_nHostEventId = nOtherHost;

    ASSERT_EQ(db.DeleteEvent(nHost, nullptr), 1);
    // 0 means no host. A leftover id would name an event that can no longer be found.
    EXPECT_EQ(db.GetEvent(m_nIndividual, nullptr)->GetRound(0, nullptr)->m_nHostEventId, 0);
    EXPECT_EQ(db.GetEvent(m_nRelay2, nullptr)->GetRound(0, nullptr)->m_nHostEventId, nOtherHost);
}

TEST_F(DeleteEventTest, DeletersAnswerZeroForOtherKindsAndUnknownIds) {
    struct SCase {
        const char* szName;
        // A pointer to a member function lets one table run all the deleters, which share the same
        // parameters. The fixture is already filled, so the highest id is known when the table is
        // built.
        int (CDatabase::*pDelete)(int, CLock*);
        int nId;
    } cases[] = {
        {"event by a team id", &CDatabase::DeleteEvent, m_nTeam},
        {"event by a negative id", &CDatabase::DeleteEvent, -1},
        {"event above the highest id", &CDatabase::DeleteEvent, db.m_nMaxId + 1},
        {"team by an event id", &CDatabase::DeleteTeam, m_nRelay},
        {"division by an athlete id", &CDatabase::DeleteDivision, m_anAthletes[0]},
        {"relay team by a team id", &CDatabase::DeleteRelayTeam, m_nTeam},
    };
    const int nEvents = db.m_aEvents.GetSize();
    // The inner parentheses are required, since a call binds more tightly than the .* operator.
    for (const auto& c : cases) EXPECT_EQ((db.*c.pDelete)(c.nId, nullptr), 0) << c.szName;
    EXPECT_EQ(db.m_aEvents.GetSize(), nEvents);

    // A deleted team stays named by its athletes, and names nothing.
    ASSERT_EQ(db.DeleteTeam(m_nTeam, nullptr), 1);
    EXPECT_EQ(db.DeleteTeam(m_nTeam, nullptr), 0);
    EXPECT_EQ(db.GetAthlete(m_anAthletes[0], nullptr)->m_nTeamId, m_nTeam);
    EXPECT_EQ(db.GetTeam(m_nTeam, nullptr), nullptr);
    EXPECT_EQ(db.DeleteRelayTeam(m_nKeptRelayTeam, nullptr), 1);
    // Deleting a relay team directly removes its rows as well, even after its school has been
    // deleted.
    EXPECT_EQ(CountRowsOf(m_nKeptRelayTeam), 0);
}

TEST(Database, IteratorsWalkIdsInAscendingOrder) {
    CDatabase db;
    // Added as 9, 3, 6, so array order and id order differ, and the walk must follow the ids.
    for (int nId : {9, 3, 6}) {
        CEvent event = MakeEvent(nId, "E", nId == 6 ? ET_HORIZONTAL : ET_RUNNING);
        db.AddEvent(event, nullptr);
    }
    EXPECT_EQ(EventIds(db), (std::vector<int>{3, 6, 9}));
    // One shared bit between the mask and the event's type is enough: event 6 is horizontal and
    // not vertical.
    EXPECT_EQ(EventIds(db, ET_HORIZONTAL | ET_VERTICAL), std::vector<int>{6});
    EXPECT_EQ(EventIds(db, ET_RELAY), std::vector<int>{});

    // A finished cursor stays finished; asking for the next event does not start again from the
    // beginning.
    int nCursor = -2;
    EXPECT_EQ(db.GetNextEvent(0, &nCursor, nullptr), nullptr);
    EXPECT_EQ(nCursor, -2);
    // Any id can serve as the starting point, and the search goes on above it.
    nCursor = 3;  // carry on after id 3
    EXPECT_EQ(db.GetNextEvent(0, &nCursor, nullptr)->m_nId, 6);
    EXPECT_EQ(nCursor, 6);

    CDivision division;
    division.m_noteName = "Open";
    db.AddDivision(division, nullptr);
    CAthlete athlete = MakeAthlete(0, "Ford");
    db.AddAthlete(athlete, nullptr);
    CRelayTeam relay = MakeRelayTeam(3, 0);
    db.AddRelayTeam(relay, nullptr);
    // The highest event id is 9, so the division, athlete and relay team get 10, 11 and 12.
    EXPECT_EQ(db.GetFirstDivision(&nCursor, nullptr)->m_nId, 10);
    EXPECT_EQ(db.GetNextDivision(&nCursor, nullptr), nullptr);
    // The cursor is at -2 from the division walk. The First methods restart it, so one variable
    // can serve several walks in turn.
    EXPECT_EQ(db.GetFirstAthlete(&nCursor, nullptr)->m_nId, 11);
    EXPECT_EQ(db.GetFirstRelayTeam(&nCursor, nullptr)->m_nId, 12);
    EXPECT_EQ(db.GetFirstTeam(&nCursor, nullptr), nullptr);
    EXPECT_EQ(nCursor, -2);
}

// Events among hundreds of athletes, across many words of the index's bits:
// the walk finds each event in id order after adds, deletes, a rebuild of
// the index and a reset, and never an athlete.
TEST(Database, WalksOfOneKindSkipEveryOtherKind) {
    CDatabase db;
    std::vector<int> anEvents;
    for (int i = 0; i < 400; ++i) {
        // Ids start at 1, so position 63 becomes id 64. The three extra events get 64, 65 and 128,
        // at or next to multiples of 64, where an index kept in 64-bit words passes from one word
        // to the next. That makes 14 events and 386 athletes.
        if (i % 37 == 0 || i == 63 || i == 64 || i == 127) {
            CEvent event = MakeEvent(0, "E", ET_RUNNING);
            anEvents.push_back(db.AddEvent(event, nullptr)->m_nId);
        } else {
            CAthlete athlete = MakeAthlete(0, "A");
            db.AddAthlete(athlete, nullptr);
        }
    }
    EXPECT_EQ(EventIds(db), anEvents);
    const int nAthletesAdded = 400 - static_cast<int>(anEvents.size());
    // The list copies the three ids before the loop starts, so erasing from the vector does not
    // disturb it. They are the first event, one in the middle and the last.
    for (int nId : {anEvents[0], anEvents[5], anEvents.back()}) {
        ASSERT_EQ(db.DeleteEvent(nId, nullptr), 1);
        anEvents.erase(std::find(anEvents.begin(), anEvents.end(), nId));
    }
    EXPECT_EQ(EventIds(db), anEvents);
    // The deleted events must not come back when the index is built again from the arrays.
    ASSERT_EQ(db.RebuildIndex(nullptr), 1);
    EXPECT_EQ(EventIds(db), anEvents);
    int nAthletes = 0;
    int nCursor = -1;
    for (CAthlete* p = db.GetFirstAthlete(&nCursor, nullptr); p; p = db.GetNextAthlete(&nCursor, nullptr))
        ++nAthletes;
    EXPECT_EQ(nAthletes, nAthletesAdded);
    db.Reset(nullptr);
    EXPECT_EQ(EventIds(db), std::vector<int>{});
    CEvent event = MakeEvent(0, "After", ET_RUNNING);
    // Creating an event does not make it part of the database; it appears in the walk only after
    // the add.
    EXPECT_EQ(EventIds(db), std::vector<int>{});
    const int nId = db.AddEvent(event, nullptr)->m_nId;
    EXPECT_EQ(EventIds(db), std::vector<int>{nId});
}

TEST(Database, ResetBringsBackANewDatabase) {
    CDatabase db;
    // Fields of every sort are changed first: text, numbers, a note, a table, the reserved bytes
    // and records with keys. A field the reset forgot would keep its value and show up below.
    std::strcpy(db.m_szName, "County Meet");
    db.m_nNameCheck = 12;
    db.m_nTitleCheck = 13;
    db.m_nFileVersion = 12;
    db.m_nRoundCounter = 40;
    db.m_noteBibRanges = "1-100";
    db.m_aBibTable.resize(101);
    db.m_nBibHigh = 100;
    db.Tail().m_abReserved[5] = 7;
    CEvent event = MakeEvent(0, "Mile", ET_RUNNING);
    event.m_nExtKey = 5;
    event.m_nExtKeyState = 1;
    db.AddEvent(event, nullptr);
    CTeam team;
    team.m_nExtKey = 6;
    team.m_nExtKeyState = 1;
    db.AddTeam(team, nullptr);
    db.m_aAuxRecords.Add(CAuxRecord(), nullptr);

    db.Reset(nullptr);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.m_nMaxId, 0);
    EXPECT_EQ(db.m_nNameCheck, 0);
    EXPECT_EQ(db.m_nTitleCheck, 0);
    // The file version goes back to 1, the value in a new database, and not to 0.
    EXPECT_EQ(db.m_nFileVersion, 1);
    EXPECT_EQ(db.m_nRoundCounter, 0);
    EXPECT_EQ(db.m_nBibHigh, 0);
    EXPECT_EQ(db.Tail().m_abReserved[5], 0);
    EXPECT_TRUE(db.m_aBibTable.empty());
    EXPECT_TRUE(db.m_noteBibRanges.IsEmpty());
    EXPECT_EQ(db.m_aEvents.GetSize() + db.m_aTeams.GetSize() + db.m_aAuxRecords.GetSize(), 0);

    // A meet built afterwards does not resolve the old keys.
    CAthlete athlete = MakeAthlete(0, "Gray");
    db.AddAthlete(athlete, nullptr);
    CEvent newEvent = MakeEvent(0, "Two Mile", ET_RUNNING);
    db.AddEvent(newEvent, nullptr);
    EXPECT_EQ(db.FindEventByKey(5, nullptr), nullptr);
    EXPECT_EQ(db.FindTeamByKey(6, nullptr), nullptr);
    EXPECT_EQ(db.m_nMaxId, 2);
}

TEST(Database, RoundCounter) {
    CDatabase db;
    EXPECT_EQ(db.NextRoundId(nullptr), 1);
    EXPECT_EQ(db.NextRoundId(nullptr), 2);
    // Raising sets a lower limit: 10 lifts the counter from 2, while 4 leaves it at 10, so the
    // next round id is 11. Lowering it would hand out round ids a second time.
    db.RaiseRoundCounter(10, nullptr);
    EXPECT_EQ(db.m_nRoundCounter, 10);
    db.RaiseRoundCounter(4, nullptr);
    EXPECT_EQ(db.NextRoundId(nullptr), 11);
    // The counter is returned by address, and it holds the last id given out, not the next one.
    EXPECT_EQ(*db.GetRoundCounter(), 11);
}

TEST(Database, CountTeamEntriesAddsToTheCounters) {
    CDatabase db;
    CAthlete two = MakeAthlete(0, "Two", 5);
    two.AddEntry(1, CMark(), nullptr);
    // A scratched entry is counted as an entry and as scratched.
    two.AddEntry(2, CMark(), nullptr)->m_nScratched = 1;
    db.AddAthlete(two, nullptr);
    CAthlete none = MakeAthlete(0, "None", 5);
    db.AddAthlete(none, nullptr);
    CAthlete elsewhere = MakeAthlete(0, "Elsewhere", 6);
    elsewhere.AddEntry(1, CMark(), nullptr);
    db.AddAthlete(elsewhere, nullptr);

    // Starting at 10 shows that the function adds to the counters instead of setting them, so a
    // caller can sum several teams and must clear them first. Team 5 adds 2 athletes, 1 of them
    // with entries, 2 entries and 1 scratched.
    int nAthletes = 10, nWithEntries = 10, nEntries = 10, nScratched = 10;
    CountTeamEntries(&db, 5, &nAthletes, &nWithEntries, &nEntries, &nScratched, nullptr);
    EXPECT_EQ(nAthletes, 12);
    EXPECT_EQ(nWithEntries, 11);
    EXPECT_EQ(nEntries, 12);
    EXPECT_EQ(nScratched, 11);
}

TEST(Database, GenderWordsFollowTheMeetsWording) {
    CMeet meet;
    EXPECT_STREQ(GetGenderName(meet, 1, 1, false), "Girl");  // a new meet's wording
    struct SCase {
        // In these cases the meet's wording matters for age class 1, where it chooses between Girl
        // and Women; classes 0 and 2 give Female or Male. "Coed" has no possessive form, and
        // genders 0 and 4 give the error text.
        int nWording, nGender, nAgeClass;
        bool bPossessive;
        const char* szName;
    } cases[] = {
        {1, 1, 1, false, "Girl"},   {1, 2, 1, true, "Boy's"},    {0, 1, 1, true, "Women's"},
        {0, 2, 1, false, "Men"},    {1, 1, 0, true, "Female's"}, {0, 2, 2, false, "Male"},
        {1, 3, 1, true, "Coed"},    {0, 3, 0, false, "Coed"},    {1, 0, 1, false, "(error)"},
        {1, 4, 0, true, "(error)"},
    };
    for (const auto& c : cases) {
        meet.m_nGenderWording = c.nWording;
        EXPECT_STREQ(GetGenderName(meet, c.nGender, c.nAgeClass, c.bPossessive), c.szName)
            << c.nWording << "/" << c.nGender << "/" << c.nAgeClass;
    }
}

// The scoring type and the time-entry mode come from the meet given.
TEST(Database, ScoringAndTimeEntryFollowTheMeet) {
    CEvent event;
    event.m_nType = ET_RUNNING;
    event.m_nRounds = 2;
    CMeet meet;
    CMark mark;
    // Rounds count from 0, so round 1 is the last of the two. It returns the meet's scoring type
    // itself rather than a plain yes, and earlier rounds return 0.
    EXPECT_EQ(event.IsScoringRound(1, meet), 1);  // a new meet's scoring type
    ASSERT_TRUE(mark.Parse("1234", kMarkTime, meet));
    const int nNewMeetValue = mark.m_nValue;

    meet.m_nScoringType = 3;
    EXPECT_EQ(event.IsScoringRound(1, meet), 3);
    EXPECT_EQ(event.IsScoringRound(0, meet), 0);
    // With scoring type 0 the last round returns 0 as well, so the result can be used as a
    // condition.
    meet.m_nScoringType = 0;
    EXPECT_EQ(event.IsScoringRound(1, meet), 0);
    meet.m_nTimeEntryMode = 0;
    CMark other;
    ASSERT_TRUE(other.Parse("1234", kMarkTime, meet));
    CMark direct;
    // This overload takes two numbers in place of a meet. With zeros it must match the meet whose
    // mode is 0, and both must differ from the value read with a new meet's mode, which proves the
    // setting is used.
    ASSERT_TRUE(direct.Parse("1234", kMarkTime, 0, 0));
    EXPECT_EQ(other.m_nValue, direct.m_nValue);
    EXPECT_NE(other.m_nValue, nNewMeetValue);
}

TEST(Database, HeatUnitNames) {
    CDatabase db;
    CEvent race = MakeEvent(0, "800", ET_RUNNING, 2);
    const int nRace = db.AddEvent(race, nullptr)->m_nId;
    CEvent jump = MakeEvent(0, "LJ", ET_HORIZONTAL, 2);
    const int nJump = db.AddEvent(jump, nullptr)->m_nId;
    CEvent combined = MakeEvent(0, "Pent", ET_COMBINED, 2);
    CEvent* pCombined = db.AddEvent(combined, nullptr);
    // In a combined event each round has its own part type. The unit name must come from that and
    // not from the event's type, so round 0 has heats and round 1 flights.
    pCombined->GetRound(0, nullptr)->m_nPartType = ET_RUNNING;
    pCombined->GetRound(1, nullptr)->m_nPartType = ET_HORIZONTAL;

    // A race has heats in the first round and sections in the last. A round out of range gives
    // "Heat" even for the jump, and an unknown event gives an empty text.
    struct SCase {
        int nEvent, nRound;
        const char* szName;
    } cases[] = {
        {nRace, 0, "Heat"},   {nRace, 1, "Section"},         {nJump, 0, "Flight"},
        {nJump, 1, "Flight"}, {pCombined->m_nId, 0, "Heat"}, {pCombined->m_nId, 1, "Flight"},
        {nRace, 2, "Heat"},   {nJump, -1, "Heat"},           {999, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetHeatUnitName(&db, c.nEvent, c.nRound, nullptr), c.szName)
            << c.nEvent << "/" << c.nRound;
    // The case that asks for round 2 must only read. If the lookup added the missing round, merely
    // showing a name would change the meet.
    EXPECT_EQ(db.GetEvent(nRace, nullptr)->m_aRounds.GetSize(), 2) << "no round is made past the count";
}

}  // namespace
