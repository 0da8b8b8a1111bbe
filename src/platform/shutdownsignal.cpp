// Shut-down signals through a signalfd.
#include "platform/shutdownsignal.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/desktopwindow.h"

namespace {

// Turns shut-down signals into data the main thread can poll beside the window's descriptor.
// BlockShutdownSignals must run first: a signalfd yields only signals that are blocked, since an
// unblocked one takes its usual action instead. The request flag stands apart: WaitForShutdown
// only returns a number and leaves raising the flag to others.
std::atomic<bool> g_bShutdownRequested{false};

sigset_t ShutdownSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

void SetPipeSignal(void (*pfnHandler)(int)) {
    struct sigaction action {};
    action.sa_handler = pfnHandler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace

void BlockShutdownSignals() {
    sigset_t set = ShutdownSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    SetPipeSignal(SIG_IGN);
}

int WaitForShutdown(CDesktopWindow* pWindow) {
    sigset_t set = ShutdownSet();
    int fdSignal = signalfd(-1, &set, SFD_CLOEXEC);
    if (fdSignal < 0) {
        // No signalfd: without a window sigwait does the same job.
        int nSignal = 0;
        if (!pWindow || !pWindow->IsOpen()) return sigwait(&set, &nSignal) == 0 ? nSignal : SIGTERM;
    }
    int nResult = -1;
    while (nResult < 0) {
        const bool bWindow = pWindow && pWindow->IsOpen();
        if (bWindow && !pWindow->HandleEvents()) {
            nResult = 0;
            break;
        }
        // poll skips a negative descriptor: with no open window only the signal wakes it, with no
        // signalfd only the window.
        pollfd aFds[2] = {{fdSignal, POLLIN, 0}, {bWindow ? pWindow->GetFd() : -1, POLLIN, 0}};
        int nReady = poll(aFds, 2, -1);
        if (nReady < 0) {
            if (errno == EINTR) continue;
            nResult = SIGTERM;  // cannot wait any more: shut down cleanly
            break;
        }
        if (fdSignal >= 0 && (aFds[0].revents & POLLIN)) {
            signalfd_siginfo info{};
            // Reading takes the signal off the pending set; after a failed read nResult stays -1
            // and the loop polls again.
            if (read(fdSignal, &info, sizeof(info)) == static_cast<ssize_t>(sizeof(info)))
                nResult = static_cast<int>(info.ssi_signo);
        }
    }
    if (fdSignal >= 0) close(fdSignal);
    return nResult;
}

void RaiseShutdownRequest() { g_bShutdownRequested = true; }

bool IsShutdownRequested() { return g_bShutdownRequested.load(); }

// Both steps are needed because a blocked mask and an ignored SIGPIPE would otherwise carry over
// through exec.
void RestoreDefaultSignals() {
    sigset_t set = ShutdownSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    SetPipeSignal(SIG_DFL);
}
