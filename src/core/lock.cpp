// The scoped meet lock.
#include "core/lock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/meetmutex.h"

namespace {

// The change count and the content count (atomic: NoteMeetChange may come
// from a thread that does not hold the meet lock).  Both start above 0, so
// a stamp of 0 never matches.
std::atomic<uint64_t> g_nChangeCount{1};
std::atomic<uint64_t> g_nContentCount{1};
// The content count at the end of the last change that did not note what
// it altered (see DeclareChangesNoted).
std::atomic<uint64_t> g_nUnnotedChangeCount{1};
// How deep this thread has nested its hold of the meet lock, whether the
// hold is shared, whether its outermost hold was declared read-only, and
// the lock that took it at depth 1.  Per thread, so a thread that does not
// hold the mutex never sees another's hold.
thread_local int g_nHoldDepth = 0;
thread_local bool g_bSharedHold = false;
thread_local bool g_bReadOnlyHold = false;
thread_local bool g_bChangesNoted = false;
thread_local const CLock* g_pOutermost = nullptr;
// The retry scopes alive on this thread, whether the innermost is on its
// exclusive run, and whether its run asked for an exclusive hold.
thread_local int g_nRetryScopes = 0;
thread_local bool g_bExclusiveRun = false;
thread_local bool g_bNeededExclusive = false;
// The work this thread's hold left for after its release.
thread_local std::vector<std::function<void()>> g_aAfterRelease;

thread_local bool g_bRunningAfterRelease = false;

// The work deferred to the next change (DeferToNextChange), and the thread
// that runs it in a shared hold as soon as the hold that left it has ended.
// Added in an exclusive hold and taken only in a hold (shared or
// exclusive), so no change comes between taking the work and running it;
// guarded by a mutex of its own too, since a meet going away forgets its
// work outside any hold.  Made once and never destroyed: the thread may
// still look at it while the program exits.
struct SDeferred {
    const void* pOwner = nullptr;
    std::function<void()> fnRun;
    std::function<void()> fnDrop;
};
struct SDeferredWork {
    std::mutex mutex;
    std::condition_variable wake;  // work was left
    std::condition_variable ran;   // the thread ended a piece of work
    std::vector<SDeferred> aItems;
    const void* pRunning = nullptr;  // the owner whose work the thread runs
    bool bWoken = false;
    bool bStarted = false;
};

SDeferredWork& Deferred() {
    static SDeferredWork* const s_pWork = new SDeferredWork;
    return *s_pWork;
}

std::vector<SDeferred> TakeDeferred() {
    std::vector<SDeferred> aTaken;
    SDeferredWork& work = Deferred();
    const std::lock_guard<std::mutex> guard(work.mutex);
    aTaken.swap(work.aItems);
    return aTaken;
}

// Runs one piece of work; one that fails (it found no memory, say) is
// dropped instead, so that its value is derived again when next asked for,
// and neither the hold that runs it nor the work after it is lost.
void RunOrDrop(SDeferred& deferred) noexcept {
    try {
        deferred.fnRun();
        return;
    } catch (...) {
    }
    try {
        deferred.fnDrop();
    } catch (...) {
    }
}

// At the start of an exclusive hold.
void RunDeferred() {
    for (SDeferred& deferred : TakeDeferred()) RunOrDrop(deferred);
}

// The thread's loop: each time it is woken, the work left so far, one piece
// at a time, in a shared hold (pages read on meanwhile).  When a change
// comes to wait for the lock, the rest is left for the change to run first.
void RunDeferredInSharedHolds() {
    SDeferredWork& work = Deferred();
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(work.mutex);
            work.wake.wait(guard, [&] { return work.bWoken; });
            work.bWoken = false;
        }
        try {
            RunSharedOrRetry(
                [&] {
                    CLock lock(nullptr, -1, ELockMode::kShared);
                    lock.DeclareReadOnly();
                    for (;;) {
                        SDeferred item;
                        {
                            const std::lock_guard<std::mutex> guard(work.mutex);
                            if (work.aItems.empty() || CLock::ChangeWaiting()) break;
                            item = std::move(work.aItems.front());
                            work.aItems.erase(work.aItems.begin());
                            work.pRunning = item.pOwner;
                        }
                        RunOrDrop(item);
                        {
                            const std::lock_guard<std::mutex> guard(work.mutex);
                            work.pRunning = nullptr;
                        }
                        work.ran.notify_all();
                    }
                },
                [] {});
        } catch (...) {
            // The hold could not be had: what is left waits for the next
            // change, which runs it as its hold begins.
        }
    }
}

