// The open-meet and close-meet pages: thin pages over the application's
// OpenMeet and CloseMeet.
#include "pages/setup/openmeet.h"

#include "core/lock.h"
#include "web/appservices.h"
#include "web/webparams.h"

const char* OnGetOpenMeet(CWebBuffer*, CWebParams* pArgs, CDatabase*) {
    CLock lock;
    const char* szFolder = pArgs->Get("meetdir");
    if (!szFolder) return "error.html?error=No+Filename+was+found.";
    if (GetApp().OpenMeet(szFolder, &lock)) return "Events.html";
    return "BlankMeet.html?openerror=Unable+to+open+meet";
}

const char* OnGetCloseMeet(CWebBuffer*, CWebParams*, CDatabase*) {
    CLock lock;
    GetApp().CloseMeet(&lock);
    return "BlankMeet.html";
}
