// Kept page answers: handed out only while the meet has not changed.
#include "web/pagecache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "hang.h"
#include "platform/memory.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

class PageCacheTest : public ::testing::Test {
protected:
    // Answers a page in a hold of its own; counts the writes.  bChange: the
    // writing stores a value that changes (and reports it).
    std::string Answer(const std::string& sKey, const std::string& sBody, const char* szResult = nullptr,
                       bool bChange = false) {
        CWebBuffer page;
        CLock lock(nullptr, -1);
        const char* szGot = m_cache.Answer(
            lock, sKey, &page,
            [&] {
                ++m_nWrites;
                if (bChange) CLock::NoteMeetChange();
                for (char c : sBody) page.AppendChar(c);
                return szResult;
            },
            EPageWriting::kReportsItsChanges);
        EXPECT_EQ(szGot, szResult);
        return std::string(page.GetData() ? page.GetData() : "", static_cast<size_t>(page.GetLength()));
    }
    void OrdinaryHold() { CLock lock(nullptr, -1); }

    CPageCache m_cache;
    int m_nWrites = 0;
};

TEST_F(PageCacheTest, CompressedAnswerIsKeptWithItsWord) {
    // A "GZip" answer keeps its plain bytes and hands the word back, so the
    // dispatcher compresses the kept bytes as it did the written ones.
    for (int i = 0; i < 3; ++i) {
        CWebBuffer page;
        CLock lock(nullptr, -1);
        const char* szGot = m_cache.Answer(
            lock, "xml", &page,
            [&] {
                ++m_nWrites;
                page.Printf("<meet/>");
                return "GZip";
            },
            EPageWriting::kReportsItsChanges);
        ASSERT_NE(szGot, nullptr);
        EXPECT_STREQ(szGot, "GZip");
        EXPECT_STREQ(page.GetData(), "<meet/>");
    }
    EXPECT_EQ(m_nWrites, 1);
    // A redirect is never kept.
    Answer("r", "", "Error.html?error=x");
    Answer("r", "", "Error.html?error=x");
    EXPECT_EQ(m_nWrites, 3);
}

// Pages are kept side by side until a change is reported or any ordinary
// hold ends; a redirect or a writing that fails keeps nothing and moves
// nothing.
TEST_F(PageCacheTest, KeptAnswerIsHandedOutUntilAnyOrdinaryHoldEnds) {
    const std::string sPdf("%PDF\0\x01\xff binary", 15);
    EXPECT_EQ(Answer("a", sPdf), sPdf);
    EXPECT_EQ(Answer("a", "other"), sPdf);  // kept, byte for byte
    EXPECT_EQ(m_nWrites, 1);
    EXPECT_EQ(Answer("b", "bee"), "bee");  // another key is written beside it
    Answer("r", "", "Error.html?error=x");
    EXPECT_THROW(
        {
            CWebBuffer page;
            CLock lock(nullptr, -1);
            m_cache.Answer(
                lock, "c", &page, [&]() -> const char* { throw 1; }, EPageWriting::kReportsItsChanges);
        },
        int);
    EXPECT_EQ(Answer("a", "x"), sPdf);
    EXPECT_EQ(Answer("b", "x"), "bee");
    EXPECT_EQ(m_nWrites, 3);
    // Writing that reports a change leaves nothing kept from before it.
    EXPECT_EQ(Answer("d", "dee", nullptr, true), "dee");
    EXPECT_EQ(Answer("a", "other"), "other");
    EXPECT_EQ(Answer("d", "x"), "dee");  // kept at the count its writing left
    OrdinaryHold();
    EXPECT_EQ(Answer("a", "new"), "new");
    CLock::NoteMeetChange();
    EXPECT_EQ(Answer("a", "newer"), "newer");
    EXPECT_EQ(m_nWrites, 7);
}

