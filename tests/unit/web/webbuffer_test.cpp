// CWebBuffer: the length counts the terminator, growth doubles, Replace
// searches again from the start.
#include "web/webbuffer.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hang.h"
#include "platform/memory.h"
#include "web/pageblocks.h"

TEST(WebBuffer, PrintfCountsTheTerminatorOnce) {
    CWebBuffer b;
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_EQ(b.Printf("%s", ""), 0);
    EXPECT_EQ(b.GetLength(), 1);
    EXPECT_STREQ(b.GetData(), "");

    CWebBuffer c;
    EXPECT_EQ(c.Printf("ab"), 2);
    EXPECT_EQ(c.Printf("%s", "cd"), 2);
    EXPECT_STREQ(c.GetData(), "abcd");
    EXPECT_EQ(c.GetLength(), 5);
    EXPECT_EQ(c.GetCapacity(), 8);
}

TEST(WebBuffer, GrowthIsByPowersOfTwo) {
    CWebBuffer b;
    b.GetAt(10) = 'x';
    EXPECT_EQ(b.GetLength(), 11);
    EXPECT_EQ(b.GetCapacity(), 16);

    CWebBuffer page;
    page.Reserve(16384);
    EXPECT_EQ(page.GetCapacity(), 32768);
    EXPECT_EQ(page.GetLength(), 0);

    // A long formatted text lands whole, past several doublings.
    CWebBuffer big;
    std::string text(5000, 'q');
    big.Printf("<%s>", text.c_str());
    EXPECT_EQ(big.GetLength(), 5003);
    EXPECT_EQ(std::string(big.GetData()), "<" + text + ">");
    EXPECT_EQ(big.GetCapacity(), 8192);
}

TEST(WebBuffer, ClearKeepsOrFreesTheBlock) {
    CWebBuffer b;
    b.Printf("hello");
    int nCapacity = b.GetCapacity();
    b.Clear(false);
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_EQ(b.GetCapacity(), nCapacity);
    b.Printf("x");
    EXPECT_STREQ(b.GetData(), "x");
    b.Clear(true);
    EXPECT_EQ(b.GetCapacity(), 0);
    EXPECT_EQ(b.GetData(), nullptr);
}

TEST(WebBuffer, AppendCharDoesNotStepOverTheTerminator) {
    CWebBuffer b;
    b.Printf("ab");
    b.AppendChar('c');
    EXPECT_EQ(b.GetLength(), 4);
    EXPECT_EQ(std::string(b.GetData(), 4), std::string("ab\0c", 4));
    // The usual way: remove the NUL, append, terminate again.
    CWebBuffer t;
    t.Printf("ab");
    t.RemoveAt(t.GetLength() - 1);
    t.AppendChar('c');
    t.AppendChar('\0');
    EXPECT_STREQ(t.GetData(), "abc");
    EXPECT_EQ(t.GetLength(), 4);
}

TEST(WebBuffer, RemoveAt) {
    CWebBuffer b("abc");
    b.RemoveAt(1);
    EXPECT_STREQ(b.GetData(), "ac");
    EXPECT_EQ(b.GetLength(), 3);
    b.RemoveAt(b.GetLength());  // at the length: nothing
    b.RemoveAt(-1);
    EXPECT_STREQ(b.GetData(), "ac");
    EXPECT_EQ(b.GetLength(), 3);
}

TEST(WebBuffer, Replace) {
    struct SCase {
        const char* szText;
        const char* szFind;
        const char* szReplace;
        const char* szExpected;
    };
    const SCase aCases[] = {
        {"a\nb\n", "\n", "<br />", "a<br />b<br />"},
        {"a<br />b", "<br />", "\n", "a\nb"},
        {"x\r\ny\rz", "\r\n", "<br />", "x<br />y\rz"},
        {"no match", "zz", "y", "no match"},
        {"aaaa", "aa", "b", "bb"},
        {"", "a", "b", ""},
    };
    for (const SCase& c : aCases) {
        CWebBuffer b(c.szText);
        b.Replace(c.szFind, c.szReplace);
        EXPECT_STREQ(b.GetData(), c.szExpected) << c.szText;
        EXPECT_EQ(b.GetLength(), static_cast<int>(strlen(c.szExpected)) + 1) << c.szText;
    }
    CWebBuffer b("a\nb\n");
    b.Replace("\n", "<br />");
    EXPECT_EQ(b.GetLength(), 15);
    // A find text inside its replacement would never end: left alone.
    CWebBuffer loop("a-b");
    loop.Replace("-", "--");
    EXPECT_STREQ(loop.GetData(), "a-b");
}

