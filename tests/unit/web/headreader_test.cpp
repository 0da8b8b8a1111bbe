// The head reader: what one look at a socket finds, parked connections that
// complete, stall, close or grow too large, and stopping.
#include "web/headreader.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "hang.h"
#include "platform/socketpair.h"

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

// A connection parked with the allowance for its first byte.
SReadyConnection Parked(int s, int nSilentMs = 300) {
    SReadyConnection connection;
    connection.s = s;
    connection.nDeadline = SteadyNowMs() + nSilentMs;
    return connection;
}


}  // namespace

TEST(HeadReader, OneLookAtTheSocket) {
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

TEST(HeadReader, FirstByteStartsTheHeadDeadline) {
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

TEST(HeadReader, ParkedHeadsAreQueuedOnceWholeOrTooLarge) {
    std::atomic<int> nSweeps{0};
    CHeadReader reader(kLimits, [&] { nSweeps++; });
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
    ASSERT_TRUE(worker.Add(reader.ReadyFd(), true));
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

TEST(HeadReader, StalledSilentAndClosedConnectionsAreClosedAndNeverQueued) {
    CHeadReader reader(kLimits, nullptr);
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

TEST(HeadReader, StopClosesParkedAndQueuedConnections) {
    CHeadReader reader(kLimits, nullptr);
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
