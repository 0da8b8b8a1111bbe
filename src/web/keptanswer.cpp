// CKeptAnswer: a finished answer's bytes, shared read-only; see keptanswer.h.
#include "web/keptanswer.h"

#include <cstdlib>

#include "archive/gzip.h"
#include "web/pageblocks.h"

// Compresses the text at most once, since GetGzip remembers the result or the failure under
// m_gzipMutex, and gives the block back for reuse at the end.
CKeptAnswer::~CKeptAnswer() { GiveBackPageBlock(m_pBlock, m_nBlockBytes); }

int CKeptAnswer::GetTextBytes() const {
    int n = m_nLength;
    while (n > 0 && m_pBlock[n - 1] == '\0') n--;
    return n;
}

const std::string* CKeptAnswer::GetGzip() const {
    std::lock_guard<std::mutex> guard(m_gzipMutex);
    if (m_pGzip == nullptr && !m_bGzipFailed) {
        auto pGzip = std::make_unique<std::string>();
        if (zlib::GzipInMemory(m_pBlock, static_cast<size_t>(GetTextBytes()), *pGzip)) {
            // A form made before a counter was set is added by CountGzipIn instead, so the size is
            // counted whichever comes first.
            if (m_pGzipCount) *m_pGzipCount += pGzip->size();
            m_pGzip = std::move(pGzip);
        } else {
            m_bGzipFailed = true;
        }
    }
    return m_pGzip.get();
}

void CKeptAnswer::CountGzipIn(std::shared_ptr<std::atomic<size_t>> pCount) const {
    std::lock_guard<std::mutex> guard(m_gzipMutex);
    if (m_pGzip && pCount) *pCount += m_pGzip->size();
    m_pGzipCount = std::move(pCount);
}
