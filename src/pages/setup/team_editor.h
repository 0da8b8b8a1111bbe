// The team editor: a team's names, coach, city, state and non-scoring flag,
// its registration counts, scratching or unscratching all its entries, and
// combining a team saved under the name and abbreviation of another team.
#pragma once

class CDatabase;
class CLock;
class CWebBuffer;
class CWebParams;

// GET "/EditTeam.html?id=&fg=&fd=&ft=": the editor page (id 0, -1 or absent:
// a new team; the unattached team is not edited here), or
// "/error.html?error=Team+ID+Not+Found.".
const char* OnGetEditTeam(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// POST "/EditTeam.html": stores the posted fields (or scratches or
// unscratches the team's entries) and goes back to the athlete list; a
// team that now has the name and abbreviation of another team gets a page
// that offers to combine the two.
const char* OnPostEditTeam(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET "/CombineTeams.html?team1=&team2=": moves team2's athletes and relay
// teams to team1 and deletes team2, when both are distinct teams other than
// the unattached one.  The body is empty.
const char* OnGetCombineTeams(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// Sets (clears) the scratched flag of every entry of every athlete of the
// team, and marks the meet modified.  Relay teams are left alone.
void SetTeamEntriesFlag(CDatabase* pMeet, int nTeamId, CLock* pLock);
void ClearTeamEntriesFlag(CDatabase* pMeet, int nTeamId, CLock* pLock);