TEST_F(PageCacheTest, RedirectsAreNeverKept) {
    Answer("r", "", "Error.html?error=Event+Not+Found.");
    Answer("r", "", "Error.html?error=Event+Not+Found.");
    EXPECT_EQ(m_nWrites, 2);
    EXPECT_EQ(m_cache.GetAnswerCount(), 0);
}

TEST_F(PageCacheTest, NestedHoldOrTextAlreadyInThePageIsJustWritten) {
    Answer("a", "kept");
    // Appends szText through the cache on the given lock.
    auto write = [&](CLock& lock, CWebBuffer& page, const char* szText) {
        m_cache.Answer(
            lock, "a", &page,
            [&] {
                ++m_nWrites;
                page.Printf("%s", szText);
                return static_cast<const char*>(nullptr);
            },
            EPageWriting::kReportsItsChanges);
    };
    {
        CLock outer(nullptr, -1);
        CWebBuffer page;
        CLock inner(nullptr, -1);
        write(inner, page, "nested");
        EXPECT_STREQ(page.GetData(), "nested");
    }
    {
        CWebBuffer page;
        page.Printf("head ");
        CLock lock(nullptr, -1);
        write(lock, page, "tail");
        EXPECT_STREQ(page.GetData(), "head tail");
    }
    EXPECT_EQ(m_nWrites, 3);
}

// The bound on kept bytes holds for the plain answers and their gzip forms
// together: a gzip form that takes the whole over it empties the cache at
// the next look, and a page stored beside gzip forms counts them.
TEST(PageCacheBoundTest, GzipFormsCountInTheBound) {
    constexpr size_t kBound = 100000;
    CPageCache cache(kBound);
    int nWrites = 0;
    // Text that does not compress: its gzip form is about as long.
    auto text = [](size_t n, unsigned nSeed) {
        std::string s(n, ' ');
        for (char& c : s) {
            nSeed = nSeed * 1103515245u + 12345u;
            c = static_cast<char>(1 + (nSeed >> 16) % 255);
        }
        return s;
    };
    // Answers a gzip page (the word handed back) in a hold of its own and
    // makes its gzip form as a request asking for it would; true when the
    // page was written, not kept.
    auto answer = [&](const char* szKey, const std::string& sBody) {
        const int nBefore = nWrites;
        CWebBuffer page;
        CLock lock(nullptr, -1);
        cache.Answer(
            lock, szKey, &page,
            [&] {
                ++nWrites;
                page.Append(sBody.data(), static_cast<int>(sBody.size()));
                return "GZip";
            },
            EPageWriting::kReportsItsChanges);
        const CWebBuffer& shown = page;
        EXPECT_EQ(std::string(shown.GetData()), sBody);
        const CKeptAnswer* pKept = shown.GetKept();
        if (pKept == nullptr) {
            ADD_FAILURE() << szKey << " was not kept";
        } else {
            EXPECT_GT(pKept->GetGzip()->size(), sBody.size());
        }
        return nWrites > nBefore;
    };
    const std::string sWide = text(60000, 1), sHalf = text(40000, 2), sThird = text(30000, 3);
    // 60,000 plain bytes and their gzip form: over the bound together.
    EXPECT_TRUE(answer("wide", sWide));
    EXPECT_TRUE(answer("wide", sWide));
    // 40,000 and its gzip form fit; 30,000 more do not, beside them.
    cache.Clear();
    EXPECT_TRUE(answer("half", sHalf));
    EXPECT_FALSE(answer("half", sHalf));
    EXPECT_TRUE(answer("third", sThird));
    EXPECT_TRUE(answer("half", sHalf));
    EXPECT_GE(cache.GetAnswerCount(), 1);
}

