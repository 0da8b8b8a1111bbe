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
    std::unique_lock<std::mutex> saver;
    std::function<int()> fnWrite;
    // The meet is serialised in a shared hold, so pages go on meanwhile;
    // when the save must store something (see PrepareSave) it runs again
    // with the meet alone.  Inside a caller's hold (closing the meet, the
    // shut-down) it joins that hold.
    const bool bOpen = RunSharedOrRetry(
        [&] {
            CLock lock(nullptr, -1, ELockMode::kShared);
            saver = std::unique_lock<std::mutex>(m_saverMutex);
            m_bDirty = false;
            if (!m_target.fnIsMeetOpen()) return false;
            fnWrite = m_target.fnPrepareSave(szFolder);
            return true;
        },
        [&] {
            // The meet lock is taken before the saver mutex on every path.
            fnWrite = nullptr;
            if (saver.owns_lock()) saver.unlock();
        });
    if (!bOpen) return 0;
    const int nResult = fnWrite ? fnWrite() : 0;
    // Nothing typed may be lost: a save that failed stays dirty and is tried
    // again on the next pass.  The meet was open when it was serialised, and
    // a close waits for the saver mutex, so the flag belongs to this meet.
    if (!nResult) m_bDirty = true;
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
    // A pass is due when the wait runs out with the worker still running.
    // The stop flag is read under the wait's mutex, which Stop takes to
    // clear it: a stop either comes before a pass is decided on, and no
    // save begins, or after, and Stop waits for that save to end.  The
    // first pass comes one interval after the start, as every later one.
    std::unique_lock<std::mutex> wait(m_waitMutex);
    while (!m_wake.wait_for(wait, std::chrono::milliseconds(m_nPassMs), [this] { return !m_bRunning.load(); })) {
        wait.unlock();
        if (m_bDirty.load() && !SaveNow(nullptr)) ReportMessage("Unable to save the meet!");
        wait.lock();
    }
    m_bExited = true;
}
