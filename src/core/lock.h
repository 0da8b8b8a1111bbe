// CLock: the scoped lock on the meet mutex.  Every operation on meet data
// takes the caller's lock as its last argument and builds its own CLock on
// it: with a caller's lock it neither waits nor releases; with null it waits
// on the mutex itself and releases it when it goes out of scope.
//
// Lock order: the meet lock comes before the auto-save mutex on every path.
// Copies of arrays and notes take the meet lock themselves, so never copy
// them while holding the auto-save mutex.
#pragma once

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

private:
    void Acquire(int nTimeoutMs);
    void Release();

    CLock* m_pOuter;
    bool m_bLocked;
};
