// The print service through the CUPS library.  Only single IPP requests on
// a connection of our own (httpConnect2 with a connect time-out): the
// library's conveniences that look up destinations or create jobs on the
// shared connection wait far longer on a silent service.
//
// The library bounds only each wait for the next bytes; the caller's
// deadline bounds the whole exchange.  The library's time-out callback is
// asked after every short wait and ends the exchange once the deadline has
// passed, and a watchman thread shuts the socket down at the deadline, so
// that an answer trickling in faster than the short wait is cut off too.
// The watchman shuts down a duplicate of the socket that it owns: however
// the library closes or reuses descriptors, no other socket of the program
// is ever touched.
#include "platform/printing.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/clock.h"

namespace {

constexpr long long kConnectMs = 5000;
// How long the library waits for bytes before it asks whether to go on.
constexpr double kWaitSeconds = 0.25;
constexpr size_t kWriteChunk = 65536;

struct SIppDeleter {
    void operator()(ipp_t* p) const { ippDelete(p); }
};
using CIpp = std::unique_ptr<ipp_t, SIppDeleter>;

// One connection to the service that ends by the deadline.
class CServiceConnection {
public:
    explicit CServiceConnection(long long nDeadlineMs) : m_nDeadlineMs(nDeadlineMs) {
        const long long nLeft = nDeadlineMs - SteadyNowMs();
        if (nLeft <= 0) return;
        m_pHttp = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                               static_cast<int>(std::min(nLeft, kConnectMs)), nullptr);
        if (m_pHttp == nullptr) return;
        httpSetTimeout(m_pHttp, kWaitSeconds, &CServiceConnection::OnWaitOver, this);
        const int fd = httpGetFd(m_pHttp);
        if (fd >= 0) m_nCutFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        m_watchman = std::thread([this] { Watch(); });
    }

    ~CServiceConnection() {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_bDone = true;
        }
        m_wake.notify_all();
        if (m_watchman.joinable()) m_watchman.join();
        if (m_nCutFd >= 0) close(m_nCutFd);
        if (m_pHttp != nullptr) httpClose(m_pHttp);
    }

    CServiceConnection(const CServiceConnection&) = delete;
    CServiceConnection& operator=(const CServiceConnection&) = delete;

    http_t* Get() const { return m_pHttp; }

    // Why an exchange on this connection failed.
    EPrintAnswer Failure() const {
        return m_bCut.load() || SteadyNowMs() >= m_nDeadlineMs ? EPrintAnswer::kTimedOut : EPrintAnswer::kNoService;
    }

    // One request on this connection; null when it failed or got no answer.
    CIpp Exchange(ipp_t* pRequest, const char* szResource = "/") {
        if (m_pHttp == nullptr) {
            ippDelete(pRequest);
            return nullptr;
        }
        return CIpp(cupsDoRequest(m_pHttp, pRequest, szResource));
    }

private:
    static int OnWaitOver(http_t* /*pHttp*/, void* pThis) {
        return SteadyNowMs() < static_cast<CServiceConnection*>(pThis)->m_nDeadlineMs ? 1 : 0;
    }

    void Watch() {
        const auto deadline = std::chrono::steady_clock::time_point(std::chrono::milliseconds(m_nDeadlineMs));
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_until(lock, deadline, [this] { return m_bDone; })) return;
        m_bCut = true;
        if (m_nCutFd >= 0) shutdown(m_nCutFd, SHUT_RDWR);
    }

    const long long m_nDeadlineMs;
    http_t* m_pHttp = nullptr;
    int m_nCutFd = -1;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bDone = false;  // guarded by m_mutex
    std::atomic<bool> m_bCut{false};
    std::thread m_watchman;
};

std::string PrinterUri(const std::string& sName) {
    char szUri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, szUri, sizeof(szUri), "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", sName.c_str());
    return szUri;
}

