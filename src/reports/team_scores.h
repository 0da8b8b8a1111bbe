// Team standings as HTML tables: one table for a gender and division
// filter, all the tables the meet's team-scoring type calls for (women and
// men side by side, both together below, per division when the type scores
// by division), and the page "/ViewTeamResults.html" that shows them.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// One standings table.  Arguments: `eventid` (its event's gender and
// division), else `gender` (F/G/W women, B/M men, C/X both, or a number)
// and `divisionid`.  Writes nothing for scoring type 0, or when no event is
// scored or no team has points under the filter.  Below the count of
// scored events, one line per event still waiting for marks.  The
// `eventid` of a cross-country race gives the race's own team scores
// instead.  Takes the meet lock.  Returns 0.
int WriteTeamScoresHtml(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
// Every standings table of the meet's scoring type, in a layout table,
// then the team scores of each cross-country race.  Clears `pArgs` before
// each standings table and leaves the last one's arguments in it.  Takes
// the meet lock.  Returns 0.
int WriteTeamScoreTables(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);

// GET "/ViewTeamResults.html": the meet title block and every table.
const char* OnGetViewTeamResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
