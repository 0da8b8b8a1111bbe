// Atomic replacement of a file: the new contents go to "<path>.tmp" beside
// the target, every write is checked, the temporary file is flushed, synced
// and closed, and only then renamed over the target (and the folder synced).
// Any failure removes the temporary file and leaves the old file whole.
//
// The system calls go through a small table (SFileOps) that tests swap to
// make a write fail, the disk run full or the rename fail.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <string>

// The system calls behind an atomic save.  Each returns what the system call
// of the same name returns (-1 with errno set on failure).
struct SFileOps {
    int (*pfnOpen)(const char* szPath, int nFlags, mode_t nMode);
    ssize_t (*pfnWrite)(int fd, const void* pData, size_t nSize);
    int (*pfnFsync)(int fd);
    int (*pfnClose)(int fd);
    int (*pfnRename)(const char* szFrom, const char* szTo);
    int (*pfnUnlink)(const char* szPath);
    // Swaps two names at once (both must exist); may be left null, and a
    // save then renames.
    int (*pfnExchange)(const char* szFrom, const char* szTo);
};

// The operations of the running system.
const SFileOps& SystemFileOps();

// The table in use; SetFileOps(nullptr) puts the system's back.  For tests.
const SFileOps& CurrentFileOps();
void SetFileOps(const SFileOps* pOps);

// One atomic save.  Open() creates the temporary file and hands out a FILE*
// whose every write goes through the current SFileOps; Commit() finishes the
// save.  Destroying an uncommitted CAtomicFile discards the temporary file.
class CAtomicFile {
public:
    // bDurable: the contents are synced to the disk before the rename (and
    // the folder after it).  A file made again from the meet whenever it is
    // needed may skip that: a reader still sees the old file or the new one,
    // never half of one.
    explicit CAtomicFile(std::string sPath, bool bDurable = true);
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Creates "<path>.tmp" (truncating a stale one).  Returns 1, or 0 when
    // it cannot be created.
    int Open();
    FILE* GetFile() const { return m_pFile; }
    const std::string& GetTempPath() const { return m_sTempPath; }

    // fflush, fsync, checked fclose, rename over the target, fsync of the
    // folder.  A save that is not durable swaps the temporary file with an
    // existing regular target instead of renaming over it, then removes the
    // old contents: a rename over a file makes the file system start writing
    // the new contents out at once (most of the cost of replacing a large
    // file), a swap leaves that to its usual write-back.  Returns 1 when the target now holds the new contents; on any
    // failure (a write that failed earlier included) the temporary file is
    // removed and 0 returned.
    int Commit();
    // Closes and removes the temporary file; the target is untouched.
    void Discard();

private:
    std::string m_sPath;
    std::string m_sTempPath;
    FILE* m_pFile = nullptr;
    int m_nFd = -1;  // owned by m_pFile's cookie once the stream exists
    bool m_bCreated = false;
    bool m_bDurable = true;
};

// Writes a whole file atomically: fnWrite receives the open temporary file and
// returns false to abandon the save.  Returns 1 when the file was replaced,
// 0 when anything failed (the old file is then unchanged, and errno says
// what failed).
int SaveFileAtomic(const std::string& sPath, const std::function<bool(FILE*)>& fnWrite, bool bDurable = true);
