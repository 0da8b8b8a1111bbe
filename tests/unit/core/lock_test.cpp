// The meet lock: time-outs, nesting and locks built on an outer lock.
#include "core/lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "platform/meetmutex.h"

namespace {

// Whether another thread could take the meet mutex right now.
bool FreeForOtherThreads() {
    return std::async(std::launch::async,
                      [] {
                          CMeetMutex& m = GetMeetMutex();
                          if (!m.try_lock()) return false;
                          m.unlock();
                          return true;
                      })
        .get();
}

// Holds the meet mutex on its own thread until released.
class CHolder {
public:
    CHolder() {
        m_thread = std::thread([this] {
            CLock lock(nullptr, -1);
            m_held.set_value();
            m_release.get_future().wait();
        });
        m_held.get_future().wait();
    }
    ~CHolder() {
        m_release.set_value();
        m_thread.join();
    }

private:
    std::promise<void> m_held;
    std::promise<void> m_release;
    std::thread m_thread;
};

}  // namespace

TEST(Lock, TimedWaitFailsWhileAnotherThreadHoldsIt) {
    CHolder holder;
    bool bLocked = true;
    std::thread([&] {
        CLock lock(nullptr, 10);
        bLocked = lock.IsLocked();
        CLock inner(&lock, -1);  // inherits the failure, releases nothing
        EXPECT_FALSE(inner.IsLocked());
    }).join();
    EXPECT_FALSE(bLocked);
    // The failed locks released nothing: the holder still has the mutex.
    EXPECT_FALSE(FreeForOtherThreads());
}

TEST(Lock, NestedLocksOnOneThreadBothSucceed) {
    {
        CLock outer(nullptr, -1);
        EXPECT_TRUE(outer.IsLocked());
        {
            CLock again(nullptr, 10);  // recursive: succeeds at once
            EXPECT_TRUE(again.IsLocked());
        }
        EXPECT_FALSE(FreeForOtherThreads());  // still held by outer
    }
    EXPECT_TRUE(FreeForOtherThreads());
}

TEST(Lock, LockOnOuterNeitherWaitsNorReleases) {
    CLock outer(nullptr, -1);
    {
        CLock inner(&outer, -1);
        EXPECT_TRUE(inner.IsLocked());
    }
    EXPECT_FALSE(FreeForOtherThreads());  // inner released nothing
}

TEST(Lock, NullOuterTakesTheMutexAndReleasesIt) {
    {
        CLock lock(nullptr, 1000);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_FALSE(FreeForOtherThreads());
    }
    EXPECT_TRUE(FreeForOtherThreads());
}

// The change count moves at the end of every hold except one its page
// declared read-only; only the lock that took the mutex first can declare.
TEST(LockChangeCount, MovesAtTheEndOfEveryHoldThatWasNotDeclaredReadOnly) {
    const auto holdMoves = [](auto body) {
        uint64_t nBefore;
        {
            CLock lock(nullptr, -1);
            nBefore = CLock::MeetChangeCount();
            body(lock);
            EXPECT_EQ(CLock::MeetChangeCount(), nBefore) << "moved before the hold ended";
        }
        return CLock::MeetChangeCount() != nBefore;
    };
    EXPECT_TRUE(holdMoves([](CLock&) {}));
    EXPECT_FALSE(holdMoves([](CLock& lock) {
        lock.DeclareReadOnly();
        EXPECT_TRUE(CLock::InReadOnlyHold());
    }));
    // Neither a lock built on the outer one nor a recursive inner hold can
    // declare the hold read-only, and the inner hold's end moves nothing.
    EXPECT_TRUE(holdMoves([](CLock& lock) {
        CLock onOuter(&lock, -1);
        onOuter.DeclareReadOnly();
        CLock recursive(nullptr, -1);
        recursive.DeclareReadOnly();
        EXPECT_FALSE(CLock::InReadOnlyHold());
    }));
    // Declaring does not outlive the hold: the next one starts as a writer.
    holdMoves([](CLock& lock) { lock.DeclareReadOnly(); });
    EXPECT_TRUE(holdMoves([](CLock&) { EXPECT_FALSE(CLock::InReadOnlyHold()); }));
}

TEST(LockChangeCount, NoteMeetChangeMovesItAtOnceFromAnyThread) {
    uint64_t nBefore = CLock::MeetChangeCount();
    {
        CLock lock(nullptr, -1);
        lock.DeclareReadOnly();
        CLock::NoteMeetChange();
        EXPECT_GT(CLock::MeetChangeCount(), nBefore);
        nBefore = CLock::MeetChangeCount();
    }
    EXPECT_EQ(CLock::MeetChangeCount(), nBefore);
    std::thread([] { CLock::NoteMeetChange(); }).join();
    EXPECT_GT(CLock::MeetChangeCount(), nBefore);
}

TEST(LockChangeCount, ReadOnlyHoldIsSeenOnlyByTheHoldingThread) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();
    bool bOther = true;
    std::thread([&] { bOther = CLock::InReadOnlyHold(); }).join();
    EXPECT_FALSE(bOther);
    EXPECT_TRUE(CLock::InReadOnlyHold());
}

TEST(LockChangeCount, TimedOutLockTakesNoHold) {
    CHolder holder;
    std::thread([] {
        const uint64_t nBefore = CLock::MeetChangeCount();
        {
            CLock lock(nullptr, 10);
            ASSERT_FALSE(lock.IsLocked());
            lock.DeclareReadOnly();
            EXPECT_FALSE(CLock::InReadOnlyHold());
        }
        EXPECT_EQ(CLock::MeetChangeCount(), nBefore);
    }).join();
}

// Work left for after a hold runs once the outermost hold ends, with the
// mutex free (another thread can take it), in the order given; without a
// hold it runs at once; work that takes the lock again and leaves more runs
// that too.
TEST(LockAfterRelease, RunsWhenTheOutermostHoldEndsInOrder) {
    std::vector<int> aRan;
    CLock::RunAfterRelease([&] { aRan.push_back(0); });
    EXPECT_EQ(aRan, std::vector<int>{0});
    {
        CLock outer;
        {
            CLock nested;
            CLock::RunAfterRelease([&] {
                // The mutex is free: another thread takes it at once.
                auto taken = std::async(std::launch::async, [] { return CLock(nullptr, 0).IsLocked(); });
                aRan.push_back(taken.get() ? 1 : -1);
                CLock again;
                CLock::RunAfterRelease([&] { aRan.push_back(3); });
            });
        }
        CLock onOuter(&outer);
        CLock::RunAfterRelease([&] { aRan.push_back(2); });
        EXPECT_EQ(aRan.size(), 1u);
    }
    EXPECT_EQ(aRan, (std::vector<int>{0, 1, 2, 3}));
}
