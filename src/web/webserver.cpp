// The HTTP listener: starting and stopping, the workers, and the message reader.
#include "web/webserver.h"

#include <strings.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/socketpoller.h"
#include "web/answer.h"
#include "web/connectionloop.h"
#include "web/dispatcher.h"
#include "web/webbuffer.h"

const SHttpLimits kServerLimits = {16 * 1024, 8 * 1024, 100, 4 * 1024 * 1024, 10000, 30000, false};
const SHttpLimits kClientLimits = {64 * 1024, 0, 0, 64 * 1024 * 1024, 0, 0, true};
// A phone or a results screen on a weak venue link may take an answer in
// slowly and with pauses: only one that takes nothing for half a minute is
// given up.
const SAnswerBounds kAnswerBounds = {512, 256LL << 20, 30000};

namespace {

// A connection reaches accept once its first bytes arrived, or after this
// many seconds without any (the system then hands it over anyway).
constexpr int kDeferAcceptSeconds = 1;
// Connections the system keeps ready for accept.  With only a few, a burst
// of browsers overflows the queue and the system drops their packets, which
// the peers resend only after a fifth of a second.
constexpr int kListenBacklog = 1024;
constexpr int kReceivePiece = 8192;
// What each connection's socket may hold of its answer.  The system would
// grow it to megabytes for a reader on a fast path, all of which a reader
// that then stops reading keeps: a few hundred stalled readers held more
// than a gigabyte of the system's memory.  This is ample for a venue's
// network, and answers of megabytes go out to many readers at once faster
// than with buffers of megabytes each.
constexpr int kSendBufferBytes = 128 * 1024;

// The received text, without the terminator the length counts.
int TextBytes(const CWebBuffer& buffer) { return buffer.GetLength() > 0 ? buffer.GetLength() - 1 : 0; }

// Sets the length of a buffer whose block already holds index nLength - 1.
void SetLength(CWebBuffer& buffer, int nLength) {
    buffer.Clear(false);
    if (nLength > 0) buffer.GetAt(nLength - 1);
}

// Checks the head (or the part of it received so far) against the line bounds.
// A complete head of the request line and n header lines holds n line ends
// (the last one belongs to the blank line); one still arriving may hold n + 1.
bool HeadLinesFit(const char* pHead, int nHead, bool bComplete, const SHttpLimits& limits) {
    int nLines = 0;
    int nLineStart = 0;
    for (int i = 0; i <= nHead; i++) {
        if (i == nHead || pHead[i] == '\n') {
            int nLine = i - nLineStart;
            if (limits.nMaxLine > 0 && nLine > limits.nMaxLine + 1) return false;  // its CR aside
            if (i < nHead) nLines++;
            nLineStart = i + 1;
        }
    }
    return limits.nMaxHeaderLines <= 0 || nLines <= limits.nMaxHeaderLines + (bComplete ? 0 : 1);
}

// Reads a hexadecimal chunk size at p: -1 when there is no digit or the size
// passes nMax.
long ParseChunkSize(const char* p, long nMax) {
    long n = 0;
    int nDigits = 0;
    for (;; p++, nDigits++) {
        int d;
        if (*p >= '0' && *p <= '9') d = *p - '0';
        else if (*p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
        else break;
        n = n * 16 + d;
        if (n > nMax) return -1;
    }
    return nDigits == 0 ? -1 : n;
}

}  // namespace

int RecvIntoBuffer(SHttpReadState& state, Socket s) {
    const SHttpLimits& limits = *state.pLimits;
    long long nDeadline = state.nBodyOffset == 0 ? state.nHeadDeadline : state.nBodyDeadline;
    int nWait = kReceiveWaitMs;
    if (nDeadline != 0) {
        long long nLeft = nDeadline - SteadyNowMs();
        if (nLeft <= 0) return kReadTimeout;
        if (nLeft < nWait) nWait = static_cast<int>(nLeft);
    }
    EWaitResult w = WaitReadable(s, nWait);
    if (w == EWaitResult::kTimeout) return kReadTimeout;
    if (w == EWaitResult::kError) return kReadError;
    char aPiece[kReceivePiece];
    int n = ReceiveSome(s, aPiece, sizeof aPiece);
    if (n < 0) return kReadError;
    if (n == 0) return kReadClosed;
    if (state.nHeadDeadline == 0 && limits.nHeadDeadlineMs > 0) state.nHeadDeadline = SteadyNowMs() + limits.nHeadDeadlineMs;

    CWebBuffer& buffer = *state.pBuffer;
    int nAt = TextBytes(buffer);
    if (state.nBodyOffset > 0 && limits.nMaxBody > 0) {
        // Room for a chunked body's size lines besides the body itself.
        long nBody = static_cast<long>(nAt) + n - state.nBodyOffset;
        if (nBody > static_cast<long>(limits.nMaxBody) + limits.nMaxBody / 4 + 4096) return kReadTooLarge;
    }
    buffer.GetAt(nAt + n) = '\0';
    memcpy(buffer.GetData() + nAt, aPiece, n);
    return 0;
}

int MeasureHead(const char* pData, int nData, const SHttpLimits& limits, int* pnHead) {
    int nSkip = 4;
    const char* pEnd = static_cast<const char*>(memmem(pData, nData, "\r\n\r\n", 4));
    if (pEnd == nullptr) {
        pEnd = static_cast<const char*>(memmem(pData, nData, "\n\n", 2));
        nSkip = 2;
    }
    int nHead = pEnd != nullptr ? static_cast<int>(pEnd - pData) : nData;
    if (limits.nMaxHead > 0 && nHead > limits.nMaxHead) return kReadTooLarge;
    if (!HeadLinesFit(pData, nHead, pEnd != nullptr, limits)) return kReadTooLarge;
    if (pEnd == nullptr) return 0;
    if (pnHead != nullptr) *pnHead = nHead;
    return nHead + nSkip;
}

int ReadHeaders(SHttpReadState& state, Socket s) {
    // What the buffer holds already (bytes received before the reader took
    // the connection) counts first.
    for (bool bReceive = TextBytes(*state.pBuffer) == 0;; bReceive = true) {
        if (bReceive) {
            int r = RecvIntoBuffer(state, s);
            if (r != 0) return r;
        }
        char* pData = state.pBuffer->GetData();
        int nHead = 0;
        int nBodyOffset = MeasureHead(pData, TextBytes(*state.pBuffer), *state.pLimits, &nHead);
        if (nBodyOffset < 0) return nBodyOffset;
        if (nBodyOffset > 0) {
            state.nBodyOffset = nBodyOffset;
            pData[nHead] = '\0';
            return 0;
        }
    }
}

int ReadBodyByLength(SHttpReadState& state, Socket s) {
    while (TextBytes(*state.pBuffer) - state.nBodyOffset < state.nContentLength) {
        int r = RecvIntoBuffer(state, s);
        if (r != 0) return r;
    }
    return 0;
}

namespace {

// A chunked body that could not be read whole keeps its whole chunks, the
// nWrite bytes decoded so far: the rest of the buffer is dropped.
int EndChunks(CWebBuffer& buffer, int nWrite, int nResult) {
    SetLength(buffer, nWrite + 1);
    buffer.GetData()[nWrite] = '\0';
    return nResult;
}

}  // namespace

int DecodeChunked(SHttpReadState& state, Socket s) {
    CWebBuffer& buffer = *state.pBuffer;
    long nMax = state.pLimits->nMaxBody > 0 ? state.pLimits->nMaxBody : INT_MAX / 2;
    int nRead = state.nBodyOffset;
    int nWrite = state.nBodyOffset;
    long nTotal = 0;
    for (;;) {
        char* pData = buffer.GetData();
        char* pLineEnd = static_cast<char*>(memmem(pData + nRead, TextBytes(buffer) - nRead, "\r\n", 2));
        if (pLineEnd == nullptr) {
            int r = RecvIntoBuffer(state, s);
            if (r != 0) return EndChunks(buffer, nWrite, r);
            continue;
        }
        long nSize = ParseChunkSize(pData + nRead, nMax - nTotal);
        if (nSize < 0) return kReadBadChunk;
        if (nSize == 0) {
            SetLength(buffer, nWrite + 1);
            buffer.GetData()[nWrite] = '\0';
            return 0;
        }
        int nStart = static_cast<int>(pLineEnd - pData) + 2;
        while (TextBytes(buffer) < nStart + nSize + 2) {
            int r = RecvIntoBuffer(state, s);
            if (r != 0) return EndChunks(buffer, nWrite, r);
        }
        pData = buffer.GetData();
        memmove(pData + nWrite, pData + nStart, nSize);
        nWrite += static_cast<int>(nSize);
        pData[nWrite] = '\0';
        nTotal += nSize;
        nRead = nStart + static_cast<int>(nSize) + 2;
    }
}

int ReadUntilClose(SHttpReadState& state, Socket s) {
    for (;;) {
        int r = RecvIntoBuffer(state, s);
        if (r == 0) continue;
        if (r == kReadTooLarge) return r;
        return r == kReadClosed || !state.pLimits->bCloseEndsBody ? 0 : r;
    }
}

int ReadHttpMessage(Socket s, CWebBuffer* pBuffer, char** ppBody, int* pnBody, const SHttpLimits* pLimits,
                    int* pnContentLength) {
    pBuffer->Clear(false);
    return ReadHttpMessageAfter(s, pBuffer, 0, ppBody, pnBody, pLimits, pnContentLength);
}

int ReadHttpMessageAfter(Socket s, CWebBuffer* pBuffer, long long nHeadDeadline, char** ppBody, int* pnBody,
                         const SHttpLimits* pLimits, int* pnContentLength) {
    if (ppBody != nullptr) *ppBody = nullptr;
    if (pnBody != nullptr) *pnBody = 0;
    if (pnContentLength != nullptr) *pnContentLength = 0;
    if (s < 0) return kReadInvalidSocket;
    SHttpReadState state;
    state.pBuffer = pBuffer;
    state.pLimits = pLimits != nullptr ? pLimits : &kServerLimits;
    state.nHeadDeadline = nHeadDeadline;
    if (pBuffer->GetLength() == 0) pBuffer->GetAt(0) = '\0';

    int r = ReadHeaders(state, s);
    if (r != 0) return r;
    if (state.pLimits->nBodyDeadlineMs > 0)
        state.nBodyDeadline = SteadyNowMs() + state.pLimits->nBodyDeadlineMs;
    else if (nHeadDeadline != 0)
        state.nBodyDeadline = nHeadDeadline;

    const char* pHead = pBuffer->GetData();
    if (strncmp(pHead, "RATING", 6) != 0 && strncmp(pHead, "GET", 3) != 0) {
        if (const char* p = strcasestr(pHead, "Content-Length:")) {
            p += 15;
            while (*p == ' ' || *p == '\t') p++;
            if (*p < '0' || *p > '9') return kReadBadLength;
            errno = 0;
            char* pEnd = nullptr;
            long n = strtol(p, &pEnd, 10);
            if (errno == ERANGE || n > INT_MAX) return kReadTooLarge;
            if (state.pLimits->nMaxBody > 0 && n > state.pLimits->nMaxBody) return kReadTooLarge;
            state.nContentLength = static_cast<int>(n);
            r = ReadBodyByLength(state, s);
        } else if (const char* q = strcasestr(pHead, "Transfer-Encoding:")) {
            // The value is read after the colon and one blank.
            if (strlen(q) < 26 || strncasecmp(q + 19, "chunked", 7) != 0) return kReadBadEncoding;
            r = DecodeChunked(state, s);
        } else {
            r = ReadUntilClose(state, s);
        }
        // A body cut short is still given: callers that report how far
        // it got read it.
        if (r != 0 && r != kReadClosed && r != kReadTimeout && r != kReadError) return r;
    }
    if (pnContentLength != nullptr) *pnContentLength = state.nContentLength;
    int nBody = TextBytes(*pBuffer) - state.nBodyOffset;
    if (state.nBodyOffset != 0 && (nBody > 0 || r != 0)) {
        if (ppBody != nullptr) *ppBody = pBuffer->GetData() + state.nBodyOffset;
        if (pnBody != nullptr) *pnBody = nBody > 0 ? nBody : 0;
    }
    return r;
}

namespace {

// An extra worker that found nothing to do for this long ends.
constexpr int kExtraIdleMs = 2000;
// A worker with nothing to do looks whether the server stops this often.
constexpr int kIdleWaitMs = 250;
// Work waiting this long while no worker finished anything means that every
// worker is held (slow bodies, slow readers, long pages): more are started.
constexpr int kStuckMs = 100;
// Extra workers started at a time.
constexpr int kExtraBatch = 16;

void StartExtraWorker(SWebServer* pServer) {
    std::lock_guard<std::mutex> guard(pServer->m_extraMutex);
    if (!pServer->m_bRunning || pServer->m_nLiveThreads >= kMaxWorkers) return;
    SWebServer::SExtraWorker* pSlot = nullptr;
    for (auto& pExtra : pServer->m_aExtra) {
        if (pExtra->bDone) {
            if (pExtra->thread.joinable()) pExtra->thread.join();
            pSlot = pExtra.get();
            break;
        }
    }
    if (pSlot == nullptr) {
        pServer->m_aExtra.push_back(std::make_unique<SWebServer::SExtraWorker>());
        pSlot = pServer->m_aExtra.back().get();
    }
    pSlot->bDone = false;
    pServer->m_nLiveThreads++;
    try {
        pSlot->thread = std::thread([pServer, pSlot] {
            WebServerThread(pServer, true);
            pSlot->bDone = true;
        });
    } catch (...) {
        pServer->m_nLiveThreads--;
        pSlot->bDone = true;
    }
}

// Called by the connection loop every few milliseconds.  How many connections
// wait in the listener is not known: a batch of workers is started, and
// another after kStuckMs while work still waits.
void LookForHeldWorkers(SWebServer* pServer) {
    if (!pServer->m_bRunning || SteadyNowMs() - pServer->m_nLastProgressMs < kStuckMs) return;
    if (pServer->m_pLoop->QueuedCount() == 0 && WaitReadable(pServer->m_nListener, 0) != EWaitResult::kReady) return;
    for (int i = 0; i < kExtraBatch; i++) StartExtraWorker(pServer);
    pServer->m_nLastProgressMs = SteadyNowMs();
}

// What a worker's buffers are made ready for.
constexpr int kPageStart = 16384;
constexpr int kRequestStart = 1024;

// Sends the answer what the socket takes at once.  A reader that is slower
// than that does not hold the worker: the rest of the answer goes to the
// connection loop.  True once the connection is closed or the loop has it.
bool SendOrPark(SWebServer* pServer, Socket s, CAnswer& answer) {
    if (!SetNonBlocking(s)) return false;
    switch (answer.SendWhatFits(s)) {
        case CAnswer::ESent::kWhole:
            // Input the peer sent beyond its request is drained by the loop.
            if (StartClosing(s)) return true;
            answer = CAnswer();
            break;
        case CAnswer::ESent::kPart:
            try {
                answer.TakeOverBytes();
            } catch (...) {
                ResetConnection(s);  // the answer cannot go on: never a clean end
                return false;
            }
            break;
        case CAnswer::ESent::kFailed: ResetConnection(s); return false;
    }
    pServer->m_pLoop->ParkAnswer(s, std::move(answer));
    return true;
}

void ServeConnection(SWebServer* pServer, SReadyConnection& connection, CWebBuffer& request, CWebBuffer& page) {
    Socket s = connection.s;
    pServer->m_nBusyConnections++;
    {
        std::lock_guard<std::mutex> guard(pServer->m_connectionsMutex);
        pServer->m_connections.insert(s);
        if (!pServer->m_bRunning) StopReading(s);
    }
    CAnswer answer;
    // A refused head gets no answer; its connection is only closed.
    if (!connection.bRefused) {
        // A page kept by the page cache, or handed to a slow reader's
        // answer, took the block with it: the next page gets a block of
        // that size at once, as the worker's own block had grown to, rather
        // than growing one step by step again.
        const int nHandedOver = page.GetCapacity() == 0 ? page.GetLength() : 0;
        request.Clear(false);
        page.Clear(false);
        try {
            if (page.GetCapacity() == 0) page.Reserve(std::max(kPageStart, nHandedOver));
            int nReceived = static_cast<int>(connection.sReceived.size());
            request.GetAt(nReceived) = '\0';
            memcpy(request.GetData(), connection.sReceived.data(), connection.sReceived.size());
            HandleRequest(pServer, s, &request, &page, &answer);
        } catch (...) {
            // Out of memory while reading or answering: the connection is dropped.
            answer = CAnswer();
        }
    }
    {
        std::lock_guard<std::mutex> guard(pServer->m_connectionsMutex);
        pServer->m_connections.erase(s);
    }
    pServer->m_nBusyConnections--;
    if (!answer.IsEmpty() && SendOrPark(pServer, s, answer)) return;
    if (!StartClosing(s)) pServer->m_pLoop->ParkAnswer(s, CAnswer());
}

// Accepts a waiting connection and reads what it brought: true with a
// connection to serve now; false when there was none, or it went to the
// connection loop or away.
bool AcceptReady(SWebServer* pServer, SReadyConnection& connection, bool& bNoneWaiting) {
    bNoneWaiting = false;
    Socket s = AcceptConnection(pServer->m_nListener);
    if (s == kInvalidSocket) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINVAL) {
            bNoneWaiting = true;
        } else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // Out of descriptors or memory: the connection stays queued in
            // the listener for a later try.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    connection = SReadyConnection();
    connection.s = s;
    // A connection that reached accept without data has been silent for the
    // deferral already; it gets the rest of the receive wait for its first byte.
    connection.nDeadline = SteadyNowMs() + kReceiveWaitMs - kDeferAcceptSeconds * 1000;
    switch (ReceiveHead(connection, kServerLimits)) {
        case EHeadState::kWhole: return true;
        case EHeadState::kTooLarge: connection.bRefused = true; return true;
        case EHeadState::kPartial: pServer->m_pLoop->Park(std::move(connection)); return false;
        case EHeadState::kGone: CloseSocket(s); return false;
    }
    return false;
}

// A worker keeps its buffers from one connection to the next; once it has
// been idle for kIdleWaitMs it lets go of one grown past this for a page or
// an upload of megabytes, which each of the many workers would otherwise keep
// for good.  Under load it keeps them: growing a block of megabytes again for
// every request would cost more than the page.
constexpr int kKeptBufferBytes = 1 << 20;

void ShrinkIfLarge(CWebBuffer& buffer, int nStart) {
    if (buffer.GetCapacity() <= kKeptBufferBytes) return;
    buffer.Clear(true);
    buffer.Reserve(nStart);
}

}  // namespace

