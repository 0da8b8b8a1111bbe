// The results upload: in the background, the meet's full results export is
// posted to the maker's site, which is then asked to link it to the meet.
// One job object (CResultsUpload, a member of the application object) runs
// at most one upload at a time and keeps a one-line status that the reports
// menu polls through /GetUploadStatus.html.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/socket.h"
#include "web/makerhost.h"

class CDatabase;
class CWebBuffer;
class CWebParams;

// What the site's information file ("/ResultsUpload.txt") names: the upload
// host, port and path, and the link pattern ("%s" stands for the meet
// number).
struct SUploadInfo {
    std::string sHost;
    std::string sPath;
    int nPort = 0;
    std::string sLink;
};

// Reads an information file.  0 read; 1 missing, empty or with the wrong
// first line (the site cannot be reached); 2 a line, a key or the path of
// the URL missing (the site answered, but not readably).
int ParseUploadInfo(const char* szBody, int nLength, SUploadInfo* pInfo);

// The status for one chunk of the site's answer to the upload: its last
// complete line (or the whole chunk when it has no line feed), cut at its
// first CR and to 100 characters, "%" after a line of digits only, and
// '&', '<', '>' written as entities (the menu shows the status as HTML).
std::string ProgressStatus(const char* pChunk, int nLength);

// The link text: the pattern with its first "%s" replaced by the meet
// number; every other character of the pattern stays as it is.
std::string MakeResultsLink(const std::string& sPattern, const char* szMeetNumber);

// The head of a multipart POST to szPath on szHost carrying nContentLength
// bytes of parts.
std::string MultipartRequestHead(const char* szPath, const std::string& sBoundary, const char* szHost,
                                 long nContentLength);
// The head of a file part of a multipart body.
std::string FilePartHead(const std::string& sBoundary, const char* szFieldName, const std::string& sFileName,
                         const char* szContentType, bool bBinaryLine);
// The closing boundary of a multipart body.
std::string MultipartTail(const std::string& sBoundary);

class CResultsUpload {
public:
    // Writes the export to upload into a fresh page; it takes the meet lock
    // itself.
    using ExportWriter = std::function<void(CWebBuffer* pPage, CDatabase* pMeet)>;

    CResultsUpload() = default;
    ~CResultsUpload();
    CResultsUpload(const CResultsUpload&) = delete;
    CResultsUpload& operator=(const CResultsUpload&) = delete;

    // Starts a job for the meet on a thread of its own.  1 when a job runs
    // already (nothing is started, and its status says so until it ends), 0
    // started.
    int Start(CDatabase* pMeet, ExportWriter fnExport);
    // While running the status; afterwards "Inactive" unless bUpdate asks
    // for the last status and there is one.
    std::string GetStatus(bool bUpdate);
    void SetStatus(const std::string& sStatus);
    bool IsRunning() const { return m_bRunning.load(); }
    // Waits for a running job to end (every wait of a job is bounded).
    void Join();

    std::atomic<bool> m_bRunning{false};
    intptr_t m_nArgument = 0;
    uint32_t m_nThreadId = 0;

private:
    void ThreadProc(CDatabase* pMeet, ExportWriter fnExport);

    std::mutex m_mutex;
    std::string m_sStatus;
    // Another upload was asked for while this one ran.
    bool m_bRefused = false;
    std::thread m_thread;
};

// The multipart POST of the export as "results.txt"; the site's progress
// goes into the job's status.  Sending and answer end by PostDeadlineMs of
// the post's size.  0 after the answer was read, -2 no connection, -1 a send
// failed, kUploadTimedOut when the deadline passed first.
constexpr int kUploadTimedOut = -3;
int UploadResultsText(const char* szHost, int nPort, const char* szPath, const std::string& sText,
                      CResultsUpload* pJob);
// Reads the site's answer to the upload, keeping the status current.  0 when
// the site closed or stayed silent for nSilenceMs, ETIMEDOUT when the
// steady-clock time nDeadlineMs passed first, else the read's error.
int ParseUploadReply(Socket s, CResultsUpload* pJob, int nSilenceMs, long long nDeadlineMs);
// Asks the site to link the uploaded results.  0 answered; 1 no answer.
int LinkResultsUrl(const SMakerHost& host, const std::string& sEncodedLink, const char* szSiteId,
                   const char* szMeetNumber);

// Starts the upload of the open meet's results with the application's job.
// 0 started; 1 when there is no job object (no application) to run it;
// kUploadRunsAlready when an upload runs already (nothing started).
int StartPostResultsThread(CDatabase* pMeet);

// GET /GetUploadStatus.html (update): the job's status as the whole body.
// Takes no lock.
const char* OnGetGetUploadStatus(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
