// The timing link's life cycle and its watcher thread.
#include "links/lynx_link.h"

#include <chrono>
#include <memory>
#include <string>

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <ctime>
#include <utility>

#include "core/database.h"
#include "core/lock.h"
#include "links/lynx_event_files.h"
#include "platform/process.h"

namespace {
const char kShareName[] = "LynxData";

void Unshare() { RunProgram({"net", "usershare", "delete", kShareName}); }

// Shares the folder (after removing an old share); the folder is one
// argument of its own: no shell sees it.
void Share(const std::string& sFolder) {
    Unshare();
    RunProgram({"net", "usershare", "add", kShareName, sFolder, "Lorvane Track and Field FinishLynx Shar DIR",
                "Everyone:F", "guest_ok=y"});
}
}  // namespace

CLynxInterface::CLynxInterface(CDatabase* pMeet, const bool* pbEagleEye, bool bAutoShare,
                               FResultsRead onResultsRead)
    : m_pMeet(pMeet), m_pbEagleEye(pbEagleEye), m_onResultsRead(std::move(onResultsRead)) {
    CreateFolders();
    // The share (a program that may take a while) runs on a thread of its
    // own, so the open does not wait for it.  The files are asked for now,
    // under the caller's hold, and built by the builder once it has ended.
    if (bAutoShare && m_pMeet) m_share = std::thread([sFolder = std::string(m_pMeet->m_szFolder)] { Share(sFolder); });
    if (m_pMeet) {
        m_pBuilder = std::make_unique<CLynxEventFilesBuilder>(m_pMeet);
        WriteLynxEventFiles(SLynxChange::Whole());
    }
    Start();
}

CLynxInterface::~CLynxInterface() { Stop(); }

void CLynxInterface::Start() {
    if (m_pBuilder) m_pBuilder->Start();
    if (m_bRun.load() || m_thread.joinable()) return;
    m_bRun = true;
    m_thread = std::thread(&CLynxInterface::ThreadProc, this);
}

void CLynxInterface::Stop() {
    m_bRun = false;
    // Always joined, also when the thread had not yet marked itself running.
    if (m_thread.joinable()) m_thread.join();
    if (m_share.joinable()) m_share.join();
    if (m_pBuilder) m_pBuilder->Finish();
}

void CLynxInterface::WriteEventFiles(unsigned nFiles) { WriteEventFiles(SLynxChange::Whole(nFiles)); }

void CLynxInterface::WriteEventFiles(const SLynxChange& change) {
    if (!m_pMeet) return;
    CLock lock;
    if (m_pMeet->m_szFolder[0] == '\0') return;
    WriteLynxEventFiles(change);
}

void CLynxInterface::AnswerAfterEventFiles() {
    if (!m_pBuilder) return;
    const uint64_t nAsked = LastLynxEventFilesAsked();
    CLock::RunAfterRelease([nAsked] { WaitForLynxEventFiles(nAsked); });
}

void CLynxInterface::CreateFolders() {
    if (!m_pMeet || m_pMeet->m_szFolder[0] == '\0') return;
    for (const char* szSub : {"", "Primary Camera", "Backup Camera", "Running Events", "Field Events"})
        mkdir(GetLynxDefaultFolder(m_pMeet->m_szFolder, szSub).c_str(), 0777);
}

void CLynxInterface::SettleShare() {
    if (m_share.joinable()) m_share.join();
}

void CLynxInterface::ShareFolder() {
    SettleShare();
    if (!m_pMeet || m_pMeet->m_szFolder[0] == '\0') return;
    Share(m_pMeet->m_szFolder);
}

void CLynxInterface::UnshareFolder() {
    SettleShare();
    Unshare();
}

