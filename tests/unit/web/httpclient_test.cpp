// The HTTP client and the sends, against real loopback sockets.
#include "web/httpclient.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "hang.h"
#include "web/netfixture.h"
#include "web/webbuffer.h"

namespace {

// Collects bytes until the other side closes, an error comes, or nothing arrives for HangMs().
// Close the sending end before calling it, or it waits that whole time for more.
std::string ReadAll(Socket s) {
    std::string out;
    char buf[4096];
    while (WaitReadable(s, HangMs()) == EWaitResult::kReady) {
        ssize_t n = recv(s, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, n);
    }
    return out;
}

}  // namespace

TEST(HttpClient, GetJoinsAChunkedBody) {
    CCannedServer server(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n3\r\nefg\r\n0\r\n\r\n");
    CWebBuffer answer;
    const char* pBody = HttpGet("127.0.0.1", "/x.txt", server.Port(), &answer);
    ASSERT_NE(pBody, nullptr);
    // The chunks of 4 and 3 bytes are moved together with the size lines gone, and the body ends
    // in a zero byte, so it can be read as a C string.
    EXPECT_STREQ(pBody, "abcdefg");
    // The head stays in the buffer, cut at the blank line.
    EXPECT_STREQ(answer.GetData(), "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked");
}

TEST(HttpClient, SendsTheRequestHead) {
    CCannedServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    CWebBuffer answer;
    ASSERT_NE(HttpGet("127.0.0.1", "/lorvanecurver.txt", server.Port(), &answer), nullptr);
    // The whole request is compared, so the order of the header lines counts too. Host carries the
    // address without the port, though the server listens on a port of its own.
    EXPECT_EQ(server.Request(),
              "GET /lorvanecurver.txt HTTP/1.1\r\nAccept: */*\r\nAccept-Language: en-us\r\n"
              "Host: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

TEST(HttpClient, AnswerWithoutBodyGivesNull) {
    CCannedServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    CWebBuffer answer;
    // HttpGet returns null both for an answer without a body and for a failed exchange. A caller
    // that must tell them apart needs HttpGetAnswer, as in the next test.
    EXPECT_EQ(HttpGet("127.0.0.1", "/", server.Port(), &answer), nullptr);
}

TEST(HttpClient, AnEmptyAnswerIsStillAnAnswer) {
    CCannedServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    CWebBuffer answer;
    char* pBody = nullptr;
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int nBody = -1;
    EXPECT_EQ(HttpGetAnswer("127.0.0.1", "/mwexport.exp", server.Port(), &answer, &pBody, &nBody), 0);
    EXPECT_EQ(pBody, nullptr);
    EXPECT_EQ(nBody, 0);
}

TEST(HttpClient, ACutAnswerIsAFailure) {
    CCannedServer server("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n01234");
    CWebBuffer answer;
    char* pBody = nullptr;
    int nBody = 0;
    // Only 5 of the 10 announced bytes come. Without the last argument, which reports a cut, a
    // short body counts as a failed exchange.
    EXPECT_EQ(HttpGetAnswer("127.0.0.1", "/", server.Port(), &answer, &pBody, &nBody), -1);
}

// An export that arrives cut short is given as far as it came, for the
// import to say where it stopped; a head cut short is no answer at all.
TEST(HttpClient, ACutAnswerIsGivenWhenAskedFor) {
    struct SCase {
        const char* szName;
        std::string sAnswer;
        int nResult;
        bool bCut;
        const char* szBody;  // null: none
    };
    // A body with a length is given to its last byte received, but a chunked one only in whole
    // chunks: the second chunk has 2 of its 3 bytes, so "ef" is dropped and "abcd" remains. An
    // answer with neither header ends at the close, so it can't be told from a whole one and isn't
    // marked as cut.
    const SCase aCases[] = {
        {"shorter than its length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n01234", 0, true, "01234"},
        {"nothing of its length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", 0, true, ""},
        {"chunks without the last",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n3\r\nef", 0, true, "abcd"},
        {"whole by its length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n01234", 0, false, "01234"},
        {"whole until the close", "HTTP/1.1 200 OK\r\n\r\nhello", 0, false, "hello"},
        {"a head cut short", "HTTP/1.1 200 OK\r\nContent-Le", -1, false, nullptr},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szName);
        CCannedServer server(c.sAnswer);
        CWebBuffer answer;
        char* pBody = nullptr;
        int nBody = -1;
        // Starts as the opposite of the expected value, so a call that never sets it fails the
        // check.
        bool bCut = !c.bCut;
        EXPECT_EQ(HttpGetAnswer("127.0.0.1", "/mwexport.exp", server.Port(), &answer, &pBody, &nBody, &bCut),
                  c.nResult);
        if (c.nResult != 0) continue;
        EXPECT_EQ(bCut, c.bCut);
        // A cut body of no bytes still has a pointer, with nBody 0. That sets it apart from an
        // answer that announced an empty body, where the pointer is null.
        ASSERT_NE(pBody, nullptr);
        EXPECT_EQ(std::string(pBody, static_cast<size_t>(nBody)), c.szBody);
    }
}

// At shut-down an exchange waiting on a silent computer ends at once, and no
// later exchange connects.  (In a child process: the stop cannot be undone.)
TEST(HttpClient, StoppedExchangesEndAndNoneBegins) {
    EXPECT_EXIT(
        {
            Socket listener = CreateListener(0, 0);
            ListenOn(listener, 4);
            const int nPort = GetBoundPort(listener);
            int nResult = 0;
            std::thread asker([&] {
                CWebBuffer answer;
                char* pBody = nullptr;
                int nBody = 0;
                nResult = HttpGetAnswer("127.0.0.1", "/mwexport.exp", nPort, &answer, &pBody, &nBody);
            });
            // The silent computer takes the connection and says nothing.
            Socket held = AcceptConnection(listener);
            StopHttpExchanges();
            asker.join();
            CCannedServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
            CWebBuffer answer;
            const bool bLaterFails = HttpGet("127.0.0.1", "/", server.Port(), &answer) == nullptr;
            // The canned server's accept gets a connection of its own.
            CloseSocket(ConnectToHost("127.0.0.1", server.Port(), 1000));
            CloseSocket(held);
            exit(nResult == -1 && bLaterFails && server.Request().empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(HttpClient, PostSendsTheFormHeadAndWritesTheBody) {
    CCannedServer server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    FILE* pFile = tmpfile();
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(HttpPostToFile("127.0.0.1", "/e/x", server.Port(), "a=1&b=%26", pFile), 0);
    // The same stream was just written, so it must go back to its start before it is read.
    rewind(pFile);
    char a[16] = {};
    // The read asks for 16 bytes and gets 5, so the file holds the body alone, without the head.
    EXPECT_EQ(fread(a, 1, sizeof a, pFile), 5u);
    EXPECT_STREQ(a, "hello");
    fclose(pFile);
    // Compared up to and including the blank line. Content-Length is 9 because the form text is
    // counted as it is sent: "a=1&b=%26" has 9 characters, with %26 as three of them.
    EXPECT_EQ(server.Request().substr(0, server.Request().find("\r\n\r\n") + 4),
              "POST /e/x HTTP/1.1\r\nAccept: */*\r\nAccept-Language: en-us\r\nHost: 127.0.0.1\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\nConnection: close\r\n"
              "Cache-Control: no-cache\r\n\r\n");
}

TEST(HttpClient, GetToFileWritesTheAnnouncedLength) {
    // More bytes than announced arrive; only the 10 announced are the body.
    CCannedServer server("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789EXTRA");
    FILE* pFile = tmpfile();
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(HttpGetToFile("127.0.0.1", "/f", server.Port(), pFile), 0);
    // The stream stands where the writing ended: at 10, not at the 15 bytes that were sent.
    EXPECT_EQ(ftell(pFile), 10);
    fclose(pFile);
}

TEST(HttpClient, GetToFileKeepsBinaryBytes) {
    // The length is given because a string built from the literal alone would stop at the first
    // zero, after "PK".
    std::string sBody("PK\0\0\x01\x02\0z", 8);
    // Without a Content-Length the body runs until the server closes, so zeros inside it must not
    // end it.
    CCannedServer server("HTTP/1.1 200 OK\r\n\r\n" + sBody);
    FILE* pFile = tmpfile();
    ASSERT_EQ(HttpGetToFile("127.0.0.1", "/mwexport.exp", server.Port(), pFile), 0);
    rewind(pFile);
    char a[16] = {};
    EXPECT_EQ(fread(a, 1, sizeof a, pFile), 8u);
    EXPECT_EQ(std::string(a, 8), sBody);
    fclose(pFile);
}

TEST(HttpClient, ClosedPortFailsAtOnce) {
    // A port that was just free: bind, learn the port, close.
    Socket probe = CreateListener(0, 0);
    ASSERT_NE(probe, kInvalidSocket);
    int nPort = GetBoundPort(probe);
    CloseSocket(probe);
    // Refused, not given up at the end of the wait.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ConnectToHost("127.0.0.1", nPort, HangMs()), kInvalidSocket);
    // The connect was allowed to wait the full HangMs(); ending within HangBound() shows the
    // refusal was noticed when it came.
    EXPECT_LT(std::chrono::steady_clock::now() - start, HangBound());
    CWebBuffer answer;
    EXPECT_EQ(HttpGet("127.0.0.1", "/", nPort, &answer), nullptr);
    FILE* pFile = tmpfile();
    EXPECT_EQ(HttpGetToFile("127.0.0.1", "/", nPort, pFile), -1);
    fclose(pFile);
}

// Five sends go into one socket and are read back together at the end, so their order and sizes
// give the offsets checked below. They are small enough for the socket to hold unread.
TEST(HttpClient, SendBufferCounts) {
    int a[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, a), 0);
    CWebBuffer text;
    text.Printf("hello");
    EXPECT_EQ(SendBuffer(a[0], &text, -1), 0);
    CWebBuffer zeros;
    zeros.GetAt(1023) = '\0';  // 1024 zero bytes
    zeros.GetAt(0) = 'z';
    // A count sends exactly that many bytes, zeros included; -1 leaves it to the buffer to say how
    // long its text is.
    EXPECT_EQ(SendBuffer(a[0], &zeros, 1024), 0);
    EXPECT_EQ(SendBuffer(a[0], &zeros, -1), 0);  // "z" alone: trailing zeros dropped
    CWebBuffer empty;
    EXPECT_EQ(SendBuffer(a[0], &empty, -1), 0);
    char szScratch[64];
    EXPECT_EQ(SendFormatted(a[0], szScratch, sizeof szScratch, "[%d]", 7), 0);
    // Closed before reading, so ReadAll sees the end of the stream instead of waiting for more.
    close(a[0]);
    std::string got = ReadAll(a[1]);
    close(a[1]);
    // 5 for "hello", 1024 for the counted buffer, 1 for the lone "z", 3 for "[7]", and nothing for
    // the empty buffer. The counted part fills offsets 5 to 1028, so "z[7]" starts at 1029.
    ASSERT_EQ(got.size(), 5u + 1024u + 1u + 3u);
    EXPECT_EQ(got.substr(0, 5), "hello");
    EXPECT_EQ(got[5], 'z');
    EXPECT_EQ(got.substr(6, 1023), std::string(1023, '\0'));
    EXPECT_EQ(got.substr(1029), "z[7]");
}

TEST(HttpClient, SendToAClosedPeerFailsWithoutSignal) {
    int a[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, a), 0);
    close(a[1]);
    CWebBuffer text("x");
    // Writing to a socket whose peer is closed raises SIGPIPE by default, which would end the
    // process; here the failure must come back as the result 1.
    EXPECT_EQ(SendBuffer(a[0], &text, -1), 1);  // no SIGPIPE: the test goes on
    close(a[0]);
}

namespace {
int g_nCalls = 0;
void CountProgress(int nKind, int nPercent, const char*, void* pContext) {
    // Counts a call only if the kind, the percentage and the context all arrive unchanged. The
    // counter's own address serves as the context.
    g_nCalls += nKind == 3 && nPercent == 100 && pContext == &g_nCalls;
}
}  // namespace

TEST(HttpClient, ProgressReceiverSlot) {
    ReportProgress(3, 100, "none registered");
    SetProgressReceiver(CountProgress, &g_nCalls);
    ReportProgress(3, 100, "/tmp/a");
    ClearProgressReceiver(CountProgress);
    ReportProgress(3, 100, "/tmp/a");
    // Three reports, one call: the first came before a receiver was set and the last after it was
    // cleared. Clearing also keeps later tests in this process from calling CountProgress.
    EXPECT_EQ(g_nCalls, 1);
}
