// The socket poller and the ready count: readiness, room to send, closes,
// wakes, and a listener watched by several pollers at once.
#include "platform/socketpoller.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "hang.h"
#include "platform/socketpair.h"

namespace {

// Drives pollers with local socket pairs, a loopback listener and a count's descriptor, and checks
// how many ready sockets Wait returns and which it writes to the caller's array. Waits for socket
// events may last up to HangMs(), while waits expected to time out use 0 or 20 ms, which keeps a
// passing run short. SecondsOf times a call on the steady clock, so a change of the system time
// can't distort the limits checked against it.
double SecondsOf(const std::function<void()>& fn) {
    auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(SocketPoller, ReportsInputAndClosesAndForgetsRemovedSockets) {
    CSocketPoller poller;
    ASSERT_TRUE(poller.IsOpen());
    SSocketPair quiet, talking, closing;
    ASSERT_TRUE(poller.Add(quiet.a));
    ASSERT_TRUE(poller.Add(talking.a));
    ASSERT_TRUE(poller.Add(closing.a));
    Socket aReady[8];
    EXPECT_EQ(poller.Wait(aReady, 8, 20), 0);

    ASSERT_EQ(send(talking.b, "x", 1, 0), 1);
    // Half-closing the peer makes closing.a readable at end of stream, so it's reported like input
    // though no bytes came.
    shutdown(closing.b, SHUT_WR);
    int n = poller.Wait(aReady, 8, HangMs());
    ASSERT_EQ(n, 2);
    // Compared as a set because the order of ready sockets in the array isn't fixed.
    std::set<Socket> ready(aReady, aReady + n);
    EXPECT_EQ(ready, (std::set<Socket>{talking.a, closing.a}));

    // Level-triggered: unread input is reported again; a removed socket not.
    poller.Remove(closing.a);
    n = poller.Wait(aReady, 8, HangMs());
    ASSERT_EQ(n, 1);
    EXPECT_EQ(aReady[0], talking.a);
    EXPECT_FALSE(poller.Add(-1));
}

TEST(SocketPoller, WakeEndsAWaitFromAnotherThread) {
    CSocketPoller poller;
    Socket aReady[2];
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        poller.Wake();
    });
    // Each wait is as long as the hang bound: only the wake ends it sooner.
    int n = -2;
    double dSeconds = SecondsOf([&] { n = poller.Wait(aReady, 2, HangMs()); });
    waker.join();
    // A wake returns 0 just as a time-out does, so only the elapsed time below tells the two
    // apart.
    EXPECT_EQ(n, 0);
    EXPECT_LT(dSeconds, HangMs() / 1000.0);
    // A wake before the wait ends the next wait at once.
    poller.Wake();
    EXPECT_LT(SecondsOf([&] { poller.Wait(aReady, 2, HangMs()); }), HangMs() / 1000.0);
}

TEST(SocketPoller, ListenerWatchedExclusivelyBySeveralPollers) {
    Socket listener = CreateListener(0, 0);
    ASSERT_NE(listener, kInvalidSocket);
    ASSERT_TRUE(ListenOn(listener, 16));
    CSocketPoller first, second;
    ASSERT_TRUE(first.Add(listener, CSocketPoller::EWatch::kInputOneWaker));
    ASSERT_TRUE(second.Add(listener, CSocketPoller::EWatch::kInputOneWaker));
    // The connection completes from the listen backlog before anything accepts it, so one thread
    // can play both ends.
    Socket client = ConnectToHost("127.0.0.1", GetBoundPort(listener), HangMs());
    ASSERT_NE(client, kInvalidSocket);
    Socket aReady[2];
    ASSERT_EQ(first.Wait(aReady, 2, HangMs()), 1);
    EXPECT_EQ(aReady[0], listener);
    // Without this the second accept below would block on the empty queue instead of failing with
    // EAGAIN.
    ASSERT_TRUE(SetNonBlocking(listener));
    Socket accepted = AcceptConnection(listener);
    EXPECT_NE(accepted, kInvalidSocket);
    // Nothing more waits: accept returns at once.
    EXPECT_EQ(AcceptConnection(listener), kInvalidSocket);
    EXPECT_EQ(errno, EAGAIN);
    CloseSocket(accepted);
    CloseSocket(client);
    CloseSocket(listener);
}

TEST(ReadyCount, CountsItemsAndIsReadableWhileAnyAreLeft) {
    CReadyCount count;
    ASSERT_TRUE(count.IsOpen());
    CSocketPoller poller;
    ASSERT_TRUE(poller.Add(count.Fd(), CSocketPoller::EWatch::kInputOneWaker));
    Socket aReady[2];
    EXPECT_FALSE(count.TakeOne());
    EXPECT_EQ(poller.Wait(aReady, 2, 0), 0);
    count.Post();
    count.Post();
    // Wait counts descriptors, not items: two posts give 1, one take leaves an item and still
    // gives 1, and the second take gives 0.
    EXPECT_EQ(poller.Wait(aReady, 2, 0), 1);
    EXPECT_TRUE(count.TakeOne());
    EXPECT_EQ(poller.Wait(aReady, 2, 0), 1);
    EXPECT_TRUE(count.TakeOne());
    EXPECT_EQ(poller.Wait(aReady, 2, 0), 0);
    EXPECT_FALSE(count.TakeOne());
}

TEST(SocketPoller, ReportsRoomToSendOnlyWhileThereIsRoom) {
    CSocketPoller poller;
    SSocketPair pair;
    ASSERT_TRUE(SetNonBlocking(pair.a));
    ASSERT_TRUE(poller.Add(pair.a, CSocketPoller::EWatch::kRoom));
    Socket aReady[2];
    ASSERT_EQ(poller.Wait(aReady, 2, HangMs()), 1);
    EXPECT_EQ(aReady[0], pair.a);
    // Full: no room until the peer reads.
    const std::string sPiece(65536, 'r');
    long nSent = 0;
    for (long n; (n = SendWhatFits(pair.a, sPiece.data(), static_cast<long>(sPiece.size()), nullptr, 0)) > 0;)
        nSent += n;
    EXPECT_GT(nSent, 0);
    EXPECT_EQ(poller.Wait(aReady, 2, 20), 0);
    char buf[65536];
    // A receive may return fewer bytes than asked for, so this loops to exactly nSent; one more
    // call would block on the emptied socket.
    for (long nRead = 0; nRead < nSent;) {
        const ssize_t n = recv(pair.b, buf, sizeof buf, 0);
        ASSERT_GT(n, 0);
        nRead += n;
    }
    ASSERT_EQ(poller.Wait(aReady, 2, HangMs()), 1);
    EXPECT_EQ(aReady[0], pair.a);
}
