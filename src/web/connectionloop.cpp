// The connection loop: receiving heads without waiting, the parked
// connections and their deadlines, the queue of connections ready for a
// worker, and the answers finished for slow readers.
#include "web/connectionloop.h"

#include <algorithm>

namespace {

// Sockets the poller reports in one wait.
constexpr int kReadyBatch = 256;
// Bytes taken in one receive.
constexpr int kReceivePiece = 16384;

}  // namespace

// Takes pieces until the head is whole or too large, the peer is gone or nothing more waits;
// kPartial leaves the bytes in the connection, and a later call goes on from there.
EHeadState ReceiveHead(SReadyConnection& connection, const SHttpLimits& limits) {
    char aPiece[kReceivePiece];
    for (;;) {
        int n = ReceiveWaiting(connection.s, aPiece, sizeof aPiece);
        if (n == kNothingWaiting) return EHeadState::kPartial;
        if (n <= 0) return EHeadState::kGone;
        if (!connection.bFirstByte) {
            connection.bFirstByte = true;
            if (limits.nHeadDeadlineMs > 0) connection.nDeadline = SteadyNowMs() + limits.nHeadDeadlineMs;
        }
        connection.sReceived.append(aPiece, static_cast<size_t>(n));
        // Measured over everything received so far, as a head may end across two pieces: above 0
        // it is whole, below 0 it is past a bound, and at 0 the loop receives again.
        int r =
            MeasureHead(connection.sReceived.data(), static_cast<int>(connection.sReceived.size()), limits);
        if (r > 0) return EHeadState::kWhole;
        if (r < 0) return EHeadState::kTooLarge;
    }
}

CConnectionLoop::CConnectionLoop(const SHttpLimits& limits, const SAnswerBounds& bounds,
                                 std::function<void()> fnSweep)
    : m_limits(limits), m_bounds(bounds), m_fnSweep(std::move(fnSweep)) {}

CConnectionLoop::~CConnectionLoop() { Stop(); }

bool CConnectionLoop::Start() {
    if (!m_poller.IsOpen() || !m_ready.IsOpen()) return false;
    // Set before the thread exists: Run ends as soon as it finds this false with no answer left.
    m_bRun = true;
    try {
        m_thread = std::thread(&CConnectionLoop::Run, this);
    } catch (...) {
        m_bRun = false;
        return false;
    }
    return true;
}

void CConnectionLoop::BeginStop(long long nCutAtMs) {
    // The cut time goes in before the flag: the thread reads it once it sees m_bStopping, and the
    // initial 0 would reset the answers at once.
    m_nCutAtMs = nCutAtMs;
    m_bStopping = true;
    std::vector<SReadyConnection> parked;
    {
        std::lock_guard<std::mutex> guard(m_parkMutex);
        // Set under the lock that guards the swap, so a connection parked later is closed by Park
        // instead of staying in the list.
        m_bStopped = true;
        parked.swap(m_parked);
    }
    for (SReadyConnection& connection : parked) CloseSocket(connection.s);
    {
        std::lock_guard<std::mutex> guard(m_queueMutex);
        for (SReadyConnection& connection : m_queue) {
            CloseSocket(connection.s);
            m_ready.TakeOne();
        }
        m_queue.clear();
    }
    // The heads being read are the thread's: it closes them.
    m_poller.Wake();
}

void CConnectionLoop::Stop() {
    if (!m_bStopping) BeginStop(SteadyNowMs());
    // The thread does not end on this alone: it goes on until its outgoing answers are finished or
    // cut.
    m_bRun = false;
    m_poller.Wake();
    // m_pending and m_outgoing are the thread's own, so they are touched below after it has ended.
    if (m_thread.joinable()) m_thread.join();
    // Without a thread (it never started), or for what came after it.
    CloseHeads();
    std::vector<std::pair<Socket, CAnswer>> answers;
    {
        std::lock_guard<std::mutex> guard(m_parkMutex);
        m_bAnswersEnded = true;
        answers.swap(m_parkedAnswers);
    }
    for (auto& parked : answers) {
        if (!parked.second.IsEmpty()) ResetConnection(parked.first);
        CloseSocket(parked.first);
    }
    while (!m_outgoing.empty()) Drop(m_outgoing.begin()->first, true);
}

