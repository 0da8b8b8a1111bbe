// The results upload job: information file, multipart POST, site progress,
// link request.
#include "links/resultsupload.h"

#include <strings.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/database.h"
#include "core/lock.h"
#include "core/textutil.h"
#include "platform/clock.h"
#include "reports/full_results.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/httpclient.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// Publishes a meet's results from a background thread. StartPostResultsThread hands the meet and
// an export writer to Start, which claims the running flag and launches ThreadProc; that fetches
// the information file, writes the export into memory, posts it and then asks for the link. A step
// that fails leaves its error as the status and ends the job. The status text and the refusal flag
// are shared with polling requests under m_mutex, while the running flag is atomic. The text
// building and parsing functions keep no state of their own.
constexpr char kInfoHeader[] = "Lorvane Track & Field Results Upload Information";
constexpr char kConnectError[] = "Error: Unable to connect to Lorvane Server.";
constexpr char kReadError[] = "Error: Unable to read from Lorvane Server.";
constexpr char kTimedOut[] = "Error: The upload to Lorvane Server timed out.";
// Shown under the status of a running upload when another was asked for.
constexpr char kRefusedNote[] = "<br>Not started again: an upload is running. Post again when it has ended.";
// The site's silence that ends its answer.
constexpr int kSilenceMs = 10000;

// The value after "KEY:" (any case) and its blanks at the start of the line
// at *pnPos, cut at its first CR; *pnPos moves past the line's LF.  False
// when the key or the LF is missing.
bool ReadKeyLine(const std::string& sText, size_t* pnPos, const char* szKey, std::string* pValue) {
    // Both outputs change only on success, so a caller still has its old position and value after
    // a false.
    const size_t nEnd = sText.find('\n', *pnPos);
    if (nEnd == std::string::npos) return false;
    const size_t nKey = strlen(szKey);
    // The length test keeps the comparison inside this line; without it a short line would be
    // compared together with the start of the next.
    if (nEnd - *pnPos < nKey || strncasecmp(sText.c_str() + *pnPos, szKey, nKey) != 0) return false;
    size_t nValue = *pnPos + nKey;
    while (nValue < nEnd && sText[nValue] == ' ') nValue++;
    std::string sValue = sText.substr(nValue, nEnd - nValue);
    const size_t nCr = sValue.find('\r');
    if (nCr != std::string::npos) sValue.resize(nCr);
    *pValue = sValue;
    *pnPos = nEnd + 1;
    return true;
}

// The format must take exactly three ints, in the order hour, minute, second. With
// "(%d:%2.2d:%2.2d)" the time 9, 5, 7 becomes "(9:05:07)".
std::string FormatTime(const char* szFormat, const SLocalTime& when) {
    char sz[128];
    snprintf(sz, sizeof(sz), szFormat, when.nHour, when.nMinute, when.nSecond);
    return sz;
}

// A text as it may stand in a request path: letters and digits kept, a
// blank as "+", every other byte as %XX.
std::string UrlText(const std::string& sText) {
    // The worst case is three characters for each byte plus the closing NUL: 4 bytes of text need
    // 13.
    std::vector<char> encoded(sText.size() * 3 + 1);
    UrlEncode(sText.c_str(), encoded.data(), encoded.size());
    return encoded.data();
}

}  // namespace

int ParseUploadInfo(const char* szBody, int nLength, SUploadInfo* pInfo) {
    const size_t nHeader = strlen(kInfoHeader);
    if (szBody == nullptr || nLength <= 0) return 1;
    const std::string sText(szBody, static_cast<size_t>(nLength));
    // Only the start of the first line is compared, so text after the header on that line is
    // accepted.
    if (sText.size() < nHeader || sText.compare(0, nHeader, kInfoHeader) != 0) return 1;
    size_t nPos = sText.find('\n');
    if (nPos == std::string::npos) return 2;
    nPos++;
    std::string sUrl, sPort, sLink;
    // The lines are read one after another through the shared nPos, so the keys must stand in this
    // order with no other line between them, and the LINK line needs its LF too.
    if (!ReadKeyLine(sText, &nPos, "URL:", &sUrl) || !ReadKeyLine(sText, &nPos, "PORT:", &sPort) ||
        !ReadKeyLine(sText, &nPos, "LINK:", &sLink)) {
        return 2;
    }
    if (strncasecmp(sUrl.c_str(), "HTTP://", 7) == 0) sUrl.erase(0, 7);
    const size_t nSlash = sUrl.find('/');
    // A host and a path are both required: "h/a/b" gives host "h" and path "/a/b", while "h" alone
    // or "/a" is refused. The fields of pInfo are filled only after this last check, so a failure
    // leaves them untouched.
    if (nSlash == std::string::npos || nSlash == 0) return 2;
    pInfo->sHost = sUrl.substr(0, nSlash);
    pInfo->sPath = sUrl.substr(nSlash);
    pInfo->nPort = atoi(sPort.c_str());
    pInfo->sLink = sLink;
    return 0;
}

