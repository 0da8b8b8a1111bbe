// CHeadReader: one thread that holds the connections whose request heads
// have not arrived whole, and reads them as their bytes come, so that idle,
// silent and slow peers hold no worker.  Workers accept connections
// themselves and serve at once those that arrive with their whole head;
// the others they park here.  A parked connection whose head is complete
// waits in a queue until a worker takes it with the bytes received so far;
// the worker reads any body itself.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/socket.h"
#include "platform/socketpoller.h"
#include "web/webserver.h"

// A connection and the bytes received from it so far.
struct SReadyConnection {
    Socket s = kInvalidSocket;
    std::string sReceived;    // the head (whole once ready) and whatever came after it
    bool bRefused = false;    // its head passed a bound: close it, answering nothing
    long long nDeadline = 0;  // steady-clock ms by which the head must be whole
    bool bFirstByte = false;  // the head's deadline runs from its first byte
};

// What ReceiveHead found.
enum class EHeadState { kWhole, kPartial, kTooLarge, kGone };

// Receives what s has waiting (without waiting for more) into the
// connection's bytes and says whether its head is whole.  The first byte
// sets the head's deadline (limits.nHeadDeadlineMs from then).  kGone: the
// peer closed or the socket failed before the head was whole.
EHeadState ReceiveHead(SReadyConnection& connection, const SHttpLimits& limits);

class CHeadReader {
public:
    // fnSweep is called on the reader's thread every kSweepMs (the server
    // looks there for work that no worker is free to take).
    CHeadReader(const SHttpLimits& limits, std::function<void()> fnSweep);
    ~CHeadReader();
    CHeadReader(const CHeadReader&) = delete;
    CHeadReader& operator=(const CHeadReader&) = delete;

    // Starts the thread; false when it or its poller could not be made.
    bool Start();
    // Ends the thread and closes the connections it holds and those still
    // queued.  Connections parked later are closed at once.
    void Stop();
    // Hands over a connection whose head is not whole yet (any thread).
    void Park(SReadyConnection&& connection);
    // Readable while a connection with a whole head waits (for a worker's poller).
    int ReadyFd() const { return m_ready.Fd(); }
    // The next connection with a whole head, if one waits.
    bool TryTake(SReadyConnection& connection);
    int QueuedCount();
    // Connections whose heads are still being read (for tests).
    int PendingCount() const { return m_nPending; }

    static constexpr int kSweepMs = 50;

private:
    void Run();
    void TakeParked();
    void Queue(SReadyConnection&& connection);
    void CloseExpired(long long nNow);

    SHttpLimits m_limits;
    std::function<void()> m_fnSweep;
    CSocketPoller m_poller;
    std::thread m_thread;
    std::atomic<bool> m_bRun{false};
    std::unordered_map<Socket, SReadyConnection> m_pending;  // the reader thread's own
    std::atomic<int> m_nPending{0};

    std::mutex m_parkMutex;
    std::vector<SReadyConnection> m_parked;  // handed over, not yet watched
    bool m_bStopped = false;

    std::mutex m_queueMutex;
    std::deque<SReadyConnection> m_queue;
    CReadyCount m_ready;  // kept equal to the queue's length, under m_queueMutex
};