TEST(WebBuffer, CopiesAreIndependent) {
    CWebBuffer empty;
    CWebBuffer copy(empty);
    EXPECT_EQ(copy.GetLength(), 0);
    EXPECT_EQ(copy.GetData(), nullptr);

    CWebBuffer a("text");
    CWebBuffer b(a);
    CWebBuffer c;
    c = a;
    a.GetAt(0) = 'T';
    EXPECT_STREQ(b.GetData(), "text");
    EXPECT_STREQ(c.GetData(), "text");
    EXPECT_EQ(c.GetLength(), 5);
    c = empty;
    EXPECT_EQ(c.GetLength(), 0);
    EXPECT_EQ(c.GetData(), nullptr);
}

TEST(WebBufferDeathTest, NegativeIndexStopsTheProgram) {
    CWebBuffer b;
    EXPECT_DEATH(b.GetAt(-1), "negative index");
}

// Append leaves what Printf("%s") would: the same bytes, length and
// terminator, into an empty buffer, after text, across growth, and nothing
// for no bytes.
TEST(WebBuffer, AppendIsPrintfOfTheText) {
    const std::string sLong(5000, 'x');
    const std::vector<std::vector<std::string>> aCases = {
        {"abc"}, {"", "abc"}, {"ab", "", "cd"}, {"head ", sLong, " tail"}, {""}, {}};
    for (const std::vector<std::string>& aParts : aCases) {
        CWebBuffer printed;
        CWebBuffer appended;
        for (const std::string& s : aParts) {
            printed.Printf("%s", s.c_str());
            appended.Append(s.data(), static_cast<int>(s.size()));
        }
        ASSERT_EQ(appended.GetLength(), printed.GetLength());
        if (printed.GetLength() > 0) {
            EXPECT_STREQ(appended.GetData(), printed.GetData());
        }
    }
}

// A finished page handed over to a kept answer, and buffers showing it:
// nothing is copied until a buffer is changed, and a change never reaches
// the kept bytes.
TEST(WebBuffer, KeptAnswerIsSharedUntilABufferChanges) {
    CWebBuffer page;
    page.Printf("kept <page>");
    const char* pBlock = page.GetData();
    KeptAnswerPtr pKept = page.Keep();
    EXPECT_EQ(pKept->GetData(), pBlock);  // handed over, not copied
    EXPECT_EQ(pKept->GetLength(), 12);
    EXPECT_EQ(pKept->GetTextBytes(), 11);
    EXPECT_EQ(page.GetCapacity(), 0);
    EXPECT_EQ(page.GetKept(), pKept.get());
    EXPECT_EQ(page.Keep(), pKept);  // kept once

    CWebBuffer other;
    other.Reserve(100);
    const int nOwn = other.GetCapacity();
    other.Show(pKept);
    EXPECT_EQ(static_cast<const CWebBuffer&>(other).GetData(), pBlock);
    EXPECT_EQ(other.GetLength(), 12);
    EXPECT_EQ(other.GetCapacity(), nOwn);  // its own block waits for reuse
    CWebBuffer copy(other);
    EXPECT_EQ(copy.GetKept(), pKept.get());

    // Every change copies first; the kept bytes stay as they were.
    using FChange = void (*)(CWebBuffer&);
    const std::vector<std::pair<FChange, std::string>> aChanges = {
        {[](CWebBuffer& b) { b.Printf("!"); }, "kept <page>!"},
        {[](CWebBuffer& b) { b.Append("??", 2); }, "kept <page>??"},
        {[](CWebBuffer& b) { b.GetAt(0) = 'K'; }, "Kept <page>"},
        {[](CWebBuffer& b) { b.GetData()[1] = 'E'; }, "kEpt <page>"},
        {[](CWebBuffer& b) { b.RemoveAt(0); }, "ept <page>"},
        {[](CWebBuffer& b) { b.Replace("<page>", "&lt;page&gt;"); }, "kept &lt;page&gt;"},
        {[](CWebBuffer& b) { b.Reserve(100000); }, "kept <page>"},
    };
    for (const auto& [change, sWant] : aChanges) {
        CWebBuffer b;
        b.Show(pKept);
        change(b);
        EXPECT_EQ(b.GetKept(), nullptr) << sWant;
        EXPECT_STREQ(b.GetData(), sWant.c_str());
        EXPECT_STREQ(pKept->GetData(), "kept <page>");
    }
    CWebBuffer appended;
    appended.Show(pKept);
    appended.AppendChar('x');  // as on any buffer: after the terminator
    EXPECT_EQ(appended.GetLength(), 13);
    EXPECT_EQ(std::string(appended.GetData(), 13), std::string("kept <page>\0x", 13));

    // Clearing stops showing and keeps the buffer's own block.
    other.Clear(false);
    EXPECT_EQ(other.GetKept(), nullptr);
    EXPECT_EQ(other.GetLength(), 0);
    EXPECT_EQ(other.GetCapacity(), nOwn);
    page.Clear(true);
    copy = other;
    EXPECT_EQ(copy.GetKept(), nullptr);
    EXPECT_STREQ(pKept->GetData(), "kept <page>");  // alive while anyone holds it
}