// Wakes the thread when work is left (after the hold that left it ended).
void WakeDeferredWork() {
    SDeferredWork& work = Deferred();
    {
        const std::lock_guard<std::mutex> guard(work.mutex);
        if (work.aItems.empty()) return;
        if (!work.bStarted) {
            try {
                std::thread(RunDeferredInSharedHolds).detach();
                work.bStarted = true;
            } catch (const std::system_error&) {
                return;  // no thread to be had: the next change runs the work
            }
        }
        work.bWoken = true;
    }
    work.wake.notify_one();
}

// When the meet may have changed in ways the deferred work cannot see.
void DropDeferred() {
    for (SDeferred& deferred : TakeDeferred()) deferred.fnDrop();
}

// Runs the list front to back; work that a running item leaves (from a hold
// of its own) joins the end of the list, so the order given holds.
// Raises the unnoted change count to n (never lowers it).
void RaiseUnnotedChangeCount(uint64_t n) {
    uint64_t nNow = g_nUnnotedChangeCount.load(std::memory_order_relaxed);
    while (nNow < n && !g_nUnnotedChangeCount.compare_exchange_weak(nNow, n, std::memory_order_relaxed)) {
    }
}

void RunAfterReleaseWork() {
    if (g_bRunningAfterRelease) return;
    g_bRunningAfterRelease = true;
    for (size_t i = 0; i < g_aAfterRelease.size(); ++i) {
        std::function<void()> fn = std::move(g_aAfterRelease[i]);
        fn();
    }
    g_aAfterRelease.clear();
    g_bRunningAfterRelease = false;
}

}  // namespace

// Only the outermost lock of a thread takes the mutex; the others join its
// hold.  A shared request is granted shared only inside a retry scope that
// is not on its exclusive run: elsewhere nothing could run the work again.
void CLock::Acquire(int nTimeoutMs, ELockMode eMode) {
    if (g_nHoldDepth > 0) {
        ++g_nHoldDepth;
        m_bLocked = true;
        return;
    }
    CMeetMutex& mutex = GetMeetMutex();
    const bool bShared = eMode == ELockMode::kShared && g_nRetryScopes > 0 && !g_bExclusiveRun;
    if (bShared) {
        if (nTimeoutMs < 0) {
            mutex.lock_shared();
            m_bLocked = true;
        } else {
            m_bLocked = mutex.try_lock_shared_for(std::chrono::milliseconds(nTimeoutMs));
        }
    } else if (nTimeoutMs < 0) {
        mutex.lock();
        m_bLocked = true;
    } else {
        m_bLocked = mutex.try_lock_for(std::chrono::milliseconds(nTimeoutMs));
    }
    if (m_bLocked) {
        g_nHoldDepth = 1;
        g_bSharedHold = bShared;
        g_bReadOnlyHold = bShared;
        g_bChangesNoted = false;
        g_pOutermost = this;
        if (!bShared) RunDeferred();
    }
}

// Only a lock that acquired the mutex itself releases it: a lock on an
// outer lock never does, and one whose wait timed out holds nothing.  The
// end of a hold that was not declared read-only moves both counts, and
// unless it noted its changes the unnoted change count with them.
void CLock::Release() {
    // Dropped while the hold lasts: the work may look at the meet.
    if (g_nHoldDepth == 1 && !g_bReadOnlyHold && !g_bChangesNoted) DropDeferred();
    if (--g_nHoldDepth > 0) return;
    if (!g_bReadOnlyHold) {
        const uint64_t nContent = g_nContentCount.fetch_add(1, std::memory_order_relaxed) + 1;
        if (!g_bChangesNoted) RaiseUnnotedChangeCount(nContent);
        NoteMeetChange();
    }
    g_bChangesNoted = false;
    const bool bShared = g_bSharedHold;
#if defined(LORVANE_LOCK_CHECKS)
    // A shared hold that needed an exclusive one ends by the exception
    // unwinding it.  Ending normally means something caught the exception
    // and went on reading stale values (the retry scope still runs the work
    // again, so builds without the check answer correctly, only later).
    if (bShared && g_bNeededExclusive && std::uncaught_exceptions() == 0) {
        std::fputs("meet lock: a shared hold went on after it needed an exclusive one\n", stderr);
        std::abort();
    }
#endif
    g_bSharedHold = false;
    g_bReadOnlyHold = false;
    g_pOutermost = nullptr;
    if (bShared)
        GetMeetMutex().unlock_shared();
    else
        GetMeetMutex().unlock();
    if (!bShared) WakeDeferredWork();
    RunAfterReleaseWork();
}

