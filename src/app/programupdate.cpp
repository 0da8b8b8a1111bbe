// Program update check and help fetch.
#include "app/programupdate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/message.h"
#include "platform/path.h"
#include "web/httpclient.h"
#include "web/makerhost.h"
#include "web/webbuffer.h"

namespace {

// One "%d" field: optional blanks and sign, then digits; clamped to int.
bool ReadInt(const char*& p, int* pn) {
    char* pEnd = nullptr;
    errno = 0;
    long n = strtol(p, &pEnd, 10);
    // No digits were found: p and *pn stay untouched, so a version part keeps its 0.
    if (pEnd == p) return false;
    // strtol works in long, which can be wider than int, so a large value is cut to the limit
    // instead of wrapping in the cast.
    if (n > INT_MAX) n = INT_MAX;
    if (n < INT_MIN) n = INT_MIN;
    *pn = static_cast<int>(n);
    p = pEnd;
    return true;
}

}  // namespace

SVersion ParseVersion(const char* szText) {
    SVersion v;
    if (szText == nullptr) return v;
    const char* p = szText;
    int* apPart[] = {&v.nMajor, &v.nMinor, &v.nBuild};
    for (int i = 0; i < 3; ++i) {
        // The dot is expected only before the second and third parts: "2.5" gives 2.5.0, and
        // "2.x.7" stops at the x and gives 2.0.0. At the end of the text the terminator is read
        // here, fails the test and ends the loop.
        if (i > 0 && *p++ != '.') break;
        if (!ReadInt(p, apPart[i])) break;
    }
    return v;
}

bool IsNewerVersion(const SVersion& a, const SVersion& b) {
    // The first part that differs decides, so 2.0.0 is newer than 1.9.9. Equal versions give
    // false, and no update is offered.
    if (a.nMajor != b.nMajor) return a.nMajor > b.nMajor;
    if (a.nMinor != b.nMinor) return a.nMinor > b.nMinor;
    return a.nBuild > b.nBuild;
}

bool ParseUpdateInfo(const char* szBody, std::string* psVersion, std::string* psPath) {
    if (szBody == nullptr || strncmp(szBody, kUpdateInfoHeader, strlen(kUpdateInfoHeader)) != 0) return false;
    const char* pLine2 = strchr(szBody, '\n');
    if (pLine2 == nullptr) return false;
    // pLine2 stands on the newline itself, so the skip also passes over blank lines. For
    // "\r\n2.0.0\r\n/a.msi" it ends at the 2, and the strcspn below cuts the version before its
    // "\r".
    pLine2 += strspn(pLine2, "\r\n");
    const char* pLine3 = strchr(pLine2, '\n');
    if (pLine3 == nullptr) return false;
    ++pLine3;
    pLine3 += strspn(pLine3, "\r\n");
    psVersion->assign(pLine2, strcspn(pLine2, "\r\n"));
    psPath->assign(pLine3, strcspn(pLine3, "\r\n"));
    return true;
}

// "/files/a.msi" becomes "a.msi", while "/files/" leaves nothing. Only the local name is
// shortened; the download still asks for the full path.
std::string InstallerFileName(const std::string& sPath) {
    // The path's first character is its leading slash.
    std::string sName = sPath.empty() ? sPath : sPath.substr(1);
    size_t nSlash = sName.find_last_of("/\\");
    if (nSlash != std::string::npos) sName.erase(0, nSlash + 1);
    if (sName == "." || sName == "..") sName.clear();
    return sName;
}

namespace {

// GETs path from the maker's host; true when the answer is a 200 with a
// non-empty body, which *ppBody / *pnBody then give inside answer.
bool FetchFromMaker(const SMakerHost& host, const char* szPath, CWebBuffer* pAnswer, const char** ppBody,
                    int* pnBody) {
    int nBody = 0;
    char* pBody = HttpGet(host.sHost.c_str(), szPath, host.nPort, pAnswer, &nBody);
    if (pBody == nullptr || nBody <= 0) return false;
    // The status line: "HTTP/1.x 200 ...".
    const char* pStatus = strchr(pAnswer->GetData(), ' ');
    // A space found beyond pBody belongs to the body, not the status line. The digit test refuses
    // a longer number such as 2001.
    if (strncmp(pAnswer->GetData(), "HTTP/", 5) != 0 || pStatus == nullptr || pStatus > pBody ||
        strncmp(pStatus + 1, "200", 3) != 0 || isdigit(static_cast<unsigned char>(pStatus[4]))) {
        return false;
    }
    *ppBody = pBody;
    *pnBody = nBody;
    return true;
}

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t r = write(fd, p, n);
        // A signal may interrupt the write before any byte is taken, so it is repeated. A short
        // write moves p and n on and the loop sends the rest.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// Writes the bytes to sPath through a temporary file beside it, so that a
// reader sees the old file or the new one, never a part.
bool ReplaceFile(const std::string& sPath, const char* pData, size_t nSize) {
    std::string sTemp = sPath + ".XXXXXX";
    // mkstemp puts the real name into sTemp in place. The file lies in the target's folder, so the
    // rename stays within one file system.
    int fd = mkstemp(sTemp.data());
    if (fd < 0) return false;
    // mkstemp makes the file readable by its owner only, so the mode is widened before the file
    // takes its final name.
    bool bOk = fchmod(fd, 0644) == 0 && WriteAll(fd, pData, nSize);
    // close stands first in the condition so that it runs even after a failed write; it can also
    // report a write error that came late.
    bOk = close(fd) == 0 && bOk;
    if (bOk && rename(sTemp.c_str(), sPath.c_str()) == 0) return true;
    unlink(sTemp.c_str());
    return false;
}

}  // namespace

