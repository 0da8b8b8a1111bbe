// The services that the setup, registration, results, report and timing
// pages use of the meet core, the web layer and the meet operations, under
// the names those pages call them by: one call of every name (so a rename
// breaks this build first), the record fields at their file offsets, and
// the rules where two callers once disagreed (null sort context, heat
// numbers of an empty round, refused division names, a timed-out lock, a
// typed final against the timing reader, terminated texts).
#include <gtest/gtest.h>

#include <cstddef>
#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/serverapp.h"
#include "archive/zipwriter.h"
#include "core/comparators.h"
#include "core/database.h"
#include "core/datetime.h"
#include "core/dbqueryfixture.h"
#include "core/mark.h"
#include "core/textutil.h"
#include "core/vocabulary.h"
#include "links/lynx_link.h"
#include "links/lynx_result_files.h"
#include "links/scoreboard.h"
#include "pages/operations/enterresults.h"
#include "pages/operations/eventdata.h"
#include "pages/operations/eventlist.h"
#include "pages/operations/grid_entry.h"
#include "pages/operations/judges_places.h"

#include "platform/socket.h"
#include "reports/team_scores_data.h"
#include "rules/combinedstandings.h"
#include "rules/combineevents.h"
#include "rules/placing.h"
#include "rules/roundscoring.h"
#include "rules/teamstandings.h"
#include "tempfolder.h"
#include "web/appservices.h"
#include "web/dispatcher.h"
#include "web/htmlhelper.h"
#include "web/httpclient.h"
#include "web/settings.h"
#include "web/webbuffer.h"
#include "web/webparams.h"
#include "web/webserver.h"

// ---- Fields at the offsets the meet file gives them ------------------------
static_assert(offsetof(SMeetImage, m_szSiteId) == 256);
// Each offset fixes the room of what lies before it: 272 less 256 leaves 16 bytes for the site id.
// A field added, widened or moved shifts those behind it and stops the build here, before a meet
// file can be misread.
static_assert(offsetof(SMeetImage, m_szMeetNumber) == 272);
static_assert(offsetof(SMeetImage, m_szCity) == 288);
static_assert(offsetof(SMeetImage, m_szState) == 320);
static_assert(offsetof(SMeetImage, m_aSlotSpecialLabels) == 388);
static_assert(offsetof(SMeetImage, m_nTimeEntryMode) == 2304);
static_assert(offsetof(SMeetImage, m_slotPrinter) == 2308);
static_assert(offsetof(SMeetImage, m_nDivisionType) == 2924);
static_assert(offsetof(SMeetImage, m_nVenueKind) == 2956);
static_assert(offsetof(SMeetImage, m_nUseRelayPoints) == 3560);
static_assert(offsetof(SMeetImage, m_nMeetCodeNumber) == 3568);
static_assert(offsetof(SMeetImage, m_szMeetCode) == 3572);
// The size is pinned along with the offset, because a cost block that grew would keep its own
// offset and push whatever follows byte 3616 (3588 + 28).
static_assert(offsetof(SMeetImage, m_teamCost) == 3588 && sizeof(CTeamCostSettings) == 28);
// Written as a position in the whole image less 7016, where the tail begins, so 7104 becomes 88
// within SDatabaseTail. Keep both numbers when editing, so the whole-image position stays
// readable.
static_assert(offsetof(SDatabaseTail, m_nRoundCounter) == 7104 - 7016);
static_assert(offsetof(SDatabaseTail, m_slotBibRanges) == 7128 - 7016);
static_assert(offsetof(SEventImage, m_nMeasure) == 108);
static_assert(offsetof(SRoundImage, m_nRoundId) == 76);
static_assert(offsetof(SRoundImage, m_nMaxFast) == 92);
static_assert(offsetof(SRoundImage, m_nQualify) == 108);
static_assert(offsetof(SRoundImage, m_szAdvanceNote) == 124);
static_assert(offsetof(SRoundImage, m_slotName) == 224);
static_assert(offsetof(SRoundImage, m_abPageFlags) == 236);
static_assert(offsetof(SRoundImage, m_nAttempts) == 240);
static_assert(offsetof(SResultImage, m_markSeed) == 60);
static_assert(offsetof(SResultImage, m_markWind) == 312);
static_assert(offsetof(STeamImage, m_szCoach) == 92);
static_assert(offsetof(STeamImage, m_szCity) == 156);
static_assert(offsetof(STeamImage, m_szState) == 188);
// Points and place are checked as neighbours: four bytes of points at 220 end where the place
// starts at 224.
static_assert(offsetof(STeamImage, m_fPoints) == 220 && offsetof(STeamImage, m_nPlace) == 224);
static_assert(offsetof(STeamImage, m_nAthletes) == 1260);
static_assert(offsetof(SAthleteImage, m_szEmail) == 360 && sizeof(SAthleteImage::m_szEmail) == 64);
static_assert(offsetof(SAthleteImage, m_aSlotSpecial) == 600);
static_assert(offsetof(CMark, m_nSource) == 16);