TEST(WebBuffer, KeepingGivesTheUnusedEndBack) {
    CWebBuffer page;
    page.Reserve(1 << 20);
    page.Printf("%s", std::string(5000, 'p').c_str());
    KeptAnswerPtr pKept = page.Keep();
    EXPECT_EQ(pKept->GetLength(), 5001);
    EXPECT_EQ(std::string(pKept->GetData()), std::string(5000, 'p'));
    EXPECT_LT(malloc_usable_size(const_cast<char*>(pKept->GetData())), 64u << 10);
    CWebBuffer empty;
    KeptAnswerPtr pNothing = empty.Keep();
    EXPECT_EQ(pNothing->GetLength(), 0);
    EXPECT_EQ(pNothing->GetTextBytes(), 0);
}

// A page of tens of megabytes grows into a block of its own mapping, whose
// 4 KB pages would each fault in on first touch: the block asks for huge
// pages.  A block among the allocator's others is left alone.
TEST(WebBuffer, BlockOfItsOwnMappingAsksForHugePages) {
    FILE* pEnabled = fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (pEnabled == nullptr) GTEST_SKIP() << "no transparent huge pages in this kernel";
    fclose(pEnabled);
    // Whether the mapping that holds p was advised (VmFlags "hg" in smaps).
    auto advised = [](const char* p) {
        const auto nAt = reinterpret_cast<uintptr_t>(p);
        FILE* f = fopen("/proc/self/smaps", "r");
        if (f == nullptr) return false;
        char szLine[512];
        bool bInside = false, bAdvised = false;
        while (fgets(szLine, sizeof szLine, f) != nullptr) {
            unsigned long nStart = 0, nEnd = 0;
            if (sscanf(szLine, "%lx-%lx ", &nStart, &nEnd) == 2 && strchr(szLine, '-') < strchr(szLine, ' ')) {
                bInside = nAt >= nStart && nAt < nEnd;
            } else if (bInside && strncmp(szLine, "VmFlags:", 8) == 0) {
                bAdvised = strstr(szLine, " hg") != nullptr;
                break;
            }
        }
        fclose(f);
        return bAdvised;
    };
    CWebBuffer large;
    large.GetAt(40 << 20) = 'x';
    EXPECT_TRUE(advised(large.GetData() + (8 << 20)));
    CWebBuffer small;
    small.GetAt(100000) = 'x';
    EXPECT_FALSE(advised(small.GetData()));
}

