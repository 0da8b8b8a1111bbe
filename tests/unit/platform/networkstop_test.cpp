// The network stop: a raised stop ends socket waits at once.  Each case runs
// in a child process, as the stop cannot be lowered again.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/socket.h"

namespace {

void WaitEndsSoonAfterTheStop(bool bBefore) {
    int a[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, a) != 0) _exit(2);
    if (bBefore) RaiseNetworkStop();
    std::thread raiser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        RaiseNetworkStop();
    });
    auto t = std::chrono::steady_clock::now();
    EWaitResult w = WaitReadable(a[0], 5000);  // the peer never writes
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
    raiser.join();
    _exit(w == EWaitResult::kError && ms < (bBefore ? 50 : 1000) ? 0 : 1);
}

TEST(NetworkStop, EndsAWaitInProgress) {
    EXPECT_EXIT(WaitEndsSoonAfterTheStop(false), testing::ExitedWithCode(0), "");
}

TEST(NetworkStop, RaisedStopFailsNewWaits) {
    EXPECT_EXIT(WaitEndsSoonAfterTheStop(true), testing::ExitedWithCode(0), "");
}

TEST(NetworkStop, WaitsWorkWhileNotRaised) {
    int a[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, a), 0);
    EXPECT_EQ(WaitReadable(a[0], 50), EWaitResult::kTimeout);
    ASSERT_EQ(write(a[1], "x", 1), 1);
    EXPECT_EQ(WaitReadable(a[0], 50), EWaitResult::kReady);
    close(a[0]);
    close(a[1]);
}

}  // namespace
