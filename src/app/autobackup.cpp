// Automatic backup of the open meet into zip archives in its folder.
#include "app/autobackup.h"

#include "archive/zipwriter.h"
#include "core/database.h"
#include "core/lock.h"
#include "core/meetfile.h"
#include "platform/message.h"
#include "platform/path.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The regular files of sFolder whose names match szPattern, any case.
std::vector<std::string> ListMatching(const std::string& sFolder, const char* szPattern) {
    std::vector<std::string> aNames;
    DIR* pDir = opendir(sFolder.c_str());
    if (pDir == nullptr) return aNames;
    while (const dirent* pEnt = readdir(pDir)) {
        if (pEnt->d_name[0] == '.' || fnmatch(szPattern, pEnt->d_name, FNM_CASEFOLD) != 0) continue;
        struct stat st{};
        if (fstatat(dirfd(pDir), pEnt->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        aNames.emplace_back(pEnt->d_name);
    }
    closedir(pDir);
    return aNames;
}

// Renames without replacing an existing target.
int RenameNoReplace(const std::string& sFrom, const std::string& sTo) {
    if (renameat2(AT_FDCWD, sFrom.c_str(), AT_FDCWD, sTo.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the flag: a hard link refuses an existing name too.
    if (link(sFrom.c_str(), sTo.c_str()) != 0) return -1;
    return unlink(sFrom.c_str());
}

// The folder of the open meet, read under the meet lock; false when no meet
// is open.
bool GetOpenMeetFolder(CDatabase* pMeet, std::string* psFolder, CLock* pLock = nullptr) {
    CLock lock(pLock, -1);
    if (!pMeet->IsOpen()) return false;
    psFolder->assign(pMeet->m_szFolder, strnlen(pMeet->m_szFolder, sizeof pMeet->m_szFolder));
    return true;
}

}  // namespace

std::string MakeAutoBackupName(const std::string& sFolder, time_t t) {
    struct tm tm{};
    localtime_r(&t, &tm);
    char szName[96];
    snprintf(szName, sizeof szName, "AutoBackup %d-%d-%2.2d %d.%2.2d.%2.2d.1.zip", tm.tm_mon + 1, tm.tm_mday,
             tm.tm_year % 100, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return JoinPath(sFolder, szName);
}

void RotateAutoBackups(const std::string& sFolder) {
    for (int n = kAutoBackupGenerations; n >= 1; --n) {
        char szPattern[32], szEnding[16], szNewEnding[16];
        snprintf(szPattern, sizeof szPattern, "AutoBackup*.%d.zip", n);
        snprintf(szEnding, sizeof szEnding, ".%d.zip", n);
        snprintf(szNewEnding, sizeof szNewEnding, ".%d.zip", n + 1);
        for (const std::string& sName : ListMatching(sFolder, szPattern)) {
            std::string sPath = JoinPath(sFolder, sName);
            if (n == kAutoBackupGenerations) {
                unlink(sPath.c_str());
                continue;
            }
            // The name ends in ".N.zip" (in some case): the stem is the rest,
            // so a ".N.zip" inside the folder path or the stem stays put.
            std::string sStem = sPath.substr(0, sPath.size() - strlen(szEnding));
            RenameNoReplace(sPath, sStem + szNewEnding);
        }
    }
}

int BackupMeetToZip(CDatabase* pMeet, const std::string& sZipPath) {
    std::string sTemp;
    std::string sBytes;
    // The meet cannot close between the test and the serialising, which
    // only reads (shared, unless a new round needs its id).  The file is
    // written and compressed without the lock.
    const bool bSerialised = RunSharedOrRetry(
        [&] {
            CLock lock(nullptr, -1, ELockMode::kShared);
            std::string sFolder;
            if (!GetOpenMeetFolder(pMeet, &sFolder, &lock)) return false;
            sTemp = JoinPath(sFolder, kBackupTempName);
            return SerializeMeetFile(pMeet, &sBytes) != 0;
        },
        [&] { sBytes.clear(); });
    if (!bSerialised) return 1;
    if (WriteMeetFile(sTemp, sBytes) == 0) return 1;
    sBytes = std::string();
    HZIP hz = ZipArchiveCreate(sZipPath.c_str(), nullptr);
    if (hz == nullptr) {
        unlink(sTemp.c_str());
        return static_cast<int>(ZipArchiveLastResult());
    }
    ZRESULT nAdd = ZipArchiveAddFile(hz, kBackupEntryName, sTemp.c_str());
    unlink(sTemp.c_str());
    ZRESULT nClose = ZipArchiveClose(hz);
    return static_cast<int>(nAdd != ZR_OK ? nAdd : nClose);
}

int AutoBackupMeet(CDatabase* pMeet) {
    std::string sFolder;
    if (!GetOpenMeetFolder(pMeet, &sFolder)) return 1;
    RotateAutoBackups(sFolder);
    return BackupMeetToZip(pMeet, MakeAutoBackupName(sFolder, time(nullptr)));
}

int GetAutoBackupSlices() {
    constexpr int kMaxSeconds = kBackupSlices * kBackupSliceMs / 1000;
    const char* sz = getenv(kBackupSecondsVariable);
    if (sz == nullptr || *sz == '\0' || strlen(sz) > 3 || strspn(sz, "0123456789") != strlen(sz)) {
        return kBackupSlices;
    }
    const int nSeconds = atoi(sz);
    if (nSeconds < 1 || nSeconds > kMaxSeconds) return kBackupSlices;
    return nSeconds * 1000 / kBackupSliceMs;
}

CBackupThread::CBackupThread(int nSlices) : m_nSlices(nSlices) {}

CBackupThread::~CBackupThread() { Stop(); }

void CBackupThread::Start(CDatabase* pMeet) {
    Stop();
    m_pMeet = pMeet;
    m_bRun = true;
    m_bStopped = false;
    m_thread = std::thread(&CBackupThread::Run, this);
}

void CBackupThread::Stop() {
    m_bRun = false;
    if (m_thread.joinable()) m_thread.join();
}

void CBackupThread::Run() {
    while (m_bRun) {
        // Waits by the clock, a slice at a time so a stop is seen at once:
        // counting slept slices would add every sleep's overshoot, and on a
        // busy machine the five minutes would stretch to six.
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBackupSliceMs) * m_nSlices;
        while (m_bRun) {
            const auto left = due - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) break;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                left, std::chrono::milliseconds(kBackupSliceMs)));
        }
        std::string sFolder;
        if (m_pMeet == nullptr || !m_bRun || !GetOpenMeetFolder(m_pMeet, &sFolder)) continue;
        // A meet closed in the meantime is no failure.
        if (AutoBackupMeet(m_pMeet) != 0 && GetOpenMeetFolder(m_pMeet, &sFolder)) {
            ReportMessage("Unable to backup the meet!");
        }
    }
    m_bStopped = true;
}
