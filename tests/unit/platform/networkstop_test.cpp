// The network stop: a raised stop ends socket waits at once.  Each case runs
// in a child process, as the stop cannot be lowered again.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "hang.h"
#include "platform/socket.h"

namespace {

// The peer never writes and the wait is as long as the hang bound: only the
// stop, raised before the wait or while it runs, can end it, and it ends as
// an error rather than a time-out.
void WaitEndsAtTheStop(bool bBefore) {
    int a[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, a) != 0) _exit(2);
    std::thread raiser;
    if (bBefore) {
        RaiseNetworkStop();
    } else {
        raiser = std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            RaiseNetworkStop();
        });
    }
    EWaitResult w = WaitReadable(a[0], HangMs());
    if (raiser.joinable()) raiser.join();
    _exit(w == EWaitResult::kError ? 0 : 1);
}

TEST(NetworkStop, EndsAWaitInProgress) {
    EXPECT_EXIT(WaitEndsAtTheStop(false), testing::ExitedWithCode(0), "");
}

TEST(NetworkStop, RaisedStopFailsNewWaits) {
    EXPECT_EXIT(WaitEndsAtTheStop(true), testing::ExitedWithCode(0), "");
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
