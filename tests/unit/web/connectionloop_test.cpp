// The connection loop: what one look at a socket finds, parked heads that
// complete, stall, close or grow too large; answers finished for slow
// readers, given up when their readers stall, and bounded; and stopping.
#include "web/connectionloop.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hang.h"
#include "platform/socketpair.h"
#include "web/webbuffer.h"

namespace {

// Small bounds so that the cases stay short.
const SHttpLimits kLimits = {64, 40, 4, 1024, 400, 1000, false};

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// True once the peer of s has closed it (within nMs).
bool ClosedWithin(int s, int nMs) {
    if (WaitReadable(s, nMs) != EWaitResult::kReady) return false;
    char c;
    return recv(s, &c, 1, MSG_DONTWAIT) <= 0;
}

// What the client reads until the connection ends, and how it ended: 0 a
// clean close, else the receive's error.  With nPauseMs it takes at most
// 1000 bytes at a time and pauses after each.
std::pair<std::string, int> ReadToTheEnd(Socket s, int nPauseMs = 0) {
    std::string sGot;
    char buf[65536];
    for (;;) {
        const ssize_t n = recv(s, buf, nPauseMs > 0 ? 1000 : sizeof buf, 0);
        if (n > 0) sGot.append(buf, static_cast<size_t>(n));
        if (n == 0) return {sGot, 0};
        if (n < 0 && errno != EINTR) return {sGot, errno};
        if (nPauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(nPauseMs));
    }
}

// Whether the server's end of the pair has gone with a reset, as its
// client sees it (without reading what waits; a clean close would leave
// the client's end waiting to close).
bool WasReset(const STcpPair& pair) {
    struct tcp_info info = {};
    socklen_t n = sizeof info;
    return getsockopt(pair.client, IPPROTO_TCP, TCP_INFO, &info, &n) == 0 && info.tcpi_state == TCP_CLOSE;
}

// The answer "head|" and sBody (or the page's text), sent as a worker sends
// it: what fits at once, the rest for the loop.  The server's socket holds
// little, so that every answer here is parked.
CAnswer SendWhatFitsOf(Socket s, const std::string& sBody, CWebBuffer* pPage = nullptr) {
    const int nSmall = 4096;
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, &nSmall, sizeof nSmall);
    EXPECT_TRUE(SetNonBlocking(s));
    CAnswer answer;
    if (pPage != nullptr)
        answer.SetPage(CWebBuffer("head|"), pPage);
    else
        answer.SetText(CWebBuffer("head|"), sBody);
    EXPECT_EQ(answer.SendWhatFits(s), CAnswer::ESent::kPart);
    return answer;
}

// A connection parked with the allowance for its first byte.
SReadyConnection Parked(int s, int nSilentMs = 300) {
    SReadyConnection connection;
    connection.s = s;
    connection.nDeadline = SteadyNowMs() + nSilentMs;
    return connection;
}


}  // namespace

TEST(ConnectionLoop, OneLookAtTheSocket) {
    struct SCase {
        const char* szName;
        std::vector<std::string> aSent;  // each looked at in turn
        bool bClose;                     // the peer closes after sending
        EHeadState eState;               // after the last look
    };
    const SCase aCases[] = {
        {"nothing yet", {""}, false, EHeadState::kPartial},
        {"whole head", {"GET / HTTP/1.1\r\nHost: x\r\n\r\n"}, false, EHeadState::kWhole},
        {"head and part of a body",
         {"POST / HTTP/1.1\r\nContent-Length: 9\r\n\r\nabc"},
         false,
         EHeadState::kWhole},
        {"bare line feeds", {"GET / HTTP/1.1\n\n"}, false, EHeadState::kWhole},
        {"head in three looks", {"GET / HT", "TP/1.1\r\n", "\r\n"}, false, EHeadState::kWhole},
        {"part of a head", {"GET / HTTP/1.1\r\nHost:"}, false, EHeadState::kPartial},
        {"head past its bound", {"GET /" + std::string(70, 'a')}, false, EHeadState::kTooLarge},
        {"line past its bound", {"GET /" + std::string(50, 'a') + "\r\n"}, false, EHeadState::kTooLarge},
        {"too many lines",
         {"GET / HTTP/1.1\r\na:1\r\nb:1\r\nc:1\r\nd:1\r\ne:1\r\n"},
         false,
         EHeadState::kTooLarge},
        {"closed before the head ended", {"GET / HTTP/1.1\r\n"}, true, EHeadState::kGone},
        {"closed at once", {""}, true, EHeadState::kGone},
    };
    for (const SCase& c : aCases) {
        SSocketPair pair;
        SReadyConnection connection;
        connection.s = pair.a;
        EHeadState eState = EHeadState::kPartial;
        std::string sSent;
        for (size_t i = 0; i < c.aSent.size(); i++) {
            const std::string& sPiece = c.aSent[i];
            if (!sPiece.empty()) {
                ASSERT_EQ(send(pair.b, sPiece.data(), sPiece.size(), 0), static_cast<ssize_t>(sPiece.size()));
            }
            sSent += sPiece;
            if (c.bClose && i + 1 == c.aSent.size()) shutdown(pair.b, SHUT_WR);
            eState = ReceiveHead(connection, kLimits);
        }
        EXPECT_EQ(eState, c.eState) << c.szName;
        if (eState == EHeadState::kWhole || eState == EHeadState::kPartial) {
            EXPECT_EQ(connection.sReceived, sSent) << c.szName;
        }
    }
}

