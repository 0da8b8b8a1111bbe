// CKeptAnswer: the gzip form is made once, for every request that asks at
// the same time, and expands to the text without its terminator.
#include "web/keptanswer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Builds kept answers from plain text, asks for their gzip form and expands it again to compare
// with the text. One test has eight threads ask the same answer at once and compares the pointers
// they get; the other covers empty and short texts, where the terminator must not be counted.
std::string Gunzip(const std::string& sData) {
    z_stream z = {};
    // Adding 16 to the window bits makes zlib accept only a gzip wrapper, so a bare zlib stream
    // gives "<bad>".
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return "<bad>";
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(sData.data()));
    z.avail_in = static_cast<uInt>(sData.size());
    std::string out;
    char a[65536];
    int r;
    // Each round empties the 64 KB buffer into the result. Input that is cut short ends the loop
    // with an error other than Z_STREAM_END and so gives "<bad>".
    do {
        z.next_out = reinterpret_cast<Bytef*>(a);
        z.avail_out = sizeof a;
        r = inflate(&z, Z_NO_FLUSH);
        out.append(a, sizeof a - z.avail_out);
    } while (r == Z_OK);
    const bool bWhole = r == Z_STREAM_END && z.avail_in == 0;  // one stream, nothing after it
    inflateEnd(&z);
    return bWhole ? out : "<bad>";
}

KeptAnswerPtr Kept(const std::string& sText) {
    // The block and both sizes include the terminator: "abc" is passed as 4 bytes and must report
    // 3.
    char* pBlock = static_cast<char*>(malloc(sText.size() + 1));
    memcpy(pBlock, sText.c_str(), sText.size() + 1);
    return std::make_shared<const CKeptAnswer>(pBlock, static_cast<int>(sText.size()) + 1,
                                               static_cast<int>(sText.size()) + 1);
}

}  // namespace

TEST(KeptAnswer, GzipFormIsMadeOnceForEveryoneAsking) {
    std::string sPage;
    for (int i = 0; i < 50000; i++) sPage += "<result place='" + std::to_string(i) + "'>O'Brien &amp; A&amp;M</result>\n";
    KeptAnswerPtr pKept = Kept(sPage);
    std::vector<const std::string*> aSeen(8, nullptr);
    std::vector<std::thread> aAsking;
    for (size_t i = 0; i < aSeen.size(); i++) aAsking.emplace_back([&, i] { aSeen[i] = pKept->GetGzip(); });
    for (std::thread& t : aAsking) t.join();
    ASSERT_NE(aSeen[0], nullptr);
    // The pointers are compared, not the contents: equal copies made by separate threads would
    // fail here.
    for (const std::string* p : aSeen) EXPECT_EQ(p, aSeen[0]);
    EXPECT_EQ(pKept->GetGzip(), aSeen[0]);
    EXPECT_TRUE(Gunzip(*aSeen[0]) == sPage);
    EXPECT_LT(aSeen[0]->size(), sPage.size() / 4);
}

TEST(KeptAnswer, TextBytesLeaveTheTerminatorsOut) {
    EXPECT_EQ(Kept("")->GetTextBytes(), 0);
    EXPECT_EQ(Gunzip(*Kept("")->GetGzip()), "");
    // With no block there is no terminator to take off, so the length must stay 0 and not become
    // -1.
    const CKeptAnswer empty(nullptr, 0, 0);
    EXPECT_EQ(empty.GetTextBytes(), 0);
    ASSERT_NE(empty.GetGzip(), nullptr);
    EXPECT_EQ(Gunzip(*empty.GetGzip()), "");
    EXPECT_EQ(Kept("abc")->GetTextBytes(), 3);
    EXPECT_EQ(Gunzip(*Kept("abc")->GetGzip()), "abc");
}