// A large block that a kept answer lets go serves the next page buffer of
// that size, zeroed, instead of fresh memory; small ones and those past the
// bound are freed, and the kept ones go back with the heap's free memory.
// The returner may free them at any time after the answer lets go, so each
// check allows for a return that ran meanwhile.
TEST(PageBlocks, AKeptAnswersLargeBlockServesTheNextLargePageZeroed) {
    FreeKeptPageBlocks();
    auto keptPage = [](int nBytes) {
        CWebBuffer page;
        const std::string sText(static_cast<size_t>(nBytes), 'x');
        page.Append(sText.data(), nBytes);
        return page.Keep();
    };
    const uint64_t nReturnsBefore = FreeMemoryReturns();
    KeptAnswerPtr pLarge = keptPage(3 << 20);
    const char* pBlock = pLarge->GetData();
    pLarge.reset();
    const size_t nKept = KeptPageBlockBytes();
    KeptAnswerPtr pSmall = keptPage(100 << 10);
    pSmall.reset();
    const bool bReturned = FreeMemoryReturns() != nReturnsBefore;
    if (!bReturned) {
        EXPECT_GT(nKept, size_t{3} << 20);
        EXPECT_EQ(KeptPageBlockBytes(), nKept);  // the small block was freed
    }

    CWebBuffer next;
    next.Reserve(2 << 20);
    if (FreeMemoryReturns() == nReturnsBefore) {
        EXPECT_EQ(next.GetData(), pBlock);
        EXPECT_EQ(KeptPageBlockBytes(), nKept - static_cast<size_t>(next.GetCapacity()));
    }
    // Nothing of the earlier page shows through.
    EXPECT_EQ(memchr(next.GetData(), 'x', static_cast<size_t>(next.GetCapacity())), nullptr);

    // The bound holds however many blocks are let go.
    std::vector<KeptAnswerPtr> apMany;
    for (size_t n = 0; n < 2 * kMostKeptPageBlockBytes; n += 4 << 20) apMany.push_back(keptPage(4 << 20));
    apMany.clear();
    EXPECT_LE(KeptPageBlockBytes(), kMostKeptPageBlockBytes);

    // Once no page asks for them, they go back with the heap's free memory.
    EXPECT_TRUE(WaitUntil([] { return KeptPageBlockBytes() == 0; }));
}

// A large page is handed over only when a block waits for the buffer's next
// page; else the kept answer gets a copy and the buffer shows its own bytes,
// which stay its own to change.
TEST(PageBlocks, ALargePageIsCopiedUnlessABlockWaitsForTheNext) {
    FreeKeptPageBlocks();
    const std::string sText(2 << 20, 'y');
    CWebBuffer page;
    page.Append(sText.data(), static_cast<int>(sText.size()));
    const char* pOwn = static_cast<const CWebBuffer&>(page).GetData();
    KeptAnswerPtr pCopy = page.Keep();
    EXPECT_EQ(page.Keep(), pCopy);
    EXPECT_EQ(page.GetKept(), pCopy.get());
    EXPECT_EQ(static_cast<const CWebBuffer&>(page).GetData(), pOwn);
    EXPECT_NE(pCopy->GetData(), pOwn);
    EXPECT_EQ(std::string(pCopy->GetData()), sText);
    page.Append("z", 1);
    EXPECT_EQ(std::string(pCopy->GetData()), sText);
    EXPECT_EQ(std::string(static_cast<const CWebBuffer&>(page).GetData()), sText + "z");
    EXPECT_EQ(page.GetKept(), nullptr);

    // With a block waiting (one a kept answer let go), the page's own block
    // goes to the kept answer.
    const uint64_t nReturnsBefore = FreeMemoryReturns();
    pCopy.reset();
    CWebBuffer other;
    other.Append(sText.data(), static_cast<int>(sText.size()));
    KeptAnswerPtr pHanded = other.Keep();
    if (FreeMemoryReturns() == nReturnsBefore) {
        EXPECT_EQ(other.GetCapacity(), 0);
    }
    EXPECT_EQ(static_cast<const CWebBuffer&>(other).GetData(), pHanded->GetData());
    EXPECT_EQ(std::string(pHanded->GetData()), sText);
}