void CLynxInterface::ThreadProc() {
    m_bThreadRunning = true;
    while (m_bRun.load()) {
        // Never wait for the meet: a busy meet costs this pass only.  The
        // pass looks in a shared hold, so pages go on meanwhile; when it
        // finds a result file to read it runs again with the meet alone.
        const bool bLocked = RunSharedOrRetry(
            [this] {
                CLock lock(nullptr, kLockTryMs, ELockMode::kShared);
                if (!lock.IsLocked()) return false;
                // A pass that only looked changed nothing: the pages kept
                // between requests survive it.
                if (!RunPass(&lock, true)) lock.DeclareReadOnly();
                return true;
            },
            [] {});
        if (bLocked)
            ++m_nPasses;
        else
            ++m_nSkipped;
        for (int i = 0; i < kPassIntervalMs / 10 && m_bRun.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_bThreadRunning = false;
}

// ---- The watcher's pass -----------------------------------------------------

namespace {

int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string CLynxInterface::ResolveName(const std::string& sPath, SFolderCache& cache) {
    const size_t nSlash = sPath.rfind('/');
    if (nSlash == std::string::npos) return sPath;
    const std::string sFolder = sPath.substr(0, nSlash);
    auto it = cache.find(sFolder);
    if (it == cache.end()) {
        // Listed once per pass: the timing system may write "Lif" or "LIF".
        std::map<std::string, std::string> names;
        if (DIR* pDir = opendir(sFolder.c_str())) {
            while (dirent* pEntry = readdir(pDir)) names.emplace(Lower(pEntry->d_name), pEntry->d_name);
            closedir(pDir);
        }
        it = cache.emplace(sFolder, std::move(names)).first;
    }
    auto found = it->second.find(Lower(sPath.substr(nSlash + 1)));
    return found == it->second.end() ? sPath : sFolder + "/" + found->second;
}

bool CLynxInterface::RunPass(CLock* pLock, bool bWatcher) {
    if (!m_pMeet) return false;
    bool bChanged = false;
    // The watcher leaves its pass as soon as it is told to stop.
    auto keep = [this, bWatcher] { return !bWatcher || m_bRun.load(); };
    SFolderCache cache;
    const int nEvents = m_pMeet->m_aEvents.GetSize();
    for (int e = 0; e < nEvents && keep(); ++e) {
        CEvent* pEvent = m_pMeet->m_aEvents.GetAt(e);
        if (!pEvent) continue;
        for (int r = 0; r < pEvent->m_aRounds.GetSize() && keep(); ++r) {
            if (pEvent->m_bCombinedHost && r != pEvent->m_nHostedRound) continue;
            const int nHeats = m_pMeet->GetNextHeatNumber(pEvent->m_nId, r, pLock);
            for (int h = 0; h < nHeats && keep(); ++h) {
                std::string sPath = GetLynxResultFileName(m_pMeet, pEvent, r, h, pLock);
                if (sPath.empty()) break;
                sPath = ResolveName(sPath, cache);
                struct stat st{};
                if (stat(sPath.c_str(), &st) != 0) continue;
                CRound* pRound = pEvent->GetRound(r, pLock);
                if (pRound && h >= pRound->m_aHeats.GetSize()) {
                    CLock::RequireExclusive();
                    bChanged = true;  // the heat's record is made
                }
                CHeat* pHeat = pRound ? pRound->m_aHeats.ElementAt(h, pLock) : nullptr;
                if (!pHeat) continue;
                const uint64_t nSec = static_cast<uint64_t>(st.st_mtim.tv_sec);
                const uint32_t nLow = static_cast<uint32_t>(nSec), nHigh = static_cast<uint32_t>(nSec >> 32),
                               nSize = static_cast<uint32_t>(st.st_size);
                if (pHeat->m_nStampTimeLow == nLow && pHeat->m_nStampTimeHigh == nHigh && pHeat->m_nStampSize == nSize)
                    continue;
                // A file still being written is left for a later pass, with
                // no stamp, so that it is read once it is whole.
                SLynxFileStamp now;
                now.nMtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
                now.nSize = static_cast<int64_t>(st.st_size);
                const auto key = std::make_tuple(pEvent->m_nId, r, h);
                auto seen = m_mapSeen.find(key);
                const bool bSeen = seen != m_mapSeen.end();
                if (!LynxFileSettled(now, bSeen, bSeen ? seen->second : SLynxFileStamp{}, NowNs())) {
                    m_mapSeen[key] = now;
                    continue;
                }
                CLock::RequireExclusive();  // before the erase: the exclusive run sees it too
                if (bSeen) m_mapSeen.erase(seen);
                const bool bEagleEye = m_pbEagleEye && *m_pbEagleEye;
                bChanged = true;
                const int nRead = ReadLynxResultFile(m_pMeet, sPath, pEvent, r, h, bEagleEye, pLock);
                if (nRead == kLynxReadNotOpened) continue;
                if (nRead == kLynxReadDone && m_onResultsRead) m_onResultsRead(pEvent->m_nId, r);
                // The record may have moved while the reader worked.
                pHeat = pEvent->GetRound(r, pLock)->m_aHeats.ElementAt(h, pLock);
                pHeat->m_nStampTimeLow = nLow;
                pHeat->m_nStampTimeHigh = nHigh;
                pHeat->m_nStampSize = nSize;
            }
        }
    }
    return bChanged;
}

void CLynxInterface::ResetStamps(CLock* pLock) {
    if (!m_pMeet) return;
    CLock lock(pLock, -1);
    ResetLynxStamps(m_pMeet, &lock);
}

void ResetLynxStamps(CDatabase* pMeet, CLock* pLock) {
    int nCursor = -1;
    for (CEvent* p = pMeet->GetFirstEvent(0, &nCursor, pLock); p; p = pMeet->GetNextEvent(0, &nCursor, pLock))
        for (int r = 0; r < p->m_aRounds.GetSize(); ++r) p->m_aRounds.GetAt(r)->m_aHeats.RemoveAll(pLock);
}
