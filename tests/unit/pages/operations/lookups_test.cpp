// The lookup endpoints: one table of requests and their answers over a
// small meet.
#include "pages/operations/lookups.h"

#include "web/pagefixture.h"

// One small meet is built, then a table of requests runs against it, each row pairing a page
// handler and a query with the whole answer expected. The set-up covers a named team, a team with
// no relay squads, an athlete on no team, and an athlete and a relay team whose team id points
// nowhere. The requests only look things up, so the rows share the meet and do not depend on their
// order.
class LookupsTest : public CPageFixture {};

TEST_F(LookupsTest, Answers) {
    // The quotes and the ampersand come back unescaped in the relay name answers, which are plain
    // text and not HTML.
    CTeam* pTeam = AddTeam("O'Brien \"A&M\"");
    strcpy(pTeam->m_szAbbrev, "OBA");
    CTeam* pEmpty = AddTeam("Lone Team");
    CEvent* pDash = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING, 2);
    CEvent* pRelay = AddEvent("4x100 Meter Relay", "4x100", 1, ET_RELAY);
    CAthlete* pAnn = AddAthlete("Ann", "Lee", 1, pTeam->m_nId);
    CAthlete* pCy = AddAthlete("Cy", "Ray", 1, 0);
    CAthlete* pDi = AddAthlete("Di", "Ox", 1, 4242);  // a team that is gone
    // Marks count ten-thousandths of a second, so 128000 is answered as "12.80".
    Enter(pAnn, pDash, CMark(128000, kMarkTime, 2));
    CRelayTeam* pA = AddRelayTeam(pRelay, pTeam->m_nId, 'A');
    AddRelayTeam(pRelay, pTeam->m_nId, 'B');
    CRelayTeam* pLost = AddRelayTeam(pRelay, 4242, 'A');

    // A negative rteamid is a team's id with its sign turned. With an event it asks for the name
    // the team's next relay squad would get. The lowest 32-bit integer has no positive
    // counterpart, yet must still be answered as "(Invalid)".
    const struct {
        PageHandler pHandler;
        std::string sQuery;
        const char* szWant;
    } aCases[] = {
        {OnGetGetAthlete, "athleteid=" + std::to_string(pAnn->m_nId), "Ann Lee"},
        {OnGetGetAthlete, "athleteid=999999", "(Invalid)"},
        {OnGetGetAthlete, "", "(Invalid)"},
        {OnGetGetAthleteSeed,
         "athleteid=" + std::to_string(pAnn->m_nId) + "&eventid=" + std::to_string(pDash->m_nId) +
             "&roundid=0",
         "12.80"},
        {OnGetGetAthleteSeed,
         "athleteid=" + std::to_string(pCy->m_nId) + "&eventid=" + std::to_string(pDash->m_nId) +
             "&roundid=0",
         ""},
        {OnGetGetAthleteSeed,
         "athleteid=" + std::to_string(pAnn->m_nId) + "&eventid=" + std::to_string(pDash->m_nId), ""},
        {OnGetGetAthleteTeamAbb, "athleteid=" + std::to_string(pAnn->m_nId), "OBA"},
        {OnGetGetAthleteTeamAbb, "athleteid=" + std::to_string(pCy->m_nId), "UNAT"},
        {OnGetGetAthleteTeamAbb, "athleteid=" + std::to_string(pDi->m_nId), "UNAT"},
        {OnGetGetAthleteTeamAbb, "athleteid=999999", "(Invalid)"},
        {OnGetGetRelayTeamAbb, "rteamid=" + std::to_string(pA->m_nId), "OBA"},
        {OnGetGetRelayTeamAbb, "rteamid=" + std::to_string(pLost->m_nId), "UNAT"},
        {OnGetGetRelayTeamAbb, "rteamid=999999", "(Invalid)"},
        {OnGetGetRelayTeamAbb, "rteamid=-" + std::to_string(pTeam->m_nId), "OBA"},
        {OnGetGetRelayTeamAbb, "rteamid=-4242", "(Invalid)"},
        {OnGetGetRelayTeamAbb, "rteamid=-2147483648", "(Invalid)"},
        {OnGetGetRelayTeamName, "rteamid=" + std::to_string(pA->m_nId), "O'Brien \"A&M\" A"},
        {OnGetGetRelayTeamName, "rteamid=" + std::to_string(pLost->m_nId), "Unattached A"},
        {OnGetGetRelayTeamName, "rteamid=999999", "(Invalid)"},
        // Relay teams A and B exist: a new one would be C.
        {OnGetGetRelayTeamName,
         "rteamid=-" + std::to_string(pTeam->m_nId) + "&eventid=" + std::to_string(pRelay->m_nId),
         "O'Brien \"A&M\" C"},
        {OnGetGetRelayTeamName,
         "rteamid=-" + std::to_string(pEmpty->m_nId) + "&eventid=" + std::to_string(pRelay->m_nId),
         "Lone Team A"},
        {OnGetGetRelayTeamName, "rteamid=-4242&eventid=" + std::to_string(pRelay->m_nId), "(Invalid)"},
    };
    // The query is printed on failure because it tells which row went wrong.
    for (const auto& c : aCases) EXPECT_EQ(Run(c.pHandler, c.sQuery.c_str()), c.szWant) << c.sQuery;
}