void CConnectionLoop::Park(SReadyConnection&& connection) {
    {
        std::lock_guard<std::mutex> guard(m_parkMutex);
        if (!m_bStopped) {
            m_parked.push_back(std::move(connection));
            // Moving the connection leaves its socket number in place; clearing it tells the code
            // below that the loop owns the socket now.
            connection.s = kInvalidSocket;
        }
    }
    if (connection.s != kInvalidSocket)
        CloseSocket(connection.s);
    else
        m_poller.Wake();
}

bool CConnectionLoop::TryTake(SReadyConnection& connection) {
    std::lock_guard<std::mutex> guard(m_queueMutex);
    if (m_queue.empty()) return false;
    connection = std::move(m_queue.front());
    m_queue.pop_front();
    m_ready.TakeOne();
    return true;
}

int CConnectionLoop::QueuedCount() {
    std::lock_guard<std::mutex> guard(m_queueMutex);
    return static_cast<int>(m_queue.size());
}

void CConnectionLoop::ParkAnswer(Socket s, CAnswer&& answer) {
    try {
        std::lock_guard<std::mutex> guard(m_parkMutex);
        if (!m_bAnswersEnded) {
            // Should the list fail to grow, the answer has not been moved yet and s is still
            // valid, so the code below can end the connection.
            m_parkedAnswers.emplace_back(s, std::move(answer));
            s = kInvalidSocket;
        }
    } catch (...) {
        // Out of memory: the connection ends here.
    }
    if (s == kInvalidSocket) {
        m_poller.Wake();
        return;
    }
    // An answer not fully sent ends in a reset, so that the reader does not see an ordinary close;
    // with an empty answer there is nothing left to cut.
    if (!answer.IsEmpty()) ResetConnection(s);
    CloseSocket(s);
}

void CConnectionLoop::Run() {
    Socket aReady[kReadyBatch];
    long long nNextSweep = SteadyNowMs() + kSweepMs;
    long long nNextLook = SteadyNowMs() + kProgressLookMs;
    bool bHeadsClosed = false;
    for (;;) {
        // Waits kSweepMs at most, so deadlines, the sweep and a stop are attended to even when no
        // socket is ready.
        int n = m_poller.Wait(aReady, kReadyBatch, kSweepMs);
        const long long nNow = SteadyNowMs();
        // BeginStop may run on another thread and leaves m_pending alone; its heads are closed
        // here, once.
        if (m_bStopping && !bHeadsClosed) {
            CloseHeads();
            bHeadsClosed = true;
        }
        TakeParked();
        TakeParkedAnswers(nNow);
        for (int i = 0; i < n; i++) {
            auto it = m_pending.find(aReady[i]);
            // Not a head: either an answer or a drain, or a socket forgotten earlier in this
            // round, which is passed over.
            if (it == m_pending.end()) {
                auto outgoing = m_outgoing.find(aReady[i]);
                if (outgoing != m_outgoing.end()) Advance(outgoing->first, outgoing->second, nNow);
                continue;
            }
            SReadyConnection& connection = it->second;
            EHeadState state = ReceiveHead(connection, m_limits);
            if (state == EHeadState::kPartial) continue;
            // Out of the poller before it is closed or handed to a worker, who from then on is the
            // one to read it.
            m_poller.Remove(connection.s);
            if (state == EHeadState::kGone) {
                // Nothing is left unread and there is nothing to answer.
                CloseSocket(connection.s);
            } else {
                // A head past its bound goes through the queue too, and the worker that takes it
                // learns of it from this flag.
                connection.bRefused = state == EHeadState::kTooLarge;
                Queue(std::move(connection));
            }
            m_pending.erase(it);
        }
        m_nPending = static_cast<int>(m_pending.size());
        if (m_bStopping && nNow >= m_nCutAtMs) {
            while (!m_outgoing.empty()) Drop(m_outgoing.begin()->first, true);
        }
        if (!m_bRun && m_outgoing.empty()) {
            // Answers parked until now are taken first.
            std::lock_guard<std::mutex> guard(m_parkMutex);
            // The test and the flag share one hold of the lock: an answer parked before it gets
            // another round, one parked after it is refused by ParkAnswer.
            if (m_parkedAnswers.empty()) {
                m_bAnswersEnded = true;
                break;
            }
        }
        if (nNow >= nNextSweep) {
            CloseExpired(nNow);
            EndDrains(nNow);
            if (m_fnSweep) m_fnSweep();
            nNextSweep = nNow + kSweepMs;
        }
        if (nNow >= nNextLook) {
            LookAtAnswers(nNow);
            nNextLook = nNow + kProgressLookMs;
        }
    }
}

