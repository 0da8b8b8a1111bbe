// Socket operations on page buffers and the program's own HTTP client:
// the sends behind every answer, simple GET requests, and the process-wide
// progress hook that uploads report to.
#pragma once

#include <cstdio>

#include "platform/socket.h"

class CWebBuffer;

// A send gives up on a peer that has taken no byte of it for this long
// (see SendAll): the program's own requests and the scoreboard's pages.
// (The server's answers have kAnswerBounds.)
constexpr int kSendWaitMs = 8000;

// Sends the buffer: with nLength -1 its text without every trailing NUL,
// else exactly nLength bytes.  0 sent; 1 failed.
int SendBuffer(Socket s, const CWebBuffer* pBuffer, int nLength);
// 0 sent; 1 failed.
int SendRaw(Socket s, const void* pData, long nCount);
// Formats into the caller's scratch buffer (or, with a null format, sends
// its text as it is).  0 sent; 1 a send failed; 2 the peer took nothing in time.
int SendFormatted(Socket s, char* szScratch, int nScratch, const char* szFormat, ...)
    __attribute__((format(printf, 4, 5)));

// Bounds of every exchange with another computer: the connection within
// kConnectTimeoutMs, the whole answer within kAnswerTimeoutMs of the
// request, at most 64 MiB of body (kClientLimits).
constexpr int kConnectTimeoutMs = 5000;
constexpr int kAnswerTimeoutMs = 30000;

// A post of nBytes (the request and what it carries) to another computer is
// sent and answered by the steady-clock time this gives: kAnswerTimeoutMs
// from now, and the time to send the bytes at kLeastSendBytesPerMs.  A peer
// that reads or answers a little at a time cannot hold the sender longer.
constexpr long long kLeastSendBytesPerMs = 32;
long long PostDeadlineMs(long long nBytes);

// One bounded exchange: connects, sends the request head, then (when
// nForm > 0) the nForm bytes of pForm as a second send, and reads the
// answer into pAnswer.  After the answer it waits nLingerMs before closing;
// the connection is closed on every path.  0 read (*ppBody / *pnBody give
// the body inside pAnswer, null / 0 without one; bytes past an announced
// length are not part of it); -1 no connection, a failed send, or an answer
// that failed, came too late or was too large, and every exchange once
// StopHttpExchanges was called.  With pbCut given, an answer whose body
// ended early (the peer closed or stopped sending before all of it came)
// counts as read: *pbCut is set and the body is what arrived.
int HttpExchange(const char* szHost, int nPort, const CWebBuffer& head, const char* pForm, int nForm,
                 CWebBuffer* pAnswer, char** ppBody, int* pnBody, int nLingerMs = 0, bool* pbCut = nullptr);

// Shut-down: every exchange under way stops reading and fails, and every
// later one fails at once, so that no worker keeps the program waiting on
// a slow or silent computer.  It cannot be undone.
void StopHttpExchanges();

// The head of a GET as the program sends it: the request line, "Accept",
// "Accept-Language", "Host" and "Connection: close", then the blank line.
void WriteGetHead(CWebBuffer* pHead, const char* szHost, const char* szPath);

// GETs path from host:port with HttpExchange: 0, or -1 as it gives.
int HttpGetAnswer(const char* szHost, const char* szPath, int nPort, CWebBuffer* pAnswer, char** ppBody,
                  int* pnBody, bool* pbCut = nullptr);

// GETs path from host:port.  The answer is read into pAnswer; the result
// points at its body inside it, or is null (no connection, a failed read,
// or an answer without a body).  *pnBody, when given, gets the body's size.
char* HttpGet(const char* szHost, const char* szPath, int nPort, CWebBuffer* pAnswer, int* pnBody = nullptr);
// Writes the body of a GET to an open stream.  0 written; -1 failed.
int HttpGetToFile(const char* szHost, const char* szPath, int nPort, FILE* pFile);

// POSTs the form text (application/x-www-form-urlencoded) to path on
// host:port with HttpExchange: the head lines "POST", "Accept",
// "Accept-Language", "Host", "Content-Type", "Content-Length", "Connection:
// close" and "Cache-Control: no-cache", then the form as a second send; the
// connection is closed 250 ms after the answer.  The body inside pAnswer,
// or null (as HttpGet).
char* HttpPostForm(const char* szHost, const char* szPath, int nPort, const char* szForm, CWebBuffer* pAnswer,
                   int* pnBody = nullptr);
// Writes the body of such a POST to an open stream.  0 written; -1 failed.
int HttpPostToFile(const char* szHost, const char* szPath, int nPort, const char* szForm, FILE* pFile);

// Upload progress: a kind (3 = percent 0 to 100 of a file sent, 1 = a
// message line, ...), a value, a path or text, the context.  The receiver
// belongs to the thread that registers it: uploads on other threads never
// report to it.  Registering fails (false) while the thread has one already;
// clearing removes only the receiver named.
using ProgressReceiver = void (*)(int nKind, int nPercent, const char* szPath, void* pContext);
bool SetProgressReceiver(ProgressReceiver pReceiver, void* pContext);
void ClearProgressReceiver(ProgressReceiver pReceiver);
// Calls this thread's receiver, if any.
void ReportProgress(int nKind, int nPercent, const char* szPath);