void CLock::RunAfterRelease(std::function<void()> fn) {
    if (g_nHoldDepth == 0)
        fn();
    else
        g_aAfterRelease.push_back(std::move(fn));
}

void CLock::DeclareReadOnly() {
    if (m_bLocked && !m_pOuter && g_pOutermost == this) g_bReadOnlyHold = true;
}

bool CLock::InReadOnlyHold() { return g_bReadOnlyHold; }

bool CLock::HeldByThisThread() { return g_nHoldDepth > 0; }

bool CLock::InSharedHold() { return g_nHoldDepth > 0 && g_bSharedHold; }

bool CLock::ChangeWaiting() { return GetMeetMutex().WriterWaiting(); }

void CLock::DeferToNextChange(const void* pOwner, std::function<void()> fnRun, std::function<void()> fnDrop) {
    SDeferredWork& work = Deferred();
    const std::lock_guard<std::mutex> guard(work.mutex);
    work.aItems.push_back(SDeferred{pOwner, std::move(fnRun), std::move(fnDrop)});
}

void CLock::RunDeferredNow() { RunDeferred(); }

void CLock::ForgetDeferred(const void* pOwner) {
    SDeferredWork& work = Deferred();
    std::unique_lock<std::mutex> guard(work.mutex);
    work.aItems.erase(
        std::remove_if(work.aItems.begin(), work.aItems.end(),
                       [pOwner](const SDeferred& deferred) { return deferred.pOwner == pOwner; }),
        work.aItems.end());
    // A piece the thread runs on pOwner's meet is let finish.
    work.ran.wait(guard, [&] { return work.pRunning != pOwner; });
}

void CLock::RequireExclusive() {
    if (!InSharedHold()) return;
    // A shared hold exists only inside a retry scope, which catches this
    // and runs the work again exclusively.
    g_bNeededExclusive = true;
    throw CNeedExclusiveHold();
}

uint64_t CLock::MeetChangeCount() { return g_nChangeCount.load(std::memory_order_relaxed); }

void CLock::NoteMeetChange() { g_nChangeCount.fetch_add(1, std::memory_order_relaxed); }

uint64_t CLock::MeetContentCount() { return g_nContentCount.load(std::memory_order_relaxed); }

void CLock::NoteContentChange() {
    DropDeferred();
    RaiseUnnotedChangeCount(g_nContentCount.fetch_add(1, std::memory_order_relaxed) + 1);
    g_bChangesNoted = false;
    NoteMeetChange();
}

void CLock::DeclareChangesNoted() {
    if (m_bLocked && !m_pOuter && g_pOutermost == this && !g_bReadOnlyHold) g_bChangesNoted = true;
}

uint64_t CLock::MeetUnnotedChangeCount() { return g_nUnnotedChangeCount.load(std::memory_order_relaxed); }

CSharedRetryScope::CSharedRetryScope(bool bExclusiveRun)
    : m_bOuterExclusiveRun(g_bExclusiveRun), m_bOuterNeeded(g_bNeededExclusive) {
    ++g_nRetryScopes;
    g_bExclusiveRun = bExclusiveRun;
    g_bNeededExclusive = false;
}

CSharedRetryScope::~CSharedRetryScope() {
    --g_nRetryScopes;
    g_bExclusiveRun = m_bOuterExclusiveRun;
    g_bNeededExclusive = m_bOuterNeeded;
}

bool CSharedRetryScope::NeededExclusive() const { return g_bNeededExclusive; }
