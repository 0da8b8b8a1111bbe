// The print service through the CUPS library.  Only single IPP requests on
// a connection of our own (httpConnect2 with a connect time-out, then
// httpSetTimeout): the library's conveniences that look up destinations or
// create jobs on the shared connection wait far longer on a silent service.
#include "platform/printing.h"

#include <cups/cups.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

constexpr int kConnectMs = 5000;
constexpr double kExchangeSeconds = 5.0;
constexpr size_t kWriteChunk = 65536;

struct SHttpCloser {
    void operator()(http_t* p) const { httpClose(p); }
};
using CHttp = std::unique_ptr<http_t, SHttpCloser>;

struct SIppDeleter {
    void operator()(ipp_t* p) const { ippDelete(p); }
};
using CIpp = std::unique_ptr<ipp_t, SIppDeleter>;

// A new connection to the service, or null.  With no callback, an exchange
// that waits longer than the time-out fails.
CHttp Connect() {
    http_t* p = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr);
    if (p != nullptr) httpSetTimeout(p, kExchangeSeconds, nullptr, nullptr);
    return CHttp(p);
}

std::string PrinterUri(const std::string& sName) {
    char szUri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, szUri, sizeof(szUri), "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", sName.c_str());
    return szUri;
}

bool Succeeded(ipp_t* pAnswer) {
    return pAnswer != nullptr && ippGetStatusCode(pAnswer) <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

// One request on its own connection; null when it failed or got no answer.
CIpp Exchange(http_t* pHttp, ipp_t* pRequest, const char* szResource = "/") {
    if (pHttp == nullptr) {
        ippDelete(pRequest);
        return nullptr;
    }
    CIpp answer(cupsDoRequest(pHttp, pRequest, szResource));
    if (!Succeeded(answer.get())) return nullptr;
    return answer;
}

// The first "Default NAME[/instance]" of an lpoptions file.
std::string LpoptionsDefault(const std::string& sPath) {
    std::ifstream file(sPath);
    std::string sLine;
    while (std::getline(file, sLine)) {
        if (strncasecmp(sLine.c_str(), "Default ", 8) != 0) continue;
        std::string sName = sLine.substr(8);
        const size_t nEnd = sName.find_first_of("/ \t\r");
        if (nEnd != std::string::npos) sName.resize(nEnd);
        if (!sName.empty()) return sName;
    }
    return "";
}

}  // namespace

std::vector<std::string> ListPrinters() {
    std::vector<std::string> aNames;
    CHttp http = Connect();
    if (!http) return aNames;
    ipp_t* pRequest = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    CIpp answer = Exchange(http.get(), pRequest);
    if (!answer) return aNames;
    for (ipp_attribute_t* p = ippFirstAttribute(answer.get()); p != nullptr; p = ippNextAttribute(answer.get())) {
        const char* szName = ippGetName(p);
        if (szName == nullptr || strcmp(szName, "printer-name") != 0 || ippGetValueTag(p) != IPP_TAG_NAME) continue;
        const char* szValue = ippGetString(p, 0, nullptr);
        if (szValue != nullptr) aNames.emplace_back(szValue);
    }
    return aNames;
}

int FindPrinter(const std::string& sName) {
    CHttp http = Connect();
    if (!http) return -1;
    if (sName.empty()) return 0;
    ipp_t* pRequest = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(sName).c_str());
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    CIpp answer(cupsDoRequest(http.get(), pRequest, "/"));
    if (answer == nullptr) return -1;
    return Succeeded(answer.get()) ? 1 : 0;
}

std::string GetDefaultPrinter() {
    const char* sz = getenv("LPDEST");
    if (sz != nullptr && *sz != '\0') return sz;
    sz = getenv("PRINTER");
    if (sz != nullptr && *sz != '\0' && strcmp(sz, "lp") != 0) return sz;
    const char* szHome = getenv("HOME");
    if (szHome != nullptr && *szHome != '\0') {
        std::string sName = LpoptionsDefault(std::string(szHome) + "/.cups/lpoptions");
        if (!sName.empty()) return sName;
    }
    CHttp http = Connect();
    if (!http) return "";
    CIpp answer = Exchange(http.get(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT));
    if (!answer) return "";
    ipp_attribute_t* p = ippFindAttribute(answer.get(), "printer-name", IPP_TAG_NAME);
    const char* szName = p != nullptr ? ippGetString(p, 0, nullptr) : nullptr;
    return szName != nullptr ? szName : "";
}

bool SubmitPdfJob(const std::string& sPrinter, const std::string& sTitle, const void* pData, size_t nSize) {
    if (sPrinter.empty()) return false;
    CHttp http = Connect();
    if (!http) return false;
    const std::string sUri = PrinterUri(sPrinter);
    ipp_t* pRequest = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, sUri.c_str());
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, sTitle.c_str());
    CIpp answer = Exchange(http.get(), pRequest);
    if (!answer) return false;
    ipp_attribute_t* pJob = ippFindAttribute(answer.get(), "job-id", IPP_TAG_INTEGER);
    const int nJob = pJob != nullptr ? ippGetInteger(pJob, 0) : 0;
    if (nJob <= 0) return false;

    // The document, sent to the printer's own resource.
    const std::string sResource = "/printers/" + sPrinter;
    if (cupsStartDocument(http.get(), sPrinter.c_str(), nJob, sTitle.c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE)
        return false;
    const auto* p = static_cast<const char*>(pData);
    bool bSent = true;
    for (size_t nDone = 0; nDone < nSize && bSent;) {
        const size_t n = nSize - nDone < kWriteChunk ? nSize - nDone : kWriteChunk;
        bSent = cupsWriteRequestData(http.get(), p + nDone, n) == HTTP_STATUS_CONTINUE;
        nDone += n;
    }
    const ipp_status_t eStatus = cupsFinishDocument(http.get(), sPrinter.c_str());
    return bSent && eStatus <= IPP_STATUS_OK_EVENTS_COMPLETE;
}
