// Team-score data for results pages and the scoreboard page
// ("/GetTeamScores.json"), filtered as the meet's scoring type asks: 0 no
// team scores, 1 by gender, 2 no filter, 3 by gender and division, 4 by
// division.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// Writes one team-score object for the filters in the arguments: `eventid`
// (an event's gender and division), else `gender` (F/G/W 1, B/M 2, C/X 3, or
// a number) and `divisionid`; `extra` is written after "iDivision" as it
// stands, so only the program may set it.  Takes the meet lock itself.
void WriteTeamScoresJson(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// Arguments `eventid`, `division` (a name, else a number) and `gender`: one
// object, a list of objects per gender and division, or an error redirect.
const char* OnGetGetTeamScores(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
