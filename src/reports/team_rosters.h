// Team rosters: per team, its athletes under the women's and men's words,
// each with the events entered (relay legs and scratches marked), the
// team's entry fee from the meet's team cost settings, and a boxed summary
// of athletes and participations.
#pragma once

#include <vector>

class CAthlete;
class CDatabase;
class CDocBase;
class CLock;
struct SPrintJob;

// Gender (1 before 2), last and first name without regard to case, id.
int CompareRosterAthletes(CAthlete* const* a, CAthlete* const* b, void* pContext, CLock* pLock);
// One team's roster; nothing for a team that does not exist.  Athletes of
// neither gender are left out (each section lists its own gender).
void PrintTeamRoster(CDatabase* pMeet, int nTeamId, CDocBase& doc, CLock* pLock);
void PrintTeamRosters(CDatabase* pMeet, const std::vector<int>& aTeamIds, CDocBase& doc, CLock* pLock);
// The rosters drawn as one print job titled "Team Rosters".
SPrintJob PrintTeamRostersJob(CDatabase* pMeet, const std::vector<int>& aTeamIds, CLock* pLock);
