// CPageCache: the answers of pages that only read the meet, kept between
// requests for as long as the meet has not changed.
//
// A page answered through it declares its hold of the meet lock read-only
// (see CLock).  When an answer for the same key was stored at the current
// change count, those bytes are the answer.  Otherwise the page is written
// and the new answer stored under the change count as it stands after the
// writing.  Every value that writing stores (places, points, entry counts,
// a round's done state, a round made on first use, a random draw, attempt
// slots) moves the count itself when it changes, so a kept answer is only
// ever handed out while no hold has ended, and no derived value been
// stored, since it was written: the same answer writing the page again
// would give.  The answers of many pages are thus kept side by side.
//
// Pages written in a shared hold of the meet lock store nothing in the meet
// (see CLock), so they leave the count alone; several may answer at once,
// and the cache's own mutex guards what it keeps.
//
// One writer for a missing answer: while a request writes a page in a
// shared hold, the requests that ask for the same key at the same change
// count wait for it and are answered with its bytes, kept or not.  The
// waiters hold the meet lock shared, as the writer does, and the writer
// never waits for the lock (a lock built in a hold joins it), so nothing
// waits in a circle.  A writer whose page turns out to need the lock alone
// wakes its waiters to need it too (they run again exclusively, and the
// first of them keeps the page for the rest); a writer that ends without a
// kept answer (a redirect, an error) wakes them to write their own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/lock.h"
#include "web/keptanswer.h"

class CDatabase;
class CWebBuffer;
class CWebParams;

// What writing a page may do to the meet.
enum class EPageWriting {
    kReportsItsChanges,  // may store values, each of which moves the count
                         // when it changes: written in an exclusive hold
    kOnlyReads,          // stores nothing; the derived values it reads are kept
                         // current through CLock::RequireExclusive: written in
                         // a shared hold
};

class CPageCache {
public:
    // Bounds on what is kept; storing beyond them first drops everything.
    // The bytes count the plain answers and the gzip forms made of them: a
    // gzip form that takes the whole over the bound drops everything at the
    // next look into the cache.  (The largest answers of a meet eight times
    // the size of a large one, the results in XML, HTML and the exports,
    // take about 110 MB with their gzip forms: all of them are kept.)
    static constexpr size_t kMaxBytes = 256u << 20;
    static constexpr size_t kMaxAnswers = 512;
    // Dropping at least this many kept bytes hands free memory back.
    static constexpr size_t kTrimAfterBytes = 8u << 20;

    // nMaxBytes: the bound on kept bytes (smaller ones for tests).
    explicit CPageCache(size_t nMaxBytes = kMaxBytes) : m_nMaxBytes(nMaxBytes) {}
    CPageCache(const CPageCache&) = delete;
    CPageCache& operator=(const CPageCache&) = delete;

    // Answers a page: from the kept bytes for sKey, or by calling write()
    // (which returns what a page handler returns).  `lock` must be the
    // page's own lock that took the meet mutex; nested in another hold, or
    // with text already in the page, the page is just written.  Only an
    // answer without a redirect is kept: a plain one, or one whose handler
    // returned "GZip" (the plain bytes are kept and the word handed back,
    // so the answer is compressed as it is sent).
    template <class Write>
    const char* Answer(CLock& lock, const std::string& sKey, CWebBuffer* pPage, Write write,
                       EPageWriting eWriting) {
        lock.DeclareReadOnly();
        const bool bUsable = Usable(pPage);
        const char* szKept = nullptr;
        // Only a page written in a shared hold has others asking for it
        // while it is written.
        CWriter writer(*this);
        const bool bOneWriter = eWriting == EPageWriting::kOnlyReads && CLock::InSharedHold();
        if (bUsable && Serve(sKey, pPage, &szKept, bOneWriter ? &writer : nullptr)) return szKept;
        // Kept answers are handed out in a shared hold; a page that may
        // store while it is written is written in an exclusive one.
        if (eWriting != EPageWriting::kOnlyReads) CLock::RequireExclusive();
        const char* szResult;
        try {
            szResult = write();
        } catch (const CNeedExclusiveHold&) {
            writer.NeededExclusive();
            throw;
        }
        if (bUsable && (szResult == nullptr || IsGzipWord(szResult))) Store(sKey, pPage, szResult != nullptr, writer);
        return szResult;
    }

