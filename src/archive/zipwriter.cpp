// Zip archive writer.  Layout of what is written (all numbers little-endian):
//
//   per entry:  local header (30 bytes + name + 17-byte timestamp extra)
//               entry data (raw Deflate stream or the file's bytes)
//   then:       one central header per entry (46 bytes + name + 9-byte extra)
//               end of central directory record (22 bytes)
//
// The local header is first written with flag 0x0008 and zero CRC, then
// rewritten in place with the final CRC, sizes and flags once the data is
// out, so no data descriptor follows the data.
#include "archive/zipwriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <strings.h>

namespace {

// Stored in the file: never change.
constexpr uint32_t kLocalSig = 0x04034B50;
// Put32 writes the low byte first, so this signature stands in the file as 50 4B 01 02.
constexpr uint32_t kCentralSig = 0x02014B50;
constexpr uint32_t kEndSig = 0x06054B50;
constexpr uint16_t kVersionMadeBy = 0x0B17;  // host 11, zip 2.3
constexpr uint16_t kVersionNeeded = 20;
constexpr uint16_t kFlagSizesFollow = 0x0008;
constexpr uint16_t kFlagMaxCompression = 0x0002;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kExtTimeTag = 0x5455;  // "UT"
constexpr uint8_t kExtTimeFlags = 7;      // modification, access, creation
constexpr size_t kLocalHeaderSize = 30;
// The 4 bytes of tag and length, 1 of flags and three times of 4 bytes each. The central form of 9
// bytes keeps only the first time.
constexpr size_t kLocalExtraSize = 17;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kCentralExtraSize = 9;
constexpr size_t kEndRecordSize = 22;

constexpr size_t kBufferSize = 16384;
constexpr int kDeflateLevel = 8;

// One result for the whole process, not one per handle: with archives in several threads it holds
// whichever call finished last. Being atomic, it can be read and stored from them without a lock.
std::atomic<ZRESULT> g_nLastResult{ZR_OK};

ZRESULT SetLast(ZRESULT nCode) {
    g_nLastResult.store(nCode);
    return nCode;
}

void Put16(unsigned char* p, uint16_t n) {
    p[0] = static_cast<unsigned char>(n);
    p[1] = static_cast<unsigned char>(n >> 8);
}

void Put32(unsigned char* p, uint32_t n) {
    Put16(p, static_cast<uint16_t>(n));
    Put16(p + 2, static_cast<uint16_t>(n >> 16));
}

// DOS time in the low half, DOS date in the high half, from UTC seconds.
// DOS dates run from 1980 to 2107; times outside are pinned to the ends.
uint32_t DosDateTime(time_t t) {
    struct tm tm{};
    if (gmtime_r(&t, &tm) == nullptr || tm.tm_year < 80) {
        return (1u << 5 | 1u) << 16;  // 1 January 1980, 00:00:00
    }
    if (tm.tm_year > 207) {
        tm = {};
        tm.tm_year = 207, tm.tm_mon = 11, tm.tm_mday = 31, tm.tm_hour = 23, tm.tm_min = 59, tm.tm_sec = 58;
    }
    // Seconds are kept in steps of two, so an odd second rounds down. 15 March 2024, 14:30:10
    // gives the time 14<<11 | 30<<5 | 5 = 0x73C5 and the date 44<<9 | 3<<5 | 15 = 0x586F, together
    // 0x586F73C5.
    uint32_t nTime = static_cast<uint32_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    uint32_t nDate = static_cast<uint32_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    return nDate << 16 | nTime;
}

// Names of already compressed files are stored rather than deflated.
bool IsAlreadyCompressed(const std::string& sName) {
    static const char* const aExt[] = {".Z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz"};
    for (const char* szExt : aExt) {
        size_t n = strlen(szExt);
        // Only the end of the name counts, in either case: "DATA.ZIP" and "a.tar.gz" are stored,
        // "a.zip.txt" is deflated.
        if (sName.size() >= n && strcasecmp(sName.c_str() + sName.size() - n, szExt) == 0) {
            return true;
        }
    }
    return false;
}

// Reads until n bytes are there or the file ends, so a short count means the end of the file and 0
// means nothing is left. The copy loops below rely on 0 as their end mark. An error answers -1
// even when some bytes had been read.
ssize_t ReadFull(int fd, unsigned char* p, size_t n) {
    size_t nDone = 0;
    while (nDone < n) {
        ssize_t r = read(fd, p + nDone, n - nDone);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        nDone += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(nDone);
}

}  // namespace

const char* ZipArchiveResultText(ZRESULT nCode) {
    switch (nCode) {
        case ZR_OK: return "Success";
        case ZR_NODUPH: return "Culdn't duplicate handle";
        case ZR_NOFILE: return "Couldn't create/open file";
        case ZR_NOALLOC: return "Failed to allocate memory";
        case ZR_WRITE: return "Error writing to file";
        case ZR_NOTFOUND: return "File not found in the zipfile";
        case ZR_MORE: return "Still more data to unzip";
        case ZR_CORRUPT: return "Zipfile is corrupt or not a zipfile";
        case ZR_READ: return "Error reading file";
        case ZR_ARGS: return "Caller: faulty arguments";
        case ZR_NOTMMAP: return "Caller: can only get memory of a memory zipfile";
        case ZR_MEMSIZE: return "Caller: not enough space allocated for memory zipfile";
        case ZR_FAILED: return "Caller: there was a previous error";
        case ZR_ENDED: return "Caller: additions to the zip have already been ended";
        case ZR_MISSIZE: return "Zip-bug: the anticipated size turned out wrong";
        case ZR_PARTIALUNZ: return "Caller: the file had already been partially unzipped";
        case ZR_ZMODE: return "Caller: mixing creation and opening of zip";
        case ZR_NOTINITED: return "Zip-bug: internal initialisation not completed";
        case ZR_SEEK: return "Zip-bug: trying to seek the unseekable";
        case ZR_NOCHANGE: return "Zip-bug: tried to change mind, but not allowed";
        case ZR_FLATE: return "Zip-bug: an internal error during flation";
        default: return "unknown zip result code";
    }
}

// The source file of the entry being added.
struct CZipWriter::SSource {
    int fd = -1;
    ~SSource() {
        if (fd >= 0) close(fd);
    }
};

// Both buffers are made once and used again for every entry.
CZipWriter::CZipWriter() : m_aIn(kBufferSize), m_aOut(kBufferSize) {}

// Only releases the resources. The central directory is written by Close alone, so a writer
// destroyed before that leaves a file without one.
CZipWriter::~CZipWriter() {
    if (m_bDeflateReady) deflateEnd(&m_zs);
    if (m_fd >= 0) close(m_fd);
}

// A writer makes one archive in its life: after Close, m_bCentralWritten still bars a second
// Create. An existing file of that name is emptied. After ZR_NOFILE the descriptor is still
// negative, so Create may be called again with another name.
ZRESULT CZipWriter::Create(const char* szFileName) {
    if (szFileName == nullptr || *szFileName == '\0') return ZR_ARGS;
    if (m_fd >= 0 || m_bCentralWritten) return ZR_NOCHANGE;
    m_fd = open(szFileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return m_fd < 0 ? ZR_NOFILE : ZR_OK;
}

// Every failure of the target becomes the sticky error.
ZRESULT CZipWriter::Write(const void* pData, size_t nLen) {
    const auto* p = static_cast<const unsigned char*>(pData);
    while (nLen > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. Each
        // part is added to m_nWritten, which must stay equal to the file position because the
        // entry offsets are taken from it.
        ssize_t r = write(m_fd, p, nLen);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return m_nError = ZR_WRITE;
        p += r;
        nLen -= static_cast<size_t>(r);
        m_nWritten += static_cast<uint64_t>(r);
    }
    return ZR_OK;
}

namespace {

// The flags come as a parameter because the header is written twice with different ones:
// nLocalFlags before the data, nFlags after it. The layout must stay at 30 bytes both times, or
// the second writing would run into the name.
void FillLocalHeader(unsigned char* p, const SZipEntry& e, uint16_t nFlags) {
    Put32(p, kLocalSig);
    Put16(p + 4, e.nNeeded);
    Put16(p + 6, nFlags);
    Put16(p + 8, e.nMethod);
    Put32(p + 10, e.nDosDateTime);
    Put32(p + 14, e.nCrc);
    Put32(p + 18, e.nCompressed);
    Put32(p + 22, e.nUncompressed);
    Put16(p + 26, e.nNameLen);
    Put16(p + 28, e.nLocalExtraLen);
}

}  // namespace

ZRESULT CZipWriter::WriteLocalHeader(const SZipEntry& e, const unsigned char* pExtra) {
    unsigned char aHead[kLocalHeaderSize];
    FillLocalHeader(aHead, e, e.nLocalFlags);
    if (Write(aHead, sizeof aHead) != ZR_OK) return m_nError;
    if (Write(e.sName.data(), e.sName.size()) != ZR_OK) return m_nError;
    return Write(pExtra, e.nLocalExtraLen);
}

// Sizes and CRC come from the bytes really copied, not from the size found at opening, so they fit
// the data even when the file changed length in between.
ZRESULT CZipWriter::CopyStored(SSource& src, SZipEntry& e) {
    uint64_t nTotal = 0;
    for (;;) {
        ssize_t n = ReadFull(src.fd, m_aIn.data(), kBufferSize);
        if (n < 0) return ZR_READ;
        if (n == 0) break;
        e.nCrc = static_cast<uint32_t>(crc32(e.nCrc, m_aIn.data(), static_cast<uInt>(n)));
        nTotal += static_cast<uint64_t>(n);
        // The size fields have 32 bits. The count is kept in 64 bits so that passing the limit is
        // seen rather than wrapped.
        if (nTotal > UINT32_MAX) return ZR_MISSIZE;
        if (Write(m_aIn.data(), static_cast<size_t>(n)) != ZR_OK) return m_nError;
    }
    e.nUncompressed = e.nCompressed = static_cast<uint32_t>(nTotal);
    return ZR_OK;
}

ZRESULT CZipWriter::CopyDeflated(SSource& src, SZipEntry& e) {
    if (!m_bDeflateReady) {
        // Negative window bits give a raw Deflate stream without zlib's own header and checksum;
        // the zip headers carry the CRC instead. The state is set up at the first deflated entry,
        // and later entries only reset it, which spares allocating it again.
        int rc = deflateInit2(&m_zs, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        if (rc == Z_MEM_ERROR) return ZR_NOALLOC;
        if (rc != Z_OK) return ZR_FLATE;
        m_bDeflateReady = true;
    } else if (deflateReset(&m_zs) != Z_OK) {
        return ZR_FLATE;
    }
    uint64_t nIn = 0, nOut = 0;
    int rc = Z_OK;
    do {
        ssize_t n = ReadFull(src.fd, m_aIn.data(), kBufferSize);
        if (n < 0) return ZR_READ;
        e.nCrc = static_cast<uint32_t>(crc32(e.nCrc, m_aIn.data(), static_cast<uInt>(n)));
        nIn += static_cast<uint64_t>(n);
        // The end shows only as a read of 0 bytes, and that pass finishes the stream. A file of
        // 40000 bytes is read as 16384, 16384, 7232 and 0. An empty file goes straight to Z_FINISH
        // and still yields a valid, empty stream.
        int nFlush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        m_zs.next_in = m_aIn.data();
        m_zs.avail_in = static_cast<uInt>(n);
        do {
            m_zs.next_out = m_aOut.data();
            m_zs.avail_out = static_cast<uInt>(kBufferSize);
            rc = deflate(&m_zs, nFlush);
            if (rc == Z_STREAM_ERROR) return ZR_FLATE;
            size_t nHave = kBufferSize - m_zs.avail_out;
            nOut += nHave;
            if (nHave > 0 && Write(m_aOut.data(), nHave) != ZR_OK) return m_nError;
        } while (m_zs.avail_out == 0);
        if (nIn > UINT32_MAX || nOut > UINT32_MAX) return ZR_MISSIZE;
    } while (rc != Z_STREAM_END);
    e.nUncompressed = static_cast<uint32_t>(nIn);
    e.nCompressed = static_cast<uint32_t>(nOut);
    return ZR_OK;
}

ZRESULT CZipWriter::RewriteLocalHeader(const SZipEntry& e) {
    unsigned char aHead[kLocalHeaderSize];
    FillLocalHeader(aHead, e, e.nFlags);
    // Write below adds the 30 header bytes to m_nWritten although the file does not grow. The old
    // value is kept both to seek back to the end and to restore the count: with 5000 bytes written
    // it would otherwise stand at 5030 and shift every later offset.
    uint64_t nEnd = m_nWritten;
    if (lseek(m_fd, static_cast<off_t>(e.nLocalOffset), SEEK_SET) < 0) return m_nError = ZR_SEEK;
    if (Write(aHead, sizeof aHead) != ZR_OK) return m_nError;
    if (lseek(m_fd, static_cast<off_t>(nEnd), SEEK_SET) < 0) return m_nError = ZR_SEEK;
    m_nWritten = nEnd;
    return ZR_OK;
}

// Adds one regular file as an entry. A failure of the archive file itself sets m_nError, and every
// later call then answers ZR_FAILED. A fault of the source, such as ZR_NOFILE or ZR_READ, does
// not, so other files can still be added.
ZRESULT CZipWriter::AddFile(const char* szEntryName, const char* szSourceFile) {
    if (m_nError != ZR_OK) return ZR_FAILED;
    if (m_bCentralWritten) return ZR_ENDED;
    if (szEntryName == nullptr || *szEntryName == '\0' || szSourceFile == nullptr) return ZR_ARGS;
    if (m_fd < 0) return ZR_NOTINITED;

    SZipEntry e;
    e.sName = szEntryName;
    // Entry names in a zip use forward slashes: "data\a.txt" becomes "data/a.txt".
    for (char& c : e.sName) {
        if (c == '\\') c = '/';
    }
    // The name length is a 16-bit field in both headers.
    if (e.sName.size() > UINT16_MAX) return ZR_ARGS;
    bool bStore = IsAlreadyCompressed(e.sName);

    SSource src;
    src.fd = open(szSourceFile, O_RDONLY | O_CLOEXEC);
    if (src.fd < 0) return ZR_NOFILE;
    struct stat st{};
    // The checks use the open descriptor, so they concern the same file that is then copied.
    // Directories and devices are refused.
    if (fstat(src.fd, &st) != 0 || !S_ISREG(st.st_mode)) return ZR_NOFILE;
    if (static_cast<uint64_t>(st.st_size) > UINT32_MAX) return ZR_MISSIZE;
    // The modification time stands in where the system gives no creation time.
    time_t tCreated = st.st_mtime;
    struct statx stx{};
    if (statx(src.fd, "", AT_EMPTY_PATH, STATX_BTIME, &stx) == 0 && (stx.stx_mask & STATX_BTIME)) {
        tCreated = static_cast<time_t>(stx.stx_btime.tv_sec);
    }
    bool bReadOnly = (st.st_mode & S_IWUSR) == 0;

    // The entry's offset has 32 bits, so no entry may begin beyond that.
    if (m_nWritten > UINT32_MAX) return ZR_MISSIZE;
    e.nMadeBy = kVersionMadeBy;
    e.nNeeded = kVersionNeeded;
    e.nMethod = bStore ? kMethodStored : kMethodDeflated;
    e.nFlags = bStore ? 0 : kFlagMaxCompression;
    e.nLocalFlags = e.nFlags | kFlagSizesFollow;
    e.nDosDateTime = DosDateTime(st.st_mtime);
    // Size known so far, for the first writing of the header; the copy replaces both sizes. The
    // compressed size of a deflated entry is not known yet and starts as 0.
    e.nUncompressed = static_cast<uint32_t>(st.st_size);
    e.nCompressed = bStore ? e.nUncompressed : 0;
    e.nNameLen = static_cast<uint16_t>(e.sName.size());
    e.nLocalExtraLen = kLocalExtraSize;
    e.nCentralExtraLen = kCentralExtraSize;
    // The high half is a Unix mode (regular file, owner may read, and write unless read-only), the
    // low half DOS attributes (archive, read-only). A writable file gives 0x81800020, a read-only
    // one 0x81000021.
    e.nExternalAttr = static_cast<uint32_t>(0x8000 | 0x0100 | (bReadOnly ? 0 : 0x0080)) << 16 |
                      (bReadOnly ? 0x01u : 0u) | 0x20u;
    // Must be taken before the local header is written, since this is where that header begins.
    e.nLocalOffset = static_cast<uint32_t>(m_nWritten);

    unsigned char aLocalExtra[kLocalExtraSize];
    Put16(aLocalExtra, kExtTimeTag);
    // The length field leaves out the 4 bytes of tag and length: 13 here, 5 in the central copy.
    Put16(aLocalExtra + 2, kLocalExtraSize - 4);
    aLocalExtra[4] = kExtTimeFlags;
    Put32(aLocalExtra + 5, static_cast<uint32_t>(st.st_mtime));
    Put32(aLocalExtra + 9, static_cast<uint32_t>(st.st_atime));
    Put32(aLocalExtra + 13, static_cast<uint32_t>(tCreated));
    // The first 9 bytes of the local extra (tag, length, flags, modification time) are the central
    // one once its length is corrected. The flags byte stays as it is and so still names all three
    // times.
    e.aCentralExtra.assign(aLocalExtra, aLocalExtra + kCentralExtraSize);
    Put16(e.aCentralExtra.data() + 2, kCentralExtraSize - 4);

    if (WriteLocalHeader(e, aLocalExtra) != ZR_OK) return m_nError;
    e.nCrc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
    ZRESULT nResult = bStore ? CopyStored(src, e) : CopyDeflated(src, e);
    // Bytes already written for the failed entry stay in the file, but it is not listed in the
    // central directory. The next entry begins after them, as m_nWritten has counted them.
    if (nResult != ZR_OK) return nResult;
    if ((nResult = RewriteLocalHeader(e)) != ZR_OK) return nResult;
    // Only an entry whose data and final header are both written gets here, so the central
    // directory lists complete entries only.
    m_aEntries.push_back(std::move(e));
    return ZR_OK;
}

ZRESULT CZipWriter::WriteCentralDirectory() {
    // The directory begins where the last entry's data ended; the end record needs this offset and
    // the directory's length.
    uint64_t nStart = m_nWritten;
    for (const SZipEntry& e : m_aEntries) {
        unsigned char h[kCentralHeaderSize];
        Put32(h, kCentralSig);
        Put16(h + 4, e.nMadeBy);
        Put16(h + 6, e.nNeeded);
        // The final flags, the same as in the rewritten local header, without kFlagSizesFollow.
        Put16(h + 8, e.nFlags);
        Put16(h + 10, e.nMethod);
        Put32(h + 12, e.nDosDateTime);
        Put32(h + 16, e.nCrc);
        Put32(h + 20, e.nCompressed);
        Put32(h + 24, e.nUncompressed);
        Put16(h + 28, e.nNameLen);
        Put16(h + 30, e.nCentralExtraLen);
        Put16(h + 32, e.nCommentLen);
        Put16(h + 34, e.nDisk);
        Put16(h + 36, e.nInternalAttr);
        Put32(h + 38, e.nExternalAttr);
        Put32(h + 42, e.nLocalOffset);
        if (Write(h, sizeof h) != ZR_OK || Write(e.sName.data(), e.sName.size()) != ZR_OK ||
            Write(e.aCentralExtra.data(), e.aCentralExtra.size()) != ZR_OK) {
            return m_nError;
        }
    }
    // The end record has 32 bits for offset and length and 16 for the number of entries. Checking
    // the end position covers both start and length, since neither can be greater.
    if (m_nWritten > UINT32_MAX || m_aEntries.size() > UINT16_MAX) return ZR_MISSIZE;
    // The bytes not set below stay zero: the disk numbers and the length of the archive comment.
    unsigned char end[kEndRecordSize] = {};
    Put32(end, kEndSig);
    Put16(end + 8, static_cast<uint16_t>(m_aEntries.size()));
    Put16(end + 10, static_cast<uint16_t>(m_aEntries.size()));
    // Two entries with names of 5 letters give 2 * (46 + 5 + 9) = 120 bytes.
    Put32(end + 12, static_cast<uint32_t>(m_nWritten - nStart));
    Put32(end + 16, static_cast<uint32_t>(nStart));
    return Write(end, sizeof end);
}

ZRESULT CZipWriter::Close() {
    if (m_bCentralWritten) return ZR_ENDED;
    if (m_fd < 0) return ZR_NOTINITED;
    // Set before the writing, so Close cannot be tried again even when it fails: a second call
    // answers ZR_ENDED.
    m_bCentralWritten = true;
    // After an earlier write or seek failure no directory is written, and the caller learns of it
    // here as ZR_FAILED.
    ZRESULT nResult = m_nError != ZR_OK ? ZR_FAILED : WriteCentralDirectory();
    m_aEntries.clear();
    // close can report a write error that came late. It counts only when nothing failed before, so
    // the first cause is kept.
    if (close(m_fd) != 0 && nResult == ZR_OK) nResult = ZR_WRITE;
    m_fd = -1;
    return nResult;
}

// Answers null on failure, with the reason in ZipArchiveLastResult. Passwords are not supported:
// anything but null is refused, even an empty one. The handle owns the writer, and ZipArchiveClose
// must be called to finish the archive and free both.
HZIP ZipArchiveCreate(const char* szFileName, const char* szPassword) {
    if (szPassword != nullptr) {
        SetLast(ZR_ARGS);
        return nullptr;
    }
    auto* pWriter = new CZipWriter;
    ZRESULT nResult = pWriter->Create(szFileName);
    if (nResult != ZR_OK) {
        delete pWriter;
        SetLast(nResult);
        return nullptr;
    }
    SetLast(ZR_OK);
    return new SZipHandle{kZipHandleWriting, pWriter};
}

namespace {

// A null handle is a faulty argument; one of another kind, or without a writer, is a wrong use of
// the archive. Handles already freed cannot be recognised here.
ZRESULT CheckHandle(HZIP hz) {
    if (hz == nullptr) return ZR_ARGS;
    if (hz->nKind != kZipHandleWriting || hz->pWriter == nullptr) return ZR_ZMODE;
    return ZR_OK;
}

// The common path of every addition.
ZRESULT ZipArchiveAdd(HZIP hz, const char* szEntryName, const char* szSourceFile) {
    ZRESULT nResult = CheckHandle(hz);
    if (nResult != ZR_OK) return SetLast(nResult);
    return SetLast(hz->pWriter->AddFile(szEntryName, szSourceFile));
}

}  // namespace

ZRESULT ZipArchiveAddFile(HZIP hz, const char* szEntryName, const char* szSourceFile) {
    return ZipArchiveAdd(hz, szEntryName, szSourceFile);
}

ZRESULT ZipArchiveClose(HZIP hz) {
    ZRESULT nResult = CheckHandle(hz);
    if (nResult != ZR_OK) return SetLast(nResult);
    nResult = hz->pWriter->Close();
    // Handle and writer are freed even when Close failed, so the handle must not be used again
    // after any result of Close. Only a handle that CheckHandle refused is left untouched.
    delete hz->pWriter;
    delete hz;
    return SetLast(nResult);
}

// Successful calls store ZR_OK, so an error must be asked for before the next archive call
// replaces it.
ZRESULT ZipArchiveLastResult() { return g_nLastResult.load(); }