bool Succeeded(const ipp_t* pAnswer) {
    return pAnswer != nullptr && ippGetStatusCode(const_cast<ipp_t*>(pAnswer)) <= IPP_STATUS_OK_EVENTS_COMPLETE;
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

std::vector<std::string> ListPrinters(long long nDeadlineMs, EPrintAnswer* pAnswer) {
    std::vector<std::string> aNames;
    CServiceConnection connection(nDeadlineMs);
    ipp_t* pRequest = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    CIpp answer = connection.Exchange(pRequest);
    // A service without printers answers "not found".
    const bool bRead = answer != nullptr && (Succeeded(answer.get()) || ippGetStatusCode(answer.get()) ==
                                                                            IPP_STATUS_ERROR_NOT_FOUND);
    if (pAnswer != nullptr) *pAnswer = bRead ? EPrintAnswer::kYes : connection.Failure();
    if (!bRead) return aNames;
    for (ipp_attribute_t* p = ippFirstAttribute(answer.get()); p != nullptr; p = ippNextAttribute(answer.get())) {
        const char* szName = ippGetName(p);
        if (szName == nullptr || strcmp(szName, "printer-name") != 0 || ippGetValueTag(p) != IPP_TAG_NAME) continue;
        const char* szValue = ippGetString(p, 0, nullptr);
        if (szValue != nullptr) aNames.emplace_back(szValue);
    }
    return aNames;
}

EPrintAnswer FindPrinter(const std::string& sName, long long nDeadlineMs) {
    if (sName.empty()) return EPrintAnswer::kNo;
    CServiceConnection connection(nDeadlineMs);
    ipp_t* pRequest = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(sName).c_str());
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    CIpp answer = connection.Exchange(pRequest);
    if (answer == nullptr) return connection.Failure();
    return Succeeded(answer.get()) ? EPrintAnswer::kYes : EPrintAnswer::kNo;
}

EPrintAnswer GetDefaultPrinter(long long nDeadlineMs, std::string* pName) {
    pName->clear();
    const char* sz = getenv("LPDEST");
    if (sz == nullptr || *sz == '\0') {
        sz = getenv("PRINTER");
        if (sz != nullptr && strcmp(sz, "lp") == 0) sz = nullptr;
    }
    if (sz != nullptr && *sz != '\0') {
        *pName = sz;
        return EPrintAnswer::kYes;
    }
    const char* szHome = getenv("HOME");
    if (szHome != nullptr && *szHome != '\0') *pName = LpoptionsDefault(std::string(szHome) + "/.cups/lpoptions");
    if (!pName->empty()) return EPrintAnswer::kYes;
    CServiceConnection connection(nDeadlineMs);
    CIpp answer = connection.Exchange(ippNewRequest(IPP_OP_CUPS_GET_DEFAULT));
    if (answer == nullptr) return connection.Failure();
    ipp_attribute_t* p = Succeeded(answer.get()) ? ippFindAttribute(answer.get(), "printer-name", IPP_TAG_NAME)
                                                 : nullptr;
    const char* szName = p != nullptr ? ippGetString(p, 0, nullptr) : nullptr;
    if (szName == nullptr || *szName == '\0') return EPrintAnswer::kNo;
    *pName = szName;
    return EPrintAnswer::kYes;
}

EPrintAnswer SubmitPdfJob(const std::string& sPrinter, const std::string& sTitle, const void* pData, size_t nSize,
                          long long nDeadlineMs) {
    if (sPrinter.empty()) return EPrintAnswer::kNo;
    CServiceConnection connection(nDeadlineMs);
    http_t* pHttp = connection.Get();
    const std::string sUri = PrinterUri(sPrinter);
    ipp_t* pRequest = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, sUri.c_str());
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, sTitle.c_str());
    CIpp answer = connection.Exchange(pRequest);
    if (answer == nullptr) return connection.Failure();
    if (!Succeeded(answer.get())) return EPrintAnswer::kNo;
    ipp_attribute_t* pJob = ippFindAttribute(answer.get(), "job-id", IPP_TAG_INTEGER);
    const int nJob = pJob != nullptr ? ippGetInteger(pJob, 0) : 0;
    if (nJob <= 0) return EPrintAnswer::kNo;

    // The document, sent to the printer's own resource.
    if (cupsStartDocument(pHttp, sPrinter.c_str(), nJob, sTitle.c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE)
        return connection.Failure();
    const auto* p = static_cast<const char*>(pData);
    bool bSent = true;
    for (size_t nDone = 0; nDone < nSize && bSent;) {
        const size_t n = std::min(nSize - nDone, kWriteChunk);
        bSent = cupsWriteRequestData(pHttp, p + nDone, n) == HTTP_STATUS_CONTINUE;
        nDone += n;
    }
    const ipp_status_t eStatus = cupsFinishDocument(pHttp, sPrinter.c_str());
    if (!bSent) return connection.Failure();
    if (eStatus <= IPP_STATUS_OK_EVENTS_COMPLETE) return EPrintAnswer::kYes;
    // The library's own status for a connection that failed.
    if (eStatus == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || eStatus == IPP_STATUS_ERROR_INTERNAL)
        return connection.Failure();
    return EPrintAnswer::kNo;
}
