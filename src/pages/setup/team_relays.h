// A team's relays page: every relay event of the meet with the team's
// relay teams in it (letter, seed mark, runners by leg) and the buttons
// that lead to the relay team editor and its delete page.
#pragma once

class CDatabase;
class CEvent;
class CLock;
class CWebBuffer;
class CWebParams;

// GET "/TeamRelays.html?teamid=": the page, or the error redirect
// "Error.html?error=Unable+to+find+Team" when no team has that id (the
// unattached team, 0, has no relays page).  Changes nothing.
const char* OnGetTeamRelays(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// The columns of the page, one per relay event (its first round) in
// schedule order, four to a row; returns the number of columns.
int WriteTeamRelayColumns(CDatabase* pMeet, CWebBuffer* pPage, int nTeamId, CLock* pLock);

// The legs a page shows of a relay team: the event's relay runners, never
// more than the member slots a relay team has.
int RelayLegCount(const CEvent& event);
// The style block of the relay pages' blocks (relayTeam, seedMark,
// relayAthlete, bottomLine, with the page's title and event styles).
void WriteRelayStyles(CWebBuffer* pPage);
