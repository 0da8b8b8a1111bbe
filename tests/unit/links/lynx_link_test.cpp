// The timing link's watcher: a pass once a second that only tries the meet
// lock, and a stop that completes while the caller holds the lock.
#include "links/lynx_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/lock.h"

using namespace std::chrono_literals;

TEST(LynxLinkTest, WatcherSkipsPassesWhileTheMeetIsBusy) {
    bool bEagleEye = false;
    CLynxInterface link(nullptr, &bEagleEye);
    for (int i = 0; i < 300 && link.GetPassCount() < 1; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(link.IsRunning());
    EXPECT_EQ(link.GetPassCount(), 1);
    EXPECT_EQ(link.GetSkippedCount(), 0);
    std::thread holder([&link] {
        CLock lock;
        for (int i = 0; i < 300 && link.GetSkippedCount() == 0; ++i) std::this_thread::sleep_for(10ms);
    });
    holder.join();
    EXPECT_EQ(link.GetSkippedCount(), 1);
    EXPECT_EQ(link.GetPassCount(), 1);
    for (int i = 0; i < 300 && link.GetPassCount() < 2; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(link.GetPassCount(), 2);
}

// Pages that only read hold the meet shared: the watcher looks meanwhile.
TEST(LynxLinkTest, WatcherLooksWhilePagesRead) {
    bool bEagleEye = false;
    CLynxInterface link(nullptr, &bEagleEye);
    for (int i = 0; i < 300 && link.GetPassCount() < 1; ++i) std::this_thread::sleep_for(10ms);
    std::thread reader([&link] {
        RunSharedOrRetry(
            [&link] {
                CLock lock(nullptr, -1, ELockMode::kShared);
                ASSERT_TRUE(CLock::InSharedHold());
                for (int i = 0; i < 300 && link.GetPassCount() < 2; ++i) std::this_thread::sleep_for(10ms);
            },
            [] {});
    });
    reader.join();
    EXPECT_GE(link.GetPassCount(), 2);
    EXPECT_EQ(link.GetSkippedCount(), 0);
}

TEST(LynxLinkTest, StopWhileHoldingTheMeetLockReturnsPromptly) {
    bool bEagleEye = false;
    auto link = std::make_unique<CLynxInterface>(nullptr, &bEagleEye);
    std::this_thread::sleep_for(50ms);
    CLock lock;
    // Wait until a pass has fallen into the held lock.
    for (int i = 0; i < 300 && link->GetSkippedCount() == 0; ++i) std::this_thread::sleep_for(10ms);
    auto tStart = std::chrono::steady_clock::now();
    link->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, 1100ms);
    EXPECT_FALSE(link->IsRunning());
    EXPECT_GE(link->GetSkippedCount(), 1);
    link.reset();
}
