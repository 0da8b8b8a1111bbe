// Team-score data for results pages and the scoreboard page
// ("/GetTeamScores.json"), filtered as the meet's scoring type asks: 0 no
// team scores, 1 by gender, 2 no filter, 3 by gender and division, 4 by
// division.
#pragma once

#include <string>
#include <vector>

class CDatabase;
class CLock;
class CWebBuffer;
class CWebParams;

// The gender filter of a `gender` argument: F/G/W (any case) 1, B/M 2,
// C/X 3, else the number the text starts with; 0 for a missing argument.
int ParseTeamScoresGender(const char* szText);
// The gender and division filters of one team-score table, chosen as the
// meet's scoring type asks: type 2 all; otherwise the gender and division
// of the event `eventid`, else the arguments `gender` and `divisionid`
// (type 1 always all divisions).
void ChooseTeamScoresFilter(CDatabase* pMeet, const CWebParams* pArgs, int* pGender, int* pDivisionId,
                            CLock* pLock);
// The division's name; empty for 0 or a missing division.
std::string TeamScoresDivisionName(CDatabase* pMeet, int nDivisionId, CLock* pLock);
// The start of a team-score title: "Women's ", "Men's ", "Men & Women's "
// or nothing by gender, then the division name and a blank when it has
// one.  The name is used as given: the caller escapes it for its page.
std::string TeamScoresTitlePrefix(int nGender, const std::string& sDivisionName);

// One line per event of the standings under the filter that waits for
// marks: "Women's 100 Meter Dash: 1 row without a mark".  As stored: the
// caller escapes them for its page.
std::vector<std::string> WaitingEventLines(CDatabase* pMeet, int nGender, int nDivisionId, CLock* pLock);

// The cross-country races of the division (0: every division) that have
// teams (GetCrossCountryTeams), in event order.
std::vector<int> ScoredRaces(CDatabase* pMeet, int nDivisionId, CLock* pLock);
// Writes the team-score object of a cross-country race: the object of the
// standings with the race's teams, their sums as scores, their team
// places ("aPlaces", the first "iScorers" of them scoring) and counted
// runners ("iRunners"), and "iEventId" and "bCrossCountry".  An incomplete
// team has place 0, an empty score and no team places.
void WriteRaceScoresJson(CWebBuffer* pPage, CDatabase* pMeet, int nEventId, CLock* pLock);

// Writes one team-score object for the filters in the arguments: `eventid`
// (an event's gender and division), else `gender` (F/G/W 1, B/M 2, C/X 3, or
// a number) and `divisionid`; `extra` is written after "iDivision" as it
// stands, so only the program may set it.  "aWaiting" holds the lines of
// WaitingEventLines.  Takes the meet lock itself.
void WriteTeamScoresJson(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// Arguments `eventid`, `division` (a name, else a number) and `gender`: one
// object, a list of objects per gender and division, or an error redirect.
// A cross-country race's `eventid` gives the race's object; a list ends
// with the object of every race of its division (of every race for all
// divisions).
const char* OnGetGetTeamScores(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
