// Sends and receives: the sends that never wait (bytes and files), the
// client's sends that wait for a peer that stops reading (given up with a
// reset), closing after an answer, and receives with and without data.
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "hang.h"
#include "platform/clock.h"
#include "platform/socketpair.h"
#include "tempfolder.h"

namespace {

std::string ReadAll(int s) {
    std::string out;
    char buf[65536];
    for (ssize_t n; (n = recv(s, buf, sizeof buf, 0)) > 0;) out.append(buf, n);
    return out;
}

int OpenFileOf(const CTempFolder& folder, const std::string& sContent) {
    std::string sPath = (folder / "file.bin").string();
    WriteFileText(sPath, sContent);
    return open(sPath.c_str(), O_RDONLY);
}

}  // namespace

// What a reader gets when the sends that never wait are called whenever the
// socket has room: every byte, in order, from the file's offset.
TEST(SocketSend, WhatFitsGoesWholeWhenCalledAgainOnRoom) {
    CTempFolder folder;
    std::string sContent;
    for (int i = 0; i < 300000; i++) sContent += static_cast<char>('a' + i % 26);
    for (long nSkip : {0L, 5L}) {
        SSocketPair pair;
        ASSERT_TRUE(SetNonBlocking(pair.a));
        int fd = OpenFileOf(folder, sContent);
        ASSERT_GE(fd, 0);
        lseek(fd, nSkip, SEEK_SET);
        std::string sGot;
        std::thread reader([&] { sGot = ReadAll(pair.b); });
        long nLeft = static_cast<long>(sContent.size()) - nSkip;
        while (nLeft > 0) {
            const long n = SendFileWhatFits(pair.a, fd, nLeft);
            ASSERT_GE(n, 0);
            if (n == 0) {
                ASSERT_EQ(WaitWritable(pair.a, HangMs()), EWaitResult::kReady);
            }
            nLeft -= n;
        }
        shutdown(pair.a, SHUT_WR);
        reader.join();
        close(fd);
        EXPECT_EQ(sGot, sContent.substr(nSkip)) << nSkip;
    }
}

TEST(SocketSend, WhatFitsNeverWaits) {
    CTempFolder folder;
    const std::string sBig(8 * 1024 * 1024, 'y');
    const int fd = OpenFileOf(folder, sBig);
    ASSERT_GE(fd, 0);
    using FnSend = std::function<long(Socket)>;
    const std::pair<const char*, FnSend> aSends[] = {
        {"head and body", [&](Socket s) { return SendWhatFits(s, "head", 4, sBig.data(), 1 << 20); }},
        {"body alone", [&](Socket s) { return SendWhatFits(s, nullptr, 0, sBig.data(), 1 << 20); }},
        {"file", [&](Socket s) { return SendFileWhatFits(s, fd, 1 << 20); }},
    };
    for (const auto& [szName, fnSend] : aSends) {
        // The peer reads nothing: the socket fills, and then takes nothing.
        SSocketPair pair;
        ASSERT_TRUE(SetNonBlocking(pair.a));
        long nSent = 0;
        for (long n; (n = fnSend(pair.a)) > 0;) nSent += n;
        EXPECT_GT(nSent, 0) << szName;
        EXPECT_LT(nSent, static_cast<long>(sBig.size())) << szName;
        EXPECT_EQ(fnSend(pair.a), 0) << szName;
    }
    close(fd);
    // Nothing to send; a file that ends before its count; a broken socket.
    SSocketPair pair;
    ASSERT_TRUE(SetNonBlocking(pair.a));
    EXPECT_EQ(SendWhatFits(pair.a, nullptr, 0, nullptr, 0), 0);
    const int fdShort = OpenFileOf(folder, "abc");
    EXPECT_EQ(SendFileWhatFits(pair.a, fdShort, 10), 3);
    EXPECT_EQ(SendFileWhatFits(pair.a, fdShort, 7), -1);
    close(fdShort);
    close(pair.b);
    pair.b = -1;
    EXPECT_EQ(SendWhatFits(pair.a, "x", 1, nullptr, 0), -1);
}

TEST(SocketSend, SilentPeerFailsWithinTheWait) {
    // The peer reads nothing: the socket fills and the send gives up after
    // about its wait instead of blocking.
    SSocketPair pair;
    std::string sBig(8 * 1024 * 1024, 'y');
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendAll(pair.a, sBig.data(), static_cast<long>(sBig.size()), 300), 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, HangBound());
}

namespace {

// What the client reads until the connection ends, and how it ended: 0 a
// clean close, else the receive's error.
std::pair<std::string, int> ReadToTheEnd(Socket s) {
    std::string sGot;
    char buf[65536];
    for (;;) {
        const ssize_t n = recv(s, buf, sizeof buf, 0);
        if (n > 0) sGot.append(buf, static_cast<size_t>(n));
        if (n == 0) return {sGot, 0};
        if (n < 0 && errno != EINTR) return {sGot, errno};
    }
}

}  // namespace

// A peer that stops reading is given up after the wait, and learns of it
// by a reset after what it got: it cannot take the part for a whole answer.
TEST(SocketSend, StalledPeerIsGivenUpWithAReset) {
    const long nBig = 8 * 1024 * 1024;
    const std::string sBig(static_cast<size_t>(nBig), 'q');
    STcpPair pair;
    ASSERT_NE(pair.server, kInvalidSocket);
    EXPECT_EQ(SendAll(pair.server, sBig.data(), nBig, 300), 2);
    CloseSocket(pair.server);
    pair.server = kInvalidSocket;
    const auto [sGot, nEnd] = ReadToTheEnd(pair.client);
    EXPECT_EQ(nEnd, ECONNRESET) << sGot.size() << " bytes, then " << strerror(nEnd);
    EXPECT_LT(static_cast<long>(sGot.size()), nBig);
}