void WebServerThread(SWebServer* pServer, bool bExtra) {
    {
        CWebBuffer page;
        CWebBuffer request;
        page.Reserve(kPageStart);
        request.Reserve(kRequestStart);
        // Each worker takes work for itself: a connection whose head the head
        // reader completed, else a new one from the listener.  Only when
        // neither waits does it sleep, in a poller that wakes one worker per
        // connection or completed head.
        CSocketPoller waiter;
        bool bWatching = waiter.Add(pServer->m_nListener, CSocketPoller::EWatch::kInputOneWaker) &&
                         waiter.Add(pServer->m_pLoop->ReadyFd(), CSocketPoller::EWatch::kInputOneWaker);
        long long nIdleSince = SteadyNowMs();
        while (pServer->m_bRunning) {
            pServer->m_nLastProgressMs = SteadyNowMs();
            SReadyConnection connection;
            bool bNoneWaiting = false;
            if (pServer->m_pLoop->TryTake(connection) || AcceptReady(pServer, connection, bNoneWaiting)) {
                ServeConnection(pServer, connection, request, page);
                nIdleSince = SteadyNowMs();
                continue;
            }
            if (!bNoneWaiting) continue;
            if (bExtra && SteadyNowMs() - nIdleSince >= kExtraIdleMs) break;
            if (SteadyNowMs() - nIdleSince >= kIdleWaitMs) {
                ShrinkIfLarge(page, kPageStart);
                ShrinkIfLarge(request, kRequestStart);
            }
            Socket aReady[2];
            if (!bWatching || waiter.Wait(aReady, 2, kIdleWaitMs) < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    pServer->m_nLiveThreads--;
}

void StartServerThreads(SWebServer* pServer, int nThreads) {
    for (int i = 0; i < nThreads && i < kServerThreads; i++) {
        pServer->m_nLiveThreads++;
        try {
            pServer->m_aThreads[i] = std::thread(WebServerThread, pServer, false);
        } catch (...) {
            pServer->m_nLiveThreads--;
        }
    }
}

SWebServer* WebServerStart(const char* szRoot, CDatabase* pContext, int nPort, const SRouteTables* pRoutes,
                           const SAnswerBounds& bounds) {
    if (szRoot == nullptr || InitWinsock() != 0) return nullptr;
    auto* pServer = new SWebServer;
    pServer->m_pContext = pContext;
    pServer->m_pRoutes = pRoutes;
    pServer->m_sRoot = szRoot;
    for (char& c : pServer->m_sRoot)
        if (c == '\\') c = '/';
    if (pServer->m_sRoot.empty() || pServer->m_sRoot.back() != '/') pServer->m_sRoot += '/';
    pServer->m_nListener = CreateListener(nPort, kDeferAcceptSeconds, kSendBufferBytes);
    if (pServer->m_nListener == kInvalidSocket || !ListenOn(pServer->m_nListener, kListenBacklog)) {
        int nError = errno;
        CloseSocket(pServer->m_nListener);
        delete pServer;
        errno = nError;
        return nullptr;
    }
    pServer->m_nPort = nPort != 0 ? nPort : GetBoundPort(pServer->m_nListener);
    pServer->m_pLoop = new CConnectionLoop(kServerLimits, bounds, [pServer] { LookForHeldWorkers(pServer); });
    // Workers accept from the listener without blocking and wait in their
    // pollers instead, where the connection loop's completed heads wake them too.
    pServer->m_bRunning = true;
    if (!SetNonBlocking(pServer->m_nListener) || !pServer->m_pLoop->Start()) {
        int nError = errno;
        pServer->m_bRunning = false;
        delete pServer->m_pLoop;
        CloseSocket(pServer->m_nListener);
        delete pServer;
        errno = nError != 0 ? nError : ENOMEM;
        return nullptr;
    }
    StartServerThreads(pServer, kServerThreads);
    return pServer;
}

void WebServerStop(SWebServer* pServer) {
    if (pServer == nullptr) return;
    pServer->m_bRunning = false;
    // Shutting the listener down wakes the workers waiting for connections;
    // the connection loop closes the connections whose heads it reads and
    // those no worker took yet.  Answers still going out get a little while
    // to end; then the slow readers' connections are reset, so that no
    // reader holds up the shut-down (and the save of the meet after it) and
    // none takes a cut answer for a whole one.
    ShutdownSocket(pServer->m_nListener);
    pServer->m_pLoop->BeginStop(SteadyNowMs() + kStopGraceMs);
    {
        std::lock_guard<std::mutex> guard(pServer->m_connectionsMutex);
        for (Socket s : pServer->m_connections) StopReading(s);
    }
    while (pServer->m_nLiveThreads > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (auto& thread : pServer->m_aThreads)
        if (thread.joinable()) thread.join();
    {
        std::lock_guard<std::mutex> guard(pServer->m_extraMutex);
        for (auto& pExtra : pServer->m_aExtra)
            if (pExtra->thread.joinable()) pExtra->thread.join();
    }
    pServer->m_pLoop->Stop();
    delete pServer->m_pLoop;
    CloseSocket(pServer->m_nListener);
    delete pServer;
}
