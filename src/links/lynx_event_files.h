// The timing system's event, schedule and people files: "lynx.evt",
// "lynx.sch" and "lynx.ppl" in the running-events folder and "lynx.evt" in
// the field-events folder, each written anew from the meet.  Every line ends
// with CR LF; each file is written beside its target and renamed into place,
// so the timing system never reads half a file.
#pragma once

#include <string>

class CDatabase;
class CLock;

// The default timing folders under the meet folder.
std::string GetLynxDefaultFolder(const char* szMeetFolder, const char* szSub);
// The running-events and field-events folders: the meet's setting when it is
// not empty, else "<meet folder>/Lynx/Running Events" (or "Field Events").
// The default is never stored into the setting.
std::string GetLynxRunningEventsDir(const CDatabase* pMeet);
std::string GetLynxFieldEventsDir(const CDatabase* pMeet);

// A text for a quoted field: '"' becomes '\'', CR and LF are dropped.
std::string LynxQuotedText(const char* szText);
// A text for an unquoted field: ',' becomes a blank, CR and LF are dropped.
std::string LynxPlainText(const char* szText);

// The four files' contents, as they are written.
struct SLynxEventFiles {
    std::string sRunningEvt;
    std::string sSchedule;
    std::string sFieldEvt;
    std::string sPeople;
};
SLynxEventFiles BuildLynxEventFiles(CDatabase* pMeet, CLock* pLock);

// Builds the four files under the meet lock and writes them in the order
// running "lynx.evt", "lynx.sch", field "lynx.evt", "lynx.ppl" once this
// thread's hold of the lock ends (CLock::RunAfterRelease), so pages do not
// wait for the disk; of two sets built close together the newer stays on
// disk.  A file that cannot be written is skipped without a message.
void WriteLynxEventFiles(CDatabase* pMeet, CLock* pLock);