TEST(ConnectionLoop, FirstByteStartsTheHeadDeadline) {
    SSocketPair pair;
    SReadyConnection connection;
    connection.s = pair.a;
    connection.nDeadline = 5;  // the silent allowance, kept until a byte comes
    EXPECT_EQ(ReceiveHead(connection, kLimits), EHeadState::kPartial);
    EXPECT_EQ(connection.nDeadline, 5);
    EXPECT_FALSE(connection.bFirstByte);
    ASSERT_EQ(send(pair.b, "G", 1, 0), 1);
    long long nBefore = SteadyNowMs();
    EXPECT_EQ(ReceiveHead(connection, kLimits), EHeadState::kPartial);
    EXPECT_TRUE(connection.bFirstByte);
    EXPECT_GE(connection.nDeadline, nBefore + kLimits.nHeadDeadlineMs);
    EXPECT_LE(connection.nDeadline, SteadyNowMs() + kLimits.nHeadDeadlineMs);
    // Later bytes do not move it.
    long long nDeadline = connection.nDeadline;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(send(pair.b, "E", 1, 0), 1);
    EXPECT_EQ(ReceiveHead(connection, kLimits), EHeadState::kPartial);
    EXPECT_EQ(connection.nDeadline, nDeadline);
}

TEST(ConnectionLoop, ParkedHeadsAreQueuedOnceWholeOrTooLarge) {
    std::atomic<int> nSweeps{0};
    CConnectionLoop reader(kLimits, kAnswerBounds, [&] { nSweeps++; });
    ASSERT_TRUE(reader.Start());
    SSocketPair whole, large;
    SReadyConnection first = Parked(whole.a);
    first.sReceived = "GET /a HT";
    reader.Park(std::move(first));
    reader.Park(Parked(large.a));
    whole.a = large.a = -1;  // the reader owns them now
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(reader.PendingCount(), 2);
    SReadyConnection connection;
    EXPECT_FALSE(reader.TryTake(connection));

    CSocketPoller worker;  // as a worker waits for ready heads
    ASSERT_TRUE(worker.Add(reader.ReadyFd(), CSocketPoller::EWatch::kInputOneWaker));
    ASSERT_EQ(send(whole.b, "TP/1.1\r\n\r\nbody", 14, 0), 14);
    Socket aReady[1];
    ASSERT_EQ(worker.Wait(aReady, 1, HangMs()), 1);
    ASSERT_TRUE(reader.TryTake(connection));
    Socket sWhole = connection.s;
    EXPECT_EQ(connection.sReceived, "GET /a HTTP/1.1\r\n\r\nbody");
    EXPECT_FALSE(connection.bRefused);
    EXPECT_EQ(worker.Wait(aReady, 1, 0), 0);

    std::string sLarge(100, 'h');
    ASSERT_EQ(send(large.b, sLarge.data(), sLarge.size(), 0), 100);
    ASSERT_TRUE(WaitUntil([&] { return reader.TryTake(connection); }));
    EXPECT_NE(connection.s, sWhole);
    EXPECT_TRUE(connection.bRefused);
    CloseSocket(sWhole);
    CloseSocket(connection.s);
    EXPECT_EQ(reader.PendingCount(), 0);
    // The server's look for held workers comes every few milliseconds.
    EXPECT_TRUE(WaitUntil([&] { return nSweeps >= 2; }));
    reader.Stop();
}

