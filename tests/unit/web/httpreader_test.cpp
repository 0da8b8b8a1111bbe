// The message reader: head ends, bodies by length, chunks and close, the
// failure codes and the size bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "web/netfixture.h"
#include "web/webbuffer.h"
#include "web/webserver.h"

namespace {

// One message and what reading it must give. Each piece is sent on its own, so a case can split
// the message at any byte, even inside a line end.
struct SReadCase {
    const char* szName;
    std::vector<std::string> aPieces;
    int nExpected;
    const char* szBody;  // null: no body
    const char* szHead;  // the head text as read (null: not checked)
};

void CheckRead(const SReadCase& c) {
    CPieceWriter writer(c.aPieces);
    CWebBuffer buffer;
    char* pBody = nullptr;
    // Starts at -1, so that a message without a body has to set it to 0.
    int nBody = -1;
    int r = ReadHttpMessage(writer.ReadEnd(), &buffer, &pBody, &nBody);
    EXPECT_EQ(r, c.nExpected) << c.szName;
    // After a failure neither the body nor the head is looked at; those cases check the code
    // alone.
    if (r != 0 || c.nExpected != 0) return;
    if (c.szBody == nullptr) {
        EXPECT_EQ(pBody, nullptr) << c.szName;
        EXPECT_EQ(nBody, 0) << c.szName;
    } else {
        ASSERT_NE(pBody, nullptr) << c.szName;
        // Built from the count and not from a terminator, so a wrong nBody shows even when the
        // text is right.
        EXPECT_EQ(std::string(pBody, nBody), c.szBody) << c.szName;
    }
    if (c.szHead != nullptr) {
        // The head is cut at its blank line, so as a C string it ends before the last line end.
        EXPECT_STREQ(buffer.GetData(), c.szHead) << c.szName;
    }
}

}  // namespace

TEST(HttpReader, Messages) {
    const std::string sBig(20 * 1024, 'h');
    std::string sManyHeaders = "GET / HTTP/1.1\r\n";
    // Exactly 100 header lines, without the blank line that ends a head. The request line isn't
    // counted: these 100 are accepted, and one more makes the message too large.
    for (int i = 0; i < 100; i++) sManyHeaders += "X-" + std::to_string(i) + ": v\r\n";
    // Chunk sizes are hexadecimal: "A" announces the 10 bytes 0123456789, and 500000 means
    // 5242880, more than the 4194304 a body may have. So a size that is a proper number is still
    // refused as a bad chunk. A body by length is not cut at its length: 3 is announced, "abcdef"
    // has arrived, and all 6 bytes are given and counted.
    const SReadCase aCases[] = {
        {"crlf head", {"GET /a HTTP/1.1\r\nHost: x\r\n\r\n"}, 0, nullptr, "GET /a HTTP/1.1\r\nHost: x"},
        {"bare line feeds", {"GET /a HTTP/1.1\nHost: x\n\n"}, 0, nullptr, "GET /a HTTP/1.1\nHost: x"},
        {"head in pieces", {"GET /a HT", "TP/1.1\r\n", "\r\n"}, 0, nullptr, "GET /a HTTP/1.1"},
        {"GET ignores its Content-Length", {"GET / HTTP/1.1\r\nContent-Length: 5\r\n\r\n"}, 0, nullptr, nullptr},
        {"RATING has no body", {"RATING x\r\nContent-Length: 9\r\n\r\n"}, 0, nullptr, nullptr},
        {"body by length in pieces",
         {"POST /p HTTP/1.1\r\nContent-Length: 7\r\n\r\na=1", "&b", "=2"}, 0, "a=1&b=2", nullptr},
        {"bytes past the length stay",
         {"POST /p HTTP/1.1\r\ncontent-length:  3\r\n\r\nabcdef"}, 0, "abcdef", nullptr},
        {"letters for a length", {"POST /p HTTP/1.1\r\nContent-Length: abc\r\n\r\nx"}, kReadBadLength, nullptr, nullptr},
        {"negative length", {"POST /p HTTP/1.1\r\nContent-Length: -4\r\n\r\n"}, kReadBadLength, nullptr, nullptr},
        {"chunked", {"POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n3\r\nefg\r\n0\r\n\r\n"},
         0, "abcdefg", nullptr},
        {"chunks in pieces with an extension",
         {"POST /p HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n4;x=y\r", "\nab", "cd\r\nA\r\n0123456789\r\n", "0\r\n\r\n"},
         0, "abcd0123456789", nullptr},
        {"another encoding", {"POST /p HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n"}, kReadBadEncoding, nullptr, nullptr},
        {"chunk size without digits",
         {"POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"}, kReadBadChunk, nullptr, nullptr},
        {"negative chunk size",
         {"POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n-5\r\nabcde\r\n0\r\n\r\n"}, kReadBadChunk, nullptr, nullptr},
        {"chunk size past int",
         {"POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nfffffffff\r\n"}, kReadBadChunk, nullptr, nullptr},
        {"chunk larger than a body may be",
         {"POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n500000\r\n"}, kReadBadChunk, nullptr, nullptr},
        {"until close", {"POST /p HTTP/1.1\r\n\r\nhello ", "world"}, 0, "hello world", nullptr},
        {"closed before the head ended", {"GET / HTTP/1.1\r\nHost"}, kReadClosed, nullptr, nullptr},
        {"closed inside the body", {"POST /p HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc"}, kReadClosed, nullptr, nullptr},
        {"head of 20 KiB", {"GET / HTTP/1.1\r\nX: " + sBig + "\r\n\r\n"}, kReadTooLarge, nullptr, nullptr},
        {"100 header lines", {sManyHeaders + "\r\n"}, 0, nullptr, nullptr},
        {"101 header lines", {sManyHeaders + "X-last: v\r\n\r\n"}, kReadTooLarge, nullptr, nullptr},
        {"line over 8 KiB", {"GET /" + std::string(9000, 'p') + " HTTP/1.1\r\n\r\n"}, kReadTooLarge, nullptr, nullptr},
        {"body over 4 MiB", {"POST /p HTTP/1.1\r\nContent-Length: 4194305\r\n\r\n"}, kReadTooLarge, nullptr, nullptr},
        {"length past int", {"POST /p HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n"}, kReadTooLarge, nullptr, nullptr},
    };
    // The size cases stand just past their bounds or well over them: a length of 4194305 is 4 MiB
    // and one byte, and a line of 9000 letters passes 8192. The length cases have no body at all,
    // so the refusal comes from the announced number, before any of it is read.
    for (const SReadCase& c : aCases) CheckRead(c);
}

