// The setup menu: one box per setup page of the meet (events, event order,
// closing the meet, bibs, scoring, divisions, the site's registration
// update and upload, team fees, the scoreboard and the timing systems).
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// GET "/SetupMeet.html": the menu page.  Holds the meet lock while it
// writes the meet header.  Changes nothing.
const char* OnGetSetupMeet(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
