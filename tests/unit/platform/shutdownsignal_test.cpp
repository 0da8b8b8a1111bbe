// Shut-down signals: a blocked SIGTERM, SIGINT or SIGHUP ends the wait with
// its number instead of ending the process; SIGPIPE is ignored.
#include "platform/shutdownsignal.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "platform/desktopwindow.h"

TEST(ShutdownSignalTest, EachShutdownSignalEndsTheWait) {
    sigset_t old;
    pthread_sigmask(SIG_SETMASK, nullptr, &old);
    BlockShutdownSignals();
    struct sigaction pipe {};
    sigaction(SIGPIPE, nullptr, &pipe);
    EXPECT_EQ(pipe.sa_handler, SIG_IGN);
    CDesktopWindow noWindow;  // never opened: only the signal can end the wait
    for (int nSignal : {SIGTERM, SIGINT, SIGHUP}) {
        // raise() sends to this thread, where the blocked signal stays pending.
        raise(nSignal);
        EXPECT_EQ(WaitForShutdown(&noWindow), nSignal);
    }
    raise(SIGTERM);
    EXPECT_EQ(WaitForShutdown(nullptr), SIGTERM);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    signal(SIGPIPE, SIG_DFL);
}