// A body that ends early is given as far as it came: whole chunks of a
// chunked one.  A body read until the close ends with the close: for the
// client, a body that stops coming is cut short, not whole.
TEST(HttpReader, ABodyCutShortIsGivenAsFarAsItCame) {
    // The two sets differ only in the last flag. With it set, a body without a length that stops
    // coming is a timeout; without it, the same bytes are accepted as the whole body.
    const SHttpLimits client = {64 * 1024, 0, 0, 1 << 20, 0, 300, true};
    const SHttpLimits server = {64 * 1024, 0, 0, 1 << 20, 0, 300, false};
    struct SCase {
        const char* szName;
        std::vector<std::string> aPieces;
        bool bKeepOpen;
        const SHttpLimits* pLimits;
        int nExpected;
        const char* szBody;
    };
    // The expected code says how the body ended and szBody what is still given. In the chunked
    // case the second chunk has 2 of its 4 bytes, so "de" is left out. Where a length was
    // announced, all that came is given.
    const SCase aCases[] = {
        {"closed inside a length",
         {"POST /p HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc"},
         false,
         &client,
         kReadClosed,
         "abc"},
        {"closed inside a chunk",
         {"POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n4\r\nde"},
         false,
         &client,
         kReadClosed,
         "abc"},
        {"closed before any of the body",
         {"POST /p HTTP/1.1\r\nContent-Length: 10\r\n\r\n"},
         false,
         &client,
         kReadClosed,
         ""},
        {"stops coming until the close",
         {"POST /p HTTP/1.1\r\n\r\nhello"},
         true,
         &client,
         kReadTimeout,
         "hello"},
        {"a server takes what came", {"POST /p HTTP/1.1\r\n\r\nhello"}, true, &server, 0, "hello"},
        {"ends with the close", {"POST /p HTTP/1.1\r\n\r\nhello"}, false, &client, 0, "hello"},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szName);
        // With bKeepOpen the writer sends its pieces and leaves the connection open, so the reader
        // gets no close and has to end by its own wait.
        CPieceWriter writer(c.aPieces, c.bKeepOpen);
        CWebBuffer buffer;
        char* pBody = nullptr;
        int nBody = -1;
        EXPECT_EQ(ReadHttpMessage(writer.ReadEnd(), &buffer, &pBody, &nBody, c.pLimits), c.nExpected);
        // The body pointer is set for failures too, even when no byte of the body came. A caller
        // can rely on it once the head was read whole.
        ASSERT_NE(pBody, nullptr);
        EXPECT_EQ(std::string(pBody, static_cast<size_t>(nBody)), c.szBody);
    }
}

TEST(HttpReader, BinaryBodyKeepsItsZeros) {
    // The explicit length of 5 keeps the zeros; without it the string would be just "a".
    std::string sBody("a\0b\0c", 5);
    CPieceWriter writer({"POST /p HTTP/1.1\r\nContent-Length: 5\r\n\r\n" + sBody});
    CWebBuffer buffer;
    char* pBody = nullptr;
    int nBody = 0;
    ASSERT_EQ(ReadHttpMessage(writer.ReadEnd(), &buffer, &pBody, &nBody), 0);
    // Compared by count, as a C string would end at the first zero and hide whatever follows.
    EXPECT_EQ(std::string(pBody, nBody), sBody);
}

