// The meet lock: time-outs, nesting and locks built on an outer lock.
#include "core/lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/array.h"
#include "core/notearray.h"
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

// --- Shared holds -------------------------------------------------------------

namespace {

// Runs fn on another thread inside a retry scope with a shared hold, as a
// page does, and returns what it returned.
template <class Fn>
auto OnReaderThread(Fn fn) {
    return std::async(std::launch::async, [fn] {
        return RunSharedOrRetry(
            [&] {
                CLock lock(nullptr, -1, ELockMode::kShared);
                return fn();
            },
            [] {});
    });
}

}  // namespace

// Readers hold the lock side by side; a change waits for them, and readers
// that come while a change waits wait behind it.
TEST(LockShared, ReadersShareAndWritersWaitForThem) {
    std::promise<void> releaseFirst;
    std::shared_future<void> release = releaseFirst.get_future().share();
    std::promise<void> firstIn;
    auto first = OnReaderThread([&] {
        EXPECT_TRUE(CLock::InSharedHold());
        EXPECT_TRUE(CLock::InReadOnlyHold());
        firstIn.set_value();
        release.wait();
        return 1;
    });
    firstIn.get_future().wait();
    // A second reader gets in while the first holds it; a change cannot.
    EXPECT_EQ(OnReaderThread([] { return CLock::InSharedHold() ? 2 : -2; }).get(), 2);
    EXPECT_FALSE(std::async(std::launch::async, [] { return CLock(nullptr, 20).IsLocked(); }).get());

    std::atomic<int> nOrder{0}, nWriterAt{0}, nReaderAt{0};
    auto writer = std::async(std::launch::async, [&] {
        CLock lock(nullptr, -1);
        nWriterAt = ++nOrder;
    });
    // Once the change waits, no new reader gets the mutex.
    for (;;) {
        CMeetMutex& m = GetMeetMutex();
        if (!m.try_lock_shared_for(std::chrono::milliseconds(0))) break;
        m.unlock_shared();
        std::this_thread::yield();
    }
    auto late = OnReaderThread([&] {
        nReaderAt = ++nOrder;
        return 0;
    });
    EXPECT_EQ(nOrder.load(), 0);
    releaseFirst.set_value();
    first.get();
    writer.get();
    late.get();
    EXPECT_EQ(nWriterAt.load(), 1);
    EXPECT_EQ(nReaderAt.load(), 2);
}

// A shared request outside a retry scope holds exclusively (nothing could
// run its work again); a lock built inside a hold joins it in its mode.
TEST(LockShared, SharedOnlyInsideARetryScopeAndNestedLocksJoin) {
    {
        CLock lock(nullptr, -1, ELockMode::kShared);
        EXPECT_FALSE(CLock::InSharedHold());
        EXPECT_FALSE(FreeForOtherThreads());
    }
    RunSharedOrRetry(
        [] {
            CLock lock(nullptr, -1, ELockMode::kShared);
            EXPECT_TRUE(CLock::InSharedHold());
            {
                CLock nested;  // asks for exclusive, joins the shared hold
                EXPECT_TRUE(nested.IsLocked());
                EXPECT_TRUE(CLock::InSharedHold());
            }
            EXPECT_TRUE(CLock::InSharedHold());
        },
        [] {});
    EXPECT_FALSE(CLock::HeldByThisThread());
    EXPECT_TRUE(FreeForOtherThreads());
}

// A shared run that needs the lock exclusively is abandoned and run again
// with an exclusive hold; the undo step runs between.  Catching the
// exception inside does not save the shared run.
TEST(LockShared, NeedingExclusiveRunsTheWorkAgainExclusively) {
    struct SCase {
        const char* szName;
        bool bSwallow;
    };
    // How a run goes: its steps, and what it returned.
    auto run = [](bool bSwallow, std::vector<std::string>& aSteps) {
        return RunSharedOrRetry(
            [&] {
                CLock lock(nullptr, -1, ELockMode::kShared);
                aSteps.push_back(CLock::InSharedHold() ? "shared" : "exclusive");
                if (bSwallow) {
                    try {
                        CLock::RequireExclusive();
                    } catch (const CNeedExclusiveHold&) {
                        return -1;  // leaves the hold normally
                    }
                } else {
                    CLock::RequireExclusive();
                }
                return 7;
            },
            [&] { aSteps.push_back("undo"); });
    };
    for (const SCase& c : {SCase{"thrown", false}, SCase{"caught inside", true}}) {
#if defined(LORVANE_LOCK_CHECKS)
        // Checked builds stop a shared hold that went on reading after it
        // needed the meet alone.
        if (c.bSwallow) {
            EXPECT_DEATH(
                {
                    std::vector<std::string> aSteps;
                    run(true, aSteps);
                },
                "went on after it needed an exclusive one");
            continue;
        }
#endif
        std::vector<std::string> aSteps;
        const int nResult = run(c.bSwallow, aSteps);
        EXPECT_EQ(nResult, 7) << c.szName;
        EXPECT_EQ(aSteps, (std::vector<std::string>{"shared", "undo", "exclusive"})) << c.szName;
        EXPECT_FALSE(CLock::HeldByThisThread());
    }
}

// Derived values are stamped with the content count: it moves when a
// change ends, and stays through read-only and shared holds, also when
// derived values move the change count.
TEST(LockShared, ContentCountMovesOnlyWithChanges) {
    uint64_t n = CLock::MeetContentCount();
    {
        CLock lock;
        lock.DeclareReadOnly();
        CLock::NoteMeetChange();
    }
    EXPECT_EQ(CLock::MeetContentCount(), n);
    RunSharedOrRetry([] { CLock lock(nullptr, -1, ELockMode::kShared); }, [] {});
    EXPECT_EQ(CLock::MeetContentCount(), n);
    { CLock change; }
    EXPECT_GT(CLock::MeetContentCount(), n);
    n = CLock::MeetContentCount();
    const uint64_t nChanges = CLock::MeetChangeCount();
    CLock::NoteContentChange();
    EXPECT_GT(CLock::MeetContentCount(), n);
    EXPECT_GT(CLock::MeetChangeCount(), nChanges);
}

// Copying or freeing a list or note of one's own outside every hold is no
// change of the meet: neither count moves (kept pages and placed rounds
// survive), and inside a page it does not wait for other readers.
TEST(LockShared, ListBookkeepingIsNoChange) {
    const uint64_t nContent = CLock::MeetContentCount(), nChanges = CLock::MeetChangeCount();
    {
        CDataArray<int> aList;
        *aList.Add(1, nullptr) = 2;
        CDataArray<int> aCopy(aList);
        aCopy = aList;
        aCopy.RemoveAt(0, nullptr);
        CNoteArray note("O'Brien");
        CNoteArray noteCopy(note);
        noteCopy = "A&M";
    }
    EXPECT_EQ(CLock::MeetContentCount(), nContent);
    EXPECT_EQ(CLock::MeetChangeCount(), nChanges);

    std::promise<void> releaseReader, readerIn;
    std::thread reader([&] {
        RunSharedOrRetry(
            [&] {
                CLock lock(nullptr, -1, ELockMode::kShared);
                readerIn.set_value();
                releaseReader.get_future().wait();
            },
            [] {});
    });
    readerIn.get_future().wait();
    RunSharedOrRetry(
        [] {
            CDataArray<int> aList;
            aList.Add(3, nullptr);
            CDataArray<int> aCopy(aList);  // would wait for the reader if exclusive
        },
        [] {});
    releaseReader.set_value();
    reader.join();
}
