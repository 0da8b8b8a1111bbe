// CWebBuffer: power-of-two growth, printf-style appends and in-place replace.
#include "web/webbuffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/memory.h"
#include "web/pageblocks.h"

namespace {

// The largest capacity a buffer may reach; int lengths stay well inside it.
constexpr int kMaxCapacity = 1 << 30;
// A block handed over to a kept answer gives back its unused end when that
// is at least this long.
constexpr int kLeastUnused = 4096;

}  // namespace

CWebBuffer::CWebBuffer(const char* szText) {
    if (szText == nullptr) return;
    int n = static_cast<int>(strlen(szText));
    Reserve(n);
    memcpy(m_pData, szText, n + 1);
    m_nLength = n + 1;
}

CWebBuffer::CWebBuffer(const CWebBuffer& other) {
    if (other.m_pKept) {
        m_pKept = other.m_pKept;
        m_nLength = other.m_nLength;
        return;
    }
    if (other.m_pData == nullptr) return;
    Reserve(other.m_nLength);
    if (other.m_nLength > 0) memcpy(m_pData, other.m_pData, other.m_nLength);
    m_nLength = other.m_nLength;
}

CWebBuffer& CWebBuffer::operator=(const CWebBuffer& other) {
    if (this == &other) return *this;
    Clear(true);
    if (other.m_pKept) {
        m_pKept = other.m_pKept;
        m_nLength = other.m_nLength;
        return *this;
    }
    if (other.m_pData == nullptr) return *this;
    m_pData = static_cast<char*>(malloc(other.m_nCapacity));
    if (m_pData == nullptr) throw std::bad_alloc();
    memcpy(m_pData, other.m_pData, other.m_nCapacity);
    m_nCapacity = other.m_nCapacity;
    m_nLength = other.m_nLength;
    return *this;
}

CWebBuffer::~CWebBuffer() { Clear(true); }

void CWebBuffer::Clear(bool bFree) {
    m_nLength = 0;
    m_pKept.reset();
    m_bKeptIsCopy = false;
    if (bFree) {
        GiveBackPageBlock(m_pData, m_nCapacity);
        m_pData = nullptr;
        m_nCapacity = 0;
    }
}

KeptAnswerPtr CWebBuffer::Keep() {
    if (m_pKept) return m_pKept;
    if (m_pData != nullptr && m_nCapacity >= kLeastKeptPageBlock && !HavePageBlock(m_nLength + 1)) {
        // One byte over, as a handed-over block has: a page of the same
        // length can take the block again.
        char* pCopy = static_cast<char*>(malloc(static_cast<size_t>(m_nLength) + 1));
        if (pCopy == nullptr) throw std::bad_alloc();
        memcpy(pCopy, m_pData, static_cast<size_t>(m_nLength));
        pCopy[m_nLength] = '\0';
        m_pKept = std::make_shared<const CKeptAnswer>(pCopy, m_nLength, m_nLength + 1);
        m_bKeptIsCopy = true;
        return m_pKept;
    }
    if (m_pData != nullptr && m_nCapacity - m_nLength > kLeastUnused) {
        // The unused end goes back to the allocator (a large block shrinks
        // where it lies); a failed shrink keeps the whole block.
        if (char* pData = static_cast<char*>(realloc(m_pData, static_cast<size_t>(m_nLength) + 1))) {
            m_pData = pData;
            m_nCapacity = m_nLength + 1;
        }
    }
    m_pKept = std::make_shared<const CKeptAnswer>(m_pData, m_nLength, m_nCapacity);
    m_pData = nullptr;
    m_nCapacity = 0;
    return m_pKept;
}

void CWebBuffer::Show(KeptAnswerPtr pKept) {
    m_pKept = std::move(pKept);
    m_bKeptIsCopy = false;
    m_nLength = m_pKept ? m_pKept->GetLength() : 0;
}

void CWebBuffer::Own() {
    if (m_bKeptIsCopy) {
        // The bytes are the buffer's own already.
        m_pKept.reset();
        m_bKeptIsCopy = false;
        return;
    }
    // The buffer's own block (kept for reuse while it showed the answer)
    // takes the bytes; should growing it fail, the answer stays shown.
    if (m_nLength > 0) {
        Grow(m_nLength);
        memcpy(m_pData, m_pKept->GetData(), static_cast<size_t>(m_nLength));
    }
    m_pKept.reset();
}

void CWebBuffer::Reserve(int n) {
    if (m_pKept) Own();
    Grow(n);
}

