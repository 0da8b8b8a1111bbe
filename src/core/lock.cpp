// The scoped meet lock.
#include "core/lock.h"

#include <atomic>
#include <chrono>
#include <utility>
#include <vector>

#include "platform/meetmutex.h"

namespace {

// The change count (atomic: NoteMeetChange may come from a thread that does
// not hold the meet lock).  Starts above 0, so a stamp of 0 never matches.
std::atomic<uint64_t> g_nChangeCount{1};
// How deep this thread has taken the recursive mutex, whether its outermost
// hold was declared read-only, and the lock that took it at depth 1.  Per
// thread, so a thread that does not hold the mutex never sees another's hold.
thread_local int g_nHoldDepth = 0;
thread_local bool g_bReadOnlyHold = false;
thread_local const CLock* g_pOutermost = nullptr;
// The work this thread's hold left for after its release.
thread_local std::vector<std::function<void()>> g_aAfterRelease;

thread_local bool g_bRunningAfterRelease = false;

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

void CLock::Acquire(int nTimeoutMs) {
    CMeetMutex& mutex = GetMeetMutex();
    if (nTimeoutMs < 0) {
        mutex.lock();
        m_bLocked = true;
    } else {
        m_bLocked = mutex.try_lock_for(std::chrono::milliseconds(nTimeoutMs));
    }
    if (m_bLocked && g_nHoldDepth++ == 0) {
        g_bReadOnlyHold = false;
        g_pOutermost = this;
    }
}

// Only a lock that acquired the mutex itself releases it: a lock on an
// outer lock never does, and one whose wait timed out holds nothing.  The
// end of a hold that was not declared read-only moves the change count.
void CLock::Release() {
    const bool bOutermost = --g_nHoldDepth == 0;
    if (bOutermost) {
        if (!g_bReadOnlyHold) NoteMeetChange();
        g_bReadOnlyHold = false;
        g_pOutermost = nullptr;
    }
    GetMeetMutex().unlock();
    if (bOutermost) RunAfterReleaseWork();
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

uint64_t CLock::MeetChangeCount() { return g_nChangeCount.load(std::memory_order_relaxed); }

void CLock::NoteMeetChange() { g_nChangeCount.fetch_add(1, std::memory_order_relaxed); }
