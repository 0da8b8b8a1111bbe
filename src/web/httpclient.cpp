// Sends over page buffers, HttpGet and the progress hook.
#include "web/httpclient.h"

#include <cassert>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "web/webbuffer.h"
#include "web/webserver.h"

namespace {

// Each thread has its own receiver, so two uploads on two workers never
// report into each other's page.
thread_local ProgressReceiver g_pProgress = nullptr;
// Handed back to the receiver unchanged. It is set and cleared together with g_pProgress, so it
// means something only while that is not null.
thread_local void* g_pProgressContext = nullptr;

// A POST's connection stays open this long after the answer.
constexpr int kPostLingerMs = 250;

// The connections of the exchanges under way, so that the shut-down can end
// their reading.
std::mutex g_exchangesMutex;
// Holds a socket only between EnterExchange and LeaveExchange, which the exchange calls before it
// closes the connection.
std::set<Socket> g_exchanges;
// Guarded by g_exchangesMutex. It goes from false to true once and nothing sets it back.
bool g_bExchangesStopped = false;

// The answer may be out of date as soon as the lock is released, so it only spares a pointless
// connection. EnterExchange makes the test that counts.
bool ExchangesStopped() {
    std::lock_guard<std::mutex> guard(g_exchangesMutex);
    return g_bExchangesStopped;
}

// Enters the connection of an exchange; false (nothing entered) once the
// exchanges are stopped.
bool EnterExchange(Socket s) {
    // Test and insert share one lock: either this sees the flag, or StopHttpExchanges finds the
    // socket in the set. Split in two, a socket could slip in after the stop and read on.
    std::lock_guard<std::mutex> guard(g_exchangesMutex);
    if (g_bExchangesStopped) return false;
    g_exchanges.insert(s);
    return true;
}

// Takes the connection out again; false when the exchanges were stopped
// meanwhile.
bool LeaveExchange(Socket s) {
    std::lock_guard<std::mutex> guard(g_exchangesMutex);
    g_exchanges.erase(s);
    return !g_bExchangesStopped;
}

// Writes a fetched body to an open stream: 0, or -1 without a body or
// when the write fails.
int WriteBody(const char* pBody, int nBody, FILE* pFile) {
    // A body of 0 bytes with a valid pointer counts as written: fwrite returns 0, which equals
    // nBody.
    if (pBody == nullptr || pFile == nullptr) return -1;
    return fwrite(pBody, 1, static_cast<size_t>(nBody), pFile) == static_cast<size_t>(nBody) ? 0 : -1;
}

}  // namespace

int SendBuffer(Socket s, const CWebBuffer* pBuffer, int nLength) {
    long nCount = nLength;
    if (nLength < 0) {
        // For example, a buffer of 5 bytes "abc\0\0" is sent as 3 bytes.
        nCount = pBuffer->GetLength();
        while (nCount > 0 && pBuffer->GetData()[nCount - 1] == '\0') nCount--;
    }
    if (nCount <= 0) return 0;
    // Refuses a length beyond what the buffer holds before any byte is read from it.
    if (nCount > pBuffer->GetLength()) return 1;
    return SendRaw(s, pBuffer->GetData(), nCount);
}

int SendRaw(Socket s, const void* pData, long nCount) {
    if (nCount <= 0) return 0;
    // Folds each failure code of SendAll into 1; SendFormatted passes the code on as it is.
    return SendAll(s, pData, nCount, kSendWaitMs) == 0 ? 0 : 1;
}

int SendFormatted(Socket s, char* szScratch, int nScratch, const char* szFormat, ...) {
    if (szFormat != nullptr) {
        va_list args;
        va_start(args, szFormat);
        vsnprintf(szScratch, static_cast<size_t>(nScratch), szFormat, args);
        va_end(args);
    }
    // The length is measured again because a null format sends what the caller left in the scratch
    // buffer. strnlen keeps the search for the NUL inside nScratch bytes.
    return SendAll(s, szScratch, static_cast<long>(strnlen(szScratch, static_cast<size_t>(nScratch))), kSendWaitMs);
}