TEST(HttpReader, InvalidSocket) {
    CWebBuffer buffer;
    char* pBody = nullptr;
    int nBody = 0;
    // No socket is opened here: -1 must be refused with a code of its own, apart from the one for
    // a closed connection.
    EXPECT_EQ(ReadHttpMessage(-1, &buffer, &pBody, &nBody), kReadInvalidSocket);
}

TEST(HttpReader, HeadDeadlineIsATotal) {
    // A head trickling in, one piece a second, fails once 10 s have passed
    // since its first byte, however short each pause.
    std::vector<std::string> aPieces;
    for (int i = 0; i < 11; i++) aPieces.push_back("X");
    // The pieces come 1000 ms apart and never form a line end. The connection stays open after the
    // last one, so the read can end only by the deadline and not with kReadClosed.
    CPieceWriter writer(aPieces, true, 1000);
    CWebBuffer buffer;
    auto start = std::chrono::steady_clock::now();
    // The read fails inside the head, so there is no body to report and both body arguments can be
    // null.
    EXPECT_EQ(ReadHttpMessage(writer.ReadEnd(), &buffer, nullptr, nullptr), kReadTimeout);
    double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower bound shows that the reader waited for the deadline and did not give up at some
    // pause between pieces; the half second leaves room for timer differences.
    EXPECT_GT(dSeconds, 9.5);
    // A deadline that each piece renewed would end 10 s after the last
    // piece, past 20 s; a loaded machine may only end it late.
    EXPECT_LT(dSeconds, 20.0);
}

TEST(HttpReader, ContinuesAfterBytesReceivedBefore) {
    struct SCase {
        const char* szName;
        std::string sBefore;  // in the buffer when the reader starts
        std::vector<std::string> aPieces;
        int nExpected;
        const char* szBody;
    };
    // The message is split between the buffer and the socket at different places: after the head,
    // inside a header name, inside the body, and between the CR and LF that end a chunk. With 4 of
    // 7 body bytes in the buffer, only 3 are still awaited. Cases without pieces must be settled
    // from the buffer alone.
    const SCase aCases[] = {
        {"whole GET before", "GET /a HTTP/1.1\r\nHost: x\r\n\r\n", {}, 0, nullptr},
        {"head before, body after", "POST /p HTTP/1.1\r\nContent-Length: 7\r\n\r\n", {"a=1", "&b=2"}, 0, "a=1&b=2"},
        {"part of the body before", "POST /p HTTP/1.1\r\nContent-Length: 7\r\n\r\na=1&", {"b=2"}, 0, "a=1&b=2"},
        {"whole body before", "POST /p HTTP/1.1\r\nContent-Length: 3\r\n\r\na=1", {}, 0, "a=1"},
        {"chunks across", "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\na=1\r", {"\n0\r\n\r\n"}, 0, "a=1"},
        {"part of the head before", "POST /p HTTP/1.1\r\nContent-", {"Length: 3\r\n\r\na=1"}, 0, "a=1"},
        {"bad length before", "POST /p HTTP/1.1\r\nContent-Length: x\r\n\r\n", {}, kReadBadLength, nullptr},
        {"closed inside the body", "POST /p HTTP/1.1\r\nContent-Length: 9\r\n\r\nab", {"c"}, kReadClosed, nullptr},
    };
    for (const SCase& c : aCases) {
        CPieceWriter writer(c.aPieces);
        CWebBuffer buffer;
        if (!c.sBefore.empty()) {
            // Touching the byte after the text makes the buffer large enough and ends the text
            // with a zero. This must come before the memcpy, which needs the room and the pointer
            // of the grown buffer.
            buffer.GetAt(static_cast<int>(c.sBefore.size())) = '\0';
            memcpy(buffer.GetData(), c.sBefore.data(), c.sBefore.size());
        }
        char* pBody = nullptr;
        int nBody = 0;
        EXPECT_EQ(ReadHttpMessageAfter(writer.ReadEnd(), &buffer, 0, &pBody, &nBody), c.nExpected) << c.szName;
        // A failed read says nothing about the body here, so only its code is checked.
        if (c.nExpected != 0) continue;
        if (c.szBody == nullptr) {
            EXPECT_EQ(pBody, nullptr) << c.szName;
        } else {
            ASSERT_NE(pBody, nullptr) << c.szName;
            // Bytes from the buffer and from the socket must join without a gap or a repeat:
            // "a=1&" and "b=2" give "a=1&b=2".
            EXPECT_EQ(std::string(pBody, nBody), c.szBody) << c.szName;
        }
    }
}
