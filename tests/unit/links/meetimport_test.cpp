// The meet-export import on meets in memory: the shipped export read into a
// new meet and read again, and a table of small exports with the messages
// and records each gives.
#include "links/meetimport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "core/counts.h"
#include "core/database.h"
#include "core/vocabulary.h"

namespace {

// Runs one import under a lock of its own and returns the texts of its messages in list order, so
// a test can compare them all with a single EXPECT_EQ. The export comes in by value: the import
// gets a writable copy, and a caller can pass the same string again. Tests also call this while
// they hold a CLock themselves, so the lock must let the same thread take it twice.
std::vector<std::string> Import(CDatabase& db, std::string sText) {
    CLock lock;
    CMessageList aMessages;
    ImportMeetExport(aMessages, &db, sText.data(), sText.size(), &lock);
    std::vector<std::string> aOut;
    for (int i = 0; i < aMessages.GetSize(); ++i) aOut.push_back(aMessages.GetAt(i)->GetText(&lock));
    return aOut;
}

// Binary mode hands the import the fixture's line ends as they are on disk. A fixture that cannot
// be opened gives an empty string, which then shows up as the import's "Unable to read from file"
// message and not as an error here.
std::string ReadFixture() {
    std::ifstream in(std::string(LORVANE_TESTS_DIR) + "/fixtures/mwexport.exp", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text is copied into the returned string before the lock is released, so the result no longer
// depends on the note.
std::string Note(const CNoteArray& note) {
    CLock lock;
    return note.GetText(&lock);
}

// Looks a record up by the number the export gave it, which is not the id the meet gives it: links
// between records hold m_nId, so tests compare m_nTeamId with Team(db, 2)->m_nId and never with 2.
// The pointer is null for an unknown key and is used after the lock here is released, which holds
// as long as no other thread changes the meet.
CEvent* Event(CDatabase& db, int nKey) {
    CLock lock;
    return db.FindEventByKey(nKey, &lock);
}
CTeam* Team(CDatabase& db, int nKey) {
    CLock lock;
    return db.FindTeamByKey(nKey, &lock);
}
CAthlete* Athlete(CDatabase& db, int nKey) {
    CLock lock;
    return db.FindAthleteByKey(nKey, &lock);
}
// Rounds count from 0, so the final of a two-round event is Round(pEvent, 1). The event is
// dereferenced without a check; look it up under an ASSERT first where it may be null.
CRound* Round(CEvent* pEvent, int r) {
    CLock lock;
    return pEvent->GetRound(r, &lock);
}

// A snapshot of how many records a meet holds, compared member by member. Equal counts before and
// after an import show that it added nothing; they do not show that the contents stayed the same,
// so tests check single fields besides.
struct SCounts {
    int nEvents, nTeams, nAthletes, nDivisions, nRelays, nEntries;
    bool operator==(const SCounts&) const = default;
};
// Entries are summed over the athletes. A relay team carries its entry inside itself, so it counts
// under nRelays and not under nEntries. The list at the end fills SCounts by position and must
// keep the order of its members.
SCounts Counts(CDatabase& db) {
    int nEntries = 0;
    for (int i = 0; i < db.m_aAthletes.GetSize(); ++i) nEntries += db.m_aAthletes.GetAt(i)->m_aEntries.GetSize();
    return {db.m_aEvents.GetSize(),     db.m_aTeams.GetSize(),       db.m_aAthletes.GetSize(),
            db.m_aDivisions.GetSize(),  db.m_aRelayTeams.GetSize(),  nEntries};
}

// The smallest header these tests need: format version 1, site id S1, meet number 77, then name,
// stadium, town, state and the two days. The line feed belongs to it, because a last line without
// one makes the import refuse the whole export as cut short. Ages in the small exports are
// reckoned on its first day, June 1, 2026.
const char* const kHeader = "1|S1|77|Test Meet|Stadium|Town|ST|June 1, 2026|June 1, 2026|I||0\n";

// Walks through the meet in the order header, divisions, events, teams, athletes, entries, relays.
// Later parts lean on pointers found earlier, such as pVarsity, pDash and pPrep, so these are
// asserted before use. The lock taken after the import stays held to the end while the helpers
// take it again.
TEST(MeetImport, TheShippedExportMakesTheWholeMeet) {
    CDatabase db;
    EXPECT_EQ(Import(db, ReadFixture()), std::vector<std::string>{});
    CLock lock;

    // Header.
    EXPECT_STREQ(db.m_szSiteId, "SITE42");
    EXPECT_STREQ(db.m_szMeetNumber, "7301");
    EXPECT_STREQ(db.m_szName, "Lorvane Spring Invitational");
    EXPECT_STREQ(db.m_szTitle2, "Riverside Stadium");
    EXPECT_STREQ(db.m_szCity, "Springfield");
    EXPECT_STREQ(db.m_szState, "OR");
    EXPECT_EQ(db.m_dtFirstDay, CDateTime(2026, 6, 1));
    EXPECT_EQ(db.m_dtLastDay, CDateTime(2026, 6, 2));
    EXPECT_EQ(db.m_dtAgeDate, CDateTime(2026, 6, 1));  // a new meet's empty age date: the first day
    EXPECT_EQ(db.m_nVenueKind, 1);
    EXPECT_STREQ(db.m_szMeetCode, "OUTDOOR");
    EXPECT_EQ(db.m_nMeetCodeNumber, 3);

    // Divisions.
    CDivision* pVarsity = db.FindDivisionByKey(501, &lock);
    // ASSERT and not EXPECT, since the lines below dereference the pointer: a failed lookup ends
    // this test instead of crashing the whole test program.
    ASSERT_NE(pVarsity, nullptr);
    EXPECT_EQ(Note(pVarsity->m_noteName), "Varsity");
    EXPECT_EQ(pVarsity->m_nMinAge, 14);
    EXPECT_EQ(pVarsity->m_nMaxAge, 19);
    EXPECT_EQ(db.m_aDivisions.GetSize(), 2);

    // Events.
    CEvent* pDash = Event(db, 601);
    ASSERT_NE(pDash, nullptr);
    EXPECT_STREQ(pDash->m_szName, "100 Meter Dash");
    EXPECT_EQ(pDash->m_nGender, 1);
    EXPECT_EQ(pDash->m_nDivisionId, pVarsity->m_nId);
    EXPECT_EQ(pDash->m_nRounds, 2);
    EXPECT_EQ(pDash->m_nWind, 1);
    EXPECT_EQ(pDash->m_nNonScoring, 0);
    EXPECT_EQ(Round(pDash, 0)->m_nRoundId, 101);
    EXPECT_EQ(Round(pDash, 1)->m_nRoundId, 102);
    // A real meet's settings: heats seeded serpentine, a final of one
    // heat, the best athlete first within each heat.
    EXPECT_EQ(Round(pDash, 0)->m_nMaxFast, 0);
    EXPECT_EQ(Round(pDash, 0)->m_nHeatOrder, 4);
    EXPECT_EQ(Round(pDash, 0)->m_nInHeatOrder, 3);
    EXPECT_EQ(Round(pDash, 1)->m_nQualify, 1);
    EXPECT_EQ(Round(pDash, 1)->m_nInHeatOrder, 3);
    // The long jump in flights of four, the best flight and athlete last.
    EXPECT_EQ(Event(db, 602)->m_nLanes, 4);
    EXPECT_EQ(Round(Event(db, 602), 0)->m_nHeatOrder, 2);
    EXPECT_EQ(Round(Event(db, 602), 0)->m_nInHeatOrder, 2);
    EXPECT_EQ(Round(Event(db, 604), 0)->m_nInHeatOrder, 3);
    EXPECT_EQ(Event(db, 603)->m_nType, ET_VERTICAL);  // type 0 and code "PV"
    EXPECT_EQ(Event(db, 603)->m_nGender, 1);
    EXPECT_EQ(Event(db, 603)->m_nNonScoring, 0);
    EXPECT_EQ(Event(db, 604)->m_nGender, 2);
    EXPECT_EQ(Event(db, 604)->m_nRelayLegs, 4);

    CEvent* pDec = Event(db, 605);
    ASSERT_NE(pDec, nullptr);
    EXPECT_EQ(pDec->m_nRounds, 10);
    // A combined event carries no wind setting itself. Wind is asked of each part through
    // IsPartWind, which is why the 100 and the long jump below say yes and the shot put says no.
    EXPECT_EQ(pDec->m_nWind, 0);
    const char* const aszParts[] = {"100", "LJ", "SP", "HJ", "400", "110H", "DT", "PV", "JAV", "1500"};
    for (int r = 0; r < 10; ++r) {
        CRound* pPart = Round(pDec, r);
        EXPECT_STREQ(pPart->m_szPartCode, aszParts[r]) << r;
        // The expected type comes from the same lookup by code that the program offers, so this
        // checks that the part's type agrees with its code, not that the lookup itself is right.
        EXPECT_EQ(pPart->m_nPartType, GetEventTypeFromCode(aszParts[r])) << r;
        EXPECT_EQ(pPart->m_nHeatOrder, 1);
        EXPECT_EQ(pPart->m_nInHeatOrder, 1);
    }
    EXPECT_EQ(Note(Round(pDec, 0)->m_noteName), "100 Meters");
    EXPECT_EQ(Note(Round(pDec, 5)->m_noteName), "110 Meter Hurdles");
    EXPECT_TRUE(Round(pDec, 0)->IsPartWind());   // 100
    EXPECT_TRUE(Round(pDec, 1)->IsPartWind());   // LJ
    EXPECT_FALSE(Round(pDec, 2)->IsPartWind());  // SP
    // Parts without a number in the export take fresh ones above every
    // number it brought.
    EXPECT_EQ(Round(pDec, 2)->m_nRoundId, 112);
    EXPECT_GT(Round(pDec, 3)->m_nRoundId, 112);
    // The next free number must lie above the last part's, or a round added later would share its
    // number with a part of the decathlon.
    EXPECT_GT(db.NextRoundId(&lock), Round(pDec, 9)->m_nRoundId);

    // Teams: the unattached team, the three of the export, one made by name.
    CTeam* pUnattached = db.GetTeam(0, &lock);
    // The unattached team has id 0, the same value an athlete without a team holds in m_nTeamId,
    // so such an athlete's team can be looked up like any other.
    ASSERT_NE(pUnattached, nullptr);
    EXPECT_STREQ(pUnattached->m_szName, "Unattached");
    EXPECT_STREQ(pUnattached->m_szShortName, "Unattached");
    EXPECT_STREQ(pUnattached->m_szAbbrev, "UNAT");
    EXPECT_EQ(pUnattached->m_nNonScoring, 1);
    CTeam* pPrep = Team(db, 701);
    ASSERT_NE(pPrep, nullptr);
    EXPECT_STREQ(pPrep->m_szName, "A&M Prep");
    EXPECT_STREQ(pPrep->m_szAbbrev, "AMP");
    EXPECT_STREQ(pPrep->m_szCity, "College Station");
    EXPECT_STREQ(pPrep->m_szText124, "Athletics Office");
    EXPECT_STREQ(pPrep->m_szState, "TX");
    EXPECT_STREQ(pPrep->m_szText1264, "77840");
    EXPECT_STREQ(pPrep->m_szCoach, "Pat Rivera");
    EXPECT_STREQ(pPrep->m_szText1280, "coach@amprep.example");
    EXPECT_STREQ(pPrep->m_szText1344, "Main Gym");
    EXPECT_STREQ(pPrep->m_szText1376, "Field House");
    EXPECT_EQ(db.m_aTeams.GetSize(), 5);

    // Athletes: a valid birth date wins over field 8; an invalid one gives
    // field 8; teams by key, by name (found and made) and unattached.
    CAthlete* pAna = Athlete(db, 801);
    ASSERT_NE(pAna, nullptr);
    EXPECT_EQ(pAna->m_nGender, 1);
    EXPECT_EQ(pAna->m_dtBirth, CDateTime(2009, 3, 14));
    // Age is taken on the meet's age date, June 1, 2026: born March 14, 2009, the athlete has had
    // the birthday of that year, so 2026 - 2009 = 17. Athlete 803 below, born July 4, 2008, has
    // not, so 18 - 1 = 17.
    EXPECT_EQ(pAna->m_nAge, 17);
    EXPECT_STREQ(pAna->m_szEmail, "ana@example.org");
    EXPECT_STREQ(pAna->m_szYear, "10");
    EXPECT_EQ(pAna->m_nTeamId, pPrep->m_nId);
    EXPECT_EQ(Note(pAna->m_aNoteSpecial[0]), "1");
    EXPECT_EQ(Note(pAna->m_aNoteSpecial[1]), "R1");
    EXPECT_EQ(Athlete(db, 803)->m_nAge, 17);  // born 07/04/2008, field 8 says 99
    EXPECT_EQ(Athlete(db, 805)->m_nAge, 16);  // "xx"
    EXPECT_STREQ(Athlete(db, 802)->m_szSecondName, "M");
    EXPECT_EQ(Athlete(db, 807)->m_nTeamId, 0);
    EXPECT_EQ(Athlete(db, 808)->m_nTeamId, Team(db, 702)->m_nId);
    CTeam* pHarbor = db.FindTeamByName("Harbor Club", &lock);
    ASSERT_NE(pHarbor, nullptr);
    EXPECT_EQ(Athlete(db, 809)->m_nTeamId, pHarbor->m_nId);
    EXPECT_EQ(Athlete(db, 806)->m_nDivisionId, db.FindDivisionByKey(502, &lock)->m_nId);

    // Entries in time, metric and English units; the unit letter is
    // ignored for a running event.
    CEntry* pSeed = pAna->FindEntry(pDash->m_nId, &lock);
    ASSERT_NE(pSeed, nullptr);
    EXPECT_EQ(pSeed->m_markSeed.m_nType, kMarkTime);
    // Times are held in ten-thousandths of a second, so 123400 is 12.34 seconds.
    EXPECT_EQ(pSeed->m_markSeed.m_nValue, 123400);
    CEntry* pBea = Athlete(db, 802)->FindEntry(pDash->m_nId, &lock);
    ASSERT_NE(pBea, nullptr);
    EXPECT_EQ(pBea->m_markSeed.m_nType, kMarkTime);
    EXPECT_EQ(Note(pBea->m_noteSeed), "PR");
    EXPECT_EQ(Athlete(db, 803)->FindEntry(Event(db, 602)->m_nId, &lock)->m_markSeed.m_nType, kMarkMetric);
    const CMark& english = Athlete(db, 804)->FindEntry(Event(db, 602)->m_nId, &lock)->m_markSeed;
    EXPECT_EQ(english.m_nType, kMarkEnglish);
    // English marks are held in quarter inches. Here 18 feet 4 1/2 inches is 18 * 12 + 4 = 220
    // whole inches, or 880 quarters, plus 2 for the half inch: 882.
    EXPECT_EQ(english.m_nValue, (18 * 12 + 4) * 4 + 2);

    // Relay teams with their legs; an unknown leg key leaves the leg empty.
    CRelayTeam* pRiver = db.FindRelayTeam(Event(db, 604)->m_nId, -1, Team(db, 702)->m_nId, 'A', &lock);
    ASSERT_NE(pRiver, nullptr);
    EXPECT_EQ(pRiver->m_nRound, -1);
    EXPECT_EQ(pRiver->m_anMembers[0], Athlete(db, 808)->m_nId);
    EXPECT_EQ(pRiver->m_anMembers[3], Athlete(db, 812)->m_nId);
    EXPECT_EQ(pRiver->m_entry.m_nOwnerId, pRiver->m_nId);
    EXPECT_EQ(pRiver->m_entry.m_nEventId, Event(db, 604)->m_nId);
    EXPECT_EQ(pRiver->m_entry.m_markSeed.m_nValue, 445000);
    EXPECT_EQ(db.m_aRelayTeams.GetSize(), 2);
}

// Seed times typed as digits only are read in the time-entry mode of the
// meet the export goes into, an entry's and a relay team's alike, in both
// steps of the import.
TEST(MeetImport, DigitSeedTimesTakeTheMeetsTimeEntryMode) {
    // Both seeds are bare digits, 4530 for the athlete and 20530 for the relay team. With no colon
    // or point in them, how they split into minutes, seconds and fractions depends on the mode
    // alone.
    const std::string sText = std::string(kHeader) +
                              "E|1|Mile|1600||4||M|8|||||||||||\n"
                              "E|2|4x4|4x400||8|||8|||||||||4|||\n"
                              "T|2|Club|CLB\n"
                              "A|3|Al||Bo||M|||||||||||2\n"
                              "D|1|3|4530|T|\n"
                              "R|2|2|A||20530|T|\n";
    std::vector<int> anSeen;
    for (int nMode : {0, 1, 2}) {
        // The expected values are parsed here with the mode given outright, not written as
        // numbers. The test thus holds the import to reading digits just as CMark does, whatever
        // that reading is.
        CMark expected;
        ASSERT_TRUE(expected.Parse("4530", kMarkTime, nMode, 0));
        CMark relay;
        ASSERT_TRUE(relay.Parse("20530", kMarkTime, nMode, 0));
        anSeen.push_back(expected.m_nValue);

        CDatabase db;
        db.m_nTimeEntryMode = nMode;
        ASSERT_EQ(Import(db, sText), std::vector<std::string>{});
        ASSERT_EQ(Athlete(db, 3)->m_aEntries.GetSize(), 1);
        EXPECT_EQ(Athlete(db, 3)->m_aEntries.GetAt(0)->m_markSeed.m_nValue, expected.m_nValue) << nMode;
        ASSERT_EQ(db.m_aRelayTeams.GetSize(), 1);
        EXPECT_EQ(db.m_aRelayTeams.GetAt(0)->m_entry.m_markSeed.m_nValue, relay.m_nValue) << nMode;

        // Read and applied apart, as the site update does.
        CDatabase other;
        other.m_nTimeEntryMode = nMode;
        // The mode goes in at construction because Read is given no meet to take it from. A caller
        // must pass the mode of the meet it will later apply the export to, or the seeds are read
        // by another rule.
        CMeetExport meetExport(other.m_nTimeEntryMode);
        ASSERT_EQ(meetExport.Read(sText.data(), sText.size()), EExportRead::kReady);
        CLock lock;
        CMessageList aMessages;
        ASSERT_TRUE(meetExport.Apply(aMessages, &other, &lock));
        EXPECT_EQ(Athlete(other, 3)->m_aEntries.GetAt(0)->m_markSeed.m_nValue, expected.m_nValue) << nMode;
    }
    // Each mode reads the digits as another time.
    EXPECT_NE(anSeen[0], anSeen[1]);
    EXPECT_NE(anSeen[1], anSeen[2]);
}

// Known records are recognised by their keys, so a second import leaves the counts as they were. A
// changed second special field is still written to an athlete who is already in the meet, and this
// test changes just that field to tell the two apart.
TEST(MeetImport, TheSameExportTwiceAddsNothingButSpecialField2) {
    CDatabase db;
    const std::string sExport = ReadFixture();
    ASSERT_EQ(Import(db, sExport), std::vector<std::string>{});
    const SCounts before = Counts(db);
    std::string sAgain = sExport;
    const size_t nAt = sAgain.find("|R1|");
    // Without this check a fixture that no longer holds the field would make replace throw
    // std::out_of_range at npos instead of failing with a clear message.
    ASSERT_NE(nAt, std::string::npos);
    sAgain.replace(nAt, 4, "|R9|");
    EXPECT_EQ(Import(db, sAgain), std::vector<std::string>{});
    EXPECT_EQ(Counts(db), before);
    EXPECT_EQ(Note(Athlete(db, 801)->m_aNoteSpecial[1]), "R9");
    EXPECT_EQ(Note(Athlete(db, 801)->m_aNoteSpecial[0]), "1");
}

// One small export: the messages it gives and what the meet holds after it.
struct SCase {
    const char* szName;
    std::string sText;
    // Compared in full, so the number, the order and the exact wording of the messages all count.
    // An empty list means that the import must say nothing.
    std::vector<std::string> aMessages;
    // Left null where the messages are all there is to check; the loop at the end tests it before
    // the call, since calling an empty std::function throws.
    std::function<void(CDatabase&)> check;
};

std::string Long(char c, size_t n) { return std::string(n, c); }

TEST(MeetImport, ExportsGiveTheirMessagesAndRecords) {
    const std::string sHeader = kHeader;
    // These building lines carry no line feed, so each case sets its own line ends. They refer to
    // one another by key: the event is 1, the team 2, and athlete 3 names team 2 in its last
    // field.
    const std::string sEvent = "E|1|Mile|1600||4||M|8|||||||||||";
    const std::string sTeam = "T|2|Club|CLB";
    const std::string sAthlete = "A|3|Al||Bo||M|||||||||||2";
    // 9006 characters in all. The import keeps 8191 of a line, so the cut falls within the run of
    // N and the "|X" at the end, which would be the abbreviation, is never seen.
    const std::string sLongLine = "T|9|" + Long('N', 9000) + "|X";
    const std::vector<SCase> aCases = {
        {"empty text", "", {"Error: Unable to read from file."}, nullptr},
        {"only line ends", "\r\n\n\r\n", {"Error: Unable to read from file."}, nullptr},
        {"version 2",
         "2|S1|77|Test Meet|Stadium|Town|ST|June 1, 2026|June 1, 2026|I\nT|2|Club\n",
         {"Error: Cannot Import Format\nPlease Upgrade to new version of Lorvane.",
          "Error: Unable to continue do to last error."},
         [](CDatabase& db) {
             EXPECT_EQ(db.m_aTeams.GetSize(), 0);
             // A refused header leaves no trace in the meet: it does not become open under the
             // name the header gave.
             EXPECT_FALSE(db.IsOpen());
         }},
        {"short header",
         "1|S1|77|Name\nT|2|Club\n",
         {"Error: Error while reading file\n\"1|S1|77|Name\"", "Error: Unable to continue do to last error."},
         [](CDatabase& db) { EXPECT_EQ(db.m_aTeams.GetSize(), 0); }},
        {"quotes and tabs are dropped, the message quotes the line as it stood",
         sHeader + "T|2\t|O'Brien \"Club\"\nD|'1'|2\n",
         {"Error: Error in Record (1)\n\"D|'1'|2\""},
         [](CDatabase& db) {
             // The tab after the 2 is dropped before the key is read, so the team is found under
             // 2. In the same way '1' in the entry line reads as 1, and the line fails for its
             // unknown event and not for a malformed number.
             ASSERT_NE(Team(db, 2), nullptr);
             EXPECT_STREQ(Team(db, 2)->m_szName, "OBrien Club");
         }},
        {"entry errors",
         sHeader + sEvent + "\n" + sTeam + "\n" + sAthlete +
             "\nD|99|3|4:40\nD|1|99|4:40\nD|1|3|4:40\nD|1|3|4:30\n",
         {"Error: Error in Record (1)\n\"D|99|3|4:40\"", "Error: Error in Record (2)\n\"D|1|99|4:40\""},
         [](CDatabase& db) {
             // The last two lines enter the same athlete in the same event. The first one counts
             // and the second is passed over without a message: 4:40 is 280 seconds, stored as
             // 2800000, and 4:30 would have been 2700000.
             ASSERT_EQ(Athlete(db, 3)->m_aEntries.GetSize(), 1);
             EXPECT_EQ(Athlete(db, 3)->m_aEntries.GetAt(0)->m_markSeed.m_nValue, 2800000);
         }},
        {"relay errors and a second relay with the same letter",
         sHeader + "E|1|4x4|4x400||8|||8|||||||||4|||\n" + sTeam + "\n" + sAthlete +
             "\nR|99|2|A\nR|1|99|A\nR|1|2|A||3:30|T|||3\nR|1|2|A||3:20\nR|1|2|B\n",
         {"Error: Error in Record (5)\n\"R|99|2|A\"", "Error: Error in Record (6)\n\"R|1|99|A\""},
         [](CDatabase& db) {
             // Five relay lines leave two teams: one names an unknown event, one an unknown team,
             // and the second A is passed over silently because this team already has an A in this
             // event. Its 3:20 is therefore not taken.
             EXPECT_EQ(db.m_aRelayTeams.GetSize(), 2);
             EXPECT_EQ(db.m_aRelayTeams.GetAt(0)->m_cLetter, 'A');
             EXPECT_EQ(db.m_aRelayTeams.GetAt(0)->m_anMembers[0], Athlete(db, 3)->m_nId);
             EXPECT_EQ(db.m_aRelayTeams.GetAt(1)->m_cLetter, 'B');
         }},
        {"records after errors are still read",
         sHeader + "D|9|9\n" + sTeam + "\n",
         {"Error: Error in Record (1)\n\"D|9|9\""},
         [](CDatabase& db) { EXPECT_NE(Team(db, 2), nullptr); }},
        {"CRLF and blank lines",
         "\r\n\n1|S1|77|Test Meet|Stadium|Town|ST|June 1, 2026|June 1, 2026|I\r\n\r\n\r\n" + sTeam + "\r\n",
         {},
         [](CDatabase& db) {
             // Blank lines are skipped before the header as well, so the header is the first line
             // with text in it. The carriage return is dropped with the line end; otherwise the
             // abbreviation below would end in one.
             EXPECT_STREQ(db.m_szState, "ST");
             EXPECT_STREQ(Team(db, 2)->m_szAbbrev, "CLB");
         }},
        {"a line of 9000 characters is cut and its rest skipped; its name is cut to the team's field",
         sHeader + sLongLine + "\n" + sTeam + "\n",
         {("Error: Text Too Long\nname cut to \"" + Long('N', 63) + "\"\n\"" + sLongLine.substr(0, 8191) + "\"")
              .substr(0, 8191)},
         [](CDatabase& db) {
             EXPECT_EQ(std::string(Team(db, 9)->m_szName), Long('N', 63));
             EXPECT_NE(Team(db, 2), nullptr);
             // The unattached team and the two of the export. The 815 characters beyond the cut
             // are skipped up to the line feed; read as a line of their own, they would give one
             // more message and could give a record.
             EXPECT_EQ(db.m_aTeams.GetSize(), 3);
         }},
        {"messages quote at most the kept part of a long line",
         sHeader + "D|1|1|" + Long('z', 9000) + "\n",
         {("Error: Error in Record (1)\n\"D|1|1|" + Long('z', 8185) + "\"").substr(0, 8191)},
         nullptr},
        {"round orders for one, two, three rounds and sectioned",
         sHeader + "E|1|A|100||4|||8|3|2|1|4|1|0||0|\nE|2|B|100||4|||8|3|2|1|4|1|0||1|\n"
                   "E|3|C|100||4|||8|3|2|1|4|1|0||2|\nE|4|D|800||4|||8|3|2|1|4|1|0||4|\n",
         {},
         [](CDatabase& db) {
             // One expected row: the event's key, the round counted from 0, then the order of the
             // heats and the order within a heat.
             struct SOrders {
                 int nKey, nRound, nOrder, nInHeat;
             };
             // Each event line carries two pairs of orders, 3 and 2 for the rounds before the
             // last, 4 and 1 for the last. An event of one round has nothing but a last round and
             // so takes 4 and 1; with three rounds, the first takes 3 and 2 and both others take 4
             // and 1.
             for (SOrders o : {SOrders{1, 0, 4, 1}, SOrders{2, 0, 3, 2}, SOrders{2, 1, 4, 1}, SOrders{3, 0, 3, 2},
                               SOrders{3, 1, 4, 1}, SOrders{3, 2, 4, 1}, SOrders{4, 0, 3, 2}, SOrders{4, 1, 4, 1}}) {
                 EXPECT_EQ(Round(Event(db, o.nKey), o.nRound)->m_nHeatOrder, o.nOrder) << o.nKey << "/" << o.nRound;
                 EXPECT_EQ(Round(Event(db, o.nKey), o.nRound)->m_nInHeatOrder, o.nInHeat) << o.nKey;
             }
             EXPECT_EQ(Event(db, 1)->m_nRounds, 1);
             EXPECT_EQ(Event(db, 3)->m_nRounds, 3);
             // The number near the end of the line picks the rounds: 0, 1 and 2 give one, two and
             // three. 4 does not give five: it gives two rounds and adds the sectioned flag to the
             // type.
             EXPECT_EQ(Event(db, 4)->m_nRounds, 2);
             EXPECT_EQ(Event(db, 4)->m_nType, ET_RUNNING | ET_SECTIONED);
             EXPECT_EQ(Round(Event(db, 1), 0)->m_nMaxFast, 1);
         }},
        {"qualifying doubles toward round 1 and saturates",
         sHeader +
             "E|1|A|100||4|||8||||||3||3|\nE|2|B|100||4|||8||||||2000000000||3|\nE|3|C|LJ||0|||8||||||0||1|\n"
             "E|4|D|100||4|||8||||||-5||1|\nE|5|E|100||4|||8||||||||9|\n",
         {},
         [](CDatabase& db) {
             EXPECT_EQ(Event(db, 1)->m_nRounds, 4);
             // The number in the export belongs to the last round, and each round before it lets
             // through twice as many: 3, then 6, then 12. The first round gets 0, as nobody
             // qualifies into it.
             EXPECT_EQ(Round(Event(db, 1), 3)->m_nQualify, 3);
             EXPECT_EQ(Round(Event(db, 1), 2)->m_nQualify, 6);
             EXPECT_EQ(Round(Event(db, 1), 1)->m_nQualify, 12);
             EXPECT_EQ(Round(Event(db, 1), 0)->m_nQualify, 0);
             // Twice 2000000000 is 4000000000, more than an int holds, so round 2 stops at
             // INT_MAX. Round 1 doubles a value that is already at the limit and must stay there,
             // not wrap to a negative number.
             EXPECT_EQ(Round(Event(db, 2), 1)->m_nQualify, INT_MAX);
             EXPECT_EQ(Round(Event(db, 2), 2)->m_nQualify, INT_MAX);
             EXPECT_EQ(Round(Event(db, 3), 1)->m_nQualify, 8);  // a field event's default
             // The export says -5 here. Zero and negative numbers both count as not given, and the
             // default for the kind of event takes their place.
             EXPECT_EQ(Round(Event(db, 4), 1)->m_nQualify, 1);  // a running event's default
             EXPECT_EQ(Event(db, 5)->m_nRounds, 1);             // an unknown scheme
         }},
        {"relay legs held to 0..8, lanes to 0..999, gender letters",
         sHeader + "E|1|A|4x1||8||b|-3|||||||||40|\nE|2|B|4x1||8||g|8|||||||||-2|\nE|3|C|100||4||X|8\n"
                   "E|4|D|100||4||b|2000000000\n",
         {},
         [](CDatabase& db) {
             // The export asks for 40 legs and -3 lanes. Both are brought to the nearest allowed
             // value without a message. The leg count must stay in range because other code steps
             // through a relay team's members by it.
             EXPECT_EQ(Event(db, 1)->m_nRelayLegs, 8);
             EXPECT_EQ(Event(db, 1)->m_nLanes, 0);
             EXPECT_EQ(Event(db, 1)->m_nGender, 2);
             EXPECT_EQ(Event(db, 2)->m_nRelayLegs, 0);
             EXPECT_EQ(Event(db, 2)->m_nGender, 1);
             EXPECT_EQ(Event(db, 3)->m_nGender, 0);
             EXPECT_EQ(Event(db, 1)->m_nNonScoring, 1);
             EXPECT_EQ(Event(db, 3)->m_nLanes, 8);
             // Two billion lanes fit an int, so the number is read whole and held to the limit
             // afterwards.
             EXPECT_EQ(Event(db, 4)->m_nLanes, counts::kMaxPositions);
         }},
        {"a relay reads no more legs than its event has",
         sHeader + "E|1|R|4x1||8|||8|||||||||2\n" + sTeam + "\n" + sAthlete +
             "\nA|4|Cy||Do||M|||||||||||2\nR|1|2|A||||||3|4|3|3\n",
         {},
         [](CDatabase& db) {
             const CRelayTeam* pRelay = db.m_aRelayTeams.GetAt(0);
             // The line lists four legs, 3, 4, 3 and 3, but the event has two. The second is taken
             // and the third slot stays 0, the value of an empty leg.
             EXPECT_EQ(pRelay->m_anMembers[1], Athlete(db, 4)->m_nId);
             EXPECT_EQ(pRelay->m_anMembers[2], 0);
         }},
        {"indoor and unknown combined codes",
         sHeader + "E|1|Hep|IHEP||16||F|8|||||||||||1\nE|2|Tri|TRI||16||F|8||||||||1|||1\n",
         {},
         [](CDatabase& db) {
             CEvent* pIhep = Event(db, 1);
             // The code alone gives the seven parts, from the 60 to the 1000. This is asserted
             // because the loop and the lookups below reach up to round index 6.
             ASSERT_EQ(pIhep->m_nRounds, 7);
             EXPECT_STREQ(Round(pIhep, 0)->m_szPartCode, "60");
             EXPECT_EQ(Note(Round(pIhep, 6)->m_noteName), "1000 Meters");
             for (int r = 0; r < 7; ++r) EXPECT_FALSE(Round(pIhep, r)->IsPartWind()) << r;
             EXPECT_EQ(Round(pIhep, 5)->m_nPartType, ET_VERTICAL);
             EXPECT_EQ(Event(db, 2)->m_nRounds, 2);  // the scheme's rounds
             EXPECT_EQ(Event(db, 2)->m_nWind, 0);
         }},
        {"an athlete whose team key is unknown is unattached; a birth date against the header's first day",
         sHeader + "A|3|Al||Bo||f|06/02/2010|40|||||||||77\nA|4|Cy||Do||M|13/45/2010|12\n",
         {},
         [](CDatabase& db) {
             EXPECT_EQ(Athlete(db, 3)->m_nTeamId, 0);
             EXPECT_EQ(Athlete(db, 3)->m_nGender, 1);
             // Born June 2, 2010, the athlete turns 16 on the second of June, one day after the
             // meet's first day, so the age is 15. The 40 in the age field is ignored because the
             // birth date is valid. The other athlete's month 13 is not, so there the field's 12
             // stands.
             EXPECT_EQ(Athlete(db, 3)->m_nAge, 15);
             EXPECT_EQ(Athlete(db, 4)->m_nAge, 12);
             EXPECT_EQ(Athlete(db, 4)->m_nGender, 2);
         }},
        {"round numbers beyond the meet's ids count as none",
         sHeader + "E|1|A|100||4|||8|||||||||||||||||2147483647\nE|2|B|100||4|||8|||||||||||||||||40\nE|3|C|"
                   "100||4\n",
         {},
         [](CDatabase& db) {
             // Numbers are given out as the events come. The first event's 2147483647 is the
             // largest int, with no room for a number above it, so it is ignored and the round
             // gets 1. The second keeps its 40, and the third, which brings none, gets the next
             // one, 41.
             EXPECT_EQ(Round(Event(db, 1), 0)->m_nRoundId, 1);
             EXPECT_EQ(Round(Event(db, 2), 0)->m_nRoundId, 40);
             EXPECT_EQ(Round(Event(db, 3), 0)->m_nRoundId, 41);
         }},
        {"a surname of 53 characters is cut to 31, and the message says to what",
         sHeader + "A|3|Al||" + Long('S', 53) + "||M|||||||||||2\n",
         {"Error: Text Too Long\nlast name cut to \"" + Long('S', 31) + "\"\n\"A|3|Al||" + Long('S', 53) +
          "||M|||||||||||2\""},
         [](CDatabase& db) { EXPECT_EQ(std::string(Athlete(db, 3)->m_szLastName), Long('S', 31)); }},
        {"a UTF-8 name is cut before the character that does not fit whole",
         sHeader + "A|3|" + Long('x', 29) + "\xC3\xA9\xC3\xA9||Bo||M\nA|4|" + Long('y', 30) + "\xE2\x80\x93||Do||M\n",
         {"Error: Text Too Long\nfirst name cut to \"" + Long('x', 29) + "\xC3\xA9\"\n\"A|3|" + Long('x', 29) +
              "\xC3\xA9\xC3\xA9||Bo||M\"",
          "Error: Text Too Long\nfirst name cut to \"" + Long('y', 30) + "\"\n\"A|4|" + Long('y', 30) +
              "\xE2\x80\x93||Do||M\""},
         [](CDatabase& db) {
             // The field holds 31 bytes. Twenty-nine letters and one two-byte character fill it
             // exactly, and the second such character is dropped.
             EXPECT_EQ(std::string(Athlete(db, 3)->m_szFirstName), Long('x', 29) + "\xC3\xA9");
             // Thirty letters leave one byte free, but the next character needs three. It is left
             // out whole, so the name ends at 30 bytes and stays valid UTF-8.
             EXPECT_EQ(std::string(Athlete(db, 4)->m_szFirstName), Long('y', 30));
         }},
        {"every text of a record that is cut is named in its one message",
         sHeader + "T|2|" + Long('T', 70) + "|ABBREVIATE|Springfield||Oregonian\n",
         {"Error: Text Too Long\nname cut to \"" + Long('T', 63) +
          "\"\nabbreviation cut to \"ABBREVI\"\nstate cut to \"Oregoni\"\n\"T|2|" + Long('T', 70) +
          "|ABBREVIATE|Springfield||Oregonian\""},
         [](CDatabase& db) {
             // The limits are counted in bytes without the closing zero: 63 for the name, 7 each
             // for abbreviation and state. The city fits and is therefore not named in the
             // message.
             EXPECT_EQ(std::string(Team(db, 2)->m_szName), Long('T', 63));
             EXPECT_STREQ(Team(db, 2)->m_szAbbrev, "ABBREVI");
             EXPECT_STREQ(Team(db, 2)->m_szCity, "Springfield");
         }},
        {"a header whose meet name is longer than the meet holds",
         "1|S1|77|" + Long('M', 130) + "|Stadium|Town|ST|June 1, 2026|June 1, 2026|I||0\n" + sTeam + "\n",
         {"Error: Text Too Long\nmeet name cut to \"" + Long('M', 127) + "\"\n\"1|S1|77|" + Long('M', 130) +
          "|Stadium|Town|ST|June 1, 2026|June 1, 2026|I||0\""},
         [](CDatabase& db) {
             EXPECT_EQ(std::string(db.m_szName), Long('M', 127));
             // A text that had to be cut is only reported. Unlike a wrong version or a short
             // header, it does not stop the records after it from being read.
             EXPECT_NE(Team(db, 2), nullptr);
         }},
        {"divisions refused by name, and a known key passed over",
         sHeader + "V|1|-Open|0|99\nV|2||0|99\nV|3|Open|0|99\nV|3|Again|0|99\n",
         {},
         [](CDatabase& db) {
             // Of four lines one division stays: a name that starts with a hyphen and an empty
             // name are refused, and the second line with key 3 is passed over, so the name
             // remains "Open". None of this gives a message.
             ASSERT_EQ(db.m_aDivisions.GetSize(), 1);
             EXPECT_EQ(Note(db.m_aDivisions.GetAt(0)->m_noteName), "Open");
         }},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szName);
        // A new meet for every case, so no record or id carries over and the cases can be put in
        // any order.
        CDatabase db;
        EXPECT_EQ(Import(db, c.sText), c.aMessages);
        if (c.check) c.check(db);
    }
}

TEST(MeetImport, TheHeaderMustNameTheOpenMeet) {
    struct SMeetCase {
        const char* szSiteId;
        const char* szNumber;
        bool bMatches;
    };
    // A meet with neither site id nor number takes those of the export. One that holds either must
    // agree with the header: a wrong site is enough to refuse it, and so is a wrong number beside
    // an empty site. Letter case counts, so "s1" is not "S1".
    for (SMeetCase c : {SMeetCase{"", "", true}, SMeetCase{"S1", "77", true}, SMeetCase{"S2", "", false},
                        SMeetCase{"", "78", false}, SMeetCase{"s1", "77", false}}) {
        SCOPED_TRACE(std::string(c.szSiteId) + "/" + c.szNumber);
        CDatabase db;
        // The name differs from the header's on purpose: after a refused import it must still read
        // "Open Meet", which shows that no part of the header was written.
        CopyFixedText(db.m_szName, "Open Meet", sizeof db.m_szName);
        CopyFixedText(db.m_szSiteId, c.szSiteId, sizeof db.m_szSiteId);
        CopyFixedText(db.m_szMeetNumber, c.szNumber, sizeof db.m_szMeetNumber);
        db.m_dtAgeDate = CDateTime(2025, 1, 1);
        const std::vector<std::string> aMessages = Import(db, std::string(kHeader) + "T|2|Club\n");
        if (c.bMatches) {
            EXPECT_EQ(aMessages, std::vector<std::string>{});
            EXPECT_STREQ(db.m_szSiteId, "S1");
            EXPECT_STREQ(db.m_szMeetNumber, "77");
            EXPECT_EQ(db.m_dtAgeDate, CDateTime(2025, 1, 1));  // a set age date stays
            EXPECT_NE(Team(db, 2), nullptr);
        } else {
            EXPECT_EQ(aMessages, (std::vector<std::string>{"Error: Meet information does not match.",
                                                            "Error: Unable to continue do to last error."}));
            EXPECT_STREQ(db.m_szName, "Open Meet");
            EXPECT_EQ(db.m_aTeams.GetSize(), 0);
        }
    }
}

// An export cut short changes nothing: what is missing may be anything.  The
// lines that could not be read are listed, then the line where it ends and
// how much was read before it.
TEST(MeetImport, AnExportCutShortChangesNothing) {
    const std::string sHeader = kHeader;
    const std::string sRecords = "T|2|Club|CLB\nA|3|Al||Bo||M|||||||||||2\n";
    const std::string sRead =
        "Error: Nothing was imported. Read: the header and 2 records; stopped at line 4 (record 3).";
    struct SCutCase {
        const char* szName;
        std::string sText;
        std::vector<std::string> aMessages;
    };
    // A line counts as whole only with its line feed. Even "D|1|3|4:40" with all its fields is
    // refused without one, since 4:40 might have gone on as 4:40.5. In messages a byte that cannot
    // be shown, such as the carriage return or the zero byte, stands as a question mark.
    const std::vector<SCutCase> aCases = {
        {"cut inside a record",
         sHeader + sRecords + "A|4|Cy|",
         {"Error: Record Cut Short\n\"A|4|Cy|\"", sRead}},
        {"cut at a record's end, before its line feed",
         sHeader + sRecords + "D|1|3|4:40",
         {"Error: Record Cut Short\n\"D|1|3|4:40\"", sRead}},
        {"cut after the carriage return of a line end",
         sHeader + sRecords + "D|1|3|4:40\r",
         {"Error: Record Cut Short\n\"D|1|3|4:40?\"", sRead}},
        {"cut inside the header",
         "1|S1|77|Test",
         {"Error: Record Cut Short\n\"1|S1|77|Test\"",
          "Error: Nothing was imported. Stopped at line 1, the header."}},
        {"a damaged header",
         std::string("1|S1|77|Te") + '\0' + "st|Stadium|Town|ST|June 1, 2026|June 1, 2026|I||0\n" + sRecords,
         {"Error: Damaged Record\n\"1|S1|77|Te?st|Stadium|Town|ST|June 1, 2026|June 1, 2026|I||0\"",
          "Error: Nothing was imported. Stopped at line 1, the header."}},
        {"cut short after lines that could not be read",
         sHeader + "TT|2|Club\n" + sRecords + "X|9\nA|4|Cy|",
         {"Error: Incorrect Type-Length\n\"TT|2|Club\"", "Error: Invalid Record\n\"X|9\"",
          "Error: Record Cut Short\n\"A|4|Cy|\"",
          "Error: Nothing was imported. Read: the header and 4 records; stopped at line 6 (record 5)."}},
    };
    for (const SCutCase& c : aCases) {
        SCOPED_TRACE(c.szName);
        CDatabase db;
        EXPECT_EQ(Import(db, c.sText), c.aMessages);
        EXPECT_FALSE(db.IsOpen());
        EXPECT_EQ(Counts(db), (SCounts{0, 0, 0, 0, 0, 0}));
        // Not even an id was used up, nor was the unattached team made, so a later import of the
        // whole export starts from the same state as if this one had never run.
        EXPECT_EQ(db.m_nMaxId, 0);
    }

    // A transfer that ended early, here at a line end: nothing in the text
    // tells, but the transfer did.
    const std::string sText = sHeader + sRecords;
    // Both lengths end just after a line feed, so the text looks whole; the false passed to Read
    // says that the transfer was not. The message then quotes the last line that arrived: the
    // athlete with the full text, the header with the shorter one.
    for (size_t nCut : {sText.size(), sHeader.size()}) {
        CMeetExport meetExport(CMeet::kDefaultTimeEntryMode);
        EXPECT_EQ(meetExport.Read(sText.data(), nCut, false), EExportRead::kRefused);
        if (nCut == sHeader.size())
            EXPECT_EQ(meetExport.ReadMessages(),
                      (std::vector<std::string>{
                          "Error: Export Cut Short\n\"" + sHeader.substr(0, sHeader.size() - 1) + "\"",
                          "Error: Nothing was imported. Read: the header and 0 records; the "
                          "export ends early, after line 1."}));
        else
            EXPECT_EQ(
                meetExport.ReadMessages(),
                (std::vector<std::string>{"Error: Export Cut Short\n\"A|3|Al||Bo||M|||||||||||2\"",
                                          "Error: Nothing was imported. Read: the header and 2 records; the "
                                          "export ends early, after line 3."}));
    }
    CMeetExport nothing(CMeet::kDefaultTimeEntryMode);
    EXPECT_EQ(nothing.Read("", 0, false), EExportRead::kRefused);
    EXPECT_EQ(nothing.ReadMessages(),
              (std::vector<std::string>{"Error: Export Cut Short\n\"\"",
                                        "Error: Nothing was imported. The export ends early, "
                                        "before its header."}));

    // A meet that holds records already keeps them all as they were.
    CDatabase db;
    ASSERT_EQ(Import(db, ReadFixture()), std::vector<std::string>{});
    const SCounts before = Counts(db);
    const std::string sFixture = ReadFixture();
    // The fixture imports without a message, so it ends in a line feed. That one is taken off and
    // put back before the new team, whose own line has none. The two messages are the cut line and
    // the closing line saying that nothing was imported.
    EXPECT_EQ(Import(db, sFixture.substr(0, sFixture.size() - 1) + "\nT|9|New Club|NEW").size(), 2u);
    EXPECT_EQ(Counts(db), before);
    EXPECT_EQ(Team(db, 9), nullptr);
}

// A whole export whose lines cannot all be read: every such line is listed
// as it stood, in the order of the text, and every other record is taken.
TEST(MeetImport, UnreadableLinesAreListedAndTheRestImported) {
    // The piece with the zero byte is built with its length, 9, since a plain C string would end
    // at that byte. The carriage return inside the line of team 7 does not end the line: teams 7
    // and 8 are one damaged line, not two records.
    const std::string sText = std::string(kHeader) +
                              "T|2|Club|CLB\n" +
                              std::string("T|5|Cl\0b\n", 9) +
                              "A|3|Al||Bo||M|||||||||||2\n"
                              "T|6|Cl\x1b[0mb\n"
                              "T|7|Cl\rT|8|Ub\n"
                              "A|3x|Al\n"
                              "D|1|Bo|4:40\n"
                              "TT|2|Club\n"
                              "|2|Club\n"
                              "X|'2'|Club\n"
                              "<html>\n"
                              "E|1|Mile|1600||4||M|8\n"
                              "D|1|3|4:40\n";
    // The reasons follow from how far a line gets: a type that is not one character long, a type
    // that is unknown, then control characters or letters where a number belongs. The entry line
    // with "Bo" for an athlete key is damaged in that last sense.
    const std::vector<std::string> aExpected = {
        "Error: Damaged Record\n\"T|5|Cl?b\"",
        "Error: Damaged Record\n\"T|6|Cl?[0mb\"",
        "Error: Damaged Record\n\"T|7|Cl?T|8|Ub\"",
        "Error: Damaged Record\n\"A|3x|Al\"",
        "Error: Damaged Record\n\"D|1|Bo|4:40\"",
        "Error: Incorrect Type-Length\n\"TT|2|Club\"",
        "Error: Incorrect Type-Length\n\"|2|Club\"",
        "Error: Invalid Record\n\"X|'2'|Club\"",
        "Error: Incorrect Type-Length\n\"<html>\"",
    };
    CMeetExport meetExport(CMeet::kDefaultTimeEntryMode);
    ASSERT_EQ(meetExport.Read(sText.data(), sText.size()), EExportRead::kReady);
    // Lines that cannot be read do not make Read fail. They are kept and reported by Apply, in
    // order with the errors that only show against a meet. ReadMessages speaks when nothing can be
    // imported at all.
    EXPECT_EQ(meetExport.ReadMessages(), std::vector<std::string>{});
    CDatabase db;
    CLock lock;
    CMessageList aMessages;
    ASSERT_TRUE(meetExport.Apply(aMessages, &db, &lock));
    std::vector<std::string> aSeen;
    for (int i = 0; i < aMessages.GetSize(); ++i) aSeen.push_back(aMessages.GetAt(i)->GetText(&lock));
    EXPECT_EQ(aSeen, aExpected);
    // The club, the athlete, the event and the entry. The unattached team is made along the way
    // and is not a record of the export, so it is not counted here although Counts below sees two
    // teams.
    EXPECT_EQ(meetExport.Counts().nImported, 4);
    EXPECT_EQ(meetExport.Counts().nSkipped, 9);
    EXPECT_EQ(meetExport.Counts().nKnown, 0);
    EXPECT_EQ(ImportSummary(meetExport.Counts()), "4 records imported, 9 skipped.");
    // The unattached team, the club; the athlete with the mile.
    EXPECT_EQ(Counts(db), (SCounts{1, 2, 1, 0, 0, 1}));
    ASSERT_NE(Athlete(db, 3), nullptr);
    EXPECT_EQ(Athlete(db, 3)->m_nTeamId, Team(db, 2)->m_nId);
    EXPECT_EQ(Team(db, 5), nullptr);

    // Read again, everything is in the meet already.
    EXPECT_EQ(Import(db, sText), aExpected);
    CMeetExport again(CMeet::kDefaultTimeEntryMode);
    ASSERT_EQ(again.Read(sText.data(), sText.size()), EExportRead::kReady);
    CMessageList aAgain;
    ASSERT_TRUE(again.Apply(aAgain, &db, &lock));
    EXPECT_EQ(ImportSummary(again.Counts()), "0 records imported, 9 skipped, 4 already in the meet.");
}

// A record that refers to one whose line could not be read is passed over
// with it, named with the key it lacks: no entry, relay team or athlete is
// left pointing at nothing or in the unattached team by mistake.  Once the
// export is mended, importing it again brings every record in whole.
TEST(MeetImport, RecordsOfAnUnreadableRecordArePassedOverWithIt) {
    // Builds the same export damaged or whole: szBad goes into the lines of event 3, team 4 and
    // athlete 5 and nowhere else. With a control character those three lines cannot be read; with
    // an empty string they can.
    const auto exportText = [](const char* szBad) {
        return std::string(kHeader) +
               "E|1|Mile|1600||4||M|8\n"
               "E|2|4x4|4x400||8|||8|||||||||4|||\n"
               "E|3|Hurdles" + szBad + "|110H||4||M|8\n"
               "T|2|Club|CLB\n"
               "T|4|Bad" + szBad + "Club|BAD\n"
               "A|3|Al||Bo||M|||||||||||2\n"
               "A|5|Cy||Do" + szBad + "||M|||||||||||2\n"
               "A|6|Ed||Fa||M|||||||||||4\n"
               "A|7|Gil||Ho||M|||||||||||99\n"
               "D|1|3|4:40\n"
               "D|1|5|4:41\n"
               "D|1|6|4:42\n"
               "D|3|3|15.0\n"
               "D|1|99|4:40\n"
               "R|2|2|A||3:30|T|||3|5\n"
               "R|2|4|A||3:31|T|||6\n"
               "R|2|2|B||3:40|T|||3|7\n";
    };
    const std::string sDamaged = exportText("\x01");
    CDatabase db;
    // The loss is passed on: team 4 is unreadable, so athlete 6 is left out, and so is the entry
    // of athlete 6. Relay team A of the club falls as a whole for one unreadable leg. Key 99 is
    // different: no line of the export has it, so it stays an ordinary record error.
    EXPECT_EQ(Import(db, sDamaged),
              (std::vector<std::string>{
                  "Error: Damaged Record\n\"E|3|Hurdles?|110H||4||M|8\"",
                  "Error: Damaged Record\n\"T|4|Bad?Club|BAD\"",
                  "Error: Damaged Record\n\"A|5|Cy||Do?||M|||||||||||2\"",
                  "Error: Not Imported: Team 4 Was Unreadable\n\"A|6|Ed||Fa||M|||||||||||4\"",
                  "Error: Not Imported: Athlete 5 Was Unreadable\n\"D|1|5|4:41\"",
                  "Error: Not Imported: Athlete 6 Was Unreadable\n\"D|1|6|4:42\"",
                  "Error: Not Imported: Event 3 Was Unreadable\n\"D|3|3|15.0\"",
                  "Error: Error in Record (2)\n\"D|1|99|4:40\"",
                  "Error: Not Imported: Athlete 5 Was Unreadable\n\"R|2|2|A||3:30|T|||3|5\"",
                  "Error: Not Imported: Team 4 Was Unreadable\n\"R|2|4|A||3:31|T|||6\"",
              }));
    CLock lock;
    EXPECT_EQ(Athlete(db, 6), nullptr);
    EXPECT_EQ(Athlete(db, 7)->m_nTeamId, 0);  // a team key the export never had: unattached
    // Only B is left. One A has athlete 5 as a leg and the other belongs to team 4, while both
    // legs of B, athletes 3 and 7, were read.
    ASSERT_EQ(db.m_aRelayTeams.GetSize(), 1);
    EXPECT_EQ(db.m_aRelayTeams.GetAt(0)->m_cLetter, 'B');
    // Every id a record holds is a record of the meet.
    for (int i = 0; i < db.m_aAthletes.GetSize(); ++i) {
        const CAthlete* pAthlete = db.m_aAthletes.GetAt(i);
        // This holds for athlete 7 too, whose team id 0 is the unattached team, a real record of
        // the meet.
        EXPECT_NE(db.GetTeam(pAthlete->m_nTeamId, &lock), nullptr);
        for (int e = 0; e < pAthlete->m_aEntries.GetSize(); ++e)
            EXPECT_NE(db.GetEvent(pAthlete->m_aEntries.GetAt(e)->m_nEventId, &lock), nullptr);
    }
    for (int i = 0; i < db.m_aRelayTeams.GetSize(); ++i)
        for (int nMember : db.m_aRelayTeams.GetAt(i)->m_anMembers)
            EXPECT_TRUE(nMember == 0 || db.GetAthlete(nMember, &lock) != nullptr) << nMember;

    // The mended export brings the rest.
    EXPECT_EQ(Import(db, exportText("")), std::vector<std::string>{"Error: Error in Record (2)\n\"D|1|99|4:40\""});
    EXPECT_EQ(Athlete(db, 6)->m_nTeamId, Team(db, 4)->m_nId);
    EXPECT_EQ(Athlete(db, 5)->m_aEntries.GetSize(), 1);
    EXPECT_EQ(Athlete(db, 6)->m_aEntries.GetSize(), 1);
    EXPECT_EQ(Athlete(db, 3)->m_aEntries.GetSize(), 2);
    ASSERT_EQ(db.m_aRelayTeams.GetSize(), 3);
    // Looked up by its letter and not by position, because B was stored by the first import and so
    // stands before it.
    const CRelayTeam* pRelay = db.FindRelayTeam(Event(db, 2)->m_nId, -1, Team(db, 2)->m_nId, 'A', &lock);
    ASSERT_NE(pRelay, nullptr);
    EXPECT_EQ(pRelay->m_anMembers[1], Athlete(db, 5)->m_nId);
}

// Reading builds the records without the meet lock: it runs to its end while
// another thread holds the lock.
TEST(MeetImport, ReadingTakesNoMeetLock) {
    const std::string sText = ReadFixture();
    CMeetExport meetExport(CMeet::kDefaultTimeEntryMode);
    // Declared before the lock is taken. The future of std::async waits for its task when
    // destroyed; inside the block it would be destroyed while the lock is still held, and a Read
    // that wanted the lock would then hang the test for good.
    std::future<EExportRead> read;
    bool bReadWhileHeld = false;
    {
        CLock held;
        // The launch policy forces a second thread. With the default policy the call might be put
        // off until get, and wait_for would report it as deferred, never as ready.
        read = std::async(std::launch::async, [&] { return meetExport.Read(sText.data(), sText.size()); });
        // A bounded wait turns a Read that needs the lock into a failed check after 30 seconds.
        // The result is fetched only after the block, when the lock is free and even such a Read
        // can finish.
        bReadWhileHeld = read.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    }
    EXPECT_TRUE(bReadWhileHeld);
    EXPECT_EQ(read.get(), EExportRead::kReady);
    CDatabase db;
    CLock lock;
    CMessageList aMessages;
    EXPECT_TRUE(meetExport.Apply(aMessages, &db, &lock));
    EXPECT_EQ(aMessages.GetSize(), 0);
    // Every athlete and entry of the export, each line one record.
    const auto lines = [&sText](const char* szKind) {
        int nLines = 0;
        for (size_t at = sText.find(szKind); at != std::string::npos; at = sText.find(szKind, at + 1)) ++nLines;
        return nLines;
    };
    EXPECT_EQ(db.m_aAthletes.GetSize(), lines("\nA|"));
    // EntriesAdded counts the entries of athletes alone: relay teams bring seeds too, but their
    // lines are not among those counted here.
    EXPECT_EQ(meetExport.EntriesAdded(), lines("\nD|"));
}

// A stop asked for while reading ends it; nothing is applied.
TEST(MeetImport, AStopEndsTheReading) {
    const std::string sText = ReadFixture();
    CMeetExport meetExport(CMeet::kDefaultTimeEntryMode);
    // The third argument says that the transfer was complete, so the stop is the one reason not to
    // finish. The callback answers true from its first call on.
    EXPECT_EQ(meetExport.Read(sText.data(), sText.size(), true, [] { return true; }), EExportRead::kStopped);
    EXPECT_EQ(meetExport.ReadMessages(),
              std::vector<std::string>{"Error: The program is stopping: nothing was imported."});
    CDatabase db;
    CLock lock;
    CMessageList aMessages;
    // Apply refuses an export whose reading did not end in kReady, so a caller that overlooks the
    // result of Read still cannot import part of it.
    EXPECT_FALSE(meetExport.Apply(aMessages, &db, &lock));
    EXPECT_EQ(Counts(db), (SCounts{0, 0, 0, 0, 0, 0}));
}

// The lookups by name give what the meet's own lookups give, and a record
// that finds nothing finds nothing again without a new record each time.
TEST(MeetImport, NamesAreLookedUpAsTheMeetLooksThemUp) {
    const std::string sLongTeam = Long('L', 70);
    // Athletes 3 and 4 name their team by a text of 70 characters, with key 0. Athletes 5 and 6
    // share a division name that starts with a hyphen, which the meet refuses. Of the three relay
    // lines, the first two bring no letter and the last asks for one already given out.
    const std::string sText = std::string(kHeader) + "V|1|9|14|15\n" + "A|3|Al||Bo|Fr|M|||||||||||0|" +
                              sLongTeam + "\n" + "A|4|Cy||Do|fr|M|||||||||||0|" + sLongTeam + "\n" +
                              "A|5|Di||Ed|-none|M|||||||||||0|unattached\n" +
                              "A|6|Ed||Fu|-none|M|||||||||||0|UNATTACHED\n" +
                              "E|10|4x1|4x100||8|||8|||||||||4\nT|11|Club\nR|10|11\nR|10|11\nR|10|11|A\n";
    CDatabase db;
    // Each athlete that names it is told of the cut.
    const std::string sCut = "Error: Text Too Long\nteam name cut to \"" + Long('L', 63) + "\"\n\"";
    EXPECT_EQ(Import(db, sText),
              (std::vector<std::string>{sCut + "A|3|Al||Bo|Fr|M|||||||||||0|" + sLongTeam + "\"",
                                        sCut + "A|4|Cy||Do|fr|M|||||||||||0|" + sLongTeam + "\""}));
    CLock lock;
    // "Fr" in any case is the division "9".
    EXPECT_EQ(Athlete(db, 3)->m_nDivisionId, db.FindDivisionByKey(1, &lock)->m_nId);
    EXPECT_EQ(Athlete(db, 4)->m_nDivisionId, db.FindDivisionByKey(1, &lock)->m_nId);
    // A name the meet refuses gives no division, however often.
    EXPECT_EQ(Athlete(db, 5)->m_nDivisionId, 0);
    // Still just the division of the V line: neither "Fr" nor the refused name added another.
    EXPECT_EQ(db.m_aDivisions.GetSize(), 1);
    // One team for a name longer than a team's name holds.
    EXPECT_EQ(Athlete(db, 3)->m_nTeamId, Athlete(db, 4)->m_nTeamId);
    // The name is cut to 63 characters before it is looked up. A search with all 70 would not
    // match the stored name, and the second athlete would get a team of its own.
    EXPECT_EQ(std::string(db.GetTeam(Athlete(db, 3)->m_nTeamId, &lock)->m_szName), Long('L', 63));
    // Team names without regard to case: the unattached team.
    EXPECT_EQ(Athlete(db, 5)->m_nTeamId, 0);
    EXPECT_EQ(Athlete(db, 6)->m_nTeamId, 0);
    // The unattached team, the one made from the long name, and Club.
    EXPECT_EQ(db.m_aTeams.GetSize(), 3);
    // Relay teams without a letter take the next one; a letter the team has
    // already is passed over.
    ASSERT_EQ(db.m_aRelayTeams.GetSize(), 2);
    EXPECT_EQ(db.m_aRelayTeams.GetAt(0)->m_cLetter, 'A');
    EXPECT_EQ(db.m_aRelayTeams.GetAt(1)->m_cLetter, 'B');
}

TEST(MeetImport, StripTabsAndQuotesRemovesOnlyThem) {
    // A local array, so that the function has a buffer it may write to. The tabs stand at both
    // ends and the quotes of both kinds inside; the bar must stay, as it separates the fields.
    char szLine[] = "\t'a\"b'|c\t";
    EXPECT_STREQ(StripTabsAndQuotes(szLine), "ab|c");
}

}  // namespace
