// The scoped meet lock.
#include "core/lock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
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

// Raises the unnoted change count to n (never lowers it).
void RaiseUnnotedChangeCount(uint64_t n) {
    uint64_t nNow = g_nUnnotedChangeCount.load(std::memory_order_relaxed);
    while (nNow < n && !g_nUnnotedChangeCount.compare_exchange_weak(nNow, n, std::memory_order_relaxed)) {
    }
}

// Runs the list front to back; work that a running item leaves (from a hold
// of its own) joins the end of the list, so the order given holds.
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
    }
}

// Only a lock that acquired the mutex itself releases it: a lock on an
// outer lock never does, and one whose wait timed out holds nothing.  The
// end of a hold that was not declared read-only moves both counts, and
// unless it noted its changes the unnoted change count with them.
void CLock::Release() {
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
    RaiseUnnotedChangeCount(g_nContentCount.fetch_add(1, std::memory_order_relaxed) + 1);
    g_bChangesNoted = false;
    NoteMeetChange();
}

void CLock::DeclareChangesNoted() {
    if (m_bLocked && !m_pOuter && g_pOutermost == this && !g_bReadOnlyHold) g_bChangesNoted = true;
}

bool CLock::InNotedChange() { return g_nHoldDepth > 0 && g_bChangesNoted; }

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
