// Note strings and message lists.
#include "core/notearray.h"

#include <cstring>

// Holds a text as a vector of characters with its closing zero, or as an empty vector for null or
// "" input. Both constructors go through assignment, and text assignment through SetText, which
// decides what is stored. Serialize keeps loaded bytes as they are, so a note may lack the zero;
// both GetString forms add their own and GetText stops at the vector's end.
CNoteArray::CNoteArray(const char* szText) { *this = szText; }

CNoteArray::CNoteArray(const CNoteArray& other) { *this = other; }

CNoteArray& CNoteArray::operator=(const char* szText) {
    SetText(szText, nullptr);
    return *this;
}

void CNoteArray::SetText(const char* szText, CLock* pLock) {
    CListLock lock(pLock);
    m_aChars.clear();
    // The + 1 stores the terminator too: "abc" gives a size of 4.
    if (szText && *szText) m_aChars.assign(szText, szText + strlen(szText) + 1);
}

CNoteArray& CNoteArray::operator=(const CNoteArray& other) {
    CListLock lock(nullptr);
    if (this != &other) m_aChars = other.m_aChars;
    return *this;
}

char* CNoteArray::GetString(CLock* pLock, char* pBuffer) const {
    CLock lock(pLock, -1);
    if (!pBuffer) pBuffer = new char[m_aChars.size() + 1];
    if (!m_aChars.empty()) memcpy(pBuffer, m_aChars.data(), m_aChars.size());
    pBuffer[m_aChars.size()] = 0;
    return pBuffer;
}

char* CNoteArray::GetString(CLock* pLock, char* pBuffer, size_t nBufferSize) const {
    CLock lock(pLock, -1);
    if (!pBuffer || nBufferSize == 0) return pBuffer;
    // "ABC" is stored as 4 characters, so a buffer of 3 gets n = 2 and holds A, B, 0. The return
    // above keeps nBufferSize - 1 from wrapping around at 0.
    size_t n = m_aChars.size() < nBufferSize - 1 ? m_aChars.size() : nBufferSize - 1;
    if (n) memcpy(pBuffer, m_aChars.data(), n);
    pBuffer[n] = 0;
    return pBuffer;
}

std::string CNoteArray::GetText(CLock* pLock) const {
    CLock lock(pLock, -1);
    size_t n = 0;
    while (n < m_aChars.size() && m_aChars[n]) ++n;
    return std::string(m_aChars.data(), n);
}

bool CNoteArray::operator==(const CNoteArray& other) const { return m_aChars == other.m_aChars; }

bool CNoteArray::operator<(const CNoteArray& other) const {
    if (m_aChars.empty()) return false;  // empty sorts after everything
    if (other.m_aChars.empty()) return true;
    size_t n = m_aChars.size() < other.m_aChars.size() ? m_aChars.size() : other.m_aChars.size();
    for (size_t i = 0; i < n; ++i) {
        // Byte 0xE9 counts as -23 here, so it sorts before 'A' (65) and even before a terminator.
        signed char a = static_cast<signed char>(m_aChars[i]);
        signed char b = static_cast<signed char>(other.m_aChars[i]);
        if (a != b) return a < b;
    }
    // One is a prefix of the other (only for notes without a terminator):
    // the shorter goes first.
    return m_aChars.size() < other.m_aChars.size();
}

int CNoteArray::Serialize(CFileStream* pFile, bool bLoad, CLock* pLock) {
    CLock lock(pLock, -1);
    if (!pFile) return 0;
    if (!bLoad) {
        if (!pFile->WriteInt32(kFileVersion) || !pFile->WriteInt32(GetSize())) return 0;
        if (!m_aChars.empty() && !pFile->Write(m_aChars.data(), m_aChars.size())) return 0;
        return 1;
    }
    // Emptied before the header is read, so a load that fails from here on leaves an empty note,
    // not the old text.
    m_aChars.clear();
    int32_t nVersion = 0;
    int32_t nCount = 0;
    if (!pFile->ReadInt32(nVersion) || nVersion != kFileVersion) return 0;
    if (!pFile->ReadInt32(nCount) || nCount < 0) return 0;
    // Tested before the resize, so a damaged count cannot cause a huge allocation.
    if (static_cast<uint64_t>(nCount) > pFile->BytesLeft()) return 0;
    m_aChars.resize(static_cast<size_t>(nCount));
    if (nCount > 0 && !pFile->Read(m_aChars.data(), m_aChars.size())) {
        m_aChars.clear();
        return 0;
    }
    return 1;
}
