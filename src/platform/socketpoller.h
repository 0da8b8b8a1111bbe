// CSocketPoller: waits on many sockets at once for input or room to send
// (epoll), and can be woken from another thread.  CReadyCount: a count of waiting items that a
// poller can watch (readable while it is above zero).
#pragma once

#include "platform/socket.h"

class CSocketPoller {
public:
    CSocketPoller();
    ~CSocketPoller();
    CSocketPoller(const CSocketPoller&) = delete;
    CSocketPoller& operator=(const CSocketPoller&) = delete;

    // False when the system gave no poller (then every call below fails).
    bool IsOpen() const { return m_nPoll >= 0 && m_nWake >= 0; }
    // What a socket is watched for: input or its peer's close; the same,
    // waking only one of several pollers that watch s (threads sharing a
    // listener); or room to send (and a failed connection).
    enum class EWatch { kInput, kInputOneWaker, kRoom };
    // Watches s (a socket or a CReadyCount).
    bool Add(Socket s, EWatch eWatch = EWatch::kInput);
    // Stops watching s (before it is closed or handed on).
    void Remove(Socket s);
    // Waits up to nMs (-1: without end) for sockets ready: their count
    // (at most nMax) in aReady, 0 on a time-out or a wake, -1 on a failure.
    int Wait(Socket* aReady, int nMax, int nMs);
    // Ends the current or next Wait at once.  Any thread may call it.
    void Wake();

private:
    int m_nPoll = -1;
    int m_nWake = -1;
};

class CReadyCount {
public:
    CReadyCount();
    ~CReadyCount();
    CReadyCount(const CReadyCount&) = delete;
    CReadyCount& operator=(const CReadyCount&) = delete;

    bool IsOpen() const { return m_nFd >= 0; }
    // What a poller watches.
    int Fd() const { return m_nFd; }
    // One more item.
    void Post();
    // One item fewer; false when there was none.
    bool TakeOne();

private:
    int m_nFd = -1;
};
