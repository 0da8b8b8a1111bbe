// Answers: page, redirect, static file, gzip, not-found and critical-error pages.
#include "web/responses.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "archive/gzip.h"
#include "core/database.h"
#include "core/lock.h"
#include "web/answer.h"
#include "web/escape.h"
#include "web/savestatus.h"
#include "web/webbuffer.h"
#include "web/webparams.h"
#include "web/webserver.h"

namespace {

constexpr const char* kServerLine = "Server: Lorvane WebServer\r\n";
constexpr int kFilePiece = 8192;

// Bytes of a page's text: its length less every trailing NUL.
int PageBytes(const CWebBuffer* pPage) {
    int n = pPage->GetLength();
    while (n > 0 && pPage->GetData()[n - 1] == '\0') n--;
    return n;
}

// The header of the answers that carry no date and no cache line
// (redirect, "Configuration" and critical-error pages), then the body.
void SendPlainPage(CAnswer* pAnswer, const CWebBuffer& body) {
    CWebBuffer header;
    header.Printf("HTTP/1.1 200 OK\r\n");
    header.Printf("Content-Type: %s\r\n", kHtmlType);
    header.Printf("Content-Length: %d\r\n", PageBytes(&body));
    header.Printf("%s", kServerLine);
    header.Printf("Connection: close\r\n");
    header.Printf("\r\n");
    pAnswer->SetText(header, std::string(body.GetData(), static_cast<size_t>(PageBytes(&body))));
}

void SendConfigurationPage(CAnswer* pAnswer, const char* szName, const char* szBody) {
    CWebBuffer body;
    body.Printf("<html><head><title>Configuration</title></head>");
    body.Printf("<body>");
    body.Printf("<h2>The requested URL was not found</h2><br>");
    body.Printf("<b>%s</b><br>", HtmlEscape(szName != nullptr ? szName : "").c_str());
    body.Printf("<pre>%s</pre>", HtmlEscape(szBody != nullptr ? szBody : "").c_str());
    body.Printf("</body>");
    body.Printf("</html>");
    SendPlainPage(pAnswer, body);
}

bool Contains(const char* szText, const char* szWord) { return strcasestr(szText, szWord) != nullptr; }

// The Content-Type line of a generated answer and, for any type but a
// page's, the line that forbids a browser to guess another.  (A page
// loads "/tree.js", sent as a page, as its script: a page's type may not
// carry it.)
void AppendTypeLines(CWebBuffer& header, const char* szType) {
    header.Printf("Content-Type: %s\r\n", szType);
    if (strncasecmp(szType, "text/html", 9) != 0) header.Printf("X-Content-Type-Options: nosniff\r\n");
}

// The head of a generated text answer of nBody bytes.
void WriteTextHead(CWebBuffer& header, long nBody, const char* szType, const char* szDisposition) {
    header.Printf("HTTP/1.1 200 OK\r\n");
    AppendDateLine(&header);
    AppendTypeLines(header, szType);
    if (szDisposition != nullptr) header.Printf("content-disposition: %s\r\n", szDisposition);
    header.Printf("Cache-control: no-cache\r\n");
    header.Printf("Content-Length: %ld\r\n", nBody);
    header.Printf("%s", kServerLine);
    header.Printf("Connection: close\r\n");
    header.Printf("\r\n");
}

// Resolves a name under the document root.  '\' counts as '/'.  Each
// component is the exact name when it exists, else the first (in name
// order) that matches without regard to case.  False for a name that is
// absolute or climbs out with "..".
bool ResolveDocumentPath(const std::string& sRoot, const char* szName, std::string& sPath) {
    std::string sName = szName;
    std::replace(sName.begin(), sName.end(), '\\', '/');
    if (sName.empty() || sName[0] == '/') return false;
    sPath = sRoot;
    if (!sPath.empty() && sPath.back() == '/') sPath.pop_back();
    size_t nStart = 0;
    while (nStart <= sName.size()) {
        size_t nEnd = sName.find('/', nStart);
        if (nEnd == std::string::npos) nEnd = sName.size();
        std::string sPart = sName.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (sPart.empty() || sPart == ".") continue;
        if (sPart == "..") return false;
        std::string sExact = sPath + "/" + sPart;
        struct stat st;
        if (lstat(sExact.c_str(), &st) != 0) {
            std::vector<std::string> aMatches;
            if (DIR* pDir = opendir(sPath.c_str())) {
                while (struct dirent* pEntry = readdir(pDir))
                    if (strcasecmp(pEntry->d_name, sPart.c_str()) == 0) aMatches.emplace_back(pEntry->d_name);
                closedir(pDir);
            }
            if (!aMatches.empty()) {
                std::sort(aMatches.begin(), aMatches.end());
                sPart = aMatches.front();
            }
        }
        sPath += "/" + sPart;
    }
    return true;
}

void AppendCacheLines(CWebBuffer& header, int nCache) {
    if (nCache >= 1) {
        header.Printf("Refresh: %d\r\n", nCache);
        header.Printf("Cache-control: no-cache\r\n");
    } else if (nCache == kCacheShort) {
        header.Printf("Cache-control: max-age=5\r\n");
    } else if (nCache == kCacheDay) {
        header.Printf("Cache-control: max-age=86400\r\n");
    } else {
        header.Printf("Cache-control: no-cache\r\n");
    }
}

// The header block of a file answer; the type and cache lines follow the name.
void WriteFileHeader(CWebBuffer& header, const char* szName, long nSize, int nCache, const char* szDefaultType) {
    header.Printf("HTTP/1.1 200 OK\r\n");
    AppendDateLine(&header);
    if (Contains(szName, "Button") && Contains(szName, ".bmp")) nCache = kCacheDay;
    struct SType {
        const char* szExtension;
        const char* szLine;
    };
    static const SType aTypes[] = {
        {".gif", "Content-Type: image/gif\r\n"},
        {".bmp", "Content-Type: image/bmp\r\n"},
        {".js", "Content-Type: text/plain; charset=ISO-8859-1\r\n"},
        {".css", "Content-Type: text/css; charset=ISO-8859-1\r\n"},
        {".htm", "Content-Type: text/html; charset=ISO-8859-1\r\n"},
        {".jpg", "Content-Type: image/jpeg\r\n"},
        {".ico", "Content-Type: image/ico\r\n"},
        {".LVM", "Content-Type: image/ico\r\n"},
        {".xml", "Content-Type: text/xml; charset=ISO-8859-1\r\n"},
    };
    const SType* pType = nullptr;
    for (const SType& type : aTypes) {
        if (Contains(szName, type.szExtension)) {
            pType = &type;
            break;
        }
    }
    if (pType != nullptr) {
        header.Printf("%s", pType->szLine);
        if (strcmp(pType->szExtension, ".htm") == 0) nCache = kCacheNone;
    } else {
        AppendTypeLines(header, szDefaultType);
    }
    if (Contains(szName, ".gz")) {
        header.Printf("Content-Encoding: gzip\r\n");
        nCache = kCacheNone;
    }
    AppendCacheLines(header, nCache);
    header.Printf("Content-Length: %ld\r\n", nSize);
    header.Printf("%s", kServerLine);
    header.Printf("Connection: close\r\n");
    header.Printf("\r\n");
}

// Answers with an existing file.  A folder or a file that exists but cannot
// be opened gets no answer.  False when there is no such file.
bool SendFileAt(CAnswer* pAnswer, const std::string& sPath, const char* szName, int nCache,
                const char* szDefaultType) {
    int fd = open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        struct stat st;
        return stat(sPath.c_str(), &st) == 0;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return true;
    }
    CWebBuffer header;
    WriteFileHeader(header, szName, static_cast<long>(st.st_size), nCache, szDefaultType);
    // The file goes from the system's cache to the socket without a copy here.
    pAnswer->SetFile(header, fd, static_cast<long>(st.st_size));
    return true;
}

