// The meet archive upload and the results folder upload.
#include "links/siteuploads.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "archive/zipwriter.h"
#include "core/database.h"
#include "core/lock.h"
#include "core/textutil.h"
#include "links/lynx_event_files.h"
#include "links/resultsupload.h"
#include "platform/path.h"
#include "platform/socket.h"
#include "web/httpclient.h"
#include "web/webbuffer.h"

namespace {


// Deleter for FilePtr, so that the file PostFile opens is closed on each of its early returns as
// well as after a full send.
struct SFileCloser {
    void operator()(FILE* p) const {
        if (p != nullptr) fclose(p);
    }
};
using FilePtr = std::unique_ptr<FILE, SFileCloser>;

// Closes the socket on every way out.
class CSocketGuard {
public:
    explicit CSocketGuard(Socket s) : m_s(s) {}
    ~CSocketGuard() {
        if (m_s != kInvalidSocket) CloseSocket(m_s);
    }
    // Copying is deleted because two guards holding one socket would both close it, and the second
    // close could hit a descriptor the system had already reused.
    CSocketGuard(const CSocketGuard&) = delete;
    CSocketGuard& operator=(const CSocketGuard&) = delete;

private:
    Socket m_s;
};

// The plain files of a folder (no subfolders) in the order the system lists
// them, as full paths.  False when the folder cannot be listed.
bool ListFiles(const std::string& sFolder, std::vector<std::string>* pFiles) {
    DIR* pDir = opendir(sFolder.c_str());
    if (pDir == nullptr) return false;
    // Paths are appended to pFiles without clearing it first. The pointer readdir returns is only
    // good until the next call, so the name is joined into a path of its own at once.
    while (const dirent* pEntry = readdir(pDir)) {
        if (strcmp(pEntry->d_name, ".") == 0 || strcmp(pEntry->d_name, "..") == 0) continue;
        const std::string sPath = JoinPath(sFolder, pEntry->d_name);
        struct stat st {};
        // stat follows symbolic links, so a link to a regular file is listed while a link to a
        // folder is not. A file that vanished since the folder was read is skipped without failing
        // the listing.
        if (stat(sPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        pFiles->push_back(sPath);
    }
    closedir(pDir);
    return true;
}

// Cuts after the last slash: in "/m/a.gif" it stands at 2, leaving "a.gif". A name without a slash
// comes back whole.
std::string BaseName(const std::string& sPath) {
    const size_t nSlash = sPath.find_last_of('/');
    return nSlash == std::string::npos ? sPath : sPath.substr(nSlash + 1);
}

// Sends the open file in blocks of nBlock bytes by the deadline, reporting
// after each block the bytes of the file sent so far as a percentage of
// nContentLength.  0 sent; -1 a send (or read) failed or came too late.
int SendFileBlocks(Socket s, FILE* pFile, size_t nBlock, long nContentLength, const std::string& sPath,
                   long long nDeadlineMs) {
    std::vector<char> block(nBlock);
    long long nSent = 0;
    for (;;) {
        const size_t nRead = fread(block.data(), 1, nBlock, pFile);
        if (nRead > 0) {
            if (SendAllBefore(s, block.data(), static_cast<long>(nRead), nDeadlineMs) != 0) return -1;
            nSent += static_cast<long long>(nRead);
            // The multiplication is done in long long so that large files do not overflow it.
            // nContentLength also covers the part head and tail, so the file alone stays below
            // 100: with 40000 bytes in blocks of 16384 and a length of 40400, the reports are 40,
            // 81 and 99. PostFile reports 100 itself once the tail is out.
            const long long nPercent = nContentLength > 0 ? nSent * 100 / nContentLength : 100;
            ReportProgress(3, static_cast<int>(nPercent), sPath.c_str());
        }
        // fread returns less than a full block only at the end of the file or on an error, and
        // ferror tells the two apart. A file that is an exact multiple of nBlock ends with one
        // more read of 0 bytes, which sends nothing.
        if (nRead < nBlock) return ferror(pFile) ? -1 : 0;
    }
}

// Posts head, part head, the file and the tail over a new connection to
// host, all sent by the deadline of a post of their size.  The results of
// UploadMeetZip and UploadFileToSite.
int PostFile(const SMakerHost& host, const char* szPath, const std::string& sBoundary, const std::string& sPartHead,
             const std::string& sFile, size_t nBlock) {
    struct stat st {};
    if (stat(sFile.c_str(), &st) != 0) return 1;
    const std::string sTail = MultipartTail(sBoundary);
    // The content length counts the body only: part head, file and tail, but not the request head.
    // The tail is therefore built first, and the request head last because it carries this number.
    // A change to what is sent as the body must be matched here.
    const long nLength = static_cast<long>(sPartHead.size() + static_cast<size_t>(st.st_size) + sTail.size());
    const std::string sHead = MultipartRequestHead(szPath, sBoundary, host.sHost.c_str(), nLength);
    // Opened before connecting, so a file that cannot be read gives -3 without any network
    // traffic.
    FilePtr file(fopen(sFile.c_str(), "rb"));
    if (!file) return -3;
    Socket s = ConnectToHost(host.sHost.c_str(), host.nPort, kConnectTimeoutMs);
    if (s == kInvalidSocket) return -2;
    CSocketGuard guard(s);
    // One deadline is worked out for the whole post, request head included, and shared by all the
    // sends below; it is not renewed for each block.
    const long long nDeadlineMs = PostDeadlineMs(static_cast<long long>(sHead.size()) + nLength);
    if (SendAllBefore(s, sHead.data(), static_cast<long>(sHead.size()), nDeadlineMs) != 0 ||
        SendAllBefore(s, sPartHead.data(), static_cast<long>(sPartHead.size()), nDeadlineMs) != 0) {
        return -1;
    }
    if (SendFileBlocks(s, file.get(), nBlock, nLength, sFile, nDeadlineMs) != 0) return -1;
    if (SendAllBefore(s, sTail.data(), static_cast<long>(sTail.size()), nDeadlineMs) != 0) return -1;
    ReportProgress(3, 100, sFile.c_str());
    file.reset();
    // The guard still holds the socket open during this pause and closes it on return. The site's
    // answer is not read, so 0 means that all bytes were sent, not that the site accepted them.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    return 0;
}

// GETs a path from the site with the program's usual request lines and
// reads the whole answer (bounded as every exchange).  0 with the body; -1
// no connection, a failed exchange or no body.
int SiteGet(const SMakerHost& host, const std::string& sPath, std::string* pBody) {
    CWebBuffer head;
    head.Printf("GET %s HTTP/1.1\r\nAccept: */*\r\nAccept-Language: en-us\r\nHost: %s\r\nConnection: close\r\n\r\n",
                sPath.c_str(), host.sHost.c_str());
    CWebBuffer answer;
    char* pData = nullptr;
    int nBody = 0;
    if (HttpExchange(host.sHost.c_str(), host.nPort, head, nullptr, 0, &answer, &pData, &nBody) != 0 ||
        pData == nullptr || nBody <= 0) {
        return -1;
    }
    // The body is copied out because the answer buffer ends with this call.
    pBody->assign(pData, static_cast<size_t>(nBody));
    return 0;
}

}  // namespace

int ZipLynxFolders(const std::string& sArchive, const std::string& sMeetFolder, const std::string& sFieldFolder,
                   const std::string& sRunningFolder) {
    HZIP hz = ZipArchiveCreate(sArchive.c_str(), nullptr);
    if (hz == nullptr) return static_cast<int>(ZR_NOFILE);
    // Each folder is paired with the prefix its files get inside the archive: "/m/f/001.lff" from
    // the field folder becomes "Lynx\Field Events\001.lff". The meet folder's empty prefix puts
    // its files at the root.
    const std::pair<const std::string*, const char*> folders[] = {
        {&sMeetFolder, ""}, {&sFieldFolder, "Lynx\\Field Events\\"}, {&sRunningFolder, "Lynx\\Running Events\\"}};
    for (const auto& [pFolder, szPrefix] : folders) {
        std::vector<std::string> files;
        if (!ListFiles(*pFolder, &files)) {
            ZipArchiveClose(hz);
            return -1;
        }
        for (const std::string& sFile : files) {
            // The archive is created before the folders are listed, so when it lies in one of them
            // it turns up in the list. Full paths are compared, so sArchive must be spelled as
            // JoinPath gives it for that folder, as UploadMeetZip does.
            if (strcasecmp(sFile.c_str(), sArchive.c_str()) == 0) continue;
            const std::string sEntry = std::string(szPrefix) + BaseName(sFile);
            const ZRESULT nResult = ZipArchiveAddFile(hz, sEntry.c_str(), sFile.c_str());
            if (nResult != ZR_OK) {
                // The archive handle is closed on every way out, failures included.
                ZipArchiveClose(hz);
                return static_cast<int>(nResult);
            }
        }
    }
    return static_cast<int>(ZipArchiveClose(hz));
}

int UploadMeetZip(CDatabase* pMeet, const SMakerHost& host) {
    // What the upload needs of the meet is copied under the lock; the files
    // are then read as they lie on disk (the meet file is saved atomically,
    // so it is read whole).
    std::string sName, sFolder, sField, sRunning;
    {
        CLock lock(nullptr, -1);
        sName = pMeet->m_szName;
        sFolder = pMeet->m_szFolder;
        sField = GetLynxFieldEventsDir(pMeet);
        sRunning = GetLynxRunningEventsDir(pMeet);
    }
    if (sFolder.empty()) return 1;
    std::vector<char> safe(sName.size() + 1);
    MakeSafeFileName(sName.c_str(), safe.data(), true);
    // On disk the archive has this fixed name inside the meet folder; the safe meet name is used
    // only as the file name told to the site.
    const std::string sArchive = JoinPath(sFolder, "upload.zip");
    ZipLynxFolders(sArchive, sFolder, sField, sRunning);
    if (access(sArchive.c_str(), F_OK) != 0) return 1;
    // The same boundary must go into the part head and to PostFile, which uses it for the request
    // head and the tail.
    const std::string sBoundary = std::to_string(GetTimeTenths());
    const std::string sPartHead =
        FilePartHead(sBoundary, "file", std::string(safe.data()) + ".zip", "image/gif", true);
    const int nResult = PostFile(host, "/upload_file.php", sBoundary, sPartHead, sArchive, 16384);
    // After a failed send the archive stays in the meet folder.
    if (nResult == 0) unlink(sArchive.c_str());
    return nResult;
}

const char* OnGetUploadMeet(CWebBuffer* /*pPage*/, CWebParams* /*pArgs*/, CDatabase* pMeet) {
    SMakerHost host;
    if (pMeet != nullptr && GetMakerUploadHost(&host)) UploadMeetZip(pMeet, host);
    return "/events.html";
}

const char* SiteContentType(const std::string& sPath) {
    // The search for ".htm" matches ".html" too, and it comes before ".css", so a path holding
    // both is sent as text/html.
    if (sPath.find(".htm") != std::string::npos) return "text/html";
    if (sPath.find(".css") != std::string::npos) return "text/css";
    return "image/gif";
}

int UploadFileToSite(const SMakerHost* pHost, const std::string& sPath, const char* szContentType, int nUserId,
                     int nMeetId) {
    // Without a site a missing file is still told apart, as 1, from one that merely could not be
    // sent, as -2.
    if (pHost == nullptr) return access(sPath.c_str(), F_OK) == 0 ? -2 : 1;
    const std::string sBoundary = std::to_string(GetTimeTenths());
    std::string sPartHead;
    // Appends one plain form field: boundary line, disposition line, an empty line, then the
    // value. For userid 7 the value part is "\r\n7\r\n", where the first line break ends the
    // headers.
    const auto field = [&](const char* szName, const std::string& sValue) {
        sPartHead += "--" + sBoundary + "\r\n";
        sPartHead += "Content-Disposition: form-data; name=\"" + std::string(szName) + "\"\r\n";
        sPartHead += "\r\n" + sValue + "\r\n";
    };
    field("userid", std::to_string(nUserId));
    field("filemeetid", std::to_string(nMeetId));
    field("type", "Result");
    field("overwrite", "true");
    const bool bBinary = sPath.find(".gif") != std::string::npos || sPath.find(".bmp") != std::string::npos;
    // The file part has to come last, because PostFile sends the file's bytes directly after
    // sPartHead and then closes the form with the tail.
    sPartHead += FilePartHead(sBoundary, "file1", sPath, szContentType, bBinary);
    return PostFile(*pHost, "/e/tolvo.Uploader", sBoundary, sPartHead, sPath, 1024);
}

int LinkResultsOnSite(const SMakerHost* pHost, const char* szIndexName, int nUserId, int nMeetId) {
    if (pHost == nullptr) return -2;
    const SMakerHost& host = *pHost;
    const std::string sBase =
        "/e/tolvo.Director?goto=results&id=" + std::to_string(nUserId) + "&meet=" + std::to_string(nMeetId);
    std::string sBody;
    const int nList = SiteGet(host, sBase, &sBody);
    if (nList != 0) return nList;
    // The site's id of the index page is read from the results page, where it stands as digits
    // right before this mark. With "4821\">index.htm" the mark is found at the quote after 4821.
    const std::string sMark = std::string("\">") + szIndexName;
    const size_t nAt = sBody.find(sMark);
    if (nAt == std::string::npos) {
        // An entry preceded by "selected>" instead is the one already linked, so nothing needs to
        // be requested and the answer is 0.
        return sBody.find(std::string("selected>") + szIndexName) != std::string::npos ? 0 : 2;
    }
    size_t nDigits = nAt;
    while (nDigits > 0 && sBody[nDigits - 1] >= '0' && sBody[nDigits - 1] <= '9') nDigits--;
    // nDigits has walked back from the mark over the digits, so the text between it and nAt is the
    // id, "4821" in the example above.
    const std::string sFileId = sBody.substr(nDigits, nAt - nDigits);
    const std::string sLink = "/e/tolvo.Director?goto=results&id=" + std::to_string(nUserId) +
                              "&saveme=please&meet=" + std::to_string(nMeetId) + "&lurl=&ltype=local&lfile=" + sFileId;
    std::string sLinked;
    const int nLink = SiteGet(host, sLink, &sLinked);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // Success is judged by whether a body came back, not by what it says.
    return nLink;
}

int UploadResultsFolder(const SMakerHost* pHost, const std::string& sFolder, const char* szIndexName, int nUserId,
                        int nMeetId) {
    std::vector<std::string> files;
    ListFiles(sFolder, &files);
    bool bIndex = false;
    for (const std::string& sFile : files) {
        // The name must match exactly, including case. This records that the folder holds the
        // index page, not that its upload worked.
        if (BaseName(sFile) == szIndexName) bIndex = true;
    }
    // Announces the number of files, capped at 2^30 so that it fits an int. Kind 2 then gives each
    // file's number from 1, and PostFile reports its percentage as kind 3.
    ReportProgress(5, static_cast<int>(std::min<size_t>(files.size(), 1u << 30)), "");
    int nNumber = 0;
    for (const std::string& sFile : files) {
        ReportProgress(2, ++nNumber, sFile.c_str());
        const int nResult = UploadFileToSite(pHost, sFile, SiteContentType(sFile), nUserId, nMeetId);
        // A failed file is reported and the loop goes on with the next. With a null pHost each
        // existing file ends up here with -2.
        if (nResult != 0) {
            const std::string sMessage =
                "Error Uploading: " + sFile + "\nError Number: " + std::to_string(nResult) + ".";
            ReportProgress(1, 0, sMessage.c_str());
        }
    }
    if (!bIndex) {
        ReportProgress(1, 0, "Link File Not Found.\nPlease try uploading results again.");
        return 0;
    }
    ReportProgress(4, 0, "Linking the results index page on the Lorvane site.");
    // Linking comes after all the uploads because the site must already list the index page for
    // its id to be found.
    if (LinkResultsOnSite(pHost, szIndexName, nUserId, nMeetId) != 0) {
        ReportProgress(1, 0, "Unable to link the results index page on the Lorvane site.");
    }
    ReportProgress(0, 0, "");
    return 0;
}
