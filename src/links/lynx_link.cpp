// The timing link's life cycle and its watcher thread.
#include "links/lynx_link.h"

#include <chrono>

#include "core/lock.h"

CLynxInterface::CLynxInterface(CDatabase* pMeet, const bool* pbEagleEye) : m_pMeet(pMeet), m_pbEagleEye(pbEagleEye) {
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
    // The event, schedule and people files come with the timing-file writer.
    (void)m_pMeet;
    (void)m_pbEagleEye;
}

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