// The open meet's data file, read whole under the meet lock so that no save
// can change it half-way.  False when no meet is open or it has no file.
bool ReadOpenMeetFile(CDatabase* pMeet, std::string& sData) {
    if (pMeet == nullptr) return false;
    CLock lock(nullptr, -1, ELockMode::kShared);
    if (!pMeet->IsOpen() || pMeet->m_szFolder[0] == '\0') return false;
    std::string sPath = pMeet->m_szFolder;
    if (sPath.back() != '/') sPath += '/';
    sPath += "MeetData.LVM";
    int fd = open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char aPiece[kFilePiece];
    ssize_t n;
    while ((n = read(fd, aPiece, sizeof aPiece)) > 0) sData.append(aPiece, static_cast<size_t>(n));
    close(fd);
    return n == 0;
}

// A redirect target goes into an attribute and a script string: a quote,
// '<' or a line end in it is percent-encoded.
std::string SafeTarget(const char* szTarget) {
    std::string out;
    for (const char* p = szTarget; *p != '\0'; p++) {
        switch (*p) {
            case '"': out += "%22"; break;
            case '<': out += "%3C"; break;
            case '\r': out += "%0D"; break;
            case '\n': out += "%0A"; break;
            default: out += *p; break;
        }
    }
    return out;
}

}  // namespace

