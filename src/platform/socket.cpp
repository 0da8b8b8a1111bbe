// Socket operations over POSIX calls.
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include "platform/clock.h"

namespace {

// The descriptor behind RaiseNetworkStop: readable once raised.
int NetworkStopFd() {
    static const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd;
}

EWaitResult WaitFor(Socket s, short nEvents, int nMs) {
    if (s < 0) return EWaitResult::kError;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs < 0 ? 0 : nMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        int nLeft = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        struct pollfd aPfd[2] = {{s, nEvents, 0}, {NetworkStopFd(), POLLIN, 0}};
        const struct pollfd& pfd = aPfd[0];
        int n = poll(aPfd, aPfd[1].fd >= 0 ? 2 : 1, nLeft);
        if (n > 0) {
            if (aPfd[1].revents != 0) return EWaitResult::kError;
            if (pfd.revents & POLLNVAL) return EWaitResult::kError;
            return EWaitResult::kReady;  // POLLERR/POLLHUP: the next call reports it
        }
        if (n == 0) return EWaitResult::kTimeout;
        if (errno != EINTR) return EWaitResult::kError;
    }
}

}  // namespace

void RaiseNetworkStop() {
    if (NetworkStopFd() >= 0) (void)!eventfd_write(NetworkStopFd(), 1);
}

int InitWinsock() {
    signal(SIGPIPE, SIG_IGN);
    return 0;
}

EWaitResult WaitReadable(Socket s, int nMs) { return WaitFor(s, POLLIN, nMs); }

EWaitResult WaitWritable(Socket s, int nMs) { return WaitFor(s, POLLOUT, nMs); }

int ReceiveSome(Socket s, void* pData, int nMax) {
    for (;;) {
        ssize_t n = recv(s, pData, static_cast<size_t>(nMax), 0);
        if (n >= 0) return static_cast<int>(n);
        if (errno != EINTR) return -1;
    }
}

namespace {

// How often a send that waits for room looks whether bytes left the socket.
constexpr int kProgressLookMs = 1000;

// The send loop behind SendAll and SendAllBefore: fnSend(nLeft) sends a
// piece of what is left and returns its count (-1 with errno set);
// fnLeftMs(nProgressMs) gives how much longer
// the loop may wait for room, given the steady-clock time at which a byte
// last went into the socket or left it (0 or less: no more).  A socket with
// room takes the bytes at once; the wait comes only when it is full.  Room
// is not reported as soon as the peer takes a byte but only once much of
// the queue has gone, which with a slow reader can take longer than any
// fair bound: so while it waits the loop looks every kProgressLookMs
// whether the queue shrank, and counts that as progress.
template <typename FnSend, typename FnLeftMs>
int SendPieces(Socket s, long nCount, FnLeftMs fnLeftMs, FnSend fnSend) {
    long long nProgressMs = SteadyNowMs();
    int nQueued = -1;
    bool bWait = false;
    while (nCount > 0) {
        if (bWait) {
            const long long nLeftMs = fnLeftMs(nProgressMs);
            if (nLeftMs <= 0) return 2;
            const EWaitResult w = WaitWritable(s, static_cast<int>(std::min<long long>(nLeftMs, kProgressLookMs)));
            if (w == EWaitResult::kError) return 1;
            if (w == EWaitResult::kTimeout) {
                const int nNow = UnacknowledgedBytes(s);
                if (nNow >= 0 && nQueued >= 0 && nNow < nQueued) nProgressMs = SteadyNowMs();
                nQueued = nNow;
                continue;
            }
        }
        ssize_t n = fnSend(nCount);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!bWait) nQueued = UnacknowledgedBytes(s);
                bWait = true;
                continue;
            }
            return 1;
        }
        nCount -= n;
        nProgressMs = SteadyNowMs();
        bWait = nCount > 0;
        if (bWait) nQueued = UnacknowledgedBytes(s);
    }
    return 0;
}

// A send that did not go whole resets the connection (see socket.h).
int EndSend(Socket s, int nResult) {
    if (nResult != 0) ResetConnection(s);
    return nResult;
}

// The wait of a send that gives up after nStallMs without progress.
auto StallBound(int nStallMs) {
    return [nStallMs](long long nProgressMs) { return nProgressMs + nStallMs - SteadyNowMs(); };
}

