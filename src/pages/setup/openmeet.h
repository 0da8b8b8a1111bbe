// Opening a meet folder and closing the open meet from the browser.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// GET "/OpenMeet.html?meetdir=<folder>": closes the open meet and opens the
// one in the folder; on to "Events.html", or back to the start page with
// "Unable to open meet".
const char* OnGetOpenMeet(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET "/CloseMeet.html": saves and closes the open meet; on to the start page.
const char* OnGetCloseMeet(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
