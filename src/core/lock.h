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
//
// A round's kept scoring alone outlives changes that leave it alone: a
// change may declare that it notes each round whose scoring it may alter
// (DeclareChangesNoted); the end of every other change moves the unnoted
// change count, which makes every kept scoring stamped before it stale
// (rules/keptscoring.h).
//
// Shared holds: a page that only reads may take the lock shared, so pages
// run side by side while a change waits for them and then runs alone.  A
// shared hold stores nothing (but the stamp of a round's kept scoring found
// to hold still, rules/keptscoring.h).  Values that reading derives and keeps
// (places, points, entry counts) are stamped with the content count, which
// moves only when a change ends; a reader finding one stale calls
// RequireExclusive, which abandons the shared hold by throwing
// CNeedExclusiveHold, and the work is run again from the start with the
// lock taken exclusively (RunSharedOrRetry; the dispatcher does this for
// every page).  So after a change the first page that needs a derived value
// makes it once, and later pages only read it.  A shared hold is only ever
// given inside such a retry scope; elsewhere a shared request takes the
// lock exclusively.  A hold never changes mode: a lock built while the
// thread holds the meet lock joins that hold, whatever mode it asks for.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

enum class ELockMode {
    kExclusive,  // a change: alone
    kShared,     // only reading: side by side with other readers
};

// Thrown in a shared hold that needs an exclusive one; caught by the retry
// scope around the work (RunSharedOrRetry).
struct CNeedExclusiveHold : std::exception {
    const char* what() const noexcept override { return "the meet lock is needed exclusively"; }
};

class CLock {
public:
    // With a null outer lock: waits on the meet mutex for up to nTimeoutMs
    // milliseconds (-1 = without limit) and is locked when it got it.
    // With an outer lock: does not wait and copies the outer lock's state.
    // (The outer-lock path is inline: every data operation takes it.)
    // eMode is what the hold is for; it counts only for the lock that takes
    // the mutex (see above).
    explicit CLock(CLock* pOuter = nullptr, int nTimeoutMs = -1, ELockMode eMode = ELockMode::kExclusive)
        : m_pOuter(pOuter), m_bLocked(false) {
        if (m_pOuter)
            m_bLocked = m_pOuter->m_bLocked;
        else
            Acquire(nTimeoutMs, eMode);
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
    // True while this thread holds the meet lock in a read-only hold (a
    // shared hold is one).
    static bool InReadOnlyHold();
    // True while this thread holds the meet lock, in either mode.
    static bool HeldByThisThread();
    // True while this thread holds the meet lock shared.
    static bool InSharedHold();
    // Before storing a derived value: in a shared hold, throws
    // CNeedExclusiveHold (the retry scope runs the work again exclusively);
    // otherwise returns.
    static void RequireExclusive();
    // The change count; read under the meet lock.
    static uint64_t MeetChangeCount();
    // Moves the change count: a derived value stored in a read-only hold
    // changed.
    static void NoteMeetChange();
    // The content count: moves when a hold that was not read-only ends, and
    // through NoteContentChange; derived values are stamped with it.  Read
    // under the meet lock.
    static uint64_t MeetContentCount();
    // Moves both counts: the meet was replaced, or a round was made.  The
    // hold it comes in counts as one that did not declare its changes
    // noted.
    static void NoteContentChange();

    // Declares that this change notes each round whose scoring it may
    // alter, as it alters it (rules/keptscoring.h): the kept scoring of
    // every other round then outlives the change.  Only the lock that took
    // the meet mutex first can declare; others are ignored.
    void DeclareChangesNoted();
    // True while this thread's hold is a change that has declared its
    // changes noted.
    static bool InNotedChange();
    // The content count at the end of the last change that did not declare
    // its changes noted (or at the last NoteContentChange): a round's kept
    // scoring stamped below it is stale.  Read under the meet lock.
    static uint64_t MeetUnnotedChangeCount();

    // Runs fn on this thread once its hold of the meet lock ends, after the
    // mutex is released (at once when it holds none); several run in the
    // order given.  For slow work that follows a change, such as writing
    // files whose contents were built under the lock: no page waits for it.
    static void RunAfterRelease(std::function<void()> fn);

protected:
    // For COwnDataLock: an outer lock of its own that holds nothing.
    struct SOwnData {};
    explicit CLock(SOwnData) : m_pOuter(this), m_bLocked(true) {}

private:
    friend class CSharedRetryScope;
    void Acquire(int nTimeoutMs, ELockMode eMode);
    void Release();

    CLock* m_pOuter;
    bool m_bLocked;
};

// The lock a list or note operation takes: the caller's lock when it gave
// one (or the thread's hold, which it joins), else a read-only hold of its
// own, shared inside a page.  A list operation outside every hold only
// touches a list of the caller's own (a local list copied or freed), so it
// must not count as a change of the meet, nor keep pages from reading.
class CListLock : public CLock {
public:
    explicit CListLock(CLock* pOuter) : CLock(pOuter, -1, ELockMode::kShared) {
        if (!pOuter) DeclareReadOnly();
    }
};

// The lock to hand to data operations on records that only the calling
// thread can reach: records being built before they are added to the meet
// (an import reads its whole export into records of its own without the
// meet lock).  It neither waits on the meet mutex nor releases it; list and
// note operations given it take no lock either.  Never give it for records
// of the meet.
class COwnDataLock : public CLock {
public:
    COwnDataLock() : CLock(SOwnData{}) {}
};

// Marks this thread's work as able to run again with the lock exclusive:
// while one is alive, shared requests are granted shared, unless the scope
// is on its exclusive run.  Used by RunSharedOrRetry.
class CSharedRetryScope {
public:
    explicit CSharedRetryScope(bool bExclusiveRun);
    ~CSharedRetryScope();
    CSharedRetryScope(const CSharedRetryScope&) = delete;
    CSharedRetryScope& operator=(const CSharedRetryScope&) = delete;
    // Whether the run asked for an exclusive hold (RequireExclusive threw),
    // also when something caught the exception on its way out.
    bool NeededExclusive() const;

private:
    bool m_bOuterExclusiveRun;
    bool m_bOuterNeeded;
};

// Runs fn() (which takes the meet lock itself, asking for kShared); when
// its shared hold needed an exclusive one, runs it once more with every
// shared request made exclusive.  fnBeforeRetry() undoes what the first run
// left (such as page text).  Called without holding the meet lock; nested
// in a hold, fn() just runs in it.
template <class Fn, class Undo>
auto RunSharedOrRetry(Fn&& fn, Undo&& fnBeforeRetry) {
    if (CLock::HeldByThisThread()) return fn();
    {
        CSharedRetryScope scope(false);
        try {
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                if (!scope.NeededExclusive()) return;
            } else {
                auto result = fn();
                if (!scope.NeededExclusive()) return result;
            }
        } catch (const CNeedExclusiveHold&) {
        }
    }
    fnBeforeRetry();
    CSharedRetryScope exclusive(true);
    return fn();
}
