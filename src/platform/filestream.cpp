// Little-endian file stream for the meet file's serialisers.
#include "platform/filestream.h"

#include <bit>

static_assert(std::endian::native == std::endian::little,
              "record images are stored as little-endian memory images");

CFileStream::CFileStream(FILE* pFile, bool bLoad) : m_pFile(pFile), m_bLoad(bLoad) {
    if (!m_pFile) {
        m_bFailed = true;
        m_nLeft = 0;
        return;
    }
    if (m_bLoad) {
        long nHere = ftell(m_pFile);
        if (nHere >= 0 && fseek(m_pFile, 0, SEEK_END) == 0) {
            long nEnd = ftell(m_pFile);
            if (nEnd >= nHere) m_nLeft = static_cast<uint64_t>(nEnd - nHere);
            fseek(m_pFile, nHere, SEEK_SET);
        }
    }
}

CFileStream::CFileStream(std::string* psMemory) : m_pFile(nullptr), m_psMemory(psMemory), m_bLoad(false) {
    if (!m_psMemory) {
        m_bFailed = true;
        m_nLeft = 0;
    }
}

bool CFileStream::Read(void* pData, size_t nBytes) {
    if (m_bFailed) return false;
    if (nBytes == 0) return true;
    if (!m_pFile) {  // a memory stream only writes
        m_bFailed = true;
        return false;
    }
    if (m_nLeft != UINT64_MAX && nBytes > m_nLeft) {
        m_bFailed = true;
        return false;
    }
    size_t nGot = fread(pData, 1, nBytes, m_pFile);
    if (m_nLeft != UINT64_MAX) m_nLeft -= nGot;
    if (nGot != nBytes) {
        m_bFailed = true;
        return false;
    }
    return true;
}

bool CFileStream::Write(const void* pData, size_t nBytes) {
    if (m_bFailed) return false;
    if (nBytes == 0) return true;
    if (m_psMemory) {
        m_psMemory->append(static_cast<const char*>(pData), nBytes);
        return true;
    }
    if (fwrite(pData, 1, nBytes, m_pFile) != nBytes) {
        m_bFailed = true;
        return false;
    }
    return true;
}

bool CFileStream::ReadUInt32(uint32_t& n) {
    unsigned char b[4];
    if (!Read(b, 4)) return false;
    n = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
        static_cast<uint32_t>(b[3]) << 24;
    return true;
}

bool CFileStream::WriteUInt32(uint32_t n) {
    unsigned char b[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                          static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    return Write(b, 4);
}

bool CFileStream::ReadInt32(int32_t& n) {
    uint32_t u = 0;
    if (!ReadUInt32(u)) return false;
    n = static_cast<int32_t>(u);
    return true;
}

bool CFileStream::WriteInt32(int32_t n) { return WriteUInt32(static_cast<uint32_t>(n)); }

bool CFileStream::Skip(size_t nBytes) {
    unsigned char buf[256];
    while (nBytes > 0) {
        size_t nChunk = nBytes < sizeof(buf) ? nBytes : sizeof(buf);
        if (!Read(buf, nChunk)) return false;
        nBytes -= nChunk;
    }
    return true;
}

CTempFile::CTempFile() : m_pFile(tmpfile()) {}

CTempFile::CTempFile(std::string_view bytes) : m_pFile(tmpfile()) {
    if (m_pFile) {
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), m_pFile);
        fflush(m_pFile);
        rewind(m_pFile);
    }
}

CTempFile::~CTempFile() {
    if (m_pFile) fclose(m_pFile);
}

std::string CTempFile::Bytes() {
    std::string s;
    if (!m_pFile) return s;
    fflush(m_pFile);
    rewind(m_pFile);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), m_pFile)) > 0) s.append(buf, n);
    rewind(m_pFile);
    return s;
}