void CConnectionLoop::TakeParked() {
    std::vector<SReadyConnection> parked;
    {
        std::lock_guard<std::mutex> guard(m_parkMutex);
        if (m_parked.empty()) return;
        parked.swap(m_parked);
    }
    for (SReadyConnection& connection : parked) {
        Socket s = connection.s;
        if (!m_poller.Add(s)) {
            CloseSocket(s);
            continue;
        }
        m_pending[s] = std::move(connection);
    }
    m_nPending = static_cast<int>(m_pending.size());
}

void CConnectionLoop::Queue(SReadyConnection&& connection) {
    std::lock_guard<std::mutex> guard(m_queueMutex);
    m_queue.push_back(std::move(connection));
    m_ready.Post();
}

void CConnectionLoop::CloseExpired(long long nNow) {
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        // A deadline left at 0 counts as passed, so a connection needs one before it is parked.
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

void CConnectionLoop::CloseHeads() {
    for (auto& entry : m_pending) {
        m_poller.Remove(entry.first);
        CloseSocket(entry.first);
    }
    m_pending.clear();
    m_nPending = 0;
}

void CConnectionLoop::TakeParkedAnswers(long long nNow) {
    std::vector<std::pair<Socket, CAnswer>> parked;
    {
        std::lock_guard<std::mutex> guard(m_parkMutex);
        if (m_parkedAnswers.empty()) return;
        parked.swap(m_parkedAnswers);
    }
    for (auto& [s, answer] : parked) {
        const bool bSending = !answer.IsEmpty();
        // An answer going out waits for room in the socket, a drain for input.
        if (!m_poller.Add(s, bSending ? CSocketPoller::EWatch::kRoom : CSocketPoller::EWatch::kInput)) {
            if (bSending) ResetConnection(s);
            CloseSocket(s);
            continue;
        }
        SOutgoing& outgoing = m_outgoing[s];
        outgoing.nProgressMs = nNow;
        outgoing.nOrder = ++m_nParkedAnswers;
        if (!bSending) {
            outgoing.nDrainUntilMs = nNow + kDrainMs;
            continue;
        }
        outgoing.answer = std::move(answer);
        m_nSending++;
        if (const void* pHolder = outgoing.answer.Holder()) {
            SHolder& holder = m_holders[pHolder];
            // Counted once per holder: two answers sharing 40,000 bytes add 40,000, not 80,000.
            // Were the second to report 50,000, just the 10,000 more would be added.
            const size_t nBytes = std::max(holder.nBytes, outgoing.answer.HeldBytes());
            m_nHeldBytes += static_cast<long long>(nBytes - holder.nBytes);
            holder.nBytes = nBytes;
            holder.nAnswers++;
        }
        Count(outgoing, UnacknowledgedBytes(s));
    }
    KeepWithinBounds();
}

void CConnectionLoop::Advance(Socket s, SOutgoing& outgoing, long long nNow) {
    if (outgoing.nDrainUntilMs != 0) {
        if (DrainWaiting(s, &outgoing.nDrained)) Drop(s, false);
        return;
    }
    const long nSentBefore = outgoing.answer.SentBytes();
    switch (outgoing.answer.SendWhatFits(s)) {
        case CAnswer::ESent::kFailed: Drop(s, true); return;
        case CAnswer::ESent::kPart:
            if (outgoing.answer.SentBytes() > nSentBefore) outgoing.nProgressMs = nNow;
            Count(outgoing, UnacknowledgedBytes(s));
            return;
        case CAnswer::ESent::kWhole: break;
    }
    // All of it is in the socket: the connection closes, after draining
    // what the peer sent beyond its request.
    m_poller.Remove(s);
    // From here the entry counts as draining: its bytes are let go, and its empty answer keeps it
    // out of the stall and bound checks.
    Release(outgoing);
    // On true, s is just forgotten below. On false input is left to drain, and the socket is
    // watched for that instead of for room until EndDrains finds its time up.
    if (!StartClosing(s)) {
        if (m_poller.Add(s, CSocketPoller::EWatch::kInput)) {
            outgoing.nDrainUntilMs = nNow + kDrainMs;
            return;
        }
        CloseSocket(s);
    }
    m_outgoing.erase(s);
}

void CConnectionLoop::EndDrains(long long nNow) {
    // Entries that are not sending are draining, so equal counts mean there is no drain to end.
    if (m_outgoing.size() == static_cast<size_t>(m_nSending)) return;
    for (auto it = m_outgoing.begin(); it != m_outgoing.end();) {
        const Socket s = it->first;
        const long long nUntilMs = it->second.nDrainUntilMs;
        ++it;  // Drop forgets s alone
        if (nUntilMs != 0 && nNow >= nUntilMs) Drop(s, false);
    }
}

void CConnectionLoop::LookAtAnswers(long long nNow) {
    for (auto it = m_outgoing.begin(); it != m_outgoing.end();) {
        const Socket s = it->first;
        SOutgoing& outgoing = it->second;
        ++it;  // Drop forgets s alone
        if (outgoing.answer.IsEmpty()) continue;
        // Bytes the reader acknowledged since the last look are progress,
        // though the socket may not have room for more yet.
        const int nUnacknowledged = UnacknowledgedBytes(s);
        // From 60,000 bytes at the last look to 45,000 now is progress; an equal or larger count
        // is not, nor is a negative one, which gives no figure.
        if (nUnacknowledged >= 0 && nUnacknowledged < outgoing.nUnacknowledged) outgoing.nProgressMs = nNow;
        Count(outgoing, nUnacknowledged);
        if (nNow - outgoing.nProgressMs >= m_bounds.nStallMs) Drop(s, true);
    }
    KeepWithinBounds();
}

void CConnectionLoop::KeepWithinBounds() {
    // A lone answer is kept however much it holds. Each Drop here lowers m_nSending by one, so the
    // loop ends.
    while (m_nSending > 1 && (m_nSending > m_bounds.nMaxAnswers ||
                              m_nHeldBytes + m_nUnacknowledgedBytes > m_bounds.nMaxBytes)) {
        // The reader stalled longest.
        const SOutgoing* pLongest = nullptr;
        Socket sLongest = kInvalidSocket;
        for (const auto& [s, outgoing] : m_outgoing) {
            if (outgoing.answer.IsEmpty()) continue;
            // The oldest progress goes first; of two answers with progress at 5000 and orders 3
            // and 7, the one with order 3 is dropped.
            if (pLongest == nullptr || outgoing.nProgressMs < pLongest->nProgressMs ||
                (outgoing.nProgressMs == pLongest->nProgressMs && outgoing.nOrder < pLongest->nOrder)) {
                pLongest = &outgoing;
                sLongest = s;
            }
        }
        Drop(sLongest, true);
    }
}

void CConnectionLoop::Count(SOutgoing& outgoing, int nUnacknowledged) {
    nUnacknowledged = std::max(nUnacknowledged, 0);
    // Adds the change alone: from 3,000 to 1,000 the sum falls by 2,000.
    m_nUnacknowledgedBytes += nUnacknowledged - outgoing.nUnacknowledged;
    outgoing.nUnacknowledged = nUnacknowledged;
}

void CConnectionLoop::Release(SOutgoing& outgoing) {
    // A drain holds nothing that is counted, so Drop may call this after Advance already has.
    if (outgoing.answer.IsEmpty()) return;
    if (const void* pHolder = outgoing.answer.Holder()) {
        auto it = m_holders.find(pHolder);
        if (--it->second.nAnswers == 0) {
            m_nHeldBytes -= static_cast<long long>(it->second.nBytes);
            // The entry goes before the holder itself is let go below, so another holder made at
            // the same address starts a new count.
            m_holders.erase(it);
        }
    }
    Count(outgoing, 0);
    m_nSending--;
    outgoing.answer = CAnswer();
}

void CConnectionLoop::Drop(Socket s, bool bCut) {
    auto it = m_outgoing.find(s);
    if (it == m_outgoing.end()) return;
    // Read before Release, which empties the answer.
    const bool bGoing = !it->second.answer.IsEmpty();
    Release(it->second);
    m_poller.Remove(s);
    if (bCut && bGoing) ResetConnection(s);
    CloseSocket(s);
    // References to the entry end here, which is why Advance returns right after calling Drop.
    m_outgoing.erase(it);
}
