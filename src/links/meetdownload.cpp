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
#include "web/appservices.h"
#include "web/httpclient.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

constexpr const char* kExportPath = "/mwexport.exp";
constexpr const char* kDownloadFailed = "/BlankMeet.html?loginerror=Unable+to+download+from+computer.";

}  // namespace

std::string CutArg(const CWebParams* pArgs, const char* szName, size_t nKeep) {
    const char* szValue = pArgs->GetAsSent(szName);
    return szValue ? std::string(szValue, strnlen(szValue, nKeep)) : std::string();
}

bool IsUsableHostName(const char* szHost) {
    if (szHost == nullptr || szHost[0] == 0) return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(szHost); *p; ++p)
        if (*p <= ' ' || *p == 0x7f) return false;
    return true;
}

int ImportDownloadedExport(CDatabase* pMeet, char* pText, size_t nLength, CMessageList& aMessages,
                           void (*pfnAccepted)(CDatabase*, CLock*)) {
    CLock lock(nullptr, -1);
    const bool bWasOpen = pMeet->IsOpen();
    const int nBefore = aMessages.GetSize();
    ImportMeetExport(aMessages, pMeet, pText, nLength, &lock, pfnAccepted);
    CAppServices& app = GetApp();
    if (bWasOpen) {
        app.SetModified();
        app.UpdateLynxEvents();
    }
    app.SaveMeetNow();
    for (int i = nBefore; i < aMessages.GetSize(); ++i) ReportMessage(aMessages.GetAt(i)->GetText(&lock));
    return aMessages.GetSize() - nBefore;
}

int DownloadMeetFromComputer(const char* szHost, int nPort, CDatabase* pMeet, CMessageList* pMessages) {
    if (!IsUsableHostName(szHost) || nPort < 1 || nPort > 65535) return -1;
    // The fetch runs without the meet lock: a slow or silent computer must
    // not hold up every page and the timing watcher.
    CWebBuffer answer;
    char* pBody = nullptr;
    int nBody = 0;
    if (HttpGetAnswer(szHost, kExportPath, nPort, &answer, &pBody, &nBody) != 0) return -1;
    CMessageList aOwn;
    CMessageList& aMessages = pMessages != nullptr ? *pMessages : aOwn;
    char szEmpty[1] = {0};
    return ImportDownloadedExport(pMeet, pBody != nullptr ? pBody : szEmpty, pBody != nullptr ? nBody : 0,
                                  aMessages);
}

const char* OnGetImportLVCC(CWebBuffer* /*pPage*/, CWebParams* pArgs, CDatabase* pMeet) {
    const std::string sComputer = CutArg(pArgs, "computer", kMaxComputerName);
    const std::string sPort = CutArg(pArgs, "port", kMaxPortText);
    if (DownloadMeetFromComputer(sComputer.c_str(), TextToInt(sPort.c_str()), pMeet) < 0) return kDownloadFailed;
    return "/Events.html";
}
