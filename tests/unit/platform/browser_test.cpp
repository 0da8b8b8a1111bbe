// The browser launch: the opener gets exactly the address, runs detached
// with no descriptor of ours but the standard three and no blocked signals,
// and a missing opener is no error.
#include "platform/browser.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "hang.h"
#include "platform/shutdownsignal.h"
#include "tempfolder.h"

namespace {

// Waits within the hang bound for the file to hold a complete report (its
// last line).
std::string WaitForReport(const std::filesystem::path& path) {
    const auto end = std::chrono::steady_clock::now() + HangBound();
    while (std::chrono::steady_clock::now() < end) {
        std::string s = ReadFileText(path);
        if (s.find("end\n") != std::string::npos) return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ReadFileText(path);
}

}  // namespace

TEST(BrowserTest, OpenerGetsTheAddressAndNothingOfOurs) {
    CTempFolder dir;
    const auto report = dir / "report.txt";
    // A descriptor without close-on-exec, as a listening socket might be.
    int fdLeak = dup(1);
    ASSERT_GE(fdLeak, 3);
    // A stand-in opener that reports its arguments, whether our descriptor
    // reached it, and its blocked-signal mask.
    WriteFileText(dir / "xdg-open",
                  "#!/usr/bin/python3\n"
                  "import os, sys\n"
                  "try:\n    os.fstat(" + std::to_string(fdLeak) + ")\n    leak = 'open'\n"
                  "except OSError:\n    leak = 'closed'\n"
                  "blocked = [l.split()[1] for l in open('/proc/self/status') if l.startswith('SigBlk')][0]\n"
                  "with open('" + report.string() + ".tmp', 'w') as f:\n"
                  "    f.write('args=%r\\nfd=%s\\nblocked=%s\\nend\\n' % (sys.argv[1:], leak, blocked))\n"
                  "os.rename('" + report.string() + ".tmp', '" + report.string() + "')\n");
    chmod((dir / "xdg-open").c_str(), 0755);
    CScopedEnv path("PATH", (dir.Str() + ":/usr/bin:/bin").c_str());

    // The program blocks its shut-down signals; the opener must not inherit that.
    sigset_t old;
    pthread_sigmask(SIG_SETMASK, nullptr, &old);
    BlockShutdownSignals();

    LaunchBrowser("http://127.0.0.1:8080/a b&c");
    std::string sReport = WaitForReport(report);

    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    signal(SIGPIPE, SIG_DFL);
    close(fdLeak);

    EXPECT_EQ(sReport, "args=['http://127.0.0.1:8080/a b&c']\nfd=closed\nblocked=0000000000000000\nend\n");
    // The launch left no child of ours to reap.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(BrowserTest, MissingOpenerDoesNothing) {
    CTempFolder dir;
    CScopedEnv path("PATH", dir.Str().c_str());
    auto tStart = std::chrono::steady_clock::now();
    LaunchBrowser("http://127.0.0.1");
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, HangBound());
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}
