// Meet download from another computer: the fetch, the import under the meet
// lock, and the start page's import route.
#include "links/meetdownload.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/database.h"
#include "core/lock.h"
#include "core/textutil.h"
#include "links/meetimport.h"
#include "platform/message.h"
#include "platform/shutdownsignal.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/httpclient.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

constexpr const char* kExportPath = "/mwexport.exp";
constexpr const char* kDownloadFailed = "/BlankMeet.html?loginerror=Unable+to+download+from+computer.";

}  // namespace

// Bytes are compared unsigned, so that those above 0x7f, as in UTF-8 text, do not turn negative
// and count as control bytes. "timing-pc" passes; "timing pc" and a name with a line feed in it do
// not.
bool IsUsableHostName(const char* szHost) {
    if (szHost == nullptr || szHost[0] == 0) return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(szHost); *p; ++p)
        if (*p <= ' ' || *p == 0x7f) return false;
    return true;
}

int ImportDownloadedExport(CDatabase* pMeet, const char* pText, size_t nLength, bool bWhole,
                           CMessageList& aMessages, SImportCounts* pCounts) {
    // The message list is the caller's own.
    COwnDataLock own;
    // The caller's list may already hold messages: with 2 on entry and 5 at the end, entries 2 to
    // 4 are reported and 3 is returned.
    const int nBefore = aMessages.GetSize();
    CMeetExport meetExport(pMeet->TimeEntryModeUnlocked());
    const EExportRead eRead = meetExport.Read(pText, nLength, bWhole, IsShutdownRequested);
    bool bStopped = eRead == EExportRead::kStopped;
    bool bApplied = false;
    if (eRead == EExportRead::kReady) {
        // The lock lives in this block alone, so the save and the reporting further down run after
        // its release.
        CLock lock;
        // Checked again under the hold: once applying begins it goes to the
        // end, and the shut-down saves it.
        bStopped = IsShutdownRequested();
        if (!bStopped) {
            // Asked before Apply writes into the meet, because the state before the import decides
            // what follows.
            const bool bWasOpen = pMeet->IsOpen();
            bApplied = meetExport.Apply(aMessages, pMeet, &lock);
            if (bApplied && bWasOpen) {
                GetApp().SetModified();
                GetApp().UpdateLynxEvents(SLynxChange::Whole());
            }
        }
    }
    // ReadMessages is empty after kReady, so what Apply has listed is not listed twice; a refused
    // or stopped reading is told here.
    for (const std::string& sMessage : meetExport.ReadMessages())
        ImportError(aMessages, &own, "%s", sMessage.c_str());
    // Written on either outcome, so counts left from an earlier import do not survive one that
    // applied nothing.
    if (pCounts != nullptr) *pCounts = bApplied ? meetExport.Counts() : SImportCounts();
    if (bApplied) GetApp().SaveMeetNow();
    for (int i = nBefore; i < aMessages.GetSize(); ++i) ReportMessage(aMessages.GetAt(i)->GetText(&own));
    // The stop gives -1 even when messages were added, so a caller must test for a negative result
    // before reading it as a count.
    return bStopped ? -1 : aMessages.GetSize() - nBefore;
}

void WriteImportMessagesPage(CWebBuffer* pPage, const CMessageList& aMessages, const SImportCounts& counts) {
    COwnDataLock own;
    const int nMessages = aMessages.GetSize();
    WritePageHead(pPage);
    pPage->Printf("</head>\n<body>\n<table>\n");
    pPage->Printf("\t<tr>\n\t\t<td>There %s %d error%s</td>\n\t</tr>\n", nMessages == 1 ? "is" : "are",
                  nMessages, nMessages == 1 ? "" : "s");
    pPage->Printf("\t<tr>\n\t\t<td>&nbsp;</td>\n\t</tr>\n");
    // Each message escaped, its line feeds kept.
    for (int i = 0; i < nMessages; ++i)
        pPage->Printf("\t<tr>\n\t\t<td>%s</td>\n\t</tr>\n",
                      HtmlEscape(aMessages.GetAt(i)->GetText(&own)).c_str());
    pPage->Printf("</table>\n");
    // The sum is 0 when nothing was applied, as with a refused export or another meet's header;
    // the page then shows the messages without a summary.
    if (counts.nImported + counts.nKnown + counts.nSkipped > 0)
        pPage->Printf("<p class=\"importSummary\">%s</p>\n", ImportSummary(counts).c_str());
    pPage->Printf("<br><a href=\"/events.html\">Continue</a>\n</body>\n</html>\n");
}

int DownloadMeetFromComputer(const char* szHost, int nPort, CDatabase* pMeet, CMessageList* pMessages,
                             SImportCounts* pCounts) {
    if (!IsUsableHostName(szHost) || nPort < 1 || nPort > 65535) return -1;
    // The fetch runs without the meet lock: a slow or silent computer must
    // not hold up every page and the timing watcher.
    CWebBuffer answer;
    char* pBody = nullptr;
    int nBody = 0;
    bool bCut = false;
    // A cut answer is no failure here: bCut goes on as bWhole false, and the import then refuses
    // the text with messages of its own.
    if (HttpGetAnswer(szHost, kExportPath, nPort, &answer, &pBody, &nBody, &bCut) != 0) return -1;
    // The import needs a list to count and report from, even when the caller gives none.
    CMessageList aOwn;
    CMessageList& aMessages = pMessages != nullptr ? *pMessages : aOwn;
    return ImportDownloadedExport(pMeet, pBody != nullptr ? pBody : "", pBody != nullptr ? nBody : 0, !bCut,
                                  aMessages, pCounts);
}

// The returned text is the page to go to; nullptr means that pPage already holds the answer.
const char* OnGetImportLVCC(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    const std::string sComputer = CutArgAsSent(pArgs, "computer", kMaxComputerName);
    const std::string sPort = CutArgAsSent(pArgs, "port", kMaxPortText);
    CMessageList aMessages;
    SImportCounts counts;
    const int nMessages =
        DownloadMeetFromComputer(sComputer.c_str(), TextToInt(sPort.c_str()), pMeet, &aMessages, &counts);
    // A negative result covers a host or port turned down, a failed fetch and a stop during the
    // import; they share one text on the start page.
    if (nMessages < 0) return kDownloadFailed;
    if (nMessages == 0) return "/Events.html";
    // What was not imported is told, never passed over in silence.
    WriteImportMessagesPage(pPage, aMessages, counts);
    return nullptr;
}
