// Atomic file replacement over a swappable table of system calls.
#include "platform/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

ssize_t SysWrite(int fd, const void* pData, size_t nSize) { return ::write(fd, pData, nSize); }

const SFileOps g_sysOps = {
    [](const char* szPath, int nFlags, mode_t nMode) { return ::open(szPath, nFlags, nMode); },
    SysWrite,
    ::fsync,
    ::close,
    ::rename,
    ::unlink,
    [](const char* szFrom, const char* szTo) { return ::renameat2(AT_FDCWD, szFrom, AT_FDCWD, szTo, RENAME_EXCHANGE); },
};

std::atomic<const SFileOps*> g_pOps{&g_sysOps};

// The FILE* handed to writers is a glibc cookie stream, so the buffered
// writes of fwrite/fprintf reach the file only through SFileOps::pfnWrite.
struct SCookie {
    int fd = -1;
    bool bFailed = false;
};

ssize_t CookieWrite(void* pCookie, const char* pData, size_t nSize) {
    auto* pC = static_cast<SCookie*>(pCookie);
    size_t nDone = 0;
    while (nDone < nSize) {
        ssize_t n = CurrentFileOps().pfnWrite(pC->fd, pData + nDone, nSize - nDone);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            pC->bFailed = true;
            if (n == 0) errno = ENOSPC;
            return 0;  // glibc marks the stream as failed
        }
        nDone += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(nSize);
}

int CookieSeek(void* pCookie, off64_t* pOffset, int nWhence) {
    auto* pC = static_cast<SCookie*>(pCookie);
    off64_t n = ::lseek64(pC->fd, *pOffset, nWhence);
    if (n < 0) return -1;
    *pOffset = n;
    return 0;
}

int CookieClose(void* pCookie) {
    auto* pC = static_cast<SCookie*>(pCookie);
    int nResult = CurrentFileOps().pfnClose(pC->fd);
    bool bFailed = pC->bFailed;
    delete pC;
    return (nResult == 0 && !bFailed) ? 0 : -1;
}

std::string FolderOf(const std::string& sPath) {
    size_t n = sPath.find_last_of('/');
    if (n == std::string::npos) return ".";
    if (n == 0) return "/";
    return sPath.substr(0, n);
}

// Makes the rename itself durable.  File systems that cannot sync a folder
// (EINVAL) are not an error.
bool SyncFolder(const std::string& sFolder) {
    const SFileOps& ops = CurrentFileOps();
    int fd = ops.pfnOpen(sFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return false;
    bool bOk = ops.pfnFsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    ops.pfnClose(fd);
    return bOk;
}

}  // namespace

const SFileOps& SystemFileOps() { return g_sysOps; }
const SFileOps& CurrentFileOps() { return *g_pOps.load(); }
void SetFileOps(const SFileOps* pOps) { g_pOps = pOps ? pOps : &g_sysOps; }

CAtomicFile::CAtomicFile(std::string sPath, bool bDurable)
    : m_sPath(std::move(sPath)), m_sTempPath(m_sPath + ".tmp"), m_bDurable(bDurable) {}

CAtomicFile::~CAtomicFile() { Discard(); }

int CAtomicFile::Open() {
    Discard();
    const SFileOps& ops = CurrentFileOps();
    int fd = ops.pfnOpen(m_sTempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    m_bCreated = true;
    m_nFd = fd;
    auto* pCookie = new SCookie;
    pCookie->fd = fd;
    cookie_io_functions_t io{};
    io.write = CookieWrite;
    io.seek = CookieSeek;
    io.close = CookieClose;
    m_pFile = fopencookie(pCookie, "w", io);
    if (!m_pFile) {
        ops.pfnClose(fd);
        m_nFd = -1;
        delete pCookie;
        Discard();
        return 0;
    }
    return 1;
}

int CAtomicFile::Commit() {
    if (!m_pFile) return 0;
    const SFileOps& ops = CurrentFileOps();
    if (fflush(m_pFile) != 0 || ferror(m_pFile) || (m_bDurable && ops.pfnFsync(m_nFd) != 0)) {
        Discard();
        return 0;
    }
    int nClose = fclose(m_pFile);  // closes m_nFd through the cookie
    m_pFile = nullptr;
    m_nFd = -1;
    if (nClose != 0) {
        Discard();
        return 0;
    }
    struct stat st {};
    if (!m_bDurable && ops.pfnExchange && lstat(m_sPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ops.pfnExchange(m_sTempPath.c_str(), m_sPath.c_str()) == 0) {
        // The temporary name now holds the old contents.
        ops.pfnUnlink(m_sTempPath.c_str());
        m_bCreated = false;
        return 1;
    }
    // No target yet, or a file system that cannot swap names.
    if (ops.pfnRename(m_sTempPath.c_str(), m_sPath.c_str()) != 0) {
        Discard();
        return 0;
    }
    m_bCreated = false;  // the temporary file is now the target
    return !m_bDurable || SyncFolder(FolderOf(m_sPath)) ? 1 : 0;
}

void CAtomicFile::Discard() {
    // The caller reports why the save failed: errno stays as the failure left it.
    const int nError = errno;
    if (m_pFile) {
        fclose(m_pFile);
        m_pFile = nullptr;
        m_nFd = -1;
    }
    if (m_bCreated) {
        CurrentFileOps().pfnUnlink(m_sTempPath.c_str());
        m_bCreated = false;
    }
    errno = nError;
}

int SaveFileAtomic(const std::string& sPath, const std::function<bool(FILE*)>& fnWrite, bool bDurable) {
    CAtomicFile file(sPath, bDurable);
    if (!file.Open()) return 0;
    if (!fnWrite(file.GetFile())) return 0;  // the destructor removes the temporary file
    return file.Commit();
}
