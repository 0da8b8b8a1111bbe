// The process-wide meet mutex.
#include "platform/meetmutex.h"

#include <time.h>

#include <cstdlib>

namespace {

// The thread checker knows the rwlock calls that take a real-time deadline;
// other builds wait on the monotonic clock, which no clock change moves.
#if defined(__SANITIZE_THREAD__)
constexpr clockid_t kWaitClock = CLOCK_REALTIME;
int WriteLockUntil(pthread_rwlock_t* p, const timespec* t) { return pthread_rwlock_timedwrlock(p, t); }
int ReadLockUntil(pthread_rwlock_t* p, const timespec* t) { return pthread_rwlock_timedrdlock(p, t); }
#else
constexpr clockid_t kWaitClock = CLOCK_MONOTONIC;
int WriteLockUntil(pthread_rwlock_t* p, const timespec* t) { return pthread_rwlock_clockwrlock(p, kWaitClock, t); }
int ReadLockUntil(pthread_rwlock_t* p, const timespec* t) { return pthread_rwlock_clockrdlock(p, kWaitClock, t); }
#endif

// The wait clock's time `wait` from now, for the timed waits.
timespec Deadline(std::chrono::milliseconds wait) {
    timespec ts{};
    clock_gettime(kWaitClock, &ts);
    const long long nNs = static_cast<long long>(ts.tv_nsec) + (wait.count() % 1000) * 1000000LL;
    ts.tv_sec += static_cast<time_t>(wait.count() / 1000 + nNs / 1000000000LL);
    ts.tv_nsec = static_cast<long>(nNs % 1000000000LL);
    return ts;
}

void Check(int nResult) {
    if (nResult != 0) std::abort();  // a broken mutex: nothing sound can follow
}

}  // namespace

CMeetMutex::CMeetMutex() {
    pthread_rwlockattr_t attr;
    Check(pthread_rwlockattr_init(&attr));
    // Writers first: a reader that arrives while a writer waits waits too.
    // (Safe because no thread ever takes the mutex twice: CLock nests.)
    Check(pthread_rwlockattr_setkind_np(&attr, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP));
    Check(pthread_rwlock_init(&m_rwlock, &attr));
    pthread_rwlockattr_destroy(&attr);
}

CMeetMutex::~CMeetMutex() { pthread_rwlock_destroy(&m_rwlock); }

void CMeetMutex::lock() { Check(pthread_rwlock_wrlock(&m_rwlock)); }

bool CMeetMutex::try_lock() { return pthread_rwlock_trywrlock(&m_rwlock) == 0; }

bool CMeetMutex::try_lock_for(std::chrono::milliseconds wait) {
    if (try_lock()) return true;
    if (wait.count() <= 0) return false;
    const timespec deadline = Deadline(wait);
    return WriteLockUntil(&m_rwlock, &deadline) == 0;
}

void CMeetMutex::unlock() { pthread_rwlock_unlock(&m_rwlock); }

void CMeetMutex::lock_shared() { Check(pthread_rwlock_rdlock(&m_rwlock)); }

bool CMeetMutex::try_lock_shared_for(std::chrono::milliseconds wait) {
    if (wait.count() <= 0) return pthread_rwlock_tryrdlock(&m_rwlock) == 0;
    const timespec deadline = Deadline(wait);
    return ReadLockUntil(&m_rwlock, &deadline) == 0;
}

void CMeetMutex::unlock_shared() { pthread_rwlock_unlock(&m_rwlock); }

CMeetMutex& GetMeetMutex() {
    // Built exactly once, even when two threads ask at the same moment, and
    // never destroyed: arrays in static objects still take it while the
    // program exits.
    static CMeetMutex* s_pMutex = new CMeetMutex;
    return *s_pMutex;
}
