// Sends and receives that must not wait: a file sent whole, a peer that
// stops reading (given up with a reset), a short file, and receives with
// and without data.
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

TEST(SocketSend, FileGoesWholeFromItsOffset) {
    CTempFolder folder;
    std::string sContent;
    for (int i = 0; i < 300000; i++) sContent += static_cast<char>('a' + i % 26);
    for (long nSkip : {0L, 5L}) {
        SSocketPair pair;
        int fd = OpenFileOf(folder, sContent);
        ASSERT_GE(fd, 0);
        lseek(fd, nSkip, SEEK_SET);
        std::string sGot;
        std::thread reader([&] { sGot = ReadAll(pair.b); });
        EXPECT_EQ(SendFileBytes(pair.a, fd, static_cast<long>(sContent.size()) - nSkip, 2000), 0);
        shutdown(pair.a, SHUT_WR);
        reader.join();
        close(fd);
        EXPECT_EQ(sGot, sContent.substr(nSkip)) << nSkip;
    }
}

TEST(SocketSend, ShortFileOrSilentPeerFailsWithinTheWait) {
    CTempFolder folder;
    {
        SSocketPair pair;
        int fd = OpenFileOf(folder, "abc");
        EXPECT_EQ(SendFileBytes(pair.a, fd, 10, 1000), 1);
        close(fd);
    }
    {
        // The peer reads nothing: the socket fills and the send gives up
        // after about its wait instead of blocking.
        SSocketPair pair;
        int fd = OpenFileOf(folder, std::string(8 * 1024 * 1024, 'x'));
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(SendFileBytes(pair.a, fd, 8 * 1024 * 1024, 300), 2);
        EXPECT_LT(std::chrono::steady_clock::now() - start, HangBound());
        close(fd);
    }
    {
        // The same for plain bytes.
        SSocketPair pair;
        std::string sBig(8 * 1024 * 1024, 'y');
        EXPECT_EQ(SendAll(pair.a, sBig.data(), static_cast<long>(sBig.size()), 300), 2);
    }
}

namespace {

// A loopback TCP connection: the server's end and a client's end with a
// small receive window, as a phone on a weak link has.
struct STcpPair {
    Socket listener = CreateListener(0, 0);
    Socket client = CreateTcpSocket();
    Socket server = kInvalidSocket;
    STcpPair() {
        const int nSmall = 4096;
        setsockopt(client, SOL_SOCKET, SO_RCVBUF, &nSmall, sizeof nSmall);
        if (!ListenOn(listener, 4)) return;
        struct sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(GetBoundPort(listener)));
        if (ConnectWithTimeout(client, reinterpret_cast<struct sockaddr*>(&address), sizeof address, HangMs()) == 0)
            server = AcceptConnection(listener);
    }
    ~STcpPair() {
        CloseSocket(server);
        CloseSocket(client);
        CloseSocket(listener);
    }
};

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
    CTempFolder folder;
    const long nBig = 8 * 1024 * 1024;
    const std::string sBig(static_cast<size_t>(nBig), 'q');
    const int fd = OpenFileOf(folder, sBig);
    ASSERT_GE(fd, 0);
    using FnSend = std::function<int(Socket)>;
    const std::pair<const char*, FnSend> aSends[] = {
        {"bytes", [&](Socket s) { return SendAll(s, sBig.data(), nBig, 300); }},
        {"head and body", [&](Socket s) { return SendHeadAndBody(s, "head\r\n\r\n", 8, sBig.data(), nBig, 300); }},
        {"file", [&](Socket s) { return lseek(fd, 0, SEEK_SET) == 0 ? SendFileBytes(s, fd, nBig, 300) : -1; }},
    };
    for (const auto& [szName, fnSend] : aSends) {
        STcpPair pair;
        ASSERT_NE(pair.server, kInvalidSocket);
        EXPECT_EQ(fnSend(pair.server), 2) << szName;
        // Closed as the server closes a connection it served.
        CloseConnection(pair.server);
        pair.server = kInvalidSocket;
        const auto [sGot, nEnd] = ReadToTheEnd(pair.client);
        EXPECT_EQ(nEnd, ECONNRESET) << szName << ": " << sGot.size() << " bytes, then " << strerror(nEnd);
        EXPECT_LT(static_cast<long>(sGot.size()), nBig) << szName;
    }
    close(fd);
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

// A head and a body go out whole and in order, however the socket takes
// them: the buffer is kept small and the reader takes little at a time, so
// sends end in the head, at its end and in the body.
TEST(SocketSend, HeadAndBodyGoWholeThroughPartialSends) {
    struct SCase {
        size_t nHead;
        size_t nBody;
    };
    const SCase aCases[] = {{0, 0}, {5, 0}, {0, 4}, {5, 4}, {100000, 3}, {7, 300000}, {65536, 65536}, {99999, 250001}};
    for (const SCase& c : aCases) {
        std::string sHead, sBody;
        for (size_t i = 0; i < c.nHead; i++) sHead += static_cast<char>('A' + i % 26);
        for (size_t i = 0; i < c.nBody; i++) sBody += static_cast<char>('a' + i * 7 % 26);
        SSocketPair pair;
        const int nSmall = 4096;
        setsockopt(pair.a, SOL_SOCKET, SO_SNDBUF, &nSmall, sizeof nSmall);
        setsockopt(pair.b, SOL_SOCKET, SO_RCVBUF, &nSmall, sizeof nSmall);
        std::string sGot;
        std::thread reader([&] {
            char buf[1000];
            for (ssize_t n; (n = recv(pair.b, buf, sizeof buf, 0)) > 0;) sGot.append(buf, n);
        });
        EXPECT_EQ(SendHeadAndBody(pair.a, sHead.data(), static_cast<long>(sHead.size()), sBody.data(),
                                  static_cast<long>(sBody.size()), 5000),
                  0);
        shutdown(pair.a, SHUT_WR);
        reader.join();
        EXPECT_TRUE(sGot == sHead + sBody) << c.nHead << " + " << c.nBody << ": got " << sGot.size();
    }
    // A peer that reads nothing: the send gives up after its wait.
    SSocketPair pair;
    std::string sBig(8 * 1024 * 1024, 'z');
    EXPECT_EQ(SendHeadAndBody(pair.a, "head", 4, sBig.data(), static_cast<long>(sBig.size()), 300), 2);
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