// Bytes a stalled reader holds unacknowledged shrink only as it reads.
TEST(SocketSend, UnacknowledgedBytesShrinkAsThePeerReads) {
    STcpPair pair;
    ASSERT_NE(pair.server, kInvalidSocket);
    ASSERT_TRUE(SetNonBlocking(pair.server));
    const std::string sBig(1 << 20, 'u');
    long nSent = 0;
    for (long n; (n = SendWhatFits(pair.server, sBig.data(), static_cast<long>(sBig.size()), nullptr, 0)) > 0;)
        nSent += n;
    // The reader's small window took a little; the rest waits.
    const int nStalled = UnacknowledgedBytes(pair.server);
    EXPECT_GT(nStalled, nSent / 2);
    EXPECT_LE(nStalled, nSent);
    char buf[65536];
    for (long nRead = 0; nRead < nSent;) {
        const ssize_t n = recv(pair.client, buf, sizeof buf, 0);
        ASSERT_GT(n, 0);
        nRead += n;
    }
    EXPECT_TRUE(WaitUntil([&] { return UnacknowledgedBytes(pair.server) == 0; }));
    EXPECT_EQ(UnacknowledgedBytes(-1), -1);
}

// Closing after an answer: with nothing unread the connection closes at
// once; with input waiting the answer still ends cleanly (no reset), once
// the input is drained.
TEST(SocketClose, UnreadInputIsDrainedBeforeTheClose) {
    for (bool bUnread : {false, true}) {
        STcpPair pair;
        ASSERT_NE(pair.server, kInvalidSocket);
        ASSERT_EQ(send(pair.server, "answer", 6, 0), 6);
        if (bUnread) {
            ASSERT_EQ(send(pair.client, "more", 4, 0), 4);
            ASSERT_EQ(WaitReadable(pair.server, HangMs()), EWaitResult::kReady);
        }
        if (StartClosing(pair.server)) {
            EXPECT_FALSE(bUnread);
        } else {
            EXPECT_TRUE(bUnread);
            int nDrained = 0;
            EXPECT_FALSE(DrainWaiting(pair.server, &nDrained));
            ASSERT_EQ(send(pair.client, "again", 5, 0), 5);
            shutdown(pair.client, SHUT_WR);
            ASSERT_EQ(WaitReadable(pair.server, HangMs()), EWaitResult::kReady);
            EXPECT_TRUE(WaitUntil([&] { return DrainWaiting(pair.server, &nDrained); }));
            EXPECT_EQ(nDrained, 5);
            CloseSocket(pair.server);
        }
        pair.server = kInvalidSocket;
        const auto [sGot, nEnd] = ReadToTheEnd(pair.client);
        EXPECT_EQ(sGot, "answer") << bUnread;
        EXPECT_EQ(nEnd, 0) << bUnread << ": " << strerror(nEnd);
    }
}

// A peer that reads a little at a time cannot hold a send past its
// deadline, though every wait for room ends well within it.
TEST(SocketSend, SendBeforeADeadlineEndsByItHoweverThePeerReads) {
    SSocketPair pair;
    std::atomic<bool> bDone{false};
    std::thread trickle([&] {
        char c;
        while (!bDone && recv(pair.b, &c, 1, 0) == 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    const std::string sBig(8 * 1024 * 1024, 'z');
    EXPECT_EQ(SendAllBefore(pair.a, sBig.data(), static_cast<long>(sBig.size()), SteadyNowMs() + 300), 2);
    bDone = true;
    shutdown(pair.b, SHUT_RDWR);
    trickle.join();
    // With a reader, everything goes.
    SSocketPair ready;
    std::string sGot;
    std::thread reader([&] { sGot = ReadAll(ready.b); });
    EXPECT_EQ(SendAllBefore(ready.a, sBig.data(), static_cast<long>(sBig.size()), SteadyNowMs() + HangMs()), 0);
    shutdown(ready.a, SHUT_WR);
    reader.join();
    EXPECT_EQ(sGot.size(), sBig.size());
}

TEST(SocketSend, HeadWithMoreThenBodyArriveTogether) {
    SSocketPair pair;
    EXPECT_EQ(SendAll(pair.a, "head|", 5, 1000, true), 0);
    EXPECT_EQ(SendAll(pair.a, "body", 4, 1000), 0);
    shutdown(pair.a, SHUT_WR);
    EXPECT_EQ(ReadAll(pair.b), "head|body");
}

TEST(SocketReceive, WaitingBytesOnly) {
    SSocketPair pair;
    char buf[16];
    EXPECT_EQ(ReceiveWaiting(pair.a, buf, sizeof buf), kNothingWaiting);
    ASSERT_EQ(send(pair.b, "hello", 5, 0), 5);
    EXPECT_EQ(ReceiveWaiting(pair.a, buf, sizeof buf), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    EXPECT_EQ(ReceiveWaiting(pair.a, buf, sizeof buf), kNothingWaiting);
    shutdown(pair.b, SHUT_WR);
    EXPECT_EQ(ReceiveWaiting(pair.a, buf, sizeof buf), 0);
    EXPECT_EQ(ReceiveWaiting(-1, buf, sizeof buf), -1);
}
