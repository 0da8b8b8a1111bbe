// The HTTP listener: the server state, its worker threads and the reader
// that turns bytes from a socket into a header block and a body (for the
// server's requests and for the answers the HTTP client receives).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/socket.h"

class CConnectionLoop;
class CDatabase;
class CWebBuffer;
struct SRouteTables;

// Bounds on one message read.  A zero field means "no bound".
struct SHttpLimits {
    int nMaxHead;         // bytes before the blank line
    int nMaxLine;         // bytes of one line of the head
    int nMaxHeaderLines;  // header lines after the first line
    int nMaxBody;         // body bytes as received
    int nHeadDeadlineMs;  // the whole head, from the first byte received
    int nBodyDeadlineMs;  // the whole body, from the end of the head
    // A body read until the close is whole only when the peer closed: a
    // failed receive or the deadline fails it (else they end it too).
    bool bCloseEndsBody;
};

// Requests: 16 KiB head, 8 KiB lines, 100 header lines, 4 MiB body; the
// head within 10 s of its first byte, the body within 30 s.
extern const SHttpLimits kServerLimits;
// Answers read by the HTTP client: 64 MiB, no deadline, a body read until
// the close whole only when the peer closed.
extern const SHttpLimits kClientLimits;

// Every receive waits at most this long for data.
constexpr int kReceiveWaitMs = 10000;

// Read failure codes (0 is success).
enum EHttpReadError {
    kReadError = -1,         // a receive failed
    kReadTimeout = -2,       // no data within the wait, or a deadline passed
    kReadClosed = -3,        // the peer closed before the message was complete
    kReadBadChunk = -4,      // a chunk size line without a usable size
    kReadBadEncoding = -5,   // a Transfer-Encoding other than chunked
    kReadBadLength = -6,     // a Content-Length without a number
    kReadInvalidSocket = -7,
    kReadTooLarge = -8,      // past one of the size bounds
};

// One message being read.
struct SHttpReadState {
    CWebBuffer* pBuffer = nullptr;
    int nContentLength = 0;
    int nBodyOffset = 0;
    const SHttpLimits* pLimits = nullptr;
    long long nHeadDeadline = 0;  // steady-clock ms; 0 until the first byte
    long long nBodyDeadline = 0;
};

// Reads one HTTP message into pBuffer.  On success *ppBody points at the
// body inside the buffer and *pnBody is its byte count (null/0 without a
// body); *pnContentLength, when given, receives the announced length.
// When the body could not be read whole (kReadClosed, kReadTimeout or
// kReadError after the head), they give what arrived of it (of a chunked
// body, its whole chunks; *ppBody is set even when nothing arrived).
// Never closes the socket.
int ReadHttpMessage(Socket s, CWebBuffer* pBuffer, char** ppBody, int* pnBody,
                    const SHttpLimits* pLimits = &kServerLimits, int* pnContentLength = nullptr);
// The same for a message whose first bytes were received already: pBuffer
// holds them as text (its length counting one terminating NUL) or is empty.
// nHeadDeadline is the steady-clock ms by which the head must be complete
// (0: from the first byte received here); when the limits set no body
// deadline, the body must be complete by then too.
int ReadHttpMessageAfter(Socket s, CWebBuffer* pBuffer, long long nHeadDeadline, char** ppBody, int* pnBody,
                         const SHttpLimits* pLimits = &kServerLimits, int* pnContentLength = nullptr);
// Looks for the blank line that ends a head in the nData bytes received so
// far: the offset of the body after it (and *pnHead, the head's length
// without it), 0 while the head is not complete, or kReadTooLarge once it
// passes a bound of limits.
int MeasureHead(const char* pData, int nData, const SHttpLimits& limits, int* pnHead = nullptr);
int ReadHeaders(SHttpReadState& state, Socket s);
int ReadBodyByLength(SHttpReadState& state, Socket s);
int DecodeChunked(SHttpReadState& state, Socket s);
int ReadUntilClose(SHttpReadState& state, Socket s);
int RecvIntoBuffer(SHttpReadState& state, Socket s);

// Bounds on the answers that the connection loop finishes for readers
// slower than their socket (web/connectionloop.h).
struct SAnswerBounds {
    int nMaxAnswers;      // answers going out at once
    long long nMaxBytes;  // what they hold: their bytes (those a kept answer
                          // shares counted once) and the bytes their sockets
                          // hold unacknowledged
    int nStallMs;         // a reader that acknowledges no byte for this long is given up
};
// 512 answers, 256 MiB, 30 s.
extern const SAnswerBounds kAnswerBounds;

constexpr int kServerThreads = 16;

// The server state.  Made by WebServerStart, freed by WebServerStop.
struct SWebServer {
    int m_nPort = 0;
    Socket m_nListener = kInvalidSocket;
    std::thread m_aThreads[kServerThreads];
    std::atomic<int> m_nLiveThreads{0};
    std::atomic<int> m_nBusyConnections{0};
    std::atomic<bool> m_bRunning{false};
    std::string m_sRoot;  // the document root, ending in '/'
    CDatabase* m_pContext = nullptr;
    const SRouteTables* m_pRoutes = nullptr;

    // Holds the connections whose peers are slow: it reads heads not whole
    // yet and finishes answers their readers take slowly.  When connections
    // wait with no worker finishing anything (slow bodies or long pages
    // holding every worker) more workers are started, up to kMaxWorkers in
    // all; an extra worker ends again once it has been idle a while.
    CConnectionLoop* m_pLoop = nullptr;
    std::atomic<long long> m_nLastProgressMs{0};
    std::mutex m_extraMutex;
    struct SExtraWorker {
        std::thread thread;
        std::atomic<bool> bDone{false};
    };
    std::vector<std::unique_ptr<SExtraWorker>> m_aExtra;

    // The connections the workers hold.  Stopping ends their reading, so a
    // silent or slow peer does not hold up the shut-down.
    std::mutex m_connectionsMutex;
    std::set<Socket> m_connections;
};

constexpr int kMaxWorkers = 128;
// How long a stopping server lets the answers still going out run on
// before it resets them.
constexpr int kStopGraceMs = 3000;

// Starts the server on port (0: any free port, then m_nPort holds it) with
// the document root and the meet passed to every page handler.  Null on
// failure (errno kept for the caller's message).
SWebServer* WebServerStart(const char* szRoot, CDatabase* pContext, int nPort,
                           const SRouteTables* pRoutes = nullptr,
                           const SAnswerBounds& bounds = kAnswerBounds);
void StartServerThreads(SWebServer* pServer, int nThreads);
void WebServerThread(SWebServer* pServer, bool bExtra);
// Stops the workers (each finishes the request it serves) and frees the server.
void WebServerStop(SWebServer* pServer);