std::string SafeReturnTarget(const char* szReturn) {
    constexpr size_t kMaxReturn = 511;
    constexpr const char* kDefault = "Events.html";
    if (szReturn == nullptr || *szReturn == '\0') return kDefault;
    std::string sTarget(szReturn, strnlen(szReturn, kMaxReturn));
    // A browser drops leading blanks and control characters, which would
    // turn " //host" into another site.
    if (sTarget[0] == ' ' || sTarget.compare(0, 2, "//") == 0) return kDefault;
    for (unsigned char c : sTarget)
        if (c < 0x20 || c == 0x7f || c == '\\' || c == '"' || c == '\'' || c == '<' || c == '>') return kDefault;
    // A scheme ("http:", "javascript:") stands before the first '/', '?' or '#'.
    const size_t nColon = sTarget.find(':');
    if (nColon != std::string::npos && nColon < sTarget.find_first_of("/?#")) return kDefault;
    return sTarget;
}

void AppendDateLine(CWebBuffer* pHeader) {
    static const char* const aDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const aMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    time_t now = time(nullptr);
    struct tm t;
    gmtime_r(&now, &t);
    pHeader->Printf("Date: %s, %02d %s %d %02d:%02d:%02d GMT\r\n", aDays[t.tm_wday % 7], t.tm_mday,
                    aMonths[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
}

void SendPageResponse(CWebBuffer* pPage, CAnswer* pAnswer, const char* szType, const char* szDisposition) {
    // A kept answer goes out from its kept bytes; a page shows a failed
    // save of the meet, however it was made.
    const CWebBuffer& page = *pPage;
    CWebBuffer header;
    std::string sShown;
    if (strcmp(szType, kHtmlType) == 0 && ShowSaveProblem(page.GetData(), PageBytes(&page), sShown)) {
        WriteTextHead(header, static_cast<long>(sShown.size()), szType, szDisposition);
        pAnswer->SetText(header, std::move(sShown));
    } else {
        WriteTextHead(header, PageBytes(&page), szType, szDisposition);
        pAnswer->SetPage(header, pPage);
    }
}

void SendRedirect(CAnswer* pAnswer, const char* szTarget) {
    std::string sTarget = SafeTarget(szTarget != nullptr ? szTarget : "");
    const char* t = sTarget.c_str();
    CWebBuffer body;
    body.Printf("<html>\n");
    body.Printf("<head>\n");
    body.Printf("<title>Lorvane Track & Field - Redirect</title>\n");
    body.Printf("<meta http-equiv=\"REFRESH\" content=\"0;url=%s\">", t);
    body.Printf("</head>\n");
    body.Printf("<body>\n");
    body.Printf("<script type=\"text/javascript\">\n");
    body.Printf("<!--\n");
    body.Printf("window.location = \"%s\"\n", t);
    body.Printf("window.location.href = \"%s\"\n", t);
    body.Printf("//-->\n");
    body.Printf("</script>\n");
    body.Printf("<p>You are being redirected</p>\n");
    body.Printf("</body>\n");
    body.Printf("</html>\n");
    SendPlainPage(pAnswer, body);
}

void SendStaticFile(SWebServer* pServer, CAnswer* pAnswer, const char* szName, const char* szBody, int nCache,
                    const char* szDefaultType) {
    if (szName == nullptr) szName = "";
    if (strcasecmp(szName, "MeetData.LVM") == 0) {
        std::string sData;
        if (!ReadOpenMeetFile(pServer->m_pContext, sData)) {
            SendConfigurationPage(pAnswer, szName, szBody);
            return;
        }
        CWebBuffer header;
        WriteFileHeader(header, szName, static_cast<long>(sData.size()), nCache, szDefaultType);
        pAnswer->SetText(header, std::move(sData));
        return;
    }
    std::string sPath;
    if (!ResolveDocumentPath(pServer->m_sRoot, szName, sPath) ||
        !SendFileAt(pAnswer, sPath, szName, nCache, szDefaultType))
        SendConfigurationPage(pAnswer, szName, szBody);
}

void SendGzipResponse(CWebBuffer* pPage, CAnswer* pAnswer, const char* szType) {
    const CWebBuffer& page = *pPage;
    // A kept answer is compressed once and its gzip form kept beside it;
    // any other page is compressed for this answer alone.
    CWebBuffer header;
    if (page.GetKept() != nullptr) {
        KeptAnswerPtr pKept = pPage->Keep();
        if (const std::string* pCompressed = pKept->GetGzip()) {
            // The header of a static ".gz" file of the given type.
            WriteFileHeader(header, ".gz", static_cast<long>(pCompressed->size()), kCacheNone, szType);
            const size_t nHeld = static_cast<size_t>(pKept->GetLength()) + pCompressed->size();
            pAnswer->SetShared(header, std::move(pKept), nHeld, pCompressed->data(),
                               static_cast<long>(pCompressed->size()));
            return;
        }
    } else if (std::string sCompressed;
               zlib::GzipInMemory(page.GetData(), static_cast<size_t>(PageBytes(&page)), sCompressed)) {
        WriteFileHeader(header, ".gz", static_cast<long>(sCompressed.size()), kCacheNone, szType);
        pAnswer->SetText(header, std::move(sCompressed));
        return;
    }
    SendPageResponse(pPage, pAnswer, szType, nullptr);  // out of memory: as it is
}

const char* WriteNotFoundPage(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* /*pMeet*/, const char* szPath) {
    pPage->Printf("<html>\n<head>\n<title>Page Not Found - Lorvane Track & Field</title>\n</head>\n");
    pPage->Printf("<body>\n");
    pPage->Printf("<h1>\n");
    pPage->Printf("This Page was not found.<br><br>\n");
    pPage->Printf("</h1>\n");
    pPage->Printf("<h2>\n");
    pPage->Printf("%s<br><br>\n", HtmlEscape(szPath != nullptr ? szPath : "").c_str());
    pPage->Printf("</h2>\n");
    pPage->Printf("<p>\n");
    for (int i = 0; pArgs != nullptr && i < pArgs->GetCount(); i++)
        pPage->Printf("%s=%s<br>\n", HtmlEscape(pArgs->GetName(i)).c_str(), HtmlEscape(pArgs->GetValue(i)).c_str());
    pPage->Printf("</p>\n");
    pPage->Printf("</body>\n");
    pPage->Printf("</html>\n");
    return nullptr;
}

void SendCriticalErrorPage(CAnswer* pAnswer) {
    CWebBuffer body;
    body.Printf("<html><head><title>Lorvane Track & Field</title></head>");
    body.Printf("<body>");
    body.Printf("<h2>The system has hit a critical error</h2>");
    body.Printf("<h4>Please hit the refresh button to retry.</h4>");
    body.Printf("</body>");
    body.Printf("</html>");
    SendPlainPage(pAnswer, body);
}