void UpdateCheckThread(const SUpdateContext& context) {
    SMakerHost host;
    if (!GetMakerHost(&host)) return;
    CWebBuffer answer;
    const char* pBody = nullptr;
    int nBody = 0;
    if (!FetchFromMaker(host, kUpdateInfoPath, &answer, &pBody, &nBody)) return;
    std::string sVersion, sPath;
    // The parser needs terminated text, so exactly nBody bytes are copied into a string first.
    if (!ParseUpdateInfo(std::string(pBody, static_cast<size_t>(nBody)).c_str(), &sVersion, &sPath)) return;
    if (!IsNewerVersion(ParseVersion(sVersion.c_str()), ParseVersion(context.sOwnVersion.c_str()))) return;

    if (!AskYesNo("There is a new version avalable for Lorvane Track & Field.\nWould you like to Update?")) return;

    std::string sName = InstallerFileName(sPath);
    std::string sLocal = JoinPath(context.sAppDir, sName);
    // The file is opened before the download, so a folder that cannot be written is reported
    // without fetching anything. An empty name takes the same way out.
    int fd = sName.empty() ? -1 : open(sLocal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        ReportMessage("Unable to Download Update.");
        return;
    }
    CWebBuffer installer;
    bool bOk = FetchFromMaker(host, sPath.c_str(), &installer, &pBody, &nBody) &&
               WriteAll(fd, pBody, static_cast<size_t>(nBody));
    bOk = close(fd) == 0 && bOk;
    if (!bOk) {
        unlink(sLocal.c_str());  // no half installer is left behind
        ReportMessage("Error Downloading Update.");
        return;
    }

    // This comes after the complete download, so a failed one leaves the server running. It must
    // come before execv, which replaces the whole process without running destructors or
    // ExitInstance.
    if (context.fnStopWebServer) context.fnStopWebServer();

    std::string sIni = "[MSILoader]\nMSIFileName=" + sName + "\n";
    if (!ReplaceFile(JoinPath(context.sAppDir, "Setup.Ini"), sIni.data(), sIni.size())) {
        ReportMessage("Unable to Complete Update.");
        return;
    }
    std::string sSetup = JoinPath(context.sAppDir, "Setup.exe");
    char szArg0[] = "Setup.exe";
    char* argv[] = {szArg0, nullptr};
    execv(sSetup.c_str(), argv);  // returns only on failure
    ReportMessage("Unable to Launch Update.");
}

void HelpFetchThread(const std::string& sDocRoot, const std::function<bool()>& fnServerRuns) {
    SMakerHost host;
    if (!GetMakerHost(&host)) return;
    CWebBuffer answer;
    const char* pBody = nullptr;
    int nBody = 0;
    if (!FetchFromMaker(host, kHelpPagePath, &answer, &pBody, &nBody)) return;
    // Asked after the fetch, because the server may have stopped while the site was answering. An
    // empty function counts as not running.
    if (!fnServerRuns || !fnServerRuns()) return;
    // A file that cannot be written is skipped silently.
    ReplaceFile(JoinPath(sDocRoot, "help.html"), pBody, static_cast<size_t>(nBody));
}

void CUpdateThreads::Start(const SUpdateContext& context, const std::string& sDocRoot,
                           std::function<bool()> fnServerRuns) {
    // Assigning to a std::thread that is still joinable ends the program, so earlier workers are
    // waited for first.
    Join();
    SMakerHost host;
    if (!GetMakerHost(&host)) return;
    // std::thread keeps its own copies of the arguments, so the caller's context and strings may
    // go away. What the functions inside them refer to must last until Join.
    m_update = std::thread(UpdateCheckThread, context);
    m_help = std::thread(HelpFetchThread, sDocRoot, std::move(fnServerRuns));
}

void CUpdateThreads::Join() {
    // A thread never started or already joined is not joinable, so Join may be called repeatedly,
    // as the application's destructor and this class's own both do.
    if (m_update.joinable()) m_update.join();
    if (m_help.joinable()) m_help.join();
}
