// Little-endian file stream for the meet file's serialisers.
#include "platform/filestream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>

#include "platform/memory.h"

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
    } else if (m_psMemory->empty()) {
        // Room reserved by the caller is not touched yet.
        AdviseLargeBlock(m_psMemory->data(), m_psMemory->capacity());
    }
}

void CFileStream::GrowMemory(size_t nBytes) {
    // A meet of tens of thousands of athletes is a file of 100 MB and more:
    // every fresh 4 KB page of a growing string faulted in alone, which
    // cost more than the serialising.
    std::string sGrown;
    sGrown.reserve(std::max(m_psMemory->size() + nBytes, 2 * m_psMemory->capacity()));
    AdviseLargeBlock(sGrown.data(), sGrown.capacity());
    sGrown.append(*m_psMemory);
    m_psMemory->swap(sGrown);
}

CFileStream::CFileStream(int nFd) : m_pFile(nullptr), m_bLoad(true) {
    if (nFd < 0) {
        m_bFailed = true;
        m_nLeft = 0;
        return;
    }
    m_nFd = nFd;
    m_pBuffer = std::make_unique_for_overwrite<unsigned char[]>(kBufferSize);
    m_pReadAt = m_pReadEnd = m_pBuffer.get();
    struct stat st {};
    const off_t nHere = lseek(nFd, 0, SEEK_CUR);
    if (nHere >= 0 && fstat(nFd, &st) == 0 && S_ISREG(st.st_mode))
        m_nLeft = st.st_size > nHere ? static_cast<uint64_t>(st.st_size - nHere) : 0;
}

bool CFileStream::ReadSlow(void* pData, size_t nBytes) {
    if (m_bFailed) return false;
    if (nBytes == 0) return true;
    if (m_nFd >= 0) return ReadDescriptor(pData, nBytes);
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

namespace {

// Reads exactly nBytes; false on an error or an end of file before them.
bool ReadFully(int fd, unsigned char* pData, size_t nBytes) {
    while (nBytes > 0) {
        const ssize_t n = read(fd, pData, nBytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        pData += n;
        nBytes -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Called when the buffer holds fewer than nBytes: hands out what it holds,
// then reads a large transfer straight into pData, or refills the buffer.
bool CFileStream::ReadDescriptor(void* pData, size_t nBytes) {
    const size_t nBuffered = static_cast<size_t>(m_pReadEnd - m_pReadAt);
    if (m_nLeft != UINT64_MAX && nBytes - nBuffered > m_nLeft) {
        m_bFailed = true;
        return false;
    }
    auto* pOut = static_cast<unsigned char*>(pData);
    if (nBuffered > 0) std::memcpy(pOut, m_pReadAt, nBuffered);
    pOut += nBuffered;
    nBytes -= nBuffered;
    m_pReadAt = m_pReadEnd = m_pBuffer.get();
    if (nBytes >= kBufferSize) {
        if (!ReadFully(m_nFd, pOut, nBytes)) {
            m_bFailed = true;
            return false;
        }
        if (m_nLeft != UINT64_MAX) m_nLeft -= nBytes;
        return true;
    }
    if (m_nLeft != UINT64_MAX) {
        const size_t nFill = m_nLeft < kBufferSize ? static_cast<size_t>(m_nLeft) : kBufferSize;
        if (!ReadFully(m_nFd, m_pBuffer.get(), nFill)) {
            m_bFailed = true;
            return false;
        }
        m_nLeft -= nFill;
        m_pReadEnd = m_pBuffer.get() + nFill;
    } else {
        // The size is unknown: read until the buffer holds enough or the
        // descriptor ends.
        size_t nFill = 0;
        while (nFill < nBytes) {
            const ssize_t n = read(m_nFd, m_pBuffer.get() + nFill, kBufferSize - nFill);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            nFill += static_cast<size_t>(n);
        }
        m_pReadEnd = m_pBuffer.get() + nFill;
        if (nFill < nBytes) {
            m_bFailed = true;
            return false;
        }
    }
    std::memcpy(pOut, m_pReadAt, nBytes);
    m_pReadAt += nBytes;
    return true;
}

bool CFileStream::WriteSlow(const void* pData, size_t nBytes) {
    if (m_bFailed) return false;
    if (nBytes == 0) return true;
    if (!m_pFile) {  // a stream reading memory, or none
        m_bFailed = true;
        return false;
    }
    if (fwrite(pData, 1, nBytes, m_pFile) != nBytes) {
        m_bFailed = true;
        return false;
    }
    return true;
}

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
