// CLock: the scoped lock on the meet mutex.  Every operation on meet data
// takes the caller's lock as its last argument and builds its own CLock on
// it: with a caller's lock it neither waits nor releases; with null it waits
// on the mutex itself and releases it when it goes out of scope.
//
// Lock order: the meet lock comes before the auto-save mutex on every path.
// Copies of arrays and notes take the meet lock themselves, so never copy
// them while holding the auto-save mutex.
//
// The change count: every hold of the meet lock may change the meet, so the
// count moves when a hold ends.  A page that only reads may declare its hold
// read-only (DeclareReadOnly); such a hold leaves the count alone, and the
// values it derives and stores (entry counts, places, points, round status)
// move the count themselves when they change (NoteMeetChange).  A value kept
// between requests is stamped with the count and used again only in a
// read-only hold whose count still equals the stamp: no writer has to
// remember anything, since every change is made under some hold.
#pragma once

#include <cstdint>
#include <functional>

class CLock {
public:
    // With a null outer lock: waits on the meet mutex for up to nTimeoutMs
    // milliseconds (-1 = without limit) and is locked when it got it.
    // With an outer lock: does not wait and copies the outer lock's state.
    // (The outer-lock path is inline: every data operation takes it.)
    explicit CLock(CLock* pOuter = nullptr, int nTimeoutMs = -1) : m_pOuter(pOuter), m_bLocked(false) {
        if (m_pOuter)
            m_bLocked = m_pOuter->m_bLocked;
        else
            Acquire(nTimeoutMs);
    }
    // Releases the mutex only when this lock acquired it.
    ~CLock() {
        if (!m_pOuter && m_bLocked) Release();
    }

    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

    bool IsLocked() const { return m_bLocked; }

    // Declares the hold this lock took to change nothing but derived values
    // that report their own changes.  Only the lock that took the meet mutex
    // first (not a nested or outer-built one) can declare; others are ignored.
    void DeclareReadOnly();
    // True while this thread holds the meet lock in a read-only hold.
    static bool InReadOnlyHold();
    // The change count; read under the meet lock.
    static uint64_t MeetChangeCount();
    // Moves the change count: a derived value stored in a read-only hold
    // changed, or the meet was replaced.
    static void NoteMeetChange();

    // Runs fn on this thread once its hold of the meet lock ends, after the
    // mutex is released (at once when it holds none); several run in the
    // order given.  For slow work that follows a change, such as writing
    // files whose contents were built under the lock: no page waits for it.
    static void RunAfterRelease(std::function<void()> fn);

private:
    void Acquire(int nTimeoutMs);
    void Release();

    CLock* m_pOuter;
    bool m_bLocked;
};
