// The dispatcher.
#include "web/dispatcher.h"

#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/lock.h"
#include "web/answer.h"
#include "web/image.h"
#include "web/responses.h"
#include "web/webbuffer.h"
#include "web/webparams.h"
#include "web/webserver.h"

namespace {

constexpr const char* kLynxResultPath = "/SubmitLynxResult.html";
constexpr const char* kLynxScoreboardPath = "/FourceLynxScoreboard.html";

bool EndsWithNoCase(const std::string& sText, const char* szEnd) {
    size_t n = strlen(szEnd);
    return sText.size() >= 4 && sText.size() >= n && strcasecmp(sText.c_str() + sText.size() - n, szEnd) == 0;
}

// The type of a page's answer and, for a file to save, its disposition.
struct SAnswerType {
    const char* szType;
    const char* szDisposition;
};

// The exports: each goes out as a type that no browser shows as a page (with
// nosniff, see SendPageResponse), whatever the query, so that no stored name
// in them runs as script.
struct SExportRoute {
    const char* szPath;
    SAnswerType type;
};
constexpr SExportRoute kExportRoutes[] = {
    {"/Export.txt", {kCsvType, "attachment; filename=Export.csv"}},
    {"/TFRRS.csv", {kCsvType, "attachment; filename=TFRRS.csv"}},
    {"/FullResults.txt", {kPlainTextType, nullptr}},
    {"/export3.txt", {kPlainTextType, nullptr}},
    {"/export4.txt", {kPlainTextType, nullptr}},
    {"/export5.txt", {kPlainTextType, nullptr}},
    {"/ExportStuff.txt", {kPlainTextType, nullptr}},
    {"/xmlResults.xml", {kXmlType, nullptr}},
};

// The type of the answer to the page at sPath (without its query).
SAnswerType AnswerTypeOf(const std::string& sPath) {
    for (const SExportRoute& route : kExportRoutes)
        if (strcasecmp(sPath.c_str(), route.szPath) == 0) return route.type;
    if (EndsWithNoCase(sPath, ".pdf")) return {"application/pdf", nullptr};
    if (EndsWithNoCase(sPath, ".css")) return {kCssType, nullptr};
    return {kHtmlType, nullptr};
}

// The timing system's push paths, which get no answer at all.
bool IsTimingPath(const std::string& sPath) {
    return strncasecmp(sPath.c_str(), kLynxResultPath, 21) == 0 ||
           strncasecmp(sPath.c_str(), kLynxScoreboardPath, 25) == 0;
}

// The timing system sends result fields with unencoded blanks: every blank
// before the one that separates the target from "HTTP/1.1" becomes '+'.
void JoinLynxTarget(char* szLine) {
    char* pStart = strcasestr(szLine, kLynxResultPath);
    if (pStart == nullptr) return;
    char* pVersion = strstr(pStart, " HTTP/1.1");
    if (pVersion == nullptr) return;
    for (char* p = pStart; p < pVersion; p++)
        if (*p == ' ') *p = '+';
}

// Cuts the path at '?' (else '#') and parses what follows into the arguments.
void CutQuery(std::string& sPath, CWebParams& args) {
    size_t nCut = sPath.find('?');
    if (nCut == std::string::npos) nCut = sPath.find('#');
    if (nCut == std::string::npos) return;
    std::string sQuery = sPath.substr(nCut + 1);
    sPath.resize(nCut);
    args.ParseQuery(sQuery.data());
}

// Calls a handler; an exception out of it answers the critical-error page.
// A page that read in a shared hold and found it needed the meet lock
// exclusively is written again from the start, with an exclusive hold, on
// the request's arguments as they came.
bool CallHandler(PageHandler pHandler, CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet,
                 CAnswer* pAnswer, std::string& sResult, bool& bHasResult) {
    try {
        const CWebParams::SSnapshot argsAsSent = pArgs->Snapshot();
        const char* szResult = RunSharedOrRetry([&] { return pHandler(pPage, pArgs, pMeet); },
                                                [&] {
                                                    pPage->Clear(false);
                                                    pArgs->Restore(argsAsSent);
                                                });
        bHasResult = szResult != nullptr;
        if (bHasResult) sResult = szResult;
        return true;
    } catch (...) {
        SendCriticalErrorPage(pAnswer);
        return false;
    }
}

}  // namespace

PageHandler FindRoute(const SRoute* pRoutes, int nRoutes, const char* szPath) {
    if (pRoutes == nullptr || szPath == nullptr) return nullptr;
    for (int i = 0; i < nRoutes; i++)
        if (strcasecmp(pRoutes[i].szPath, szPath) == 0) return pRoutes[i].pHandler;
    return nullptr;
}

char* ReadLine(char*& pCursor) {
    if (pCursor == nullptr || *pCursor == '\0' || *pCursor == '\r' || *pCursor == '\n') return nullptr;
    char* pLine = pCursor;
    char* pEnd = pCursor + strcspn(pCursor, "\r\n");
    if (*pEnd == '\0') {
        pCursor = pEnd;
        return pLine;
    }
    *pEnd++ = '\0';
    if (*pEnd == '\r' || *pEnd == '\n') pEnd++;
    pCursor = pEnd;
    return pLine;
}