TEST(ConnectionLoop, StalledSilentAndClosedConnectionsAreClosedAndNeverQueued) {
    CConnectionLoop reader(kLimits, kAnswerBounds, nullptr);
    ASSERT_TRUE(reader.Start());
    SSocketPair silent, trickling, leaving;
    auto start = std::chrono::steady_clock::now();
    // Closed at its 300 ms allowance.
    reader.Park(Parked(silent.a));
    // The others are allowed twice the hang bound for their first byte, so
    // that only what the case is about can close them within it: the head
    // deadline 400 ms after the first byte, or the peer going.
    reader.Park(Parked(trickling.a, 2 * HangMs()));
    reader.Park(Parked(leaving.a, 2 * HangMs()));
    silent.a = trickling.a = leaving.a = -1;  // the reader owns them now
    shutdown(leaving.b, SHUT_WR);
    EXPECT_TRUE(ClosedWithin(leaving.b, HangMs()));

    // A byte every 50 ms keeps coming, yet the head's deadline holds.
    bool bTrickleClosed = false;
    double dTrickleClosed = 0;
    while (!bTrickleClosed && SecondsSince(start) < HangMs() / 1000.0) {
        if (send(trickling.b, "x", 1, MSG_NOSIGNAL) != 1 || ClosedWithin(trickling.b, 50)) {
            bTrickleClosed = true;
            dTrickleClosed = SecondsSince(start);
        }
    }
    EXPECT_TRUE(bTrickleClosed);
    EXPECT_GT(dTrickleClosed, 0.35);
    EXPECT_TRUE(ClosedWithin(silent.b, HangMs()));
    EXPECT_GT(SecondsSince(start), 0.25);
    EXPECT_TRUE(WaitUntil([&] { return reader.PendingCount() == 0; }));
    SReadyConnection connection;
    EXPECT_FALSE(reader.TryTake(connection));
}

TEST(ConnectionLoop, StopClosesParkedAndQueuedConnections) {
    CConnectionLoop reader(kLimits, kAnswerBounds, nullptr);
    ASSERT_TRUE(reader.Start());
    // Allowed far longer than the hang bound: only the stop closes them.
    SSocketPair parked, queued, late;
    reader.Park(Parked(parked.a, 2 * HangMs()));
    reader.Park(Parked(queued.a, 2 * HangMs()));
    ASSERT_EQ(send(queued.b, "GET / HTTP/1.1\r\n\r\n", 18, 0), 18);
    EXPECT_TRUE(WaitUntil([&] { return reader.QueuedCount() == 1; }));
    parked.a = queued.a = -1;  // the reader owns them now
    reader.Stop();
    EXPECT_TRUE(ClosedWithin(parked.b, HangMs()));
    EXPECT_TRUE(ClosedWithin(queued.b, HangMs()));
    SReadyConnection connection;
    EXPECT_FALSE(reader.TryTake(connection));
    // Parking after the stop closes the connection at once.
    reader.Park(Parked(late.a, 2 * HangMs()));
    late.a = -1;
    EXPECT_TRUE(ClosedWithin(late.b, HangMs()));
}

TEST(ConnectionLoop, ParkedAnswersGoWholeToSlowReadersThenClose) {
    CConnectionLoop loop(kLimits, kAnswerBounds, nullptr);
    ASSERT_TRUE(loop.Start());
    const std::string sBody(300000, 'b');
    // A slow reader; and one that sent more than its request, which is
    // drained, not left to reset the connection at its close.
    STcpPair slow, talking;
    ASSERT_NE(slow.server, kInvalidSocket);
    ASSERT_NE(talking.server, kInvalidSocket);
    const std::string sNext = "GET /next HTTP/1.1\r\n\r\n";
    ASSERT_EQ(send(talking.client, sNext.data(), sNext.size(), 0), static_cast<ssize_t>(sNext.size()));
    loop.ParkAnswer(slow.server, SendWhatFitsOf(slow.server, sBody));
    loop.ParkAnswer(talking.server, SendWhatFitsOf(talking.server, sBody));
    slow.server = talking.server = kInvalidSocket;  // the loop's now
    for (STcpPair* pPair : {&slow, &talking}) {
        const auto [sGot, nEnd] = ReadToTheEnd(pPair->client, pPair == &slow ? 2 : 0);
        EXPECT_TRUE(sGot == "head|" + sBody) << sGot.size();
        EXPECT_EQ(nEnd, 0) << strerror(nEnd);
    }
    loop.Stop();
}

