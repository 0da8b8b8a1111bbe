// CConnectionLoop: one thread that holds the connections whose peers are
// slow, so that idle, silent, slow and stalled peers hold no worker.
//
// Before a worker: workers accept connections themselves and serve at once
// those that arrive with their whole request head; the others they park
// here, and the loop reads them as their bytes come.  A connection whose
// head is complete waits in a queue until a worker takes it with the bytes
// received so far; the worker reads any body itself.
//
// After a worker: an answer that the socket did not take whole when the
// worker sent it is finished here, as its reader takes it, and the
// connection closed (a peer that sent more than its request is drained
// first, as StartClosing says).  A reader that acknowledges no byte for
// nStallMs is given up with a reset.  What these answers hold is bounded
// (SAnswerBounds): past a bound, the answer whose reader has been stalled
// longest is reset first.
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
#include "web/answer.h"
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

class CConnectionLoop {
public:
    // fnSweep is called on the loop's thread every kSweepMs (the server
    // looks there for work that no worker is free to take).
    CConnectionLoop(const SHttpLimits& limits, const SAnswerBounds& bounds, std::function<void()> fnSweep);
    ~CConnectionLoop();
    CConnectionLoop(const CConnectionLoop&) = delete;
    CConnectionLoop& operator=(const CConnectionLoop&) = delete;

    // Starts the thread; false when it or its poller could not be made.
    bool Start();
    // Stopping, in two steps.  BeginStop closes the connections whose heads
    // are being read or wait in the queue, and those parked later; answers
    // go on until the steady-clock time nCutAtMs, when every one still
    // going is reset.  Stop waits for that (answers parked meanwhile go on
    // too), ends the thread, and resets the answers parked after it.
    // Stop without BeginStop cuts the answers at once.
    void BeginStop(long long nCutAtMs);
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

    // Hands over a served connection (any thread, which forgets s), whose
    // socket does not block: its answer is finished, then the connection
    // closed.  The answer's bytes must be its own (CAnswer::TakeOverBytes).
    // An empty answer: the answer is out and StartClosing left input to
    // drain.
    void ParkAnswer(Socket s, CAnswer&& answer);

    static constexpr int kSweepMs = 50;
    // How often the answers' readers are looked at for progress.
    static constexpr int kProgressLookMs = 1000;

private:
    // A served connection: its answer going out, then its input drained.
    struct SOutgoing {
        CAnswer answer;
        long long nProgressMs = 0;    // the last byte sent or acknowledged
        long long nOrder = 0;         // of parking: of two stalled as long, the first parked
        int nUnacknowledged = 0;      // at the last look
        long long nDrainUntilMs = 0;  // set once the answer is out and input is drained
        int nDrained = 0;
    };

    void Run();
    void TakeParked();
    void Queue(SReadyConnection&& connection);
    void CloseExpired(long long nNow);
    void CloseHeads();

    void TakeParkedAnswers(long long nNow);
    // Sends what the socket takes of the answer, or drains its input.
    void Advance(Socket s, SOutgoing& outgoing, long long nNow);
    // Closes the drained connections whose time is up.
    void EndDrains(long long nNow);
    // Notes the readers' progress and gives up those stalled too long.
    void LookAtAnswers(long long nNow);
    void KeepWithinBounds();
    // Closes s and forgets it: with bCut an answer still going out is cut
    // off with a reset.
    void Drop(Socket s, bool bCut);
    // Stops counting what the answer holds, and lets its bytes go.
    void Release(SOutgoing& outgoing);
    void Count(SOutgoing& outgoing, int nUnacknowledged);

    SHttpLimits m_limits;
    SAnswerBounds m_bounds;
    std::function<void()> m_fnSweep;
    CSocketPoller m_poller;
    std::thread m_thread;
    std::atomic<bool> m_bRun{false};
    std::atomic<bool> m_bStopping{false};
    std::atomic<long long> m_nCutAtMs{0};
    std::unordered_map<Socket, SReadyConnection> m_pending;  // the loop thread's own
    std::atomic<int> m_nPending{0};

    std::mutex m_parkMutex;
    std::vector<SReadyConnection> m_parked;  // handed over, not yet watched
    std::vector<std::pair<Socket, CAnswer>> m_parkedAnswers;
    bool m_bStopped = false;       // no more heads are taken
    bool m_bAnswersEnded = false;  // no more answers are taken

    std::mutex m_queueMutex;
    std::deque<SReadyConnection> m_queue;
    CReadyCount m_ready;  // kept equal to the queue's length, under m_queueMutex

    // The loop thread's own: the served connections, and what their
    // answers hold.  An answer's holder (a kept answer several share) is
    // counted once; each connection's unacknowledged bytes are the system's
    // memory it holds.
    std::unordered_map<Socket, SOutgoing> m_outgoing;
    struct SHolder {
        int nAnswers = 0;
        size_t nBytes = 0;
    };
    std::unordered_map<const void*, SHolder> m_holders;
    int m_nSending = 0;  // answers still going out (not draining)
    long long m_nParkedAnswers = 0;
    long long m_nHeldBytes = 0;
    long long m_nUnacknowledgedBytes = 0;
};
