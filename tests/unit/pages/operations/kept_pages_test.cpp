// The seeding and results-entry pages that the page cache keeps although
// their writing may store (a random draw, attempt slots, a round's places):
// written again after the meet changed elsewhere, with nothing of theirs
// to store, they move the change count no more than a page that only
// reads, so the answers of other pages stay kept beside them.
#include <cstdint>
#include <string>

#include "pages/operations/classicentry.h"
#include "pages/operations/events.h"
#include "pages/operations/grid_entry.h"
#include "pages/operations/seed_adjust.h"
#include "pages/operations/seed_tools.h"
#include "pages/operations/seedevent.h"
#include "web/pagefixture.h"

namespace {

class KeptPagesTest : public CPageFixture {};

TEST_F(KeptPagesTest, WritingThatStoresNothingMovesNothing) {
    CEvent* pMile = AddEvent("Mile", "1600", 1, ET_RUNNING);
    for (const char* szLast : {"Adams", "Bell", "Cole", "Dunn"}) Enter(AddAthlete("Al", szLast), pMile);
    CEvent* pJump = AddEvent("Long Jump", "LJ", 1, ET_HORIZONTAL);
    for (const char* szLast : {"Eddy", "Ford"}) {
        CAthlete* pAthlete = AddAthlete("Bo", szLast);
        Enter(pAthlete, pJump);
        AddRow(pJump, 0, pAthlete->m_nId);
    }
    const std::string sMile = "eventid=" + std::to_string(pMile->m_nId) + "&roundid=0";
    const std::string sJump = "eventid=" + std::to_string(pJump->m_nId) + "&roundid=0";
    const struct {
        PageHandler pHandler;
        std::string sQuery;
    } aPages[] = {
        {OnGetSeedEvent, sMile},       {OnGetSeedEvent, "eventid=999999&roundid=0"},  // a redirect
        {OnGetEventsOverview, ""},     {OnGetScratchList, "eventid=" + std::to_string(pMile->m_nId)},
        {OnGetAthleteSeedList, sMile}, {OnGetEnterResults, sJump},
        {OnGetNewenterresults, sJump}, {OnGetNewenterResultsData, sJump},
    };
    // A page's hold, which reads.  The first writings make what is made
    // once (the draw, the attempt slots, the places), and make again what
    // the slots made stale.
    m_lock.DeclareReadOnly();
    for (int nPass = 0; nPass < 2; ++nPass)
        for (const auto& page : aPages) Run(page.pHandler, page.sQuery.c_str());
    for (const auto& page : aPages) {
        CLock::NoteMeetChange();  // a value stored elsewhere: nothing is kept
        const uint64_t nBefore = CLock::MeetChangeCount();
        Run(page.pHandler, page.sQuery.c_str());
        EXPECT_EQ(CLock::MeetChangeCount(), nBefore) << page.sQuery;
    }
}

}  // namespace
