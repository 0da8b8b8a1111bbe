// The start page, opening a meet folder and closing the open meet from the
// browser, and two small pages of the same set: the entry buttons and a
// page that closes its own window.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// GET "/BlankMeet.html": the meet folders on this computer as links to
// "OpenMeet.html", the form to download a meet from the site and the form
// to import one from another computer.  The optional arguments openerror
// and loginerror are shown in red; username and password prefill the
// login form.
const char* OnGetBlankMeet(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET "/OpenMeet.html?meetdir=<folder>": closes the open meet and opens the
// one in the folder; on to "Events.html", or back to the start page with
// "Unable to open meet".
const char* OnGetOpenMeet(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET "/CloseMeet.html": saves and closes the open meet; on to the start
// page.  A meet that cannot be saved stays open and the error page says so.
const char* OnGetCloseMeet(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET "/Buttons.html": a bar with the "Registration" and "Events" buttons.
const char* OnGetButtons(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET "/Close.html": a page that closes its own browser window.
const char* OnGetClose(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
