// The timing link's life cycle and its watcher thread.
#include "links/lynx_link.h"

#include <chrono>

#include <sys/stat.h>

#include "core/database.h"
#include "core/lock.h"
#include "links/lynx_event_files.h"
#include "platform/process.h"

namespace {
const char kShareName[] = "LynxData";
}

CLynxInterface::CLynxInterface(CDatabase* pMeet, const bool* pbEagleEye, bool bAutoShare)
    : m_pMeet(pMeet), m_pbEagleEye(pbEagleEye) {
    CreateFolders();
    if (bAutoShare) ShareFolder();
    WriteEventFiles();
    Start();
}

CLynxInterface::~CLynxInterface() { Stop(); }

void CLynxInterface::Start() {
    if (m_bRun.load() || m_thread.joinable()) return;
    m_bRun = true;
    m_thread = std::thread(&CLynxInterface::ThreadProc, this);
}

void CLynxInterface::Stop() {
    m_bRun = false;
    // Always joined, also when the thread had not yet marked itself running.
    if (m_thread.joinable()) m_thread.join();
}

void CLynxInterface::WriteEventFiles() {
    if (!m_pMeet) return;
    CLock lock;
    if (m_pMeet->m_szFolder[0] == '\0') return;
    WriteLynxEventFiles(m_pMeet, &lock);
}

void CLynxInterface::CreateFolders() {
    if (!m_pMeet || m_pMeet->m_szFolder[0] == '\0') return;
    for (const char* szSub : {"", "Primary Camera", "Backup Camera", "Running Events", "Field Events"})
        mkdir(GetLynxDefaultFolder(m_pMeet->m_szFolder, szSub).c_str(), 0777);
}

void CLynxInterface::ShareFolder() {
    if (!m_pMeet || m_pMeet->m_szFolder[0] == '\0') return;
    UnshareFolder();
    // The folder is one argument of its own: no shell sees it.
    RunProgram({"net", "usershare", "add", kShareName, m_pMeet->m_szFolder,
                "Lorvane Track and Field FinishLynx Shar DIR", "Everyone:F", "guest_ok=y"});
}

void CLynxInterface::UnshareFolder() { RunProgram({"net", "usershare", "delete", kShareName}); }

void CLynxInterface::ThreadProc() {
    m_bThreadRunning = true;
    while (m_bRun.load()) {
        {
            // Never wait for the meet: a busy meet costs this pass only.
            CLock lock(nullptr, kLockTryMs);
            if (lock.IsLocked())
                ++m_nPasses;
            else
                ++m_nSkipped;
        }
        for (int i = 0; i < kPassIntervalMs / 10 && m_bRun.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_bThreadRunning = false;
}
