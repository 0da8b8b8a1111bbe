// The results file and the publish step.
#include "reports/results_file.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/database.h"
#include "core/textutil.h"
#include "platform/atomicfile.h"
#include "platform/path.h"
#include "reports/results_view.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/httpclient.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// Bytes of a page's text without its trailing NULs.
size_t TextBytes(const CWebBuffer& page) {
    int n = page.GetLength();
    while (n > 0 && page.GetData()[n - 1] == '\0') --n;
    return static_cast<size_t>(n);
}

bool WriteWithCrLf(FILE* pFile, const char* pText, size_t nBytes) {
    size_t nStart = 0;
    for (size_t i = 0; i < nBytes; ++i) {
        if (pText[i] != '\n') continue;
        if (fwrite(pText + nStart, 1, i - nStart, pFile) != i - nStart) return false;
        if (fwrite("\r\n", 1, 2, pFile) != 2) return false;
        nStart = i + 1;
    }
    return fwrite(pText + nStart, 1, nBytes - nStart, pFile) == nBytes - nStart;
}

}  // namespace

std::string ResultsFolderPath(CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    const size_t nFolder = strnlen(pMeet->m_szFolder, sizeof(pMeet->m_szFolder));
    // Without a meet or its folder the path would be "/Results" at the root.
    if (!pMeet->IsOpen() || nFolder == 0) return "";
    return JoinPath(std::string(pMeet->m_szFolder, nFolder), "Results");
}

std::string ResultsFilePath(CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    const std::string sFolder = ResultsFolderPath(pMeet, &lock);
    if (sFolder.empty()) return "";
    const size_t nName = strnlen(pMeet->m_szName, sizeof(pMeet->m_szName));
    std::vector<char> safe(nName + 1);
    MakeSafeFileName(std::string(pMeet->m_szName, nName).c_str(), safe.data(), true);
    return JoinPath(sFolder, std::string(safe.data()) + ".html");
}

int WriteResultsHtmlFile(CDatabase* pMeet, CWebBuffer*) {
    // The page and the path it goes to are read in one hold, which only
    // reads; the folder and the file are written after it, so that no
    // station waits for the disk.
    std::string sFolder, sPath;
    CWebBuffer page;
    {
        CLock lock(nullptr, -1);
        lock.DeclareReadOnly();
        sFolder = ResultsFolderPath(pMeet, &lock);
        if (sFolder.empty()) return 1;
        sPath = ResultsFilePath(pMeet, &lock);
        // The page overwrites its arguments: it gets fresh ones of its own.
        CWebParams args;
        OnGetAllResults(&page, &args, pMeet);
    }
    std::error_code ec;
    std::filesystem::create_directory(sFolder, ec);
    if (!std::filesystem::is_directory(sFolder, ec)) return 1;
    const size_t nBytes = TextBytes(page);
    if (nBytes == 0) return 1;
    const bool bWritten = SaveFileAtomic(sPath, [&](FILE* pFile) { return WriteWithCrLf(pFile, page.GetData(), nBytes); });
    return bWritten ? 0 : 1;
}

int PostResults(CDatabase* pMeet, CWebBuffer* pMessages) {
    std::string sFolder, sIndex;
    int nUserId = 0, nMeetId = 0;
    {
        CLock lock(nullptr, -1);
        lock.DeclareReadOnly();
        sFolder = ResultsFolderPath(pMeet, &lock);
        sIndex = ResultsFilePath(pMeet, &lock);
        nUserId = atoi(pMeet->m_szSiteId);
        nMeetId = atoi(pMeet->m_szMeetNumber);
    }
    // No meet open (or no folder): nothing to post.
    if (sFolder.empty()) return 1;
    const size_t nSlash = sIndex.find_last_of('/');
    const std::string sIndexName = nSlash == std::string::npos ? sIndex : sIndex.substr(nSlash + 1);
    // The receiver is one per thread: another's stays where it is.  The
    // upload runs without the meet lock (it waits on the network).
    if (SetProgressReceiver(AppendLogLineCallback, pMessages)) {
        GetApp().UploadResultsFolder(sFolder, sIndexName.c_str(), nUserId, nMeetId);
        ClearProgressReceiver(AppendLogLineCallback);
    }
    return 0;
}

void AppendLogLineCallback(int nKind, int, const char* szText, void* pContext) {
    if (nKind != 1 || !pContext) return;
    // The lines come from the site and are shown as HTML.
    static_cast<CWebBuffer*>(pContext)->Printf("%s<br>\n", HtmlTextEscape(szText ? szText : "").c_str());
}