// SendPieces over bytes in memory.
template <typename FnLeftMs>
int SendBytes(Socket s, const void* pData, long nCount, int nFlags, FnLeftMs fnLeftMs) {
    const char* p = static_cast<const char*>(pData);
    return EndSend(s, SendPieces(s, nCount, fnLeftMs, [&](long nLeft) {
                       ssize_t n = send(s, p, static_cast<size_t>(nLeft), nFlags);
                       if (n > 0) p += n;
                       return n;
                   }));
}

}  // namespace

int SendAll(Socket s, const void* pData, long nCount, int nStallMs, bool bMore) {
    return SendBytes(s, pData, nCount, MSG_NOSIGNAL | MSG_DONTWAIT | (bMore ? MSG_MORE : 0), StallBound(nStallMs));
}

int SendAllBefore(Socket s, const void* pData, long nCount, long long nDeadlineMs) {
    return SendBytes(s, pData, nCount, MSG_NOSIGNAL | MSG_DONTWAIT,
                     [nDeadlineMs](long long) { return nDeadlineMs - SteadyNowMs(); });
}

long SendWhatFits(Socket s, const void* pHead, long nHead, const void* pBody, long nBody, bool bMore) {
    struct iovec aParts[2];
    int nParts = 0;
    if (nHead > 0) aParts[nParts++] = {const_cast<void*>(pHead), static_cast<size_t>(nHead)};
    if (nBody > 0) aParts[nParts++] = {const_cast<void*>(pBody), static_cast<size_t>(nBody)};
    if (nParts == 0) return 0;
    struct msghdr message = {};
    message.msg_iov = aParts;
    message.msg_iovlen = static_cast<size_t>(nParts);
    for (;;) {
        const ssize_t n = sendmsg(s, &message, MSG_NOSIGNAL | MSG_DONTWAIT | (bMore ? MSG_MORE : 0));
        if (n >= 0) return static_cast<long>(n);
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        if (errno != EINTR) return -1;
    }
}

long SendFileWhatFits(Socket s, int fd, long nCount) {
    if (nCount <= 0) return 0;
    for (;;) {
        const ssize_t n = sendfile(s, fd, nullptr, static_cast<size_t>(nCount));
        if (n > 0) return static_cast<long>(n);
        if (n == 0) return -1;  // the file ended early
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        if (errno != EINTR) return -1;
    }
}

int UnacknowledgedBytes(Socket s) {
    int n = 0;
    return ioctl(s, SIOCOUTQ, &n) == 0 ? n : -1;
}

int ReceiveWaiting(Socket s, void* pData, int nMax) {
    for (;;) {
        ssize_t n = recv(s, pData, static_cast<size_t>(nMax), MSG_DONTWAIT);
        if (n >= 0) return static_cast<int>(n);
        if (errno == EAGAIN || errno == EWOULDBLOCK) return kNothingWaiting;
        if (errno != EINTR) return -1;
    }
}

std::vector<std::string> ListHostAddresses() {
    std::vector<std::string> aAddresses;
    struct ifaddrs* pList = nullptr;
    if (getifaddrs(&pList) != 0) return aAddresses;
    for (const struct ifaddrs* p = pList; p != nullptr; p = p->ifa_next) {
        if (p->ifa_addr == nullptr || p->ifa_addr->sa_family != AF_INET) continue;
        const auto* pIn = reinterpret_cast<const struct sockaddr_in*>(p->ifa_addr);
        if ((ntohl(pIn->sin_addr.s_addr) >> 24) == 127) continue;
        char szAddress[INET_ADDRSTRLEN];
        if (!inet_ntop(AF_INET, &pIn->sin_addr, szAddress, sizeof(szAddress))) continue;
        bool bSeen = false;
        for (const std::string& s : aAddresses) bSeen = bSeen || s == szAddress;
        if (!bSeen) aAddresses.emplace_back(szAddress);
    }
    freeifaddrs(pList);
    return aAddresses;
}

Socket CreateListener(int nPort, int nDeferSeconds, int nSendBufferBytes) {
    Socket s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return kInvalidSocket;
    int nOn = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn);
    if (nDeferSeconds > 0) setsockopt(s, IPPROTO_TCP, TCP_DEFER_ACCEPT, &nDeferSeconds, sizeof nDeferSeconds);
    // Accepted connections take it over.
    if (nSendBufferBytes > 0) setsockopt(s, SOL_SOCKET, SO_SNDBUF, &nSendBufferBytes, sizeof nSendBufferBytes);
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(nPort));
    if (bind(s, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
        int nError = errno;
        close(s);
        errno = nError;
        return kInvalidSocket;
    }
    return s;
}

