// CFileStream: the open meet file as every Serialize sees it.  A thin,
// non-owning wrapper over a FILE* that reads and writes little-endian
// integers and raw images, remembers the first short read or write, counts
// the bytes left to read, and carries the file version and the meet's
// round-id counter down to the record serialisers.  A writing stream can
// also collect its bytes in memory, so a save can serialise the meet under
// the meet lock and write the file after releasing it; and a loading stream
// can read a file descriptor through a buffer of its own, a large block at a
// time, so that each field read is a copy rather than a call into stdio.
//
// Serialize functions keep the shape (CFileStream*, bool bLoad, CLock*) and
// return 1 on success, 0 on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

class CFileStream {
public:
    // The format version written by this program (stored in the file: never
    // change without a new loader gate).
    static constexpr int kWriteVersion = 12;

    // Wraps an open file; the caller keeps ownership and closes it.  For
    // loading, the bytes left are measured from the current position to the
    // end of the file (unknown for a stream that cannot seek).  A writing
    // stream uses kWriteVersion; a loading stream starts with it too until
    // the loader sets the version read from the header.
    CFileStream(FILE* pFile, bool bLoad);
    // A writing stream that appends every byte to *psMemory (not owned)
    // instead of a file; GetFile() is then null.
    explicit CFileStream(std::string* psMemory);
    // A loading stream that reads the open descriptor nFd (not owned) from
    // its current position to the end the file had when the stream was made
    // (unknown for a descriptor that cannot seek).  GetFile() is null.
    explicit CFileStream(int nFd);

    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;

    bool IsLoading() const { return m_bLoad; }
    FILE* GetFile() const { return m_pFile; }

    int GetVersion() const { return m_nVersion; }
    void SetVersion(int nVersion) { m_nVersion = nVersion; }

    // The meet's round-id counter (null when none was given).
    int* GetRoundCounter() const { return m_pRoundCounter; }
    void SetRoundCounter(int* pCounter) { m_pRoundCounter = pCounter; }

    // False once any read or write came up short (or the file is null).
    bool IsOk() const { return !m_bFailed; }
    bool Failed() const { return m_bFailed; }

    // Bytes between the read position and the end of the file; UINT64_MAX
    // when that cannot be known.
    uint64_t BytesLeft() const {
        if (m_nLeft == UINT64_MAX) return UINT64_MAX;
        return m_nLeft + static_cast<uint64_t>(m_pReadEnd - m_pReadAt);
    }

    // All-or-nothing transfers: false (and the stream failed) on a short
    // read or write.  After a failure every later call fails at once.  The
    // buffered bytes of a descriptor and the writes to memory take the
    // inline paths.
    bool Read(void* pData, size_t nBytes) {
        if (!m_bFailed && nBytes <= static_cast<size_t>(m_pReadEnd - m_pReadAt)) {
            if (nBytes > 0) std::memcpy(pData, m_pReadAt, nBytes);
            m_pReadAt += nBytes;
            return true;
        }
        return ReadSlow(pData, nBytes);
    }
    bool Write(const void* pData, size_t nBytes) {
        if (m_psMemory != nullptr && !m_bFailed) {
            if (nBytes > m_psMemory->capacity() - m_psMemory->size()) GrowMemory(nBytes);
            m_psMemory->append(static_cast<const char*>(pData), nBytes);
            return true;
        }
        return WriteSlow(pData, nBytes);
    }
    bool ReadUInt32(uint32_t& n) {
        unsigned char b[4];
        if (!Read(b, 4)) return false;
        n = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
            static_cast<uint32_t>(b[3]) << 24;
        return true;
    }
    bool WriteUInt32(uint32_t n) {
        const unsigned char b[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                    static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
        return Write(b, 4);
    }
    bool ReadInt32(int32_t& n) {
        uint32_t u = 0;
        if (!ReadUInt32(u)) return false;
        n = static_cast<int32_t>(u);
        return true;
    }
    bool WriteInt32(int32_t n) { return WriteUInt32(static_cast<uint32_t>(n)); }

    // Reads or writes a 32-bit integer as the load flag says.
    bool TransferInt32(int32_t& n) { return m_bLoad ? ReadInt32(n) : WriteInt32(n); }
    // Reads or writes raw bytes as the load flag says.
    bool Transfer(void* pData, size_t nBytes) { return m_bLoad ? Read(pData, nBytes) : Write(pData, nBytes); }

    // Skips bytes while loading (counts as a read).
    bool Skip(size_t nBytes);

private:
    bool ReadSlow(void* pData, size_t nBytes);
    bool ReadDescriptor(void* pData, size_t nBytes);
    bool WriteSlow(const void* pData, size_t nBytes);
    // Makes room in the memory written to for nBytes more, doubling it; a
    // block of tens of megabytes asks for huge pages before it is touched.
    void GrowMemory(size_t nBytes);

    static constexpr size_t kBufferSize = 128 * 1024;

    FILE* m_pFile;
    std::string* m_psMemory = nullptr;
    int m_nFd = -1;
    std::unique_ptr<unsigned char[]> m_pBuffer;  // a descriptor's bytes read ahead
    const unsigned char* m_pReadAt = nullptr;    // the unread part of m_pBuffer
    const unsigned char* m_pReadEnd = nullptr;
    bool m_bLoad;
    bool m_bFailed = false;
    int m_nVersion = kWriteVersion;
    int* m_pRoundCounter = nullptr;
    uint64_t m_nLeft = UINT64_MAX;  // not counting the bytes in m_pBuffer
};

// A temporary file for tests and in-memory round trips: write through
// Get(), then Bytes() returns everything written; or build it from bytes
// and read them back from the start.
class CTempFile {
public:
    CTempFile();
    explicit CTempFile(std::string_view bytes);
    ~CTempFile();
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    FILE* Get() const { return m_pFile; }
    // The whole file's contents; the position moves back to the start.
    std::string Bytes();

private:
    FILE* m_pFile;
};
