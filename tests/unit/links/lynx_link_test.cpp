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
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(link.IsRunning());
    EXPECT_EQ(link.GetPassCount(), 1);
    {
        std::thread holder([] {
            CLock lock;
            std::this_thread::sleep_for(1500ms);
        });
        holder.join();
    }
    EXPECT_GE(link.GetSkippedCount(), 1);
    std::this_thread::sleep_for(1000ms);
    EXPECT_GE(link.GetPassCount(), 2);
}

TEST(LynxLinkTest, StopWhileHoldingTheMeetLockReturnsPromptly) {
    bool bEagleEye = false;
    auto link = std::make_unique<CLynxInterface>(nullptr, &bEagleEye);
    std::this_thread::sleep_for(50ms);
    CLock lock;
    std::this_thread::sleep_for(1000ms);  // a pass falls into the held lock
    auto tStart = std::chrono::steady_clock::now();
    link->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, 1100ms);
    EXPECT_FALSE(link->IsRunning());
    EXPECT_GE(link->GetSkippedCount(), 1);
    link.reset();
}
