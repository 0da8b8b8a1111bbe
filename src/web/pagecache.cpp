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
}  // namespace

bool CPageCache::Usable(const CWebBuffer* pPage) const {
    return CLock::InReadOnlyHold() && pPage->GetLength() == 0;
}

bool CPageCache::IsGzipWord(const char* szResult) { return strcasecmp(szResult, kGzipAnswer) == 0; }

bool CPageCache::Serve(const std::string& sKey, CWebBuffer* pPage, const char** pszResult) {
    CAnswerMap dropped;  // freed after the mutex is let go
    KeptAnswerPtr pBytes;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_nStamp != CLock::MeetChangeCount() || KeptBytes() > m_nMaxBytes) {
            dropped = TakeKept();
            return false;
        }
        auto it = m_mapAnswers.find(sKey);
        if (it == m_mapAnswers.end()) return false;
        *pszResult = it->second.bGzip ? kGzipAnswer : nullptr;
        pBytes = it->second.pBytes;
    }
    pPage->Show(std::move(pBytes));
    return true;
}

void CPageCache::Store(const std::string& sKey, CWebBuffer* pPage, bool bGzip) {
    const size_t nSize = static_cast<size_t>(pPage->GetLength());
    if (nSize > m_nMaxBytes) return;
    KeptAnswerPtr pBytes = pPage->Keep();
    CAnswerMap dropped;  // freed after the mutex is let go
    KeptAnswerPtr pReplaced;
    std::lock_guard<std::mutex> guard(m_mutex);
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
