// The scoped meet lock.
#include "core/lock.h"

#include <atomic>
#include <chrono>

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
    if (--g_nHoldDepth == 0) {
        if (!g_bReadOnlyHold) NoteMeetChange();
        g_bReadOnlyHold = false;
        g_pOutermost = nullptr;
    }
    GetMeetMutex().unlock();
}

void CLock::DeclareReadOnly() {
    if (m_bLocked && !m_pOuter && g_pOutermost == this) g_bReadOnlyHold = true;
}

bool CLock::InReadOnlyHold() { return g_bReadOnlyHold; }

uint64_t CLock::MeetChangeCount() { return g_nChangeCount.load(std::memory_order_relaxed); }

void CLock::NoteMeetChange() { g_nChangeCount.fetch_add(1, std::memory_order_relaxed); }