void HandleRequest(SWebServer* pServer, Socket s, CWebBuffer* pRequest, CWebBuffer* pPage, CAnswer* pAnswer) {
    CWebParams args;
    char* pBody = nullptr;
    int nBody = 0;
    if (ReadHttpMessageAfter(s, pRequest, 0, &pBody, &nBody) != 0) return;

    const char* szHead = pRequest->GetData();
    const bool bGzipAccepted = strstr(szHead, "Accept-Encoding: gzip, deflate") != nullptr ||
                               strstr(szHead, "Accept-Encoding: gzip,deflate") != nullptr;

    char* pCursor = pRequest->GetData();
    char* szLine = ReadLine(pCursor);
    if (szLine == nullptr) return;
    JoinLynxTarget(szLine);
    char* pSave = nullptr;
    const char* szMethod = strtok_r(szLine, " \t", &pSave);
    const char* szTarget = szMethod != nullptr ? strtok_r(nullptr, " \t", &pSave) : nullptr;
    if (szMethod == nullptr || szTarget == nullptr) return;

    bool bGet = strcasecmp(szMethod, "GET") == 0;
    bool bPost = strcasecmp(szMethod, "POST") == 0;
    if (!bGet && !bPost) {
        pPage->Clear(false);
        pPage->Printf("HTTP/1.1 405 Method Not Allowed\r\n");
        pPage->Printf("Connection: close\r\n");
        pPage->Printf("\r\n");
        pAnswer->SetText(*pPage, std::string());
        return;
    }

    std::string sPath = szTarget;
    if (sPath == "/") sPath = "/main.html";
    const bool bTiming = IsTimingPath(sPath);

    const SRouteTables* pRoutes = pServer->m_pRoutes;
    std::string sResult;
    bool bHasResult = false;
    bool bNoRoute = false;
    if (bGet) {
        args.RemoveAll();
        CutQuery(sPath, args);
        // A generated button image is drawn now and served as a static file
        // once; then that one file is deleted.
        std::string sButtonImage;
        if (strncasecmp(sPath.c_str(), "/Button", 7) == 0 && strcasestr(sPath.c_str(), ".bmp") != nullptr) {
            char szImage[64];
            if (MakeButtonImage(pPage, &args, pServer->m_sRoot.c_str(), szImage, sizeof(szImage)) == nullptr) {
                SendRedirect(pAnswer, "/error.html?error=Unable+to+create+button.");
                return;
            }
            sPath = sButtonImage = szImage;
        }
        PageHandler pHandler = pRoutes != nullptr ? FindRoute(pRoutes->pGet, pRoutes->nGet, sPath.c_str()) : nullptr;
        if (pHandler == nullptr) {
            SendStaticFile(pServer, pAnswer, sPath.c_str() + (sPath[0] == '/' ? 1 : 0), nullptr, kCacheDay,
                           "application/plain");
            if (!sButtonImage.empty()) unlink((pServer->m_sRoot + sButtonImage.substr(1)).c_str());
            return;
        }
        if (!CallHandler(pHandler, pPage, &args, pServer->m_pContext, pAnswer, sResult, bHasResult)) return;
    } else {
        if (pBody != nullptr && nBody > 0)
            args.ParseQuery(pBody);
        else
            CutQuery(sPath, args);
        PageHandler pHandler =
            pRoutes != nullptr ? FindRoute(pRoutes->pPost, pRoutes->nPost, sPath.c_str()) : nullptr;
        if (pHandler != nullptr) {
            if (!CallHandler(pHandler, pPage, &args, pServer->m_pContext, pAnswer, sResult, bHasResult)) return;
        } else {
            bNoRoute = true;
            bHasResult = true;
            sResult = sPath;
        }
    }

    if (bTiming) return;
    // The type follows the path alone, so a kept answer goes out as the
    // one first written did.
    const SAnswerType type = AnswerTypeOf(sPath);
    if (bHasResult && strcasecmp(sResult.c_str(), "GZip") == 0) {
        if (bGzipAccepted) {
            SendGzipResponse(pPage, pAnswer, type.szType);
            return;
        }
        bHasResult = false;
    }
    if (bHasResult && !bNoRoute && strcmp(sResult.c_str(), kPlainTextAnswer) == 0) {
        SendPageResponse(pPage, pAnswer, kPlainTextType, nullptr);
        return;
    }
    if (bHasResult) {
        if (bNoRoute) {
            pPage->Clear(false);
            WriteNotFoundPage(pPage, &args, pServer->m_pContext, sResult.c_str());
            SendPageResponse(pPage, pAnswer, kHtmlType, nullptr);
        } else {
            SendRedirect(pAnswer, sResult.c_str());
        }
        return;
    }
    SendPageResponse(pPage, pAnswer, type.szType, type.szDisposition);
}