TEST(ConnectionLoop, AReaderThatAcknowledgesNothingIsGivenUpWithAReset) {
    const SAnswerBounds bounds = {10, 1LL << 30, 300};
    CConnectionLoop loop(kLimits, bounds, nullptr);
    ASSERT_TRUE(loop.Start());
    const std::string sBody(1 << 20, 's');
    STcpPair stalled, slow;
    ASSERT_NE(stalled.server, kInvalidSocket);
    ASSERT_NE(slow.server, kInvalidSocket);
    loop.ParkAnswer(stalled.server, SendWhatFitsOf(stalled.server, sBody));
    loop.ParkAnswer(slow.server, SendWhatFitsOf(slow.server, sBody));
    stalled.server = slow.server = kInvalidSocket;
    // The slow reader pauses longer than the stall allowance between its
    // reads, yet takes bytes every look: it gets everything.
    std::pair<std::string, int> slowGot;
    std::thread reader([&] {
        char buf[32768];
        for (int i = 0; i < 8; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            const ssize_t n = recv(slow.client, buf, sizeof buf, 0);
            if (n > 0) slowGot.first.append(buf, static_cast<size_t>(n));
        }
        const auto [sRest, nEnd] = ReadToTheEnd(slow.client);
        slowGot.first += sRest;
        slowGot.second = nEnd;
    });
    EXPECT_TRUE(WaitUntil([&] { return WasReset(stalled); }));
    reader.join();
    EXPECT_TRUE(slowGot.first == "head|" + sBody) << slowGot.first.size();
    EXPECT_EQ(slowGot.second, 0);
    const auto [sGot, nEnd] = ReadToTheEnd(stalled.client);
    EXPECT_EQ(nEnd, ECONNRESET);
    EXPECT_LT(sGot.size(), sBody.size());
    loop.Stop();
}

TEST(ConnectionLoop, PastABoundTheLongestStalledIsResetFirst) {
    const std::string sBody(1 << 20, 'm');
    CWebBuffer page(sBody.c_str());
    const KeptAnswerPtr pKept = page.Keep();
    struct SCase {
        const char* szName;
        SAnswerBounds bounds;
        std::vector<bool> aShared;  // in the order parked: the kept answer's bytes, or its own
        std::vector<bool> aReset;   // which are reset once all are parked
    };
    const SCase aCases[] = {
        {"answers", {2, 1LL << 30, 60000}, {false, false, false, false}, {true, true, false, false}},
        // A kept answer's bytes count once, however many readers take them.
        {"memory",
         {10, 5LL << 19, 60000},
         {false, true, true, true, false},
         {true, false, false, false, false}},
    };
    for (const SCase& c : aCases) {
        CConnectionLoop loop(kLimits, c.bounds, nullptr);
        ASSERT_TRUE(loop.Start());
        std::vector<std::unique_ptr<STcpPair>> aPairs;
        for (bool bShared : c.aShared) {
            aPairs.push_back(std::make_unique<STcpPair>());
            STcpPair& pair = *aPairs.back();
            ASSERT_NE(pair.server, kInvalidSocket);
            CWebBuffer shown;
            shown.Show(pKept);
            loop.ParkAnswer(pair.server, SendWhatFitsOf(pair.server, sBody, bShared ? &shown : nullptr));
            pair.server = kInvalidSocket;
        }
        const size_t nReset = std::count(c.aReset.begin(), c.aReset.end(), true);
        EXPECT_TRUE(WaitUntil([&] {
            return static_cast<size_t>(std::count_if(aPairs.begin(), aPairs.end(),
                                                     [](const auto& p) { return WasReset(*p); })) >= nReset;
        })) << c.szName;
        for (size_t i = 0; i < aPairs.size(); i++)
            EXPECT_EQ(WasReset(*aPairs[i]), c.aReset[i]) << c.szName << " " << i;
        loop.Stop();
    }
}

TEST(ConnectionLoop, StoppingLetsAnswersGoOnUntilTheCutThenResetsThem) {
    CConnectionLoop loop(kLimits, kAnswerBounds, nullptr);
    ASSERT_TRUE(loop.Start());
    const std::string sBody(300000, 'e');
    STcpPair reading, stalled, late;
    ASSERT_NE(reading.server, kInvalidSocket);
    ASSERT_NE(stalled.server, kInvalidSocket);
    ASSERT_NE(late.server, kInvalidSocket);
    loop.ParkAnswer(reading.server, SendWhatFitsOf(reading.server, sBody));
    loop.ParkAnswer(stalled.server, SendWhatFitsOf(stalled.server, sBody));
    reading.server = stalled.server = kInvalidSocket;
    const long long nCutAtMs = SteadyNowMs() + 500;
    loop.BeginStop(nCutAtMs);
    std::thread stopper([&] { loop.Stop(); });
    const auto [sGot, nEnd] = ReadToTheEnd(reading.client);
    EXPECT_TRUE(sGot == "head|" + sBody) << sGot.size();
    EXPECT_EQ(nEnd, 0);
    EXPECT_TRUE(WaitUntil([&] { return WasReset(stalled); }));
    EXPECT_GE(SteadyNowMs(), nCutAtMs);
    stopper.join();
    // Handed over after the stop: cut at once.
    loop.ParkAnswer(late.server, SendWhatFitsOf(late.server, sBody));
    late.server = kInvalidSocket;
    EXPECT_TRUE(WaitUntil([&] { return WasReset(late); }));
}
