// The timing link's watcher: a pass once a second that only tries the meet
// lock, and a stop that completes while the caller holds the lock.
#include "links/lynx_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/lock.h"
#include "hang.h"

using namespace std::chrono_literals;

TEST(LynxLinkTest, WatcherSkipsPassesWhileTheMeetIsBusy) {
    bool bEagleEye = false;
    CLynxInterface link(nullptr, &bEagleEye);
    ASSERT_TRUE(WaitUntil([&] { return link.GetPassCount() >= 1; }));
    EXPECT_TRUE(link.IsRunning());
    EXPECT_EQ(link.GetSkippedCount(), 0);
    // While another thread holds the lock, passes are skipped, none made.
    int nPasses = 0;
    std::thread holder([&] {
        CLock lock;
        nPasses = link.GetPassCount();
        EXPECT_TRUE(WaitUntil([&] { return link.GetSkippedCount() >= 1; }));
        EXPECT_EQ(link.GetPassCount(), nPasses);
    });
    holder.join();
    // Once it is free, the passes go on.
    EXPECT_TRUE(WaitUntil([&] { return link.GetPassCount() > nPasses; }));
}

// Pages that only read hold the meet shared: the watcher looks meanwhile.
TEST(LynxLinkTest, WatcherLooksWhilePagesRead) {
    bool bEagleEye = false;
    CLynxInterface link(nullptr, &bEagleEye);
    ASSERT_TRUE(WaitUntil([&] { return link.GetPassCount() >= 1; }));
    std::thread reader([&link] {
        RunSharedOrRetry(
            [&link] {
                CLock lock(nullptr, -1, ELockMode::kShared);
                ASSERT_TRUE(CLock::InSharedHold());
                WaitUntil([&link] { return link.GetPassCount() >= 2; });
            },
            [] {});
    });
    reader.join();
    EXPECT_GE(link.GetPassCount(), 2);
    EXPECT_EQ(link.GetSkippedCount(), 0);
}

TEST(LynxLinkTest, StopWhileHoldingTheMeetLockReturns) {
    bool bEagleEye = false;
    auto link = std::make_unique<CLynxInterface>(nullptr, &bEagleEye);
    CLock lock;
    // Wait until a pass has fallen into the held lock.
    EXPECT_TRUE(WaitUntil([&] { return link->GetSkippedCount() > 0; }));
    auto tStart = std::chrono::steady_clock::now();
    link->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, HangBound());
    EXPECT_FALSE(link->IsRunning());
    EXPECT_GE(link->GetSkippedCount(), 1);
    link.reset();
}
