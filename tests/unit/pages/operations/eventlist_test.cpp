// "/EventList.json" and "/UpdateRoundStat.html".
#include "pages/operations/eventlist.h"

#include "web/pagefixture.h"

class EventListTest : public CPageFixture {};

TEST_F(EventListTest, EmptyMeetIsTheHeadAndAnEmptyList) {
    strcpy(m_db.m_szName, "Spring \"Open\"");
    strcpy(m_db.m_szTitle2, "O'Brien Field");
    strcpy(m_db.m_szCity, "Austin");
    strcpy(m_db.m_szState, "TX");
    m_db.m_nScoringType = 0;
    // The whole text is compared, so spacing counts too. The location comes from m_szTitle2, and
    // the meetid in the query is not echoed: MeetId stays 0.
    EXPECT_EQ(
        Run(OnGetEventList, "meetid=7"),
        "{\"sTitle\": \"Spring \\\"Open\\\"\", \"sLocation\": \"O'Brien Field\", \"sCityState\": \"Austin, "
        "TX\", \"sDate\": \"\", \"MeetId\": 0, \"bScoring\": false, aEvents: []}");
}

TEST_F(EventListTest, DateText) {
    // The last day matters only together with a first day: both give a range, the first alone
    // gives one date, and the last alone gives an empty text. The closing quote in the second case
    // proves that no range follows the date.
    const struct {
        CDateTime dtFirst;
        CDateTime dtLast;
        const char* szWant;
    } aCases[] = {
        {CDateTime(2009, 3, 5), CDateTime(2009, 3, 6), "\"sDate\": \"March 5, 2009 - March 6, 2009\""},
        {CDateTime(2009, 3, 5), CDateTime(), "\"sDate\": \"March 5, 2009\""},
        {CDateTime(), CDateTime(2009, 3, 6), "\"sDate\": \"\""},
    };
    for (const auto& c : aCases) {
        m_db.m_dtFirstDay = c.dtFirst;
        m_db.m_dtLastDay = c.dtLast;
        EXPECT_NE(Run(OnGetEventList, "").find(c.szWant), std::string::npos) << c.szWant;
    }
}

TEST_F(EventListTest, RoundsInRunningOrderWithDoneFlags) {
    m_db.m_nScoringType = 1;
    CEvent* p100 = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING, 2);
    CEvent* pLj = AddEvent("Long \"Jump\"", "LJ", 2, ET_HORIZONTAL);
    // Long jump first, then the 100 m final, then its heats.
    pLj->GetRound(0, &m_lock)->m_nRoundId = 1;
    // m_nRoundId is the place in the running order across events, not the index of the round. The
    // iRoundId on the page is that index plus 1, so the final with order number 2 is index 1 and
    // also shows 2, while the heats with order number 3 show 1.
    p100->GetRound(1, &m_lock)->m_nRoundId = 2;
    p100->GetRound(0, &m_lock)->m_nRoundId = 3;
    CAthlete* pAnn = AddAthlete("Ann", "Lee");
    // One marked row makes the long jump done although its status was never set.
    AddRow(pLj, 0, pAnn->m_nId, CMark(520, kMarkMetric));
    // A stale complete bit on a round without marks is corrected.
    p100->GetRound(0, &m_lock)->m_nStatus = SRoundStatus::kComplete;
    // The heats now have a row but still no mark, so bDone must be false despite the complete bit
    // set above.
    AddRow(p100, 0, pAnn->m_nId);

    const std::string sText = Run(OnGetEventList, "");
    char szWant[512];
    snprintf(
        szWant, sizeof szWant,
        "\"bScoring\": true, aEvents: [{\"sTitle\": \"Boy's Long \\\"Jump\\\" Finals\", \"iEventId\": %d, "
        "\"iRoundId\": 1, \"bDone\": true},{\"sTitle\": \"Girl's 100 Meter Dash Final\", \"iEventId\": %d, "
        "\"iRoundId\": 2, \"bDone\": false},{\"sTitle\": \"Girl's 100 Meter Dash Heats\", \"iEventId\": %d, "
        "\"iRoundId\": 1, \"bDone\": false}]}",
        pLj->m_nId, p100->m_nId, p100->m_nId);
    EXPECT_NE(sText.find(szWant), std::string::npos) << sText;
    // Listing the events also writes to the database: the complete bit is cleared in the stored
    // round, not just left out of the page.
    EXPECT_FALSE(p100->GetRound(0, &m_lock)->m_nStatus & SRoundStatus::kComplete);
}

TEST_F(EventListTest, UpdateRoundStat) {
    CEvent* pEvent = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING, 2);
    char szQuery[64];
    // Here roundid is the zero-based index, unlike in the query for a single event: roundid=1
    // changes the second round. The 512 is the value of kResultsPrinted.
    snprintf(szQuery, sizeof szQuery, "eventid=%d&roundid=1&status=512", pEvent->m_nId);
    EXPECT_EQ(Run(OnGetUpdateRoundStat, szQuery), "the return is ignored.\n");
    EXPECT_EQ(pEvent->GetRound(1, &m_lock)->m_nStatus, SRoundStatus::kResultsPrinted);
    EXPECT_EQ(pEvent->GetRound(0, &m_lock)->m_nStatus, 0);
    // Missing or wrong arguments change nothing and answer the same.
    for (const char* sz : {"", "eventid=999&roundid=0&status=512", "roundid=0&status=1"}) {
        EXPECT_EQ(Run(OnGetUpdateRoundStat, sz), "the return is ignored.\n");
    }
    // The event exists but has rounds 0 and 1 only, so round 5 must be turned down without
    // touching round 0.
    snprintf(szQuery, sizeof szQuery, "eventid=%d&roundid=5&status=1", pEvent->m_nId);
    EXPECT_EQ(Run(OnGetUpdateRoundStat, szQuery), "the return is ignored.\n");
    EXPECT_EQ(pEvent->GetRound(0, &m_lock)->m_nStatus, 0);
}
