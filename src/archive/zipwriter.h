// Zip archive writer: builds a PKWARE zip archive from files on disk in one
// pass, entry after entry, and writes the central directory when closed.
// Entries are raw-deflated (method 8) or stored (method 0).  Callers use the
// C-style handle interface below; every call records its result code as the
// process-wide last result.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

using ZRESULT = uint32_t;

// Result codes.  Steps of 0x100 are system failures, steps of 0x10000 caller
// mistakes, steps of 0x1000000 internal faults.
constexpr ZRESULT ZR_OK = 0x00000000;
constexpr ZRESULT ZR_NODUPH = 0x00000100;
constexpr ZRESULT ZR_NOFILE = 0x00000200;
constexpr ZRESULT ZR_NOALLOC = 0x00000300;
constexpr ZRESULT ZR_WRITE = 0x00000400;
constexpr ZRESULT ZR_NOTFOUND = 0x00000500;
constexpr ZRESULT ZR_MORE = 0x00000600;
constexpr ZRESULT ZR_CORRUPT = 0x00000700;
constexpr ZRESULT ZR_READ = 0x00000800;
constexpr ZRESULT ZR_ARGS = 0x00010000;
constexpr ZRESULT ZR_NOTMMAP = 0x00020000;
constexpr ZRESULT ZR_MEMSIZE = 0x00030000;
constexpr ZRESULT ZR_FAILED = 0x00040000;
constexpr ZRESULT ZR_ENDED = 0x00050000;
constexpr ZRESULT ZR_MISSIZE = 0x00060000;
constexpr ZRESULT ZR_PARTIALUNZ = 0x00070000;
constexpr ZRESULT ZR_ZMODE = 0x00080000;
constexpr ZRESULT ZR_NOTINITED = 0x01000000;
constexpr ZRESULT ZR_SEEK = 0x02000000;
constexpr ZRESULT ZR_NOCHANGE = 0x04000000;
constexpr ZRESULT ZR_FLATE = 0x05000000;

// The writer's own text for a result code.
const char* ZipArchiveResultText(ZRESULT nCode);

// One entry as the central directory will describe it.
struct SZipEntry {
    uint16_t nMadeBy = 0;
    uint16_t nNeeded = 0;
    uint16_t nFlags = 0;
    uint16_t nMethod = 0;
    uint32_t nDosDateTime = 0;  // time in the low 16 bits, date in the high
    uint32_t nCrc = 0;
    uint32_t nCompressed = 0;
    uint32_t nUncompressed = 0;
    uint16_t nNameLen = 0;
    uint16_t nLocalExtraLen = 0;
    uint16_t nCentralExtraLen = 0;
    uint16_t nCommentLen = 0;
    uint16_t nDisk = 0;
    uint16_t nInternalAttr = 0;
    uint16_t nLocalFlags = 0;
    uint32_t nExternalAttr = 0;
    uint32_t nLocalOffset = 0;
    std::string sName;
    std::vector<unsigned char> aCentralExtra;
};

// One archive being written to a file.
class CZipWriter {
public:
    CZipWriter();
    ~CZipWriter();
    CZipWriter(const CZipWriter&) = delete;
    CZipWriter& operator=(const CZipWriter&) = delete;

    // Creates (or replaces) the archive file.
    ZRESULT Create(const char* szFileName);
    // Adds the file szSourceFile under szEntryName.
    ZRESULT AddFile(const char* szEntryName, const char* szSourceFile);
    // Writes the central directory and the end record and closes the file.
    ZRESULT Close();

private:
    struct SSource;

    ZRESULT Write(const void* pData, size_t nLen);
    ZRESULT WriteLocalHeader(const SZipEntry& entry, const unsigned char* pExtra);
    ZRESULT CopyStored(SSource& src, SZipEntry& entry);
    ZRESULT CopyDeflated(SSource& src, SZipEntry& entry);
    ZRESULT RewriteLocalHeader(const SZipEntry& entry);
    ZRESULT WriteCentralDirectory();

    int m_fd = -1;
    ZRESULT m_nError = ZR_OK;  // sticky: the first failure of the target
    uint64_t m_nWritten = 0;   // bytes written so far; the file position
    bool m_bCentralWritten = false;
    std::vector<SZipEntry> m_aEntries;
    z_stream m_zs{};
    bool m_bDeflateReady = false;
    std::vector<unsigned char> m_aIn;
    std::vector<unsigned char> m_aOut;
};

// Archive handle of the C-style interface.
struct SZipHandle {
    int nKind;  // kZipHandleWriting for an archive being written
    CZipWriter* pWriter;
};
using HZIP = SZipHandle*;
constexpr int kZipHandleWriting = 2;

// Creates the archive file; null (last result ZR_NOFILE) when it cannot be
// created.  Passwords are not supported: a non-null one is refused (ZR_ARGS).
HZIP ZipArchiveCreate(const char* szFileName, const char* szPassword);
// Adds one file as an entry.
ZRESULT ZipArchiveAddFile(HZIP hz, const char* szEntryName, const char* szSourceFile);
// Finishes the archive and frees the handle, whatever the result.
ZRESULT ZipArchiveClose(HZIP hz);
// The result of the last call of any of the above, in any thread.
ZRESULT ZipArchiveLastResult();
