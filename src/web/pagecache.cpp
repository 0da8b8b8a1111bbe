// The kept answers of read-only pages; see pagecache.h.
#include "web/pagecache.h"

#include <strings.h>

#include <utility>

#include "platform/memory.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {
// What a handler returns for an answer to send compressed.
constexpr const char kGzipAnswer[] = "GZip";
// How many pages this thread is writing while others wait for them.
thread_local int g_nWritingForOthers = 0;
}  // namespace

bool CPageCache::Usable(const CWebBuffer* pPage) const {
    return CLock::InReadOnlyHold() && pPage->GetLength() == 0;
}

bool CPageCache::IsGzipWord(const char* szResult) { return strcasecmp(szResult, kGzipAnswer) == 0; }

bool CPageCache::Serve(const std::string& sKey, CWebBuffer* pPage, const char** pszResult, CWriter* pWriter) {
    KeptAnswerPtr pBytes;
    bool bGzip = false;
    uint64_t nNow;
    {
        CAnswerMap dropped;  // freed after the mutex is let go
        std::lock_guard<std::mutex> guard(m_mutex);
        nNow = CLock::MeetChangeCount();
        if (m_nStamp != nNow || KeptBytes() > m_nMaxBytes) {
            dropped = TakeKept();
        } else if (auto it = m_mapAnswers.find(sKey); it != m_mapAnswers.end()) {
            pBytes = it->second.pBytes;
            bGzip = it->second.bGzip;
        }
    }
    if (!pBytes && pWriter) pBytes = WaitForWriter(sKey, nNow, pWriter, &bGzip);
    if (!pBytes) return false;
    *pszResult = bGzip ? kGzipAnswer : nullptr;
    pPage->Show(std::move(pBytes));
    return true;
}

KeptAnswerPtr CPageCache::WaitForWriter(const std::string& sKey, uint64_t nNow, CWriter* pWriter, bool* pbGzip) {
    // A request writing a page for others waits for no other writer (a
    // page written inside another's writing, which nothing does today,
    // could otherwise wait in a circle).
    if (g_nWritingForOthers > 0) return nullptr;
    bool bNeededExclusive = false;
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        auto it = m_mapWriting.find(sKey);
        if (it == m_mapWriting.end()) {
            auto pWriting = std::make_shared<SWriting>();
            pWriting->nStamp = nNow;
            m_mapWriting.emplace(sKey, pWriting);
            pWriter->m_pKey = &sKey;
            pWriter->m_pWriting = std::move(pWriting);
            ++g_nWritingForOthers;
            return nullptr;
        }
        // One written at another count is no answer here: write alone.
        if (it->second->nStamp != nNow) return nullptr;
        const std::shared_ptr<SWriting> pWriting = it->second;
        ++m_nWaiting;
        m_written.wait(guard, [&] { return pWriting->bEnded; });
        --m_nWaiting;
        if (pWriting->pBytes) {
            *pbGzip = pWriting->bGzip;
            return pWriting->pBytes;
        }
        bNeededExclusive = pWriting->bNeededExclusive;
    }
    // The writer found the page needs the lock alone: so does this one.
    // Else it ended without an answer to share: this one writes its own.
    if (bNeededExclusive) CLock::RequireExclusive();
    return nullptr;
}

CPageCache::CWriter::~CWriter() {
    if (!m_pWriting) return;
    --g_nWritingForOthers;
    {
        std::lock_guard<std::mutex> guard(m_cache.m_mutex);
        m_pWriting->bEnded = true;
        m_cache.m_mapWriting.erase(*m_pKey);
    }
    m_cache.m_written.notify_all();
}

void CPageCache::Store(const std::string& sKey, CWebBuffer* pPage, bool bGzip, CWriter& writer) {
    const size_t nSize = static_cast<size_t>(pPage->GetLength());
    const bool bFits = nSize <= m_nMaxBytes;
    if (!bFits && !writer.m_pWriting) return;
    KeptAnswerPtr pBytes = pPage->Keep();
    CAnswerMap dropped;  // freed after the mutex is let go
    KeptAnswerPtr pReplaced;
    std::lock_guard<std::mutex> guard(m_mutex);
    if (writer.m_pWriting) {
        // Its waiters share the bytes, also when the cache does not keep them.
        writer.m_pWriting->pBytes = pBytes;
        writer.m_pWriting->bGzip = bGzip;
    }
    if (!bFits) return;
    const uint64_t nNow = CLock::MeetChangeCount();
    if (m_nStamp != nNow) {
        dropped = TakeKept();
        m_nStamp = nNow;
    }
    if (KeptBytes() + nSize > m_nMaxBytes || m_mapAnswers.size() >= kMaxAnswers) {
        dropped = TakeKept();  // full (a moved count emptied it already above)
        m_nStamp = nNow;
    }
    SAnswer& answer = m_mapAnswers[sKey];
    if (answer.pBytes) m_nBytes -= static_cast<size_t>(answer.pBytes->GetLength());
    pReplaced = std::move(answer.pBytes);
    // A fresh answer, which no other request compresses yet: the count
    // waits for no compression.
    pBytes->CountGzipIn(m_pGzipBytes);
    answer.pBytes = std::move(pBytes);
    answer.bGzip = bGzip;
    m_nBytes += nSize;
}

void CPageCache::Clear() {
    CAnswerMap dropped;
    std::lock_guard<std::mutex> guard(m_mutex);
    dropped = TakeKept();
}

CPageCache::CAnswerMap CPageCache::TakeKept() {
    // After dropping many kept bytes the allocator would hold on to them;
    // they go back to the system soon, off every request's path.
    if (KeptBytes() >= kTrimAfterBytes) ReturnFreeMemorySoon();
    CAnswerMap taken;
    taken.swap(m_mapAnswers);
    m_nBytes = 0;
    m_pGzipBytes = std::make_shared<std::atomic<size_t>>(0);
    return taken;
}

CPageCache& GetPageCache() {
    static CPageCache cache;
    return cache;
}

std::string PageCacheKey(const char* szPage, const CWebParams* pArgs, const CDatabase* pMeet,
                         const char* szExtra) {
    // Parts are joined with NUL characters, which no argument holds.
    std::string sKey = szPage;
    sKey += '\0';
    sKey += std::to_string(reinterpret_cast<uintptr_t>(pMeet));
    sKey += '\0';
    sKey += szExtra;
    for (int i = 0; pArgs && i < pArgs->GetCount(); ++i) {
        sKey += '\0';
        sKey += pArgs->GetName(i);
        sKey += '\0';
        sKey += pArgs->GetValue(i);
    }
    return sKey;
}