int HttpExchange(const char* szHost, int nPort, const CWebBuffer& head, const char* pForm, int nForm,
                 CWebBuffer* pAnswer, char** ppBody, int* pnBody, int nLingerMs, bool* pbCut) {
    *ppBody = nullptr;
    *pnBody = 0;
    if (pbCut != nullptr) *pbCut = false;
    // Tested before connecting, so that a stopped program does not wait up to kConnectTimeoutMs
    // for a connection it would drop.
    if (ExchangesStopped()) return -1;
    Socket s = ConnectToHost(szHost, nPort, kConnectTimeoutMs);
    if (s == kInvalidSocket) return -1;
    // The stop may have come during the connect, when the socket was not yet in the set and
    // StopHttpExchanges could not reach it.
    if (!EnterExchange(s)) {
        CloseSocket(s);
        return -1;
    }
    // The time starts after the connection, so sending the request uses up part of what is left
    // for the answer.
    const long long nDeadline = SteadyNowMs() + kAnswerTimeoutMs;
    char* pBody = nullptr;
    int nBody = 0;
    int nContentLength = 0;
    pAnswer->Clear(false);
    // Starts as a failure, so that a failed send skips the read but still runs through the leaving
    // and closing below. pBody is null then, so it cannot pass as a cut answer.
    int nRead = kReadError;
    if (SendBuffer(s, &head, -1) == 0 && (nForm <= 0 || SendRaw(s, pForm, nForm) == 0))
        nRead = ReadHttpMessageAfter(s, pAnswer, nDeadline, &pBody, &nBody, &kClientLimits, &nContentLength);
    // The head came whole and the body ended early: the caller may take it.
    const bool bCut = nRead != 0 && pbCut != nullptr && pBody != nullptr &&
                      (nRead == kReadClosed || nRead == kReadTimeout || nRead == kReadError);
    // A nonzero result other than those three codes stays a failure even when pbCut is given and
    // part of a body arrived.
    const bool bRead = nRead == 0 || bCut;
    // The socket is still in the set during this wait, so a stop that comes now makes the exchange
    // fail although its answer is whole.
    if (nRead == 0 && nLingerMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(nLingerMs));
    // Must come before CloseSocket: the system may give a closed socket's number to a new
    // connection, and StopHttpExchanges would then stop the wrong one.
    const bool bRunning = LeaveExchange(s);
    CloseSocket(s);
    if (!bRead || !bRunning) return -1;
    // With 100 bytes announced and 120 read, the body is the first 100.
    if (nContentLength > 0 && nBody > nContentLength) nBody = nContentLength;
    *ppBody = pBody;
    *pnBody = pBody != nullptr ? nBody : 0;
    if (pbCut != nullptr) *pbCut = bCut;
    return 0;
}

long long PostDeadlineMs(long long nBytes) {
    // For 3200000 bytes: 3200000 / 32 = 100000 ms for sending plus 30000, so 130000 ms from now. A
    // count of zero or less adds nothing.
    return SteadyNowMs() + kAnswerTimeoutMs + (nBytes > 0 ? nBytes / kLeastSendBytesPerMs : 0);
}

void StopHttpExchanges() {
    // The lock is held through the loop, so no exchange can leave the set and close its socket
    // while StopReading uses it. The sockets are not closed here: each exchange wakes from its
    // read, sees the flag in LeaveExchange and closes its own.
    std::lock_guard<std::mutex> guard(g_exchangesMutex);
    g_bExchangesStopped = true;
    for (Socket s : g_exchanges) StopReading(s);
}

void WriteGetHead(CWebBuffer* pHead, const char* szHost, const char* szPath) {
    pHead->Printf("GET %s HTTP/1.1\r\n", szPath);
    pHead->Printf("Accept: */*\r\n");
    pHead->Printf("Accept-Language: en-us\r\n");
    pHead->Printf("Host: %s\r\n", szHost);
    // The server then closes after its answer, which also marks the end of a body sent without a
    // length.
    pHead->Printf("Connection: close\r\n");
    pHead->Printf("\r\n");
}