std::string ProgressStatus(const char* pChunk, int nLength) {
    std::string sChunk(pChunk, static_cast<size_t>(nLength > 0 ? nLength : 0));
    std::string sLine = sChunk;
    // For the chunk "40\r\n55\r\n6" the last LF is at 7 and the one before it at 3, so the line is
    // the 3 characters from 4, "55\r". The CR cut and the percent sign then give "Processing
    // Results: 55%"; the unfinished "6" is dropped, as nothing is carried over to the next chunk.
    const size_t nLastLf = sChunk.rfind('\n');
    if (nLastLf != std::string::npos) {
        // An LF at index 0 has nothing before it. Searching from nLastLf - 1 would wrap round to
        // the whole chunk and find the same LF again.
        const size_t nPrevLf = nLastLf == 0 ? std::string::npos : sChunk.rfind('\n', nLastLf - 1);
        const size_t nStart = nPrevLf == std::string::npos ? 0 : nPrevLf + 1;
        sLine = sChunk.substr(nStart, nLastLf - nStart);
    }
    const size_t nCr = sLine.find('\r');
    if (nCr != std::string::npos) sLine.resize(nCr);
    // The text stops at a NUL byte, as a C string would.
    sLine.resize(strnlen(sLine.c_str(), sLine.size()));
    // Cut before escaping, so that an entity is never split; the escaped text may therefore be
    // longer than 100.
    if (sLine.size() > 100) sLine.resize(100);
    const bool bDigits = sLine.find_first_not_of("0123456789") == std::string::npos;
    std::string sStatus = "Processing Results: " + HtmlTextEscape(sLine);
    if (bDigits) sStatus += '%';
    return sStatus;
}

std::string MakeResultsLink(const std::string& sPattern, const char* szMeetNumber) {
    std::string sLink = sPattern;
    const size_t nAt = sLink.find("%s");
    // A plain text replacement, not a printf format, so other percent signs in the pattern do no
    // harm.
    if (nAt != std::string::npos) sLink.replace(nAt, 2, szMeetNumber);
    return sLink;
}

// nContentLength must count all that follows the blank line and nothing of this head. "Connection:
// close" asks the site to close after its answer, which ParseUploadReply takes as the end.
std::string MultipartRequestHead(const char* szPath, const std::string& sBoundary, const char* szHost,
                                 long nContentLength) {
    std::string s;
    s += "POST " + std::string(szPath) + " HTTP/1.1\r\n";
    s += "Accept: */*\r\n";
    s += "Accept-Language: en-us\r\n";
    s += "Accept-Encoding: gzip,deflate\r\n";
    s += "Content-Type: multipart/form-data; boundary=" + sBoundary + "\r\n";
    s += "Host: " + std::string(szHost) + "\r\n";
    s += "Content-Length: " + std::to_string(nContentLength) + "\r\n";
    s += "Connection: close\r\n";
    s += "\r\n";
    return s;
}

std::string FilePartHead(const std::string& sBoundary, const char* szFieldName, const std::string& sFileName,
                         const char* szContentType, bool bBinaryLine) {
    std::string s = "--" + sBoundary + "\r\n";
    s += "Content-Disposition: form-data; name=\"" + std::string(szFieldName) + "\"; filename=\"" + sFileName +
         "\"\r\n";
    s += "Content-Type: " + std::string(szContentType) + "\r\n";
    if (bBinaryLine) s += "Content-Transfer-Encoding: binary\r\n";
    // The blank line ends the part's headers; the file's bytes must follow directly.
    s += "\r\n";
    return s;
}

// The leading CRLF belongs to the boundary and not to the file, so the text before it needs no
// line end of its own.
std::string MultipartTail(const std::string& sBoundary) { return "\r\n--" + sBoundary + "--\r\n"; }

// Destroying a std::thread that is still joinable would terminate the program, and the job uses
// this object until it ends.
CResultsUpload::~CResultsUpload() { Join(); }

void CResultsUpload::Join() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // The thread is taken out under the mutex but joined after its release: the job needs the
        // same mutex in SetStatus, and waiting while holding it would deadlock. A second caller
        // finds an empty thread and returns at once.
        thread.swap(m_thread);
    }
    if (thread.joinable()) thread.join();
}

