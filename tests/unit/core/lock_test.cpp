// The meet lock: time-outs, nesting and locks built on an outer lock.
#include "core/lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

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