    // Drops every kept answer.
    void Clear();
    int GetAnswerCount() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return static_cast<int>(m_mapAnswers.size());
    }
    // Requests waiting for another's writing of their page.
    int GetWaitingCount() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_nWaiting;
    }

private:
    // The bytes are shared: a page buffer shows them without a copy, and
    // dropped answers are freed after the cache's mutex is let go (or by
    // the last request still sending them), so readers side by side wait
    // for each other only while the map is looked at.
    struct SAnswer {
        KeptAnswerPtr pBytes;
        bool bGzip = false;  // the handler returned "GZip"
    };
    using CAnswerMap = std::unordered_map<std::string, SAnswer>;
    // A page being written in a shared hold, for those who wait for it.
    struct SWriting {
        uint64_t nStamp = 0;   // the change count it is written at
        bool bEnded = false;
        bool bNeededExclusive = false;
        KeptAnswerPtr pBytes;  // the answer written, when there is one to share
        bool bGzip = false;
    };
    // A request's turn as the writer of a key: ending it (when the request
    // is answered, or its writing throws) wakes those who wait.
    class CWriter {
    public:
        explicit CWriter(CPageCache& cache) : m_cache(cache) {}
        ~CWriter();
        CWriter(const CWriter&) = delete;
        CWriter& operator=(const CWriter&) = delete;
        // (Read by the waiters only once the writing has ended.)
        void NeededExclusive() {
            if (m_pWriting) m_pWriting->bNeededExclusive = true;
        }

    private:
        friend class CPageCache;
        CPageCache& m_cache;
        const std::string* m_pKey = nullptr;
        std::shared_ptr<SWriting> m_pWriting;  // set while this request writes for others
    };
    static bool IsGzipWord(const char* szResult);
    bool Usable(const CWebBuffer* pPage) const;
    // With m_mutex held: the plain bytes and the gzip forms made of them.
    size_t KeptBytes() const { return m_nBytes + *m_pGzipBytes; }
    // With m_mutex held: empties the cache and hands back what it kept, for
    // the caller to free after letting the mutex go.
    CAnswerMap TakeKept();
    // Shows the kept answer for sKey.  With pWriter, when another request
    // is writing it, waits for that one and shows its answer; when none
    // is, makes this request its writer.  False: the page is to be written.
    bool Serve(const std::string& sKey, CWebBuffer* pPage, const char** pszResult, CWriter* pWriter);
    // Waits for the writing of sKey at the change count nNow and returns
    // its answer, or makes pWriter its writer and returns null.  Throws
    // CNeedExclusiveHold when the writer needed the lock alone.
    KeptAnswerPtr WaitForWriter(const std::string& sKey, uint64_t nNow, CWriter* pWriter, bool* pbGzip);
    // Keeps the written page, whose buffer hands its block over and shows
    // the kept bytes from then on, and gives them to the writer's waiters.
    void Store(const std::string& sKey, CWebBuffer* pPage, bool bGzip, CWriter& writer);

    const size_t m_nMaxBytes;
    mutable std::mutex m_mutex;  // guards everything below
    uint64_t m_nStamp = 0;  // the change count the kept answers were written at
    size_t m_nBytes = 0;    // of the plain answers
    // The gzip forms' bytes, which the kept answers add to as they make
    // them; a new count with every emptying, so answers dropped before it
    // no longer count.
    std::shared_ptr<std::atomic<size_t>> m_pGzipBytes = std::make_shared<std::atomic<size_t>>(0);
    CAnswerMap m_mapAnswers;
    // The pages being written in shared holds, by key, and the waking of
    // those who wait for them.
    std::unordered_map<std::string, std::shared_ptr<SWriting>> m_mapWriting;
    std::condition_variable m_written;
    int m_nWaiting = 0;
};

// The one cache of the program's pages.  Used only under the meet lock (in
// either mode).
CPageCache& GetPageCache();

// A key naming a page, the meet and every argument of the request, in order;
// szExtra adds what else the answer shows (such as the time of day).  (The
// notice of a failed save is no part of a kept answer: the dispatcher adds
// it to every page as it goes out, see ShowSaveProblem.)
std::string PageCacheKey(const char* szPage, const CWebParams* pArgs, const CDatabase* pMeet,
                         const char* szExtra = "");
