// The auto-save worker.
#include "app/autosave.h"

#include <chrono>
#include <utility>

#include "core/lock.h"
#include "platform/message.h"

CAutoSave::CAutoSave(STarget target, int nPassMs) : m_target(std::move(target)), m_nPassMs(nPassMs) {
    m_thread = std::thread(&CAutoSave::Worker, this);
}

CAutoSave::~CAutoSave() { Stop(); }

int CAutoSave::SaveNow(const char* szFolder) {
    CLock lock;
    std::lock_guard<std::mutex> saver(m_saverMutex);
    m_bDirty = false;
    if (!m_target.fnIsMeetOpen()) return 0;
    const int nResult = m_target.fnSaveMeet(szFolder);
    // Nothing typed may be lost: an open meet whose save failed stays dirty
    // and is tried again on the next pass.
    if (!nResult && m_target.fnIsMeetOpen()) m_bDirty = true;
    return nResult;
}

void CAutoSave::Stop() {
    {
        std::lock_guard<std::mutex> guard(m_waitMutex);
        m_bRunning = false;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void CAutoSave::Worker() {
    while (m_bRunning.load()) {
        if (m_bDirty.load() && !SaveNow(nullptr)) ReportMessage("Unable to save the meet!");
        std::unique_lock<std::mutex> wait(m_waitMutex);
        m_wake.wait_for(wait, std::chrono::milliseconds(m_nPassMs), [this] { return !m_bRunning.load(); });
    }
    m_bExited = true;
}