// Dropping many kept bytes has their memory go back to the system, on the
// returner's thread rather than the dropping request's.
TEST(PageCacheBoundTest, DroppingManyKeptBytesReturnsTheirMemory) {
    CPageCache cache;
    const std::string sBody(1 << 20, 'x');
    for (int i = 0; i * sBody.size() < CPageCache::kTrimAfterBytes + sBody.size(); ++i) {
        CWebBuffer page;
        CLock lock(nullptr, -1);
        cache.Answer(
            lock, ("page" + std::to_string(i)).c_str(), &page,
            [&] {
                page.Append(sBody.data(), static_cast<int>(sBody.size()));
                return static_cast<const char*>(nullptr);
            },
            EPageWriting::kReportsItsChanges);
    }
    const uint64_t nBefore = FreeMemoryReturns();
    cache.Clear();
    EXPECT_TRUE(WaitUntil([&] { return FreeMemoryReturns() > nBefore; }));
}

// One writer for a missing page: requests side by side in shared holds, as
// the workers answer them.
class OneWriterTest : public ::testing::Test {
protected:
    static constexpr int kWaiters = 6;
    struct SGot {
        std::string sText;
        std::string sResult;  // what the handler's answer was ("" for none)
    };
    using Write = std::function<const char*(CWebBuffer&)>;

    // Answers szKey as a page that only reads does on a worker: in a shared
    // hold, run again exclusively when it needs so.
    static SGot Request(CPageCache& cache, const char* szKey, const Write& write) {
        CWebBuffer page;
        const char* szGot = RunSharedOrRetry(
            [&] {
                CLock lock(nullptr, -1, ELockMode::kShared);
                return cache.Answer(lock, szKey, &page, [&] { return write(page); }, EPageWriting::kOnlyReads);
            },
            [&] { page.Clear(false); });
        const CWebBuffer& shown = page;
        return {std::string(shown.GetData() ? shown.GetData() : ""), szGot ? szGot : ""};
    }

    // The first request writes with writeFirst, which the others find being
    // written; they write with writeOthers.  The first's writing waits until
    // all the others wait for it (or have written, where nobody waits).
    // Returns every request's answer, the first's first.
    std::vector<SGot> RequestsSideBySide(CPageCache& cache, const Write& writeFirst, const Write& writeOthers) {
        std::vector<SGot> aGot(kWaiters + 1);
        std::atomic<bool> bWriting{false};
        std::atomic<int> nOthersDone{0};
        std::thread first([&] {
            try {
                aGot[0] = Request(cache, "page", [&](CWebBuffer& page) {
                    if (CLock::InSharedHold()) {
                        bWriting = true;
                        EXPECT_TRUE(WaitUntil([&] { return cache.GetWaitingCount() + nOthersDone == kWaiters; }));
                    }
                    return writeFirst(page);
                });
            } catch (int n) {
                aGot[0].sResult = "threw " + std::to_string(n);
            }
        });
        EXPECT_TRUE(WaitUntil([&] { return bWriting.load(); }));
        std::vector<std::thread> others;
        for (int i = 1; i <= kWaiters; ++i)
            others.emplace_back([&, i] {
                aGot[i] = Request(cache, "page", writeOthers);
                ++nOthersDone;
            });
        for (std::thread& t : others) t.join();
        first.join();
        return aGot;
    }

    // Counts a write by the hold it comes in.
    const char* Count() {
        ++(CLock::InSharedHold() ? m_nShared : m_nExclusive);
        return nullptr;
    }
    static const char* Text(CWebBuffer& page, const char* szText, const char* szResult = nullptr) {
        page.Printf("%s", szText);
        return szResult;
    }

    std::atomic<int> m_nShared{0}, m_nExclusive{0};
};

