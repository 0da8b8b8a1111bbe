// Pages that only show move no count of the meet lock when they are read
// again (core/lock.h): the answers the page cache keeps stay kept beside
// them, and the kept scoring of every round outlives them.  Some store what
// they find missing on their first reading (the random draw of a round's
// entrants, attempt slots, the grid's order of the rows, a later round's
// entry owner), each store moving the counts itself; read again after a
// change elsewhere, they find nothing to store.  The pages come from every
// page layer, which only this test binary links.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/lock.h"
#include "core/meetfile.h"
#include "links/scoreboard_pages.h"
#include "links/timing_pages.h"
#include "pages/operations/classicentry.h"
#include "pages/operations/eventlist.h"
#include "pages/operations/eventorder.h"
#include "pages/operations/events.h"
#include "pages/operations/grid_entry.h"
#include "pages/operations/lookups.h"
#include "pages/operations/seed_adjust.h"
#include "pages/operations/seed_tools.h"
#include "pages/operations/seedevent.h"
#include "pages/setup/athlete_editor.h"
#include "pages/setup/bibs.h"
#include "pages/setup/division_manager.h"
#include "pages/setup/editevent.h"
#include "pages/setup/openmeet.h"
#include "pages/setup/registration_lookups.h"
#include "pages/setup/relay_editor.h"
#include "pages/setup/scoring_editor.h"
#include "pages/setup/setupevents.h"
#include "pages/setup/setupmeet.h"
#include "pages/setup/team_editor.h"
#include "pages/setup/team_fees.h"
#include "reports/report_pages.h"
#include "web/appservices.h"
#include "web/countingapp.h"
#include "web/dispatcher.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The meet of the export fixtures: a seeded 100 m (event 1), long jump (2)
// and high jump (3), a relay in three rounds (4, relay team 40), a
// triathlon (6), an unseeded 200 m with entries (7), a 400 m in three
// rounds (8); athletes from 20, teams 10 to 13.
constexpr const char kMeet[] = "/fixtures/lvm/exports-v12.lvm";

struct SCounts {
    uint64_t nChange = CLock::MeetChangeCount();
    uint64_t nContent = CLock::MeetContentCount();
    uint64_t nUnnoted = CLock::MeetUnnotedChangeCount();
    bool operator==(const SCounts&) const = default;
};

class KeptPagesTest : public ::testing::Test {
protected:
    KeptPagesTest() { SetApp(&m_app); }
    ~KeptPagesTest() override { SetApp(nullptr); }

    // Reads a page as the dispatcher does: in a hold of its own, shared,
    // and again with the meet alone when the shared hold needs that.
    void Read(PageHandler pHandler, const std::string& sQuery) {
        CWebBuffer page;
        RunSharedOrRetry(
            [&] {
                std::vector<char> query(sQuery.begin(), sQuery.end());
                query.push_back('\0');
                CWebParams args;
                args.ParseQuery(query.data());
                pHandler(&page, &args, &m_db);
            },
            [&] { page.Clear(false); });
    }

    CDatabase m_db;
    CCountingApp m_app;
};

