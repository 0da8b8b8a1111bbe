// CKeptAnswer: the bytes of a finished answer, kept read-only and shared by
// the page cache and every request that sends them, with their gzip form,
// made the first time a request asks for it.  A request that sends a kept
// answer holds it until the last byte is out, so the cache may drop it (the
// meet changed) while a slow reader still takes it in.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

class CKeptAnswer {
public:
    // Takes over pBlock (from malloc, nBlockBytes long, or null when nLength
    // is 0), which holds the nLength bytes of a page buffer: the text and its
    // terminator.  The block is given back for use again (web/pageblocks.h).
    CKeptAnswer(char* pBlock, int nLength, int nBlockBytes)
        : m_pBlock(pBlock), m_nLength(nLength), m_nBlockBytes(nBlockBytes) {}
    ~CKeptAnswer();
    CKeptAnswer(const CKeptAnswer&) = delete;
    CKeptAnswer& operator=(const CKeptAnswer&) = delete;

    const char* GetData() const { return m_pBlock; }
    int GetLength() const { return m_nLength; }
    // The bytes sent: the text without its trailing NULs.
    int GetTextBytes() const;
    // The text compressed as one gzip stream, made once; null when it
    // cannot be made.  Requests asking at the same time wait for the one
    // that makes it.
    const std::string* GetGzip() const;
    // From now on the size of the gzip form, once made, is added to
    // *pCount (the page cache counts what it keeps with it).
    void CountGzipIn(std::shared_ptr<std::atomic<size_t>> pCount) const;

private:
    char* m_pBlock;
    int m_nLength;
    int m_nBlockBytes;
    mutable std::mutex m_gzipMutex;
    mutable std::unique_ptr<const std::string> m_pGzip;  // set once, under the mutex
    mutable bool m_bGzipFailed = false;
    mutable std::shared_ptr<std::atomic<size_t>> m_pGzipCount;  // under the mutex
};

using KeptAnswerPtr = std::shared_ptr<const CKeptAnswer>;
