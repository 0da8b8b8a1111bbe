// The athlete list, the registration hub: every athlete, team and division
// of the meet on one screen.  The server writes the whole athlete list into
// the page script once; filtering by gender, division and team, selection
// and type-ahead on the last name run in the page.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// GET "/AthleteList.html" with the filters `fg` (3 both, 2 male, 1 female),
// `fd` (-1 all, 0 none, else a division id), `ft` (-1 all, else a team id)
// and `fa` (an athlete to select).  Recounts the teams' athletes.
const char* OnGetAthleteList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET "/AthleteList2.html": the same screen with the athletes written into
// the athlete pane as blocks classed by gender, division and team (with a
// style rule for each class) and no list in the page script.
const char* OnGetAthleteList2(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// GET "/AthleteListNew.html": the same screen rendered in the browser from
// the registration feeds (registration_feeds.h) with jQuery templates;
// filtering, selection and type-ahead by record id.
const char* OnGetAthleteListNew(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET "/Registration.html": the screen's frame without meet data; its add
// buttons open the editors for a new athlete and a new team.
const char* OnGetRegistration(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
