// The older two-pane announcer screen "/AnnouncerOld.html" and the lists it
// loads into its left pane: the event rounds with their "View" buttons
// ("/AnnouncerResultsList.html"), the teams ("/AnnouncerTeamsList.html"),
// a plain page of one button per round ("/AnnouncerEventList2.html"), and
// the pages that only show a construction notice.
#pragma once

class CDatabase;
class CLock;
class CWebBuffer;
class CWebParams;

// One button per event round, kind by kind (running, field, combined,
// cross country, road race), each followed by a line break.
void WriteAnnouncerEventButtons(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock);

const char* OnGetAnnouncerOld(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
const char* OnGetAnnouncerResultsList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
const char* OnGetAnnouncerTeamsList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
const char* OnGetAnnouncerEventList2(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
const char* OnGetAnnouncerAthletesList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
const char* OnGetAnnouncerResultsView(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
const char* OnGetAnnouncerTeamView(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
