// Socket: the program's thin layer over POSIX TCP sockets.  Every socket is
// close-on-exec (a browser started later must not inherit the listener),
// sends never raise SIGPIPE, and every wait is a bounded poll.
#pragma once

#include <sys/socket.h>

#include <string>
#include <vector>

// A socket is its descriptor; -1 is no socket.
using Socket = int;
constexpr Socket kInvalidSocket = -1;

// Prepares the process for socket use: SIGPIPE is ignored.  Always 0.
int InitWinsock();

// Outcome of a bounded wait.
enum class EWaitResult { kReady, kTimeout, kError };

// Process-wide stop of network waits, raised once at shut-down: from then on
// every wait below ends at once as failed, so threads in the middle of an
// outgoing request (which may wait many seconds on a silent peer) can be
// joined promptly.  It cannot be lowered again.
void RaiseNetworkStop();

// Waits up to nMs milliseconds (0: only looks) for the socket to become
// readable (data or the peer's close) or writable.
EWaitResult WaitReadable(Socket s, int nMs);
EWaitResult WaitWritable(Socket s, int nMs);

// One receive of up to nMax bytes: the count, 0 when the peer closed, -1 on
// an error.
int ReceiveSome(Socket s, void* pData, int nMax);

// The sends below wait for room while the peer takes what was sent, however
// slowly: they give up only when no byte has left the socket for nStallMs
// (a peer that stopped reading).  A send that does not go whole ends the
// connection with a reset (ResetConnection), so that the peer cannot take
// the part it got for the whole.
//
// Sends nCount bytes.  0 all sent; 1 a send failed; 2 the peer took nothing
// for nStallMs.  With bMore the last piece may wait for what follows to go
// out in the same packet.
int SendAll(Socket s, const void* pData, long nCount, int nStallMs, bool bMore = false);
// Sends nCount bytes by the steady-clock time nDeadlineMs (SteadyNowMs),
// however slowly the peer reads.  0 all sent; 1 a send failed; 2 the
// deadline passed first.
int SendAllBefore(Socket s, const void* pData, long nCount, long long nDeadlineMs);

// Sends that never wait, for a server that finishes its answers on a poll
// loop.  Each returns the count the socket took now: 0 when it has no room,
// -1 when the send failed.
//
// nHead bytes and then nBody bytes (either may be empty), in one system
// call, neither copied.  With bMore the last bytes may wait for what
// follows (a file after its head) to leave in the same packet.
long SendWhatFits(Socket s, const void* pHead, long nHead, const void* pBody, long nBody, bool bMore = false);
// Up to nCount bytes of the open file fd from its offset, without a copy
// here.  The socket must not block (SetNonBlocking); a file that ends
// early fails.
long SendFileWhatFits(Socket s, int fd, long nCount);
// Bytes the socket holds that its peer has not acknowledged yet (sent or
// still queued), or -1 when the system does not say.  They shrink only as
// the peer takes them.
int UnacknowledgedBytes(Socket s);

// One receive that does not wait: the count, 0 when the peer closed, -1 on
// an error, kNothingWaiting when no data has arrived.
constexpr int kNothingWaiting = -2;
int ReceiveWaiting(Socket s, void* pData, int nMax);

// The machine's IPv4 addresses other than loopback, as dotted text, in the
// order the system lists its interfaces (each address once).
std::vector<std::string> ListHostAddresses();

// A listening TCP socket bound to every local address on nPort, with
// SO_REUSEADDR and a deferred accept of nDeferSeconds (connections reach
// accept once their first bytes arrived).  Its connections' send buffers
// hold nSendBufferBytes (0: as the system grows them; the system doubles
// the figure for its own bookkeeping).  kInvalidSocket on failure, with
// errno kept.  It is put into listening state by ListenOn.
Socket CreateListener(int nPort, int nDeferSeconds, int nSendBufferBytes = 0);
bool ListenOn(Socket s, int nBacklog);
// The port a bound socket has (to learn the port bound for port 0).
int GetBoundPort(Socket s);
// Accepts one connection (close-on-exec); kInvalidSocket on failure, errno
// kept (EAGAIN on a listener that does not block and has none waiting).
Socket AcceptConnection(Socket listener);
// Makes accept on the listener return at once when no connection waits.
bool SetNonBlocking(Socket s);
// Shuts both directions, which wakes every thread blocked in accept.
void ShutdownSocket(Socket s);
// Ends the reading side: a wait for data returns at once and a receive
// reports the close.  Sending still works.
void StopReading(Socket s);
// Ends a connection at once with a reset: what is still queued for the peer
// is dropped, the peer learns that the exchange broke off (it never sees a
// clean end), and a thread waiting to send on it wakes and fails.  The
// descriptor stays open for its owner to close.
void ResetConnection(Socket s);
// Closes a served connection without destroying the answer, in steps that
// never wait.  Unread input at close makes the system send a reset, which
// can destroy an answer the peer has not read yet.  So when input is
// waiting (a refused body, a second request) StartClosing shuts down the
// sending side and leaves s open (false), to be drained with DrainWaiting
// for at most kDrainMs; with nothing unread, as after almost every answer,
// it closes s at once (true).
bool StartClosing(Socket s);
// Reads and drops what the peer sent, without waiting: true once s is done
// with (the peer closed, the socket failed, or kDrainBytes went) and may be
// closed; false while more may come.  *pnDrained counts the bytes.
bool DrainWaiting(Socket s, int* pnDrained);
constexpr int kDrainMs = 250;
constexpr int kDrainBytes = 256 * 1024;
void CloseSocket(Socket s);

// A new TCP client socket (close-on-exec), or kInvalidSocket.
Socket CreateTcpSocket();
// Connects with a time-out: 0 connected; -1 time-out; -2 the wait failed;
// otherwise the (positive) error code of the failed connect.
int ConnectWithTimeout(Socket s, const struct sockaddr* pAddress, socklen_t nAddressLength, int nTimeoutMs);
// A socket connected to host (dotted address or name, first IPv4 address)
// and port within nTimeoutMs, or -1.
Socket ConnectToHost(const char* szHost, int nPort, int nTimeoutMs);
