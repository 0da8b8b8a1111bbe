// The scoped meet lock.
#include "core/lock.h"

#include <chrono>

#include "platform/meetmutex.h"

void CLock::Acquire(int nTimeoutMs) {
    CMeetMutex& mutex = GetMeetMutex();
    if (nTimeoutMs < 0) {
        mutex.lock();
        m_bLocked = true;
    } else {
        m_bLocked = mutex.try_lock_for(std::chrono::milliseconds(nTimeoutMs));
    }
}

// Only a lock that acquired the mutex itself releases it: a lock on an
// outer lock never does, and one whose wait timed out holds nothing.
void CLock::Release() { GetMeetMutex().unlock(); }
