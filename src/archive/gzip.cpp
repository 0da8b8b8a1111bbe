// zlib::CGZip over gzopen/gzwrite/gzread.
#include "archive/gzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace zlib {

bool GzipInMemory(const void* pData, size_t nLength, std::string& sOut) {
    sOut.clear();
    z_stream stream = {};
    // Window bits 15 + 16: a gzip header and trailer around the deflate
    // data, as gzopen writes them (no name, no time).
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    bool bOk = true;
    // Growing sOut can throw, so bad_alloc is caught here: the function then answers false, and
    // deflateEnd below still frees what deflateInit2 took.
    try {
        // Room for what a page of text usually compresses to; deflate is
        // given more whenever it fills it.
        sOut.resize(std::min<size_t>(deflateBound(&stream, static_cast<uLong>(nLength)), nLength / 4 + 4096));
        const Bytef* pIn = static_cast<const Bytef*>(pData);
        size_t nInLeft = nLength;
        size_t nOut = 0;
        int nResult = Z_OK;
        while (nResult != Z_STREAM_END) {
            // A full buffer doubles, so a first guess that was too small costs only more passes.
            // For 100000 bytes of input the guess is 25000 + 4096 = 29096 bytes; the next size
            // would be 58192.
            if (nOut == sOut.size()) sOut.resize(sOut.size() * 2);
            // zlib counts in 32 bits: at most 1 GB in and out at a time.
            constexpr size_t kMostAtOnce = size_t{1} << 30;
            const size_t nIn = std::min(nInLeft, kMostAtOnce);
            stream.next_in = const_cast<Bytef*>(pIn);
            stream.avail_in = static_cast<uInt>(nIn);
            stream.next_out = reinterpret_cast<Bytef*>(&sOut[nOut]);
            stream.avail_out = static_cast<uInt>(std::min(sOut.size() - nOut, kMostAtOnce));
            const uInt nOutRoom = stream.avail_out;
            // Z_FINISH may be given only when this piece is all that is left, since it ends the
            // stream. With more than 1 GB left, the piece goes in with Z_NO_FLUSH and the loop
            // comes round for the rest.
            nResult = deflate(&stream, nIn == nInLeft ? Z_FINISH : Z_NO_FLUSH);
            // Z_BUF_ERROR only says that this call could make no progress; the next pass offers
            // more room, so it is no failure.
            if (nResult != Z_OK && nResult != Z_STREAM_END && nResult != Z_BUF_ERROR) {
                bOk = false;
                break;
            }
            // deflate may stop before the end of the piece when the output is full. Only what it
            // took is counted, and the rest is offered again.
            const size_t nTaken = nIn - stream.avail_in;
            pIn += nTaken;
            nInLeft -= nTaken;
            nOut += nOutRoom - stream.avail_out;
        }
        sOut.resize(bOk ? nOut : 0);
        sOut.shrink_to_fit();  // it may be kept long: no room unused
    } catch (const std::bad_alloc&) {
        sOut.clear();
        bOk = false;
    }
    deflateEnd(&stream);
    return bOk;
}

CGZip::~CGZip() { Close(); }

bool CGZip::Open(const char* szPath, int nMode) {
    if (IsOpen() || szPath == nullptr) return false;
    gzFile pFile = nullptr;
    if (nMode == kWrite) {
        // "e": close-on-exec, so a program started later does not inherit it.
        pFile = gzopen(szPath, "wbe");
        if (pFile != nullptr) {
            m_pFile = pFile;
            m_nMode = nMode;
            // The handle and mode are set before this call because UpdateParams does nothing
            // unless the file is open for writing.
            UpdateParams();
        }
    } else if (nMode == kRead) {
        if (access(szPath, W_OK) == 0) {
            int fd = open(szPath, O_RDONLY | O_CLOEXEC);
            // This descriptor serves only to learn the compressed size, which ReadBuffer needs for
            // its piece size; gzopen then opens the file afresh.
            if (fd >= 0) {
                struct stat st;
                m_nFileLength = fstat(fd, &st) == 0 ? static_cast<long>(st.st_size) : 0;
                close(fd);
                pFile = gzopen(szPath, "rbe");
            }
        }
    }
    if (pFile == nullptr) {
        m_nMode = kClosed;
        m_nFileLength = 0;
        return false;
    }
    m_pFile = pFile;
    m_nMode = nMode;
    return true;
}

// The handle is gone after this call whatever the answer. When writing, gzclose puts out the data
// still buffered, so its result must be checked to know that the file is complete.
bool CGZip::Close() {
    if (m_pFile == nullptr) return false;
    int nResult = gzclose(m_pFile);
    m_pFile = nullptr;
    return nResult == Z_OK;
}

bool CGZip::WriteBuffer(const void* pData, int nLength) {
    if (!IsOpen() || m_nMode != kWrite || nLength < 0) return false;
    if (nLength == 0) return true;
    // gzwrite answers 0 on an error, which cannot equal the positive length here. True means that
    // zlib took the bytes, which may still be in its buffer.
    return gzwrite(m_pFile, pData, static_cast<unsigned>(nLength)) == nLength;
}

bool CGZip::WriteString(const char* szText) {
    if (szText == nullptr) return false;
    return WriteBuffer(szText, static_cast<int>(strlen(szText)));
}

// Answers the number of bytes read, 0 at the end of the data or when the file is not open for
// reading, and -1 when gzread fails.
int CGZip::ReadInto(void* pBuffer, int nLength) {
    if (!IsOpen() || m_nMode != kRead || nLength <= 0) return 0;
    return gzread(m_pFile, pBuffer, static_cast<unsigned>(nLength));
}

// Reads from the current position to the end, so bytes already taken by ReadInto are not in the
// block. The block comes from malloc and must be released with free; on false, pData is null and
// nLength 0. Empty content also answers false.
bool CGZip::ReadBuffer(void*& pData, int& nLength) {
    pData = nullptr;
    nLength = 0;
    if (!IsOpen() || m_nMode != kRead || m_nFileLength <= 0) return false;
    // Pieces as large as the compressed file, joined at the end.
    int nPiece = m_nFileLength > (1 << 24) ? (1 << 24) : static_cast<int>(m_nFileLength);
    std::vector<std::vector<char>> aPieces;
    long nTotal = 0;
    for (;;) {
        std::vector<char> piece(nPiece);
        // A compressed size of 1000 with 4500 bytes of content gives four pieces of 1000, one of
        // 500, and then the 0 that ends the loop.
        int n = gzread(m_pFile, piece.data(), static_cast<unsigned>(nPiece));
        if (n < 0) return false;
        if (n == 0) break;
        piece.resize(n);
        nTotal += n;
        // The total must fit the int that nLength hands back.
        if (nTotal > 0x7fffffffL - 1) return false;
        aPieces.push_back(std::move(piece));
    }
    if (nTotal == 0) return false;
    char* pBlock = static_cast<char*>(malloc(nTotal));
    if (pBlock == nullptr) return false;
    long nAt = 0;
    for (const auto& piece : aPieces) {
        memcpy(pBlock + nAt, piece.data(), piece.size());
        nAt += static_cast<long>(piece.size());
    }
    pData = pBlock;
    nLength = static_cast<int>(nTotal);
    return true;
}

void CGZip::UpdateParams() {
    if (IsOpen() && m_nMode == kWrite) gzsetparams(m_pFile, m_nLevel, m_nStrategy);
}

}  // namespace zlib