// pMeet is used on the job's thread as a bare pointer, so the meet must stay alive until the job
// has ended.
int CResultsUpload::Start(CDatabase* pMeet, ExportWriter fnExport) {
    bool bIdle = false;
    // Test and claim are one atomic step, so of two simultaneous callers just one goes on to
    // launch a thread.
    if (!m_bRunning.compare_exchange_strong(bIdle, true)) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bRefused = true;
        return 1;
    }
    // The previous job has ended (running was clear): collect its thread.
    Join();
    m_nArgument = reinterpret_cast<intptr_t>(pMeet);
    // Held until the thread is stored: the new job's first SetStatus has to wait, so the opening
    // status below cannot overwrite a later one. Join before this is also required, since
    // assigning to a joinable std::thread terminates the program.
    std::lock_guard<std::mutex> guard(m_mutex);
    // From the start on, the status is the new job's, never the last one's.
    m_bRefused = false;
    if (pMeet != nullptr) m_sStatus = "Checking For Internet Connectivity";
    m_thread = std::thread(&CResultsUpload::ThreadProc, this, pMeet, std::move(fnExport));
    m_nThreadId++;
    return 0;
}

std::string CResultsUpload::GetStatus(bool bUpdate) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // The refusal note is added on reading and not stored, so it disappears when the job ends and
    // the final status stays as the job wrote it.
    if (m_bRunning.load()) return m_bRefused ? m_sStatus + kRefusedNote : m_sStatus;
    if (!bUpdate || m_sStatus.empty()) return "Inactive";
    return m_sStatus;
}

void CResultsUpload::SetStatus(const std::string& sStatus) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_sStatus = sStatus;
}

void CResultsUpload::ThreadProc(CDatabase* pMeet, ExportWriter fnExport) {
    if (pMeet == nullptr) {
        // Each return path of this method must clear the flag, or every later Start would be
        // refused.
        m_bRunning = false;
        return;
    }
    SMakerHost web;
    SUploadInfo info;
    CWebBuffer answer;
    int nBody = 0;
    const char* pBody = nullptr;
    if (GetMakerHost(&web)) pBody = HttpGet(web.sHost.c_str(), "/ResultsUpload.txt", web.nPort, &answer, &nBody);
    // No maker host and no answer both count as 1, the same as a wrong header, and show the
    // connect error.
    const int nInfo = pBody != nullptr ? ParseUploadInfo(pBody, nBody, &info) : 1;
    if (nInfo != 0) {
        SetStatus(nInfo == 1 ? kConnectError : kReadError);
        // Cleared after the status is set, so a poll that finds the job ended reads its final
        // text.
        m_bRunning = false;
        return;
    }
    SetStatus("Uploading Results");
    CWebBuffer exportText;
    if (fnExport) fnExport(&exportText, pMeet);
    // The export ends at its first NUL or at the buffer's length, whichever comes first; a buffer
    // without data gives an empty text, which is still posted.
    const std::string sExport(exportText.GetData() != nullptr ? exportText.GetData() : "",
                              strnlen(exportText.GetData() != nullptr ? exportText.GetData() : "",
                                      static_cast<size_t>(exportText.GetLength())));
    const int nUpload = UploadResultsText(info.sHost.c_str(), info.nPort, info.sPath.c_str(), sExport, this);
    if (nUpload != 0) {
        // Nothing reached the site, or it did not finish taking it: linking
        // would only report success.
        SetStatus(nUpload == kUploadTimedOut ? kTimedOut : kConnectError);
        m_bRunning = false;
        return;
    }
    SetStatus("Linking Results to Lorvane Server");
    std::string sSiteId, sMeetNumber;
    {
        // The two ids are copied inside this block so that the lock is released before the link
        // request goes over the network.
        CLock lock(nullptr, -1);
        lock.DeclareReadOnly();
        sSiteId = pMeet->m_szSiteId;
        sMeetNumber = pMeet->m_szMeetNumber;
    }
    // The meet number goes in first and the whole link is encoded afterwards, because it travels
    // as one query value, where a bare '&' would end it. LinkResultsUrl expects it encoded and
    // does not do it again.
    const std::string sLink = UrlText(MakeResultsLink(info.sLink, sMeetNumber.c_str()));
    // Taken before the request, so both messages show when linking was asked for, not when the
    // answer came.
    const SLocalTime linkTime = GetLocalTime();
    if (LinkResultsUrl(web, sLink, sSiteId.c_str(), sMeetNumber.c_str()) != 0) {
        SetStatus(FormatTime("Unable to Link to Lorvane Server. (%d:%2.2d:%2.2d)\n", linkTime));
    } else {
        SetStatus(FormatTime("Results has been uploaded. (%d:%2.2d:%2.2d)\n", linkTime));
    }
    m_bRunning = false;
}

