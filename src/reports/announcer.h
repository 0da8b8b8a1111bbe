// The announcer's screen: "/Announcer.html" with the meet session as a
// collapsible tree on the left and, on the right, a strip of tabs (one per
// round opened) over a view pane that loads "/AnnouncerEventView.html": per
// heat who is in which lane or placed where, then the round's overall
// standing, and a button that sends the round to the scoreboard.
#pragma once

class CDatabase;
class CLock;
class CWebBuffer;
class CWebParams;

// The session tree: one branch per kind of event (running, field, combined,
// cross country, road race) that has rounds, one clickable entry per round
// and, for a combined event, a sub-branch naming its parts.  Uses the
// caller's lock.
void WriteAnnouncerTree(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock);
// The view of round `roundid` (an index) of event `eventid` (both 0 when
// missing).  Null when written; the error page's path, with nothing
// written, when the event or the round does not exist.
const char* WriteAnnouncerEventView(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb, CLock* pLock);

// GET "/Announcer.html" and GET "/AnnouncerEventView.html".
const char* OnGetAnnouncer(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
const char* OnGetAnnouncerEventView(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
