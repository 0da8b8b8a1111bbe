// The head reader: receiving heads without waiting, the parked connections
// and their deadlines, and the queue of connections ready for a worker.
#include "web/headreader.h"

#include <chrono>

namespace {

// Sockets the poller reports in one wait.
constexpr int kReadyBatch = 256;
// Bytes taken in one receive.
constexpr int kReceivePiece = 16384;

}  // namespace

// Loops until the socket has nothing more waiting or the head is decided. The connection may come
// in with bytes from an earlier call; new ones are added behind them, and any that follow the head
// stay in sReceived for whoever serves the request.
EHeadState ReceiveHead(SReadyConnection& connection, const SHttpLimits& limits) {
    char aPiece[kReceivePiece];
    for (;;) {
        int n = ReceiveWaiting(connection.s, aPiece, sizeof aPiece);
        // The connection is still open, so what has arrived is kept and a later call goes on from
        // there.
        if (n == kNothingWaiting) return EHeadState::kPartial;
        if (n <= 0) return EHeadState::kGone;
        // Set once, so later bytes do not extend it and a peer sending one byte at a time still
        // runs out of time. With a limit of 10000 and the first byte at 5000, the deadline is
        // 15000. A limit of 0 or less keeps the deadline the connection came with.
        if (!connection.bFirstByte) {
            connection.bFirstByte = true;
            if (limits.nHeadDeadlineMs > 0) connection.nDeadline = SteadyNowMs() + limits.nHeadDeadlineMs;
        }
        connection.sReceived.append(aPiece, static_cast<size_t>(n));
        // Measures all bytes so far and not just the new piece, as the end of the head may be
        // split between two receives.
        int r =
            MeasureHead(connection.sReceived.data(), static_cast<int>(connection.sReceived.size()), limits);
        if (r > 0) return EHeadState::kWhole;
        if (r < 0) return EHeadState::kTooLarge;
    }
}

CHeadReader::CHeadReader(const SHttpLimits& limits, std::function<void()> fnSweep)
    : m_limits(limits), m_fnSweep(std::move(fnSweep)) {}

CHeadReader::~CHeadReader() { Stop(); }

bool CHeadReader::Start() {
    if (!m_poller.IsOpen() || !m_ready.IsOpen()) return false;
    // Set before the thread exists, because Run tests it at once and would return if it were still
    // false.
    m_bRun = true;
    try {
        m_thread = std::thread(&CHeadReader::Run, this);
    } catch (...) {
        m_bRun = false;
        return false;
    }
    return true;
}

// The order matters: clear the flag, wake the poller out of its wait, then join. After the join no
// other thread uses m_pending, so it is emptied without a lock. A second call, such as the
// destructor's after an explicit Stop, finds nothing left to close.
void CHeadReader::Stop() {
    m_bRun = false;
    m_poller.Wake();
    if (m_thread.joinable()) m_thread.join();
    std::vector<SReadyConnection> parked;
    {
        std::lock_guard<std::mutex> guard(m_parkMutex);
        // Set in the same hold that empties the list, so a connection parked at the same moment is
        // either in the list and closed here, or sees the flag and is closed by Park.
        m_bStopped = true;
        parked.swap(m_parked);
    }
    for (SReadyConnection& connection : parked) CloseSocket(connection.s);
    for (auto& entry : m_pending) CloseSocket(entry.first);
    m_pending.clear();
    m_nPending = 0;
    std::lock_guard<std::mutex> guard(m_queueMutex);
    for (SReadyConnection& connection : m_queue) {
        CloseSocket(connection.s);
        m_ready.TakeOne();
    }
    m_queue.clear();
}

// Takes over the socket in either case: it is handed to the reader thread or, after Stop, closed
// here.
void CHeadReader::Park(SReadyConnection&& connection) {
    {
        std::lock_guard<std::mutex> guard(m_parkMutex);
        if (!m_bStopped) {
            m_parked.push_back(std::move(connection));
            // Marks the connection as handed over for the test below; moving a plain socket handle
            // does not reset it.
            connection.s = kInvalidSocket;
        }
    }
    if (connection.s != kInvalidSocket)
        CloseSocket(connection.s);
    else
        m_poller.Wake();
}

// False is a normal result: several workers may see ReadyFd readable for one connection, and the
// first to get the lock takes it.
bool CHeadReader::TryTake(SReadyConnection& connection) {
    std::lock_guard<std::mutex> guard(m_queueMutex);
    if (m_queue.empty()) return false;
    connection = std::move(m_queue.front());
    m_queue.pop_front();
    m_ready.TakeOne();
    return true;
}

int CHeadReader::QueuedCount() {
    std::lock_guard<std::mutex> guard(m_queueMutex);
    return static_cast<int>(m_queue.size());
}

void CHeadReader::Run() {
    Socket aReady[kReadyBatch];
    long long nNextSweep = SteadyNowMs() + kSweepMs;
    while (m_bRun) {
        int n = m_poller.Wait(aReady, kReadyBatch, kSweepMs);
        TakeParked();
        for (int i = 0; i < n; i++) {
            // A report for a socket that is no longer held is skipped.
            auto it = m_pending.find(aReady[i]);
            if (it == m_pending.end()) continue;
            SReadyConnection& connection = it->second;
            EHeadState state = ReceiveHead(connection, m_limits);
            if (state == EHeadState::kPartial) continue;
            // Comes before the socket is closed or queued, so the reader no longer watches a
            // socket that a worker may be using.
            m_poller.Remove(connection.s);
            if (state == EHeadState::kGone) {
                // Nothing is left unread and there is nothing to answer.
                CloseSocket(connection.s);
            } else {
                // A head that is too large is queued as well, marked so that the worker closes it
                // without an answer.
                connection.bRefused = state == EHeadState::kTooLarge;
                Queue(std::move(connection));
            }
            m_pending.erase(it);
        }
        m_nPending = static_cast<int>(m_pending.size());
        long long nNow = SteadyNowMs();
        // Tested by the clock, since a busy poller can return long before kSweepMs has passed. The
        // next sweep is counted from now, so a late round is not followed by several at once.
        if (nNow >= nNextSweep) {
            CloseExpired(nNow);
            if (m_fnSweep) m_fnSweep();
            nNextSweep = nNow + kSweepMs;
        }
    }
}

void CHeadReader::TakeParked() {
    std::vector<SReadyConnection> parked;
    {
        std::lock_guard<std::mutex> guard(m_parkMutex);
        if (m_parked.empty()) return;
        // Swapped out so that the poller is called without the lock and Park is not held up.
        parked.swap(m_parked);
    }
    for (SReadyConnection& connection : parked) {
        Socket s = connection.s;
        // A socket that the poller does not watch would never be reported, so it is closed at
        // once.
        if (!m_poller.Add(s)) {
            CloseSocket(s);
            continue;
        }
        m_pending[s] = std::move(connection);
    }
    m_nPending = static_cast<int>(m_pending.size());
}

void CHeadReader::Queue(SReadyConnection&& connection) {
    std::lock_guard<std::mutex> guard(m_queueMutex);
    m_queue.push_back(std::move(connection));
    // Posted in the same hold as the push, so a worker that gets the lock finds the count and the
    // queue in agreement.
    m_ready.Post();
}

void CHeadReader::CloseExpired(long long nNow) {
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        // A deadline left at its default of 0 has already passed, so a connection must be given
        // one before it is parked or the next sweep closes it.
        if (nNow >= it->second.nDeadline) {
            m_poller.Remove(it->first);
            CloseSocket(it->first);
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    m_nPending = static_cast<int>(m_pending.size());
}