namespace {

// Adds nothing to the fixture except a suite name. GoogleTest builds a new fixture object for each
// test, so a test must add the records it needs itself.
class ServicesTest : public CDbQueryFixture {};

// One call of every name, with arguments as the pages pass them.
TEST_F(ServicesTest, EveryNameCompilesAndAnswers) {
    // Built on the fixture's lock rather than beside it, and handed to each call below as proof
    // that the meet is held.
    CLock lock(&m_lock);
    CTeam* pTeam = AddTeam("Alpine");
    CDivision* pDiv = AddDivision("Open", 10, 18);
    CEvent* pRun = AddEvent("100 Meters", "100", 2, ET_RUNNING, 2);
    CEvent* pRelay = AddEvent("4x100 Relay", "4x100", 2, ET_RELAY);
    // Differs from the first event only in the letter case of its name. It serves as the duplicate
    // that is merged away near the end, and as a second event to enter and remove.
    CEvent* pTwin = AddEvent("100 METERS", "100", 2, ET_RUNNING, 2);
    CAthlete* pAth = AddAthlete("Ann", "Lee", 2, pTeam->m_nId, "7");
    pAth->m_nDivisionId = pDiv->m_nId;
    // Times are held in ten-thousandths of a second: 112300 is 11.23. The entry and the result row
    // below carry different times, 11.23 and 11.11.
    Enter(pAth, pRun, Time(112300));
    CRelayTeam* pRt = AddRelayTeam(pRelay, pTeam->m_nId, 'A', -1, {pAth->m_nId});
    // Round 0, heat 1, lane 3. The later expectations rest on this single row: next heat 2, a hit
    // at heat 1 and lane 3, and lists of size 1.
    AddRow(pRun, 0, pAth->m_nId, Time(111100), 1, 3);

    // Locking, lookups, keys, iteration.
    EXPECT_TRUE(lock.IsLocked());
    // Compares pointers, not contents: a lookup hands back the meet's own record, so a change made
    // through it changes the meet.
    EXPECT_EQ(m_db.GetEvent(pRun->m_nId, &lock), pRun);
    EXPECT_EQ(m_db.GetTeam(pTeam->m_nId, &lock), pTeam);
    EXPECT_EQ(m_db.GetAthlete(pAth->m_nId, &lock), pAth);
    EXPECT_EQ(m_db.GetRelayTeam(pRt->m_nId, &lock), pRt);
    EXPECT_EQ(m_db.GetDivision(pDiv->m_nId, &lock), pDiv);
    // No record has key 99, and a miss is answered with null, so callers must test the pointer
    // before using it.
    EXPECT_EQ(m_db.FindEventByKey(99, &lock), nullptr);
    EXPECT_EQ(m_db.FindTeamByKey(99, &lock), nullptr);
    EXPECT_EQ(m_db.FindAthleteByKey(99, &lock), nullptr);
    EXPECT_EQ(m_db.FindDivisionByKey(99, &lock), nullptr);
    EXPECT_EQ(m_db.FindDivisionByName("Open", &lock), pDiv);
    EXPECT_EQ(m_db.FindTeamByName("ALPINE", &lock), pTeam);
    EXPECT_EQ(m_db.ParseBibRanges(&lock), 0);
    // The bib is stored as the text "7" but looked up as the number 7.
    EXPECT_EQ(m_db.GetAthleteByBib(7, &lock), pAth);
    // The walk keeps its place in nPos, which starts at -1 and is carried from the first call to
    // the next, so it must be set back before another walk. With ET_RELAY the running events on
    // either side of the relay are passed over, and the second call finds nothing.
    int nPos = -1;
    EXPECT_EQ(m_db.GetFirstEvent(ET_RELAY, &nPos, &lock), pRelay);
    EXPECT_EQ(m_db.GetNextEvent(ET_RELAY, &nPos, &lock), nullptr);
    nPos = -1;
    EXPECT_EQ(m_db.GetFirstTeam(&nPos, &lock), pTeam);
    EXPECT_EQ(m_db.GetNextTeam(&nPos, &lock), nullptr);
    nPos = -1;
    EXPECT_EQ(m_db.GetFirstAthlete(&nPos, &lock), pAth);
    EXPECT_EQ(m_db.GetNextAthlete(&nPos, &lock), nullptr);
    nPos = -1;
    EXPECT_EQ(m_db.GetFirstRelayTeam(&nPos, &lock), pRt);
    EXPECT_EQ(m_db.GetNextRelayTeam(&nPos, &lock), nullptr);
    nPos = -1;
    EXPECT_EQ(m_db.GetFirstDivision(&nPos, &lock), pDiv);
    EXPECT_EQ(m_db.GetNextDivision(&nPos, &lock), nullptr);
    EXPECT_EQ(m_db.m_aAthletes.GetSize(), 1);
    EXPECT_EQ(m_db.m_aAthletes.ElementAt(0, &lock), pAth);

    // Sorted lists, in both forms.
    EXPECT_EQ(m_db.GetSortedAthletes(CompareAthleteByName, nullptr, &lock).GetSize(), 1);
    EXPECT_EQ(m_db.GetSortedTeams(CompareTeamByName, nullptr, &lock).GetSize(), 1);
    EXPECT_EQ(m_db.GetSortedDivisions(CompareDivisionByName, nullptr, &lock).GetSize(), 1);
    CDataArray<CAthlete*> aAthletes;
    m_db.GetSortedAthletes(aAthletes, CompareAthleteByTeamName, nullptr, &lock);
    EXPECT_EQ(aAthletes.GetSize(), 1);
    // Two rounds of the 100 Meters, one of the relay and two of the twin make 5; the relay was
    // added without a round count and has one.
    EXPECT_EQ(m_db.GetEventRoundList(0, &lock).GetSize(), 5);
    EXPECT_EQ(m_db.GetRoundResults(pRun->m_nId, 0, -1, &lock).GetSize(), 1);
    EXPECT_EQ(m_db.GetEventEntries(pRun->m_nId, 0, &lock, true).GetSize(), 1);
    EXPECT_EQ(m_db.GetRelayTeamList(pRelay->m_nId, -1, pTeam->m_nId, CompareRelayTeam, nullptr, &lock).GetSize(),
              1);
    CDataArray<SEventRound> aRounds;
    m_db.GetEventRoundList(aRounds, 0, &lock);
    aRounds.Sort(CompareEventRoundByNumber, &m_db, &lock);
    CDataArray<CEntry*> aEntries;
    m_db.GetEventEntries(aEntries, pRun->m_nId, 0, &lock, false);
    // The context must suit the comparator: seeding order gets the event, relay or athlete order
    // gets the database, and heat and lane order below gets null. Change a comparator and its
    // context together.
    aEntries.Sort(CompareEntryForSeeding, pRun, &lock);
    aEntries.Sort(CompareRelayOrAthlete, &m_db, &lock);
    CDataArray<CResult*> aRows = m_db.GetRoundResults(pRun->m_nId, 0, -1, &lock);
    aRows.Sort(CompareResultByHeatLane, nullptr, &lock);

    // Rounds, heats and relays.
    EXPECT_EQ(pRun->GetRound(1, &lock), pRun->m_aRounds.GetAt(1));
    // Rounds count from 0, so an event with two rounds has 0 and 1, and asking for 2 gives null
    // instead of reading past the list.
    EXPECT_EQ(pRun->GetRound(2, &lock), nullptr);
    EXPECT_EQ(pRun->IsScoringRound(0, m_db), 0);
    EXPECT_EQ(pRun->GetEventNumber(), 0);
    // One more than the highest heat in the round: the only row is in heat 1.
    EXPECT_EQ(m_db.GetNextHeatNumber(pRun->m_nId, 0, &lock), 2);
    EXPECT_NE(m_db.FindRoundEntry(pRun->m_nId, 0, pAth->m_nId, &lock), nullptr);
    EXPECT_NE(m_db.FindRoundEntryAtHeatLane(pRun->m_nId, 0, 1, 3, &lock), nullptr);
    EXPECT_NE(m_db.GetEntry(pAth->m_nId, pRun->m_nId, 0, &lock), nullptr);
    // An event that has been combined with no other still answers with a list of one.
    EXPECT_EQ(m_db.GetCombinedEvents(pRun->m_nId, 0, &lock).GetSize(), 1);
    EXPECT_EQ(m_db.RoundHasResults(pRun->m_nId, 0, &lock), 1);
    EXPECT_EQ(m_db.UpdateCombinedRoundDone(pRun->m_nId, 0, &lock), 1);
    m_db.SetRoundStatus(pRun->m_nId, 0, SRoundStatus::kHeatSheetChanged, &lock);
    char szName[CDatabase::kEventNameSize];
    // Round -1 leaves the round out of the name; the leading word comes from the event's gender
    // code 2.
    EXPECT_STREQ(m_db.GetEventName(pRun->m_nId, -1, szName, &lock), "Boy's 100 Meters");
    EXPECT_STREQ(GetRoundKindName(1, 2, ET_RUNNING), "Final");
    // Letter A is taken by the relay team added above, so B is the next one free.
    EXPECT_EQ(m_db.GetNextRelayLetter(pRelay->m_nId, pTeam->m_nId, &lock), 'B');
    EXPECT_EQ(m_db.FindRelayTeam(pRelay->m_nId, -1, pTeam->m_nId, 'A', &lock), pRt);
    EXPECT_EQ(m_db.FindRelayTeamOfAthlete(pRelay->m_nId, pAth->m_nId, &lock, false), pRt->m_nId);
    // Slots on a relay team count from 1, unlike rounds: the first athlete listed is in slot 1.
    EXPECT_EQ(m_db.GetRelayTeamSlotOfAthlete(pRt->m_nId, pAth->m_nId, &lock), 1);
    EXPECT_TRUE(m_db.IsOnRelayTeam(0, pAth->m_nId, &lock, false));

    // Ages, divisions, bibs, counts, entries.
    m_db.ComputeAthleteAges(&lock);
    // Age 12 falls within the 10 to 18 given when the division was added.
    EXPECT_EQ(m_db.FindDivisionForAge(12, &lock), pDiv->m_nId);
    m_db.AssignDivisionsByAge(&lock);
    int nAssigned = 0, nNotAssigned = 0;
    EXPECT_EQ(m_db.AutoAssignBibs(&nAssigned, &nNotAssigned, true, &lock), 0);
    int nTotal = 0, nRegistered = 0, nParts = 0, nScratched = 0;
    CountTeamEntries(&m_db, pTeam->m_nId, &nTotal, &nRegistered, &nParts, &nScratched, &lock);
    EXPECT_EQ(nTotal, 1);
    EXPECT_EQ(m_db.RecountEntries(&lock), 0);
    EXPECT_TRUE(pAth->HasEntry(0, &lock, false));
    EXPECT_NE(pAth->FindEntry(pRun->m_nId, &lock), nullptr);
    pAth->AddEntry(pTwin->m_nId, CMark(), &lock);
    pAth->RemoveEntry(pTwin->m_nId, &lock);
    // The entry in the twin was added and taken out again, so only the one in the 100 Meters
    // remains.
    EXPECT_EQ(pAth->m_aEntries.GetSize(), 1);
    EXPECT_EQ(m_db.ReplaceDivision(pDiv->m_nId, 0, &lock), 1);
    EXPECT_EQ(GetPresetPoints(pAth->m_nId), 0);

    // Adding, merging, deleting.
    EXPECT_NE(m_db.AddTeamByName("Beacon", &lock), nullptr);
    EXPECT_NE(m_db.AddDivisionByName("Masters", &lock), nullptr);
    CTeam* pBeacon = m_db.FindTeamByName("Beacon", &lock);
    // Neither team pointer is read after this merge. Keep it that way when adding lines below, as
    // a merge leaves one record where there were two.
    EXPECT_EQ(m_db.MergeTeam(pTeam->m_nId, pBeacon->m_nId, &lock), 0);
    EXPECT_EQ(m_db.ClearBibs(&lock), 0);
    EXPECT_EQ(m_db.DeleteDivision(pDiv->m_nId, &lock), 1);

    // Scoring and the merge of a duplicate event.
    EXPECT_EQ(ScoreRound(&m_db, pRun->m_nId, 0, &lock).GetSize(), 1);
    CDataArray<CResult*> aPlaced;
    ComputePlaces(aPlaced, &m_db, pRun->m_nId, 0, &lock);
    // The form that fills a list and the form that returns one must agree; only their sizes are
    // compared.
    EXPECT_EQ(aPlaced.GetSize(), ComputePlaces(&m_db, pRun->m_nId, 0, &lock).GetSize());
    EXPECT_EQ(GetHeatResults(&m_db, pRun->m_nId, 0, 1, &lock).GetSize(), 1);
    // The answers of these three standings calls are dropped on purpose: they hold the names and
    // parameters in place, not the points.
    GetTeamStandings(&m_db, 0, 0, &lock);
    CountScoredEvents(&m_db, 3, 0, &lock);
    GetCombinedStandings(&m_db, pRun->m_nId, &lock, -1);
    const int nTwinId = pTwin->m_nId, nRelayId = pRelay->m_nId;  // both records go below
    // The twin's record is gone after this call, so the check below looks it up by the saved id
    // and not through pTwin.
    CombineEvents(&m_db, pRun->m_nId, nTwinId, &lock);
    EXPECT_EQ(m_db.GetEvent(nTwinId, &lock), nullptr);
    EXPECT_EQ(m_db.DeleteRelayTeam(pRt->m_nId, &lock), 1);
    EXPECT_EQ(m_db.DeleteEvent(nRelayId, &lock), 1);

    // Value types.
    CMark mark;
    EXPECT_TRUE(mark.Parse("10.45", kMarkTime, m_db));
    // The same text through the second form, which takes two plain numbers where the first takes
    // the database.
    EXPECT_TRUE(mark.Parse("10.45", kMarkTime, 2, 0));
    char szMark[kMarkTextSize];
    EXPECT_STREQ(mark.Format(szMark, 0, 0), "10.45");
    EXPECT_TRUE(mark.IsValid());
    EXPECT_TRUE(mark != CMark());
    // 110000 is 11.00 against 10.45, so greater means the larger value. For times that is the
    // slower mark, not the better one.
    EXPECT_TRUE(CMark(110000, kMarkTime, 2) > mark);
    CDateTime date;
    EXPECT_TRUE(date.Parse(kDateNumeric, "03/05/2009"));
    char szDate[kDateTextSize];
    EXPECT_STREQ(date.Format(kDateNumeric, szDate), "03/05/2009");
    // Whole years only: from 5 March 2000 to 5 March 2009 is 9, while a start one day later, on 6
    // March, has not reached its ninth anniversary and gives 8.
    EXPECT_EQ(CDateTime(2000, 3, 5).YearsUntil(date), 9);
    EXPECT_EQ(CDateTime(2000, 3, 6).YearsUntil(date), 8);
    EXPECT_TRUE(date.IsValid(kDateNumeric) && date.GetYear() == 2009 && date.GetMonth() == 3 && date.GetDay() == 5);
    CNoteArray note("Open");
    note = "Masters";
    char szNote[16];
    EXPECT_STREQ(note.GetString(&lock, szNote), "Masters");
    EXPECT_TRUE(note == CNoteArray("Masters"));

    // Free functions.
    EXPECT_STREQ(GetGenderName(m_db, 1, 0, true), "Female's");
    EXPECT_EQ(GetEventTypeFromCode("JAV"), ET_HORIZONTAL);
    // Both the pointer and the reference form are called, because dropping either would break some
    // caller's spelling.
    EXPECT_TRUE(IsWindEvent(pRun));
    EXPECT_TRUE(IsWindEvent(*pRun));
    char szBuf[128];
    EXPECT_STREQ(FormatMoney(12.5f, szBuf), "$12.50");
    EXPECT_STREQ(CopyLowerCase("A&M", szBuf), "a&m");
    EXPECT_STREQ(ToUpperAscii("a&m", szBuf), "A&M");
    // The one-argument form works in place, on a buffer that already holds "A&M", so it also shows
    // that upper-case text and signs are left alone.
    EXPECT_STREQ(ToUpperAscii(szBuf), "A&M");
    // An empty text passes, having no character that is not a digit. A caller that needs a number
    // must test for empty separately.
    EXPECT_TRUE(IsAllDigits(""));
    // A writable array, not a literal, because the line end is cut off in place. Stripping comes
    // before splitting so that the last field is "d" without its CR and LF. The comma inside the
    // quotes does not split, hence 3 fields although the line has three commas and the array has
    // room for 4.
    char szLine[] = "a,\"b,c\",d\r\n";
    StripCrLf(szLine);
    char* apFields[4];
    EXPECT_EQ(SplitFields(szLine, ',', 4, apFields), 3);
    // Digits are encoded too, whatever the name suggests: "1" is character 49 and becomes a
    // numeric reference, while the letter stays.
    EXPECT_STREQ(HtmlEncodeNonAlnum("A1", szBuf), "A&#49;");
    EXPECT_STREQ(UrlEncode("a b&", szBuf), "a+b%26");
    EXPECT_NE(StrStrNoCase("Boys 100", "BOYS"), nullptr);
    EXPECT_GE(GetTimeTenths(), 0);
}

// The web layer and the application services as the pages reach them.
TEST_F(ServicesTest, WebAndApplicationNames) {
    CWebBuffer page;
    page.Printf("%s", "x");
    // The length counts the terminating zero: one character and its zero make 2. Code that sends
    // or compares the text has to allow for that.
    EXPECT_EQ(page.GetLength(), 2);
    EXPECT_STREQ(page.GetData(), "x");
    // Writes through the returned reference well past the end of the one-character text, so the
    // buffer must make room for index 10 first.
    page.GetAt(10) = 0;
    page.Clear(false);
    EXPECT_EQ(page.GetLength(), 0);
    CWebParams args;
    args.Set("eventid", "3");
    // Names are matched without regard to case, yet GetName below gives back the spelling that was
    // set.
    EXPECT_STREQ(args.Get("EVENTID"), "3");
    EXPECT_EQ(args.GetCount(), 1);
    EXPECT_STREQ(args.GetName(0), "eventid");
    EXPECT_STREQ(args.GetValue(0), "3");
    // Emptied so that the page writers below run with no parameters at all, as on a first visit.
    args.RemoveAll();
    WriteMeetHeader(&page, &args, &m_db, &m_lock);
    WriteMeetTitleBlock(&page, &args, &m_db, &m_lock);
    // The cast picks the overload that takes a constant meet and no lock.
    WriteMeetTitleBlock(&page, &args, static_cast<const CMeet*>(&m_db));
    WriteSubTitleBar(&page, "Title", "Sub", "Topic");
    WriteHelpIcon(&page, "Topic");
    EXPECT_NE(GenderImageTag(1, true), nullptr);
    // Searches everything written to the page since it was cleared, so the help icon call must
    // come before this line.
    EXPECT_NE(strstr(page.GetData(), "/help16x16.png"), nullptr);

    CAppServices& app = GetApp();
    app.SetModified();
    app.UpdateLynxEvents(SLynxChange::Whole());
    EXPECT_EQ(app.SaveMeetNow(), 0);  // the stand-by saves nothing
    CDataArray<CMeetFolder> aFolders;
    ListMeetFolders(aFolders, &m_lock);
    const CProgramSettings& settings = app.GetSettings();
    EXPECT_FALSE(settings.m_bEnableScoreBoard);
    EXPECT_TRUE(settings.m_bScoreBoardAutoResend);
    // The exact type is pinned: a setting turned into an int would still compile where pages test
    // it, but fails here.
    static_assert(std::is_same_v<decltype(CProgramSettings::m_bEagleEye), bool>);
    static_assert(std::is_same_v<decltype(CProgramSettings::m_bAutoShare), bool>);

    // The application object's own members that pages never call directly.
    void (CServerApp::*pfnClose)(CDatabase*, CLock*) = &CServerApp::CloseMeetData;
    // Storing the address in a pointer of the exact type checks the parameters and the return type
    // without calling anything, so no application object has to be built. A changed signature
    // fails to compile.
    int (CServerApp::*pfnOpen)(const char*, CLock*) = &CServerApp::OpenMeet;
    void (CScoreBoard::*pfnRefresh)(int, int) = &CScoreBoard::RefreshIfShowing;
    void (CLynxInterface::*pfnWrite)(unsigned) = &CLynxInterface::WriteEventFiles;
    EXPECT_TRUE(pfnClose && pfnOpen && pfnRefresh && pfnWrite);

    // The client side: nothing listens on port 1 of the loopback.
    EXPECT_LT(ConnectToHost("127.0.0.1", 1, 200), 0);
    CWebBuffer reply;
    EXPECT_EQ(HttpGet("127.0.0.1", "/", 1, &reply), nullptr);
    // With auto only the name is tied down, not the parameters, though the line would also stop
    // compiling if the name became overloaded.
    auto pfnSend = &SendBuffer;
    auto pfnRaw = &SendRaw;
    auto pfnRead = &ReadHttpMessage;
    EXPECT_TRUE(pfnSend && pfnRaw && pfnRead);
    ProgressReceiver pReceiver = [](int, int, const char*, void*) {};
    SetProgressReceiver(pReceiver, nullptr);
    // Taken back at once, since the receiver is set through a free function and would otherwise
    // outlive this test.
    ClearProgressReceiver(pReceiver);

    // Operations pages the results views load.
    CWebParams none;
    // These handlers run on a meet with no events added and with no parameters. The test asks only
    // that they return; their output is not examined.
    OnGetEventList(&page, &none, &m_db);
    OnGetUpdateRoundStat(&page, &none, &m_db);
    OnGetGetEvent(&page, &none, &m_db);
    OnGetGetTeamScores(&page, &none, &m_db);
    OnGetJD(&page, &none, &m_db);
    // Only the address is taken here; the storing of entered marks is exercised by a later test.
    auto pfnEnter = &OnPostEnterresults;
    EXPECT_NE(pfnEnter, nullptr);

    // Zip archives.
    CTempFolder tmp;
    const std::string sSource = (tmp / "a.txt").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the archive reads it.
    std::ofstream(sSource) << "abc";
    HZIP hz = ZipArchiveCreate((tmp / "a.zip").string().c_str(), nullptr);
    EXPECT_EQ(ZipArchiveAddFile(hz, "a.txt", sSource.c_str()), ZR_OK);
    EXPECT_EQ(ZipArchiveClose(hz), ZR_OK);
}

// A null sort context hands the comparators the list's own database.
TEST_F(ServicesTest, NullSortContextIsTheDatabase) {
    // Added in the opposite of the wanted order, and with mixed case on purpose: by character code
    // "Z" (90) sorts before "a" (97), so alpha comes first only if case is ignored.
    CTeam* pZulu = AddTeam("Zulu");
    CTeam* pAlpha = AddTeam("alpha");
    CAthlete* pA = AddAthlete("Ann", "Young", 1, pZulu->m_nId);
    CAthlete* pB = AddAthlete("Bea", "Xu", 1, pAlpha->m_nId);
    // Team id 0 means no team; this athlete must sort after those whose team has a name.
    CAthlete* pC = AddAthlete("Cal", "Wu", 1, 0);
    CEvent* pRelay = AddEvent("4x400", "4x400", 1, ET_RELAY);
    AddRelayTeam(pRelay, pAlpha->m_nId, 'B');
    AddRelayTeam(pRelay, pAlpha->m_nId, 'A');
    struct {
        CDataArray<CAthlete*>::Comparator pCompare;
        std::vector<CAthlete*> apOrder;
    } cases[] = {
        {CompareAthleteByTeamName, {pB, pA, pC}},  // by team name, no team last
        {CompareAthleteByName, {pC, pB, pA}},
    };
    for (const auto& c : cases) {
        CDataArray<CAthlete*> aList = m_db.GetSortedAthletes(c.pCompare, nullptr, &m_lock);
        // Stops here on a wrong size, because the loop below dereferences three elements without
        // testing them.
        ASSERT_EQ(aList.GetSize(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(*aList.GetAt(i), c.apOrder[i]) << i;
    }
    CDataArray<CRelayTeam*> aRelays =
        m_db.GetRelayTeamList(pRelay->m_nId, -1, pAlpha->m_nId, CompareRelayTeam, nullptr, &m_lock);
    // With exactly two teams, finding A first settles the order; B was added first, so insertion
    // order would fail.
    ASSERT_EQ(aRelays.GetSize(), 2);
    EXPECT_EQ((*aRelays.GetAt(0))->m_cLetter, 'A');
}

// File names for the site upload keep blanks.
TEST_F(ServicesTest, SafeFileNames) {
    struct {
        const char* szIn;
        bool bKeepBlanks;
        const char* szOut;
    } cases[] = {
        {"Boys 4x100 (Final)", true, "Boys 4x100 _Final_"},
        {"Boys 4x100 (Final)", false, "Boys_4x100__Final_"},
        {"O'Brien/A&M", true, "O_Brien_A_M"},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        char szOut[64];
        // Each refused character becomes its own underscore and runs are not merged: the blank and
        // the bracket in "4x100 (Final)" give two. In these cases the name keeps its length.
        EXPECT_STREQ(MakeSafeFileName(c.szIn, szOut, c.bKeepBlanks), c.szOut) << c.szIn;
    }
}

// The next heat number never answers 0, and division names "" or "-..."
// are refused with id 0.
TEST_F(ServicesTest, HeatNumbersAndRefusedDivisions) {
    CEvent* pRun = AddEvent("200", "200", 1, ET_RUNNING, 2);
    CEvent* pOther = AddEvent("200 B", "200", 1, ET_RUNNING, 2);
    struct {
        std::vector<int> anHeats;
        // Highest heat plus one, never below 1: heats 1 and 3 give 4, so the gap at 2 is not
        // filled; two rows in heat 2 give 3; a lone heat of -1 gives 1, not 0.
        int nNext;
    } heats[] = {{{}, 1}, {{-1}, 1}, {{1, 3}, 4}, {{2, 2}, 3}};
    for (const auto& c : heats) {
        // Emptied for each case, or the rows of the case before would raise the answer.
        pRun->GetRound(1, &m_lock)->m_aResults.RemoveAll(&m_lock);
        for (int nHeat : c.anHeats) AddRow(pRun, 1, 0, CMark(), nHeat);
        EXPECT_EQ(m_db.GetNextHeatNumber(pRun->m_nId, 1, &m_lock), c.nNext) << c.anHeats.size();
    }
    // An event with the same code but no rows still starts at 1, so the rows of the first event do
    // not count here.
    EXPECT_EQ(m_db.GetNextHeatNumber(pOther->m_nId, 0, &m_lock), 1);

    struct {
        const char* szName;
        // Only a leading dash or an empty name is refused, so "x-" is accepted. The second "Open"
        // is accepted too: this call does not look for an existing name.
        bool bAdded;
    } divisions[] = {{"-x", false}, {"", false}, {"-", false}, {"Open", true}, {"Open", true}, {"x-", true}};
    int nLastId = 0;
    for (const auto& c : divisions) {
        CDivision* p = m_db.AddDivisionByName(c.szName, &m_lock);
        // A refusal is not a null pointer but a record with id 0, so callers must look at the id.
        ASSERT_NE(p, nullptr);
        if (c.bAdded) {
            EXPECT_GT(p->m_nId, nLastId) << c.szName;  // always a new id
            nLastId = p->m_nId;
        } else {
            EXPECT_EQ(p->m_nId, 0) << c.szName;
        }
    }
    // The two "Open" and "x-" are kept; the three refused names leave nothing in the list.
    EXPECT_EQ(m_db.m_aDivisions.GetSize(), 3);
}

// A lock that timed out releases nothing: the other holder keeps the meet.
TEST(ServicesLockTest, TimedOutLockLeavesTheHoldersLock) {
    // Hand-shake between the threads: 1 says the holder has the lock, 2 lets it go. Step 1 is set
    // after the lock is built, so the main thread cannot try too early.
    std::atomic<int> nStep{0};
    std::thread holder([&] {
        CLock lock(nullptr, -1);
        nStep = 1;
        while (nStep != 2) std::this_thread::yield();
    });
    while (nStep != 1) std::this_thread::yield();
    // One attempt would not be enough: if the first timed-out lock wrongly released the holder's
    // on its way out, the second attempt would succeed and fail the check.
    for (int i = 0; i < 3; ++i) {
        CLock timedOut(nullptr, 10);
        EXPECT_FALSE(timedOut.IsLocked()) << i;
        CLock inner(&timedOut, -1);  // built on it: neither waits nor takes
        EXPECT_FALSE(inner.IsLocked()) << i;
    }
    nStep = 2;
    // Joined before the last lock, so the holder's lock is certain to be destroyed by then.
    holder.join();
    CLock after(nullptr, 1000);
    EXPECT_TRUE(after.IsLocked());
}

// A final typed in the grid carries source word 2 and the timing reader
// leaves it; a cleared cell carries 0 and the reader writes it; storing an
// attempt or a wind leaves the final's word alone.  Mark assignment keeps
// the target's word.
TEST_F(ServicesTest, TypedFinalAgainstTheTimingReader) {
    CTempFolder tmp;
    // Points the meet at the temporary folder, so anything written by the meet's folder path lands
    // there and goes with it.
    CopyFixedText(m_db.m_szFolder, tmp.Str().c_str(), sizeof(m_db.m_szFolder));
    CTeam* pTeam = AddTeam("Alpine");
    CEvent* pRun = AddEvent("100 Meters", "100", 2, ET_RUNNING);
    CAthlete* pAth = AddAthlete("Ann", "Lee", 2, pTeam->m_nId, "43");
    CResult* pRow = AddRow(pRun, 0, pAth->m_nId, CMark(), 0, 3);  // lane 4 in the file
    const std::string sPath = (tmp / "heat.lif").string();
    // Rewrites the same file on each call, and closes it before the reader opens it. Binary mode
    // keeps the CR and LF as written on every platform. The file counts heats from 1 where the row
    // holds heat 0.
    auto read = [&] {
        std::ofstream(sPath, std::ios::binary) << pRun->m_nId << ",1,1,x\r\n1,43,4,Lee,Ann,ALP,11.00\r\n";
        EXPECT_EQ(ReadLynxResultFile(&m_db, sPath, pRun, 0, 0, false, &m_lock), kLynxReadDone);
    };
    // Column -1 stores the final and 0 the first attempt. Zero is the answer for a stored mark; on
    // failure the page text is printed, since it may say why.
    auto store = [&](const char* szMark, int nCol, int nType) {
        CWebBuffer page;
        EXPECT_EQ(StoreEnteredMark(&m_db, &page, pRun->m_nId, 0, 0, szMark, 2, pAth->m_nId, nCol, nType, &m_lock),
                  0)
            << (page.GetData() ? page.GetData() : "");
    };
    struct {
        const char* szTyped;  // null: nothing typed
        int nSourceTyped;
        const char* szAfterRead;
        int nSourceAfterRead;
    } cases[] = {
        {"11.23", kMarkSourceTyped, "11.23", kMarkSourceTyped},
        {"", kMarkSourceNone, "11.00", kMarkSourceTiming},
        {nullptr, kMarkSourceTiming, "11.00", kMarkSourceTiming},
    };
    char sz[kMarkTextSize];
    // The cases share one row and depend on their order: 11.23 is typed and survives the read; the
    // cell is cleared and the read fills in 11.00; then nothing is typed and the word left by that
    // read is still there.
    for (const auto& c : cases) {
        // Null skips the store, while an empty text is stored and clears the cell; the two must
        // not be confused.
        if (c.szTyped) store(c.szTyped, -1, kMarkTime);
        EXPECT_EQ(pRow->m_markResult.m_nSource, c.nSourceTyped) << (c.szTyped ? c.szTyped : "-");
        read();
        EXPECT_STREQ(pRow->m_markResult.Format(sz), c.szAfterRead) << (c.szTyped ? c.szTyped : "-");
        EXPECT_EQ(pRow->m_markResult.m_nSource, c.nSourceAfterRead) << (c.szTyped ? c.szTyped : "-");
    }
    // The final is typed as 10.95, then a different attempt of 10.90 and a wind follow. Either one
    // overwriting the final or its source word would show in the two checks below.
    store("10.95", -1, kMarkTime);
    store("10.90", 0, kMarkTime);
    store("+1.5", -1, kMarkWind);
    EXPECT_EQ(pRow->m_markResult.m_nSource, kMarkSourceTyped);
    EXPECT_STREQ(pRow->m_markResult.Format(sz), "10.95");

    CMark typed(100000, kMarkTime, 2);
    typed.m_nSource = kMarkSourceTyped;
    // Only the assignment is tried here: the new mark does not bring its own source word along.
    // Code that means to change the source has to set m_nSource itself.
    typed = CMark(120000, kMarkTime, 2);
    EXPECT_EQ(typed.m_nSource, kMarkSourceTyped);
}

// Texts copied out of notes and event names stay inside their buffers and
// are terminated.
TEST_F(ServicesTest, TextsAreBoundedAndTerminated) {
    CNoteArray note("0123456789");
    char sz[6];
    // Filled with a visible character first, so a missing terminator cannot be hidden by a zero
    // that happened to be there. Six bytes hold five digits and the zero.
    memset(sz, 'x', sizeof(sz));
    EXPECT_STREQ(note.GetString(&m_lock, sz, sizeof(sz)), "01234");
    char szEmpty[2] = {'x', 'x'};
    EXPECT_STREQ(CNoteArray().GetString(&m_lock, szEmpty), "");

    // Long enough to strain the buffer: the gender word and its blank take 6 characters, which
    // with 63 makes 69 before any round name.
    CEvent* pEvent = AddEvent(std::string(63, 'N').c_str(), "100", 2, ET_RUNNING, 4);
    // Eight spare bytes lie past the promised size, so an overrun would spoil a marker instead of
    // other memory.
    char szName[CDatabase::kEventNameSize + 8];
    memset(szName, 'x', sizeof(szName));
    m_db.GetEventName(pEvent->m_nId, 0, szName, &m_lock);
    EXPECT_LT(strlen(szName), CDatabase::kEventNameSize);
    EXPECT_EQ(szName[CDatabase::kEventNameSize], 'x');  // nothing written past the buffer
    char szSmall[12];
    // Twelve bytes with the size passed in: "Boy's " takes 6, five letters of the name follow, and
    // the last byte is the terminator.
    EXPECT_STREQ(m_db.GetEventName(pEvent->m_nId, -1, szSmall, sizeof(szSmall), &m_lock), "Boy's NNNNN");
}

}  // namespace
