// CAutoSave: pages never write the meet file themselves; they mark the meet
// modified and a worker writes it within about fifteen seconds.  Closing a
// meet, meet downloads and shut-down save at once through SaveNow, so all
// saving goes through the one saver mutex.
//
// Lock order: the meet lock, then the saver mutex, on every path.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CAutoSave {
public:
    // What the worker saves: whether a meet is open, and the save itself in
    // two steps.  fnPrepareSave is called with the meet lock and the saver
    // mutex held (the folder as for CServerApp::SaveMeet): it serialises the
    // meet into memory and returns the write, which SaveNow calls after
    // releasing the meet lock, with the saver mutex still held, so pages are
    // not kept waiting for the disk.  An empty function when the save failed
    // already; the write returns non-zero when the file was written.
    struct STarget {
        std::function<bool()> fnIsMeetOpen;
        std::function<std::function<int()>(const char* szFolder)> fnPrepareSave;
    };

    static constexpr int kPassMs = 15000;

    // Starts the worker, which looks at the dirty flag every nPassMs, the
    // first time nPassMs after the start.
    explicit CAutoSave(STarget target, int nPassMs = kPassMs);
    // Stops the worker.
    ~CAutoSave();
    CAutoSave(const CAutoSave&) = delete;
    CAutoSave& operator=(const CAutoSave&) = delete;

    void SetDirty() { m_bDirty = true; }
    bool IsDirty() const { return m_bDirty.load(); }

    // Takes the meet lock, then the saver mutex; clears the dirty flag
    // before writing (a change made meanwhile is saved by the next pass);
    // saves when a meet is open, writing the file after the meet lock is
    // released (a caller that holds the meet lock keeps it throughout).  A failed save of an open meet sets the
    // flag again, so the worker tries again.  Non-zero when saved; 0 when no
    // meet is open or the save failed.
    int SaveNow(const char* szFolder);

    // Stops the worker and waits until it has ended.  Must not be called
    // while holding the meet lock.  The worker makes no final save: a save
    // that a pass began before the stop ends first, and no pass begins
    // after it.
    void Stop();

private:
    void Worker();

    STarget m_target;
    const int m_nPassMs;
    std::atomic<bool> m_bRunning{true};
    std::atomic<bool> m_bExited{false};
    std::atomic<bool> m_bDirty{false};
    std::mutex m_saverMutex;
    std::mutex m_waitMutex;  // for the worker's wait between passes
    std::condition_variable m_wake;
    std::thread m_thread;
};