int HttpGetAnswer(const char* szHost, const char* szPath, int nPort, CWebBuffer* pAnswer, char** ppBody,
                  int* pnBody, bool* pbCut) {
    CWebBuffer head;
    WriteGetHead(&head, szHost, szPath);
    return HttpExchange(szHost, nPort, head, nullptr, 0, pAnswer, ppBody, pnBody, 0, pbCut);
}

char* HttpGet(const char* szHost, const char* szPath, int nPort, CWebBuffer* pAnswer, int* pnBody) {
    char* pBody = nullptr;
    int nBody = 0;
    if (HttpGetAnswer(szHost, szPath, nPort, pAnswer, &pBody, &nBody) != 0) pBody = nullptr;
    // The size is set on failure too, to 0, so the caller never reads an old value.
    if (pnBody != nullptr) *pnBody = pBody != nullptr ? nBody : 0;
    return pBody;
}

int HttpGetToFile(const char* szHost, const char* szPath, int nPort, FILE* pFile) {
    // Must live until WriteBody is done, because pBody points into it.
    CWebBuffer answer;
    int nBody = 0;
    char* pBody = HttpGet(szHost, szPath, nPort, &answer, &nBody);
    return WriteBody(pBody, nBody, pFile);
}

char* HttpPostForm(const char* szHost, const char* szPath, int nPort, const char* szForm, CWebBuffer* pAnswer,
                   int* pnBody) {
    // The same count goes into Content-Length and into the second send, so the two agree. The form
    // must be NUL-terminated text.
    const int nForm = static_cast<int>(strlen(szForm));
    CWebBuffer head;
    head.Printf("POST %s HTTP/1.1\r\n", szPath);
    head.Printf("Accept: */*\r\n");
    head.Printf("Accept-Language: en-us\r\n");
    head.Printf("Host: %s\r\n", szHost);
    head.Printf("Content-Type: %s\r\n", "application/x-www-form-urlencoded");
    head.Printf("Content-Length: %d\r\n", nForm);
    head.Printf("Connection: close\r\n");
    head.Printf("Cache-Control: no-cache\r\n");
    head.Printf("\r\n");
    char* pBody = nullptr;
    int nBody = 0;
    if (HttpExchange(szHost, nPort, head, szForm, nForm, pAnswer, &pBody, &nBody, kPostLingerMs) != 0)
        pBody = nullptr;
    if (pnBody != nullptr) *pnBody = pBody != nullptr ? nBody : 0;
    return pBody;
}

int HttpPostToFile(const char* szHost, const char* szPath, int nPort, const char* szForm, FILE* pFile) {
    CWebBuffer answer;
    int nBody = 0;
    char* pBody = HttpPostForm(szHost, szPath, nPort, szForm, &answer, &nBody);
    return WriteBody(pBody, nBody, pFile);
}

bool SetProgressReceiver(ProgressReceiver pReceiver, void* pContext) {
    // Refuses even the receiver that is already registered, so its first context stays in force.
    if (g_pProgress != nullptr) return false;
    g_pProgress = pReceiver;
    g_pProgressContext = pContext;
    return true;
}

void ClearProgressReceiver(ProgressReceiver pReceiver) {
    // Compares the function only, not the context. It must run on the thread that registered,
    // since other threads have their own pair.
    if (g_pProgress == pReceiver) {
        g_pProgress = nullptr;
        g_pProgressContext = nullptr;
    }
}

void ReportProgress(int nKind, int nPercent, const char* szPath) {
    // The receiver runs on the calling thread and returns before the caller goes on, so a slow one
    // holds up the work it reports on.
    if (g_pProgress != nullptr) g_pProgress(nKind, nPercent, szPath, g_pProgressContext);
}
