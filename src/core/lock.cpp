// The scoped meet lock.
#include "core/lock.h"

#include <chrono>

#include "platform/meetmutex.h"

CLock::CLock(CLock* pOuter, int nTimeoutMs) : m_pOuter(pOuter), m_bLocked(false) {
    if (m_pOuter) {
        m_bLocked = m_pOuter->m_bLocked;
        return;
    }
    CMeetMutex& mutex = GetMeetMutex();
    if (nTimeoutMs < 0) {
        mutex.lock();
        m_bLocked = true;
    } else {
        m_bLocked = mutex.try_lock_for(std::chrono::milliseconds(nTimeoutMs));
    }
}

CLock::~CLock() {
    // A lock on an outer lock never releases; a lock whose wait timed out
    // holds nothing to release.
    if (!m_pOuter && m_bLocked) GetMeetMutex().unlock();
}