TEST_F(KeptPagesTest, PagesReadAgainMoveNoCount) {
    ASSERT_EQ(LoadMeetFile(&m_db, std::string(LORVANE_TESTS_DIR) + kMeet), 1);
    const struct {
        const char* szPath;  // the page's path, for the message
        PageHandler pHandler;
        const char* szQuery;
    } aPages[] = {
        // Answers the page cache keeps, whose writing may store.
        {"/EventsOverview.html", OnGetEventsOverview, ""},
        {"/SeedEvent.html", OnGetSeedEvent, "eventid=7&roundid=0"},
        {"/SeedEvent.html", OnGetSeedEvent, "eventid=8&roundid=1"},
        {"/ScratchList.html", OnGetScratchList, "eventid=7"},
        {"/ScratchList.html", OnGetScratchList, "eventid=7&order=seed"},
        {"/AthleteSeedList.html", OnGetAthleteSeedList, "eventid=8&roundid=1"},
        {"/EnterResults.html", OnGetEnterResults, "eventid=2&roundid=0"},
        {"/EnterResults.html", OnGetEnterResults, "eventid=1&roundid=0"},
        {"/newenterresults.html", OnGetNewenterresults, "eventid=2&roundid=0&sort=2"},
        {"/newenterResultsData.json", OnGetNewenterResultsData, "eventid=2&roundid=0&sort=2"},
        {"/newenterResultsData.json", OnGetNewenterResultsData, "eventid=3&roundid=0"},
        // Pages that only show.
        {"/SetupMeet.html", OnGetSetupMeet, ""},
        {"/SetupEvents.html", OnGetSetupEvents, ""},
        {"/EventOrder.html", OnGetEventOrder, ""},
        {"/EditEvent.html", OnGetEditEvent, "eventid=1"},
        {"/EditEvent.html", OnGetEditEvent, "eventid=4"},
        {"/EditEvent.html", OnGetEditEvent, "eventid=6"},
        {"/EditEvent.html", OnGetEditEvent, "eventid=-1"},
        {"/EditAthlete.html", OnGetEditAthlete, "id=20"},
        {"/OldEditAthlete.html", OnGetOldEditAthlete, "id=20"},
        {"/EditTeam.html", OnGetEditTeam, "id=11"},
        {"/EditRelayTeam.html", OnGetEditRelayTeam, "relayteamid=40"},
        {"/Bibs.html", OnGetBibs, ""},
        {"/DivisionMan.html", OnGetDivisionMan, ""},
        {"/EditScoring.html", OnGetEditScoring, ""},
        {"/TeamCostSetup.html", OnGetTeamCostSetup, ""},
        {"/BlankMeet.html", OnGetBlankMeet, ""},
        {"/CalcAge.html", OnGetCalcAge, "date=5/2/2010"},
        {"/GetAthleteSeed.html", OnGetGetAthleteSeed, "athleteid=20&eventid=8&roundid=1"},
        {"/ScoreBoardSetup.html", OnGetScoreBoardSetup, ""},
        {"/ScoreBoardSend.html", OnGetScoreBoardSend, "command=EventResults&eventid=1&roundid=0"},
        {"/ScoreBoardSendTeamScores.html", OnGetScoreBoardSendTeamScores, "gender=1"},
        {"/FourceLynxScoreboard.html", OnGetFourceLynxScoreboard, "eventid=1&roundid=0&heat=0"},
        {"/ATS.html", OnGetATS, ""},
        {"/ATS.html", OnGetATS, "reloadLif=true"},
    };
    // The first readings store what is made once (the draws, attempt
    // slots, places, the grid's order) and make again what that made stale.
    for (int nPass = 0; nPass < 2; ++nPass)
        for (const auto& page : aPages) Read(page.pHandler, page.szQuery);
    for (const auto& page : aPages) {
        CLock::NoteMeetChange();  // a value stored elsewhere: no answer is kept
        const SCounts before;
        Read(page.pHandler, page.szQuery);
        EXPECT_TRUE(SCounts() == before) << page.szPath << "?" << page.szQuery;
    }
}

// Changes that set no more than a round's status word (a heat sheet
// printed, a status asked for by the events page) or the meet's printer
// say what they altered: the kept scoring of every other round outlives
// them.
TEST_F(KeptPagesTest, StatusChangesNoteTheirRound) {
    ASSERT_EQ(LoadMeetFile(&m_db, std::string(LORVANE_TESTS_DIR) + kMeet), 1);
    const struct {
        const char* szPath;
        PageHandler pHandler;
        const char* szQuery;
        int nEventId;        // the round whose status it sets (0: none)
        int32_t nStatusBit;  // a bit the change sets in it
    } aChanges[] = {
        {"/heatsheet.html", OnGetHeatsheet, "eventid=7&roundid=0&copies=0", 7, SRoundStatus::kHeatSheetChanged},
        {"/UpdateRoundStat.html", OnGetUpdateRoundStat, "eventid=2&roundid=0&status=512", 2,
         SRoundStatus::kResultsPrinted},
        {"/setPrinterDef.html", OnGetSetPrinterDef, "printer=Office", 0, 0},
    };
    for (const auto& change : aChanges) {
        const SCounts before;
        Read(change.pHandler, change.szQuery);
        const SCounts after;
        EXPECT_GT(after.nContent, before.nContent) << change.szPath;
        EXPECT_EQ(after.nUnnoted, before.nUnnoted) << change.szPath;
        if (change.nEventId == 0) continue;
        CLock lock;
        EXPECT_TRUE(m_db.GetEvent(change.nEventId, &lock)->GetRound(0, &lock)->m_nStatus & change.nStatusBit)
            << change.szPath;
    }
}

}  // namespace