bool ListenOn(Socket s, int nBacklog) { return listen(s, nBacklog) == 0; }

int GetBoundPort(Socket s) {
    struct sockaddr_in address = {};
    socklen_t n = sizeof address;
    if (getsockname(s, reinterpret_cast<struct sockaddr*>(&address), &n) != 0) return 0;
    return ntohs(address.sin_port);
}

Socket AcceptConnection(Socket listener) {
    for (;;) {
        Socket s = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (s >= 0) {
            // An answer goes out as its head and then its body; without this
            // the body waits for the peer's delayed acknowledgement of the head.
            int nOn = 1;
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &nOn, sizeof nOn);
            return s;
        }
        if (errno != EINTR) return s;
    }
}

bool SetNonBlocking(Socket s) {
    int nFlags = fcntl(s, F_GETFL, 0);
    return nFlags >= 0 && fcntl(s, F_SETFL, nFlags | O_NONBLOCK) == 0;
}

void ShutdownSocket(Socket s) {
    if (s >= 0) shutdown(s, SHUT_RDWR);
}

void StopReading(Socket s) {
    if (s >= 0) shutdown(s, SHUT_RD);
}

void ResetConnection(Socket s) {
    if (s < 0) return;
    // Dissolving the association sends the reset and drops both queues at
    // once; a socket that cannot be dissolved (not TCP) is shut instead.
    struct linger abort = {1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    struct sockaddr unspecified = {};
    unspecified.sa_family = AF_UNSPEC;
    if (connect(s, &unspecified, sizeof unspecified) != 0) shutdown(s, SHUT_RDWR);
}

bool StartClosing(Socket s) {
    if (s < 0) return true;
    char aScratch[4096];
    if (recv(s, aScratch, sizeof aScratch, MSG_DONTWAIT) > 0 && shutdown(s, SHUT_WR) == 0) return false;
    close(s);
    return true;
}

bool DrainWaiting(Socket s, int* pnDrained) {
    char aScratch[4096];
    for (;;) {
        const ssize_t n = recv(s, aScratch, sizeof aScratch, MSG_DONTWAIT);
        if (n > 0) {
            *pnDrained += static_cast<int>(n);
            if (*pnDrained >= kDrainBytes) return true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

void CloseSocket(Socket s) {
    if (s >= 0) close(s);
}

Socket CreateTcpSocket() {
    Socket s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return s < 0 ? kInvalidSocket : s;
}

int ConnectWithTimeout(Socket s, const struct sockaddr* pAddress, socklen_t nAddressLength, int nTimeoutMs) {
    int nFlags = fcntl(s, F_GETFL, 0);
    if (nFlags < 0 || fcntl(s, F_SETFL, nFlags | O_NONBLOCK) != 0) return errno ? errno : EBADF;
    if (connect(s, pAddress, nAddressLength) != 0) {
        if (errno != EINPROGRESS && errno != EINTR) return errno;
        EWaitResult w = WaitWritable(s, nTimeoutMs);
        if (w == EWaitResult::kTimeout) return -1;
        if (w == EWaitResult::kError) return -2;
        // A refused connect also reports the socket writable.
        int nError = 0;
        socklen_t n = sizeof nError;
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, &nError, &n) != 0) return -2;
        if (nError != 0) return nError;
    }
    fcntl(s, F_SETFL, nFlags);
    return 0;
}

Socket ConnectToHost(const char* szHost, int nPort, int nTimeoutMs) {
    if (szHost == nullptr || nPort <= 0 || nPort > 65535) return kInvalidSocket;
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(nPort));
    if (inet_pton(AF_INET, szHost, &address.sin_addr) != 1) {
        struct addrinfo hints = {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        struct addrinfo* pFound = nullptr;
        if (getaddrinfo(szHost, nullptr, &hints, &pFound) != 0 || pFound == nullptr) return kInvalidSocket;
        address.sin_addr = reinterpret_cast<struct sockaddr_in*>(pFound->ai_addr)->sin_addr;
        freeaddrinfo(pFound);
    }
    Socket s = CreateTcpSocket();
    if (s == kInvalidSocket) return kInvalidSocket;
    if (ConnectWithTimeout(s, reinterpret_cast<struct sockaddr*>(&address), sizeof address, nTimeoutMs) != 0) {
        close(s);
        return kInvalidSocket;
    }
    return s;
}
