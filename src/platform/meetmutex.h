// The one process-wide mutex that guards all meet data.  Code takes it only
// through CLock (core/lock.h); this is the raw mutex underneath.
#pragma once

#include <pthread.h>

#include <chrono>

// A reader/writer mutex: many threads may hold it shared (pages that only
// read), one thread exclusively (a change).  A waiting writer goes before
// readers that come after it, so a steady stream of pages never keeps a
// change waiting.  Not recursive: CLock counts a thread's nested holds and
// takes the mutex only for the outermost one.
class CMeetMutex {
public:
    CMeetMutex();
    ~CMeetMutex();
    CMeetMutex(const CMeetMutex&) = delete;
    CMeetMutex& operator=(const CMeetMutex&) = delete;

    void lock();
    bool try_lock();
    bool try_lock_for(std::chrono::milliseconds wait);
    void unlock();

    void lock_shared();
    bool try_lock_shared_for(std::chrono::milliseconds wait);
    void unlock_shared();

private:
    pthread_rwlock_t m_rwlock;
};

// The meet mutex, made on first use (race-free) and kept for the whole run.
CMeetMutex& GetMeetMutex();