int UploadResultsText(const char* szHost, int nPort, const char* szPath, const std::string& sText,
                      CResultsUpload* pJob) {
    // One boundary serves the request head, the part head and the tail; the three must agree or
    // the site cannot split the body.
    const std::string sBoundary = std::to_string(GetTimeTenths());
    const std::string sPartHead = FilePartHead(sBoundary, "file", "results.txt", "image/gif", true);
    const std::string sTail = MultipartTail(sBoundary);
    // Counts the three body pieces only. The deadline further down adds the request head as well,
    // because those bytes are sent too.
    const long nLength = static_cast<long>(sPartHead.size() + sText.size() + sTail.size());
    const std::string sHead = MultipartRequestHead(szPath, sBoundary, szHost, nLength);
    Socket s = ConnectToHost(szHost, nPort, kConnectTimeoutMs);
    if (s == kInvalidSocket) return -2;
    // Computed after connecting and then shared by the four sends and the reading of the answer,
    // so a slow send leaves less time for the answer.
    const long long nDeadlineMs = PostDeadlineMs(static_cast<long long>(sHead.size()) + nLength);
    for (const std::string* pPiece : {&sHead, &sPartHead, &sText, &sTail}) {
        const int nSent = SendAllBefore(s, pPiece->data(), static_cast<long>(pPiece->size()), nDeadlineMs);
        if (nSent != 0) {
            CloseSocket(s);
            return nSent == 2 ? kUploadTimedOut : -1;
        }
    }
    const int nReply = ParseUploadReply(s, pJob, kSilenceMs, nDeadlineMs);
    if (nReply != ETIMEDOUT) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    CloseSocket(s);
    return nReply == ETIMEDOUT ? kUploadTimedOut : 0;
}

int ParseUploadReply(Socket s, CResultsUpload* pJob, int nSilenceMs, long long nDeadlineMs) {
    char aChunk[8192];
    for (;;) {
        const long long nLeftMs = nDeadlineMs - SteadyNowMs();
        if (nLeftMs <= 0) return ETIMEDOUT;
        // The wait is the shorter of the two limits, and this remembers which one it was. With a
        // silence limit of 10000 and 4000 left, a quiet site gives ETIMEDOUT after 4000; with
        // 60000 left it gives 0 after 10000.
        const bool bUntilDeadline = nLeftMs < nSilenceMs;
        const EWaitResult wait = WaitReadable(s, bUntilDeadline ? static_cast<int>(nLeftMs) : nSilenceMs);
        if (wait == EWaitResult::kTimeout) return bUntilDeadline ? ETIMEDOUT : 0;
        if (wait == EWaitResult::kError) return -1;
        const int nRead = ReceiveSome(s, aChunk, sizeof(aChunk));
        // An errno of 0 is turned into -1, so a failed read cannot look like a normal end.
        if (nRead < 0) return errno != 0 ? errno : -1;
        if (nRead == 0) return 0;
        pJob->SetStatus(ProgressStatus(aChunk, nRead));
    }
}

int LinkResultsUrl(const SMakerHost& host, const std::string& sEncodedLink, const char* szSiteId,
                   const char* szMeetNumber) {
    // The meet's texts are encoded so that no byte of theirs can leave the
    // request line (ordinary ids are letters and digits, which stay).
    const std::string sPath = "/e/tolvo.Director?goto=results&id=" + UrlText(szSiteId) +
                              "&saveme=please&meet=" + UrlText(szMeetNumber) + "&ltype=url&lfile=0&lurl=" + sEncodedLink +
                              "&manualResultsOverride=1";
    CWebBuffer answer;
    // Only the arrival of an answer counts; its text is not examined.
    return HttpGet(host.sHost.c_str(), sPath.c_str(), host.nPort, &answer) != nullptr ? 0 : 1;
}

const char* OnGetGetUploadStatus(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* /*pMeet*/) {
    const char* szUpdate = pArgs != nullptr ? pArgs->Get("update") : nullptr;
    // A missing argument list, a missing "update" or a value other than "true" in any case means
    // false.
    const bool bUpdate = szUpdate != nullptr && strcasecmp(szUpdate, "true") == 0;
    CResultsUpload* pJob = GetApp().GetResultsUpload();
    const std::string sStatus = pJob != nullptr ? pJob->GetStatus(bUpdate) : std::string("Inactive");
    // The status goes through "%s" because it can contain a percent sign itself, as in "55%",
    // which must not be read as a format.
    pPage->Printf("%s", sStatus.c_str());
    return nullptr;
}

int StartPostResultsThread(CDatabase* pMeet) {
    CResultsUpload* pJob = GetApp().GetResultsUpload();
    if (pJob == nullptr) return 1;
    // The export is written on the job's thread with arguments of its own;
    // it takes the meet lock itself.  A job running already goes on.
    const int nStarted = pJob->Start(pMeet, [](CWebBuffer* pPage, CDatabase* pDb) {
        CWebParams args;
        OnGetFullResults(pPage, &args, pDb);
    });
    // Start's 1 is translated, because here 1 already means that there is no job object.
    return nStarted == 0 ? 0 : kUploadRunsAlready;
}
