// zlib::CGZip: a gzip file opened for writing or reading through zlib's gz
// calls; and GzipInMemory, the same gzip stream made in memory, with which
// the web server compresses its answers.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <string>

namespace zlib {

// Compresses nLength bytes into sOut as one gzip stream, byte for byte what
// CGZip writes to a file for them at its default level and strategy.  False
// (sOut empty) when zlib fails or memory runs out.
bool GzipInMemory(const void* pData, size_t nLength, std::string& sOut);

// The operations every compressed-file class offers.
class CZipper {
public:
    enum { kClosed = 0, kWrite = 1, kRead = 2 };

    virtual ~CZipper() = default;
    virtual bool SetMode(int nMode) {
        m_nMode = nMode;
        return true;
    }
    virtual bool Close() = 0;
    virtual bool IsOpen() = 0;
    virtual bool WriteBuffer(const void* pData, int nLength) = 0;
    virtual bool WriteString(const char* szText) = 0;
    virtual int ReadInto(void* pBuffer, int nLength) = 0;
    // Reads the whole content into a new block that the caller frees.
    virtual bool ReadBuffer(void*& pData, int& nLength) = 0;
    virtual void UpdateParams() = 0;

protected:
    int m_nMode = kClosed;
    int m_nLevel = Z_DEFAULT_COMPRESSION;
    int m_nStrategy = Z_DEFAULT_STRATEGY;
};

class CGZip : public CZipper {
public:
    CGZip() = default;
    CGZip(const CGZip&) = delete;
    CGZip& operator=(const CGZip&) = delete;
    ~CGZip() override;

    // Opens szPath for writing (kWrite) or reading (kRead).  Fails when a
    // file is already open, leaving that one open.
    bool Open(const char* szPath, int nMode);

    bool Close() override;
    bool IsOpen() override { return m_pFile != nullptr; }
    bool WriteBuffer(const void* pData, int nLength) override;
    bool WriteString(const char* szText) override;
    int ReadInto(void* pBuffer, int nLength) override;
    bool ReadBuffer(void*& pData, int& nLength) override;
    void UpdateParams() override;

private:
    gzFile m_pFile = nullptr;
    long m_nFileLength = 0;
};

}  // namespace zlib
