// The relay team editor: a relay team's runners leg by leg and its seed
// mark, moving a runner up or down a leg before the save, and deleting a
// relay team.
#pragma once

class CDatabase;
class CLock;
class CRelayTeam;
class CWebBuffer;
class CWebParams;

// GET "/EditRelayTeam.html?relayteamid=&eventid=&teamid=&return=": the
// editor for the stored relay team, or for a new one (id 0) of that event
// and team; else an "Error.html?error=..." redirect.
const char* OnGetEditRelayTeam(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// POST "/EditRelayTeam.html": with action "moveup"/"movedown" the page again
// with two legs swapped (nothing stored); otherwise the save of runners and
// seed mark (adding the team when it is new), then back to `return`.
const char* OnPostEditRelayTeam(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET "/DeleteRelayTeam.html?relayteamid=&return=": deletes the relay team
// with its result rows, then back to `return`.
const char* OnGetDeleteRelayTeam(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// The editor page for the team (stored, new or a move's unsaved copy);
// nFormId is the id its form posts back.  Returns null, or the error
// redirect when the team's team or event does not exist.
const char* WriteEditRelayTeamPage(CDatabase* pMeet, CWebBuffer* pPage, const CRelayTeam& team, int nFormId,
                                   const char* szReturn, CLock* pLock);
