// CAnswer: every kind of body goes out whole and in order however the
// socket takes it, a page's bytes stay right once the answer has taken them
// over and the page buffer writes the next page, and the answers of one
// kept answer share its bytes.
#include "web/answer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

#include "hang.h"
#include "platform/socketpair.h"
#include "tempfolder.h"
#include "web/webbuffer.h"

namespace {

std::string Text(size_t n, char cFirst) {
    std::string s;
    for (size_t i = 0; i < n; i++) s += static_cast<char>(cFirst + i * 7 % 26);
    return s;
}

// Sends the answer as the server does: what fits, then again whenever the
// socket has room, to a reader that takes a little at a time through small
// buffers.  What the reader got.
std::string SendToSlowReader(CAnswer& answer, const std::function<void()>& fnAfterFirstSend = nullptr) {
    SSocketPair pair;
    const int nSmall = 4096;
    setsockopt(pair.a, SOL_SOCKET, SO_SNDBUF, &nSmall, sizeof nSmall);
    setsockopt(pair.b, SOL_SOCKET, SO_RCVBUF, &nSmall, sizeof nSmall);
    EXPECT_TRUE(SetNonBlocking(pair.a));
    std::string sGot;
    std::thread reader([&] {
        char buf[1000];
        for (ssize_t n; (n = recv(pair.b, buf, sizeof buf, 0)) > 0;) sGot.append(buf, n);
    });
    CAnswer::ESent eSent = answer.SendWhatFits(pair.a);
    if (fnAfterFirstSend) fnAfterFirstSend();
    while (eSent == CAnswer::ESent::kPart && WaitWritable(pair.a, HangMs()) == EWaitResult::kReady)
        eSent = answer.SendWhatFits(pair.a);
    EXPECT_EQ(eSent, CAnswer::ESent::kWhole);
    shutdown(pair.a, SHUT_WR);
    reader.join();
    return sGot;
}

}  // namespace

TEST(Answer, EveryBodyGoesWholeThroughPartialSends) {
    CTempFolder folder;
    struct SCase {
        size_t nHead;
        size_t nBody;
    };
    const SCase aCases[] = {{5, 0}, {5, 4}, {100000, 3}, {7, 300000}, {65536, 65536}, {99999, 250001}};
    for (const SCase& c : aCases) {
        const std::string sHead = Text(c.nHead, 'A');
        const std::string sBody = Text(c.nBody, 'a');
        const CWebBuffer head(sHead.c_str());
        const std::string sWhole = sHead + sBody;

        CAnswer text;
        text.SetText(head, sBody);
        EXPECT_TRUE(SendToSlowReader(text) == sWhole) << "text " << c.nHead << " + " << c.nBody;

        CWebBuffer page(sBody.c_str());
        CAnswer own;
        own.SetPage(head, &page);
        EXPECT_TRUE(SendToSlowReader(own) == sWhole) << "page " << c.nHead << " + " << c.nBody;

        const std::string sPath = (folder / "body.bin").string();
        WriteFileText(sPath, sBody);
        CAnswer file;
        file.SetFile(head, open(sPath.c_str(), O_RDONLY | O_CLOEXEC), static_cast<long>(sBody.size()));
        EXPECT_TRUE(SendToSlowReader(file) == sWhole) << "file " << c.nHead << " + " << c.nBody;
        EXPECT_EQ(file.SentBytes(), static_cast<long>(sWhole.size()));
    }
}

TEST(Answer, TakenOverPageBytesOutliveThePageBuffer) {
    // A large page's bytes are copied, a small one's block handed over
    // (CWebBuffer::Keep).
    for (size_t nBody : {size_t{100000}, size_t{2} << 20}) {
        const std::string sBody = Text(nBody, 'p');
        CWebBuffer page(sBody.c_str());
        CAnswer answer;
        answer.SetPage(CWebBuffer("head|"), &page);
        EXPECT_EQ(answer.Holder(), nullptr);
        const std::string sGot = SendToSlowReader(answer, [&] {
            // Handed to the connection loop: the worker's buffer writes the next page.
            answer.TakeOverBytes();
            page.Clear(false);
            page.Printf("the next page");
        });
        EXPECT_TRUE(sGot == "head|" + sBody) << nBody << ": " << sGot.size();
        EXPECT_NE(answer.Holder(), nullptr);
        EXPECT_GE(answer.HeldBytes(), nBody);
    }
}

TEST(Answer, AnswersOfOneKeptAnswerShareItsBytes) {
    const std::string sBody = Text(100000, 'k');
    CWebBuffer page(sBody.c_str());
    KeptAnswerPtr pKept = page.Keep();
    CWebBuffer first, second;
    first.Show(pKept);
    second.Show(pKept);
    CAnswer a, b;
    a.SetPage(CWebBuffer("a|"), &first);
    b.SetPage(CWebBuffer("b|"), &second);
    EXPECT_EQ(a.Holder(), pKept.get());
    EXPECT_EQ(b.Holder(), pKept.get());
    EXPECT_EQ(a.HeldBytes(), sBody.size() + 1);
    // Nothing to take over: the answer holds the kept bytes already.
    b.TakeOverBytes();
    EXPECT_EQ(b.Holder(), pKept.get());
    pKept.reset();
    first.Clear(true);
    second.Clear(true);
    EXPECT_TRUE(SendToSlowReader(a) == "a|" + sBody);
    EXPECT_TRUE(SendToSlowReader(b) == "b|" + sBody);
}

TEST(Answer, APeerThatIsGoneFailsTheSend) {
    SSocketPair pair;
    ASSERT_TRUE(SetNonBlocking(pair.a));
    close(pair.b);
    pair.b = -1;
    CAnswer answer;
    answer.SetText(CWebBuffer("head"), "body");
    EXPECT_EQ(answer.SendWhatFits(pair.a), CAnswer::ESent::kFailed);
    CAnswer none;
    EXPECT_TRUE(none.IsEmpty());
    CAnswer moved = std::move(answer);
    EXPECT_FALSE(moved.IsEmpty());
    EXPECT_TRUE(answer.IsEmpty());  // NOLINT(bugprone-use-after-move): a moved answer is empty
}