// Those who ask while the page is written are answered with its bytes, also
// when the page is too large to keep: nobody writes it again.
TEST_F(OneWriterTest, WaitersShareTheOneAnswer) {
    const std::string sPage(400, 'p');
    for (size_t nBound : {CPageCache::kMaxBytes, size_t{100}}) {
        SCOPED_TRACE(nBound);
        m_nShared = 0;
        CPageCache cache(nBound);
        const std::vector<SGot> aGot = RequestsSideBySide(
            cache,
            [&](CWebBuffer& page) {
                Count();
                return Text(page, sPage.c_str(), "GZip");
            },
            [&](CWebBuffer& page) {
                Count();
                return Text(page, "written again");
            });
        EXPECT_EQ(m_nShared, 1);
        for (const SGot& got : aGot) {
            EXPECT_EQ(got.sText, sPage);
            EXPECT_EQ(got.sResult, "GZip");
        }
        EXPECT_EQ(cache.GetAnswerCount(), nBound > sPage.size() ? 1 : 0);
        EXPECT_EQ(cache.GetWaitingCount(), 0);
    }
}

// A writer that ends without an answer to share wakes its waiters: after a
// redirect or an error they write their own; after finding the page needs
// the lock alone they need it too, and the first to have it keeps the page
// for the rest.
TEST_F(OneWriterTest, AWriterThatFailsWakesItsWaiters) {
    struct SCase {
        const char* szName;
        std::function<const char*(CWebBuffer&)> end;  // how the first request's shared writing ends
        int nShared, nExclusive;                      // writes in each kind of hold
        const char* szFirst;                          // the first request's answer
        const char* szOthers;                         // the others'
    };
    const SCase aCases[] = {
        {"redirect", [](CWebBuffer&) { return "Error.html?error=x"; }, 1 + kWaiters, 0, "", "own"},
        {"error", [](CWebBuffer&) -> const char* { throw 7; }, 1 + kWaiters, 0, "", "own"},
        {"needs the lock alone",
         [](CWebBuffer&) -> const char* {
             CLock::RequireExclusive();
             return nullptr;
         },
         1, 1, "kept", "kept"},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szName);
        m_nShared = 0;
        m_nExclusive = 0;
        CPageCache cache;
        // A run with the lock alone writes "kept"; the others' shared runs
        // write "own".
        const std::vector<SGot> aGot = RequestsSideBySide(
            cache,
            [&](CWebBuffer& page) {
                Count();
                return CLock::InSharedHold() ? c.end(page) : Text(page, "kept");
            },
            [&](CWebBuffer& page) {
                Count();
                return Text(page, CLock::InSharedHold() ? "own" : "kept");
            });
        EXPECT_EQ(m_nShared, c.nShared);
        EXPECT_EQ(m_nExclusive, c.nExclusive);
        EXPECT_EQ(aGot[0].sText, c.szFirst);
        for (int i = 1; i <= kWaiters; ++i) EXPECT_EQ(aGot[i].sText, c.szOthers) << i;
        EXPECT_EQ(cache.GetWaitingCount(), 0);
    }
}

TEST(PageCacheKeyTest, NamesThePageTheMeetTheExtraAndEveryArgument) {
    auto key = [](const char* szQuery, const void* pMeet = nullptr, const char* szExtra = "") {
        CWebParams args;
        std::string sQuery = szQuery;
        args.ParseQuery(sQuery.data());
        return PageCacheKey("/GetEvent.json", &args, static_cast<const CDatabase*>(pMeet), szExtra);
    };
    EXPECT_EQ(key("eventid=1&roundid=2"), key("eventid=1&roundid=2"));
    int nOther = 0;
    const std::string aKeys[] = {key("eventid=1&roundid=2"), key("eventid=1&roundid=3"), key("eventid=1"),
                                 key("eventid=1&roundid=2", &nOther), key("eventid=1&roundid=2", nullptr, "4:47p"),
                                 key("a=b%3Dc"), key("a%3Db=c"), key("roundid=2&eventid=1")};
    for (size_t i = 0; i < std::size(aKeys); ++i)
        for (size_t j = i + 1; j < std::size(aKeys); ++j) EXPECT_NE(aKeys[i], aKeys[j]) << i << " " << j;
    EXPECT_NE(PageCacheKey("/events.html", nullptr, nullptr), PageCacheKey("/events2.html", nullptr, nullptr));
}

}  // namespace