void CWebBuffer::Grow(int n) {
    if (n < 0) n = 0;
    if (n >= kMaxCapacity) throw std::bad_alloc();
    int nCapacity = m_nCapacity > 0 ? m_nCapacity : 2;
    while (n >= nCapacity) nCapacity *= 2;
    if (nCapacity == m_nCapacity) return;
    if (m_pData == nullptr && nCapacity >= kLeastKeptPageBlock) {
        // A large block a kept answer let go is already in memory.
        int nBytes = 0;
        if (char* pData = TakePageBlock(n + 1, &nBytes)) {
            memset(pData, 0, static_cast<size_t>(nBytes));
            m_pData = pData;
            m_nCapacity = nBytes;
            return;
        }
    }
    // realloc keeps the bytes; a large block grows where it lies (its pages
    // are not copied and touched again), which matters for pages of many MB.
    char* pData = static_cast<char*>(realloc(m_pData, nCapacity));
    if (pData == nullptr) throw std::bad_alloc();  // the old block is still ours
    AdviseLargeBlock(pData, static_cast<size_t>(nCapacity));
    memset(pData + m_nCapacity, 0, nCapacity - m_nCapacity);
    m_pData = pData;
    m_nCapacity = nCapacity;
}

char& CWebBuffer::GetAt(int i) {
    if (i < 0) {
        fprintf(stderr, "CWebBuffer::GetAt: negative index %d\n", i);
        abort();
    }
    Reserve(i);
    if (i >= m_nLength) m_nLength = i + 1;
    return m_pData[i];
}

void CWebBuffer::RemoveAt(int i) {
    if (i < 0 || i >= m_nLength) return;
    if (m_pKept) Own();
    memmove(m_pData + i, m_pData + i + 1, m_nLength - i - 1);
    m_nLength--;
}

void CWebBuffer::AppendChar(char c) { GetAt(m_nLength) = c; }

void CWebBuffer::Append(const char* pText, int n) {
    if (m_pKept) Own();
    if (m_nLength == 0) GetAt(0) = '\0';
    if (n <= 0) return;
    Reserve(m_nLength + n);
    memcpy(m_pData + m_nLength - 1, pText, static_cast<size_t>(n));
    m_nLength += n;
    m_pData[m_nLength - 1] = '\0';
}

int CWebBuffer::Printf(const char* szFormat, ...) {
    va_list args;
    va_start(args, szFormat);
    int n = VPrintf(szFormat, args);
    va_end(args);
    return n;
}

int CWebBuffer::VPrintf(const char* szFormat, va_list args) {
    if (m_pKept) Own();
    if (m_nLength == 0) GetAt(0) = '\0';
    // Formats straight into the room there is from the terminator on; only
    // a text that does not fit grows the buffer and is formatted again.
    const int nRoom = m_nCapacity - m_nLength + 1;
    va_list first;
    va_copy(first, args);
    int n = vsnprintf(m_pData + m_nLength - 1, nRoom, szFormat, first);
    va_end(first);
    if (n <= 0) {
        m_pData[m_nLength - 1] = '\0';
        return 0;
    }
    if (n >= nRoom) {
        Reserve(m_nLength + n - 1);
        vsnprintf(m_pData + m_nLength - 1, n + 1, szFormat, args);
    }
    m_nLength += n;
    return n;
}

void CWebBuffer::Replace(const char* szFind, const char* szReplace) {
    if (m_nLength == 0 || szFind == nullptr || *szFind == '\0' || szReplace == nullptr) return;
    // A find text inside its replacement would be found again for ever.
    if (strstr(szReplace, szFind) != nullptr) return;
    if (m_pKept) Own();
    int nFind = static_cast<int>(strlen(szFind));
    int nReplace = static_cast<int>(strlen(szReplace));
    int d = nReplace - nFind;
    // The text runs up to its terminator, at most to the length.
    for (;;) {
        if (memchr(m_pData, '\0', m_nLength) == nullptr) return;
        char* pMatch = strstr(m_pData, szFind);
        if (pMatch == nullptr) return;
        int nAt = static_cast<int>(pMatch - m_pData);
        int nTail = static_cast<int>(strlen(pMatch + nFind)) + 1;  // terminator included
        Reserve(m_nLength + d);
        pMatch = m_pData + nAt;
        memmove(pMatch + nReplace, pMatch + nFind, nTail);
        memcpy(pMatch, szReplace, nReplace);
        m_nLength += d;
    }
}
